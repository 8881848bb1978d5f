#pragma once
// Drawing primitives for the sample disc's pictures: a reproducible random source, noise textures,
// blur, organic outlines, volume shading and brush-style lettering. Everything is deterministic, so
// a disc built twice holds the same pictures byte for byte.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QString>
#include <QVector>
#include <cstdint>

class QPainter;

namespace art {

// xorshift64*: the same numbers on every platform and library, unlike the standard distributions.
class TRandom {
public:
    explicit TRandom(std::uint64_t seed) : FState(seed ? seed : 0x9E3779B97F4A7C15ull) {}
    std::uint64_t Next();
    double Unit(); // [0, 1)
    double Range(double lo, double hi) { return lo + (hi - lo) * Unit(); }
    int Int(int lo, int hi) { return lo + int(Unit() * (hi - lo + 1)); } // [lo, hi]
    double Gauss();                                                      // mean 0, deviation about 1

private:
    std::uint64_t FState;
};

// A seed from a text (FNV-1a over UTF-8): stable across runs, unlike qHash.
std::uint64_t SeedOf(const QString& text);

// Smooth value noise in [0, 1] with `octaves` layers, `scale` pixels for the coarsest one.
class TNoise {
public:
    explicit TNoise(std::uint64_t seed);
    double At(double x, double y) const;
    double Fbm(double x, double y, double scale, int octaves, double persistence = 0.5) const;

private:
    double Lattice(int x, int y) const;
    std::uint64_t FSeed;
};

// Colour helpers.
QColor Mix(const QColor& a, const QColor& b, double t);
QColor Shade(const QColor& c, double factor); // factor < 1 darkens, > 1 lightens (towards white)
QColor WithAlpha(QColor c, int alpha);

// Blur of an ARGB32_Premultiplied image in place, three box passes (close to a Gaussian).
void BlurImage(QImage& image, int radius);

// A grain image of `size`: noise in grey, used as a multiply or overlay layer.
QImage GrainImage(QSize size, std::uint64_t seed, double scale, int octaves, double contrast);

// Organic outlines.
// A closed blob around `centre`: an ellipse whose radius wanders by `roughness` (0..0.5), rotated by
// `angle` degrees, with `lobes` slow bumps of `lobeDepth`.
QPainterPath BlobPath(TRandom& rnd, QPointF centre, double rx, double ry, double angle, double roughness,
                      int lobes = 0, double lobeDepth = 0);
// A tube along a spine (points) with a radius per point; ends rounded by `endRound` (0 flat, 1 round).
QPainterPath TubePath(const QVector<QPointF>& spine, const QVector<double>& radii, double endRound = 1.0);
// A smooth spine through `points` sampled into `count` points (Catmull-Rom).
QVector<QPointF> SmoothSpine(const QVector<QPointF>& points, int count);
// A closed smooth path through the points (Catmull-Rom).
QPainterPath SmoothClosed(const QVector<QPointF>& points);
// A polygon with straight edges (crystals, bricks).
QPainterPath PolygonPath(const QVector<QPointF>& points);

// A leaf from `base` to `tip`, widest at `widestAt` (0..1) of its length, with `teeth` along its edges.
QPainterPath LeafPath(QPointF base, QPointF tip, double width, double widestAt, int teeth, double toothDepth);
// An ink stroke along the points, tapering at both ends (fractions of its length).
void BrushStroke(QPainter& p, const QVector<QPointF>& points, double width, const QColor& ink,
                 double taperIn = 0.2, double taperOut = 0.4);

// Volume shading of a filled shape: the base colour, a highlight towards `light` (a direction such
// as (-0.6, -0.8)), a darker rim, and grain inside the shape.
struct TShading {
    QColor Base;
    QColor Dark;
    double Gloss = 0.25;   // strength of the highlight
    double Grain = 0.25;   // strength of the inner texture
    double GrainScale = 6; // pixels
    double Rim = 0.55;     // darkening towards the edge
};
void ShadeShape(QPainter& p, const QPainterPath& shape, const TShading& s, std::uint64_t seed);
// Cylindrical shading of a tube across its spine: lighter along the upper-left side.
void ShadeTube(QPainter& p, const QVector<QPointF>& spine, const QVector<double>& radii, const TShading& s,
               std::uint64_t seed, double endRound = 1.0);

// A soft drop shadow for everything drawn on `layer` (transparent where empty), composed onto `p`.
void DropShadow(QPainter& p, const QImage& layer, QPointF offset, int blur, double opacity);

// Lettering.
QFont BrushFont(int pixelSize);              // AR PL UKai CN, the brush-style face
QFont SongFont(int pixelSize);               // AR PL UMing CN
QFont SerifFont(int pixelSize, bool italic); // for Latin names
// Text drawn as ink: the glyphs with a faint bleed around them. `rect` and `flags` as QPainter::drawText.
void InkText(QPainter& p, const QRectF& rect, int flags, const QString& text, const QFont& font,
             const QColor& ink, double bleed = 0.35);
// Text laid out in one vertical column, top to bottom, centred on `x`, starting at `top`.
void VerticalText(QPainter& p, double x, double top, const QString& text, const QFont& font,
                  const QColor& ink, double spacing = 1.1);
// A square red seal with up to four characters in white, drawn at `rect`.
void Seal(QPainter& p, const QRectF& rect, const QString& text, std::uint64_t seed);

// A paper ground with fibres and a slight vignette, filling the whole image.
void PaperGround(QImage& image, const QColor& paper, std::uint64_t seed, double vignette = 0.18);

} // namespace art
