/*
 * Draws the disc's fixed pictures in code. DrawFixedPicture lower-cases a name and calls one
 * picture function, which fills a canvas, paints its layers from back to front and returns an
 * RGB32 copy. The picture functions share the helpers at the top for ridges, mist, clouds, frames,
 * paper panels and plants; the lower-level drawing comes from artkit. Random sources start from
 * constant seeds and are consumed in code order, so a draw added or removed in the middle changes
 * what is painted after it. Names and sizes stand in separate tables near the end and have to
 * agree with the picture functions.
 */
#include "art/scenes.h"

#include "art/artkit.h"
#include "platform/errors/exception.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <cmath>

namespace art {
namespace {

// Palette shared by several pictures, so a change here recolours all of them. Translucent uses go
// through WithAlpha, for example the background clouds in gold at alpha 26 of 255.
const QColor kGold(226, 190, 110);
const QColor kInk(28, 22, 18);
const QColor kPaper(240, 230, 206);

// The fill is needed because a new QImage holds uninitialised pixels. With the default black the
// canvas starts opaque, so translucent layers have a defined ground to blend with.
QImage Canvas(int w, int h, const QColor& fill = Qt::black) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(fill);
    return img;
}

// An ink-wash ridge: a mountain line from noise, filled down to `bottom` with `colour` fading into mist.
void Ridge(QPainter& p, double left, double right, double baseline, double height, double bottom,
           const QColor& colour, std::uint64_t seed, double fade = 0.75) {
    const TNoise n(seed);
    QPainterPath path(QPointF(left, bottom));
    // Samples the ridge line every 4 pixels and runs up to one step past the right edge, so the
    // slope back down to the foot does not cut into the visible part. For right = 798 the last
    // sample is at x = 800.
    for (double x = left; x <= right + 4; x += 4) {
        const double peak = n.Fbm(x, 0, 160, 5, 0.55);
        // The power flattens the valleys more than the peaks, and the factor 1.6 gives the height
        // back. A noise value of 0.5 becomes about 0.33, then 0.53, so with height 120 the line
        // stands some 63 pixels above the baseline. A noise value of 1 reaches 1.6 times height,
        // so a ridge can rise above baseline - height.
        path.lineTo(x, baseline - height * std::pow(peak, 1.6) * 1.6);
    }
    path.lineTo(right, bottom);
    path.closeSubpath();
    const QRectF box = path.boundingRect();
    // The gradient runs from the highest point of this ridge down to bottom, so fade is a fraction
    // of the ridge's own extent and not of the picture.
    QLinearGradient g(0, box.top(), 0, bottom);
    g.setColorAt(0, colour);
    // Far ridges fade into the mist; the nearest (fade close to 1) stay solid to the foot.
    const bool solid = fade >= 0.95;
    // A misty ridge keeps a third of its alpha at the fade point and none at the foot: 150 falls
    // to 50 and then 0. A fade of 0.85 still counts as misty, while 0.95 is already solid.
    g.setColorAt(fade, WithAlpha(colour, solid ? colour.alpha() : colour.alpha() / 3));
    g.setColorAt(1, WithAlpha(colour, solid ? colour.alpha() : 0));
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawPath(path);
    p.restore();
}

// A band of mist.
void Mist(QPainter& p, double y, double h, double w, int alpha) {
    // y is the middle of the band, not its top: y = 330 with h = 70 covers 295 to 365, densest at
    // 330.
    QLinearGradient g(0, y - h / 2, 0, y + h / 2);
    g.setColorAt(0, QColor(255, 255, 255, 0));
    g.setColorAt(0.5, QColor(255, 252, 244, alpha));
    g.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(QRectF(0, y - h / 2, w, h), g);
}

// The auspicious-cloud motif: a few curls, drawn in outline.
void CloudCurl(QPainter& p, QPointF at, double size, const QColor& col, double width) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(col, width, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Traces a spiral of 1.7 turns in 40 straight steps while the radius shrinks from r to a
    // quarter of it. The start angle decides on which side the open end lies.
    auto curl = [&](QPointF c, double r, double start) {
        QPainterPath s;
        for (int i = 0; i <= 40; ++i) {
            const double t = i / 40.0;
            const double a = start + t * 1.7 * 2 * M_PI;
            const double rr = r * (1 - 0.75 * t);
            const QPointF q = c + QPointF(std::cos(a), std::sin(a)) * rr;
            if (i == 0)
                s.moveTo(q);
            else
                s.lineTo(q);
        }
        p.drawPath(s);
    };
    curl(at, size * 0.5, M_PI);
    curl(at + QPointF(size * 0.75, -size * 0.15), size * 0.4, M_PI * 1.2);
    curl(at + QPointF(-size * 0.7, size * 0.05), size * 0.32, 0);
    // The tail sets the motif's width: it runs from one size left of the anchor to 1.3 sizes right
    // of it, so the motif is not centred on the point passed in.
    QPainterPath tail(at + QPointF(-size * 1.0, size * 0.38));
    tail.cubicTo(at + QPointF(-size * 0.3, size * 0.55), at + QPointF(size * 0.6, size * 0.5),
                 at + QPointF(size * 1.3, size * 0.3));
    p.drawPath(tail);
    p.restore();
}

// A double frame with bracket corners, in the manner of a mounted scroll.
void Frame(QPainter& p, const QRectF& r, const QColor& col, double inset = 0) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    const QRectF a = r.adjusted(inset, inset, -inset, -inset);
    p.setPen(QPen(col, 1.6));
    p.drawRect(a);
    p.setPen(QPen(col, 0.8));
    p.drawRect(a.adjusted(4, 4, -4, -4));
    const double k = 12;
    p.setPen(QPen(col, 2.2));
    for (const QPointF c : {a.topLeft(), a.topRight(), a.bottomLeft(), a.bottomRight()}) {
        // The signs point from the corner towards the middle of the frame, so one set of offsets
        // serves all four corners.
        const double sx = c.x() < a.center().x() ? 1 : -1, sy = c.y() < a.center().y() ? 1 : -1;
        // The bracket starts 7 pixels inside the corner, clear of the inner line at 4. For a
        // corner at (0, 0) its arms run from 7 to 19, and the smaller bracket nested in it runs
        // from 11 to 14.2.
        const QPointF o = c + QPointF(sx * 7, sy * 7);
        p.drawPolyline(QPolygonF{o + QPointF(sx * k, 0), o, o + QPointF(0, sy * k)});
        p.drawPolyline(QPolygonF{o + QPointF(sx * 4, sy * k * 0.6), o + QPointF(sx * 4, sy * 4),
                                 o + QPointF(sx * k * 0.6, sy * 4)});
    }
    p.restore();
}

// Lays a paper sheet with a soft shadow onto img. It opens its own painter on img, and Qt allows
// one active painter per image, so the caller must have ended its painter before the call.
void PaperPanel(QImage& img, const QRectF& r, const QColor& paper, std::uint64_t seed) {
    QImage sheet(r.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    PaperGround(sheet, paper, seed, 0.12);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Lift it off the ground with a soft shadow.
    QImage shadow(img.size(), QImage::Format_ARGB32_Premultiplied);
    // The shadow layer is as large as the whole picture, which leaves the blur room to spread
    // beyond the sheet's rectangle.
    shadow.fill(Qt::transparent);
    {
        QPainter sp(&shadow);
        sp.fillRect(r.translated(3, 4), QColor(0, 0, 0, 160));
    }
    // The painter on the shadow has ended with its block before the blur changes the pixels. The
    // shadow is then drawn first and the sheet over it, so just the part shifted 3 right and 4
    // down, plus the blurred edge, stays visible.
    BlurImage(shadow, 8);
    p.drawImage(0, 0, shadow);
    p.drawImage(r.topLeft(), sheet);
}

// ----- plants painted in colour and ink -----

void PaintedLeaf(QPainter& p, QPointF base, QPointF tip, double width, const QColor& col, int teeth,
                 std::uint64_t seed) {
    // With no teeth the tooth depth is passed as 0 as well; otherwise it is 5 percent of the
    // width.
    const QPainterPath leaf = LeafPath(base, tip, width, 0.45, teeth, teeth ? width * 0.05 : 0);
    TShading s;
    s.Base = col;
    s.Dark = Shade(col, 0.5);
    s.Gloss = 0.15;
    s.Grain = 0.25;
    s.GrainScale = 5;
    s.Rim = 0.35;
    ShadeShape(p, leaf, s, seed);
    p.save();
    // The side veins are drawn longer than the blade is wide near its ends; the clip cuts them off
    // at the outline. The restore at the end removes the clip again.
    p.setClipPath(leaf);
    p.setPen(QPen(WithAlpha(Shade(col, 1.4), 150), std::max(0.8, width * 0.035)));
    p.drawLine(base, tip);
    // n is the unit vector across the leaf, found by turning the midrib a quarter turn and
    // dividing by its length, so base and tip must not coincide.
    const QPointF d = tip - base, n(-d.y() / std::hypot(d.x(), d.y()), d.x() / std::hypot(d.x(), d.y()));
    p.setPen(QPen(WithAlpha(Shade(col, 1.3), 90), 0.7));
    // Six pairs of side veins leave the midrib at 1/7 to 6/7 of its length. Each ends half a width
    // out and 12 percent of the length nearer the tip, which slants it forward.
    for (int k = 1; k < 7; ++k) {
        const QPointF at = base + d * (k / 7.0);
        for (int side : {1, -1})
            p.drawLine(at, at + n * side * width * 0.5 + d * 0.12);
    }
    p.restore();
}

// Paints the plant inside r, mostly in proportions of its size. For the box (20, 20, 200, 300) the
// soil line meets the stalk at (120, 242) and the leaves spring from (124, 146). The caller
// switches antialiasing on and may set an opacity beforehand; pen and brush are left changed, so
// it must set its own afterwards.
void PaintGinseng(QPainter& p, const QRectF& r, std::uint64_t seed) {
    TRandom rnd(seed);
    const QPointF foot(r.center().x(), r.bottom() - r.height() * 0.26);
    const QPointF crown(r.center().x() + r.width() * 0.02, r.top() + r.height() * 0.42);
    const QColor stem(96, 110, 60), leafCol(70, 112, 58);
    // The root below the soil line, fine rootlets and all.
    TShading skin;
    skin.Base = QColor(216, 190, 140);
    skin.Dark = QColor(140, 108, 70);
    skin.Gloss = 0.25;
    skin.Grain = 0.3;
    skin.Rim = 0.45;
    // The spine is sampled into 20 points because the loop below makes 20 radii, and ShadeTube
    // takes one radius per point.
    const QVector<QPointF> root =
        SmoothSpine({foot, foot + QPointF(-6, r.height() * 0.09), foot + QPointF(4, r.height() * 0.17)}, 20);
    QVector<double> radii;
    // The sine swells the upper root while the linear term tapers it. With r.width() = 200 the
    // radius starts at 9, is still about 9 at i = 5 and ends near 1, where the lower limit of 1
    // pixel keeps the tip from vanishing.
    for (int i = 0; i < 20; ++i)
        radii.append(std::max(1.0, r.width() * 0.045 * (1 - i / 22.0) * (1 + 0.3 * std::sin(i * 0.3))));
    // The two side roots go down before the main root, which then covers the places where they
    // join it.
    for (int side : {1, -1})
        BrushStroke(p,
                    {foot + QPointF(0, r.height() * 0.1),
                     foot + QPointF(side * r.width() * 0.09, r.height() * 0.18),
                     foot + QPointF(side * r.width() * 0.13, r.height() * 0.25)},
                    r.width() * 0.035, skin.Base, 0.05, 0.9);
    ShadeTube(p, root, radii, skin, seed + 1);
    p.setPen(QPen(WithAlpha(QColor(150, 120, 80), 200), 0.8));
    // The rootlets' sideways spread and length are fixed pixels, so they do not grow with r; just
    // their depth below the soil follows its height.
    for (int k = 0; k < 14; ++k) {
        const QPointF a = foot + QPointF(rnd.Range(-20, 20), r.height() * rnd.Range(0.12, 0.24));
        p.drawLine(a, a + QPointF(rnd.Range(-22, 22), rnd.Range(8, 24)));
    }
    // Stalk, the whorl of five-fingered leaves, and the berries on their own stalk.
    BrushStroke(p, {foot, (foot + crown) / 2 + QPointF(4, 0), crown}, 4.5, stem, 0.05, 0.1);
    // Angles are in degrees with y pointing down, so negative ones point upwards. The four leaf
    // stalks start near -160, -113, -66 and -19, which fans them over the crown; halving the sine
    // flattens the whorl as if seen from the side.
    for (int k = 0; k < 4; ++k) {
        const double ang = -160 + k * 47 + rnd.Range(-6, 6);
        const QPointF hub =
            crown + QPointF(std::cos(ang * M_PI / 180), std::sin(ang * M_PI / 180) * 0.5) * r.width() * 0.22;
        BrushStroke(p, {crown, (crown + hub) / 2 + QPointF(0, -6), hub}, 2.6, stem, 0.05, 0.1);
        for (int f = 0; f < 5; ++f) {
            // The five leaflets spread 32 degrees apart around the stalk's direction, the middle
            // one longest. For a width of 200 their lengths are 22, 34, 40, 34 and 22 pixels.
            const double fa = ang + (f - 2) * 32;
            const double len = r.width() * (f == 2 ? 0.2 : (f == 1 || f == 3 ? 0.17 : 0.11));
            PaintedLeaf(p, hub, hub + QPointF(std::cos(fa * M_PI / 180), std::sin(fa * M_PI / 180)) * len,
                        len * 0.42, Shade(leafCol, rnd.Range(0.9, 1.15)), 10, seed + 10 + k * 5 + f);
        }
    }
    const QPointF top = crown + QPointF(-4, -r.height() * 0.2);
    BrushStroke(p, {crown, top}, 2.4, stem, 0.05, 0.1);
    // Berries fall within 13 pixels of a point just above the stalk's end, squeezed vertically to
    // 80 percent. The gradient's centre sits up and left of each berry, which puts its light side
    // there.
    for (int k = 0; k < 26; ++k) {
        const double a = rnd.Range(0, 2 * M_PI), d = rnd.Range(0, 13);
        const QPointF b = top + QPointF(std::cos(a) * d, std::sin(a) * d * 0.8 - 6);
        QRadialGradient g(b + QPointF(-1.5, -1.5), 5);
        g.setColorAt(0, QColor(255, 120, 100));
        g.setColorAt(1, QColor(170, 20, 16));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawEllipse(b, 4, 4);
    }
    // The soil line.
    p.setPen(QPen(WithAlpha(QColor(120, 96, 70), 120), 1.4));
    p.drawLine(QPointF(r.left() + r.width() * 0.15, foot.y() + 2),
               QPointF(r.right() - r.width() * 0.15, foot.y() + 4));
}

// Paints leaf, flower and seed pod from back to front, each stalk before the part it carries, so
// that the part hides the stalk's end. As with the ginseng, the caller provides the antialiasing
// and gets pen and brush back changed.
void PaintLotus(QPainter& p, const QRectF& r, std::uint64_t seed) {
    TRandom rnd(seed);
    const QColor stem(86, 112, 70);
    // A great round leaf with its radiating veins.
    const QPointF leafC(r.left() + r.width() * 0.36, r.top() + r.height() * 0.62);
    const double lr = r.width() * 0.32;
    BrushStroke(p, {QPointF(leafC.x() + 8, r.bottom() - 8), leafC + QPointF(4, lr * 0.2)}, 4, stem, 0.05,
                0.1);
    QPainterPath leaf;
    leaf.addEllipse(leafC, lr, lr * 0.55);
    TShading s;
    s.Base = QColor(72, 116, 92);
    s.Dark = QColor(30, 60, 50);
    s.Gloss = 0.3;
    s.Grain = 0.25;
    s.Rim = 0.5;
    ShadeShape(p, leaf, s, seed + 1);
    p.save();
    p.setClipPath(leaf);
    p.setPen(QPen(QColor(150, 190, 150, 150), 1));
    for (int k = 0; k < 16; ++k) {
        const double a = 2 * M_PI * k / 16;
        // The sine is scaled by the same 0.55 as the leaf's height, so each vein ends on the rim
        // of the ellipse.
        p.drawLine(leafC, leafC + QPointF(std::cos(a) * lr, std::sin(a) * lr * 0.55));
    }
    p.restore();
    // The flower on a tall stalk.
    const QPointF flower(r.left() + r.width() * 0.62, r.top() + r.height() * 0.3);
    BrushStroke(p,
                {QPointF(flower.x() - 20, r.bottom() - 6), QPointF(flower.x() - 8, flower.y() + 120),
                 flower + QPointF(0, 18)},
                3.6, stem, 0.05, 0.1);
    // Layer 0 is the back row: longer, darker petals 34 degrees apart. Layer 1 is painted over it
    // with shorter, paler ones 26 degrees apart. Both grow from the same base point.
    for (int layer = 0; layer < 2; ++layer)
        for (int k = 0; k < 7; ++k) {
            const double a = -90 + (k - 3) * (layer ? 26 : 34) + rnd.Range(-4, 4);
            const double len = r.width() * (layer ? 0.16 : 0.2);
            const QPointF base = flower + QPointF(0, 14);
            const QPainterPath petal =
                LeafPath(base, base + QPointF(std::cos(a * M_PI / 180), std::sin(a * M_PI / 180)) * len,
                         len * 0.55, 0.55, 0, 0);
            TShading ps;
            ps.Base = layer ? QColor(246, 196, 214) : QColor(232, 150, 180);
            ps.Dark = QColor(180, 70, 110);
            ps.Gloss = 0.35;
            ps.Grain = 0.15;
            ps.Rim = 0.35;
            // Seven petals per layer and a step of 10 between layers keep the grain seeds apart:
            // offsets 20 to 26 and 30 to 36, with 40 left for the pod.
            ShadeShape(p, petal, ps, seed + 20 + k + layer * 10);
        }
    // A seed pod bending down.
    const QPointF pod(r.left() + r.width() * 0.82, r.top() + r.height() * 0.5);
    BrushStroke(
        p, {QPointF(pod.x() - 30, r.bottom() - 10), QPointF(pod.x() - 6, pod.y() + 60), pod + QPointF(0, 10)},
        3, stem, 0.05, 0.1);
    QPainterPath cone;
    cone.addEllipse(pod, 16, 11);
    TShading cs;
    cs.Base = QColor(150, 150, 84);
    cs.Dark = QColor(80, 80, 40);
    cs.Gloss = 0.2;
    cs.Grain = 0.3;
    cs.Rim = 0.5;
    ShadeShape(p, cone, cs, seed + 40);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(70, 60, 30));
    // Seven seeds at steps of 0.9 radians end at 5.4, short of a full turn, so the last does not
    // land on the first.
    for (int k = 0; k < 7; ++k)
        p.drawEllipse(pod + QPointF(std::cos(k * 0.9) * 8, std::sin(k * 0.9) * 5), 2, 1.6);
}

// Paints a clump of ink blades and three small flowers growing from one root point low in r.
// Antialiasing and opacity are the caller's, and pen and brush are left changed.
void PaintOrchid(QPainter& p, const QRectF& r, std::uint64_t seed) {
    TRandom rnd(seed);
    const QPointF root(r.left() + r.width() * 0.35, r.bottom() - r.height() * 0.12);
    for (int k = 0; k < 7; ++k) {
        const double a = -150 + k * 22 + rnd.Range(-6, 6);
        const double len = r.height() * rnd.Range(0.45, 0.75);
        // The middle point follows the blade's first direction, while the tip is turned further by
        // some 20 degrees; the difference gives each blade its bend.
        const QPointF mid = root + QPointF(std::cos(a * M_PI / 180), std::sin(a * M_PI / 180)) * len * 0.55;
        const QPointF tip =
            root +
            QPointF(std::cos((a + rnd.Range(10, 30)) * M_PI / 180), std::sin((a + 20) * M_PI / 180)) * len;
        BrushStroke(p, {root, mid, tip}, rnd.Range(2.6, 4.2), WithAlpha(kInk, 230), 0.1, 0.6);
    }
    for (int f = 0; f < 3; ++f) {
        const QPointF at = root + QPointF(r.width() * (0.15 + f * 0.16), -r.height() * (0.35 + 0.08 * f));
        BrushStroke(p, {root, (root + at) / 2 + QPointF(6, 0), at}, 1.4, WithAlpha(QColor(80, 90, 60), 220),
                    0.05, 0.1);
        for (int k = 0; k < 5; ++k) {
            // Five petals 55 degrees apart, from -200 to 20, form an open fan with its gap at the
            // bottom, where the stalk arrives.
            const double a = -90 + (k - 2) * 55;
            const QPointF tip = at + QPointF(std::cos(a * M_PI / 180), std::sin(a * M_PI / 180)) * 10;
            p.setPen(Qt::NoPen);
            p.setBrush(WithAlpha(QColor(150, 170, 110), 230));
            p.drawPath(LeafPath(at, tip, 5, 0.5, 0, 0));
        }
        p.setBrush(QColor(150, 40, 40));
        p.drawEllipse(at, 1.6, 1.6);
    }
}

// ----- the pictures -----

QImage BgImage() {
    // The same size stands in FixedPictureSize and has to be changed there too. The other pictures
    // repeat their sizes in the same way.
    const int w = 798, h = 598;
    QImage img = Canvas(w, h);
    {
        QPainter p(&img);
        QLinearGradient g(0, 0, 0, h);
        g.setColorAt(0, QColor(22, 44, 40));
        g.setColorAt(1, QColor(16, 32, 30));
        p.fillRect(img.rect(), g);
    }
    {
        QImage grain = GrainImage(img.size(), 71, 60, 4, 0.5);
        QPainter p(&img);
        p.setCompositionMode(QPainter::CompositionMode_Overlay);
        p.setOpacity(0.35);
        p.drawImage(0, 0, grain);
        // The same painter goes on to the clouds, so overlay mode and the reduced opacity must be
        // reset or they would be tinted and faded as well.
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.setOpacity(1);
        TRandom rnd(5);
        // The clouds' centres stay out of the bottom 80 pixels, and their very low alpha leaves
        // them as a faint pattern.
        for (int k = 0; k < 26; ++k)
            CloudCurl(p, QPointF(rnd.Range(0, w), rnd.Range(0, h - 80)), rnd.Range(20, 34),
                      WithAlpha(kGold, 26), 1.6);
    }
    // The distant hills along the foot of the screen.
    {
        QPainter p(&img);
        Ridge(p, 0, w, 580, 60, h, QColor(60, 100, 88, 220), 21, 0.95);
        Ridge(p, 0, w, 598, 36, h, QColor(10, 22, 20, 240), 22, 0.98);
    }
    // The catalogue sheet on the left, the page sheet on the right.
    const QRectF left(38, 64, 294, 466), right(370, 64, 324, 432);
    // The painters above have ended with their blocks, as PaperPanel needs. The sheets come after
    // the hills and cover them where they overlap.
    PaperPanel(img, left, kPaper, 31);
    PaperPanel(img, right, kPaper, 32);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        Frame(p, left, QColor(150, 110, 60), 3);
        Frame(p, right, QColor(150, 110, 60), 3);
        // The catalogue's heading above the tree, the caption line's rule below it.
        InkText(p, QRectF(left.left(), 68, left.width(), 24), Qt::AlignCenter, QStringLiteral("药 材 目 录"),
                BrushFont(18), QColor(122, 30, 20), 0.25);
        p.setPen(QPen(QColor(150, 110, 60), 0.8));
        p.drawLine(QPointF(left.left() + 22, 488), QPointF(left.right() - 22, 488));
        // The picture pane's frame, and a word by the zoom box.
        p.setPen(QPen(QColor(110, 80, 46), 1.2));
        p.setBrush(Qt::NoBrush);
        // The half-pixel corner puts the lines on pixel centres, which keeps a thin antialiased
        // line from smearing evenly over two rows.
        p.drawRect(QRectF(381.5, 109.5, 309, 357));
        p.setFont(SongFont(12));
        p.setPen(QColor(110, 70, 40));
        p.drawText(QRectF(621, 81, 60, 16), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("缩放"));
        // A faint herb in the lower corner of the page sheet, seen behind the search fields.
        p.setOpacity(0.16);
        // The opacity applies to each stroke on its own, so crossing blades look a little darker
        // than single ones. It is reset afterwards, although the painter ends with this block.
        PaintOrchid(p, QRectF(470, 300, 200, 180), 77);
        p.setOpacity(1);
    }
    // The side menu's lacquer strip with gold edges.
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF strip(696, 66, 44, 370);
        QLinearGradient g(strip.topLeft(), strip.topRight());
        g.setColorAt(0, QColor(70, 18, 12));
        g.setColorAt(0.5, QColor(104, 30, 20));
        g.setColorAt(1, QColor(62, 14, 10));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawRoundedRect(strip, 4, 4);
        p.setPen(QPen(kGold, 1.2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(strip.adjusted(1.5, 1.5, -1.5, -1.5), 3, 3);
        p.setPen(QPen(WithAlpha(kGold, 120), 0.6));
        // Rules in the gaps between the five words.
        for (double y : {152.0, 234.0, 294.0, 363.0})
            p.drawLine(QPointF(706, y), QPointF(732, y));
        // The title in gold, a seal, and the team's name.
        InkText(p, QRectF(40, 10, 320, 50), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("中药材图鉴"),
                BrushFont(42), kGold, 0.5);
        // Five characters of 42 pixels starting at x = 40 end near 250, just before the seal at
        // 262. A longer title or larger font would run into it.
        Seal(p, QRectF(262, 18, 34, 34), QStringLiteral("本草"), 9);
        p.setFont(SerifFont(15, true));
        p.setPen(WithAlpha(kGold, 200));
        p.drawText(QRectF(306, 24, 200, 24), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Kestrova"));
        p.setFont(SongFont(12));
        p.setPen(WithAlpha(kGold, 170));
        p.drawText(QRectF(380, 26, 300, 22), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("图像 · 文字注释 · 鉴别要点 · 检索"));
        p.drawText(QRectF(560, 566, 220, 20), Qt::AlignRight | Qt::AlignVCenter,
                   QStringLiteral("Kestrova 团队 制作"));
    }
    // The canvas was opaque from the start, so dropping the alpha channel does not change the
    // colours.
    return img.convertToFormat(QImage::Format_RGB32);
}

// PaperGround works on the image itself and fills all of it, so it runs before the painter is
// opened. The ginseng is painted at 80 percent opacity to let the paper show through; the
// lettering, seal and frame are at full strength.
QImage MainBg() {
    const int w = 304, h = 352;
    QImage img = Canvas(w, h);
    PaperGround(img, QColor(242, 234, 212), 41, 0.25);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(0.8);
    PaintGinseng(p, QRectF(20, 20, 200, 300), 42);
    p.setOpacity(1);
    VerticalText(p, 262, 30, QStringLiteral("本草图鉴"), BrushFont(30), kInk, 1.15);
    Seal(p, QRectF(247, 178, 30, 30), QStringLiteral("神农"), 43);
    InkText(p, QRectF(0, h - 36, w, 24), Qt::AlignCenter, QStringLiteral("请在目录中选择药材"), BrushFont(17),
            QColor(110, 40, 26), 0.2);
    Frame(p, QRectF(0, 0, w, h), QColor(150, 110, 60), 2);
    return img.convertToFormat(QImage::Format_RGB32);
}

// Makes one bar of 3 by 69 pixels, bright in the middle and dark at both ends. When lit, the
// parity of variant picks between two slightly different golds; an unlit bar ignores variant.
QImage Marker(bool lit, int variant) {
    QImage img = Canvas(3, 69);
    QPainter p(&img);
    QLinearGradient g(0, 0, 0, 69);
    if (lit) {
        const QColor hot = variant % 2 ? QColor(255, 224, 120) : QColor(255, 210, 96);
        g.setColorAt(0, QColor(150, 80, 20));
        g.setColorAt(0.15, hot);
        g.setColorAt(0.5, QColor(255, 250, 210));
        g.setColorAt(0.85, hot);
        g.setColorAt(1, QColor(150, 80, 20));
    } else {
        g.setColorAt(0, QColor(70, 30, 18));
        g.setColorAt(0.5, QColor(120, 80, 40));
        g.setColorAt(1, QColor(70, 30, 18));
    }
    p.fillRect(img.rect(), g);
    // A lighter middle column gives the bar a rounded look.
    p.fillRect(QRect(1, 0, 1, 69), QColor(255, 255, 255, lit ? 90 : 25));
    return img.convertToFormat(QImage::Format_RGB32);
}

// Builds the landscape from far to near: sky, sun, four ridges with mist between the first three,
// then pine and birds. The ridges' baselines move down from 300 to 560 while their colours get
// darker and more opaque, which gives the depth.
QImage FirstBg() {
    const int w = 800, h = 600;
    QImage img = Canvas(w, h);
    {
        QPainter p(&img);
        QLinearGradient sky(0, 0, 0, h);
        sky.setColorAt(0, QColor(214, 206, 184));
        sky.setColorAt(0.45, QColor(236, 226, 200));
        sky.setColorAt(1, QColor(200, 190, 166));
        p.fillRect(img.rect(), sky);
    }
    {
        QImage paper(img.size(), QImage::Format_ARGB32_Premultiplied);
        // Middle grey leaves the ground almost unchanged in overlay mode, so what shows is the
        // paper's deviation from it, the fibres. The vignette is 0 so that the corners do not
        // darken.
        PaperGround(paper, QColor(128, 128, 128), 51, 0.0);
        QPainter p(&img);
        p.setCompositionMode(QPainter::CompositionMode_Overlay);
        p.setOpacity(0.5);
        p.drawImage(0, 0, paper);
    }
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The rising sun behind the hills.
    QRadialGradient sun(QPointF(560, 190), 90);
    sun.setColorAt(0, QColor(214, 70, 40, 230));
    // Alpha drops from 200 to 60 between 0.45 and 0.5 of the radius, that is from 40.5 to 45
    // pixels. This makes the sun's edge; the rest out to 90 is its glow.
    sun.setColorAt(0.45, QColor(214, 70, 40, 200));
    sun.setColorAt(0.5, QColor(230, 140, 100, 60));
    sun.setColorAt(1, QColor(230, 160, 120, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(sun);
    p.drawEllipse(QPointF(560, 190), 90, 90);
    Ridge(p, 0, w, 300, 150, 470, QColor(120, 130, 136, 150), 52);
    Mist(p, 330, 70, w, 140);
    Ridge(p, 0, w, 380, 130, 520, QColor(80, 92, 96, 190), 53);
    Mist(p, 420, 60, w, 120);
    Ridge(p, 0, w, 470, 110, 600, QColor(44, 52, 54, 220), 54, 0.85);
    // This ridge ends one pixel below the picture and is solid to the foot, so no sky shows along
    // the bottom edge.
    Ridge(p, 0, w, 560, 70, 601, QColor(24, 26, 24, 245), 55, 0.99);
    p.fillRect(QRectF(0, 590, w, 10), QColor(24, 26, 24, 235));
    // A pine on the left cliff: a leaning trunk and flat clumps of needles, as painters draw them.
    TRandom rnd(56);
    const QPointF trunk(92, 560);
    BrushStroke(p, {trunk, QPointF(104, 480), QPointF(86, 400), QPointF(112, 330)}, 10, WithAlpha(kInk, 240),
                0.05, 0.3);
    // Branches alternate, even ones to the left and odd ones to the right, 34 pixels apart down
    // the trunk. Each carries three clumps, at 40, 70 and 100 percent of its length.
    for (int k = 0; k < 5; ++k) {
        const QPointF at(100 + rnd.Range(-8, 8), 350 + k * 34);
        const double dir = k % 2 ? 1 : -1;
        const QPointF tip = at + QPointF(dir * rnd.Range(60, 90), -rnd.Range(4, 14));
        BrushStroke(p, {at, (at + tip) / 2 + QPointF(0, -6), tip}, 3.5, WithAlpha(kInk, 230), 0.05, 0.5);
        for (int c = 0; c < 3; ++c) {
            const QPointF centre = at + (tip - at) * (0.4 + c * 0.3) + QPointF(0, -4);
            const double rx = rnd.Range(20, 30), ry = rnd.Range(7, 10);
            QPainterPath clump;
            clump.moveTo(centre + QPointF(-rx, 0));
            clump.cubicTo(centre + QPointF(-rx * 0.6, -ry * 1.6), centre + QPointF(rx * 0.6, -ry * 1.6),
                          centre + QPointF(rx, 0));
            clump.quadTo(centre + QPointF(0, ry * 0.5), centre + QPointF(-rx, 0));
            p.setPen(Qt::NoPen);
            p.setBrush(WithAlpha(QColor(30, 46, 36), 215));
            p.drawPath(clump);
            p.setPen(QPen(WithAlpha(QColor(20, 34, 26), 230), 1.1));
            for (int n = 0; n < 16; ++n) {
                // With y pointing down, angles from pi to 2 pi cover the upper half, so the 16
                // needles stand along the top of the clump and fan outwards.
                const double a = M_PI + M_PI * n / 15;
                const QPointF base = centre + QPointF(std::cos(a) * rx * 0.8, std::sin(a) * ry * 0.9);
                p.drawLine(base, base + QPointF(std::cos(a), std::sin(a)) * rnd.Range(5, 9));
            }
        }
    }
    // Birds far off.
    p.setPen(QPen(WithAlpha(kInk, 170), 1.4));
    p.setBrush(Qt::NoBrush);
    for (int k = 0; k < 4; ++k) {
        const QPointF b(430 + k * 26 + rnd.Range(-6, 6), 140 + rnd.Range(-16, 16));
        // Each bird is two shallow curves meeting at b, with both wing tips 2 pixels above it.
        QPainterPath v(b - QPointF(6, 2));
        v.quadTo(b - QPointF(2, 3), b);
        v.quadTo(b + QPointF(2, -3), b + QPointF(6, -2));
        p.drawPath(v);
    }
    return img.convertToFormat(QImage::Format_RGB32);
}

// Draws a red title board with a double gold border. Grain is overlaid before border and text so
// that those stay clean and bright.
QImage FirstTop() {
    const int w = 633, h = 57;
    QImage img = Canvas(w, h);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, QColor(120, 24, 18));
    g.setColorAt(0.5, QColor(150, 36, 24));
    g.setColorAt(1, QColor(100, 18, 12));
    p.fillRect(img.rect(), g);
    {
        QImage grain = GrainImage(img.size(), 61, 20, 3, 0.6);
        p.setCompositionMode(QPainter::CompositionMode_Overlay);
        p.setOpacity(0.3);
        p.drawImage(0, 0, grain);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.setOpacity(1);
    }
    p.setPen(QPen(kGold, 1.4));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(3, 3, w - 6, h - 6));
    p.setPen(QPen(kGold, 0.7));
    p.drawRect(QRectF(6.5, 6.5, w - 13, h - 13));
    // The tail of a cloud at x = 40 with size 18 ends near 63, clear of the title's rectangle,
    // which starts at 80.
    for (double x : {40.0, w - 40.0})
        CloudCurl(p, QPointF(x, h / 2.0 - 2), 18, WithAlpha(kGold, 200), 1.4);
    InkText(p, QRectF(80, 2, w - 160, h - 4), Qt::AlignCenter, QStringLiteral("中 药 材 图 鉴"),
            BrushFont(40), QColor(248, 220, 140), 0.55);
    return img.convertToFormat(QImage::Format_RGB32);
}

// Draws a dark plate with a seal and two pieces of text side by side. The text rectangles overlap
// between x = 166 and 176, so the first text has to end before 166 to stay clear of the second.
QImage FirstKavru() {
    const int w = 260, h = 44;
    QImage img = Canvas(w, h);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, QColor(30, 30, 28));
    g.setColorAt(1, QColor(12, 12, 10));
    p.fillRect(img.rect(), g);
    p.setPen(QPen(WithAlpha(kGold, 200), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(1.5, 1.5, w - 3, h - 3));
    Seal(p, QRectF(10, 8, 28, 28), QStringLiteral("出品"), 62);
    QFont f = SerifFont(22, false);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    p.setFont(f);
    p.setPen(kGold);
    p.drawText(QRectF(46, 4, 130, 36), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Kestrova"));
    InkText(p, QRectF(166, 6, 88, 32), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("团队 出品"),
            BrushFont(20), kGold, 0.3);
    return img.convertToFormat(QImage::Format_RGB32);
}

QImage Splash() {
    const int w = 800, h = 600;
    const QColor crimson(213, 0, 92);
    QImage img = Canvas(w, h, crimson);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    {
        QImage grain = GrainImage(img.size(), 81, 50, 4, 0.6);
        p.setCompositionMode(QPainter::CompositionMode_Overlay);
        p.setOpacity(0.25);
        p.drawImage(0, 0, grain);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.setOpacity(1);
    }
    // Damask of clouds, a shade darker than the panel.
    TRandom rnd(82);
    // Rows alternate their first cloud between x = 60 and x = 20, because y / 70 goes 0, 1, 2 for
    // y = 30, 100, 170. The stagger keeps the clouds from standing in columns.
    for (int y = 30; y < h; y += 70)
        for (int x = (y / 70) % 2 ? 20 : 60; x < w; x += 90)
            CloudCurl(p, QPointF(x, y), 22, QColor(170, 0, 70, 160), 2.2);
    Frame(p, QRectF(0, 0, w, h), kGold, 3);
    // The middle strip between the text and the pictures: a title and a seal.
    QLinearGradient band(350, 0, 424, 0);
    band.setColorAt(0, QColor(150, 0, 62, 0));
    band.setColorAt(0.5, QColor(120, 0, 48, 200));
    band.setColorAt(1, QColor(150, 0, 62, 0));
    p.fillRect(QRectF(350, 16, 74, 561), band);
    p.setPen(QPen(kGold, 1));
    p.drawLine(QPointF(366, 40), QPointF(366, 540));
    p.drawLine(QPointF(408, 40), QPointF(408, 540));
    VerticalText(p, 387, 70, QStringLiteral("本草图鉴 序"), BrushFont(30), QColor(250, 222, 150), 1.25);
    Seal(p, QRectF(372, 420, 30, 30), QStringLiteral("本草"), 83);
    return img.convertToFormat(QImage::Format_RGB32);
}

// Mounts a painting on paper inside a brocade border. The plant comes in as a function taking
// painter, box and seed, so any painter of that shape can be used. Grain, paper, plant and seal
// take seed, seed + 1, + 2 and + 3.
QImage MountedPainting(int w, int h, std::uint64_t seed, const QString& inscription,
                       void (*paint)(QPainter&, const QRectF&, std::uint64_t)) {
    QImage img = Canvas(w, h, QColor(96, 60, 40));
    {
        // Brocade mount round the silk.
        QPainter p(&img);
        // Overlay mode and opacity end with this block's painter, so the next one starts from
        // defaults.
        QImage grain = GrainImage(img.size(), seed, 6, 2, 0.8);
        p.setCompositionMode(QPainter::CompositionMode_Overlay);
        p.setOpacity(0.5);
        p.drawImage(0, 0, grain);
    }
    const QRectF silk(14, 14, w - 28, h - 28);
    QImage sheet(silk.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    PaperGround(sheet, QColor(236, 222, 190), seed + 1, 0.3);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.drawImage(silk.topLeft(), sheet);
    p.setPen(QPen(kGold, 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(silk.adjusted(-3, -3, 3, 3));
    // The box leaves 40 pixels free at the top and on the right, where the inscription column
    // stands. For 366 by 537 the plant gets 288 by 459 pixels at (24, 54).
    paint(p, silk.adjusted(10, 40, -40, -10), seed + 2);
    VerticalText(p, silk.right() - 22, silk.top() + 16, inscription, BrushFont(24), kInk, 1.1);
    // 26.4 is the font size 24 times the spacing 1.1 used for the inscription, so the seal moves
    // down with each character: y is 62.4 for one and 88.8 for two. Change it together with those
    // two values.
    Seal(p, QRectF(silk.right() - 36, silk.top() + 22 + inscription.size() * 26.4, 26, 26),
         QStringLiteral("本草"), seed + 3);
    return img.convertToFormat(QImage::Format_RGB32);
}

// Column and seal share the centre line x = 125, which is w - 22 for the text and w - 33 plus half
// of 22 for the seal.
QImage Author() {
    const int w = 147, h = 193;
    QImage img = Canvas(w, h);
    PaperGround(img, QColor(238, 226, 198), 91, 0.3);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    PaintOrchid(p, QRectF(30, 60, 86, 118), 92);
    VerticalText(p, w - 22, 12, QStringLiteral("编者的话"), BrushFont(18), kInk, 1.1);
    Seal(p, QRectF(w - 33, 100, 22, 22), QStringLiteral("编者"), 93);
    Frame(p, QRectF(0, 0, w, h), QColor(150, 110, 60), 1);
    return img.convertToFormat(QImage::Format_RGB32);
}

// Paints a night sky from back to front: stars in the upper 65 percent, moon, two ridges with mist
// between them, and last the clouds. The moon covers the stars that fall behind it.
QImage AEnd() {
    const int w = 800, h = 600;
    QImage img = Canvas(w, h);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, QColor(8, 12, 32));
    sky.setColorAt(0.6, QColor(22, 30, 62));
    sky.setColorAt(1, QColor(16, 20, 40));
    p.fillRect(img.rect(), sky);
    TRandom rnd(101);
    for (int k = 0; k < 160; ++k) {
        const QPointF s(rnd.Range(0, w), rnd.Range(0, h * 0.65));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 250, 230, rnd.Int(60, 200)));
        const double r = rnd.Range(0.4, 1.3);
        p.drawEllipse(s, r, r);
    }
    // The moon with its halo, off to the side of the credits.
    const QPointF moon(650, 118);
    QRadialGradient halo(moon, 150);
    halo.setColorAt(0, QColor(255, 240, 200, 90));
    halo.setColorAt(1, QColor(255, 240, 200, 0));
    p.setBrush(halo);
    p.drawEllipse(moon, 150, 150);
    // Moving the light centre 12 pixels up and left of the moon's own makes the flat disc look
    // round.
    QRadialGradient disc(moon + QPointF(-12, -12), 60);
    disc.setColorAt(0, QColor(255, 250, 226));
    disc.setColorAt(1, QColor(236, 220, 170));
    p.setBrush(disc);
    p.drawEllipse(moon, 48, 48);
    p.setBrush(QColor(210, 196, 150, 80));
    for (int k = 0; k < 6; ++k)
        p.drawEllipse(moon + QPointF(rnd.Range(-30, 30), rnd.Range(-30, 30)), rnd.Range(4, 10),
                      rnd.Range(4, 9));
    Ridge(p, 0, w, 470, 120, h, QColor(30, 40, 70, 200), 102);
    Mist(p, 500, 60, w, 40);
    Ridge(p, 0, w, 540, 90, h, QColor(10, 14, 28, 240), 103, 0.95);
    // Thin clouds drifting past the moon, soft at their edges.
    QImage clouds(img.size(), QImage::Format_ARGB32_Premultiplied);
    // The clouds get a transparent layer of their own because BlurImage works on a whole image;
    // blurring the picture itself would soften the stars and hills too.
    clouds.fill(Qt::transparent);
    {
        QPainter cp(&clouds);
        cp.setRenderHint(QPainter::Antialiasing);
        cp.setPen(Qt::NoPen);
        for (int k = 0; k < 7; ++k) {
            const QPointF c(560 + rnd.Range(-80, 120), 100 + k * 16 + rnd.Range(-6, 6));
            cp.setBrush(QColor(170, 180, 210, rnd.Int(50, 90)));
            cp.drawEllipse(c, rnd.Range(60, 120), rnd.Range(4, 8));
        }
    }
    BlurImage(clouds, 10);
    p.drawImage(0, 0, clouds);
    return img.convertToFormat(QImage::Format_RGB32);
}

} // namespace

// Lookups ignore case, but the art command uses these spellings as file names, so the case matters
// there. A name added here also needs a branch in DrawFixedPicture, which otherwise throws, and
// one in FixedPictureSize.
QStringList FixedPictureNames() {
    return {"bgImage",    "mainbg",   "A1",     "A2",      "A3",      "A4",     "A5",  "firstbg",
            "firstkavru", "firsttop", "splash", "splash2", "Splash1", "author", "aend"};
}

// Gives the size without drawing the picture. The numbers are kept by hand and must match what the
// picture functions produce. An unknown name yields an invalid QSize and no exception, unlike
// DrawFixedPicture.
QSize FixedPictureSize(const QString& name) {
    const QString n = name.toLower();
    if (n == "bgimage") return {798, 598};
    if (n == "mainbg") return {304, 352};
    // The length test comes first, so an empty name is not indexed and longer names starting with
    // a, such as author, fall through to their own lines.
    if (n.size() == 2 && n[0] == 'a' && n[1] >= '1' && n[1] <= '5') return {3, 69};
    if (n == "firstbg" || n == "splash" || n == "aend") return {800, 600};
    if (n == "firstkavru") return {260, 44};
    if (n == "firsttop") return {633, 57};
    if (n == "splash1" || n == "splash2") return {366, 537};
    if (n == "author") return {147, 193};
    return {};
}

// Draws the picture afresh on each call, with nothing cached, and throws for a name it does not
// know.
QImage DrawFixedPicture(const QString& name) {
    const QString n = name.toLower();
    if (n == "bgimage") return BgImage();
    if (n == "mainbg") return MainBg();
    if (n == "a2") return Marker(false, 0);
    // The digit's character code serves as the variant, and its parity is the parity of the digit:
    // a1, a3 and a5 get one gold and a4 the other.
    if (n == "a1" || n == "a3" || n == "a4" || n == "a5") return Marker(true, n[1].unicode());
    if (n == "firstbg") return FirstBg();
    if (n == "firstkavru") return FirstKavru();
    if (n == "firsttop") return FirstTop();
    if (n == "splash") return Splash();
    if (n == "splash1") return MountedPainting(366, 537, 111, QStringLiteral("人参"), PaintGinseng);
    if (n == "splash2") return MountedPainting(366, 537, 121, QStringLiteral("莲"), PaintLotus);
    if (n == "author") return Author();
    if (n == "aend") return AEnd();
    throw Exception(QStringLiteral("\"%1\" is not a fixed picture of the disc").arg(name));
}

} // namespace art
