#include "platform/picshow/transitions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <iterator>
#include <numbers>
#include <vector>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

namespace picshow {
namespace {

using Px = std::uint32_t;
using Levels = std::vector<std::uint8_t>;
constexpr double Pi = std::numbers::pi;

// The vector kernels the processor offers: 2 AVX2, 1 SSSE3, 0 none.
int DetectKernels() {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    return __builtin_cpu_supports("avx2") ? 2 : __builtin_cpu_supports("ssse3") ? 1 : 0;
#else
    return 0;
#endif
}
int GKernels = DetectKernels();

// Directions of wipes and slides: where the new picture comes from, as the motion goes.
enum Dir { dLeft, dRight, dTop, dBottom, dTopLeft, dBottomRight, dTopRight, dBottomLeft };

// Families and their parameters:
//   Wipe A=direction. BarnDoor A=0..7 (vertical open/close, horizontal open/close, the two diagonals).
//   Blinds A=orientation (rows, columns, diagonal down, diagonal up) B=count C=0 alike/1 alternate/2 from
//   the middle. Checker A=cell B=0 across/1 down. RandomBlocks A,B=block width,height (0 = whole side)
//   C=seed. RandomBars A=0 columns falling/1 rows running B=bar width. Iris A=shape B=0 out/1 in.
//   TiledIris A=shape B=cell C=1 sweeping. Clock A=start (degrees from 12) B=0 clockwise/1 counter
//   C=sectors (0 = both ways). Fan A=origin B=0 sweep/1 opening. Spiral A=kind B=blocks along the short side
//   or turns. Interlace A=kind. Slide A=direction. Push, Uncover A=direction. Split A=kind. Stretch A=kind.
//   Zoom A=anchor. Squeeze A=0 across/1 down. FadeThrough A=0 black/1 white. Mosaic A=kind.
using F = TFamily;
constexpr TStyleDef kStyles[] = {
    {F::Instant, 0, 0, 0, "instant"},
    // 1..8 wipes
    {F::Wipe, dLeft, 0, 0, "wipe right"},
    {F::Wipe, dRight, 0, 0, "wipe left"},
    {F::Wipe, dTop, 0, 0, "wipe down"},
    {F::Wipe, dBottom, 0, 0, "wipe up"},
    {F::Wipe, dTopLeft, 0, 0, "wipe down right"},
    {F::Wipe, dBottomRight, 0, 0, "wipe up left"},
    {F::Wipe, dTopRight, 0, 0, "wipe down left"},
    {F::Wipe, dBottomLeft, 0, 0, "wipe up right"},
    // 9..16 barn doors
    {F::BarnDoor, 0, 0, 0, "doors open sideways"},
    {F::BarnDoor, 1, 0, 0, "doors close sideways"},
    {F::BarnDoor, 2, 0, 0, "doors open up and down"},
    {F::BarnDoor, 3, 0, 0, "doors close up and down"},
    {F::BarnDoor, 4, 0, 0, "diagonal doors open"},
    {F::BarnDoor, 5, 0, 0, "diagonal doors close"},
    {F::BarnDoor, 6, 0, 0, "other diagonal doors open"},
    {F::BarnDoor, 7, 0, 0, "other diagonal doors close"},
    // 17..28 blinds
    {F::Blinds, 0, 4, 0, "4 horizontal blinds"},
    {F::Blinds, 0, 8, 0, "8 horizontal blinds"},
    {F::Blinds, 0, 16, 0, "16 horizontal blinds"},
    {F::Blinds, 0, 32, 0, "32 horizontal blinds"},
    {F::Blinds, 1, 4, 0, "4 vertical blinds"},
    {F::Blinds, 1, 8, 0, "8 vertical blinds"},
    {F::Blinds, 1, 16, 0, "16 vertical blinds"},
    {F::Blinds, 1, 32, 0, "32 vertical blinds"},
    {F::Blinds, 0, 10, 1, "alternating horizontal blinds"},
    {F::Blinds, 1, 10, 1, "alternating vertical blinds"},
    {F::Blinds, 2, 12, 0, "diagonal blinds down"},
    {F::Blinds, 3, 12, 0, "diagonal blinds up"},
    // 29..32 checkerboards
    {F::Checker, 32, 0, 0, "checkerboard across"},
    {F::Checker, 32, 1, 0, "checkerboard down"},
    {F::Checker, 64, 0, 0, "large checkerboard across"},
    {F::Checker, 64, 1, 0, "large checkerboard down"},
    // 33..43 random blocks, dissolves, random bars
    {F::RandomBlocks, 8, 8, 1, "random blocks 8"},
    {F::RandomBlocks, 16, 16, 2, "random blocks 16"},
    {F::RandomBlocks, 32, 32, 3, "random blocks 32"},
    {F::RandomBlocks, 64, 64, 4, "random blocks 64"},
    {F::RandomBlocks, 1, 1, 5, "dissolve"},
    {F::RandomBlocks, 2, 2, 6, "coarse dissolve"},
    {F::RandomBlocks, 0, 1, 7, "random lines"},
    {F::RandomBlocks, 1, 0, 8, "random columns"},
    {F::RandomBlocks, 0, 8, 9, "random bands"},
    {F::RandomBars, 0, 8, 10, "falling bars"},
    {F::RandomBars, 1, 8, 11, "running bars"},
    // 44..61 irises
    {F::Iris, 0, 0, 0, "circle out"},
    {F::Iris, 0, 1, 0, "circle in"},
    {F::Iris, 1, 0, 0, "ellipse out"},
    {F::Iris, 1, 1, 0, "ellipse in"},
    {F::Iris, 2, 0, 0, "diamond out"},
    {F::Iris, 2, 1, 0, "diamond in"},
    {F::Iris, 3, 0, 0, "square out"},
    {F::Iris, 3, 1, 0, "square in"},
    {F::Iris, 4, 0, 0, "rectangle out"},
    {F::Iris, 4, 1, 0, "rectangle in"},
    {F::Iris, 5, 0, 0, "cross out"},
    {F::Iris, 5, 1, 0, "cross in"},
    {F::Iris, 6, 0, 0, "star out"},
    {F::Iris, 6, 1, 0, "star in"},
    {F::Iris, 7, 0, 0, "circles from the corners"},
    {F::Iris, 7, 1, 0, "circles into the corners"},
    {F::Iris, 8, 0, 0, "circle from the top left corner"},
    {F::Iris, 9, 0, 0, "circle from the bottom right corner"},
    // 62..64 tiled irises
    {F::TiledIris, 0, 64, 0, "circles"},
    {F::TiledIris, 1, 64, 1, "sweeping diamonds"},
    {F::TiledIris, 2, 48, 1, "sweeping squares"},
    // 65..73 clocks
    {F::Clock, 0, 0, 1, "clock"},
    {F::Clock, 0, 1, 1, "clock backwards"},
    {F::Clock, 90, 0, 1, "clock from three"},
    {F::Clock, 180, 0, 1, "clock from six"},
    {F::Clock, 270, 1, 1, "clock backwards from nine"},
    {F::Clock, 0, 0, 2, "two hands"},
    {F::Clock, 0, 0, 4, "pinwheel"},
    {F::Clock, 0, 0, 8, "eight spokes"},
    {F::Clock, 0, 0, 0, "clock both ways"},
    // 74..82 fans
    {F::Fan, 0, 0, 0, "fan from the top"},
    {F::Fan, 1, 0, 0, "fan from the bottom"},
    {F::Fan, 2, 0, 0, "fan from the left"},
    {F::Fan, 3, 0, 0, "fan from the right"},
    {F::Fan, 4, 0, 0, "fan from the top left corner"},
    {F::Fan, 5, 0, 0, "fan from the top right corner"},
    {F::Fan, 6, 0, 0, "fan from the bottom left corner"},
    {F::Fan, 7, 0, 0, "fan from the bottom right corner"},
    {F::Fan, 1, 1, 0, "fan opening from the bottom"},
    // 83..88 spirals and snakes
    {F::Spiral, 0, 10, 0, "spiral in"},
    {F::Spiral, 1, 10, 0, "spiral out"},
    {F::Spiral, 2, 6, 0, "snake across"},
    {F::Spiral, 3, 5, 0, "snake down"},
    {F::Spiral, 4, 3, 0, "swirl out"},
    {F::Spiral, 5, 3, 0, "swirl in"},
    // 89..91 interlaced lines
    {F::Interlace, 0, 0, 0, "interlaced lines"},
    {F::Interlace, 1, 0, 0, "lines from top and bottom"},
    {F::Interlace, 2, 0, 0, "columns from left and right"},
    // 92..99 slides
    {F::Slide, dLeft, 0, 0, "slide in from the left"},
    {F::Slide, dRight, 0, 0, "slide in from the right"},
    {F::Slide, dTop, 0, 0, "slide in from the top"},
    {F::Slide, dBottom, 0, 0, "slide in from the bottom"},
    {F::Slide, dTopLeft, 0, 0, "slide in from the top left"},
    {F::Slide, dBottomRight, 0, 0, "slide in from the bottom right"},
    {F::Slide, dTopRight, 0, 0, "slide in from the top right"},
    {F::Slide, dBottomLeft, 0, 0, "slide in from the bottom left"},
    // 100..103 pushes
    {F::Push, dLeft, 0, 0, "push right"},
    {F::Push, dRight, 0, 0, "push left"},
    {F::Push, dTop, 0, 0, "push down"},
    {F::Push, dBottom, 0, 0, "push up"},
    // 104..107 uncovers
    {F::Uncover, dLeft, 0, 0, "uncover to the right"},
    {F::Uncover, dRight, 0, 0, "uncover to the left"},
    {F::Uncover, dTop, 0, 0, "uncover downwards"},
    {F::Uncover, dBottom, 0, 0, "uncover upwards"},
    // 108..109 splits
    {F::Split, 0, 0, 0, "halves slide in from the sides"},
    {F::Split, 3, 0, 0, "old halves part up and down"},
    // 110..113 stretches
    {F::Stretch, 0, 0, 0, "stretch across from the centre"},
    {F::Stretch, 1, 0, 0, "stretch down from the centre"},
    {F::Stretch, 2, 0, 0, "stretch from the left edge"},
    {F::Stretch, 5, 0, 0, "stretch from the bottom edge"},
    // 114..117 zooms
    {F::Zoom, 0, 0, 0, "zoom from the centre"},
    {F::Zoom, 1, 0, 0, "zoom from the top left corner"},
    {F::Zoom, 4, 0, 0, "zoom from the bottom right corner"},
    {F::Zoom, 5, 0, 0, "old picture shrinks away"},
    // 118
    {F::CrossFade, 0, 0, 0, "cross-fade"},
    // 119..120
    {F::FadeThrough, 0, 0, 0, "fade through black"},
    {F::Squeeze, 1, 0, 0, "squeeze down"},
    // 121..122 mosaics
    {F::Mosaic, 0, 0, 0, "mosaic"},
    {F::Mosaic, 1, 0, 0, "resolving mosaic"},
};
static_assert(std::size(kStyles) == MaxStyle + 1, "one row per style, 0..122");

// ---- level maps ------------------------------------------------------------------------------

// t in [0, 1] to the progress at which the pixel turns: 1..100.
inline std::uint8_t ToLevel(double t) {
    const int level = int(t * 100.0) + 1;
    return std::uint8_t(std::clamp(level, 1, 100));
}

// Deterministic pseudo-random numbers (splitmix64), the same on every platform.
struct TRandom {
    std::uint64_t State;
    explicit TRandom(std::uint64_t seed) : State(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    std::uint64_t Next() {
        std::uint64_t z = (State += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double Unit() { return double(Next() >> 11) * (1.0 / 9007199254740992.0); }
    std::uint64_t Below(std::uint64_t n) { return Next() % n; }
};

// Rank of each of n items in a shuffled order.
std::vector<std::uint32_t> ShuffledRanks(std::size_t n, std::uint64_t seed) {
    std::vector<std::uint32_t> ranks(n);
    for (std::size_t i = 0; i < n; ++i)
        ranks[i] = std::uint32_t(i);
    TRandom rnd(seed);
    for (std::size_t i = n; i > 1; --i)
        std::swap(ranks[i - 1], ranks[rnd.Below(i)]);
    return ranks;
}

// Fills the level map from t(u, v) of the pixel centres, u and v in (0, 1).
template <class Fn> void FillUnit(int w, int h, Levels& out, Fn t) {
    for (int y = 0; y < h; ++y) {
        const double v = (y + 0.5) / h;
        std::uint8_t* row = out.data() + std::size_t(y) * w;
        for (int x = 0; x < w; ++x)
            row[x] = ToLevel(t((x + 0.5) / w, v));
    }
}

// Fills the level map from a distance d(x, y) of the pixel centres, normalised by its maximum.
template <class Fn> void FillNormalised(int w, int h, Levels& out, bool inward, Fn d) {
    std::vector<float> dist(std::size_t(w) * h);
    float maxd = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float v = float(d(x + 0.5, y + 0.5));
            dist[std::size_t(y) * w + x] = v;
            maxd = std::max(maxd, v);
        }
    if (maxd <= 0) maxd = 1;
    // Just above the maximum, so the farthest pixel turns at the last frame, not before it.
    const double scale = 1.0 / (double(maxd) * 1.0001);
    for (std::size_t i = 0; i < dist.size(); ++i) {
        const double t = dist[i] * scale;
        out[i] = ToLevel(inward ? 1.0 - t : t);
    }
}

double WipeT(int dir, double u, double v) {
    switch (dir) {
    case dLeft:
        return u;
    case dRight:
        return 1 - u;
    case dTop:
        return v;
    case dBottom:
        return 1 - v;
    case dTopLeft:
        return (u + v) / 2;
    case dBottomRight:
        return 1 - (u + v) / 2;
    case dTopRight:
        return (1 - u + v) / 2;
    default:
        return (u + 1 - v) / 2; // dBottomLeft
    }
}

void WipeLevels(const TStyleDef& d, int w, int h, Levels& out) {
    FillUnit(w, h, out, [&](double u, double v) { return WipeT(d.A, u, v); });
}

void BarnDoorLevels(const TStyleDef& d, int w, int h, Levels& out) {
    FillUnit(w, h, out, [&](double u, double v) {
        double t;
        switch (d.A / 2) {
        case 0:
            t = std::abs(u - 0.5) * 2;
            break;
        case 1:
            t = std::abs(v - 0.5) * 2;
            break;
        case 2:
            t = std::abs(u - v);
            break;
        default:
            t = std::abs(u + v - 1);
            break;
        }
        return (d.A & 1) ? 1 - t : t;
    });
}

void BlindsLevels(const TStyleDef& d, int w, int h, Levels& out) {
    const int count = std::max(1, d.B);
    FillUnit(w, h, out, [&](double u, double v) {
        double pos;
        switch (d.A) {
        case 0:
            pos = v;
            break;
        case 1:
            pos = u;
            break;
        case 2:
            pos = (u + v) / 2;
            break;
        default:
            pos = (1 - u + v) / 2;
            break;
        }
        const double f = pos * count;
        const int slat = int(f);
        double fr = f - slat;
        if (d.C == 1 && (slat & 1)) fr = 1 - fr;
        if (d.C == 2) fr = std::abs(fr - 0.5) * 2;
        return fr;
    });
}

void CheckerLevels(const TStyleDef& d, int w, int h, Levels& out) {
    // A small picture still gets at least two cells each way, so both halves of the pattern show.
    const int c = std::max(2, std::min(d.A, std::min(w, h) / 2));
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = out.data() + std::size_t(y) * w;
        for (int x = 0; x < w; ++x) {
            const int parity = ((x / c) + (y / c)) & 1;
            const double f = ((d.B ? y % c : x % c) + 0.5) / c;
            row[x] = ToLevel((f + parity) / 2);
        }
    }
}

void RandomBlockLevels(const TStyleDef& d, int w, int h, Levels& out) {
    // Blocks shrink on small pictures so that there are always a few dozen of them.
    const int cap = std::max(1, std::min(w, h) / 6);
    const int bw = d.A > 0 ? std::min(d.A, cap) : w, bh = d.B > 0 ? std::min(d.B, cap) : h;
    const int nx = (w + bw - 1) / bw, ny = (h + bh - 1) / bh;
    const std::size_t n = std::size_t(nx) * ny;
    const auto ranks = ShuffledRanks(n, std::uint64_t(d.C));
    std::vector<std::uint8_t> rowLevels(static_cast<std::size_t>(w));
    for (int y = 0; y < h; ++y) {
        const int by = y / bh;
        if (y % bh == 0 || bh == 1)
            for (int x = 0; x < w; ++x)
                rowLevels[x] = ToLevel((ranks[std::size_t(by) * nx + x / bw] + 0.5) / double(n));
        std::memcpy(out.data() + std::size_t(y) * w, rowLevels.data(), std::size_t(w));
    }
}

void RandomBarLevels(const TStyleDef& d, int w, int h, Levels& out) {
    const int bar = std::max(1, d.B);
    const int lines = d.A == 0 ? w : h;
    std::vector<double> start((lines + bar - 1) / bar);
    TRandom rnd(std::uint64_t(d.C));
    for (double& s : start)
        s = rnd.Unit();
    FillUnit(w, h, out, [&](double u, double v) {
        const double pos = d.A == 0 ? v : u;
        const int line = d.A == 0 ? int(u * w) : int(v * h);
        return 0.6 * pos + 0.4 * start[std::size_t(line / bar)];
    });
}

// Maps need a hundredth of a turn, not the library's last bit: these are several times faster.
inline double Dist(double x, double y) {
    return std::sqrt(x * x + y * y);
}

// a brought into [0, period).
inline double Wrap(double a, double period) {
    a -= period * std::floor(a / period);
    return a >= period ? 0 : a;
}

// atan2 to within about 1e-5 radians.
inline double FastAtan2(double y, double x) {
    const double ax = std::abs(x), ay = std::abs(y);
    const double hi = std::max(ax, ay), lo = std::min(ax, ay);
    if (hi == 0) return 0;
    const double a = lo / hi, s = a * a;
    double r = ((((0.0208351 * s - 0.085133) * s + 0.180141) * s - 0.3302995) * s + 0.999866) * a;
    if (ay > ax) r = Pi / 2 - r;
    if (x < 0) r = Pi - r;
    return y < 0 ? -r : r;
}

// Radius of a five-pointed star (outer radius 1) in the direction a, from a table over half a
// point (the star is symmetric about each point and each notch).
double StarRadius(double a) {
    constexpr double inner = 0.45;
    constexpr double sector = 2 * Pi / 5;
    constexpr int steps = 2048;
    static const std::vector<float> table = [] {
        std::vector<float> t(steps + 1);
        // The edge from the outer point (1, 0) to the inner point at half a sector.
        const double px = inner * std::cos(sector / 2), py = inner * std::sin(sector / 2);
        const double ex = px - 1, ey = py;
        for (int i = 0; i <= steps; ++i) {
            const double s = sector / 2 * i / steps;
            const double dx = std::cos(s), dy = std::sin(s);
            // Where the ray meets the edge: r*d = (1, 0) + k*e.
            const double det = dx * ey - dy * ex;
            t[std::size_t(i)] = float(det != 0 ? ey / det : 1);
        }
        return t;
    }();
    double s = a - sector * std::floor(a / sector);
    if (s > sector / 2) s = sector - s;
    return table[std::size_t(std::lround(s / (sector / 2) * steps))];
}

void IrisLevels(const TStyleDef& d, int w, int h, Levels& out) {
    const double cx = w / 2.0, cy = h / 2.0;
    const bool inward = d.B != 0;
    switch (d.A) {
    case 0:
        FillNormalised(w, h, out, inward, [&](double x, double y) { return Dist(x - cx, y - cy); });
        break;
    case 1:
        FillNormalised(w, h, out, inward,
                       [&](double x, double y) { return Dist((x - cx) / w, (y - cy) / h); });
        break;
    case 2:
        FillNormalised(w, h, out, inward,
                       [&](double x, double y) { return std::abs(x - cx) / w + std::abs(y - cy) / h; });
        break;
    case 3:
        FillNormalised(w, h, out, inward,
                       [&](double x, double y) { return std::max(std::abs(x - cx), std::abs(y - cy)); });
        break;
    case 4:
        FillNormalised(w, h, out, inward, [&](double x, double y) {
            return std::max(std::abs(x - cx) / w, std::abs(y - cy) / h);
        });
        break;
    case 5:
        FillNormalised(w, h, out, inward, [&](double x, double y) {
            return std::min(std::abs(x - cx) / w, std::abs(y - cy) / h);
        });
        break;
    case 6:
        FillNormalised(w, h, out, inward, [&](double x, double y) {
            const double dx = x - cx, dy = y - cy;
            // The top point upwards.
            return Dist(dx, dy) / StarRadius(FastAtan2(dx, -dy));
        });
        break;
    case 7:
        FillNormalised(w, h, out, inward, [&](double x, double y) {
            const double a = std::min(Dist(x, y), Dist(w - x, y));
            const double b = std::min(Dist(x, h - y), Dist(w - x, h - y));
            return std::min(a, b);
        });
        break;
    case 8:
        FillNormalised(w, h, out, inward, [&](double x, double y) { return Dist(x, y); });
        break;
    default:
        FillNormalised(w, h, out, inward, [&](double x, double y) { return Dist(w - x, h - y); });
        break;
    }
}

void TiledIrisLevels(const TStyleDef& d, int w, int h, Levels& out) {
    const int c = std::max(4, d.B);
    const double half = c / 2.0;
    const double maxd = d.A == 0 ? half * std::sqrt(2.0) : d.A == 1 ? 2 * half : half;
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = out.data() + std::size_t(y) * w;
        const double dy = std::abs((y % c) + 0.5 - half);
        for (int x = 0; x < w; ++x) {
            const double dx = std::abs((x % c) + 0.5 - half);
            const double dist = d.A == 0 ? Dist(dx, dy) : d.A == 1 ? dx + dy : std::max(dx, dy);
            double t = std::min(1.0, dist / maxd);
            if (d.C) {
                // Later cells along the diagonal start later.
                const double sweep = ((x / c) * c + (y / c) * c) / double(w + h);
                t = 0.6 * t + 0.4 * sweep;
            }
            row[x] = ToLevel(t);
        }
    }
}

// Clockwise angle from twelve o'clock, 0..2pi, of (dx, dy) in screen coordinates.
inline double ClockAngle(double dx, double dy) {
    double a = FastAtan2(dx, -dy);
    return a < 0 ? a + 2 * Pi : a;
}

void ClockLevels(const TStyleDef& d, int w, int h, Levels& out) {
    const double cx = w / 2.0, cy = h / 2.0;
    const double start = d.A * Pi / 180;
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = out.data() + std::size_t(y) * w;
        for (int x = 0; x < w; ++x) {
            double a = Wrap(ClockAngle(x + 0.5 - cx, y + 0.5 - cy) - start, 2 * Pi);
            if (d.B) a = Wrap(2 * Pi - a, 2 * Pi);
            double t;
            if (d.C == 0) {
                t = (a > Pi ? 2 * Pi - a : a) / Pi;
            } else {
                const double f = a * d.C / (2 * Pi);
                t = f - std::floor(f);
            }
            row[x] = ToLevel(t);
        }
    }
}

void FanLevels(const TStyleDef& d, int w, int h, Levels& out) {
    struct Origin {
        double ox, oy, sx, sy, nx, ny, range;
    };
    const Origin origins[] = {
        {0.5, 0, 1, 0, 0, 1, Pi},    {0.5, 1, -1, 0, 0, -1, Pi},   {0, 0.5, 0, -1, 1, 0, Pi},
        {1, 0.5, 0, 1, -1, 0, Pi},   {0, 0, 1, 0, 0, 1, Pi / 2},   {1, 0, 0, 1, -1, 0, Pi / 2},
        {0, 1, 0, -1, 1, 0, Pi / 2}, {1, 1, -1, 0, 0, -1, Pi / 2},
    };
    const Origin& o = origins[std::clamp(d.A, 0, 7)];
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = out.data() + std::size_t(y) * w;
        for (int x = 0; x < w; ++x) {
            const double dx = x + 0.5 - o.ox * w, dy = y + 0.5 - o.oy * h;
            const double phi = FastAtan2(dx * o.nx + dy * o.ny, dx * o.sx + dy * o.sy);
            double t = std::clamp(phi / o.range, 0.0, 1.0);
            if (d.B) t = std::abs(t - 0.5) * 2;
            row[x] = ToLevel(t);
        }
    }
}

// Blocks of a grid in the order of a clockwise spiral from the outside in.
std::vector<std::uint32_t> SpiralOrder(int nx, int ny) {
    std::vector<std::uint32_t> order(std::size_t(nx) * ny);
    int left = 0, top = 0, right = nx - 1, bottom = ny - 1;
    std::uint32_t k = 0;
    while (left <= right && top <= bottom) {
        for (int x = left; x <= right; ++x)
            order[std::size_t(top) * nx + x] = k++;
        for (int y = top + 1; y <= bottom; ++y)
            order[std::size_t(y) * nx + right] = k++;
        if (top < bottom)
            for (int x = right - 1; x >= left; --x)
                order[std::size_t(bottom) * nx + x] = k++;
        if (left < right)
            for (int y = bottom - 1; y > top; --y)
                order[std::size_t(y) * nx + left] = k++;
        ++left, ++top, --right, --bottom;
    }
    return order;
}

void SpiralLevels(const TStyleDef& d, int w, int h, Levels& out) {
    if (d.A >= 4) {
        const double cx = w / 2.0, cy = h / 2.0, rmax = Dist(cx, cy);
        const double turns = std::max(1, d.B);
        FillUnit(w, h, out, [&](double u, double v) {
            const double dx = u * w - cx, dy = v * h - cy;
            const double t = (Dist(dx, dy) / rmax * turns + ClockAngle(dx, dy) / (2 * Pi)) / (turns + 1);
            return d.A == 4 ? t : 1 - t;
        });
        return;
    }
    // B blocks along the shorter side, whatever the size.
    const int b = std::max(1, std::min(w, h) / std::max(1, d.B));
    const int nx = (w + b - 1) / b, ny = (h + b - 1) / b;
    const std::size_t n = std::size_t(nx) * ny;
    std::vector<std::uint32_t> order;
    if (d.A <= 1) {
        order = SpiralOrder(nx, ny);
        if (d.A == 1)
            for (auto& k : order)
                k = std::uint32_t(n - 1 - k);
    } else {
        order.resize(n);
        for (int by = 0; by < ny; ++by)
            for (int bx = 0; bx < nx; ++bx) {
                const std::size_t k = d.A == 2 ? std::size_t(by) * nx + ((by & 1) ? nx - 1 - bx : bx)
                                               : std::size_t(bx) * ny + ((bx & 1) ? ny - 1 - by : by);
                order[std::size_t(by) * nx + bx] = std::uint32_t(k);
            }
    }
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = out.data() + std::size_t(y) * w;
        for (int x = 0; x < w; ++x)
            row[x] = ToLevel((order[std::size_t(y / b) * nx + x / b] + 0.5) / double(n));
    }
}

void InterlaceLevels(const TStyleDef& d, int w, int h, Levels& out) {
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = out.data() + std::size_t(y) * w;
        const double v = (y + 0.5) / h;
        for (int x = 0; x < w; ++x) {
            const double u = (x + 0.5) / w;
            double t;
            switch (d.A) {
            case 0:
                t = (v + (y & 1)) / 2;
                break;
            case 1:
                t = (y & 1) ? 1 - v : v;
                break;
            default:
                t = (x & 1) ? 1 - u : u;
                break;
            }
            row[x] = ToLevel(t);
        }
    }
}

Levels BuildLevels(const TStyleDef& d, int w, int h) {
    Levels out(std::size_t(w) * h, 1);
    switch (d.Family) {
    case F::Wipe:
        WipeLevels(d, w, h, out);
        break;
    case F::BarnDoor:
        BarnDoorLevels(d, w, h, out);
        break;
    case F::Blinds:
        BlindsLevels(d, w, h, out);
        break;
    case F::Checker:
        CheckerLevels(d, w, h, out);
        break;
    case F::RandomBlocks:
        RandomBlockLevels(d, w, h, out);
        break;
    case F::RandomBars:
        RandomBarLevels(d, w, h, out);
        break;
    case F::Iris:
        IrisLevels(d, w, h, out);
        break;
    case F::TiledIris:
        TiledIrisLevels(d, w, h, out);
        break;
    case F::Clock:
        ClockLevels(d, w, h, out);
        break;
    case F::Fan:
        FanLevels(d, w, h, out);
        break;
    case F::Spiral:
        SpiralLevels(d, w, h, out);
        break;
    case F::Interlace:
        InterlaceLevels(d, w, h, out);
        break;
    default:
        break; // Instant: everything at the first frame
    }
    return out;
}

// A level map as runs of equal level, grouped by level, so a frame copies whole runs.
struct TRun {
    std::uint32_t Offset, Length;
};
struct TRunMap {
    int Style, W, H;
    std::array<std::uint32_t, 102> LevelStart{}; // runs of level L: [LevelStart[L], LevelStart[L+1])
    std::vector<TRun> Runs;
};

std::shared_ptr<const TRunMap> BuildRunMap(int style, int w, int h) {
    const Levels levels = BuildLevels(kStyles[style], w, h);
    auto map = std::make_shared<TRunMap>();
    map->Style = style, map->W = w, map->H = h;
    // The image rows are contiguous, so runs may continue over row ends.
    std::array<std::uint32_t, 102> count{};
    const std::size_t n = levels.size();
    for (std::size_t i = 0; i < n;) {
        std::size_t j = i + 1;
        while (j < n && levels[j] == levels[i])
            ++j;
        ++count[levels[i]];
        i = j;
    }
    std::uint32_t total = 0;
    for (int l = 0; l <= 100; ++l) {
        map->LevelStart[l] = total;
        total += count[l];
    }
    map->LevelStart[101] = total;
    map->Runs.resize(total);
    std::array<std::uint32_t, 102> fill = map->LevelStart;
    for (std::size_t i = 0; i < n;) {
        std::size_t j = i + 1;
        while (j < n && levels[j] == levels[i])
            ++j;
        map->Runs[fill[levels[i]]++] = {std::uint32_t(i), std::uint32_t(j - i)};
        i = j;
    }
    return map;
}

// The last few maps, so that a transition's frames and repeated transitions reuse them.
std::shared_ptr<const TRunMap> RunMap(int style, int w, int h) {
    static std::vector<std::shared_ptr<const TRunMap>> cache;
    for (std::size_t i = 0; i < cache.size(); ++i) {
        auto& m = cache[i];
        if (m->Style == style && m->W == w && m->H == h) {
            auto found = m;
            cache.erase(cache.begin() + std::ptrdiff_t(i));
            cache.insert(cache.begin(), found);
            return found;
        }
    }
    auto map = BuildRunMap(style, w, h);
    cache.insert(cache.begin(), map);
    if (cache.size() > 4) cache.pop_back();
    return map;
}

// Copies the pixels of `to` whose level lies in (from, upto].
void ApplyLevels(const TRunMap& map, int from, int upto, const Px* to, Px* out) {
    const TRun* begin = map.Runs.data() + map.LevelStart[std::size_t(from + 1)];
    const TRun* end = map.Runs.data() + map.LevelStart[std::size_t(upto + 1)];
    for (const TRun* r = begin; r != end; ++r) {
        if (r->Length == 1)
            out[r->Offset] = to[r->Offset];
        else
            std::memcpy(out + r->Offset, to + r->Offset, std::size_t(r->Length) * sizeof(Px));
    }
}

// ---- motion ----------------------------------------------------------------------------------

struct TView {
    const Px* Bits;
    int W, H;
    const Px* Row(int y) const { return Bits + std::size_t(y) * W; }
};

inline int Part(int total, int progress) {
    return int(std::lround(double(total) * progress / 100.0));
}

// A rectangle as half-open ranges; frames only rewrite the part of them that can have changed.
struct TBox {
    int X0, Y0, X1, Y1;
    bool Empty() const { return X0 >= X1 || Y0 >= Y1; }
};

inline TBox Clip(TBox b, int w, int h) {
    return {std::clamp(b.X0, 0, w), std::clamp(b.Y0, 0, h), std::clamp(b.X1, 0, w), std::clamp(b.Y1, 0, h)};
}

// Copies out[xa, xb) of row y from `img` placed at (ox, oy); outside it, black.
void CopySpan(Px* outRow, int y, int xa, int xb, const TView& img, int ox, int oy) {
    if (xa >= xb) return;
    const int sy = y - oy;
    if (sy < 0 || sy >= img.H) {
        std::fill(outRow + xa, outRow + xb, 0xFF000000u);
        return;
    }
    const int ia = std::clamp(ox, xa, xb), ib = std::clamp(ox + img.W, ia, xb);
    std::fill(outRow + xa, outRow + ia, 0xFF000000u);
    std::memcpy(outRow + ia, img.Row(sy) + (ia - ox), std::size_t(ib - ia) * sizeof(Px));
    std::fill(outRow + ib, outRow + xb, 0xFF000000u);
}

// `top` placed at (tx, ty) over `base` placed at (bx, by), written inside `dirty` only.
void PlaceOver(const TView& base, int bx, int by, const TView& top, int tx, int ty, Px* out, int w,
               TBox dirty) {
    const int x0 = std::clamp(tx, dirty.X0, dirty.X1), x1 = std::clamp(tx + top.W, x0, dirty.X1);
    for (int y = dirty.Y0; y < dirty.Y1; ++y) {
        Px* row = out + std::size_t(y) * w;
        const int sy = y - ty;
        if (sy >= 0 && sy < top.H && x0 < x1) {
            CopySpan(row, y, dirty.X0, x0, base, bx, by);
            std::memcpy(row + x0, top.Row(sy) + (x0 - tx), std::size_t(x1 - x0) * sizeof(Px));
            CopySpan(row, y, x1, dirty.X1, base, bx, by);
        } else {
            CopySpan(row, y, dirty.X0, dirty.X1, base, bx, by);
        }
    }
}

// Where a picture entering from `dir` stands at `progress` (its offset from its place).
void EntryOffset(int dir, int w, int h, int progress, int& ox, int& oy) {
    const int rx = w - Part(w, progress), ry = h - Part(h, progress);
    ox = oy = 0;
    switch (dir) {
    case dLeft:
        ox = -rx;
        break;
    case dRight:
        ox = rx;
        break;
    case dTop:
        oy = -ry;
        break;
    case dBottom:
        oy = ry;
        break;
    case dTopLeft:
        ox = -rx, oy = -ry;
        break;
    case dBottomRight:
        ox = rx, oy = ry;
        break;
    case dTopRight:
        ox = rx, oy = -ry;
        break;
    default:
        ox = -rx, oy = ry;
        break; // dBottomLeft
    }
}

// The part of the frame a picture at offset (ox, oy) covers.
inline TBox Covered(int ox, int oy, int w, int h) {
    return Clip({ox, oy, ox + w, oy + h}, w, h);
}

// `prev` is the progress the frame already shows for this style and these pictures, or -1.
void RenderSlide(const TStyleDef& d, int p, int prev, const TView& from, const TView& to, Px* out) {
    const int w = to.W, h = to.H;
    int ox, oy;
    EntryOffset(d.A, w, h, p, ox, oy);
    // The old picture stands still and the new one covers more at every frame: only its part changes.
    const TBox dirty = prev >= 0 ? Covered(ox, oy, w, h) : TBox{0, 0, w, h};
    PlaceOver(from, 0, 0, to, ox, oy, out, w, dirty);
}

void RenderPush(const TStyleDef& d, int p, const TView& from, const TView& to, Px* out) {
    int ox, oy;
    EntryOffset(d.A, to.W, to.H, p, ox, oy);
    // The old picture keeps its edge against the new one's.
    const int fx = ox < 0 ? ox + to.W : ox > 0 ? ox - to.W : 0;
    const int fy = oy < 0 ? oy + to.H : oy > 0 ? oy - to.H : 0;
    PlaceOver(from, fx, fy, to, ox, oy, out, to.W, TBox{0, 0, to.W, to.H});
}

void RenderUncover(const TStyleDef& d, int p, int prev, const TView& from, const TView& to, Px* out) {
    const int w = to.W, h = to.H;
    // The old picture leaves towards `dir`'s far side: the reverse of an entry. The new one stands
    // still, so only what the old one covered at the last frame changes.
    int ox, oy;
    EntryOffset(d.A, w, h, 100 - p, ox, oy);
    TBox dirty{0, 0, w, h};
    if (prev >= 0) {
        int px, py;
        EntryOffset(d.A, w, h, 100 - prev, px, py);
        dirty = Covered(-px, -py, w, h);
    }
    PlaceOver(to, 0, 0, from, -ox, -oy, out, w, dirty);
}

void RenderSplit(const TStyleDef& d, int p, const TView& from, const TView& to, Px* out) {
    const int w = to.W, h = to.H;
    const bool across = d.A == 0 || d.A == 2;
    const bool newEnters = d.A <= 1;
    const int n = across ? w : h;
    const int half = n / 2;
    const int s1 = Part(half, p), s2 = Part(n - half, p);
    // In a line of length n: for the entering kind, the new halves cover [0, s1) and [n - s2, n);
    // for the parting kind, the old halves cover [0, half - s1) and [half + s2, n).
    if (across) {
        for (int y = 0; y < h; ++y) {
            Px* row = out + std::size_t(y) * w;
            const Px* f = from.Row(y);
            const Px* t = to.Row(y);
            if (newEnters) {
                std::memcpy(row, t + (half - s1), std::size_t(s1) * sizeof(Px));
                std::memcpy(row + s1, f + s1, std::size_t(n - s2 - s1) * sizeof(Px));
                std::memcpy(row + n - s2, t + half, std::size_t(s2) * sizeof(Px));
            } else {
                std::memcpy(row, f + s1, std::size_t(half - s1) * sizeof(Px));
                std::memcpy(row + half - s1, t + half - s1, std::size_t(s1 + s2) * sizeof(Px));
                std::memcpy(row + half + s2, f + half, std::size_t(n - half - s2) * sizeof(Px));
            }
        }
    } else {
        for (int y = 0; y < h; ++y) {
            const Px* src;
            if (newEnters)
                src = y < s1        ? to.Row(half - s1 + y)
                      : y >= n - s2 ? to.Row(y - (n - s2) + half)
                                    : from.Row(y);
            else
                src = y < half - s1 ? from.Row(y + s1) : y >= half + s2 ? from.Row(y - s2) : to.Row(y);
            std::memcpy(out + std::size_t(y) * w, src, std::size_t(w) * sizeof(Px));
        }
    }
}

// Source index of each of n destination pixels scaling a line of `total` pixels into n.
void ScaleMap(int n, int total, std::vector<int>& map) {
    map.resize(std::size_t(std::max(n, 0)));
    for (int i = 0; i < n; ++i)
        map[std::size_t(i)] = std::min(total - 1, int((2ll * i + 1) * total / (2ll * n)));
}

// A line scaled down (or copied) by nearest neighbour: dst[i] = src[Xs[i]]. Groups of eight
// whose sources lie within 32 pixels are picked by vector permutes instead of one load each.
struct TLineScale {
    std::vector<int> Xs;
    std::vector<int> GroupBase; // first source of each group of eight, -1 where the group is done singly
    std::vector<std::array<int, 8>> GroupIndex;
    int SourceWidth = 0;
    bool Narrow = false; // every group within 16 pixels: two vectors suffice

    void Set(int n, int total) {
        SourceWidth = total;
        Xs.resize(std::size_t(std::max(n, 0)));
        for (int i = 0; i < n; ++i)
            Xs[std::size_t(i)] = std::min(total - 1, int((2ll * i + 1) * total / (2ll * n)));
        const int groups = n / 8;
        GroupBase.resize(std::size_t(groups));
        GroupIndex.resize(std::size_t(groups));
        int widest = 0;
        for (int g = 0; g < groups; ++g)
            widest = std::max(widest, Xs[std::size_t(g) * 8 + 7] - Xs[std::size_t(g) * 8]);
        Narrow = widest < 16;
        const int reach = Narrow ? 16 : 32;
        for (int g = 0; g < groups; ++g) {
            const int base = Xs[std::size_t(g) * 8];
            const bool fits = Xs[std::size_t(g) * 8 + 7] - base < reach && base + reach <= total;
            GroupBase[std::size_t(g)] = fits ? base : -1;
            for (int k = 0; k < 8; ++k)
                GroupIndex[std::size_t(g)][std::size_t(k)] = Xs[std::size_t(g) * 8 + k] - base;
        }
    }
};

void ScaleLinePlain(Px* dst, const Px* src, const TLineScale& m, int from) {
    const int* xs = m.Xs.data();
    const int n = int(m.Xs.size());
    for (int i = from; i < n; ++i)
        dst[i] = src[xs[i]];
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
__attribute__((target("avx2"))) void ScaleLineAvx2Narrow(Px* dst, const Px* src, const TLineScale& m) {
    const int groups = int(m.GroupBase.size());
    for (int g = 0; g < groups; ++g) {
        const int base = m.GroupBase[std::size_t(g)];
        Px* out = dst + g * 8;
        if (base < 0) {
            for (int k = 0; k < 8; ++k)
                out[k] = src[m.Xs[std::size_t(g) * 8 + std::size_t(k)]];
            continue;
        }
        const __m256i idx =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(m.GroupIndex[std::size_t(g)].data()));
        const __m256 bit3 = _mm256_castsi256_ps(_mm256_slli_epi32(idx, 28));
        const auto* p = reinterpret_cast<const __m256i*>(src + base);
        const __m256 v0 = _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(_mm256_loadu_si256(p), idx));
        const __m256 v1 = _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(_mm256_loadu_si256(p + 1), idx));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                            _mm256_castps_si256(_mm256_blendv_ps(v0, v1, bit3)));
    }
    ScaleLinePlain(dst, src, m, groups * 8);
}

__attribute__((target("avx2"))) void ScaleLineAvx2(Px* dst, const Px* src, const TLineScale& m) {
    if (m.Narrow) return ScaleLineAvx2Narrow(dst, src, m);
    const int groups = int(m.GroupBase.size());
    for (int g = 0; g < groups; ++g) {
        const int base = m.GroupBase[std::size_t(g)];
        Px* out = dst + g * 8;
        if (base < 0) {
            for (int k = 0; k < 8; ++k)
                out[k] = src[m.Xs[std::size_t(g) * 8 + std::size_t(k)]];
            continue;
        }
        const __m256i idx =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(m.GroupIndex[std::size_t(g)].data()));
        // Bits 3 and 4 of an index pick one of the four loaded vectors, its low bits the lane.
        const __m256 bit3 = _mm256_castsi256_ps(_mm256_slli_epi32(idx, 28));
        const __m256 bit4 = _mm256_castsi256_ps(_mm256_slli_epi32(idx, 27));
        const auto* p = reinterpret_cast<const __m256i*>(src + base);
        const __m256 v0 = _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(_mm256_loadu_si256(p), idx));
        const __m256 v1 = _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(_mm256_loadu_si256(p + 1), idx));
        const __m256 v2 = _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(_mm256_loadu_si256(p + 2), idx));
        const __m256 v3 = _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(_mm256_loadu_si256(p + 3), idx));
        const __m256 lo = _mm256_blendv_ps(v0, v1, bit3), hi = _mm256_blendv_ps(v2, v3, bit3);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                            _mm256_castps_si256(_mm256_blendv_ps(lo, hi, bit4)));
    }
    ScaleLinePlain(dst, src, m, groups * 8);
}
#endif

void ScaleLine(Px* dst, const Px* src, const TLineScale& m) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    if (GKernels >= 2) return ScaleLineAvx2(dst, src, m);
#endif
    ScaleLinePlain(dst, src, m, 0);
}

// `img` scaled into `r` over `base`, nearest neighbour, written inside `dirty` (which holds r) only.
void ScaledOver(const TView& base, const TView& img, TBox r, TBox dirty, Px* out) {
    const int w = base.W;
    const int rw = r.X1 - r.X0, rh = r.Y1 - r.Y0;
    static thread_local TLineScale xs;
    static thread_local std::vector<int> ys;
    xs.Set(rw, img.W);
    ScaleMap(rh, img.H, ys);
    const bool sameWidth = rw == img.W;
    for (int y = dirty.Y0; y < dirty.Y1; ++y) {
        Px* row = out + std::size_t(y) * w;
        const Px* b = base.Row(y);
        const int sy = y - r.Y0;
        if (sy < 0 || sy >= rh || rw <= 0) {
            std::memcpy(row + dirty.X0, b + dirty.X0, std::size_t(dirty.X1 - dirty.X0) * sizeof(Px));
            continue;
        }
        const Px* src = img.Row(ys[std::size_t(sy)]);
        std::memcpy(row + dirty.X0, b + dirty.X0, std::size_t(r.X0 - dirty.X0) * sizeof(Px));
        if (sameWidth)
            std::memcpy(row + r.X0, src, std::size_t(rw) * sizeof(Px));
        else
            ScaleLine(row + r.X0, src, xs);
        std::memcpy(row + r.X1, b + r.X1, std::size_t(dirty.X1 - r.X1) * sizeof(Px));
    }
}

// The rectangle of size (sw, sh) at an anchor: 0 centre, 1 top left, 2 top right, 3 bottom left,
// 4 bottom right, 5 left edge, 6 right edge, 7 top edge, 8 bottom edge (the edges span the frame).
TBox Anchored(int anchor, int w, int h, int sw, int sh) {
    switch (anchor) {
    case 0:
        return {(w - sw) / 2, (h - sh) / 2, (w - sw) / 2 + sw, (h - sh) / 2 + sh};
    case 1:
        return {0, 0, sw, sh};
    case 2:
        return {w - sw, 0, w, sh};
    case 3:
        return {0, h - sh, sw, h};
    default:
        return {w - sw, h - sh, w, h};
    }
}

// The new picture grows from `box(progress)` over the old one; the boxes grow, so only the box changes.
template <class BoxAt> void Grow(int p, int prev, const TView& from, const TView& to, Px* out, BoxAt box) {
    const TBox r = box(p);
    ScaledOver(from, to, r, prev >= 0 ? r : TBox{0, 0, to.W, to.H}, out);
}

void RenderStretch(const TStyleDef& d, int p, int prev, const TView& from, const TView& to, Px* out) {
    const int w = to.W, h = to.H;
    Grow(p, prev, from, to, out, [&](int q) -> TBox {
        const int sw = Part(w, q), sh = Part(h, q);
        switch (d.A) {
        case 0:
            return {(w - sw) / 2, 0, (w - sw) / 2 + sw, h};
        case 1:
            return {0, (h - sh) / 2, w, (h - sh) / 2 + sh};
        case 2:
            return {0, 0, sw, h};
        case 3:
            return {w - sw, 0, w, h};
        case 4:
            return {0, 0, w, sh};
        default:
            return {0, h - sh, w, h};
        }
    });
}

void RenderZoom(const TStyleDef& d, int p, int prev, const TView& from, const TView& to, Px* out) {
    const int w = to.W, h = to.H;
    if (d.A == 5) {
        // The old picture shrinks into the centre over the new one: what it left since the last
        // frame and what it covers now change.
        const auto box = [&](int q) { return Anchored(0, w, h, w - Part(w, q), h - Part(h, q)); };
        ScaledOver(to, from, box(p), prev >= 0 ? box(prev) : TBox{0, 0, w, h}, out);
        return;
    }
    Grow(p, prev, from, to, out, [&](int q) { return Anchored(d.A, w, h, Part(w, q), Part(h, q)); });
}

void RenderSqueeze(const TStyleDef& d, int p, const TView& from, const TView& to, Px* out) {
    const int w = to.W, h = to.H;
    static thread_local std::vector<int> a, b;
    if (d.A == 1) {
        // The new picture squeezed into the top rows, the old one into the rest.
        const int s = Part(h, p);
        ScaleMap(s, h, a);
        ScaleMap(h - s, h, b);
        for (int y = 0; y < h; ++y) {
            const Px* src = y < s ? to.Row(a[std::size_t(y)]) : from.Row(b[std::size_t(y - s)]);
            std::memcpy(out + std::size_t(y) * w, src, std::size_t(w) * sizeof(Px));
        }
        return;
    }
    const int s = Part(w, p);
    ScaleMap(s, w, a);
    ScaleMap(w - s, w, b);
    for (int y = 0; y < h; ++y) {
        Px* row = out + std::size_t(y) * w;
        const Px* t = to.Row(y);
        const Px* f = from.Row(y);
        for (int x = 0; x < s; ++x)
            row[x] = t[a[std::size_t(x)]];
        for (int x = s; x < w; ++x)
            row[x] = f[b[std::size_t(x - s)]];
    }
}

// ---- blends ----------------------------------------------------------------------------------

// out = (a * (128 - k) + b * k + 64) / 128 per byte, for k in 1..127, where b is a second image or,
// with ConstB, one pixel repeated. Seven-bit weights let the x86 kernels multiply and add byte
// pairs in one instruction; every kernel computes exactly this, so frames are the same everywhere.
inline std::uint8_t LerpByte(unsigned a, unsigned b, unsigned k) {
    return std::uint8_t((a * (128 - k) + b * k + 64) >> 7);
}

template <bool ConstB>
void LerpScalar(std::uint8_t* out, const std::uint8_t* a, const std::uint8_t* b, std::size_t from,
                std::size_t n, int k) {
    for (std::size_t i = from; i < n; ++i)
        out[i] = LerpByte(a[i], ConstB ? b[i % 4] : b[i], unsigned(k));
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
template <bool ConstB>
__attribute__((target("avx2"))) void LerpAvx2(std::uint8_t* out, const std::uint8_t* a, const std::uint8_t* b,
                                              std::size_t n, int k) {
    const __m256i weights = _mm256_set1_epi16(short((k << 8) | (128 - k)));
    const __m256i half = _mm256_set1_epi16(64);
    __m256i cb = _mm256_setzero_si256();
    if constexpr (ConstB) {
        std::uint32_t c;
        std::memcpy(&c, b, 4);
        cb = _mm256_set1_epi32(int(c));
    }
    std::size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        const __m256i va = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i));
        const __m256i vb = ConstB ? cb : _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
        __m256i lo = _mm256_maddubs_epi16(_mm256_unpacklo_epi8(va, vb), weights);
        __m256i hi = _mm256_maddubs_epi16(_mm256_unpackhi_epi8(va, vb), weights);
        lo = _mm256_srli_epi16(_mm256_add_epi16(lo, half), 7);
        hi = _mm256_srli_epi16(_mm256_add_epi16(hi, half), 7);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_packus_epi16(lo, hi));
    }
    LerpScalar<ConstB>(out, a, b, i, n, k);
}

template <bool ConstB>
__attribute__((target("ssse3"))) void LerpSsse3(std::uint8_t* out, const std::uint8_t* a,
                                                const std::uint8_t* b, std::size_t n, int k) {
    const __m128i weights = _mm_set1_epi16(short((k << 8) | (128 - k)));
    const __m128i half = _mm_set1_epi16(64);
    __m128i cb = _mm_setzero_si128();
    if constexpr (ConstB) {
        std::uint32_t c;
        std::memcpy(&c, b, 4);
        cb = _mm_set1_epi32(int(c));
    }
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        const __m128i vb = ConstB ? cb : _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        __m128i lo = _mm_maddubs_epi16(_mm_unpacklo_epi8(va, vb), weights);
        __m128i hi = _mm_maddubs_epi16(_mm_unpackhi_epi8(va, vb), weights);
        lo = _mm_srli_epi16(_mm_add_epi16(lo, half), 7);
        hi = _mm_srli_epi16(_mm_add_epi16(hi, half), 7);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
    }
    LerpScalar<ConstB>(out, a, b, i, n, k);
}
#endif

template <bool ConstB>
void Lerp(std::uint8_t* out, const std::uint8_t* a, const std::uint8_t* b, std::size_t n, int k) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    if (GKernels >= 2) return LerpAvx2<ConstB>(out, a, b, n, k);
    if (GKernels == 1) return LerpSsse3<ConstB>(out, a, b, n, k);
#endif
    LerpScalar<ConstB>(out, a, b, 0, n, k);
}

// The weight of the second image at `part` of `whole`, on the kernels' scale 0..128.
inline int Weight(int part, int whole) {
    return int(std::lround(128.0 * part / whole));
}

// a blended towards b (or towards the one pixel `colour`) with weight k of 0..128.
void Blend(const Px* a, const Px* b, Px colour, int k, std::size_t pixels, Px* out) {
    if (k <= 0) {
        std::memcpy(out, a, pixels * sizeof(Px));
    } else if (k >= 128) {
        if (b)
            std::memcpy(out, b, pixels * sizeof(Px));
        else
            std::fill(out, out + pixels, colour);
    } else if (b) {
        Lerp<false>(reinterpret_cast<std::uint8_t*>(out), reinterpret_cast<const std::uint8_t*>(a),
                    reinterpret_cast<const std::uint8_t*>(b), pixels * sizeof(Px), k);
    } else {
        Lerp<true>(reinterpret_cast<std::uint8_t*>(out), reinterpret_cast<const std::uint8_t*>(a),
                   reinterpret_cast<const std::uint8_t*>(&colour), pixels * sizeof(Px), k);
    }
}

void RenderCrossFade(int p, const TView& from, const TView& to, Px* out) {
    Blend(from.Bits, to.Bits, 0, Weight(p, 100), std::size_t(to.W) * to.H, out);
}

void RenderFadeThrough(const TStyleDef& d, int p, const TView& from, const TView& to, Px* out) {
    // Opaque black or white, premultiplied.
    const Px colour = d.A ? 0xFFFFFFFFu : 0xFF000000u;
    const std::size_t n = std::size_t(to.W) * to.H;
    if (p <= 50)
        Blend(from.Bits, nullptr, colour, Weight(p, 50), n, out);
    else
        Blend(to.Bits, nullptr, colour, 128 - Weight(p - 50, 50), n, out);
}

// `img` in square blocks of side b, each the colour of its centre.
void Pixelate(const TView& img, int b, Px* out) {
    const int w = img.W, h = img.H;
    if (b <= 1) {
        std::memcpy(out, img.Bits, std::size_t(w) * h * sizeof(Px));
        return;
    }
    for (int y0 = 0; y0 < h; y0 += b) {
        const int y1 = std::min(h, y0 + b);
        const Px* src = img.Row(std::min(h - 1, y0 + (y1 - y0) / 2));
        Px* first = out + std::size_t(y0) * w;
        for (int x0 = 0; x0 < w; x0 += b) {
            const int x1 = std::min(w, x0 + b);
            std::fill(first + x0, first + x1, src[std::min(w - 1, x0 + (x1 - x0) / 2)]);
        }
        for (int y = y0 + 1; y < y1; ++y)
            std::memcpy(out + std::size_t(y) * w, first, std::size_t(w) * sizeof(Px));
    }
}

void RenderMosaic(const TStyleDef& d, int p, const TView& from, const TView& to, Px* out) {
    const int coarsest = std::max(2, std::min(to.W, to.H) / 12);
    if (d.A == 0) {
        // The old picture coarsens to the middle, the new one resolves from there.
        if (p < 50)
            Pixelate(from, 1 + int(std::lround((coarsest - 1) * p / 50.0)), out);
        else
            Pixelate(to, 1 + int(std::lround((coarsest - 1) * (100 - p) / 50.0)), out);
    } else {
        if (p == 0)
            Pixelate(from, 1, out);
        else
            Pixelate(to, 1 + int(std::lround((coarsest - 1) * (100 - p) / 99.0)), out);
    }
}

void RenderFull(const TStyleDef& d, int p, int prev, const TView& from, const TView& to, Px* out) {
    switch (d.Family) {
    case F::Slide:
        RenderSlide(d, p, prev, from, to, out);
        break;
    case F::Push:
        RenderPush(d, p, from, to, out);
        break;
    case F::Uncover:
        RenderUncover(d, p, prev, from, to, out);
        break;
    case F::Split:
        RenderSplit(d, p, from, to, out);
        break;
    case F::Stretch:
        RenderStretch(d, p, prev, from, to, out);
        break;
    case F::Zoom:
        RenderZoom(d, p, prev, from, to, out);
        break;
    case F::Squeeze:
        RenderSqueeze(d, p, from, to, out);
        break;
    case F::CrossFade:
        RenderCrossFade(p, from, to, out);
        break;
    case F::FadeThrough:
        RenderFadeThrough(d, p, from, to, out);
        break;
    case F::Mosaic:
        RenderMosaic(d, p, from, to, out);
        break;
    default:
        break;
    }
}

} // namespace

int LimitKernels(int level) {
    GKernels = std::clamp(level, 0, DetectKernels());
    return GKernels;
}

const TStyleDef& StyleDef(int style) {
    return kStyles[(style >= 0 && style <= MaxStyle) ? style : 0];
}

bool IsMaskFamily(TFamily family) {
    return family <= TFamily::Interlace;
}

std::vector<std::uint8_t> MaskLevels(int style, int width, int height) {
    if (width <= 0 || height <= 0) return {};
    return BuildLevels(StyleDef(style), width, height);
}

TTransitionRenderer::TTransitionRenderer() = default;
TTransitionRenderer::~TTransitionRenderer() = default;

void TTransitionRenderer::Reset() {
    FFrame = QImage();
    FStyle = FProgress = -1;
}

const QImage& TTransitionRenderer::Render(int style, int progress, const QImage& from, const QImage& to) {
    if (style < 0 || style > MaxStyle) style = 0;
    progress = std::clamp(progress, 0, 100);
    const QSize size = from.size();
    const int w = size.width(), h = size.height();
    if (w <= 0 || h <= 0 || to.size() != size) {
        // Not a pair this renderer can draw between: show the target as it is.
        FFrame = to;
        FStyle = -1;
        return FFrame;
    }
    const auto usable = [](const QImage& img) {
        return img.format() == QImage::Format_ARGB32_Premultiplied && img.bytesPerLine() == img.width() * 4;
    };
    if (!usable(from) || !usable(to)) {
        // Rows must be contiguous: runs of the level maps span row ends.
        const QImage f = from.convertToFormat(QImage::Format_ARGB32_Premultiplied).copy();
        const QImage t = to.convertToFormat(QImage::Format_ARGB32_Premultiplied).copy();
        return Render(style, progress, f, t);
    }
    if (FFrame.size() != size || FFrame.format() != QImage::Format_ARGB32_Premultiplied) {
        FFrame = QImage(size, QImage::Format_ARGB32_Premultiplied);
        FStyle = -1;
    }
    const bool sameRun = FStyle == style && FFromKey == from.cacheKey() && FToKey == to.cacheKey();
    if (sameRun && FProgress == progress) return FFrame;

    Px* out = reinterpret_cast<Px*>(FFrame.bits());
    const auto* f = reinterpret_cast<const Px*>(from.constBits());
    const auto* t = reinterpret_cast<const Px*>(to.constBits());
    const TStyleDef& d = kStyles[style];
    if (IsMaskFamily(d.Family)) {
        if (progress == 0) {
            std::memcpy(out, f, std::size_t(w) * h * sizeof(Px));
        } else {
            const auto map = RunMap(style, w, h);
            if (sameRun && progress > FProgress) {
                ApplyLevels(*map, FProgress, progress, t, out);
            } else {
                std::memcpy(out, f, std::size_t(w) * h * sizeof(Px));
                ApplyLevels(*map, 0, progress, t, out);
            }
        }
    } else if (progress == 0 || progress == 100) {
        std::memcpy(out, progress == 0 ? f : t, std::size_t(w) * h * sizeof(Px));
    } else {
        // Motion styles whose still picture stays put rewrite only what moved since the last frame.
        const int prev = sameRun && progress > FProgress ? FProgress : -1;
        RenderFull(d, progress, prev, TView{f, w, h}, TView{t, w, h}, out);
    }
    FStyle = style;
    FProgress = progress;
    FFromKey = from.cacheKey();
    FToKey = to.cacheKey();
    return FFrame;
}

QImage RenderTransition(int style, int progress, const QImage& from, const QImage& to) {
    TTransitionRenderer renderer;
    return renderer.Render(style, progress, from, to);
}

} // namespace picshow
