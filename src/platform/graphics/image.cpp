#include "platform/graphics/image.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <exception>

TImage::TImage(QWidget* parent) : QWidget(parent), FPicture(new TPicture(this)) {
    connect(FPicture, &TPicture::OnChange, this, &TImage::PictureChanged);
    connect(FPicture, &TPicture::OnProgress, this, &TImage::OnProgress);
}

TImage::~TImage() = default;

void TImage::SetPicture(const TPicture* picture) {
    if (picture)
        FPicture->Assign(*picture);
    else
        FPicture->Clear();
}

void TImage::setCenter(bool value) {
    if (FCenter == value) return;
    FCenter = value;
    PictureChanged();
}

void TImage::setStretch(bool value) {
    if (FStretch == value) return;
    FStretch = value;
    PictureChanged();
}

void TImage::setTransparent(bool value) {
    if (FTransparent == value) return;
    FTransparent = value;
    PictureChanged();
}

QRect TImage::DestRect() const {
    int w = FPicture->Width();
    int h = FPicture->Height();
    if (FStretch) {
        w = width();
        h = height();
    }
    QRect r(0, 0, w, h);
    // Integer halves truncated towards zero, as the toolkit's div did.
    if (FCenter) r.translate((width() - w) / 2, (height() - h) / 2);
    return r;
}

void TImage::PictureChanged() {
    UpdateOpaque();
    update();
}

void TImage::UpdateOpaque() {
    // A picture that covers the whole control needs nothing painted beneath it.
    const TGraphic* g = FPicture->Graphic();
    const QRect d = DestRect();
    const bool covers = g && !g->Empty() && !FTransparent && d.contains(rect());
    setAttribute(Qt::WA_OpaquePaintEvent, covers);
}

void TImage::paintEvent(QPaintEvent*) {
    TGraphic* g = FPicture->Graphic();
    if (!g || g->Empty()) return;
    std::exception_ptr error;
    const QImage* image = nullptr;
    try {
        // Decoding happens here, on the first drawing, and runs the progress handlers.
        image = &g->Image();
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        // Reported once painting is over, through the application's error handling.
        QTimer::singleShot(0, this, [error] { std::rethrow_exception(error); });
    }
    if (FPicture->Graphic() != g) {
        // A handler replaced the picture meanwhile: the new one is drawn next time.
        update();
        return;
    }
    if (!image || image->isNull()) return;
    QPainter painter(this);
    const QRect dest = DestRect();
    if (dest.size() != image->size()) painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!FTransparent && image->hasAlphaChannel()) {
        painter.fillRect(dest, Qt::black);
        painter.drawImage(dest, *image);
    } else {
        g->Draw(painter, dest);
    }
}

void TImage::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) FPressed = true;
}

void TImage::mouseReleaseEvent(QMouseEvent* event) {
    const bool click =
        FPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    if (event->button() == Qt::LeftButton) FPressed = false;
    if (click) Q_EMIT OnClick();
}
