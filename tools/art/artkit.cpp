/*
 * Draws pictures by calculation with QPainter: outlines become shaded, grained bodies, and text,
 * seals and paper are drawn to match. A shape usually starts as points, is smoothed into a path by
 * BlobPath, TubePath or LeafPath, and goes to ShadeShape, while ShadeTube builds its own path from
 * a spine; both end with grain and a darkened rim. Chance comes from a seed or a generator handed
 * in, so the same seeds and the same order of calls give the same picture. An extra draw from a
 * shared TRandom changes all that is drawn from it afterwards.
 */
#include "art/artkit.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>

namespace art {

// Shifts and XORs advance the state, and the multiplication scrambles the returned value alone. A
// state of zero would stay zero for good, so the generator has to start from another value.
std::uint64_t TRandom::Next() {
    FState ^= FState >> 12;
    FState ^= FState << 25;
    FState ^= FState >> 27;
    return FState * 0x2545F4914F6CDD1Dull;
}

double TRandom::Unit() {
    // The upper 53 bits, as many as a double holds exactly, are divided by 2^53. The result can be
    // 0 but stays below 1.
    return double(Next() >> 11) * (1.0 / 9007199254740992.0);
}

double TRandom::Gauss() {
    // Sum of uniforms: close enough to normal for jitter, and cheap.
    double s = 0;
    // Six uniforms have mean 3 and variance 6/12, so subtracting 3 and multiplying by the root of
    // 2 gives mean 0 and variance 1. Results stay within about 4.24 either way, and each call uses
    // up six draws.
    for (int i = 0; i < 6; ++i)
        s += Unit();
    return (s - 3.0) * 1.41421356;
}

// Hashes the UTF-8 bytes in order, so a text gives the same seed in each run. Changing a constant
// here changes the seed of every text.
std::uint64_t SeedOf(const QString& text) {
    std::uint64_t h = 1469598103934665603ull;
    for (const char c : text.toUtf8()) {
        // Without the cast, a byte above 127 would be sign-extended where char is signed and flip
        // the upper bits of the hash as well.
        h ^= std::uint8_t(c);
        h *= 1099511628211ull;
    }
    return h;
}

// The multiplication moves neighbouring seeds far apart; PaperGround relies on seed and seed + 1
// giving unrelated noise.
TNoise::TNoise(std::uint64_t seed) : FSeed(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}

// The value of a grid point is computed from its coordinates and the seed, so no table is kept and
// the noise has no edge. Negative coordinates wrap through the unsigned cast: -1 becomes
// 4294967295. The result lies from 0 to below 1.
double TNoise::Lattice(int x, int y) const {
    std::uint64_t h = FSeed ^ (std::uint64_t(std::uint32_t(x)) * 0x8DA6B343ull) ^
                      (std::uint64_t(std::uint32_t(y)) * 0xD8163841ull << 1);
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    return double(h >> 11) * (1.0 / 9007199254740992.0);
}

double TNoise::At(double x, double y) const {
    // Rounding down, not towards zero, keeps the noise continuous across the axes: -0.25 falls in
    // cell -1 at 0.75.
    const double fx = std::floor(x), fy = std::floor(y);
    const int ix = int(fx), iy = int(fy);
    double tx = x - fx, ty = y - fy;
    // The curve 3t² - 2t³ is flat at 0 and 1, so no creases show along the grid lines; 0.25
    // becomes about 0.156.
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    const double a = Lattice(ix, iy), b = Lattice(ix + 1, iy);
    const double c = Lattice(ix, iy + 1), d = Lattice(ix + 1, iy + 1);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

// Adds layers of noise, each twice as fine and weaker by `persistence`. `scale` is the pixel size
// of a cell in the coarsest layer and must not be 0, and at least one octave is needed, or the
// final division is 0 by 0.
double TNoise::Fbm(double x, double y, double scale, int octaves, double persistence) const {
    double sum = 0, amp = 1, norm = 0, f = 1.0 / scale;
    for (int i = 0; i < octaves; ++i) {
        // The shift per layer keeps the grids from sharing a corner at the origin, where their
        // patterns would line up.
        sum += amp * At(x * f + i * 17.3, y * f - i * 11.1);
        norm += amp;
        amp *= persistence;
        f *= 2;
    }
    // Dividing by the sum of the weights keeps the result between 0 and 1: three octaves at
    // persistence 0.5 weigh 1 + 0.5 + 0.25 = 1.75.
    return sum / norm;
}

QColor Mix(const QColor& a, const QColor& b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return QColor::fromRgbF(
        float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
        float(a.blueF() + (b.blueF() - a.blueF()) * t), float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

// Factor 0 is black, 1 the colour itself and 2 white; 1.25 goes a quarter of the way to white.
// Both ends carry the colour's own alpha, so transparency is unchanged, and Mix clamps factors
// beyond the range.
QColor Shade(const QColor& c, double factor) {
    if (factor <= 1) return Mix(QColor(0, 0, 0, c.alpha()), c, factor);
    return Mix(c, QColor(255, 255, 255, c.alpha()), factor - 1);
}

QColor WithAlpha(QColor c, int alpha) {
    c.setAlpha(std::clamp(alpha, 0, 255));
    return c;
}

namespace {
// One box pass over rows (horizontal) of premultiplied ARGB, with clamped edges.
void BoxPass(QImage& img, int radius, bool horizontal) {
    const int w = img.width(), h = img.height();
    const int lines = horizontal ? h : w, len = horizontal ? w : h;
    // The line is copied because results overwrite pixels that later windows still have to read.
    std::vector<quint32> line(static_cast<size_t>(len));
    const int div = 2 * radius + 1;
    for (int l = 0; l < lines; ++l) {
        auto px = [&](int i) -> quint32& {
            return horizontal ? reinterpret_cast<quint32*>(img.scanLine(l))[i]
                              : reinterpret_cast<quint32*>(img.scanLine(i))[l];
        };
        for (int i = 0; i < len; ++i)
            line[size_t(i)] = px(i);
        int sum[4] = {0, 0, 0, 0};
        auto add = [&](quint32 v, int sign) {
            for (int c = 0; c < 4; ++c)
                sum[c] += sign * int((v >> (8 * c)) & 0xFF);
        };
        // Fills the window around pixel 0, repeating the edge pixel outside the line. With radius
        // 1 that is the first pixel twice and the second once.
        for (int i = -radius; i <= radius; ++i)
            add(line[size_t(std::clamp(i, 0, len - 1))], 1);
        for (int i = 0; i < len; ++i) {
            quint32 v = 0;
            for (int c = 0; c < 4; ++c)
                v |= quint32(sum[c] / div) << (8 * c);
            px(i) = v;
            // The window slides by one: the pixel entering on the right is added and the one
            // leaving on the left subtracted, so the cost does not grow with the radius.
            add(line[size_t(std::clamp(i + radius + 1, 0, len - 1))], 1);
            add(line[size_t(std::clamp(i - radius, 0, len - 1))], -1);
        }
    }
}
} // namespace

void BlurImage(QImage& image, int radius) {
    if (radius <= 0 || image.isNull()) return;
    // Averaging premultiplied values keeps the hidden colour of transparent pixels from bleeding
    // into the edges. The caller's image may therefore change its format.
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Three box passes each way come close to a Gaussian blur. Together they reach 3 * r pixels:
    // radius 4 gives r = 2 and a reach of 6. Callers size their margins by this.
    const int r = std::max(1, radius / 2);
    for (int pass = 0; pass < 3; ++pass) {
        BoxPass(image, r, true);
        BoxPass(image, r, false);
    }
}

QImage GrainImage(QSize size, std::uint64_t seed, double scale, int octaves, double contrast) {
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    const TNoise noise(seed);
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const double n = noise.Fbm(x, y, scale, octaves);
            // Noise of 0.5 gives 128, the grey that the overlay in Grain() leaves nearly
            // unchanged. At contrast 1 the noise range 0 to 1 covers the greys 0 to 255.
            const int g = std::clamp(int(128 + (n - 0.5) * 255 * contrast), 0, 255);
            row[x] = qRgb(g, g, g);
        }
    }
    return img;
}

// The curve passes through each point, and the two pieces meeting there share a direction, so
// there are no corners. Fewer than three points give an empty path.
QPainterPath SmoothClosed(const QVector<QPointF>& pts) {
    QPainterPath path;
    const int n = int(pts.size());
    if (n < 3) return path;
    path.moveTo(pts[0]);
    for (int i = 0; i < n; ++i) {
        // Adding n before the remainder matters for i = 0, as -1 % n would be negative in C++.
        const QPointF p0 = pts[(i - 1 + n) % n], p1 = pts[i], p2 = pts[(i + 1) % n], p3 = pts[(i + 2) % n];
        path.cubicTo(p1 + (p2 - p0) / 6.0, p2 - (p3 - p1) / 6.0, p2);
    }
    path.closeSubpath();
    return path;
}

QPainterPath PolygonPath(const QVector<QPointF>& pts) {
    QPainterPath path;
    if (pts.isEmpty()) return path;
    path.moveTo(pts[0]);
    for (int i = 1; i < pts.size(); ++i)
        path.lineTo(pts[i]);
    path.closeSubpath();
    return path;
}

QPainterPath BlobPath(TRandom& rnd, QPointF centre, double rx, double ry, double angle, double roughness,
                      int lobes, double lobeDepth) {
    // Periodic wobble from a few random harmonics, so the outline closes smoothly.
    double amp[6], phase[6];
    // Harmonics 2 to 7 go round a whole number of times, which makes the outline meet itself.
    // Higher ones are weaker, so roughness shows as broad dents more than as spikes.
    for (int k = 0; k < 6; ++k) {
        amp[k] = roughness * rnd.Range(0.3, 1.0) / (k + 1);
        phase[k] = rnd.Range(0, 2 * M_PI);
    }
    // Drawn even when there are no lobes, so the generator moves on by the same 13 draws either
    // way.
    const double lobePhase = rnd.Range(0, 2 * M_PI);
    const double a = angle * M_PI / 180, ca = std::cos(a), sa = std::sin(a);
    QVector<QPointF> pts;
    const int n = 40;
    for (int i = 0; i < n; ++i) {
        const double t = 2 * M_PI * i / n;
        double r = 1;
        for (int k = 0; k < 6; ++k)
            r += amp[k] * std::sin((k + 2) * t + phase[k]);
        // Cutting off the negative half makes lobes bulge outwards without cutting notches between
        // them.
        if (lobes > 0) r += lobeDepth * std::max(0.0, std::sin(lobes * t + lobePhase));
        const double x = std::cos(t) * rx * r, y = std::sin(t) * ry * r;
        // The turn comes after stretching by rx and ry, so `angle`, in degrees, tilts the whole
        // ellipse; with y pointing down, positive angles turn it clockwise.
        pts.append(centre + QPointF(x * ca - y * sa, x * sa + y * ca));
    }
    return SmoothClosed(pts);
}

// Resamples a few control points into `count` points on a curve through all of them. With fewer
// than two points, or a count below two, the input comes back as it is.
QVector<QPointF> SmoothSpine(const QVector<QPointF>& pts, int count) {
    QVector<QPointF> out;
    const int n = int(pts.size());
    if (n < 2 || count < 2) return pts;
    for (int j = 0; j < count; ++j) {
        const double u = double(j) / (count - 1) * (n - 1);
        // The cap puts the last sample at t = 1 of the last segment instead of starting one past
        // the end: three points and count 5 give u = 0, 0.5, 1, 1.5, 2, and the last uses i = 1.
        const int i = std::min(int(u), n - 2);
        const double t = u - i;
        // At either end the missing neighbour is replaced by the end point itself.
        const QPointF p0 = pts[std::max(i - 1, 0)], p1 = pts[i], p2 = pts[i + 1],
                      p3 = pts[std::min(i + 2, n - 1)];
        const double t2 = t * t, t3 = t2 * t;
        out.append(0.5 * ((2 * p1) + (-p0 + p2) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t2 +
                          (-p0 + 3 * p1 - 3 * p2 + p3) * t3));
    }
    return out;
}

namespace {
QPointF Normal(const QVector<QPointF>& spine, int i) {
    const int n = int(spine.size());
    // The direction is taken between both neighbours, or from one side at the ends. Points that
    // coincide would give a length of 0, hence the fixed normal below.
    const QPointF d = spine[std::min(i + 1, n - 1)] - spine[std::max(i - 1, 0)];
    const double len = std::hypot(d.x(), d.y());
    if (len < 1e-9) return {0, 1};
    return {-d.y() / len, d.x() / len};
}
} // namespace

// Walks the outline once: along one side, around the end cap, back along the other side and around
// the start cap. `radii` needs an entry for each spine point.
QPainterPath TubePath(const QVector<QPointF>& spine, const QVector<double>& radii, double endRound) {
    QPainterPath path;
    const int n = int(spine.size());
    if (n < 2) return path;
    QVector<QPointF> outline;
    auto cap = [&](int i, bool atEnd) {
        const QPointF nrm = Normal(spine, i);
        const QPointF tan(nrm.y(), -nrm.x()); // points forwards along the spine
        const QPointF dir = atEnd ? tan : -tan;
        const double r = radii[i];
        // Steps 0 and 8 are left out because the sides already supply those points. An `endRound`
        // of 1 gives a half circle, 0 a flat end.
        for (int k = 1; k < 8; ++k) {
            const double t = M_PI * k / 8;
            const QPointF side = atEnd ? nrm : -nrm;
            outline.append(spine[i] + side * (r * std::cos(t)) + dir * (r * endRound * std::sin(t)));
        }
    };
    for (int i = 0; i < n; ++i)
        outline.append(spine[i] + Normal(spine, i) * radii[i]);
    cap(n - 1, true);
    for (int i = n - 1; i >= 0; --i)
        outline.append(spine[i] - Normal(spine, i) * radii[i]);
    cap(0, false);
    path.moveTo(outline[0]);
    for (int i = 1; i < outline.size(); ++i)
        path.lineTo(outline[i]);
    path.closeSubpath();
    return path;
}

namespace {
// Points towards the light, up and left since y grows downwards, and is close to unit length.
const QPointF kLight(-0.55, -0.83);

// An inner darkening that follows the outline of `shape`: its stroke, blurred, inside the shape.
void InnerRim(QPainter& p, const QPainterPath& shape, const QColor& dark, double strength) {
    const QRectF box = shape.boundingRect();
    const double minDim = std::min(box.width(), box.height());
    const int width = std::max(2, int(minDim * 0.22));
    // Half the stroke plus the reach of the blur must fit: a width of 10 needs 5 + 3 * 5 = 20,
    // exactly this margin. Less would cut the blur off at the layer's edge.
    const int margin = width * 2;
    QImage layer(QSize(int(box.width()) + 2 * margin, int(box.height()) + 2 * margin),
                 QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter lp(&layer);
        lp.setRenderHint(QPainter::Antialiasing);
        lp.translate(-box.topLeft() + QPointF(margin, margin));
        lp.setPen(QPen(dark, width));
        lp.setBrush(Qt::NoBrush);
        lp.drawPath(shape);
    }
    BlurImage(layer, width);
    p.save();
    // Drops the outer half of the blurred stroke while keeping a clip the caller has already set.
    p.setClipPath(shape, Qt::IntersectClip);
    p.setOpacity(p.opacity() * strength);
    p.drawImage(box.topLeft() - QPointF(margin, margin), layer);
    p.restore();
}

void Grain(QPainter& p, const QPainterPath& shape, const TShading& s, std::uint64_t seed) {
    if (s.Grain <= 0) return;
    // Rounded outwards to whole pixels, so that the grain also covers partly filled pixels at the
    // edge.
    const QRect box = shape.boundingRect().toAlignedRect();
    if (box.isEmpty()) return;
    const QImage grain = GrainImage(box.size(), seed, s.GrainScale, 3, 1.0);
    p.save();
    p.setClipPath(shape, Qt::IntersectClip);
    p.setCompositionMode(QPainter::CompositionMode_Overlay);
    p.setOpacity(p.opacity() * s.Grain);
    p.drawImage(box.topLeft(), grain);
    p.restore();
}
} // namespace

void ShadeShape(QPainter& p, const QPainterPath& shape, const TShading& s, std::uint64_t seed) {
    const QRectF box = shape.boundingRect();
    const double size = std::max(box.width(), box.height());
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(s.Base);
    p.drawPath(shape);
    // The gradients below fill the bounding box, and this clip keeps them inside the outline.
    p.setClipPath(shape, Qt::IntersectClip);
    // Light from the upper left, shadow on the far side.
    QLinearGradient side(box.center() + kLight * size * 0.5, box.center() - kLight * size * 0.5);
    side.setColorAt(0, WithAlpha(Shade(s.Base, 1.25), 70));
    // Fully transparent in the middle, so the base colour stays as given there and light and
    // shadow grow towards the two ends.
    side.setColorAt(0.5, WithAlpha(s.Base, 0));
    side.setColorAt(1, WithAlpha(s.Dark, 140));
    p.fillRect(box, side);
    if (s.Gloss > 0) {
        QRadialGradient hi(box.center() + QPointF(kLight.x() * box.width(), kLight.y() * box.height()) * 0.28,
                           size * 0.42);
        hi.setColorAt(0, WithAlpha(Shade(s.Base, 1.6), int(255 * s.Gloss)));
        hi.setColorAt(1, WithAlpha(Shade(s.Base, 1.6), 0));
        p.fillRect(box, hi);
    }
    p.restore();
    // Grain and rim set their own clip and opacity, so they start from the restored painter. The
    // rim comes last and darkens the grain too.
    Grain(p, shape, s, seed);
    if (s.Rim > 0) InnerRim(p, shape, s.Dark, s.Rim);
}

void ShadeTube(QPainter& p, const QVector<QPointF>& spine, const QVector<double>& radii, const TShading& s,
               std::uint64_t seed, double endRound) {
    const QPainterPath shape = TubePath(spine, radii, endRound);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(s.Base);
    p.drawPath(shape);
    p.setClipPath(shape, Qt::IntersectClip);
    p.setRenderHint(QPainter::Antialiasing, false); // no seams between the bands
    const int n = int(spine.size());
    for (int i = 0; i + 1 < n; ++i) {
        const QPointF nrm = Normal(spine, i);
        // The two extra pixels carry each band past the outline; the clip trims what sticks out.
        const double r = std::max(radii[i], radii[i + 1]) + 2;
        // Tells whether the side the normal points to faces the light. A spine running right has
        // the normal (0, 1), downwards; the product is -0.83, so the highlight goes to 0.7 of the
        // gradient, on the upper side.
        const bool leftLit = nrm.x() * kLight.x() + nrm.y() * kLight.y() > 0;
        const QPointF mid = (spine[i] + spine[i + 1]) / 2;
        QLinearGradient g(mid + nrm * r, mid - nrm * r);
        const double hiAt = leftLit ? 0.3 : 0.7;
        g.setColorAt(0, WithAlpha(s.Dark, leftLit ? 90 : 200));
        g.setColorAt(hiAt, WithAlpha(Shade(s.Base, 1.0 + s.Gloss), 200));
        g.setColorAt(0.5, WithAlpha(s.Base, 0));
        g.setColorAt(1, WithAlpha(s.Dark, leftLit ? 200 : 90));
        const QPointF t = spine[i + 1] - spine[i];
        const double len = std::max(1e-6, std::hypot(t.x(), t.y()));
        // Each band is lengthened by 1.5 pixels at both ends, so neighbours overlap and leave no
        // gaps where the spine bends.
        const QPointF ext = t / len * 1.5;
        QPolygonF quad;
        quad << spine[i] - ext + nrm * r << spine[i + 1] + ext + Normal(spine, i + 1) * r
             << spine[i + 1] + ext - Normal(spine, i + 1) * r << spine[i] - ext - nrm * r;
        p.setBrush(g);
        p.drawPolygon(quad);
    }
    p.restore();
    Grain(p, shape, s, seed);
    if (s.Rim > 0) InnerRim(p, shape, s.Dark, s.Rim * 0.6);
}

void DropShadow(QPainter& p, const QImage& layer, QPointF offset, int blur, double opacity) {
    QImage shadow(layer.size(), QImage::Format_ARGB32_Premultiplied);
    shadow.fill(Qt::transparent);
    {
        QPainter sp(&shadow);
        sp.drawImage(0, 0, layer);
        // Keeps the layer's alpha and replaces its colour, which turns the picture into a
        // silhouette.
        sp.setCompositionMode(QPainter::CompositionMode_SourceIn);
        sp.fillRect(shadow.rect(), QColor(20, 12, 4));
    }
    // The shadow image is no larger than the layer, so the layer needs an empty margin for the
    // blur to fade out in. Only the shadow is drawn here; the caller draws the layer itself, after
    // it.
    BlurImage(shadow, blur);
    p.save();
    p.setOpacity(p.opacity() * opacity);
    p.drawImage(offset, shadow);
    p.restore();
}

QPainterPath LeafPath(QPointF base, QPointF tip, double width, double widestAt, int teeth,
                      double toothDepth) {
    const QPointF d = tip - base;
    const double len = std::max(1e-6, std::hypot(d.x(), d.y()));
    const QPointF u = d / len, n(-u.y(), u.x());
    QVector<QPointF> left, right;
    const int steps = 40;
    for (int i = 0; i <= steps; ++i) {
        const double t = double(i) / steps;
        // Widest at `widestAt`, pointed at the tip, narrowing into the base.
        const double shape = t < widestAt ? std::sin(t / widestAt * M_PI / 2)
                                          : std::cos((t - widestAt) / (1 - widestAt) * M_PI / 2);
        // The maximum guards the power against a cosine that rounds to just below zero. `widestAt`
        // must stay below 1, as at 1 the last step would divide 0 by 0.
        double w = width / 2 * std::pow(std::max(0.0, shape), 0.8);
        // A sawtooth of half a tooth depth either way. Base and tip are left out so that they stay
        // narrow and pointed.
        if (teeth > 0 && t > 0.15 && t < 0.97) w += toothDepth * (std::fmod(t * teeth, 1.0) - 0.5);
        left.append(base + u * (t * len) + n * w);
        right.append(base + u * (t * len) - n * w);
    }
    QPainterPath p(left[0]);
    for (int i = 1; i < left.size(); ++i)
        p.lineTo(left[i]);
    // The second side runs backwards, from tip to base, so the outline does not cross itself.
    for (int i = int(right.size()) - 1; i >= 0; --i)
        p.lineTo(right[i]);
    p.closeSubpath();
    return p;
}

void BrushStroke(QPainter& p, const QVector<QPointF>& points, double width, const QColor& ink, double taperIn,
                 double taperOut) {
    const QVector<QPointF> spine = SmoothSpine(points, 48);
    QVector<double> radii;
    for (int i = 0; i < spine.size(); ++i) {
        const double t = double(i) / (spine.size() - 1);
        double k = 1;
        // With a taper of 0.2, the point at 0.1 has sin(45°), about 0.71, of the full width. A
        // taper of 0 never enters its branch, so nothing is divided by 0.
        if (t < taperIn) k = std::sin(t / taperIn * M_PI / 2);
        if (t > 1 - taperOut) k = std::min(k, std::sin((1 - t) / taperOut * M_PI / 2));
        // The lower limit keeps a thin line at the very ends, where the sine falls to 0.
        radii.append(std::max(0.25, width / 2 * k));
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawPath(TubePath(spine, radii, 0.6));
    p.restore();
}

// Families are listed in order of preference, and the size is in pixels, so lettering does not
// change with the screen's resolution.
QFont BrushFont(int pixelSize) {
    QFont f;
    f.setFamilies(
        {QStringLiteral("AR PL UKai CN"), QStringLiteral("AR PL UKai TW"), QStringLiteral("AR PL UKai HK")});
    f.setPixelSize(pixelSize);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

QFont SongFont(int pixelSize) {
    QFont f;
    f.setFamilies({QStringLiteral("AR PL UMing CN"), QStringLiteral("AR PL UMing TW")});
    f.setPixelSize(pixelSize);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

QFont SerifFont(int pixelSize, bool italic) {
    QFont f;
    f.setFamilies({QStringLiteral("Nimbus Roman"), QStringLiteral("DejaVu Serif")});
    f.setPixelSize(pixelSize);
    f.setItalic(italic);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

void InkText(QPainter& p, const QRectF& rect, int flags, const QString& text, const QFont& font,
             const QColor& ink, double bleed) {
    // Leaves room for strokes that overhang the rectangle and for the blur below, which reaches 3
    // pixels.
    const int margin = 6;
    QImage layer(rect.size().toSize() + QSize(2 * margin, 2 * margin), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter lp(&layer);
        lp.setRenderHint(QPainter::TextAntialiasing);
        lp.setFont(font);
        lp.setPen(ink);
        lp.drawText(QRectF(margin, margin, rect.width(), rect.height()), flags, text);
    }
    if (bleed > 0) {
        // The blurred copy goes under the sharp text, like ink soaking into paper; `layer` itself
        // stays sharp.
        QImage soft = layer;
        BlurImage(soft, 3);
        p.save();
        p.setOpacity(p.opacity() * bleed);
        p.drawImage(rect.topLeft() - QPointF(margin, margin), soft);
        p.restore();
    }
    p.drawImage(rect.topLeft() - QPointF(margin, margin), layer);
}

void VerticalText(QPainter& p, double x, double top, const QString& text, const QFont& font,
                  const QColor& ink, double spacing) {
    const QFontMetricsF fm(font);
    // The font must have its size set in pixels, as pixelSize() is -1 otherwise. At 20 pixels and
    // spacing 1.2 a character takes 24 pixels and a space 12; `x` is the middle of the column.
    const double step = font.pixelSize() * spacing;
    double y = top;
    for (const QChar c : text) {
        if (c.isSpace()) {
            y += step * 0.5;
            continue;
        }
        InkText(p, QRectF(x - step / 2, y, step, step), Qt::AlignCenter, QString(c), font, ink, 0.25);
        y += step;
    }
}

void Seal(QPainter& p, const QRectF& rect, const QString& text, std::uint64_t seed) {
    TRandom rnd(seed);
    const QColor red(178, 34, 24);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Slightly uneven edge, as a stamp leaves it.
    QVector<QPointF> pts;
    const QRectF r = rect.adjusted(1, 1, -1, -1);
    const int per = 6;
    auto jitter = [&] { return QPointF(rnd.Range(-0.6, 0.6), rnd.Range(-0.6, 0.6)); };
    // Each side begins at its corner and stops short of the next, so the 24 points include each
    // corner once.
    for (int i = 0; i < per; ++i)
        pts.append(QPointF(r.left() + r.width() * i / per, r.top()) + jitter());
    for (int i = 0; i < per; ++i)
        pts.append(QPointF(r.right(), r.top() + r.height() * i / per) + jitter());
    for (int i = 0; i < per; ++i)
        pts.append(QPointF(r.right() - r.width() * i / per, r.bottom()) + jitter());
    for (int i = 0; i < per; ++i)
        pts.append(QPointF(r.left(), r.bottom() - r.height() * i / per) + jitter());
    p.setPen(Qt::NoPen);
    p.setBrush(WithAlpha(red, 230));
    p.drawPath(PolygonPath(pts));
    // Characters in white: one column for up to two, right column first for three or four.
    const int n = int(text.size());
    const QColor paper(250, 238, 226);
    const double inset = rect.width() * 0.1;
    const QRectF inner = rect.adjusted(inset, inset, -inset, -inset);
    auto cell = [&](int col, int row, int cols, int rows) {
        return QRectF(inner.left() + inner.width() * col / cols, inner.top() + inner.height() * row / rows,
                      inner.width() / cols, inner.height() / rows);
    };
    const int cols = n > 2 ? 2 : 1, rows = n > 1 ? 2 : 1;
    for (int i = 0; i < n; ++i) {
        // Characters fill the right column downwards, then the left: of three, the third stands at
        // the top left. The grid has room for four at most.
        const int col = cols == 2 ? (i < 2 ? 1 : 0) : 0;
        const int row = rows == 2 ? i % 2 : 0;
        const QRectF c = cell(col, row, cols, rows);
        QFont f = BrushFont(int(std::min(c.width(), c.height()) * 0.95));
        f.setBold(true);
        p.setFont(f);
        p.setPen(paper);
        p.drawText(c, Qt::AlignCenter, text.mid(i, 1));
    }
    // Worn spots where the ink did not take.
    p.setPen(Qt::NoPen);
    // One spot for each 40 square pixels, so a seal of 40 by 40 gets 40. They come after the
    // characters, as they would otherwise be covered by them.
    for (int i = 0; i < int(rect.width() * rect.height() / 40); ++i) {
        p.setBrush(WithAlpha(paper, rnd.Int(40, 140)));
        const double s = rnd.Range(0.4, 1.4);
        p.drawEllipse(QPointF(rnd.Range(r.left(), r.right()), rnd.Range(r.top(), r.bottom())), s, s);
    }
    p.restore();
}

// Overwrites the whole image, so it has to come before anything else is drawn. Rows are written as
// QRgb, which requires a 32-bit format.
void PaperGround(QImage& image, const QColor& paper, std::uint64_t seed, double vignette) {
    const int w = image.width(), h = image.height();
    const TNoise coarse(seed), fine(seed + 1);
    const double pr = paper.redF(), pg = paper.greenF(), pb = paper.blueF();
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // Broad blotches change the brightness by up to 5 percent either way, the fine grain
            // below by up to 3.
            const double blot = (coarse.Fbm(x, y, 90, 4) - 0.5) * 0.10;
            const double grain = (fine.At(x * 0.9, y * 0.9) - 0.5) * 0.06;
            const double dx = (x - w / 2.0) / (w / 2.0), dy = (y - h / 2.0) / (h / 2.0);
            // The squared distance is 2 in the corners, halved to 1, and 0 in the centre. A
            // vignette of 0.1 thus darkens the corners to 0.8 and leaves the centre alone.
            const double vig = 1 - vignette * std::pow(std::min(1.0, (dx * dx + dy * dy) / 2.0), 1.3) * 2;
            const double k = (1 + blot + grain) * vig;
            row[x] = qRgb(std::clamp(int(pr * k * 255), 0, 255), std::clamp(int(pg * k * 255), 0, 255),
                          std::clamp(int(pb * k * 255), 0, 255));
        }
    }
    // Fibres of the paper.
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    TRandom rnd(seed ^ 0xF1B3);
    // One fibre for each 900 pixels: 533 on 800 by 600.
    const int count = w * h / 900;
    for (int i = 0; i < count; ++i) {
        const QPointF a(rnd.Range(0, w), rnd.Range(0, h));
        const double ang = rnd.Range(0, 2 * M_PI), len = rnd.Range(4, 14);
        const QPointF b = a + QPointF(std::cos(ang), std::sin(ang)) * len;
        // The control point lies up to 2 pixels off the middle each way, which gives the fibre a
        // slight bend.
        const QPointF c = (a + b) / 2 + QPointF(rnd.Range(-2, 2), rnd.Range(-2, 2));
        QPainterPath f(a);
        f.quadTo(c, b);
        p.setPen(QPen(WithAlpha(rnd.Unit() < 0.5 ? Shade(paper, 0.8) : Shade(paper, 1.15), rnd.Int(18, 45)),
                      rnd.Range(0.4, 0.9)));
        p.drawPath(f);
    }
}

} // namespace art
