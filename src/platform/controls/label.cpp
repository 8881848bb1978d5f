#include "platform/controls/label.h"

#include "platform/controls/access.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextDocument>
#include <cmath>

TLabel::TLabel(QWidget* parent) : QLabel(parent) {
    setMouseTracking(true);
    // Captions carry the catalogue's own text: markup in it is shown as it stands, never rendered
    // (a picture it names would be read from wherever it points, a pipe among them).
    setTextFormat(Qt::PlainText);
}

QColor TLabel::FontColor() const {
    return palette().color(QPalette::WindowText);
}

void TLabel::SetFontColor(const QColor& colour) {
    QPalette p = palette();
    // All three groups are set so the colour stays the same when the window is inactive or the
    // label disabled.
    p.setColor(QPalette::Active, QPalette::WindowText, colour);
    p.setColor(QPalette::Inactive, QPalette::WindowText, colour);
    p.setColor(QPalette::Disabled, QPalette::WindowText, colour);
    setPalette(p);
}

void TLabel::mousePressEvent(QMouseEvent* event) {
    // Pressing another button while the left one is held clears the flag, so that left release is
    // no click.
    FPressed = event->button() == Qt::LeftButton;
    QLabel::mousePressEvent(event);
}

void TLabel::mouseReleaseEvent(QMouseEvent* event) {
    const bool click =
        FPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    FPressed = false;
    QLabel::mouseReleaseEvent(event);
    if (click) Q_EMIT OnClick();
}

void TLabel::mouseMoveEvent(QMouseEvent* event) {
    QLabel::mouseMoveEvent(event);
    Q_EMIT OnMouseMove();
}

void TLabel::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (focusPolicy() != Qt::NoFocus && (event->modifiers() & ~Qt::KeypadModifier) == 0 &&
        (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
        event->accept();
        if (!event->isAutoRepeat()) Q_EMIT OnClick();
        return;
    }
    QLabel::keyPressEvent(event);
}

void TLabel::focusInEvent(QFocusEvent* event) {
    QLabel::focusInEvent(event);
    update();
}

void TLabel::focusOutEvent(QFocusEvent* event) {
    QLabel::focusOutEvent(event);
    update();
}

int TLabel::LineHeight() const {
    const int designed = font().pixelSize();
    // pixelSize() is -1 for a font sized in points; the font's own height then serves.
    return designed > 0 ? designed : QFontMetrics(font()).height();
}

qreal TLabel::LayOutCaption(const QRect& box) const {
    const int flags = int(alignment()) | (wordWrap() ? 1 << 30 : 0);
    if (flags == FLaidFlags && box.size() == FLaidSize && text() == FLaidText && font() == FLaidFont &&
        font().resolveMask() == FLaidFont.resolveMask())
        return FLaidTop;
    FLaidFlags = flags;
    FLaidSize = box.size();
    FLaidText = text();
    FLaidFont = font();
    QString caption = FLaidText;
    caption.replace(QLatin1Char('\n'), QChar::LineSeparator);
    FLayout.clearLayout();
    // Its glyphs are kept for the paints to come, not shaped again at each.
    FLayout.setCacheEnabled(true);
    FLayout.setText(caption);
    FLayout.setFont(FLaidFont);
    QTextOption option(alignment() & Qt::AlignHorizontal_Mask);
    option.setWrapMode(wordWrap() ? QTextOption::WordWrap : QTextOption::ManualWrap);
    FLayout.setTextOption(option);

    // The face's own ascent and descent, shrunk into the designed line: the characters keep their
    // place on the baseline and the line its designed height.
    const QFontMetricsF metrics(FLaidFont);
    const qreal lineHeight = LineHeight();
    const qreal ascent = std::round(lineHeight * metrics.ascent() / (metrics.ascent() + metrics.descent()));
    int lines = 0;
    FLayout.beginLayout();
    for (QTextLine line = FLayout.createLine(); line.isValid(); line = FLayout.createLine()) {
        line.setLineWidth(box.width());
        line.setPosition(QPointF(0, lines * lineHeight + ascent - line.ascent()));
        ++lines;
    }
    FLayout.endLayout();

    qreal top = 0;
    const qreal height = lines * lineHeight;
    if (alignment() & Qt::AlignBottom)
        top = box.height() - height;
    else if (alignment() & Qt::AlignVCenter || height > box.height())
        // A box lower than its lines loses the blank above and below the characters alike, not the
        // foot of the characters.
        top = std::ceil((box.height() - height) / 2);
    FLaidTop = top;
    return top;
}

void TLabel::PaintCaption(QPainter& painter, const QColor& pen) const {
    const QRect box = contentsRect();
    const qreal top = LayOutCaption(box);
    painter.save();
    painter.setPen(pen.isValid() ? pen
                                 : palette().color(isEnabled() ? QPalette::Normal : QPalette::Disabled,
                                                   foregroundRole()));
    FLayout.draw(&painter, QPointF(box.left(), box.top() + top));
    painter.restore();
}

void TLabel::paintEvent(QPaintEvent* event) {
    // Rich text and pictures are the toolkit's own business.
    if (textFormat() == Qt::RichText || (textFormat() == Qt::AutoText && Qt::mightBeRichText(text())) ||
        !pixmap().isNull()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    const bool mark = FFocusColor.isValid() && hasFocus() && assist::FocusVisible();
    PaintCaption(painter, mark ? FFocusColor : QColor());
    if (mark) {
        painter.setPen(QPen(FFocusColor, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}
