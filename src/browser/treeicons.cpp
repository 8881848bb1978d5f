/*
 * Paints the tree's three pictures at run time and serves them as shared icons. Each drawing
 * function starts from a clear canvas and works from back to front, so the order of its calls is
 * the layering. The list's constructor runs all three once and builds the node icons from them; an
 * icon can later be turned back into its index by cache key.
 */
#include "browser/treeicons.h"

#include <QPainter>
#include <QPainterPath>

namespace {
QPixmap Canvas() {
    QPixmap p(TImageList::KSize, TImageList::KSize);
    // A new pixmap's contents are undefined, so the unpainted parts would not be transparent
    // without this fill.
    p.fill(Qt::transparent);
    return p;
}

// The angle is in degrees, clockwise from pointing right: 80 hangs almost straight down, -160
// points left and slightly up. Each curve reaches half its control point's offset, so a width of
// 2.0 gives a leaf 2.0 across.
void Leaf(QPainter& g, QPointF base, qreal angle, qreal length, qreal width, const QColor& colour) {
    g.save();
    g.translate(base);
    g.rotate(angle);
    QPainterPath path;
    path.moveTo(0, 0);
    path.quadTo(length / 2, -width, length, 0);
    path.quadTo(length / 2, width, 0, 0);
    g.setPen(QPen(colour.darker(140), 0.6));
    g.setBrush(colour);
    g.drawPath(path);
    g.restore();
}

// A five-petalled blossom of radius r.
void Blossom(QPainter& g, QPointF centre, qreal r, const QColor& petal) {
    // Pen and brush are not restored here, so a caller must set its own before drawing anything
    // else.
    g.setPen(Qt::NoPen);
    g.setBrush(petal);
    for (int i = 0; i < 5; ++i) {
        g.save();
        g.translate(centre);
        g.rotate(72.0 * i);
        // Petals stand 72 degrees apart, the first straight up. They reach 0.55 + 0.5 = 1.05 r,
        // about 2.3 pixels for r = 2.2.
        g.drawEllipse(QPointF(0, -r * 0.55), r * 0.5, r * 0.5);
        g.restore();
    }
    g.setBrush(QColor(255, 220, 60));
    g.drawEllipse(centre, r * 0.28, r * 0.28);
}
} // namespace

QPixmap DrawGlobeIcon() {
    QPixmap p = Canvas();
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    // Stand: a brass meridian arc, a stem and a foot.
    const QColor brass(176, 128, 40);
    g.setPen(QPen(brass, 1.2));
    g.setBrush(Qt::NoBrush);
    // Arc angles count in sixteenths of a degree, anticlockwise from three o'clock: this runs from
    // 200 degrees through the bottom to 40 degrees at the upper right.
    g.drawArc(QRectF(1.2, 0.6, 12.6, 12.6), 200 * 16, 200 * 16);
    g.setPen(Qt::NoPen);
    g.setBrush(brass);
    g.drawRect(QRectF(7.0, 12.6, 2.0, 1.6));
    g.drawRoundedRect(QRectF(3.5, 14.0, 9.0, 1.8), 0.8, 0.8);
    // The sphere, sea blue with green land.
    QRadialGradient sea(QPointF(6.0, 5.0), 7.0);
    sea.setColorAt(0, QColor(120, 190, 255));
    sea.setColorAt(1, QColor(20, 70, 170));
    g.setBrush(sea);
    g.setPen(QPen(QColor(10, 40, 110), 0.7));
    g.drawEllipse(QRectF(2.5, 1.9, 10.0, 10.0));
    // Keeps the land from spilling over the sphere's edge; the clip also stays on for the grid
    // lines below.
    g.setClipRegion(QRegion(QRect(3, 2, 10, 10), QRegion::Ellipse));
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(60, 160, 60));
    QPainterPath land;
    land.moveTo(4.0, 4.0);
    land.cubicTo(6.0, 2.5, 8.0, 4.0, 7.0, 6.0);
    land.cubicTo(6.5, 7.5, 8.5, 8.5, 7.5, 10.5);
    land.cubicTo(5.5, 10.0, 4.5, 8.0, 3.0, 7.0);
    land.closeSubpath();
    g.drawPath(land);
    QPainterPath land2;
    land2.moveTo(9.5, 3.5);
    land2.cubicTo(12.0, 4.0, 12.5, 6.5, 11.0, 7.5);
    land2.cubicTo(10.0, 6.5, 9.0, 5.5, 9.5, 3.5);
    g.drawPath(land2);
    // Meridian and equator lines.
    g.setPen(QPen(QColor(255, 255, 255, 110), 0.5));
    g.setBrush(Qt::NoBrush);
    g.drawEllipse(QRectF(5.5, 1.9, 4.0, 10.0));
    g.drawLine(QPointF(2.5, 6.9), QPointF(12.5, 6.9));
    return p;
}

QPixmap DrawFlowerSprigIcon() {
    QPixmap p = Canvas();
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    const QColor stem(40, 120, 30);
    const QColor leaf(70, 170, 50);
    // A curved main stem from the lower left with two side twigs.
    g.setPen(QPen(stem, 1.1, Qt::SolidLine, Qt::RoundCap));
    g.setBrush(Qt::NoBrush);
    QPainterPath main;
    main.moveTo(2.5, 15.0);
    main.cubicTo(5.0, 10.0, 7.0, 7.0, 11.5, 3.0);
    g.drawPath(main);
    // This twig starts at the stem's midpoint: the curve at t = 0.5 passes (6.25, 8.6). Reshaping
    // the stem means moving the twigs too.
    g.drawLine(QPointF(6.2, 8.6), QPointF(4.0, 4.5));
    g.drawLine(QPointF(8.0, 6.6), QPointF(13.0, 8.0));
    Leaf(g, QPointF(4.2, 11.5), -160, 4.5, 2.0, leaf);
    Leaf(g, QPointF(5.2, 10.0), 10, 5.0, 2.0, leaf);
    Leaf(g, QPointF(9.0, 5.4), 80, 4.0, 1.8, leaf);
    // Small red flowers at the tips and along the stem.
    const QColor red(220, 30, 40);
    // Painted last, so that the blossoms cover the bare ends of the stem and twigs.
    Blossom(g, QPointF(11.8, 2.9), 2.2, red);
    Blossom(g, QPointF(3.8, 3.9), 2.1, red);
    Blossom(g, QPointF(13.2, 8.3), 2.0, red);
    Blossom(g, QPointF(8.6, 9.8), 1.5, QColor(235, 60, 70));
    return p;
}

QPixmap DrawRoseIcon() {
    QPixmap p = Canvas();
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    const QColor leaf(50, 150, 40);
    // Stem and two leaves.
    g.setPen(QPen(QColor(30, 110, 30), 1.2, Qt::SolidLine, Qt::RoundCap));
    g.drawLine(QPointF(8.0, 9.0), QPointF(7.0, 15.5));
    Leaf(g, QPointF(7.6, 12.0), -150, 5.5, 2.4, leaf);
    Leaf(g, QPointF(7.3, 13.5), -20, 5.5, 2.4, leaf);
    // The bloom: a cup of outer petals and a spiral heart.
    QRadialGradient bloom(QPointF(7.0, 4.5), 6.0);
    bloom.setColorAt(0, QColor(255, 70, 80));
    bloom.setColorAt(1, QColor(170, 0, 20));
    g.setPen(QPen(QColor(120, 0, 15), 0.6));
    g.setBrush(bloom);
    QPainterPath cup;
    cup.moveTo(2.5, 4.5);
    cup.cubicTo(2.0, 9.0, 5.5, 10.5, 8.0, 10.2);
    cup.cubicTo(11.0, 10.0, 14.0, 8.5, 13.5, 4.5);
    cup.cubicTo(12.0, 1.0, 10.0, 0.8, 8.0, 1.5);
    cup.cubicTo(6.0, 0.5, 3.5, 1.5, 2.5, 4.5);
    g.drawPath(cup);
    // An open path is filled as if closed, so the spiral would become a solid patch with the
    // bloom's brush still set.
    g.setBrush(Qt::NoBrush);
    g.setPen(QPen(QColor(110, 0, 15), 0.7));
    QPainterPath heart;
    heart.moveTo(8.0, 5.0);
    heart.cubicTo(9.5, 4.0, 10.5, 6.0, 8.5, 7.0);
    heart.cubicTo(6.0, 7.8, 5.0, 5.0, 7.0, 3.6);
    heart.cubicTo(9.0, 2.5, 11.5, 4.0, 11.2, 6.5);
    g.drawPath(heart);
    g.drawArc(QRectF(3.5, 4.0, 9.0, 5.5), 190 * 16, 160 * 16);
    return p;
}

const TImageList& TImageList::Instance() {
    // Built on the first call, not before main, when pixmaps cannot be made yet.
    static const TImageList list;
    return list;
}

TImageList::TImageList() {
    FPixmaps[0] = DrawGlobeIcon();
    FPixmaps[1] = DrawFlowerSprigIcon();
    FPixmaps[2] = DrawRoseIcon();
    for (int i = 0; i < KCount; ++i) {
        FIcons[i].addPixmap(FPixmaps[i], QIcon::Normal);
        // With no selected picture given, Qt would derive one from the normal picture.
        FIcons[i].addPixmap(FPixmaps[0], QIcon::Selected);
    }
}

// Copies of an icon share its cache key, so one read back from a node matches; an icon built
// separately from the same pixels gives -1.
int TImageList::IndexOf(const QIcon& icon) const {
    for (int i = 0; i < KCount; ++i)
        if (icon.cacheKey() == FIcons[i].cacheKey()) return i;
    return -1;
}
