/*
 * Paints one specimen picture from its name, category, kind and colours: a textured ground, the
 * material with its shadow, a ruler and a label card. The entry point settles the kind, looks its
 * drawing function up in a table and runs it on a transparent layer, which is then laid over the
 * ground. The drawing functions share one context holding the painter, a random generator, two
 * colours and a running serial, so the order of their calls affects both the overlaps and the
 * random values. They build on a few helpers that place pieces in a heap, sweep shaded tubes along
 * a spine, and add wrinkles, rings, hairs or leaves on top. The seed comes from the specimen's own
 * strings, which ties the random detail to the specimen and not to the moment of drawing.
 */
#include "art/specimen.h"

#include "art/artkit.h"

#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <functional>

namespace art {
namespace {

// The area the material lies in, above the scale bar and the label card.
const QRectF kArea(16, 14, 272, 244);
// Works out to (152, 136). It depends on kArea being defined above it, because namespace-scope
// objects of one source file are initialised from top to bottom.
const QPointF KCentre = kArea.center();

// Passed by reference to the drawing functions and helpers. A copy would carry its own Rnd and
// Serial, and would repeat random values and shading seeds that the original goes on to hand out
// again.
struct TCtx {
    // The painter of the transparent material layer, not of the finished photo. Helpers leave
    // their own pen and brush set on it, so a function sets both again before it draws something
    // itself after a helper call.
    QPainter& P;
    TRandom Rnd;
    // Main and second colour of the material. What the second one paints differs by kind: flesh,
    // stem and flowers, joints, streaks or the inner bark.
    QColor C1, C2;
    std::uint64_t Seed;
    int Serial = 0;
    // Gives a fresh seed for one shaded shape without drawing from Rnd. Serial is raised first, so
    // the results run Seed + 7919, Seed + 15838 and so on, and Seed itself is not returned until
    // the sum wraps. Adding a shaded shape in the middle of a drawing shifts the seeds of the
    // shapes after it.
    std::uint64_t Sub() { return Seed + std::uint64_t(++Serial) * 7919u; }
};

// Fills in the shading settings from one base colour, with the dark tone tied to that colour so
// that a caller can't set the two out of step. The numbers after the colour are gloss, grain,
// grain scale and rim, in that order; calls elsewhere pass them by position.
TShading Sh(const QColor& base, double gloss = 0.25, double grain = 0.3, double scale = 5, double rim = 0.5) {
    TShading s;
    s.Base = base;
    s.Dark = Shade(base, 0.45);
    s.Gloss = gloss;
    s.Grain = grain;
    s.GrainScale = scale;
    s.Rim = rim;
    return s;
}

// Unit vector for an angle in degrees. The y axis points down in Qt, so angles grow clockwise on
// the screen: 0 is right, 90 is down and -90 is up. That is why the root grows along 90 plus its
// lean while the claw's fingers fan out round -90.
QPointF Dir(double degrees) {
    return {std::cos(degrees * M_PI / 180), std::sin(degrees * M_PI / 180)};
}
// Quarter turn that keeps the length, so a unit vector stays a unit vector. Dir(0) = (1, 0)
// becomes (0, 1), which lies below it on the screen.
QPointF Perp(QPointF d) {
    return {-d.y(), d.x()};
}
// Can be zero. Code that divides by the result must either guard against that, as Across and Rings
// do, or be given two different points, as Leaf is.
double Len(QPointF d) {
    return std::hypot(d.x(), d.y());
}

// Makes n radii running evenly from r0 to r1, with an optional bell-shaped swelling centred at the
// fraction bulgeAt; a negative bulgeAt turns it off. n must be at least 2, since the step divides
// by n - 1. With r0 = 20, r1 = 1.6, bulgeAt = 0.25 and bulge = 0.25, the radius a quarter of the
// way along is 15.4 * 1.25 = 19.25 instead of 15.4.
QVector<double> Taper(int n, double r0, double r1, double bulgeAt = -1, double bulge = 0) {
    QVector<double> r;
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / (n - 1);
        double v = r0 + (r1 - r0) * t;
        if (bulgeAt >= 0) v *= 1 + bulge * std::exp(-std::pow((t - bulgeAt) / 0.22, 2));
        // The floor keeps a strongly tapered tube from reaching a zero or negative radius at its
        // tip.
        r.append(std::max(0.6, v));
    }
    return r;
}

// A point `f` of the way across a tube at spine index i (f in -1..1 from the right to the left side).
QPointF Across(const QVector<QPointF>& spine, const QVector<double>& radii, int i, double f) {
    // Both lists are read at the same i, so radii must be at least as long as the spine and i must
    // lie inside it.
    const int n = int(spine.size());
    // The direction comes from the neighbours on both sides. At the two ends the index is clamped,
    // so the difference is taken between the end point and its one neighbour.
    const QPointF d = spine[std::min(i + 1, n - 1)] - spine[std::max(i - 1, 0)];
    // Coinciding neighbours give a zero vector. The lower bound avoids a division by zero, and the
    // function then returns the spine point itself, with no sideways offset.
    const double l = std::max(1e-6, Len(d));
    return spine[i] + Perp(d / l) * radii[i] * f;
}

// Lengthwise wrinkles along a tube, broken into pieces.
void Wrinkles(TCtx& c, const QVector<QPointF>& spine, const QVector<double>& radii, int count,
              const QColor& col, int alpha = 70) {
    const int n = int(spine.size());
    for (int k = 0; k < count; ++k) {
        // One offset is kept for a whole wrinkle, so its broken pieces line up. The 0.05 wobble
        // added per point leaves it within 0.85 of the radius, clear of the tube's outline.
        const double f = c.Rnd.Range(-0.8, 0.8);
        int i = c.Rnd.Int(0, n / 3);
        // The bound n - 2 leaves room for at least two line segments in a piece, as len is 3 or
        // more. The index moves on by the piece plus a gap, both positive, so the loop ends. On a
        // 40-point tube a wrinkle starts somewhere in the first third and restarts after gaps
        // until it nears the far end.
        while (i < n - 2) {
            const int len = c.Rnd.Int(3, 9);
            QPainterPath w(Across(spine, radii, i, f));
            for (int j = i + 1; j < std::min(n, i + len); ++j)
                w.lineTo(Across(spine, radii, j, f + c.Rnd.Range(-0.05, 0.05)));
            c.P.setPen(QPen(WithAlpha(col, alpha), c.Rnd.Range(0.6, 1.2), Qt::SolidLine, Qt::RoundCap));
            c.P.setBrush(Qt::NoBrush);
            c.P.drawPath(w);
            i += len + c.Rnd.Int(1, 5);
        }
    }
}

// Rings across a tube.
void Rings(TCtx& c, const QVector<QPointF>& spine, const QVector<double>& radii, int from, int to, int step,
           const QColor& col, int alpha = 90) {
    // The upper limit is clamped to the spine, so a caller may pass the full length or more. step
    // must be positive or the loop would not end.
    for (int i = from; i < std::min(to, int(spine.size())); i += step) {
        // The ring stops at 0.92 of the radius on both sides, just short of the outline.
        const QPointF a = Across(spine, radii, i, 0.92), b = Across(spine, radii, i, -0.92);
        const QPointF tangent = spine[std::min(i + 1, int(spine.size()) - 1)] - spine[std::max(i - 1, 0)];
        // Pushes the middle of the ring along the tube so that it seems to wrap round a solid body
        // instead of crossing a flat strip. The curve covers half the distance to its control
        // point: at radius 20 the control point lies 7 pixels ahead and the ring bulges 3.5.
        const QPointF bow = tangent / std::max(1e-6, Len(tangent)) * radii[i] * 0.35;
        QPainterPath r(a);
        r.quadTo(spine[i] + bow, b);
        c.P.setPen(QPen(WithAlpha(col, alpha), c.Rnd.Range(0.6, 1.1)));
        c.P.setBrush(Qt::NoBrush);
        c.P.drawPath(r);
    }
}

// A fine wavy hair (rootlets, fibres).
void Hair(TCtx& c, QPointF from, double angle, double length, double width, const QColor& col) {
    QVector<QPointF> pts{from};
    QPointF at = from;
    double a = angle;
    // Pieces of about 8 pixels, and never fewer than two, so that a short hair can still bend. A
    // length of 25 gives 3 pieces of 8.3 pixels.
    const int segs = std::max(2, int(length / 8));
    for (int i = 0; i < segs; ++i) {
        // The turn is added to the running angle, not to the starting one, so the hair wanders
        // gradually and can end well off its first direction. Three pieces can drift by up to 54
        // degrees.
        a += c.Rnd.Range(-18, 18);
        at += Dir(a) * (length / segs);
        pts.append(at);
    }
    // Asks for four points per piece, which rounds off the corners of the random walk before it is
    // stroked as a path.
    const auto s = SmoothSpine(pts, segs * 4);
    QPainterPath h(s[0]);
    for (int i = 1; i < s.size(); ++i)
        h.lineTo(s[i]);
    c.P.setPen(QPen(col, width, Qt::SolidLine, Qt::RoundCap));
    c.P.setBrush(Qt::NoBrush);
    c.P.drawPath(h);
}

// A tube through control points with tapering radius, shaded.
struct TTube {
    // Runs point for point with Radii. Across, Wrinkles and Rings depend on that pairing.
    QVector<QPointF> Spine;
    QVector<double> Radii;
};
// Asks for a spine with as many points as there are radii, so the length of the radius list also
// sets how finely the tube is sampled. The tube is painted at once. The spine and radii are
// returned so that the caller can put wrinkles, rings, dots or a cut face exactly on what was
// drawn. Index numbers used by callers, such as 2 to 37, assume their own radius count.
TTube Tube(TCtx& c, const QVector<QPointF>& ctrl, const QVector<double>& radii, const TShading& s,
           double endRound = 1) {
    TTube t{SmoothSpine(ctrl, int(radii.size())), radii};
    ShadeTube(c.P, t.Spine, t.Radii, s, c.Sub(), endRound);
    return t;
}

// A cut face seen at the end of a stick: section colour, a ring and radial rays.
void CutFace(TCtx& c, QPointF centre, double r, double angle, const QColor& skin, const QColor& inner) {
    // Works in a frame with the stick's axis along x, so the face can be described upright and
    // turned with the stick. The matching restore brings back the caller's pen and brush too.
    c.P.save();
    c.P.translate(centre);
    c.P.rotate(angle);
    // Narrow along the stick and full width across it, as a round face looks when seen at a slant.
    // For r = 10 the ellipse is 8.4 by 20.
    const QRectF e(-r * 0.42, -r, r * 0.84, 2 * r);
    c.P.setPen(QPen(Shade(skin, 0.7), 1.2));
    c.P.setBrush(inner);
    c.P.drawEllipse(e);
    c.P.setPen(QPen(WithAlpha(Shade(inner, 0.7), 150), 0.8));
    c.P.setBrush(Qt::NoBrush);
    c.P.drawEllipse(e.adjusted(r * 0.13, r * 0.3, -r * 0.13, -r * 0.3));
    // Ten rays, 36 degrees apart. Their reach of 0.38 r by 0.9 r follows the ellipse's own
    // proportions and ends just inside its edge.
    for (int k = 0; k < 10; ++k) {
        const double a = 2 * M_PI * k / 10;
        c.P.drawLine(QPointF(0, 0), QPointF(std::cos(a) * r * 0.38, std::sin(a) * r * 0.9));
    }
    c.P.restore();
}

// Positions spread over the area in a loose heap, drawn from the back (top) to the front.
// `item` is about the half size of one piece, so that none runs off the picture.
QVector<QPointF> Heap(TCtx& c, int n, double sx, double sy, double item = 16, QPointF centre = KCentre) {
    QVector<QPointF> pts;
    // The furthest a piece's centre may lie from the heap's centre, keeping its half size and 4
    // spare pixels inside the area. For item = 50 that is 82 sideways and 68 up or down. item has
    // to stay below 118, or the lower clamp bound would exceed the upper one; the largest in use
    // is 80. The limits are measured from `centre`, so they move with a heap that is placed off
    // the middle.
    const double mx = kArea.width() / 2 - item - 4, my = kArea.height() / 2 - item - 4;
    // Here sx and sy have no effect; they matter only for larger heaps. The table is indexed by n
    // - 1, so n must be at least 1.
    if (n <= 5) {
        // A few large pieces lie side by side, each a little out of line, rather than in one pile.
        static const QList<QList<QPointF>> places{
            {{0, 0}},
            {{-0.5, -0.3}, {0.5, 0.3}},
            {{-0.55, -0.45}, {0.5, -0.3}, {-0.1, 0.55}},
            {{-0.5, -0.5}, {0.5, -0.45}, {-0.45, 0.5}, {0.5, 0.55}},
            {{-0.55, -0.55}, {0.55, -0.5}, {0, 0}, {-0.5, 0.55}, {0.55, 0.5}}};
        // The table's fractions are stretched by 1.5 and shifted by up to 0.08 of the margin. For
        // three pieces with item = 50, the first lands near x = -0.55 * 1.5 * 82 = -67.7 and y =
        // -0.45 * 1.5 * 68 = -45.9 from the centre, before the small shift.
        for (const QPointF s : places[n - 1])
            pts.append(centre +
                       QPointF(std::clamp(s.x() * 1.5 * mx + c.Rnd.Range(-0.08, 0.08) * mx, -mx, mx),
                               std::clamp(s.y() * 1.5 * my + c.Rnd.Range(-0.08, 0.08) * my, -my, my)));
    } else {
        // A bell-shaped scatter, dense in the middle. Stray values are pulled back to the margin,
        // not drawn again, so the number of pieces is exactly n.
        for (int i = 0; i < n; ++i)
            pts.append(centre + QPointF(std::clamp(c.Rnd.Gauss() * sx, -mx, mx),
                                        std::clamp(c.Rnd.Gauss() * sy, -my, my)));
    }
    // Sorting by height makes lower pieces cover higher ones. It also fixes what an index means to
    // the callers: the pieces that KHalves, KNut and KPlate pick out by number are chosen by their
    // height in the heap, not by the order they were made in.
    std::sort(pts.begin(), pts.end(), [](QPointF a, QPointF b) { return a.y() < b.y(); });
    return pts;
}

// Draws one blade from base to tip. The two points must differ, because the direction is divided
// by their distance without a guard. teeth = 0 gives a smooth edge, veins = false gives a plain
// petal or needle, and petiole is the length of the stalk drawn backwards from the base.
void Leaf(TCtx& c, QPointF base, QPointF tip, double width, const QColor& col, int teeth = 0,
          bool veins = true, double petiole = 0, double gloss = 0.2) {
    const QPointF d = tip - base, u = d / Len(d), n = Perp(u);
    // The stalk goes down before the blade, so the blade covers the place where they join.
    if (petiole > 0) {
        c.P.setPen(QPen(Shade(col, 0.75), std::max(1.2, width * 0.06), Qt::SolidLine, Qt::RoundCap));
        c.P.drawLine(base, base - u * petiole + n * (petiole * 0.15));
    }
    // A slight bend: the leaf is dry, not flat.
    const QPainterPath leaf =
        LeafPath(base, tip, width, c.Rnd.Range(0.35, 0.5), teeth, teeth ? width * 0.05 : 0);
    ShadeShape(c.P, leaf, Sh(col, gloss, 0.35, 4, 0.4), c.Sub());
    // Leaves before the painter is saved, so save and restore stay paired on both ways out.
    if (!veins) return;
    c.P.save();
    // The side veins are all cut to the same reach, which is too long near the narrow ends of the
    // blade. The clip trims them to its outline.
    c.P.setClipPath(leaf);
    c.P.setBrush(Qt::NoBrush);
    c.P.setPen(QPen(WithAlpha(Shade(col, 1.35), 170), std::max(0.8, width * 0.04)));
    QPainterPath mid(base);
    mid.quadTo((base + tip) / 2 + n * width * 0.05, tip);
    c.P.drawPath(mid);
    c.P.setPen(QPen(WithAlpha(Shade(col, 1.25), 110), 0.7));
    // About one pair of side veins for 11 pixels of length. A 165-pixel leaf gives 15 and so 14
    // pairs, as k starts at 1; a 40-pixel one falls back to 4 and gets 3 pairs.
    const int veinsN = std::max(4, int(Len(d) / 11));
    for (int k = 1; k < veinsN; ++k) {
        const double t = double(k) / veinsN;
        const QPointF at = base + d * t;
        for (int side : {1, -1}) {
            QPainterPath v(at);
            // The vein runs out to half the width and leans towards the tip by 0.35 of the width.
            // Its control point lies nearer the midrib and further back, which gives it the curve.
            v.quadTo(at + n * side * width * 0.25 + u * width * 0.1,
                     at + n * side * width * 0.5 + u * width * 0.35);
            c.P.drawPath(v);
        }
    }
    c.P.restore();
}

// ----- roots, rhizomes, wood and bark -----

void KRoot(TCtx& c) {
    // One lean is shared by the main root, its branches and the end hairs, so the whole plant
    // tilts together.
    const double lean = c.Rnd.Range(-12, 12);
    const QPointF head(KCentre.x() + c.Rnd.Range(-20, 20), kArea.top() + 30);
    const QPointF axis = Dir(90 + lean);
    // Five control points 38 pixels apart, from the head down to 152 pixels below it, with up to
    // 10 pixels of sideways wobble. The branches are set on this line before the main root is
    // painted, so it must not change in between.
    QVector<QPointF> main{head};
    for (int i = 1; i <= 4; ++i)
        main.append(head + axis * (i * 38.0) + Perp(axis) * c.Rnd.Range(-10, 10));
    const double r0 = c.Rnd.Range(16, 21);
    const TShading skin = Sh(c.C1, 0.3, 0.35, 4, 0.55);
    // Branch roots first, so the main root lies over their joints.
    QVector<TTube> branches;
    const int nb = c.Rnd.Int(2, 3);
    for (int b = 0; b < nb; ++b) {
        const double t = c.Rnd.Range(0.45, 0.7);
        // Picks a joint on the smoothed main line. With t from 0.45 to 0.7 the index runs from 13
        // to 20 out of 30, which keeps the branches off both the thick head and the thin tip.
        const QPointF from = SmoothSpine(main, 30)[int(t * 29)];
        // The sign alternates with b, so neighbouring branches leave on opposite sides.
        const double ang = 90 + lean + (b % 2 ? 1 : -1) * c.Rnd.Range(22, 42);
        QVector<QPointF> spine{from};
        QPointF at = from;
        double a = ang;
        for (int i = 0; i < 4; ++i) {
            a += c.Rnd.Range(-12, 12);
            at += Dir(a) * c.Rnd.Range(18, 26);
            spine.append(at);
        }
        // Starts at just over half the main root's top radius and ends at 1.2. The tube is kept in
        // a list because its wrinkles may be drawn only after the main root has covered the
        // joints.
        branches.append(Tube(c, spine, Taper(28, r0 * 0.55, 1.2), skin));
    }
    // Rootlets from the tips and sides.
    for (const auto& br : branches) {
        const QPointF tip = br.Spine.last();
        // Takes the direction over the last four points rather than the last two, which evens out
        // a kink at the very tip. The 28 points of a branch leave ample room for this.
        const QPointF d = tip - br.Spine[br.Spine.size() - 4];
        // Converted back to degrees in Dir's sense, since Hair expects its starting angle that
        // way.
        const double a = std::atan2(d.y(), d.x()) * 180 / M_PI;
        for (int k = 0; k < 5; ++k)
            Hair(c, tip, a + c.Rnd.Range(-35, 35), c.Rnd.Range(25, 55), c.Rnd.Range(0.6, 1.1),
                 Shade(c.C1, 0.8));
        for (int k = 0; k < 4; ++k) {
            const int i = c.Rnd.Int(5, int(br.Spine.size()) - 3);
            Hair(c, br.Spine[i], a + (k % 2 ? 70 : -70), c.Rnd.Range(10, 25), 0.6, Shade(c.C1, 0.8));
        }
    }
    // Painted over the finished branches and their rootlets, which hides where they begin. The
    // swelling sits a quarter of the way down, so the root is thickest below its head. Surface
    // marks follow, as the tube would otherwise cover them.
    const TTube m = Tube(c, main, Taper(36, r0, 1.6, 0.25, 0.25), skin);
    for (int k = 0; k < 6; ++k)
        Hair(c, m.Spine.last(), 90 + lean + c.Rnd.Range(-40, 40), c.Rnd.Range(25, 60), 0.8, Shade(c.C1, 0.8));
    Wrinkles(c, m.Spine, m.Radii, 7, Shade(c.C1, 0.45));
    Rings(c, m.Spine, m.Radii, 2, 14, 2, Shade(c.C1, 0.5), 80);
    for (const auto& br : branches)
        Wrinkles(c, br.Spine, br.Radii, 3, Shade(c.C1, 0.45));
    // The head with its stem scars.
    const QPointF up = -axis;
    // A short stub that climbs 24 pixels against the root's direction, starting about half as
    // thick as the root. It is drawn after the main tube so that it sits on the root's upper end,
    // and its close dark rings are added last.
    const TTube h = Tube(c, {head + up * 2, head + up * 12 + Perp(up) * 4, head + up * 24 + Perp(up) * 2},
                         Taper(12, r0 * 0.5, r0 * 0.42), Sh(Shade(c.C1, 0.9), 0.2, 0.4, 3));
    Rings(c, h.Spine, h.Radii, 1, 12, 2, Shade(c.C1, 0.4), 140);
}

// Lays three or four nearly parallel sticks side by side. The offsets (i - (n - 1) / 2) * 34
// centre the row for either count: -34, 0, 34 for three sticks and -51, -17, 17, 51 for four.
void KStick(TCtx& c) {
    const int n = c.Rnd.Int(3, 4);
    const double base = c.Rnd.Range(-35, -20);
    // A paler tone of the material's own colour, so the cut end matches whatever colour the
    // specimen was given.
    const QColor inner = Mix(c.C1, QColor(240, 226, 186), 0.6);
    for (int i = 0; i < n; ++i) {
        const double ang = base + c.Rnd.Range(-6, 6);
        const QPointF d = Dir(ang);
        const double len = c.Rnd.Range(170, 230), r = c.Rnd.Range(9, 13);
        const QPointF mid = KCentre + Perp(d) * ((i - (n - 1) / 2.0) * 34) + d * c.Rnd.Range(-15, 15);
        const QPointF a = mid - d * (len / 2), b = mid + d * (len / 2);
        const TTube t = Tube(c, {a, (a + b) / 2 + Perp(d) * c.Rnd.Range(-6, 6), b}, Taper(40, r, r * 0.8),
                             Sh(c.C1, 0.3, 0.35, 4, 0.5), 0.15);
        Wrinkles(c, t.Spine, t.Radii, 6, Shade(c.C1, 0.5));
        // Uses the tube's last point and last radius, so the face fits the tapered end. It has to
        // follow the tube and its wrinkles to cover them there.
        CutFace(c, t.Spine.last(), t.Radii.last(), ang, c.C1, inner);
    }
}

// Draws five to seven knotted fingers that rise from one spot near the bottom. They start 22
// degrees apart round straight up: for five, -134, -112, -90, -68 and -46 before the random shift.
void KClaw(TCtx& c) {
    const QPointF root(KCentre.x(), kArea.bottom() - 45);
    const int n = c.Rnd.Int(5, 7);
    const TShading s = Sh(c.C1, 0.25, 0.45, 3, 0.5);
    for (int i = 0; i < n; ++i) {
        const double ang = -90 + (i - (n - 1) / 2.0) * 22 + c.Rnd.Range(-6, 6);
        QVector<QPointF> spine{root + QPointF(c.Rnd.Range(-8, 8), 0)};
        QPointF at = spine[0];
        double a = ang;
        for (int k = 0; k < 5; ++k) {
            // Besides the random wobble, a finger turns 4 degrees per step away from the vertical,
            // to its own side. Five steps add 20 degrees, so the fingers spread apart towards
            // their tips.
            a += c.Rnd.Range(-10, 10) + (ang < -90 ? -4 : 4);
            at += Dir(a) * c.Rnd.Range(22, 32);
            spine.append(at);
        }
        QVector<double> radii;
        // A sine wave on the radius makes the knots: its period of about 5.7 points gives some
        // seven swellings over 40 points. The slow loss of 0.05 per point thins the finger, and
        // the smallest value stays near 3, so no floor is needed.
        for (int k = 0; k < 40; ++k)
            radii.append(6.5 + 1.6 * std::sin(k * 1.1) - k * 0.05);
        const TTube t = Tube(c, spine, radii, s);
        Rings(c, t.Spine, t.Radii, 2, 40, 3, Shade(c.C1, 0.45), 120);
        for (int k = 0; k < 10; ++k) {
            const int j = c.Rnd.Int(2, 37);
            // A value of 1 or -1 puts the root of the hair right on the outline, on alternating
            // sides. The following angle then points it outwards from the finger.
            const QPointF e = Across(t.Spine, t.Radii, j, k % 2 ? 1 : -1);
            Hair(c, e, a + (k % 2 ? -80 : 80), c.Rnd.Range(4, 9), 0.9, Shade(c.C1, 0.6));
        }
        // Brown scale leaves at the top.
        c.P.setPen(Qt::NoPen);
        // Pen and brush are set here, inside the loop, because the hairs before it leave a
        // coloured pen and no brush.
        c.P.setBrush(Shade(c.C2, 0.8));
        const QPointF tip = t.Spine.last();
        for (int k = 0; k < 3; ++k) {
            const QPointF d = Dir(a + c.Rnd.Range(-40, 40));
            c.P.drawPolygon(QPolygonF{tip + Perp(d) * 3, tip + d * c.Rnd.Range(7, 11), tip - Perp(d) * 3});
        }
    }
}

// Draws three thick lumps, each with its own set of ridges and warts, so a lump lower in the heap
// covers the marks of one behind it.
void KKnob(TCtx& c) {
    const auto pos = Heap(c, 3, 55, 40, 50);
    for (const QPointF at : pos) {
        const double rx = c.Rnd.Range(38, 50), ry = c.Rnd.Range(28, 38);
        const QPainterPath b = BlobPath(c.Rnd, at, rx, ry, c.Rnd.Range(-30, 30), 0.12, c.Rnd.Int(4, 7), 0.14);
        ShadeShape(c.P, b, Sh(c.C1, 0.22, 0.5, 3.5, 0.6), c.Sub());
        // The ridge lines start and end at 1.2 times the half width, beyond the lump. The clip
        // cuts them at its edge, so they seem to run round it.
        c.P.save();
        c.P.setClipPath(b);
        // Ridged rings and wrinkles.
        c.P.setBrush(Qt::NoBrush);
        for (int k = 0; k < 6; ++k) {
            c.P.setPen(QPen(WithAlpha(Shade(c.C1, 0.45), 110), c.Rnd.Range(0.8, 1.6)));
            // Six lines divide the height into seven equal bands. With ry = 35 they lie 10 pixels
            // apart, from 25 above the centre to 25 below it, before the random shift.
            const double y = at.y() - ry + (k + 1) * 2 * ry / 7;
            QPainterPath r(QPointF(at.x() - rx * 1.2, y + c.Rnd.Range(-4, 4)));
            r.quadTo(QPointF(at.x(), y + c.Rnd.Range(-12, 4)),
                     QPointF(at.x() + rx * 1.2, y + c.Rnd.Range(-4, 4)));
            c.P.drawPath(r);
        }
        c.P.restore();
        // Warts round the edge.
        for (int k = 0; k < 5; ++k) {
            const double a = c.Rnd.Range(0, 2 * M_PI);
            // Warts sit three quarters of the way out from the centre. They are drawn after the
            // restore, so their shading isn't cut by the lump's outline.
            const QPointF w = at + QPointF(std::cos(a) * rx * 0.75, std::sin(a) * ry * 0.75);
            ShadeShape(c.P, BlobPath(c.Rnd, w, 5, 4, 0, 0.1), Sh(Shade(c.C1, 1.05), 0.3, 0.2, 2, 0.6),
                       c.Sub());
        }
    }
}

// The short curved strokes stand for a shrivelled skin. They are spread over the lump's bounding
// box, which is larger than the lump, so they need the clip set before them.
void KLump(TCtx& c) {
    const auto pos = Heap(c, 4, 55, 42, 52);
    for (const QPointF at : pos) {
        const double rx = c.Rnd.Range(40, 55), ry = c.Rnd.Range(20, 30);
        const QPainterPath b = BlobPath(c.Rnd, at, rx, ry, c.Rnd.Range(-35, 35), 0.2, 3, 0.1);
        ShadeShape(c.P, b, Sh(c.C1, 0.35, 0.45, 3, 0.6), c.Sub());
        c.P.save();
        c.P.setClipPath(b);
        c.P.setBrush(Qt::NoBrush);
        for (int k = 0; k < 22; ++k) {
            const QPointF s = at + QPointF(c.Rnd.Range(-rx, rx), c.Rnd.Range(-ry, ry));
            QPainterPath w(s);
            w.quadTo(s + QPointF(c.Rnd.Range(-8, 8), c.Rnd.Range(-5, 5)),
                     s + QPointF(c.Rnd.Range(-16, 16), c.Rnd.Range(-6, 6)));
            // Two strokes in three are black folds and the third is a light ridge made from the
            // main colour, so a dark material still shows relief.
            c.P.setPen(
                QPen(WithAlpha(k % 3 ? QColor(0, 0, 0) : Shade(c.C1, 1.9), 90), c.Rnd.Range(0.8, 1.6)));
            c.P.drawPath(w);
        }
        c.P.restore();
    }
}

// Draws three thick tubers. The fairly blunt tube is thickest a little before its middle, and the
// bud and scar are then placed beyond the two ends of its spine.
void KTuber(TCtx& c) {
    const auto pos = Heap(c, 3, 40, 50, 70);
    for (const QPointF at : pos) {
        const double ang = c.Rnd.Range(-25, 25);
        const QPointF d = Dir(ang);
        const double len = c.Rnd.Range(110, 150), r = c.Rnd.Range(20, 26);
        const TTube t = Tube(c, {at - d * (len / 2), at + Perp(d) * c.Rnd.Range(-5, 5), at + d * (len / 2)},
                             Taper(40, r * 0.8, r * 0.75, 0.45, 0.25), Sh(c.C1, 0.3, 0.3, 4, 0.5), 0.9);
        // Rows of dots: the dormant buds in rings.
        c.P.setPen(Qt::NoPen);
        c.P.setBrush(WithAlpha(Shade(c.C1, 0.45), 170));
        // Nine rows, at points 4 to 36 of the 40 on the spine. Across turns f into a place on the
        // row, so the dots follow both the bend and the swelling of the tube.
        for (int i = 4; i < 38; i += 4)
            for (double f = -0.8; f <= 0.8; f += 0.2)
                c.P.drawEllipse(Across(t.Spine, t.Radii, i, f + c.Rnd.Range(-0.04, 0.04)), 0.9, 0.9);
        Wrinkles(c, t.Spine, t.Radii, 4, Shade(c.C1, 0.5), 60);
        // The parrot-beak bud at one end, the round scar at the other.
        const QPointF tip = t.Spine.last() + d * (t.Radii.last() * 0.8);
        c.P.setBrush(QColor(120, 62, 40));
        c.P.drawPolygon(QPolygonF{tip + Perp(d) * 5, tip + d * 13 - Perp(d) * 3, tip - Perp(d) * 4});
        // Set back from the first spine point by 0.4 of the radius, because the rounded end
        // reaches past the spine. The bud at the other end is moved out in the same way.
        const QPointF tail = t.Spine.first() - d * (t.Radii.first() * 0.4);
        c.P.setPen(QPen(Shade(c.C1, 0.5), 1.2));
        c.P.setBrush(Shade(c.C1, 0.8));
        c.P.drawEllipse(tail, 4, 6);
    }
}

// Draws four flat boards. Their corners are computed along and across the board's own direction,
// with the far end a tenth narrower than the near one.
void KPlank(TCtx& c) {
    const auto pos = Heap(c, 4, 45, 45, 75);
    for (const QPointF at : pos) {
        const double ang = c.Rnd.Range(-40, -10), w = c.Rnd.Range(120, 170), h = c.Rnd.Range(28, 40);
        const QPointF d = Dir(ang), n = Perp(d);
        QVector<QPointF> pts;
        for (double t : {-0.5, 0.5})
            for (double s : {-0.5, 0.5})
                pts.append(at + d * (t * w) + n * (s * h * (t < 0 ? 1 : 0.9)));
        // The nested loops give the corners in rows: near low, near high, far low, far high.
        // Joining them in that order would cross the board like a bow tie. Exchanging the last two
        // makes the order run round the outline.
        std::swap(pts[2], pts[3]);
        for (auto& q : pts)
            q += QPointF(c.Rnd.Range(-3, 3), c.Rnd.Range(-3, 3));
        const QPainterPath plank = PolygonPath(pts);
        ShadeShape(c.P, plank, Sh(c.C1, 0.15, 0.35, 3, 0.35), c.Sub());
        c.P.save();
        c.P.setClipPath(plank);
        // Grain lines reach a full board length to either side of the centre, twice what is
        // needed, and the clip trims them to the uneven ends. Dark and light lines alternate.
        for (int k = 0; k < 26; ++k) {
            const double s = c.Rnd.Range(-0.5, 0.5) * h;
            c.P.setPen(
                QPen(WithAlpha(k % 2 ? Shade(c.C1, 0.6) : Shade(c.C1, 1.3), 90), c.Rnd.Range(0.5, 1.4)));
            c.P.drawLine(at - d * w + n * s, at + d * w + n * (s + c.Rnd.Range(-2, 2)));
        }
        // The bark left along one edge.
        c.P.setPen(QPen(WithAlpha(c.C2, 230), 6));
        c.P.drawLine(pts[0] - d * 5, pts[1] + d * 5);
        c.P.restore();
    }
}

// Draws three round slices, flattened to 0.85 of their width. The marks inside follow the same
// flattening, so the slice looks tilted rather than oval.
void KSlice(TCtx& c) {
    const auto pos = Heap(c, 3, 55, 35, 50);
    for (const QPointF at : pos) {
        const double r = c.Rnd.Range(42, 52);
        const QPainterPath b = BlobPath(c.Rnd, at, r, r * 0.85, c.Rnd.Range(0, 180), 0.1, 3, 0.06);
        ShadeShape(c.P, b, Sh(c.C1, 0.12, 0.5, 2.5, 0.3), c.Sub());
        c.P.save();
        c.P.setClipPath(b);
        c.P.setPen(QPen(WithAlpha(c.C2, 120), 0.8));
        // 48 rays, 7.5 degrees apart with a small random shift. They start 0.15 r from the centre,
        // so they don't merge into a dark spot there.
        for (int k = 0; k < 48; ++k) {
            const double a = 2 * M_PI * k / 48 + c.Rnd.Range(-0.03, 0.03);
            c.P.drawLine(at + QPointF(std::cos(a), std::sin(a)) * r * 0.15,
                         at + QPointF(std::cos(a), std::sin(a) * 0.85) * r);
        }
        c.P.setPen(QPen(WithAlpha(Shade(c.C2, 0.8), 180), 1.6));
        c.P.setBrush(Qt::NoBrush);
        c.P.drawEllipse(at, r * 0.7, r * 0.6);
        // Star spots: the scattered bundles of the rhizome.
        for (int k = 0; k < 9; ++k) {
            const QPointF s = at + QPointF(c.Rnd.Range(-0.45, 0.45) * r, c.Rnd.Range(-0.4, 0.4) * r);
            // Six short strokes 60 degrees apart, 3.2 pixels long, form one star. They use the pen
            // set for the inner ring.
            for (int j = 0; j < 6; ++j) {
                const double a = M_PI * j / 3;
                c.P.drawLine(s, s + QPointF(std::cos(a), std::sin(a)) * 3.2);
            }
        }
        // The outline is stroked with the clip still on, so only the inner half of the 4-pixel pen
        // shows. The rim is therefore 2 pixels wide and doesn't enlarge the slice.
        c.P.setPen(QPen(Shade(c.C2, 0.6), 4));
        c.P.drawPath(b);
        c.P.restore();
    }
}

// Draws four rough chunks, built as stretched polygons of six to eight corners with streaks
// running along their length.
void KWood(TCtx& c) {
    const auto pos = Heap(c, 4, 50, 42, 58);
    for (const QPointF at : pos) {
        QVector<QPointF> pts;
        const int n = c.Rnd.Int(6, 8);
        const double rx = c.Rnd.Range(52, 68), ry = c.Rnd.Range(24, 34), ang = c.Rnd.Range(-30, 10);
        const QPointF d = Dir(ang), nn = Perp(d);
        for (int i = 0; i < n; ++i) {
            // The random shift of 0.2 either way is less than half the smallest spacing, 0.785
            // radians for eight corners. The corners therefore keep their order round the centre
            // and the outline doesn't fold over itself.
            const double t = 2 * M_PI * i / n + c.Rnd.Range(-0.2, 0.2);
            const double k = c.Rnd.Range(0.8, 1.1);
            pts.append(at + d * (std::cos(t) * rx * k) + nn * (std::sin(t) * ry * k));
        }
        const QPainterPath chunk = PolygonPath(pts);
        ShadeShape(c.P, chunk, Sh(c.C1, 0.15, 0.45, 3, 0.45), c.Sub());
        c.P.save();
        c.P.setClipPath(chunk);
        // Resin streaks along the grain.
        for (int k = 0; k < 24; ++k) {
            // Streaks may start above or below the chunk and run 1.3 times its half length past
            // both ends; the clip cuts them off at the edge, so they seem to pass through the
            // wood.
            const double s = c.Rnd.Range(-1.2, 1.2) * ry;
            QPainterPath st(at - d * rx * 1.3 + nn * s);
            st.cubicTo(at - d * rx * 0.4 + nn * (s + c.Rnd.Range(-6, 6)),
                       at + d * rx * 0.4 + nn * (s + c.Rnd.Range(-6, 6)),
                       at + d * rx * 1.3 + nn * (s + c.Rnd.Range(-4, 4)));
            // Two streaks in three use the second colour, fairly opaque; the third is a fainter
            // light line from the main colour.
            c.P.setPen(
                QPen(WithAlpha(k % 3 ? c.C2 : Shade(c.C1, 1.5), k % 3 ? 150 : 90), c.Rnd.Range(0.8, 3.2)));
            c.P.drawPath(st);
        }
        c.P.restore();
    }
}

// Draws seven short stems, with one or two curved hooks at a node near the middle. The hooks are
// painted after the stem, and the line across the node after the hooks, so that the joint looks
// whole.
void KHook(TCtx& c) {
    const auto pos = Heap(c, 7, 55, 45, 40);
    const TShading s = Sh(c.C1, 0.35, 0.25, 3, 0.45);
    for (const QPointF at : pos) {
        const double ang = c.Rnd.Range(0, 180);
        const QPointF d = Dir(ang), n = Perp(d);
        const double len = c.Rnd.Range(62, 80);
        const TTube stem = Tube(c, {at - d * (len / 2), at + d * (len / 2)}, Taper(14, 5, 4.6), s, 0.1);
        const QPointF node = at + d * c.Rnd.Range(-4, 4);
        for (int side : {1, -1}) {
            // The first side always gets its hook, so a stem is never bare. The random value is
            // drawn only for the second side, which is left out about three times in ten.
            if (side < 0 && c.Rnd.Unit() < 0.3) continue;
            // The four control points go out to 19 and 23 pixels from the node and then back in to
            // 14, while moving 20 pixels along the stem. That return is what bends the tube into a
            // hook.
            const QPointF a = node + n * side * 3, b = node + n * side * 19 + d * 3,
                          cc = node + n * side * 23 + d * 14, e = node + n * side * 14 + d * 20;
            Tube(c, {a, b, cc, e}, Taper(16, 3.6, 0.8), s);
        }
        c.P.setPen(QPen(Shade(c.C1, 0.5), 1.2));
        c.P.drawLine(node + n * 5, node - n * 5);
        CutFace(c, stem.Spine.last(), 5, ang, c.C1, QColor(200, 170, 110));
    }
}

// Draws four cut stems with off-centre growth rings. The bark is a fixed grey-brown; the
// material's two colours appear in the rings.
void KRing(TCtx& c) {
    const auto pos = Heap(c, 4, 50, 40, 50);
    for (const QPointF at : pos) {
        const double rx = c.Rnd.Range(46, 56), ry = rx * c.Rnd.Range(0.6, 0.75), ang = c.Rnd.Range(-30, 30);
        const QPainterPath b = BlobPath(c.Rnd, at, rx, ry, ang, 0.05);
        ShadeShape(c.P, b, Sh(QColor(120, 100, 84), 0.1, 0.5, 2, 0.3), c.Sub());
        c.P.save();
        c.P.setClipPath(b);
        // The centre of growth is moved 0.35 of the half width to one side, so the rings crowd
        // together there and are wide opposite.
        const QPointF pith = at + Dir(ang) * rx * 0.35;
        // Runs from the largest ring to the smallest, because each filled ellipse covers the
        // middle of the one before. The centre slides from near the middle of the slice (f = 0.94
        // at k = 8) to near the pith (f = 0.12 at k = 1).
        for (int k = 8; k >= 1; --k) {
            const double f = k / 8.5;
            const QPointF ce = pith + (at - pith) * f;
            // Pen and brush are set before the inner save, so they outlive the inner restore. The
            // pores drawn after the loop rely on this for having no outline.
            c.P.setPen(Qt::NoPen);
            c.P.setBrush(k % 2 ? c.C2 : c.C1);
            c.P.save();
            c.P.translate(ce);
            c.P.rotate(ang);
            c.P.drawEllipse(QPointF(0, 0), rx * f * 0.92, ry * f * 0.92);
            c.P.restore();
        }
        c.P.setBrush(WithAlpha(QColor(20, 8, 4), 120));
        for (int k = 0; k < 40; ++k)
            c.P.drawEllipse(at + QPointF(c.Rnd.Range(-rx, rx) * 0.8, c.Rnd.Range(-ry, ry) * 0.8), 0.7, 0.7);
        c.P.setBrush(QColor(196, 150, 110));
        c.P.drawEllipse(pith, 2.5, 2.5);
        c.P.restore();
    }
}

// Lays three rolls of bark side by side. The offset (i - 1) * 46 is centred for exactly three;
// another count would need the general form that KStick uses.
void KQuill(TCtx& c) {
    const int n = 3;
    const double base = c.Rnd.Range(-30, -18);
    for (int i = 0; i < n; ++i) {
        const double ang = base + c.Rnd.Range(-5, 5);
        const QPointF d = Dir(ang);
        const double len = c.Rnd.Range(180, 220), r = c.Rnd.Range(13, 17);
        const QPointF mid = KCentre + Perp(d) * ((i - 1) * 46.0) + d * c.Rnd.Range(-10, 10);
        const TTube t = Tube(c, {mid - d * (len / 2), mid + d * (len / 2)}, Taper(40, r, r * 0.92),
                             Sh(c.C1, 0.2, 0.5, 3, 0.5), 0.12);
        // Lenticels across the outer bark.
        c.P.setPen(QPen(WithAlpha(Shade(c.C1, 1.5), 120), 1.1));
        for (int k = 0; k < 30; ++k) {
            const int j = c.Rnd.Int(2, 37);
            const double f = c.Rnd.Range(-0.7, 0.7);
            // Across finds a random place on the roll, and the mark is then drawn 2.5 pixels to
            // either side of it, at right angles to the roll's direction.
            const QPointF q = Across(t.Spine, t.Radii, j, f);
            c.P.drawLine(q - Perp(d) * 2.5, q + Perp(d) * 2.5);
        }
        Wrinkles(c, t.Spine, t.Radii, 4, Shade(c.C1, 0.5), 60);
        // The rolled end: bark thickness, the inner face and its curl.
        c.P.save();
        c.P.translate(t.Spine.last());
        c.P.rotate(ang);
        const QRectF outer(-r * 0.45, -r, r * 0.9, 2 * r);
        c.P.setPen(QPen(Shade(c.C1, 0.5), 1));
        c.P.setBrush(Shade(c.C2, 0.9));
        c.P.drawEllipse(outer);
        // A darker, smaller ellipse inside the first leaves a ring between them, which reads as
        // the thickness of the bark round a hollow.
        c.P.setBrush(Shade(c.C2, 0.55));
        c.P.drawEllipse(outer.adjusted(r * 0.1, r * 0.22, -r * 0.1, -r * 0.22));
        c.P.setPen(QPen(c.C2, 2));
        c.P.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree, hence the factor 16. The arc starts at
        // 30 degrees and covers 260, and the 100-degree gap makes it look like a curled edge
        // instead of another ring.
        c.P.drawArc(outer.adjusted(r * 0.18, r * 0.4, -r * 0.18, -r * 0.4), 30 * 16, 260 * 16);
        c.P.restore();
    }
}

// Draws one piece of bark from either side, for KPlate and KRubber. The inner side takes the
// second colour, with more gloss, less grain and faint thin lines; the outer side takes the main
// colour, with coarse grain and broad dark cracks. The lines run 1.2 times the half length past
// the middle and are clipped.
void PlatePiece(TCtx& c, QPointF at, double rx, double ry, double ang, bool inner) {
    const QPainterPath b = BlobPath(c.Rnd, at, rx, ry, ang, 0.14, 4, 0.05);
    ShadeShape(c.P, b, Sh(inner ? c.C2 : c.C1, inner ? 0.3 : 0.12, inner ? 0.2 : 0.55, 3, 0.45), c.Sub());
    c.P.save();
    c.P.setClipPath(b);
    const QPointF d = Dir(ang), n = Perp(d);
    for (int k = 0; k < (inner ? 14 : 10); ++k) {
        const double s = c.Rnd.Range(-1, 1) * ry;
        c.P.setPen(QPen(WithAlpha(Shade(inner ? c.C2 : c.C1, inner ? 0.8 : 0.45), inner ? 60 : 150),
                        inner ? 0.6 : c.Rnd.Range(1, 2.2)));
        QPainterPath crack(at - d * rx * 1.2 + n * s);
        crack.quadTo(at + n * (s + c.Rnd.Range(-5, 5)), at + d * rx * 1.2 + n * (s + c.Rnd.Range(-4, 4)));
        c.P.drawPath(crack);
    }
    c.P.restore();
}

// Draws four pieces in a heap. The test i++ % 3 == 1 is true only for index 1 out of 0 to 3, so
// exactly one piece, the second from the top, shows its inner side.
void KPlate(TCtx& c) {
    const auto pos = Heap(c, 4, 55, 45, 62);
    int i = 0;
    for (const QPointF at : pos)
        PlatePiece(c, at, c.Rnd.Range(48, 62), c.Rnd.Range(22, 30), c.Rnd.Range(-30, 0), i++ % 3 == 1);
}

// Uses fixed places instead of a heap, because the threads have to join two particular pieces.
void KRubber(TCtx& c) {
    PlatePiece(c, KCentre + QPointF(-40, -60), 60, 26, -15, false);
    PlatePiece(c, KCentre + QPointF(50, -55), 52, 24, -10, true);
    // A piece broken across, its halves held by silvery rubber threads.
    const QPointF a = KCentre + QPointF(-45, 40), b = KCentre + QPointF(52, 52);
    PlatePiece(c, a, 48, 26, -8, false);
    PlatePiece(c, b, 44, 24, -4, false);
    c.P.setBrush(Qt::NoBrush);
    for (int k = 0; k < 14; ++k) {
        // Threads start 40 pixels right of the left half's centre and end 38 left of the right
        // half's, which is inside both pieces (half lengths 48 and 44). Their ends therefore rest
        // on the bark, and they must be drawn after it to cross the 19-pixel space between.
        const QPointF from = a + QPointF(40, c.Rnd.Range(-18, 18)),
                      to = b + QPointF(-38, c.Rnd.Range(-18, 18));
        QPainterPath t(from);
        t.cubicTo(from + QPointF(8, c.Rnd.Range(-6, 6)), to + QPointF(-8, c.Rnd.Range(-6, 6)), to);
        c.P.setPen(QPen(WithAlpha(QColor(238, 238, 232), 210), c.Rnd.Range(0.5, 1.1)));
        c.P.drawPath(t);
    }
}

// ----- leaves, flowers, herbs -----

void KLeaf(TCtx& c) {
    const bool serrate = c.C2.red() > c.C2.green(); // the loquat's rusty underside and toothed edge
    for (int i = 0; i < 3; ++i) {
        const double ang = -112 + i * 32 + c.Rnd.Range(-5, 5);
        const QPointF base = KCentre + QPointF(-30 + i * 18, 100 - i * 6),
                      tip = base + Dir(ang) * c.Rnd.Range(165, 185);
        Leaf(c, base, tip, c.Rnd.Range(52, 66), i == 1 && serrate ? c.C2 : c.C1, serrate ? 16 : 0, true,
             serrate ? 6 : 30);
    }
}

// Scatters fifteen small leaves in any direction. The item size of 28 is half the longest leaflet,
// 56, because a leaflet is centred on its place in the heap.
void KLeaflets(TCtx& c) {
    const auto pos = Heap(c, 15, 60, 50, 28);
    for (const QPointF at : pos) {
        const double ang = c.Rnd.Range(0, 360), len = c.Rnd.Range(38, 56);
        const QPointF d = Dir(ang);
        Leaf(c, at - d * (len / 2), at + d * (len / 2), len * c.Rnd.Range(0.3, 0.4),
             Mix(c.C1, c.C2, c.Rnd.Unit()), 0, true, 0, 0.25);
    }
}

// Builds three deeply cut leaves from separate toothed lobes: three pairs along the stalk at 40,
// 72 and 104 pixels, shrinking as they go, and one at the end.
void KLobed(TCtx& c) {
    for (int i = 0; i < 3; ++i) {
        const QPointF base = KCentre + QPointF(-80 + i * 62, 96 - (i % 2) * 24);
        const double ang = -100 + i * 25 + c.Rnd.Range(-8, 8);
        const QPointF d = Dir(ang), n = Perp(d);
        const QColor col = i == 1 ? c.C2 : c.C1; // one leaf turned over: its woolly white underside
        for (int k = 0; k < 3; ++k) {
            const QPointF at = base + d * (40 + k * 32);
            for (int side : {1, -1})
                Leaf(c, at, at + (n * side * 1.0 + d * 0.6) * (46 - k * 8), 18 - k * 2, col, 6, true, 0,
                     0.15);
        }
        Leaf(c, base + d * 110, base + d * 160, 20, col, 6, true, 0, 0.15);
        // The stalk goes on last, over the lobes' inner ends, and ties them together. It stops at
        // 120, inside the end lobe that begins at 110.
        c.P.setPen(QPen(Shade(col, 0.8), 3, Qt::SolidLine, Qt::RoundCap));
        c.P.drawLine(base, base + d * 120);
    }
}

// Draws twenty slender buds. The radius grows with the square of the distance, from 2.0 at the
// stalk end to 6.2 at the tip, so a bud stays thin for most of its length and swells late.
void KBuds(TCtx& c) {
    const auto pos = Heap(c, 20, 55, 45, 30);
    for (const QPointF at : pos) {
        const double ang = c.Rnd.Range(0, 360), len = c.Rnd.Range(50, 66);
        const QPointF d = Dir(ang);
        QVector<double> r;
        for (int k = 0; k < 24; ++k)
            r.append(2.0 + 4.2 * std::pow(k / 23.0, 2.0));
        const QColor col = Mix(c.C1, c.C2, c.Rnd.Unit());
        Tube(c, {at - d * (len / 2), at + Perp(d) * c.Rnd.Range(-3, 3), at + d * (len / 2)}, r,
             Sh(col, 0.35, 0.3, 2, 0.4));
        c.P.setPen(Qt::NoPen);
        // The small green cup is placed at the first control point, the thin end, and must follow
        // the tube to show on it.
        c.P.setBrush(QColor(118, 140, 70));
        c.P.drawEllipse(at - d * (len / 2), 2, 2);
    }
}

// Scatters 300 short curled threads straight from the bell curve, without Heap's margin or
// sorting: the pieces are so thin that their order hardly shows.
void KThreads(TCtx& c) {
    c.P.setBrush(Qt::NoBrush);
    for (int k = 0; k < 300; ++k) {
        const QPointF at = KCentre + QPointF(c.Rnd.Gauss() * 55, c.Rnd.Gauss() * 38);
        // Squaring the random value favours small shares of the second colour. Half the threads
        // get a share below 0.25.
        const QColor col = Mix(c.C1, c.C2, std::pow(c.Rnd.Unit(), 2));
        Hair(c, at, c.Rnd.Range(0, 360), c.Rnd.Range(14, 34), c.Rnd.Range(0.9, 1.9),
             Shade(col, c.Rnd.Range(0.8, 1.15)));
    }
}

// Draws thin threads that widen like a trumpet, from a radius of 0.7 to 3.3, in the main colour
// with a slightly varied brightness.
void KStigma(TCtx& c) {
    const auto pos = Heap(c, 38, 58, 42);
    for (const QPointF at : pos) {
        const double ang = c.Rnd.Range(0, 360), len = c.Rnd.Range(30, 44);
        const QPointF d = Dir(ang);
        QVector<double> r;
        for (int k = 0; k < 20; ++k)
            r.append(0.7 + 2.6 * std::pow(k / 19.0, 2));
        Tube(c, {at - d * (len / 2), at + Perp(d) * c.Rnd.Range(-4, 4), at + d * (len / 2)}, r,
             Sh(Shade(c.C1, c.Rnd.Range(0.85, 1.1)), 0.2, 0.2, 2, 0.4), 0.3);
        // About four threads in ten keep a 6-pixel yellow tail. It is drawn outwards from the thin
        // end, so it lengthens the thread and doesn't cover it.
        if (c.Rnd.Unit() < 0.4) {
            c.P.setPen(QPen(QColor(222, 170, 60), 1));
            c.P.drawLine(at - d * (len / 2), at - d * (len / 2 + 6));
        }
    }
}

// Draws five flower heads. Each is built round the origin of its own frame, which is flattened to
// 0.82 in height, so petals, disc and dots tilt together.
void KDaisy(TCtx& c) {
    const auto pos = Heap(c, 5, 55, 45, 46);
    for (const QPointF at : pos) {
        const double r = c.Rnd.Range(40, 50);
        c.P.save();
        c.P.translate(at);
        c.P.scale(1, 0.82);
        // The long petals are laid first and the short ones over them. The second layer is turned
        // by 7 degrees, about half the 13.8-degree petal spacing, so its petals cover the gaps
        // below.
        for (int layer = 0; layer < 2; ++layer) {
            const int n = 26;
            for (int k = 0; k < n; ++k) {
                const double a = 360.0 * k / n + layer * 7 + c.Rnd.Range(-4, 4);
                const double len = r * (layer ? 0.75 : 1.0) * c.Rnd.Range(0.85, 1.05);
                Leaf(c, Dir(a) * 5, Dir(a) * len, len * 0.28, Shade(c.C1, layer ? 1.0 : 0.93), 0, false, 0,
                     0.35);
            }
        }
        // The disc, 0.3 r wide from its centre, is drawn after the petals. With r at least 40 it
        // reaches 12 pixels and hides their inner ends, which start 5 pixels out.
        QRadialGradient g(QPointF(-2, -2), r * 0.32);
        g.setColorAt(0, Shade(c.C2, 1.2));
        g.setColorAt(1, Shade(c.C2, 0.7));
        c.P.setPen(Qt::NoPen);
        c.P.setBrush(g);
        c.P.drawEllipse(QPointF(0, 0), r * 0.3, r * 0.3);
        c.P.setBrush(WithAlpha(Shade(c.C2, 0.5), 120));
        for (int k = 0; k < 30; ++k)
            c.P.drawEllipse(QPointF(c.Rnd.Gauss() * r * 0.1, c.Rnd.Gauss() * r * 0.1), 0.8, 0.8);
        c.P.restore();
    }
}

// Draws eighteen nail-shaped buds: a stem that thickens towards the head, two pointed flaps beside
// the head, and a round bud painted last over their inner corners.
void KClove(TCtx& c) {
    const auto pos = Heap(c, 18, 55, 45);
    for (const QPointF at : pos) {
        const double ang = c.Rnd.Range(0, 360), len = c.Rnd.Range(34, 44);
        const QPointF d = Dir(ang), n = Perp(d);
        const QPointF head = at + d * (len / 2);
        Tube(c, {at - d * (len / 2), head}, Taper(16, 2.0, 3.6), Sh(c.C1, 0.3, 0.3, 2, 0.5), 0.4);
        c.P.setPen(Qt::NoPen);
        c.P.setBrush(Shade(c.C1, 0.85));
        for (int side : {1, -1})
            c.P.drawPolygon(QPolygonF{head + n * side * 2, head + n * side * 6 + d * 3, head + d * 3});
        ShadeShape(c.P, BlobPath(c.Rnd, head + d * 6, 5, 5, 0, 0.05), Sh(Shade(c.C2, 1.4), 0.4, 0.3, 2, 0.5),
                   c.Sub());
    }
}

// One glossy fruit with three short wrinkles, shared by KBerries and KGoji. The wrinkles start
// within 0.6 of the half sizes and are clipped to the skin. The painter is restored, but the
// caller must still set its own pen and brush for anything it adds.
void Berry(TCtx& c, QPointF at, double rx, double ry, double ang, const QColor& col) {
    const QPainterPath b = BlobPath(c.Rnd, at, rx, ry, ang, 0.08);
    ShadeShape(c.P, b, Sh(col, 0.45, 0.25, 2, 0.6), c.Sub());
    c.P.save();
    c.P.setClipPath(b);
    c.P.setBrush(Qt::NoBrush);
    for (int k = 0; k < 3; ++k) {
        c.P.setPen(QPen(WithAlpha(Shade(col, 0.4), 120), 0.8));
        const QPointF s = at + QPointF(c.Rnd.Range(-rx, rx), c.Rnd.Range(-ry, ry)) * 0.6;
        QPainterPath w(s);
        w.quadTo(s + QPointF(c.Rnd.Range(-4, 4), c.Rnd.Range(-4, 4)),
                 s + QPointF(c.Rnd.Range(-7, 7), c.Rnd.Range(-7, 7)));
        c.P.drawPath(w);
    }
    c.P.restore();
}

void KBerries(TCtx& c) {
    for (const QPointF at : Heap(c, 40, 55, 42)) {
        const double r = c.Rnd.Range(9, 12);
        // Berries are nearly round, at most 15 percent flattened. The share of the second colour
        // is limited to 0.7, so its pure tone doesn't appear.
        Berry(c, at, r, r * c.Rnd.Range(0.85, 1.0), c.Rnd.Range(0, 180), Mix(c.C1, c.C2, c.Rnd.Unit() * 0.7));
    }
}

void KGoji(TCtx& c) {
    for (const QPointF at : Heap(c, 34, 55, 42)) {
        const double r = c.Rnd.Range(6, 8);
        // The length is 1.7 to 2.3 times the thickness, which makes these fruits long where
        // KBerries makes them round. A pale dot is then set on the middle of the fruit.
        Berry(c, at, r * c.Rnd.Range(1.7, 2.3), r, c.Rnd.Range(0, 180), Mix(c.C1, c.C2, c.Rnd.Unit() * 0.6));
        c.P.setPen(Qt::NoPen);
        c.P.setBrush(QColor(236, 226, 206));
        c.P.drawEllipse(at, 1.3, 1.3);
    }
}

// Draws eleven dried slices, each as two blobs: the whole slice in the skin colour and a smaller
// one in the flesh colour on top. What remains visible of the first, about a fifth of the radius,
// is the rim.
void KDisc(TCtx& c) {
    for (const QPointF at : Heap(c, 11, 55, 45, 27)) {
        const double r = c.Rnd.Range(20, 27);
        const QPainterPath b = BlobPath(c.Rnd, at, r, r * 0.92, c.Rnd.Range(0, 180), 0.09);
        ShadeShape(c.P, b, Sh(c.C1, 0.25, 0.4, 2.5, 0.5), c.Sub());
        const QPainterPath flesh = BlobPath(c.Rnd, at, r * 0.8, r * 0.74, c.Rnd.Range(0, 180), 0.1);
        ShadeShape(c.P, flesh, Sh(c.C2, 0.1, 0.55, 2, 0.3), c.Sub());
        // About six slices in ten show five core pockets, 72 degrees apart and a third of the way
        // out.
        if (c.Rnd.Unit() < 0.6) {
            c.P.setPen(Qt::NoPen);
            for (int k = 0; k < 5; ++k) {
                const double a = 2 * M_PI * k / 5;
                c.P.setBrush(Shade(c.C2, 0.55));
                c.P.drawEllipse(at + QPointF(std::cos(a), std::sin(a)) * r * 0.32, r * 0.12, r * 0.16);
            }
        }
        c.P.setPen(Qt::NoPen);
        c.P.setBrush(WithAlpha(QColor(235, 225, 210), 180));
        for (int k = 0; k < 8; ++k) {
            const double a = c.Rnd.Range(0, 2 * M_PI);
            // The light specks sit at 0.9 r, which is on the rim and outside the flesh at 0.8 r.
            c.P.drawEllipse(at + QPointF(std::cos(a), std::sin(a)) * r * 0.9, 0.9, 0.9);
        }
    }
}

// Draws three halved fruits, two with the cut face up and one with the rind up. Because the heap
// is sorted, the turned one is the second from the top.
void KHalves(TCtx& c) {
    const auto pos = Heap(c, 3, 60, 40, 50);
    for (int i = 0; i < pos.size(); ++i) {
        const QPointF at = pos[i];
        const double r = c.Rnd.Range(42, 50);
        if (i == 1) { // one half turned over: the rind, warty with oil glands
            const QPainterPath dome = BlobPath(c.Rnd, at, r, r * 0.9, 0, 0.03);
            ShadeShape(c.P, dome, Sh(c.C1, 0.3, 0.7, 1.6, 0.7), c.Sub());
            c.P.setPen(Qt::NoPen);
            c.P.setBrush(WithAlpha(Shade(c.C1, 0.5), 150));
            for (int k = 0; k < 60; ++k)
                c.P.drawEllipse(at + QPointF(c.Rnd.Gauss() * r * 0.35, c.Rnd.Gauss() * r * 0.32), 1, 1);
            continue;
        }
        // The rest is drawn round the origin in a flattened frame, so that the true circles and
        // arcs of the cut face come out tilted. The turned half leaves the loop before this save,
        // so the calls stay paired.
        c.P.save();
        c.P.translate(at);
        c.P.scale(1, 0.88);
        ShadeShape(c.P, BlobPath(c.Rnd, QPointF(0, 0), r, r, 0, 0.03), Sh(c.C1, 0.2, 0.5, 2, 0.5), c.Sub());
        // The pale inner layer covers 0.9 of the radius and leaves a thin ring of rind. The gland
        // dots are then placed between 0.78 and 0.86 r, inside that layer, and the segments keep
        // within 0.5 r.
        ShadeShape(c.P, BlobPath(c.Rnd, QPointF(0, 0), r * 0.9, r * 0.9, 0, 0.02),
                   Sh(c.C2, 0.2, 0.2, 3, 0.25), c.Sub());
        c.P.setPen(Qt::NoPen);
        c.P.setBrush(QColor(170, 140, 80));
        for (int k = 0; k < 40; ++k) {
            const double a = c.Rnd.Range(0, 2 * M_PI);
            c.P.drawEllipse(QPointF(std::cos(a), std::sin(a)) * r * c.Rnd.Range(0.78, 0.86), 1.2, 1.2);
        }
        const int segs = c.Rnd.Int(8, 11);
        const double core = r * 0.5;
        for (int k = 0; k < segs; ++k) {
            // The step is a full turn shared among the segments, less 4 degrees for the wall
            // between them. Nine segments give steps of 40 degrees and wedges of 36.
            const double a0 = 360.0 * k / segs, span = 360.0 / segs - 4;
            QPainterPath seg;
            seg.moveTo(0, 0);
            // Qt measures these angles counter-clockwise; the minus signs turn the wedges
            // clockwise, like the other angles here. Starting at the centre and closing the path
            // makes a pie slice.
            seg.arcTo(QRectF(-core, -core, 2 * core, 2 * core), -a0, -span);
            seg.closeSubpath();
            ShadeShape(c.P, seg, Sh(QColor(128, 92, 54), 0.15, 0.5, 2, 0.4), c.Sub());
        }
        c.P.restore();
    }
}

// Draws twelve spindle-shaped fruits, about half of them split into two valves in the main colour,
// the others whole in the second colour. Both forms share one radius profile.
void KCapsules(TCtx& c) {
    for (const QPointF at : Heap(c, 12, 58, 44, 26)) {
        const double ang = c.Rnd.Range(0, 360);
        const QPointF d = Dir(ang), n = Perp(d);
        QVector<double> r;
        for (int k = 0; k < 24; ++k) {
            const double t = k / 23.0;
            // The sine is near zero at both ends, and the floor of 0.8 keeps a tip there. The
            // power 0.8 and the falling factor move the thickest part towards the first end, which
            // gives a spindle that isn't symmetrical.
            r.append(std::max(0.8, 12.5 * std::sin(std::pow(t, 0.8) * M_PI) * (1 - 0.25 * t)));
        }
        if (c.Rnd.Unit() < 0.5) {
            for (int side : {1, -1}) { // split into two boat-shaped valves
                const QPointF o = at + n * side * 8;
                QVector<double> h;
                for (double v : r)
                    h.append(v * 0.55);
                Tube(c, {o - d * 22, o, o + d * 22}, h, Sh(c.C1, 0.25, 0.45, 2, 0.5));
                c.P.setPen(Qt::NoPen);
                c.P.setBrush(WithAlpha(Mix(c.C1, QColor(230, 210, 170), 0.6), 220));
                c.P.save();
                c.P.translate(o);
                // Turns the frame so that the long axis of the pale inner face follows the valve.
                c.P.rotate(std::atan2(d.y(), d.x()) * 180 / M_PI);
                c.P.drawEllipse(QPointF(0, 0), 16, 3.5);
                c.P.restore();
            }
        } else {
            const TTube t = Tube(c, {at - d * 22, at + n * 1, at + d * 22}, r, Sh(c.C2, 0.25, 0.45, 2, 0.5));
            c.P.setPen(QPen(WithAlpha(Shade(c.C2, 0.5), 200), 1));
            // The groove runs from point 2 to point 21 of the 24 on the spine and so stops short
            // of both tips.
            c.P.drawLine(t.Spine[2], t.Spine[21]);
            c.P.setPen(Qt::NoPen);
            c.P.setBrush(WithAlpha(QColor(226, 220, 200), 170));
            for (int k = 0; k < 12; ++k)
                c.P.drawEllipse(Across(t.Spine, t.Radii, c.Rnd.Int(3, 20), c.Rnd.Range(-0.8, 0.8)), 0.9, 0.9);
        }
    }
}

// Draws fifteen small ovals with strong, fine grain and 70 specks, alternately light and dark. The
// specks are spread over 16 by 12 pixels either way, the size of the largest oval, and the clip
// removes those that miss a smaller one.
void KOvals(TCtx& c) {
    for (const QPointF at : Heap(c, 15, 55, 44)) {
        const QPainterPath b =
            BlobPath(c.Rnd, at, c.Rnd.Range(13, 16), c.Rnd.Range(10, 12), c.Rnd.Range(0, 180), 0.08, 3, 0.05);
        ShadeShape(c.P, b, Sh(c.C1, 0.25, 0.8, 1.3, 0.6), c.Sub());
        c.P.save();
        c.P.setClipPath(b);
        c.P.setPen(Qt::NoPen);
        for (int k = 0; k < 70; ++k) {
            c.P.setBrush(WithAlpha(k % 2 ? Shade(c.C1, 1.5) : Shade(c.C1, 0.4), 150));
            c.P.drawEllipse(at + QPointF(c.Rnd.Range(-16, 16), c.Rnd.Range(-12, 12)), 0.9, 0.9);
        }
        c.P.restore();
    }
}

// Draws 48 small glossy seeds, with a colour between the two given ones. About half get a light
// line along their length, 12 pixels long, which is within the shortest seed's 16.
void KSeeds(TCtx& c) {
    for (const QPointF at : Heap(c, 48, 58, 44)) {
        const double ang = c.Rnd.Range(0, 180);
        const QPainterPath b = BlobPath(c.Rnd, at, c.Rnd.Range(8, 10), c.Rnd.Range(6, 7.5), ang, 0.05);
        ShadeShape(c.P, b, Sh(Mix(c.C1, c.C2, c.Rnd.Unit()), 0.55, 0.15, 2, 0.6), c.Sub());
        if (c.Rnd.Unit() < 0.5) {
            c.P.setPen(QPen(WithAlpha(Shade(c.C1, 1.4), 120), 0.8));
            c.P.drawLine(at - Dir(ang) * 6, at + Dir(ang) * 6);
        }
    }
}

// Draws flat seeds as tubes 28 pixels long with a teardrop profile, then fine veins that spread
// from the broad end towards the pointed one.
void KAlmonds(TCtx& c) {
    for (const QPointF at : Heap(c, 22, 56, 44)) {
        const double ang = c.Rnd.Range(0, 360);
        const QPointF d = Dir(ang);
        QVector<double> r;
        for (int k = 0; k < 24; ++k) {
            const double t = k / 23.0;
            // The sine raises the width from a narrow start and the sixth power closes it quickly
            // at the far end. The radius is about 1.7 at t = 0, 10.3 at t = 0.5 and peaks near
            // 10.9 at t = 0.6; at t = 1 it would be 0, so the floor of 0.6 applies. The capped
            // argument keeps the sine positive, which the fractional power requires.
            r.append(std::max(0.6, 12 * std::pow(std::sin(std::min(1.0, t * 1.15) * M_PI * 0.5 + 0.2), 1.2) *
                                       (1 - std::pow(t, 6))));
        }
        const TTube t = Tube(c, {at + d * 14, at, at - d * 14}, r,
                             Sh(Mix(c.C1, c.C2, c.Rnd.Unit()), 0.3, 0.3, 2, 0.55), 0.9);
        c.P.setPen(QPen(WithAlpha(Shade(c.C2, 0.6), 130), 0.7));
        c.P.setBrush(Qt::NoBrush);
        for (double f : {-0.5, -0.2, 0.1, 0.4}) {
            // The veins start close together near point 20, at the broad end, and fan out to point
            // 5. The widest ends at 0.6 of the radius, so they need no clip.
            QPainterPath v(Across(t.Spine, t.Radii, 20, f * 0.3));
            v.quadTo(Across(t.Spine, t.Radii, 12, f), Across(t.Spine, t.Radii, 5, f * 1.2));
            c.P.drawPath(v);
        }
    }
}

// Draws seven round nuts. The test i % 3 == 2 picks indexes 2 and 5, so two of them are shown cut
// open and the others keep their wrinkled skin.
void KNut(TCtx& c) {
    const auto pos = Heap(c, 7, 55, 42, 28);
    for (int i = 0; i < pos.size(); ++i) {
        const QPointF at = pos[i];
        const double r = c.Rnd.Range(22, 28);
        const QPainterPath b = BlobPath(c.Rnd, at, r, r * 0.92, c.Rnd.Range(0, 180), 0.06);
        if (i % 3 == 2) { // cut open: the marbled section
            ShadeShape(c.P, b, Sh(c.C2, 0.15, 0.2, 2, 0.35), c.Sub());
            c.P.save();
            c.P.setClipPath(b);
            c.P.setBrush(Qt::NoBrush);
            for (int k = 0; k < 16; ++k) {
                c.P.setPen(QPen(WithAlpha(Shade(c.C1, 0.8), 200), c.Rnd.Range(0.8, 2.2)));
                const double a = c.Rnd.Range(0, 2 * M_PI);
                // A vein starts on the rim, bends through two random points and ends within 0.2 r
                // of the middle, so the veins run inwards and tangle there.
                QPainterPath v(at + QPointF(std::cos(a), std::sin(a)) * r);
                v.cubicTo(at + QPointF(c.Rnd.Range(-r, r), c.Rnd.Range(-r, r)) * 0.5,
                          at + QPointF(c.Rnd.Range(-r, r), c.Rnd.Range(-r, r)) * 0.5,
                          at + QPointF(c.Rnd.Range(-0.2, 0.2), c.Rnd.Range(-0.2, 0.2)) * r);
                c.P.drawPath(v);
            }
            // Stroked while the clip still holds, so 1.5 of the 3 pixels show as a skin round the
            // cut face. The branch restores the painter itself before it skips the rest of the
            // loop.
            c.P.setPen(QPen(Shade(c.C1, 0.7), 3));
            c.P.drawPath(b);
            c.P.restore();
            continue;
        }
        ShadeShape(c.P, b, Sh(c.C1, 0.25, 0.45, 2.5, 0.6), c.Sub());
        c.P.save();
        c.P.setClipPath(b);
        c.P.setPen(QPen(WithAlpha(Shade(c.C1, 0.5), 150), 0.9));
        c.P.setBrush(Qt::NoBrush);
        for (int k = 0; k < 26; ++k) {
            const QPointF s = at + QPointF(c.Rnd.Range(-r, r), c.Rnd.Range(-r, r));
            c.P.drawLine(s, s + QPointF(c.Rnd.Range(-9, 9), c.Rnd.Range(-9, 9)));
        }
        c.P.restore();
    }
}

// Draws one stem with leaf pairs, for KHerb, KMint and KFeather. `fine` replaces the broad toothed
// leaves with feathery ones, `flowers` adds clusters along the upper stem, and leafScale sizes the
// leaves. Leaves take the main colour, stem and flowers the second. Angles near -60 to -80 make it
// grow upwards from `from`.
void Sprig(TCtx& c, QPointF from, double ang, double len, bool flowers, double leafScale, bool fine) {
    const QPointF d = Dir(ang);
    const QVector<QPointF> spine =
        SmoothSpine({from, from + d * (len * 0.5) + Perp(d) * c.Rnd.Range(-12, 12), from + d * len}, 30);
    c.P.setPen(QPen(Shade(c.C2, 0.9), 3.0, Qt::SolidLine, Qt::RoundCap));
    QPainterPath stem(spine[0]);
    for (int i = 1; i < spine.size(); ++i)
        stem.lineTo(spine[i]);
    c.P.setBrush(Qt::NoBrush);
    c.P.drawPath(stem);
    // Visits points 3, 8, 13, 18, 23 and 28 of the 30. Stopping below 29 keeps node + 1 inside the
    // spine, which the direction just below reads.
    for (int node = 3; node < 29; node += 5) {
        const QPointF at = spine[node];
        const double t = node / 29.0;
        // Leaves shrink towards the top. At leafScale 1 they are about 50 pixels long at the first
        // node and 25 at the last.
        const double size = (1.1 - t * 0.6) * 48 * leafScale;
        const QPointF sd = spine[node + 1] - spine[node - 1];
        const double sa = std::atan2(sd.y(), sd.x()) * 180 / M_PI;
        for (int side : {1, -1}) {
            const QPointF tip = at + Dir(sa + side * c.Rnd.Range(40, 60)) * size;
            if (fine) {
                // A feathery leaf has no drawn midrib, just four pairs of small plain leaflets at
                // 0.22, 0.44, 0.67 and 0.89 of the way to where the broad leaf's tip would be.
                for (int k = 1; k <= 4; ++k) {
                    const QPointF on = at + (tip - at) * (k / 4.5);
                    const QPointF u = (tip - at) / Len(tip - at);
                    for (int s2 : {1, -1})
                        Leaf(c, on, on + (Perp(u) * s2 + u * 0.4) * (size * 0.28), 4, c.C1, 0, false, 0, 0.1);
                }
            } else {
                Leaf(c, at, tip, size * c.Rnd.Range(0.42, 0.55), c.C1, 9, true, 3, 0.15);
            }
        }
        // With t above 0.35 the clusters begin at the third node (13 / 29 = 0.45); the two lowest
        // nodes stay bare.
        if (flowers && t > 0.35) {
            c.P.setPen(Qt::NoPen);
            for (int k = 0; k < 16; ++k) {
                c.P.setBrush(Shade(c.C2, c.Rnd.Range(0.9, 1.3)));
                c.P.drawEllipse(at + QPointF(c.Rnd.Gauss() * 4, c.Rnd.Gauss() * 4), 1.8, 1.8);
            }
        }
    }
    // The feathery form also gets a loose cloud of blossoms over the top third of the stem, spread
    // wider than the clusters at the nodes.
    if (fine && flowers) {
        c.P.setPen(Qt::NoPen);
        for (int k = 0; k < 40; ++k) {
            c.P.setBrush(Shade(c.C2, c.Rnd.Range(0.8, 1.2)));
            c.P.drawEllipse(spine[c.Rnd.Int(18, 29)] + QPointF(c.Rnd.Gauss() * 10, c.Rnd.Gauss() * 10), 1.6,
                            1.6);
        }
    }
}

// Two leafy sprigs without flowers. The stem of the first leaves (56, 248) at -62 degrees for 230
// pixels and ends near (164, 45), still inside the area. When changing an angle or a length, check
// that end point, as a sprig isn't clamped the way a heap is.
void KHerb(TCtx& c) {
    Sprig(c, QPointF(kArea.left() + 40, kArea.bottom() - 10), -62, 230, false, 1.0, false);
    Sprig(c, QPointF(kArea.left() + 120, kArea.bottom() - 5), -75, 170, false, 0.8, false);
}

// The same arrangement with flower clusters and slightly smaller leaves. The shorter second sprig
// is drawn over the first.
void KMint(TCtx& c) {
    Sprig(c, QPointF(kArea.left() + 40, kArea.bottom() - 10), -60, 230, true, 0.9, false);
    Sprig(c, QPointF(kArea.left() + 140, kArea.bottom() - 5), -78, 170, true, 0.7, false);
}

// The feathery variant. Its larger leafScale makes up for leaves that consist of thin leaflets and
// would otherwise look sparse.
void KFeather(TCtx& c) {
    Sprig(c, QPointF(kArea.left() + 40, kArea.bottom() - 10), -60, 230, true, 1.1, true);
    Sprig(c, QPointF(kArea.left() + 130, kArea.bottom() - 5), -80, 180, true, 0.9, true);
}

// Draws a bundle of 44 thin stalks that share one direction within 4 degrees. Their sideways
// scatter is bell-shaped, so the bundle is dense in the middle.
void KJointed(TCtx& c) {
    const double base = c.Rnd.Range(-32, -22);
    for (int k = 0; k < 44; ++k) {
        const QPointF d = Dir(base + c.Rnd.Range(-4, 4));
        const QPointF mid = KCentre + Perp(d) * c.Rnd.Gauss() * 28 + d * c.Rnd.Range(-25, 25);
        const double len = c.Rnd.Range(150, 230);
        const QPointF a = mid - d * (len / 2);
        const QColor col = Shade(c.C1, c.Rnd.Range(0.8, 1.15));
        c.P.setPen(QPen(col, c.Rnd.Range(1.6, 2.4), Qt::SolidLine, Qt::RoundCap));
        c.P.drawLine(a, a + d * len);
        // The flat cap matters: the joint marks are just 2 pixels long, and a round cap on a
        // 2.6-pixel pen would more than double that.
        c.P.setPen(QPen(c.C2, 2.6, Qt::SolidLine, Qt::FlatCap));
        // The first mark is at a random distance, so the joints of neighbouring stalks don't line
        // up. The step is at least 24, which ends the loop at the stalk's length.
        for (double s = c.Rnd.Range(10, 30); s < len; s += c.Rnd.Range(24, 34))
            c.P.drawLine(a + d * s, a + d * (s + 2));
    }
}

// ----- fungi, algae, resins -----

void KCordyceps(TCtx& c) {
    // Four bodies stand in a row 58 pixels apart, from -90 to 84 about the centre, with a little
    // random shift. They don't touch, so no sorting is needed.
    for (int i = 0; i < 4; ++i) {
        const QPointF at = KCentre + QPointF(-90 + i * 58 + c.Rnd.Range(-6, 6), 40 + c.Rnd.Range(-10, 10));
        QVector<QPointF> body;
        for (int k = 0; k < 5; ++k)
            body.append(at + QPointF(std::sin(k * 0.6) * 10 - 8, k * 14.0 - 28));
        const TTube b = Tube(c, body, Taper(34, 5.0, 4.0, 0.5, 0.15), Sh(c.C1, 0.3, 0.35, 2, 0.5));
        Rings(c, b.Spine, b.Radii, 2, 34, 1, Shade(c.C1, 0.45), 140);
        c.P.setPen(Qt::NoPen);
        c.P.setBrush(Shade(c.C1, 0.6));
        // Small feet at points 6 to 26, every fourth one. The offset -1.05 places them slightly
        // outside the outline, along one side.
        for (int k = 6; k < 30; k += 4)
            c.P.drawEllipse(Across(b.Spine, b.Radii, k, -1.05), 1.2, 1.2);
        // The first control point has the smallest y, so this is the upper end of the body, from
        // which the stalk then rises 62 pixels.
        const QPointF head = b.Spine.first();
        c.P.setBrush(QColor(150, 76, 48));
        c.P.drawEllipse(head, 4.6, 4.0);
        // The last 8 of the 30 radii are thicker, which gives the stalk a club-shaped top.
        QVector<double> sr;
        for (int k = 0; k < 30; ++k)
            sr.append(k < 22 ? 1.9 : 2.6);
        Tube(c, {head, head + QPointF(c.Rnd.Range(-8, 8), -30), head + QPointF(c.Rnd.Range(-14, 14), -62)},
             sr, Sh(c.C2, 0.2, 0.3, 2, 0.4));
    }
}

// Draws two caps, the second lower, smaller and over the first. The stalk is painted before its
// own cap, so the cap hides where it is attached.
void KMushroom(TCtx& c) {
    for (int i = 0; i < 2; ++i) {
        const QPointF at = KCentre + QPointF(i ? 48 : -38, i ? 40 : -34);
        const double rx = i ? 70 : 82, ry = i ? 50 : 58;
        // The stalk, to the side, under the cap.
        Tube(c,
             {at + QPointF(0, ry * 0.2), at + QPointF(-rx * 0.3, ry * 0.9),
              at + QPointF(-rx * 0.45, ry * 1.35)},
             Taper(20, 9, 7), Sh(Shade(c.C1, 0.6), 0.6, 0.15, 3, 0.5));
        const QPainterPath cap = BlobPath(c.Rnd, at, rx, ry, c.Rnd.Range(-10, 10), 0.06, 1, 0.08);
        TShading s = Sh(c.C1, 0.7, 0.2, 3, 0.65);
        ShadeShape(c.P, cap, s, c.Sub());
        c.P.save();
        c.P.setClipPath(cap);
        c.P.setBrush(Qt::NoBrush);
        for (int k = 1; k <= 6; ++k) { // growth zones towards the edge
            // The zones are copies of the cap's own outline at 0.89 down to 0.34 of its size, so
            // they repeat its bumps.
            const double f = 1 - k * 0.11;
            QTransform t;
            // Qt applies these steps to a point in reverse: move the pivot to the origin, scale,
            // move back. The pivot lies a quarter of the half height below the centre, so the
            // zones are spaced more widely at the top (0.1375 ry per step) than at the bottom
            // (0.0825 ry).
            t.translate(at.x(), at.y() + ry * 0.25);
            t.scale(f, f);
            t.translate(-at.x(), -(at.y() + ry * 0.25));
            c.P.setPen(
                QPen(WithAlpha(k == 1 ? c.C2 : Shade(c.C1, 0.55), k == 1 ? 230 : 120), k == 1 ? 4 : 1.2));
            c.P.drawPath(t.map(cap));
        }
        c.P.restore();
    }
}

void KBlocks(TCtx& c) {
    // The whole sclerotium, its wrinkled skin cut open.
    const QPointF big = KCentre + QPointF(-55, -35);
    // The skin is drawn first and a smaller, paler blob is laid over it, a little to the lower
    // right, which leaves a broad band of skin round the opening.
    const QPainterPath whole = BlobPath(c.Rnd, big, 62, 48, -10, 0.12, 5, 0.06);
    ShadeShape(c.P, whole, Sh(c.C2, 0.2, 0.6, 2.5, 0.6), c.Sub());
    ShadeShape(c.P, BlobPath(c.Rnd, big + QPointF(10, 6), 40, 28, -10, 0.08), Sh(c.C1, 0.1, 0.3, 2, 0.3),
               c.Sub());
    // Cubes of the white flesh.
    const auto pos = Heap(c, 7, 45, 26, 30, KCentre + QPointF(25, 40));
    for (const QPointF at : pos) {
        const double s = c.Rnd.Range(17, 22), skew = c.Rnd.Range(-0.3, 0.3);
        // The three edges of a cube in a slanted view. For s = 20 without skew they are (20, 6),
        // (-15, 7) and (0, 19), so x runs right, y left and z straight down.
        const QPointF x(s, s * 0.3 * (1 + skew)), y(-s * 0.75, s * 0.35), z(0, s * 0.95);
        // The corner is raised by half the height, so that the place from the heap falls lower
        // than the cube's back corner.
        const QPointF o = at - z * 0.5;
        const QPainterPath top = PolygonPath({o, o + x, o + x + y, o + y});
        const QPainterPath left = PolygonPath({o + y, o + x + y, o + x + y + z, o + y + z});
        const QPainterPath right = PolygonPath({o + x, o + x + z, o + x + y + z, o + x + y});
        // The three visible faces share edges and get different brightness: full on top, 0.86 on
        // the left and 0.74 on the right. That difference is what makes the cube look solid.
        ShadeShape(c.P, left, Sh(Shade(c.C1, 0.86), 0, 0.3, 2, 0.1), c.Sub());
        ShadeShape(c.P, right, Sh(Shade(c.C1, 0.74), 0, 0.3, 2, 0.1), c.Sub());
        ShadeShape(c.P, top, Sh(c.C1, 0.1, 0.3, 2, 0.1), c.Sub());
    }
}

void KSeaweed(TCtx& c) {
    // A lambda can't name itself, so the recursion goes through a std::function captured by
    // reference. It is called only while this function runs, so the reference stays valid.
    std::function<void(QPointF, double, double, int)> branch = [&](QPointF from, double ang, double len,
                                                                   int depth) {
        const QPointF to = from + Dir(ang) * len;
        c.P.setPen(QPen(Shade(c.C1, c.Rnd.Range(0.8, 1.2)), std::max(1.0, 3.2 - depth * 0.8), Qt::SolidLine,
                        Qt::RoundCap));
        QPainterPath s(from);
        s.quadTo((from + to) / 2 + Perp(Dir(ang)) * c.Rnd.Range(-8, 8), to);
        c.P.setBrush(Qt::NoBrush);
        c.P.drawPath(s);
        // Three attachments on a branch, each about equally likely to be a small round bladder or
        // a narrow leaf. They are drawn before the next branches, which may cross over them.
        for (int k = 0; k < 3; ++k) {
            const QPointF on = from + (to - from) * c.Rnd.Range(0.2, 1.0);
            if (c.Rnd.Unit() < 0.5) {
                ShadeShape(c.P, BlobPath(c.Rnd, on, 3.2, 3.2, 0, 0.05), Sh(c.C2, 0.6, 0.1, 2, 0.5), c.Sub());
            } else {
                const double la = ang + c.Rnd.Range(-60, 60);
                Leaf(c, on, on + Dir(la) * c.Rnd.Range(14, 26), 4.5, c.C2, 0, false, 0, 0.3);
            }
        }
        // Stops after depth 3, so one stem has 1 + 2 + 4 + 8 = 15 branches, with lengths of 60,
        // 42, 29.4 and 20.6. Raising the limit by one would more than double the drawing.
        if (depth < 3)
            for (int k = 0; k < 2; ++k)
                branch(to, ang + c.Rnd.Range(-45, 45), len * 0.7, depth + 1);
    };
    // Three stems leave the bottom at -115, -90 and -65 degrees.
    for (int k = 0; k < 3; ++k)
        branch(QPointF(KCentre.x() - 30 + k * 30, kArea.bottom() - 10), -90 + (k - 1) * 25, 60, 0);
    c.P.setPen(Qt::NoPen);
    c.P.setBrush(WithAlpha(QColor(236, 236, 230), 110));
    for (int k = 0; k < 90; ++k)
        c.P.drawEllipse(KCentre + QPointF(c.Rnd.Gauss() * 60, c.Rnd.Gauss() * 60), 0.8, 0.8);
}

// Draws 26 glossy, uneven drops whose colour lies between the two given ones, so neighbours can be
// told apart. Ten pale specks on each, within 0.7 of its half sizes, look like dust on the
// surface.
void KTears(TCtx& c) {
    for (const QPointF at : Heap(c, 26, 55, 42)) {
        const double rx = c.Rnd.Range(9, 17), ry = rx * c.Rnd.Range(0.65, 0.9);
        const QPainterPath b = BlobPath(c.Rnd, at, rx, ry, c.Rnd.Range(0, 180), 0.14, 1, 0.25);
        TShading s = Sh(Mix(c.C1, c.C2, c.Rnd.Unit()), 0.65, 0.25, 2, 0.45);
        ShadeShape(c.P, b, s, c.Sub());
        c.P.setPen(Qt::NoPen);
        c.P.setBrush(WithAlpha(QColor(250, 246, 232), 120));
        for (int k = 0; k < 10; ++k)
            c.P.drawEllipse(at + QPointF(c.Rnd.Range(-rx, rx), c.Rnd.Range(-ry, ry)) * 0.7, 0.8, 0.8);
    }
}

// Draws a box centred on `at` by its three visible faces. w runs along ang, d along ang + 120 at
// half length, and h straight down. For ang = 0, w = 80, d = 50, h = 20 the edges are (80, 0),
// (-12.5, 21.7) and (0, 20). The angle has to stay small, as in KBrick's -15 to 10, so that these
// two sides are the ones facing the viewer.
void Cuboid(TCtx& c, QPointF at, double w, double d, double h, double ang, const QColor& col, double gloss) {
    const QPointF x = Dir(ang) * w, y = Dir(ang + 120) * d * 0.5, z(0, h);
    const QPointF o = at - (x + y + z) * 0.5;
    ShadeShape(c.P, PolygonPath({o + y, o + x + y, o + x + y + z, o + y + z}),
               Sh(Shade(col, 0.75), gloss * 0.5, 0.2, 2, 0.15), c.Sub());
    ShadeShape(c.P, PolygonPath({o + x, o + x + z, o + x + y + z, o + x + y}),
               Sh(Shade(col, 0.6), gloss * 0.4, 0.2, 2, 0.15), c.Sub());
    // The top is drawn last, in the full colour; the sides before it are darker and less glossy,
    // as if lit from above.
    ShadeShape(c.P, PolygonPath({o, o + x, o + x + y, o + y}), Sh(col, gloss, 0.2, 2, 0.15), c.Sub());
}

// Draws four flat blocks with a strong gloss. Specks of the second colour are scattered more
// widely sideways than vertically, to match the block's flat shape, and aren't clipped.
void KBrick(TCtx& c) {
    const auto pos = Heap(c, 4, 55, 35, 50);
    for (const QPointF at : pos) {
        Cuboid(c, at, c.Rnd.Range(70, 90), c.Rnd.Range(48, 60), c.Rnd.Range(16, 22), c.Rnd.Range(-15, 10),
               c.C1, 0.7);
        c.P.setPen(Qt::NoPen);
        c.P.setBrush(WithAlpha(c.C2, 90));
        for (int k = 0; k < 40; ++k)
            c.P.drawEllipse(at + QPointF(c.Rnd.Gauss() * 22, c.Rnd.Gauss() * 8), 1, 1);
    }
}

// ----- animals -----

void KAntler(TCtx& c) {
    // The origin of the whole antler is the middle of its sawn end; the other points are given as
    // offsets from it. The beam rises 200 pixels, from y = 238 to 38.
    const QPointF base(KCentre.x() + 15, kArea.bottom() - 20);
    const TShading velvet = Sh(c.C1, 0.3, 0.55, 2, 0.55);
    const TTube branch =
        Tube(c, {base + QPointF(-8, -40), base + QPointF(-45, -95), base + QPointF(-62, -150)},
             Taper(30, 15, 13), velvet, 1.2);
    // The beam comes after the side branch, whose lower end starts within the beam's thickness, so
    // the fork shows no seam.
    const TTube beam =
        Tube(c, {base, base + QPointF(6, -90), base + QPointF(-4, -200)}, Taper(40, 24, 16), velvet, 1.2);
    for (const TTube* t : {&branch, &beam}) // the fine hair of the velvet
        for (int k = 0; k < 420; ++k) {
            // The index is taken from the tube's own length, because branch and beam have 30 and
            // 40 points.
            const int i = c.Rnd.Int(0, int(t->Spine.size()) - 1);
            const QPointF q = Across(t->Spine, t->Radii, i, c.Rnd.Range(-0.95, 0.95));
            c.P.setPen(QPen(WithAlpha(k % 2 ? c.C2 : Shade(c.C1, 0.6), 120), 0.6));
            c.P.drawLine(q, q + QPointF(c.Rnd.Range(-2, 2), c.Rnd.Range(-3, 1)));
        }
    c.P.setPen(QPen(QColor(70, 60, 56), 2.2));
    c.P.drawLine(base + QPointF(-6, -46), base + QPointF(-2, -70));
    // The sawn base: no bone round its rim, pores in the middle.
    c.P.setPen(QPen(Shade(c.C1, 0.6), 1.2));
    c.P.setBrush(QColor(236, 222, 190));
    // The half width of 24 equals the beam's radius at its lower end. It is painted after the tube
    // and the hair, so it covers the rounded end with a flat cut.
    c.P.drawEllipse(base + QPointF(0, 2), 24, 8);
    c.P.setPen(Qt::NoPen);
    c.P.setBrush(QColor(190, 160, 120));
    for (int k = 0; k < 40; ++k)
        c.P.drawEllipse(base + QPointF(c.Rnd.Gauss() * 7, c.Rnd.Gauss() * 2 + 2), 0.7, 0.7);
}

// Draws one leg as two straight parts: 0.55 of the length to the knee, then 0.5 of it at an angle
// turned by 35 degrees.
void Legs(TCtx& c, QPointF at, double ang, double len, const QColor& col, double width) {
    const QPointF knee = at + Dir(ang) * len * 0.55, foot = knee + Dir(ang + 35) * len * 0.5;
    c.P.setPen(QPen(col, width, Qt::SolidLine, Qt::RoundCap));
    c.P.setBrush(Qt::NoBrush);
    c.P.drawPolyline(QPolygonF{at, knee, foot});
}

void KScorpion(TCtx& c) {
    // Drawn a quarter larger than life in the frame, about its middle.
    c.P.save();
    // Read for a point, the steps run in reverse: move KCentre to the origin, enlarge by 1.25,
    // then put it back 14 pixels lower. Pen widths and shapes grow alike, so the sizes below are
    // in unscaled pixels.
    c.P.translate(KCentre + QPointF(0, 14));
    c.P.scale(1.25, 1.25);
    c.P.translate(-KCentre);
    const QPointF head(KCentre.x() - 20, KCentre.y() - 30);
    const QColor body = c.C1, tail = c.C2;
    // Four legs on a side. The right-hand angles -10, 12, 34 and 56 are mirrored on the left as
    // 190, 168, 146 and 124. They are drawn before the body, which hides where they are attached.
    for (int side : {1, -1})
        for (int k = 0; k < 4; ++k)
            Legs(c, head + QPointF(side * 10, 4 + k * 7), side > 0 ? -10 + k * 22 : 190 - k * 22, 34,
                 Shade(body, 0.8), 2.0);
    // Pincers reaching forward: an arm of two joints, a swollen hand and two curved fingers.
    for (int side : {1, -1}) {
        // Each point builds on the one before, and multiplying the x offsets by side mirrors the
        // arm. Moving one joint carries along the hand and fingers beyond it.
        const QPointF a = head + QPointF(side * 8, -14), b = a + QPointF(side * 18, -16),
                      cc = b + QPointF(side * 2, -16);
        Tube(c, {a, b}, Taper(8, 3.5, 3), Sh(body, 0.3, 0.3, 2, 0.5));
        Tube(c, {b, cc}, Taper(8, 3.2, 3.4), Sh(body, 0.3, 0.3, 2, 0.5));
        const QPointF hand = cc + QPointF(side * 1, -9);
        ShadeShape(c.P, BlobPath(c.Rnd, hand, 7.5, 11, side * 8, 0.03), Sh(body, 0.45, 0.3, 2, 0.55),
                   c.Sub());
        const QPointF tipL = hand + QPointF(-5, -10), tipR = hand + QPointF(5, -10);
        Tube(c, {tipL, tipL + QPointF(-1, -9), tipL + QPointF(3, -16)}, Taper(10, 2.6, 0.6),
             Sh(Shade(body, 0.8), 0.4, 0.2, 2, 0.5));
        Tube(c, {tipR, tipR + QPointF(1, -9), tipR + QPointF(-3, -16)}, Taper(10, 2.6, 0.6),
             Sh(Shade(body, 0.8), 0.4, 0.2, 2, 0.5));
    }
    // Body: the head-chest and seven segments, then the curled tail.
    ShadeShape(c.P, BlobPath(c.Rnd, head, 15, 15, 0, 0.03), Sh(body, 0.35, 0.4, 2, 0.55), c.Sub());
    // Marks the middle of the next body segment. It goes on moving through the loop, and its last
    // value is where the tail begins.
    QPointF at = head + QPointF(0, 18);
    for (int k = 0; k < 7; ++k) {
        // Widest at the third and fourth segments, with a half width of 16.3, narrowing to 13.5 at
        // the front and 12.1 at the back. Segments are 11 pixels high but 9 apart, so they overlap
        // slightly like plates.
        const double w = 17 - std::abs(k - 2.5) * 1.4;
        ShadeShape(c.P, BlobPath(c.Rnd, at, w, 5.5, 0, 0.02), Sh(body, 0.35, 0.3, 2, 0.55), c.Sub());
        at += QPointF(0, 9);
    }
    QPointF t = at;
    // The tail turns by 40 degrees after every joint: 60, 20, -20, -60, -100. It first runs down
    // to the right and then curls up and back. After the loop the angle is -140, and the end bulb
    // and sting continue from there.
    double ang = 60;
    for (int k = 0; k < 5; ++k) {
        const QPointF nx = t + Dir(ang) * 15;
        Tube(c, {t, nx}, Taper(6, 5.2, 4.6), Sh(tail, 0.45, 0.3, 2, 0.5));
        t = nx;
        ang -= 40;
    }
    ShadeShape(c.P, BlobPath(c.Rnd, t + Dir(ang) * 6, 7, 5, ang, 0.02), Sh(tail, 0.5, 0.2, 2, 0.5), c.Sub());
    c.P.setPen(QPen(QColor(60, 40, 24), 2, Qt::SolidLine, Qt::RoundCap));
    c.P.drawLine(t + Dir(ang) * 11, t + Dir(ang - 60) * 18);
    c.P.restore();
}

// Lays the animal along a straight line at -28 degrees. Everything is placed from `start`, the
// head end, by distances along d and across n.
void KCentipede(TCtx& c) {
    const double ang = -28;
    const QPointF d = Dir(ang), n = Perp(d);
    const QPointF start = KCentre - d * 118;
    // The bamboo strip it was dried on.
    Tube(c, {start - d * 12, start + d * 250}, Taper(10, 3, 3), Sh(QColor(206, 180, 120), 0.3, 0.3, 4, 0.4),
         0.2);
    // The legs have a loop of their own before the plates, so the plates cover their inner ends.
    // Both loops must keep the same count and the same 11-pixel spacing for legs and segments to
    // match.
    for (int k = 0; k < 21; ++k) {
        const QPointF at = start + d * (k * 11.0 + 12);
        for (int side : {1, -1}) {
            c.P.setPen(QPen(c.C2, 1.6, Qt::SolidLine, Qt::RoundCap));
            c.P.drawPolyline(
                QPolygonF{at + n * side * 7, at + n * side * 13 + d * 2, at + n * side * 15 + d * 6});
        }
    }
    // Runs from tail to head. The plates are 13 pixels long but 11 apart, so each one overlaps the
    // one behind it by 2, and the head, drawn after the loop, lies on top.
    for (int k = 20; k >= 0; --k) {
        const QPointF at = start + d * (k * 11.0 + 12);
        QPainterPath seg;
        seg.addRoundedRect(QRectF(-6.5, -8, 13, 16), 4, 4);
        // The plate is outlined round the origin, then turned, then moved into place; Qt applies
        // the last call first.
        QTransform tr;
        tr.translate(at.x(), at.y());
        tr.rotate(ang);
        ShadeShape(c.P, tr.map(seg), Sh(c.C1, 0.55, 0.2, 2, 0.5), c.Sub());
    }
    ShadeShape(c.P, BlobPath(c.Rnd, start, 8, 8.5, ang, 0.02), Sh(QColor(140, 50, 32), 0.5, 0.2, 2, 0.5),
               c.Sub());
    c.P.setPen(QPen(QColor(120, 60, 36), 1.2, Qt::SolidLine, Qt::RoundCap));
    for (int side : {1, -1})
        c.P.drawLine(start - d * 6 + n * side * 3, start - d * 22 + n * side * 12);
}

// Draws two halves of a shell: the upper one from outside with its layers, the lower one from
// inside, smooth and with one darker scar. The second leaves the loop early, as it has no layers.
void KShell(TCtx& c) {
    for (int i = 0; i < 2; ++i) {
        const QPointF at = KCentre + QPointF(i ? 40 : -40, i ? 45 : -40);
        const double ang = i ? -25 : -15;
        const QPainterPath outer = BlobPath(c.Rnd, at, 82, 36, ang, 0.16, 3, 0.08);
        if (i == 1) { // the inner face, smooth as porcelain
            ShadeShape(c.P, outer, Sh(QColor(236, 232, 224), 0.5, 0.15, 3, 0.55), c.Sub());
            ShadeShape(c.P, BlobPath(c.Rnd, at + Dir(ang) * 16, 10, 7, ang, 0.1),
                       Sh(QColor(200, 186, 200), 0.3, 0.1, 2, 0.3), c.Sub());
            continue;
        }
        ShadeShape(c.P, outer, Sh(c.C1, 0.2, 0.6, 2.5, 0.5), c.Sub());
        // A point near one end of the shell, 80 of the 82 pixels from its middle. Scaling about it
        // keeps the layers joined there and makes them shrink towards that end.
        const QPointF hinge = at - Dir(ang) * 80;
        for (int k = 1; k <= 6; ++k) { // the layers of scales, growing out from the hinge
            // From 0.87 down to 0.22, largest first, so that every smaller layer stays visible on
            // top of the one before.
            const double f = 1 - k * 0.13;
            QTransform t;
            t.translate(hinge.x(), hinge.y());
            t.scale(f, f);
            t.translate(-hinge.x(), -hinge.y());
            c.P.save();
            c.P.setClipPath(outer);
            c.P.setPen(QPen(WithAlpha(QColor(246, 244, 240), 170), 1.6));
            c.P.setBrush(WithAlpha(k % 2 ? c.C2 : c.C1, 120));
            // A new blob is drawn for every layer, so the edges differ in their waviness and don't
            // look like copies. Being irregular, a layer may reach past the shell, which is why
            // the clip is needed.
            c.P.drawPath(t.map(BlobPath(c.Rnd, at, 82, 36, ang, 0.18, 3, 0.08)));
            c.P.restore();
        }
    }
}

// Draws twenty pearls with a gradient of their own instead of the shared shading, because they
// need a white centre, a coloured zone and a dark edge.
void KPearls(TCtx& c) {
    for (const QPointF at : Heap(c, 20, 55, 40)) {
        const double r = c.Rnd.Range(6, 13), e = c.Rnd.Range(0.85, 1.0);
        // The gradient's centre is moved up and to the left, and its radius is 1.3 r. The far
        // lower right edge lies beyond that radius and so takes the last, darkest colour. The
        // small highlight is set on the same centre.
        QRadialGradient g(at + QPointF(-r * 0.35, -r * 0.4), r * 1.3);
        g.setColorAt(0, QColor(255, 255, 252));
        g.setColorAt(0.35, c.C1);
        g.setColorAt(0.8, Mix(c.C1, c.C2, 0.7));
        g.setColorAt(1, Shade(c.C2, 0.55));
        c.P.setPen(Qt::NoPen);
        c.P.setBrush(g);
        c.P.drawEllipse(at, r, r * e);
        c.P.setBrush(WithAlpha(QColor(255, 255, 255), 230));
        c.P.drawEllipse(at + QPointF(-r * 0.35, -r * 0.4), r * 0.14, r * 0.1);
    }
}

// Builds the animal from back to front: splints, legs, tail, trunk, head, eyes and spots. The
// trunk has to follow legs and tail, since it covers the places where they join. The offsets are
// all taken from `body`, so the figure moves as a whole.
void KGecko(TCtx& c) {
    const QPointF body(KCentre.x(), KCentre.y() - 20);
    // The bamboo splints that hold it flat.
    Tube(c, {body + QPointF(-80, -40), body + QPointF(80, 40)}, Taper(6, 2.5, 2.5),
         Sh(QColor(206, 180, 120), 0.3, 0.3, 4, 0.4), 0.2);
    Tube(c, {body + QPointF(0, -95), body + QPointF(0, 140)}, Taper(6, 2.5, 2.5),
         Sh(QColor(200, 172, 112), 0.3, 0.3, 4, 0.4), 0.2);
    for (int side : {1, -1})
        for (int end : {0, 1}) {
            // `end` chooses the pair of legs: 0 for the front one, which reaches up, and 1 for the
            // hind one, which reaches down.
            const QPointF hip = body + QPointF(side * 26, end ? 30 : -22);
            const QPointF foot = hip + QPointF(side * 26, end ? 16 : -14);
            Tube(c, {hip, (hip + foot) / 2 + QPointF(0, end ? 4 : -4), foot}, Taper(8, 5, 3),
                 Sh(c.C1, 0.2, 0.4, 2, 0.5));
            // Five toes, 22 degrees apart, from -44 to 44 round the outward direction, which is 0
            // on the right and 180 on the left.
            for (int t = 0; t < 5; ++t) {
                c.P.setPen(QPen(Shade(c.C1, 0.8), 1.6, Qt::SolidLine, Qt::RoundCap));
                c.P.drawLine(foot,
                             foot + Dir((side > 0 ? 0 : 180) + (end ? 1 : -1) * side * (t * 22 - 44)) * 8);
            }
        }
    // Tail with its silver rings.
    const TTube tail = Tube(c, {body + QPointF(0, 40), body + QPointF(6, 85), body + QPointF(-4, 135)},
                            Taper(30, 10, 2.5), Sh(c.C1, 0.3, 0.4, 2, 0.5));
    // Silver rings at every fourth of the tail's 30 points, from 3 to 27. A lighter, more opaque
    // pen than for wrinkles makes them read as bands.
    Rings(c, tail.Spine, tail.Radii, 3, 28, 4, QColor(220, 220, 226), 200);
    const QPainterPath trunk = BlobPath(c.Rnd, body, 30, 44, 0, 0.04);
    ShadeShape(c.P, trunk, Sh(c.C1, 0.25, 0.6, 1.5, 0.55), c.Sub());
    const QPainterPath head = BlobPath(c.Rnd, body + QPointF(0, -56), 20, 18, 0, 0.03);
    ShadeShape(c.P, head, Sh(c.C1, 0.25, 0.6, 1.5, 0.55), c.Sub());
    c.P.setPen(Qt::NoPen);
    c.P.setBrush(QColor(40, 36, 34));
    for (int side : {1, -1})
        c.P.drawEllipse(body + QPointF(side * 9, -60), 3.5, 3);
    c.P.save();
    // The spots are spread over a rectangle of 26 by 40 pixels either way, whose corners lie
    // outside the oval trunk. The clip keeps them on the back.
    c.P.setClipPath(trunk);
    for (int k = 0; k < 36; ++k) {
        c.P.setBrush(WithAlpha(c.C2, 200));
        c.P.drawEllipse(body + QPointF(c.Rnd.Range(-26, 26), c.Rnd.Range(-40, 40)), 2, 2);
    }
    c.P.restore();
}

// Draws three worms below one another, 62 pixels apart, each as a wave from left to right. Adding
// i to the phase makes their bends differ.
void KWorm(TCtx& c) {
    for (int i = 0; i < 3; ++i) {
        QVector<QPointF> pts;
        const double y0 = kArea.top() + 50 + i * 62;
        for (int k = 0; k < 6; ++k)
            pts.append(
                QPointF(kArea.left() + 30 + k * 44, y0 + std::sin(k * 1.3 + i) * 18 + c.Rnd.Range(-6, 6)));
        const TTube t = Tube(c, pts, Taper(60, 6, 8), Sh(c.C1, 0.3, 0.45, 2, 0.6), 0.9);
        // A ring at every point but the first gives the close segments. The collar is painted
        // afterwards, over points 7 to 11, so that it covers the rings there.
        Rings(c, t.Spine, t.Radii, 1, 60, 1, Shade(c.C1, 0.5), 110);
        // The pale collar a little behind the head.
        for (int k = 7; k < 12; ++k) {
            c.P.setPen(QPen(WithAlpha(c.C2, 220), 4));
            c.P.drawLine(Across(t.Spine, t.Radii, k, 0.9), Across(t.Spine, t.Radii, k, -0.9));
        }
    }
}

// ----- minerals -----

void Facets(TCtx& c, QPointF at, double r, const QColor& col, bool glassy) {
    // The stone is a fan of five to seven triangles from one inner point to an uneven outline. The
    // shift of 0.3 radians is less than half the smallest spacing, 0.9, so the corners keep their
    // order and the faces don't overlap.
    const int n = c.Rnd.Int(5, 7);
    QVector<QPointF> pts;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n + c.Rnd.Range(-0.3, 0.3);
        pts.append(at + QPointF(std::cos(a), std::sin(a) * 0.85) * r * c.Rnd.Range(0.7, 1.1));
    }
    // The shared point lies mostly up and to the left of the middle, so the faces on the lower
    // right are larger.
    const QPointF apex = at + QPointF(c.Rnd.Range(-0.3, 0.1), c.Rnd.Range(-0.35, 0)) * r;
    for (int i = 0; i < n; ++i) {
        const QPainterPath tri = PolygonPath({apex, pts[i], pts[(i + 1) % n]});
        const QPointF mid = (pts[i] + pts[(i + 1) % n]) / 2 - at;
        // Compares the direction in which the face lies from the centre with a light from the
        // upper left; the result runs from about -1 to 1. A face straight above gives 0.83 and a
        // brightness of 1.12, one straight below gives -0.83 and 0.38. The lower bound of 1 avoids
        // dividing by a very small distance.
        const double lit = -(mid.x() * 0.55 + mid.y() * 0.83) / std::max(1.0, Len(mid));
        const QColor f = Shade(col, 0.75 + 0.45 * lit);
        c.P.setPen(QPen(WithAlpha(Shade(col, glassy ? 1.6 : 1.25), glassy ? 200 : 120), glassy ? 1.0 : 0.7));
        c.P.setBrush(glassy ? WithAlpha(f, 120) : f);
        c.P.drawPath(tri);
    }
    // A glint on the face towards the light.
    if (c.Rnd.Unit() < 0.5) {
        // About half the stones get a spark, always in the upper left part, to agree with the
        // light on the faces. It fades to nothing at its edge and so needs no clip.
        const QPointF g = at + QPointF(c.Rnd.Range(-0.45, -0.1), c.Rnd.Range(-0.45, -0.15)) * r;
        QRadialGradient glow(g, 4);
        glow.setColorAt(0, WithAlpha(QColor(255, 255, 255), 230));
        glow.setColorAt(1, WithAlpha(QColor(255, 255, 255), 0));
        c.P.setPen(Qt::NoPen);
        c.P.setBrush(glow);
        c.P.drawEllipse(g, 4, 4);
    }
}

// Draws twelve opaque stones of very different size. The item size of 26 equals the largest radius
// passed to Facets.
void KCrystals(TCtx& c) {
    for (const QPointF at : Heap(c, 12, 55, 40, 26))
        Facets(c, at, c.Rnd.Range(14, 26), Mix(c.C1, c.C2, c.Rnd.Unit() * 0.6), false);
}

// Draws three blocks made of straight fibres. The corners are listed round the outline, and two of
// them are shifted along the fibres, so the ends look broken rather than sawn.
void KFibrous(TCtx& c) {
    const auto pos = Heap(c, 3, 40, 50, 80);
    for (const QPointF at : pos) {
        const double ang = c.Rnd.Range(-35, -15), len = c.Rnd.Range(130, 170), w = c.Rnd.Range(32, 44);
        const QPointF d = Dir(ang), n = Perp(d);
        QVector<QPointF> pts{
            at - d * len / 2 - n * w / 2, at + d * len / 2 - n * w / 2 + d * c.Rnd.Range(-10, 10),
            at + d * len / 2 + n * w / 2, at - d * len / 2 + n * w / 2 + d * c.Rnd.Range(-10, 10)};
        const QPainterPath block = PolygonPath(pts);
        ShadeShape(c.P, block, Sh(c.C1, 0.2, 0.2, 3, 0.4), c.Sub());
        c.P.save();
        c.P.setClipPath(block);
        for (int k = 0; k < 60; ++k) {
            const double s = c.Rnd.Range(-0.5, 0.5) * w;
            c.P.setPen(QPen(WithAlpha(k % 2 ? c.C2 : QColor(255, 255, 255), 110), c.Rnd.Range(0.5, 1.2)));
            // Fibres run a full length to either side of the middle, past the slanted ends, and
            // are cut by the clip. They are exactly parallel, unlike the wood grain elsewhere.
            c.P.drawLine(at - d * len + n * s, at + d * len + n * s);
        }
        // The silky sheen across the fibres.
        QLinearGradient sheen(at - d * len / 2, at + d * len / 2);
        // Only the middle 30 percent of the length is lit. Outside the first and last stops Qt
        // carries on their colour, here fully transparent, so the rest of the block is unchanged.
        sheen.setColorAt(0.35, WithAlpha(QColor(255, 255, 255), 0));
        sheen.setColorAt(0.5, WithAlpha(QColor(255, 255, 255), 120));
        sheen.setColorAt(0.65, WithAlpha(QColor(255, 255, 255), 0));
        // Fills the whole bounding rectangle, which is larger than the slanted block, so it must
        // stay before the restore that ends the clip.
        c.P.fillRect(block.boundingRect(), sheen);
        c.P.restore();
    }
}

// Draws three plates covered with round knobs. The knobs are painted in random order and may
// overlap, and the clip cuts those that reach over the plate's edge.
void KNodules(TCtx& c) {
    const auto pos = Heap(c, 3, 45, 45, 62);
    for (const QPointF at : pos) {
        const double rx = c.Rnd.Range(55, 65), ry = c.Rnd.Range(30, 38);
        const QPainterPath plate = BlobPath(c.Rnd, at, rx, ry, c.Rnd.Range(-20, 20), 0.14, 4, 0.06);
        ShadeShape(c.P, plate, Sh(c.C1, 0.35, 0.45, 2, 0.55), c.Sub());
        c.P.save();
        c.P.setClipPath(plate);
        for (int k = 0; k < 10; ++k) { // the nail-head bosses
            const QPointF b = at + QPointF(c.Rnd.Range(-0.7, 0.7) * rx, c.Rnd.Range(-0.6, 0.6) * ry);
            const double r = c.Rnd.Range(5, 9);
            // The light centre is up and to the left, and the second colour at the rim acts as the
            // shadow round the knob's foot.
            QRadialGradient g(b + QPointF(-r * 0.3, -r * 0.4), r * 1.2);
            g.setColorAt(0, Shade(c.C1, 1.5));
            g.setColorAt(0.6, c.C1);
            g.setColorAt(1, c.C2);
            c.P.setPen(Qt::NoPen);
            c.P.setBrush(g);
            c.P.drawEllipse(b, r, r * 0.9);
        }
        c.P.restore();
    }
}

// Draws nine clear crystals as six-sided outlines with pointed ends. They are filled with a nearly
// transparent colour instead of being shaded, so crystals lying underneath show through.
void KPrisms(TCtx& c) {
    for (const QPointF at : Heap(c, 9, 55, 42, 36)) {
        const double ang = c.Rnd.Range(0, 180), len = c.Rnd.Range(40, 70), w = c.Rnd.Range(14, 22);
        const QPointF d = Dir(ang), n = Perp(d);
        // The corners run round the outline: 0 and 3 are the points, 1, 2, 4 and 5 the shoulders.
        // The shoulders are set back by 0.4 w; even the shortest and widest crystal (40 by 22)
        // leaves them 11.2 pixels from the middle, so they don't cross. The lines drawn below rely
        // on this numbering.
        const QVector<QPointF> pts{at - d * len / 2,
                                   at - d * (len / 2 - w * 0.4) + n * w / 2,
                                   at + d * (len / 2 - w * 0.4) + n * w / 2,
                                   at + d * len / 2,
                                   at + d * (len / 2 - w * 0.4) - n * w / 2,
                                   at - d * (len / 2 - w * 0.4) - n * w / 2};
        const QPainterPath prism = PolygonPath(pts);
        c.P.setPen(QPen(WithAlpha(QColor(255, 255, 255), 220), 1.2));
        c.P.setBrush(WithAlpha(c.C1, 90));
        c.P.drawPath(prism);
        c.P.setPen(QPen(WithAlpha(c.C2, 200), 0.8));
        c.P.drawLine(pts[0], pts[3]);
        c.P.drawLine(pts[1], pts[5]);
        c.P.drawLine(pts[2], pts[4]);
        c.P.setPen(Qt::NoPen);
        c.P.setBrush(WithAlpha(QColor(255, 255, 255), 150));
        // A bright facet along one long side: the edge from corner 1 to corner 2, and the same
        // edge moved halfway to the centre.
        c.P.drawPolygon(QPolygonF{pts[1], pts[2], (pts[2] + at) / 2, (pts[1] + at) / 2});
    }
}

using TKindFn = void (*)(TCtx&);
// Maps kind names to drawing functions; built on the first call and then kept. The names are
// matched exactly. The kinds returned by KindForCategory and the fallback "lump" must stay in this
// table, because the drawing code calls what it finds here. A new kind is added here, and in
// DarkGround or DefaultColour if it needs a dark ground or colours of its own.
const QHash<QString, TKindFn>& Kinds() {
    static const QHash<QString, TKindFn> kinds{
        {"root", KRoot},         {"stick", KStick},     {"claw", KClaw},         {"knob", KKnob},
        {"lump", KLump},         {"tuber", KTuber},     {"plank", KPlank},       {"slice", KSlice},
        {"wood", KWood},         {"hook", KHook},       {"ring", KRing},         {"quill", KQuill},
        {"plate", KPlate},       {"rubber", KRubber},   {"leaf", KLeaf},         {"leaflets", KLeaflets},
        {"lobed", KLobed},       {"buds", KBuds},       {"threads", KThreads},   {"stigma", KStigma},
        {"daisy", KDaisy},       {"clove", KClove},     {"berries", KBerries},   {"goji", KGoji},
        {"disc", KDisc},         {"halves", KHalves},   {"capsules", KCapsules}, {"ovals", KOvals},
        {"seeds", KSeeds},       {"almonds", KAlmonds}, {"nut", KNut},           {"herb", KHerb},
        {"mint", KMint},         {"feather", KFeather}, {"jointed", KJointed},   {"cordyceps", KCordyceps},
        {"mushroom", KMushroom}, {"blocks", KBlocks},   {"seaweed", KSeaweed},   {"tears", KTears},
        {"brick", KBrick},       {"antler", KAntler},   {"scorpion", KScorpion}, {"centipede", KCentipede},
        {"shell", KShell},       {"pearls", KPearls},   {"gecko", KGecko},       {"worm", KWorm},
        {"crystals", KCrystals}, {"fibrous", KFibrous}, {"nodules", KNodules},   {"prisms", KPrisms},
    };
    return kinds;
}

// Lists the kinds that would stand out poorly on light cloth. A name that isn't listed gets the
// light ground, so leaving a new kind out does no harm beyond the look.
bool DarkGround(const QString& kind) {
    static const QStringList dark{"pearls", "crystals", "prisms", "fibrous", "nodules", "blocks"};
    return dark.contains(kind);
}

// A photographer's ground: cloth for most, slate for minerals and white materials.
void Ground(QImage& img, bool dark, std::uint64_t seed) {
    // Lays the base first; the lines and the light are then painted over it with low opacity, so
    // its texture stays visible.
    PaperGround(img, dark ? QColor(74, 80, 88) : QColor(226, 214, 190), seed, dark ? 0.3 : 0.22);
    QPainter p(&img);
    // The weave of the cloth, or the cleft of the slate.
    TRandom rnd(seed ^ 0x5EED);
    // The generator used here is separate from the one that draws the material, so a change to the
    // number of lines doesn't alter the specimen.
    if (!dark) {
        for (int y = 0; y < img.height(); y += 2) {
            // Smoothing stays off in this branch, so the threads are crisp single-pixel lines on
            // every second row and column. The random opacity of each thread keeps the weave from
            // looking like a printed grid.
            p.setPen(QPen(WithAlpha(QColor(120, 100, 70), rnd.Int(8, 22)), 1));
            p.drawLine(0, y, img.width(), y);
        }
        for (int x = 0; x < img.width(); x += 2) {
            p.setPen(QPen(WithAlpha(QColor(255, 250, 236), rnd.Int(8, 20)), 1));
            p.drawLine(x, 0, x, img.height());
        }
    } else {
        p.setRenderHint(QPainter::Antialiasing);
        for (int k = 0; k < 12; ++k) {
            const double y = rnd.Range(0, img.height());
            QPainterPath s(QPointF(0, y));
            s.cubicTo(QPointF(100, y + rnd.Range(-20, 20)), QPointF(200, y + rnd.Range(-20, 20)),
                      QPointF(img.width(), y + rnd.Range(-20, 20)));
            p.setPen(QPen(WithAlpha(QColor(30, 34, 40), 40), rnd.Range(0.5, 1.5)));
            p.drawPath(s);
        }
    }
    // Light falls from above: the top of the ground is a little brighter.
    QLinearGradient light(0, 0, 0, img.height());
    // A pale veil at the top fades out at 60 percent of the height, and from there a dark one
    // grows towards the bottom. On the dark ground the upper part is weaker, as light shows more
    // there.
    light.setColorAt(0, WithAlpha(QColor(255, 252, 240), dark ? 30 : 40));
    light.setColorAt(0.6, WithAlpha(QColor(255, 252, 240), 0));
    light.setColorAt(1, WithAlpha(QColor(0, 0, 0), 40));
    p.fillRect(img.rect(), light);
}

void ScaleBar(QPainter& p, QPointF at, bool dark) {
    // Three centimetres at about 26 pixels each, as a ruler laid beside the specimen.
    const double cm = 26;
    // The ruler is 3 * 26 + 10 = 88 pixels long, with 5 spare pixels before the first mark and
    // after the last.
    const QRectF bar(at.x(), at.y(), cm * 3 + 10, 13);
    p.setPen(QPen(dark ? QColor(40, 40, 40) : QColor(150, 130, 100), 0.8));
    p.setBrush(QColor(246, 240, 222));
    p.drawRect(bar);
    p.setPen(QPen(QColor(40, 30, 20), 0.8));
    for (int mm = 0; mm <= 30; ++mm) {
        // Counting whole millimetres and multiplying avoids a growing rounding error. With the bar
        // at x = 16 the marks run from 21 to 99, at 2.6 pixels each.
        const double x = at.x() + 5 + mm * cm / 10;
        // Three lengths of mark: 7 pixels for full centimetres, 5 for halves and 3 for the rest.
        // The test for 10 comes first, since those numbers can be divided by 5 as well.
        const double h = mm % 10 == 0 ? 7 : (mm % 5 == 0 ? 5 : 3);
        p.drawLine(QPointF(x, at.y()), QPointF(x, at.y() + h));
    }
    QFont f = SerifFont(8, false);
    p.setFont(f);
    for (int k = 0; k <= 3; ++k)
        p.drawText(QRectF(at.x() + 5 + k * cm - 6, at.y() + 5, 12, 9), Qt::AlignCenter, QString::number(k));
    p.setFont(SongFont(9));
    p.setPen(dark ? QColor(220, 220, 214) : QColor(70, 54, 36));
    p.drawText(QRectF(bar.right() + 3, at.y(), 30, 13), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("厘米"));
}

void LabelCard(QPainter& p, const TSpecimen& s) {
    // Starts below the ruler, which ends at y = 275, and below the material area, which ends at
    // 258. Positions on the card are taken from this rectangle, so the card can be moved as one.
    const QRectF card(12, 280, 280, 62);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(WithAlpha(QColor(0, 0, 0), 60));
    p.drawRoundedRect(card.translated(2, 3), 3, 3);
    p.setBrush(QColor(250, 245, 230));
    p.drawRoundedRect(card, 3, 3);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(140, 40, 28), 1.2));
    p.drawRect(card.adjusted(4, 4, -4, -4));
    p.setPen(QPen(QColor(140, 40, 28), 0.6));
    p.drawRect(card.adjusted(6.5, 6.5, -6.5, -6.5));
    // The name in the brush face, shrunk to fit when long.
    const int len = int(s.Name.size());
    // Chosen from the number of characters, not from a measured width: up to three at 30, four at
    // 26, and any longer name at 22.
    const int size = len <= 3 ? 30 : (len == 4 ? 26 : 22);
    InkText(p, QRectF(card.left() + 14, card.top() + 8, 150, 34), Qt::AlignLeft | Qt::AlignVCenter, s.Name,
            BrushFont(size), QColor(34, 24, 16), 0.3);
    QFont latin = SerifFont(12, true);
    QString l = s.Latin;
    const QFontMetricsF fm(latin);
    // Measured with the same font that draws the text, and limited to 214, just under the
    // 216-pixel box, so a long name ends in an ellipsis and isn't cut through a letter.
    l = fm.elidedText(l, Qt::ElideRight, 214);
    p.setFont(latin);
    p.setPen(QColor(80, 62, 44));
    p.drawText(QRectF(card.left() + 14, card.top() + 41, 216, 16), Qt::AlignLeft | Qt::AlignVCenter, l);
    p.setFont(SongFont(11));
    p.setPen(QColor(110, 90, 66));
    QString number = s.PictureName;
    // Drops a leading A and a trailing T, each on its own and only in upper case: "A012T" and
    // "012T" both become "012", and a name with neither is shown as it is.
    if (number.startsWith('A')) number = number.mid(1);
    if (number.endsWith('T')) number.chop(1);
    p.drawText(QRectF(card.right() - 118, card.top() + 10, 64, 16), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("标本 ") + number);
    p.drawText(QRectF(card.right() - 118, card.top() + 26, 64, 16), Qt::AlignRight | Qt::AlignVCenter,
               s.Category);
    p.restore();
    // Drawn after the restore, with the caller's painter state. The seed comes from the name, so
    // the same name gives the seal the same seed.
    Seal(p, QRectF(card.right() - 48, card.top() + 11, 36, 36), QStringLiteral("本草图鉴"), SeedOf(s.Name));
}

// Supplies the main colour, or the second one if `second` is set, for a specimen that brings none.
// Kinds missing from the table, such as "wood" and "quill", share one pair of browns, so no kind
// is left without a valid colour.
QColor DefaultColour(const QString& kind, bool second) {
    static const QHash<QString, QPair<QColor, QColor>> colours{
        {"root", {QColor(200, 168, 120), QColor(150, 110, 70)}},
        {"leaf", {QColor(90, 110, 70), QColor(70, 90, 56)}},
        {"daisy", {QColor(238, 228, 196), QColor(220, 180, 80)}},
        {"berries", {QColor(150, 40, 34), QColor(90, 20, 18)}},
        {"herb", {QColor(94, 120, 74), QColor(110, 90, 70)}},
        {"mushroom", {QColor(138, 46, 30), QColor(200, 122, 58)}},
        {"tears", {QColor(230, 210, 150), QColor(190, 150, 90)}},
        {"shell", {QColor(184, 176, 160), QColor(138, 128, 112)}},
        {"crystals", {QColor(180, 60, 40), QColor(110, 30, 20)}},
    };
    const auto it = colours.find(kind);
    const QPair<QColor, QColor> pair =
        it != colours.end() ? it.value() : qMakePair(QColor(180, 150, 110), QColor(120, 90, 60));
    return second ? pair.second : pair.first;
}

} // namespace

// Sorted because the key order of a QHash is not defined and may change from run to run.
QStringList SpecimenKinds() {
    QStringList k = Kinds().keys();
    k.sort();
    return k;
}

// The category text must match a key exactly. Anything else, an empty text included, becomes
// "lump". The result is a key of Kinds in every case, which the caller relies on.
QString KindForCategory(const QString& category) {
    static const QHash<QString, QString> map{
        {"根及根茎类", "root"}, {"茎木类", "wood"},         {"皮类", "quill"},
        {"叶类", "leaf"},       {"花类", "daisy"},          {"果实及种子类", "berries"},
        {"全草类", "herb"},     {"藻菌地衣类", "mushroom"}, {"树脂类", "tears"},
        {"动物类", "shell"},    {"矿物类", "crystals"},
    };
    return map.value(category, QStringLiteral("lump"));
}

QImage DrawSpecimenPhoto(const TSpecimen& specimen) {
    QString kind = specimen.Kind.isEmpty() ? KindForCategory(specimen.Category) : specimen.Kind;
    // A kind given by the specimen may be unknown. Replacing it here, before the ground and the
    // colours are chosen, keeps all later steps on the same kind.
    if (!Kinds().contains(kind)) kind = QStringLiteral("lump");
    // Both strings take part, so two pictures with the same name still differ. The separator keeps
    // the parts apart: "ab" with "c" and "a" with "bc" give different texts.
    const std::uint64_t seed = SeedOf(specimen.Name + '|' + specimen.PictureName);
    const bool dark = DarkGround(kind);
    QImage photo(KPhotoWidth, KPhotoHeight, QImage::Format_ARGB32_Premultiplied);
    Ground(photo, dark, seed);

    // The material gets its own transparent image, because the shadow has to be made from its
    // shape alone. Drawn straight onto the ground, it couldn't be told apart from it.
    QImage layer(photo.size(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        // The inner block ends this painter before the layer is read below; an image should not be
        // used as a source while a painter is still active on it.
        QPainter lp(&layer);
        lp.setRenderHint(QPainter::Antialiasing);
        // The two colours fall back separately, so a specimen can set one and leave the other to
        // its kind.
        TCtx c{lp, TRandom(seed), specimen.Colour.isValid() ? specimen.Colour : DefaultColour(kind, false),
               specimen.Shade.isValid() ? specimen.Shade : DefaultColour(kind, true), seed};
        // The lookup returns a null pointer for an unknown name, so this call depends on the check
        // made above.
        Kinds().value(kind)(c);
    }
    {
        QPainter p(&photo);
        p.setRenderHint(QPainter::Antialiasing);
        // The order counts: shadow, then material, then ruler and card, so that neither of these
        // is covered. The shadow is moved to the lower right and made stronger on the dark ground,
        // where it would otherwise be hard to see.
        DropShadow(p, layer, QPointF(5, 7), 9, dark ? 0.7 : 0.5);
        p.drawImage(0, 0, layer);
        ScaleBar(p, QPointF(16, 262), dark);
        LabelCard(p, specimen);
    }
    // The result is handed over in a format without an alpha channel, since blending is finished
    // by now.
    return photo.convertToFormat(QImage::Format_RGB32);
}

} // namespace art
