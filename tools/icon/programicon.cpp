#include "icon/programicon.h"

#include "art/artkit.h"
#include "kestrova-disc/command.h"
#include "platform/errors/exception.h"

#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <cstdio>

using namespace art;

namespace {
const QColor kSealRed(178, 34, 24);
const QColor kSealDark(128, 20, 14);
const QColor kPaper(250, 238, 226);

// The seal's outline: a rounded square; from 48 pixels up its edge wanders a little, as a stamp's does.
QPainterPath SealOutline(double size, TRandom& rnd) {
    const double m = size * 0.04;
    const QRectF r(m, m, size - 2 * m, size - 2 * m);
    const double radius = size * 0.14;
    QPainterPath path;
    if (size < 48) {
        path.addRoundedRect(r, radius, radius);
        return path;
    }
    QPainterPath round;
    round.addRoundedRect(r, radius, radius);
    // Points evenly along the edge, each moved a little in or out from the centre.
    QVector<QPointF> pts;
    const QPointF c = r.center();
    const int count = 48;
    for (int i = 0; i < count; ++i) {
        const QPointF at = round.pointAtPercent(double(i) / count);
        const QPointF d = at - c;
        const double len = std::hypot(d.x(), d.y());
        pts.append(c + d * ((len + rnd.Range(-0.006, 0.003) * size) / len));
    }
    return SmoothClosed(pts);
}
} // namespace

QList<int> ProgramIconSizes() {
    return {16, 22, 24, 32, 48, 64, 128, 256};
}

QImage DrawProgramIcon(int size) {
    if (size < 16 || size > 1024) throw Exception(QStringLiteral("icon size %1 is out of range").arg(size));
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    TRandom rnd(SeedOf(QStringLiteral("kestrova icon")));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const bool large = size >= 48;

    const QPainterPath outline = SealOutline(size, rnd);
    QLinearGradient fill(0, 0, size, size);
    fill.setColorAt(0, Shade(kSealRed, 1.08));
    fill.setColorAt(1, kSealDark);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPath(outline);

    // A thin frame inside the edge, as on a carved seal, where there is room for it.
    if (large) {
        const double inset = size * 0.11;
        p.setPen(QPen(kPaper, std::max(1.0, size * 0.025)));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(inset, inset, size - 2 * inset, size - 2 * inset), size * 0.06, size * 0.06);
    }

    // The character: the brush face, thickened as a carved seal's strokes are, when large; when small
    // a heavy plain face hinted to the pixel grid.
    const QString character = QStringLiteral("药");
    if (large) {
        QFont font = BrushFont(int(std::lround(size * 0.72)));
        QPainterPath glyph;
        glyph.addText(0, 0, font, character);
        const QRectF b = glyph.boundingRect();
        glyph.translate(size / 2.0 - b.center().x(), size / 2.0 - b.center().y());
        p.setPen(QPen(kPaper, size * 0.022, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(kPaper);
        p.drawPath(glyph);
    } else {
        QFont font;
        font.setFamilies({QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("AR PL UKai CN")});
        font.setPixelSize(size <= 16 ? 12 : int(std::lround(size * 0.74)));
        font.setBold(true);
        font.setHintingPreference(QFont::PreferFullHinting);
        // Drawn apart first, so that its ink (not its advance) is centred, on whole pixels so that
        // the hinting holds.
        QImage glyph(2 * size, 2 * size, QImage::Format_ARGB32_Premultiplied);
        glyph.fill(Qt::transparent);
        {
            QPainter g(&glyph);
            g.setFont(font);
            g.setPen(kPaper);
            g.drawText(QPoint(size / 2, size + size / 2), character);
        }
        QRect ink;
        for (int y = 0; y < glyph.height(); ++y)
            for (int x = 0; x < glyph.width(); ++x)
                if (qAlpha(glyph.pixel(x, y)) > 40) ink |= QRect(x, y, 1, 1);
        p.drawImage(QPoint((size - ink.width()) / 2 - ink.left(), (size - ink.height()) / 2 - ink.top()),
                    glyph);
    }

    // Worn spots where the ink did not take, only where they read as texture and not as noise.
    if (large) {
        p.setPen(Qt::NoPen);
        for (int i = 0; i < size / 3; ++i) {
            const QPointF at(rnd.Range(size * 0.08, size * 0.92), rnd.Range(size * 0.08, size * 0.92));
            const double r = rnd.Range(0.004, 0.012) * size;
            p.setBrush(WithAlpha(kPaper, rnd.Int(30, 90)));
            p.drawEllipse(at, r, r);
        }
    }
    p.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

int IconCommand(const QStringList& args) {
    if (args.size() != 1) throw Exception(QStringLiteral("usage: icon DIR"));
    for (int size : ProgramIconSizes()) {
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(args[0]).arg(size);
        if (!QDir().mkpath(dir)) throw Exception(QStringLiteral("cannot create %1").arg(dir));
        const QString path = dir + QStringLiteral("/kestrova.png");
        if (!DrawProgramIcon(size).save(path, "PNG"))
            throw Exception(QStringLiteral("cannot write %1").arg(path));
    }
    std::printf("%d icons in %s\n", int(ProgramIconSizes().size()), args[0].toUtf8().constData());
    return 0;
}
