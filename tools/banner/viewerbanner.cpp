#include "banner/viewerbanner.h"

#include "jpeg/jpegencoder.h"
#include "kestrova-disc/command.h"
#include "platform/errors/exception.h"

#include <QFile>
#include <QLinearGradient>
#include <QPainter>

QImage DrawViewerBanner() {
    QImage image(800, 81, QImage::Format_RGB32);
    QPainter p(&image);
    // Deep blue, a little lighter along the top as if lit from above.
    QLinearGradient fill(0, 0, 0, 81);
    fill.setColorAt(0.0, QColor(34, 62, 132));
    fill.setColorAt(0.45, QColor(16, 36, 96));
    fill.setColorAt(1.0, QColor(8, 22, 66));
    p.fillRect(image.rect(), fill);
    // The thin light frame, inset so that it reads as a border of the bar and not of the window.
    p.setPen(QColor(196, 212, 240));
    p.drawRect(QRect(3, 3, 800 - 7, 81 - 7));
    p.setPen(QColor(96, 124, 186));
    p.drawRect(QRect(5, 5, 800 - 11, 81 - 11));
    return image;
}

QByteArray ViewerBannerJpeg() {
    TJpegEncodeOptions options;
    options.Quality = 92;
    // Full-size chroma keeps the one-pixel frame lines clean.
    options.Subsample = false;
    return EncodeJpeg(DrawViewerBanner(), options);
}

int BannerCommand(const QStringList& args) {
    if (args.size() != 1) throw Exception(QStringLiteral("usage: banner FILE"));
    QFile f(args[0]);
    if (!f.open(QIODevice::WriteOnly)) throw Exception(QStringLiteral("cannot write %1").arg(args[0]));
    const QByteArray bytes = ViewerBannerJpeg();
    if (f.write(bytes) != bytes.size()) throw Exception(QStringLiteral("cannot write %1").arg(args[0]));
    return 0;
}
