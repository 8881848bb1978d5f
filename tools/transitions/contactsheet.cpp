/*
 * Draws one picture that shows each transition style at several points of its run, and saves it as
 * a PNG for the command. TransitionContactSheet makes two sample pictures in each of two shapes,
 * hands each pair to picshow::RenderTransition for every style and progress value, and paints the
 * results scaled down into a two-column grid. The samples are drawn in code with strongly
 * different colours, so both the old and the new picture can be told apart in a half-finished
 * frame.
 */
#include "transitions/contactsheet.h"

#include "kestrova-disc/command.h"
#include "platform/errors/exception.h"
#include "platform/picshow/transitions.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

// Frames are drawn at a useful size and shown smaller, so fine patterns read as they would.
constexpr int KLandW = 400, KLandH = 300, KPortW = 152, KPortH = 176;
// Cells keep the shape of the frames: 400x300 shrinks to 160x120 exactly, and 152x176 to 104x120
// nearly so. Change a frame size and its cell together, or the pictures look stretched.
constexpr int KCellLandW = 160, KCellLandH = 120, KCellPortW = 104, KCellPortH = 120;
constexpr int KGap = 4, KLabelH = 18, KBlockGap = 24, KColumns = 2, KMargin = 12;
constexpr int KProgresses[] = {25, 50, 75};

QImage Argb(QSize size) {
    return QImage(size, QImage::Format_ARGB32_Premultiplied);
}

// The size is in pixels, so labels fit their fixed boxes whatever resolution the image reports.
QFont LabelFont(int px, bool bold = false) {
    QFont f(QStringLiteral("WenQuanYi Zen Hei"));
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}

} // namespace

QImage SampleLandscape(int width, int height) {
    QImage img = Argb({width, height});
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, QColor(40, 90, 200));
    sky.setColorAt(0.6, QColor(170, 210, 250));
    sky.setColorAt(1, QColor(240, 240, 210));
    p.fillRect(img.rect(), sky);
    // The sun and the hills are drawn without an outline; the pen is set again below because
    // drawText paints with it.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 210, 60));
    p.drawEllipse(QPointF(width * 0.78, height * 0.25), height * 0.12, height * 0.12);
    QPainterPath hills;
    hills.moveTo(0, height);
    // The skyline is sampled every 4 pixels and stays between 0.49 and 0.75 of the height, since
    // the two waves add at most 0.13 to either side of 0.62.
    for (int x = 0; x <= width; x += 4)
        hills.lineTo(x,
                     height * (0.62 + 0.08 * std::sin(x * 6.0 / width) + 0.05 * std::sin(x * 17.0 / width)));
    hills.lineTo(width, height);
    p.setBrush(QColor(40, 140, 60));
    p.drawPath(hills);
    p.setPen(QColor(255, 255, 255));
    p.setFont(LabelFont(height / 4, true));
    p.drawText(QRect(0, height / 6, width / 2, height / 3), Qt::AlignCenter, QStringLiteral("甲"));
    return img;
}

QImage SamplePortrait(int width, int height) {
    QImage img = Argb({width, height});
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(img.rect(), QColor(120, 30, 40));
    // A grid of warm squares and a leaf, so motion and scaling show.
    const int c = std::max(8, width / 8);
    // The lower limit of 8 on `c` keeps both loop steps above zero for a very narrow picture; a
    // width of 152 gives squares of 19.
    for (int y = 0; y < height; y += c)
        for (int x = 0; x < width; x += c)
            if (((x / c) + (y / c)) % 2) p.fillRect(x, y, c, c, QColor(170, 70, 50));
    QPainterPath leaf;
    leaf.moveTo(width * 0.5, height * 0.12);
    leaf.cubicTo(width * 0.95, height * 0.35, width * 0.8, height * 0.8, width * 0.5, height * 0.9);
    leaf.cubicTo(width * 0.2, height * 0.8, width * 0.05, height * 0.35, width * 0.5, height * 0.12);
    p.setPen(QPen(QColor(250, 240, 200), 2));
    p.setBrush(QColor(230, 200, 40));
    p.drawPath(leaf);
    p.drawLine(QPointF(width * 0.5, height * 0.15), QPointF(width * 0.5, height * 0.88));
    p.setPen(QColor(90, 20, 20));
    p.setFont(LabelFont(height / 6, true));
    p.drawText(QRect(0, int(height * 0.4), width, height / 4), Qt::AlignCenter, QStringLiteral("乙"));
    return img;
}

QImage TransitionContactSheet() {
    // Landscape: the portrait picture's colours make way for the landscape; portrait the reverse.
    const QImage landFrom = SamplePortrait(KLandW, KLandH), landTo = SampleLandscape(KLandW, KLandH);
    const QImage portFrom = SampleLandscape(KPortW, KPortH), portTo = SamplePortrait(KPortW, KPortH);

    // A block is one style's row of cells: 3 * 164 + 8 + 3 * 108 = 824 pixels wide. The cell loop
    // below must advance `x` by the same amounts.
    const int blockW = 3 * (KCellLandW + KGap) + KGap * 2 + 3 * (KCellPortW + KGap);
    const int blockH = KLabelH + KCellLandH + KGap;
    const int styles = picshow::KMaxStyle;
    // Rounds up, so an odd last style still gets a row: 5 styles in 2 columns need 3 rows.
    const int rows = (styles + KColumns - 1) / KColumns;
    const int headerH = 40;
    QImage sheet = Argb({KMargin * 2 + KColumns * blockW + (KColumns - 1) * KBlockGap,
                         KMargin * 2 + headerH + rows * (blockH + KBlockGap / 2)});
    // A new QImage holds undefined pixels, so the gaps between the cells need this fill.
    sheet.fill(QColor(48, 48, 52));
    QPainter p(&sheet);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setPen(QColor(235, 235, 235));
    p.setFont(LabelFont(16, true));
    p.drawText(
        QRect(KMargin, KMargin, sheet.width() - 2 * KMargin, headerH - 8), Qt::AlignLeft | Qt::AlignVCenter,
        QStringLiteral("Transition styles 1-122 at 25%, 50% and 75%: landscape %1x%2 and portrait %3x%4")
            .arg(KLandW)
            .arg(KLandH)
            .arg(KPortW)
            .arg(KPortH));

    for (int s = 1; s <= styles; ++s) {
        const int i = s - 1;
        // Blocks run left to right, then down: style 3 has i = 2, so column 0 and row 1, at x = 12
        // and y = 12 + 40 + 154 = 206.
        const int bx = KMargin + (i % KColumns) * (blockW + KBlockGap);
        const int by = KMargin + headerH + (i / KColumns) * (blockH + KBlockGap / 2);
        p.setPen(QColor(255, 220, 120));
        p.setFont(LabelFont(13, true));
        p.drawText(QRect(bx, by, 40, KLabelH), Qt::AlignLeft | Qt::AlignVCenter, QString::number(s));
        p.setPen(QColor(220, 220, 220));
        p.setFont(LabelFont(12));
        p.drawText(QRect(bx + 36, by, blockW - 36, KLabelH), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::fromLatin1(picshow::StyleDef(s).Name));
        int x = bx;
        const int y = by + KLabelH;
        for (int prog : KProgresses) {
            p.drawImage(QRect(x, y, KCellLandW, KCellLandH),
                        picshow::RenderTransition(s, prog, landFrom, landTo));
            x += KCellLandW + KGap;
        }
        x += KGap * 2;
        for (int prog : KProgresses) {
            p.drawImage(QRect(x, y, KCellPortW, KCellPortH),
                        picshow::RenderTransition(s, prog, portFrom, portTo));
            x += KCellPortW + KGap;
        }
    }
    return sheet;
}

int TransitionsCommand(const QStringList& args) {
    if (args.size() != 1) throw Exception(QStringLiteral("usage: transitions OUT.png"));
    const QImage sheet = TransitionContactSheet();
    // The format is named, so the file is a PNG whatever its extension.
    if (!sheet.save(args.first(), "PNG"))
        throw Exception(QStringLiteral("cannot write %1").arg(args.first()));
    return 0;
}
