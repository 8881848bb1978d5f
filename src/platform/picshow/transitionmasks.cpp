// The mask families' level maps (each pixel gets the progress 1..100 at which it shows the new
// picture) and their run maps, which frames copy from.
#include "platform/picshow/transitionparts.h"

#include <cstring>
#include <numbers>

namespace picshow::detail {
namespace {

// Turns a mask style into one level byte per pixel, then sorts stretches of equal level so that a
// frame copies only the pixels that turn between two progress values. BuildLevels picks a filler
// by family; each filler works out a fraction t for a pixel and passes it through ToLevel.
// BuildRunMap groups the resulting levels into runs, RunMap keeps recent maps in a shared list,
// and ApplyLevels copies one slice of runs into the frame. The levels must exist before the runs,
// and a frame must already hold the earlier levels when the next slice is applied.
constexpr double KPi = std::numbers::pi;

// t in [0, 1] to the progress at which the pixel turns: 1..100.
inline std::uint8_t ToLevel(double t) {
    // Truncation plus one puts t = 0 at level 1 and t = 0.5 at 51; t = 1 would give 101, which the
    // clamp brings back to 100. The clamp also absorbs small rounding errors outside [0, 1]. Level
    // 0 is never produced.
    const int level = int(t * 100.0) + 1;
    return std::uint8_t(std::clamp(level, 1, 100));
}

// Deterministic pseudo-random numbers (splitmix64), the same on every platform.
struct TRandom {
    std::uint64_t State;
    explicit TRandom(std::uint64_t seed) : State(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    // Each call advances State, so the numbers depend on the order of the calls as well as on the
    // seed.
    std::uint64_t Next() {
        std::uint64_t z = (State += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Keeps the top 53 bits, as many as a double holds exactly, and scales them by 2^-53, so the
    // result lies in [0, 1) and never reaches 1.
    double Unit() { return double(Next() >> 11) * (1.0 / 9007199254740992.0); }
    // n must not be zero. ShuffledRanks only asks with n of 2 or more.
    std::uint64_t Below(std::uint64_t n) { return Next() % n; }
};

// Rank of each of n items in a shuffled order.
std::vector<std::uint32_t> ShuffledRanks(std::size_t n, std::uint64_t seed) {
    std::vector<std::uint32_t> ranks(n);
    for (std::size_t i = 0; i < n; ++i)
        ranks[i] = std::uint32_t(i);
    TRandom rnd(seed);
    // Fisher-Yates shuffle: position i - 1 swaps with a random position at or below it. Only swaps
    // happen, so each rank from 0 to n - 1 still occurs exactly once. With no items or one item
    // nothing is drawn.
    for (std::size_t i = n; i > 1; --i)
        std::swap(ranks[i - 1], ranks[rnd.Below(i)]);
    return ranks;
}

// Fills the level map from t(u, v) of the pixel centres, u and v in (0, 1).
template <class Fn> void FillUnit(int w, int h, Levels& out, Fn t) {
    // The map must already hold w * h bytes, since rows are written straight through its data
    // pointer. With w = 4 the centres give u = 0.125, 0.375, 0.625 and 0.875.
    for (int y = 0; y < h; ++y) {
        const double v = (y + 0.5) / h;
        std::uint8_t* row = out.data() + std::size_t(y) * w;
        for (int x = 0; x < w; ++x)
            row[x] = ToLevel(t((x + 0.5) / w, v));
    }
}

// Fills the level map from a distance d(x, y) of the pixel centres, normalised by its maximum.
template <class Fn> void FillNormalised(int w, int h, Levels& out, bool inward, Fn d) {
    // Two passes are needed: the maximum is known only once every distance has been computed.
    // Callers may therefore pass distances in any unit, as a constant factor cancels out.
    std::vector<float> dist(std::size_t(w) * h);
    float maxd = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float v = float(d(x + 0.5, y + 0.5));
            dist[std::size_t(y) * w + x] = v;
            maxd = std::max(maxd, v);
        }
    // The maximum is zero when, for example, a one-pixel picture has its only centre on the iris
    // centre. Dividing by 1 instead gives t = 0 there.
    if (maxd <= 0) maxd = 1;
    // Just above the maximum, so the farthest pixel turns at the last frame, not before it.
    const double scale = 1.0 / (double(maxd) * 1.0001);
    for (std::size_t i = 0; i < dist.size(); ++i) {
        const double t = dist[i] * scale;
        // Inward reverses the order: the farthest pixel has t of about 0.9999 and gets level 1
        // instead of 100.
        out[i] = ToLevel(inward ? 1.0 - t : t);
    }
}

// t is smallest at the side or corner named by dir, so the new picture appears there first. The
// diagonal cases add two fractions and halve the sum to stay within 0..1: for TopRight, u = 1 and
// v = 0 gives 0, and the opposite corner gives 1.
double WipeT(TDir dir, double u, double v) {
    switch (dir) {
    case TDir::Left:
        return u;
    case TDir::Right:
        return 1 - u;
    case TDir::Top:
        return v;
    case TDir::Bottom:
        return 1 - v;
    case TDir::TopLeft:
        return (u + v) / 2;
    case TDir::BottomRight:
        return 1 - (u + v) / 2;
    case TDir::TopRight:
        return (1 - u + v) / 2;
    default:
        return (u + 1 - v) / 2; // BottomLeft
    }
}

void WipeLevels(const TStyleDef& d, int w, int h, Levels& out) {
    FillUnit(w, h, out, [&](double u, double v) { return WipeT(d.Wipe.From, u, v); });
}

void BarnDoorLevels(const TStyleDef& d, int w, int h, Levels& out) {
    // t is 0 on the door line and grows to 1 at the edges or corners farthest from it, so the
    // picture opens from the line outwards. Close turns this round, and the line itself changes
    // last.
    FillUnit(w, h, out, [&](double u, double v) {
        double t;
        switch (d.BarnDoor.Line) {
        case TDoorLine::Vertical:
            t = std::abs(u - 0.5) * 2;
            break;
        case TDoorLine::Horizontal:
            t = std::abs(v - 0.5) * 2;
            break;
        case TDoorLine::Diagonal:
            t = std::abs(u - v);
            break;
        default:
            t = std::abs(u + v - 1);
            break;
        }
        return d.BarnDoor.Close ? 1 - t : t;
    });
}

void BlindsLevels(const TStyleDef& d, int w, int h, Levels& out) {
    const int count = std::max(1, d.Blinds.Count);
    FillUnit(w, h, out, [&](double u, double v) {
        double pos;
        switch (d.Blinds.Slats) {
        case TSlats::Rows:
            pos = v;
            break;
        case TSlats::Columns:
            pos = u;
            break;
        case TSlats::DiagonalDown:
            pos = (u + v) / 2;
            break;
        default:
            pos = (1 - u + v) / 2;
            break;
        }
        // The whole part of f is the slat and the fraction is the place within it: with 5 slats,
        // pos = 0.5 gives f = 2.5, so slat 2 at 0.5. All slats run through the full range of
        // levels at the same time.
        const double f = pos * count;
        const int slat = int(f);
        double fr = f - slat;
        // Odd slats run the opposite way, so neighbouring slats meet or part at their common edge.
        if (d.Blinds.Order == TSlatOrder::Alternate && (slat & 1)) fr = 1 - fr;
        // The fraction becomes the distance from the slat's middle, 0 there and 1 at both edges.
        if (d.Blinds.Order == TSlatOrder::FromMiddle) fr = std::abs(fr - 0.5) * 2;
        return fr;
    });
}

void CheckerLevels(const TStyleDef& d, int w, int h, Levels& out) {
    // A small picture still gets at least two cells each way, so both halves of the pattern show.
    const int c = std::max(2, std::min(d.Checker.Cell, std::min(w, h) / 2));
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = out.data() + std::size_t(y) * w;
        for (int x = 0; x < w; ++x) {
            // Cells of even parity take levels 1..50 and odd ones 51..100, so the second half of
            // the board starts when the first is complete. With c = 10, the last column of an even
            // cell has f = 0.95, t = 0.475 and level 48; in an odd cell it gets 98.
            const int parity = ((x / c) + (y / c)) & 1;
            const double f = ((d.Checker.Sweep == TSweep::Down ? y % c : x % c) + 0.5) / c;
            row[x] = ToLevel((f + parity) / 2);
        }
    }
}

void RandomBlockLevels(const TStyleDef& d, int w, int h, Levels& out) {
    // Blocks shrink on small pictures so that there are always a few dozen of them.
    const int cap = std::max(1, std::min(w, h) / 6);
    const TRandomBlocks& b = d.RandomBlocks;
    // A width or height of zero or less means the full extent of the picture, which turns the
    // blocks into strips. Only positive sizes are capped.
    const int bw = b.Width > 0 ? std::min(b.Width, cap) : w, bh = b.Height > 0 ? std::min(b.Height, cap) : h;
    // Rounds up so that a partial block at the right or bottom edge has its own rank: w = 100 and
    // bw = 16 give 7 columns, the last 4 pixels wide.
    const int nx = (w + bw - 1) / bw, ny = (h + bh - 1) / bh;
    const std::size_t n = std::size_t(nx) * ny;
    const auto ranks = ShuffledRanks(n, std::uint64_t(b.Seed));
    std::vector<std::uint8_t> rowLevels(static_cast<std::size_t>(w));
    for (int y = 0; y < h; ++y) {
        const int by = y / bh;
        // All rows of a block row are alike, so the levels are worked out at its first row and
        // copied for the others. Row 0 always fills the buffer before its first use.
        if (y % bh == 0 || bh == 1)
            for (int x = 0; x < w; ++x)
                rowLevels[x] = ToLevel((ranks[std::size_t(by) * nx + x / bw] + 0.5) / double(n));
        std::memcpy(out.data() + std::size_t(y) * w, rowLevels.data(), std::size_t(w));
    }
}

void RandomBarLevels(const TStyleDef& d, int w, int h, Levels& out) {
    const bool falling = d.RandomBars.Kind == TBarKind::ColumnsFalling;
    const int bar = std::max(1, d.RandomBars.Width);
    const int lines = falling ? w : h;
    // Rounded up, so the last, possibly narrower, bar has a start value too.
    std::vector<double> start((lines + bar - 1) / bar);
    TRandom rnd(std::uint64_t(d.RandomBars.Seed));
    for (double& s : start)
        s = rnd.Unit();
    // Every bar takes 0.6 of the progress to cross the picture and is delayed by up to 0.4. A bar
    // with start 0.5 runs from t = 0.2 to 0.8, and the sum cannot pass 1.
    FillUnit(w, h, out, [&](double u, double v) {
        const double pos = falling ? v : u;
        // Undoes FillUnit's scaling: u * w is about x + 0.5, so truncation gives back x despite
        // rounding.
        const int line = falling ? int(u * w) : int(v * h);
        return 0.6 * pos + 0.4 * start[std::size_t(line / bar)];
    });
}

// Maps need a hundredth of a turn, not the library's last bit: these are several times faster.
inline double Dist(double x, double y) {
    return std::sqrt(x * x + y * y);
}

// a brought into [0, period).
inline double Wrap(double a, double period) {
    // Rounding down also handles negative angles: -90 degrees with a period of 360 has floor -1
    // and becomes 270.
    a -= period * std::floor(a / period);
    // A tiny negative a can round up to exactly period after the addition; returning 0 keeps the
    // range half-open.
    return a >= period ? 0 : a;
}

// atan2 to within about 1e-5 radians.
inline double FastAtan2(double y, double x) {
    const double ax = std::abs(x), ay = std::abs(y);
    const double hi = std::max(ax, ay), lo = std::min(ax, ay);
    // Both arguments are zero at the very centre; this avoids 0 / 0.
    if (hi == 0) return 0;
    // Dividing the smaller by the larger keeps a in 0..1, the range the polynomial is meant for.
    // The steps after it reflect the result into the right octant, and their order matters. For x
    // = -1, y = 1 the polynomial gives about 0.785, and the x < 0 step makes it about 2.356.
    const double a = lo / hi, s = a * a;
    double r = ((((0.0208351 * s - 0.085133) * s + 0.180141) * s - 0.3302995) * s + 0.999866) * a;
    if (ay > ax) r = KPi / 2 - r;
    if (x < 0) r = KPi - r;
    return y < 0 ? -r : r;
}

// Radius of a five-pointed star (outer radius 1) in the direction a, from a table over half a
// point (the star is symmetric about each point and each notch).
double StarRadius(double a) {
    constexpr double inner = 0.45;
    constexpr double sector = 2 * KPi / 5;
    constexpr int steps = 2048;
    // Built on the first call and only read afterwards. It has steps + 1 entries because both
    // ends, the point and the notch, can be looked up.
    static const std::vector<float> table = [] {
        std::vector<float> t(steps + 1);
        // The edge from the outer point (1, 0) to the inner point at half a sector.
        const double px = inner * std::cos(sector / 2), py = inner * std::sin(sector / 2);
        const double ex = px - 1, ey = py;
        for (int i = 0; i <= steps; ++i) {
            const double s = sector / 2 * i / steps;
            // Crossing both sides of the ray equation with e removes k and leaves r = ey / det.
            const double dx = std::cos(s), dy = std::sin(s);
            // Where the ray meets the edge: r*d = (1, 0) + k*e.
            const double det = dx * ey - dy * ex;
            t[std::size_t(i)] = float(det != 0 ? ey / det : 1);
        }
        return t;
    }();
    // Folds any angle into half a sector of 36 degrees: 100 degrees becomes 28, while 50 lies past
    // the notch and is mirrored to 22. The index below therefore stays within 0..steps.
    double s = a - sector * std::floor(a / sector);
    if (s > sector / 2) s = sector - s;
    return table[std::size_t(std::lround(s / (sector / 2) * steps))];
}

void IrisLevels(const TStyleDef& d, int w, int h, Levels& out) {
    const double cx = w / 2.0, cy = h / 2.0;
    const bool inward = d.Iris.Inward;
    switch (d.Iris.Shape) {
    case TIrisShape::Circle:
        FillNormalised(w, h, out, inward, [&](double x, double y) { return Dist(x - cx, y - cy); });
        break;
    case TIrisShape::Ellipse:
        // Dividing by w and h makes the shape follow the picture's proportions, whereas Circle and
        // Square measure plain pixels and keep their shape in a wide picture.
        FillNormalised(w, h, out, inward,
                       [&](double x, double y) { return Dist((x - cx) / w, (y - cy) / h); });
        break;
    case TIrisShape::Diamond:
        FillNormalised(w, h, out, inward,
                       [&](double x, double y) { return std::abs(x - cx) / w + std::abs(y - cy) / h; });
        break;
    case TIrisShape::Square:
        FillNormalised(w, h, out, inward,
                       [&](double x, double y) { return std::max(std::abs(x - cx), std::abs(y - cy)); });
        break;
    case TIrisShape::Rectangle:
        FillNormalised(w, h, out, inward, [&](double x, double y) {
            return std::max(std::abs(x - cx) / w, std::abs(y - cy) / h);
        });
        break;
    case TIrisShape::Cross:
        FillNormalised(w, h, out, inward, [&](double x, double y) {
            // The smaller of the two distances is low near either centre line, so the arms of the
            // cross appear first and the corners last.
            return std::min(std::abs(x - cx) / w, std::abs(y - cy) / h);
        });
        break;
    case TIrisShape::Star:
        FillNormalised(w, h, out, inward, [&](double x, double y) {
            // The result is the size of the star whose outline passes through the pixel. A pixel
            // 45 away in the direction of a notch, where the radius is 0.45, counts as 100, the
            // same as a pixel 100 away at a point.
            const double dx = x - cx, dy = y - cy;
            // The top point upwards.
            return Dist(dx, dy) / StarRadius(FastAtan2(dx, -dy));
        });
        break;
    case TIrisShape::CornerCircles:
        FillNormalised(w, h, out, inward, [&](double x, double y) {
            // Distance to the nearest of the four corners, so four circles grow at once and the
            // middle of the picture turns last.
            const double a = std::min(Dist(x, y), Dist(w - x, y));
            const double b = std::min(Dist(x, h - y), Dist(w - x, h - y));
            return std::min(a, b);
        });
        break;
    case TIrisShape::TopLeftCircle:
        FillNormalised(w, h, out, inward, [&](double x, double y) { return Dist(x, y); });
        break;
    default:
        FillNormalised(w, h, out, inward,
                       [&](double x, double y) { return Dist(w - x, h - y); }); // BottomRightCircle
        break;
    }
}

void TiledIrisLevels(const TStyleDef& d, int w, int h, Levels& out) {
    const TTileShape shape = d.TiledIris.Shape;
    const int c = std::max(4, d.TiledIris.Cell);
    const double half = c / 2.0;
    // The distance from a cell's centre to its corner in the measure the shape uses, so that t
    // covers 0..1 within one cell.
    const double maxd = shape == TTileShape::Circle    ? half * std::sqrt(2.0)
                        : shape == TTileShape::Diamond ? 2 * half
                                                       : half;
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = out.data() + std::size_t(y) * w;
        const double dy = std::abs((y % c) + 0.5 - half);
        for (int x = 0; x < w; ++x) {
            const double dx = std::abs((x % c) + 0.5 - half);
            const double dist = shape == TTileShape::Circle    ? Dist(dx, dy)
                                : shape == TTileShape::Diamond ? dx + dy
                                                               : std::max(dx, dy);
            double t = std::min(1.0, dist / maxd);
            if (d.TiledIris.Sweeping) {
                // Later cells along the diagonal start later.
                const int cellStart = (x / c) * c + (y / c) * c;
                const double sweep = cellStart / double(w + h);
                t = 0.6 * t + 0.4 * sweep;
            }
            row[x] = ToLevel(t);
        }
    }
}

// Clockwise angle from twelve o'clock, 0..2pi, of (dx, dy) in screen coordinates.
inline double ClockAngle(double dx, double dy) {
    // Swapping the arguments and negating dy, as y grows downwards, puts zero at the top and runs
    // clockwise: (1, 0) gives a quarter turn. The left half comes out negative and is moved up by
    // a full turn.
    double a = FastAtan2(dx, -dy);
    return a < 0 ? a + 2 * KPi : a;
}

void ClockLevels(const TStyleDef& d, int w, int h, Levels& out) {
    const double cx = w / 2.0, cy = h / 2.0;
    const double start = d.Clock.StartDegrees * KPi / 180;
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = out.data() + std::size_t(y) * w;
        for (int x = 0; x < w; ++x) {
            double a = Wrap(ClockAngle(x + 0.5 - cx, y + 0.5 - cy) - start, 2 * KPi);
            // Mirrors the angle. The outer Wrap keeps the start direction at 0, which would
            // otherwise become a full turn and change last.
            if (d.Clock.Backwards) a = Wrap(2 * KPi - a, 2 * KPi);
            double t;
            // With no sectors two hands leave the start direction both ways and meet opposite it:
            // a = 270 degrees folds to 90 and gives t = 0.5.
            if (d.Clock.Sectors == 0) {
                t = (a > KPi ? 2 * KPi - a : a) / KPi;
            } else {
                // Each sector has its own hand, all moving together: with 4 sectors, 135 degrees
                // gives f = 1.5, halfway through the second.
                const double f = a * d.Clock.Sectors / (2 * KPi);
                t = f - std::floor(f);
            }
            row[x] = ToLevel(t);
        }
    }
}

void FanLevels(const TStyleDef& d, int w, int h, Levels& out) {
    struct Origin {
        // (ox, oy) is the pivot as a fraction of the picture, (sx, sy) the direction of angle zero
        // along an edge, and (nx, ny) the perpendicular pointing into the picture. range is the
        // angle the picture fills: half a turn from the middle of an edge, a quarter from a
        // corner.
        double ox, oy, sx, sy, nx, ny, range;
    };
    // In the order of TFanOrigin.
    const Origin origins[] = {
        {0.5, 0, 1, 0, 0, 1, KPi},    {0.5, 1, -1, 0, 0, -1, KPi},   {0, 0.5, 0, -1, 1, 0, KPi},
        {1, 0.5, 0, 1, -1, 0, KPi},   {0, 0, 1, 0, 0, 1, KPi / 2},   {1, 0, 0, 1, -1, 0, KPi / 2},
        {0, 1, 0, -1, 1, 0, KPi / 2}, {1, 1, -1, 0, 0, -1, KPi / 2},
    };
    const Origin& o = origins[std::clamp(int(d.Fan.Origin), 0, 7)];
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = out.data() + std::size_t(y) * w;
        for (int x = 0; x < w; ++x) {
            const double dx = x + 0.5 - o.ox * w, dy = y + 0.5 - o.oy * h;
            // Measures the angle in the pivot's own axes, so one formula serves all eight origins.
            // For the first one, the pixel straight below the pivot has phi of a quarter turn and
            // t = 0.5.
            const double phi = FastAtan2(dx * o.nx + dy * o.ny, dx * o.sx + dy * o.sy);
            double t = std::clamp(phi / o.range, 0.0, 1.0);
            // Two blades leave the middle of the fan and reach its two edges together.
            if (d.Fan.Opening) t = std::abs(t - 0.5) * 2;
            row[x] = ToLevel(t);
        }
    }
}

// Blocks of a grid in the order of a clockwise spiral from the outside in.
std::vector<std::uint32_t> SpiralOrder(int nx, int ny) {
    // Numbers one ring per pass and then shrinks the bounds. A 3 by 3 grid becomes 0 1 2, 7 8 3, 6
    // 5 4 from the top row down.
    std::vector<std::uint32_t> order(std::size_t(nx) * ny);
    int left = 0, top = 0, right = nx - 1, bottom = ny - 1;
    std::uint32_t k = 0;
    while (left <= right && top <= bottom) {
        for (int x = left; x <= right; ++x)
            order[std::size_t(top) * nx + x] = k++;
        for (int y = top + 1; y <= bottom; ++y)
            order[std::size_t(y) * nx + right] = k++;
        // In a ring of a single row the way back would renumber blocks already done and push k
        // past the block count.
        if (top < bottom)
            for (int x = right - 1; x >= left; --x)
                order[std::size_t(bottom) * nx + x] = k++;
        // The same guard for a ring of a single column.
        if (left < right)
            for (int y = bottom - 1; y > top; --y)
                order[std::size_t(y) * nx + left] = k++;
        ++left, ++top, --right, --bottom;
    }
    return order;
}

void SpiralLevels(const TStyleDef& d, int w, int h, Levels& out) {
    const TSpiralKind kind = d.Spiral.Kind;
    if (kind == TSpiralKind::SwirlOut || kind == TSpiralKind::SwirlIn) {
        const double cx = w / 2.0, cy = h / 2.0, rmax = Dist(cx, cy);
        const double turns = std::max(1, d.Spiral.Count);
        FillUnit(w, h, out, [&](double u, double v) {
            const double dx = u * w - cx, dy = v * h - cy;
            // A full turn of the angle counts as much as one turn's share of the radius, which
            // bends the lines of equal t into a spiral. Dividing by turns + 1 keeps t within 0..1:
            // with 3 turns, a pixel halfway out at three o'clock gives (1.5 + 0.25) / 4 = 0.4375,
            // level 44.
            const double t = (Dist(dx, dy) / rmax * turns + ClockAngle(dx, dy) / (2 * KPi)) / (turns + 1);
            return kind == TSpiralKind::SwirlOut ? t : 1 - t;
        });
        return;
    }
    // Count blocks along the shorter side, whatever the size.
    const int b = std::max(1, std::min(w, h) / std::max(1, d.Spiral.Count));
    const int nx = (w + b - 1) / b, ny = (h + b - 1) / b;
    const std::size_t n = std::size_t(nx) * ny;
    std::vector<std::uint32_t> order;
    if (kind == TSpiralKind::In || kind == TSpiralKind::Out) {
        order = SpiralOrder(nx, ny);
        // Reversing the ranks makes the same path run from the centre outwards.
        if (kind == TSpiralKind::Out)
            for (auto& k : order)
                k = std::uint32_t(n - 1 - k);
    } else {
        order.resize(n);
        for (int by = 0; by < ny; ++by)
            for (int bx = 0; bx < nx; ++bx) {
                // Every second row runs backwards so that the path continues into the neighbouring
                // block: with nx = 4, the first block of row 1 has rank 4 + 3 = 7. The other kind
                // does the same by columns.
                const std::size_t k = kind == TSpiralKind::SnakeAcross
                                          ? std::size_t(by) * nx + ((by & 1) ? nx - 1 - bx : bx)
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
            switch (d.Interlace.Kind) {
            case TInterlaceKind::Lines:
                // Even rows fill from the top during the first half and odd rows during the
                // second: at v = 0.5 they get levels 26 and 76.
                t = (v + (y & 1)) / 2;
                break;
            case TInterlaceKind::TopAndBottom:
                // Even rows fill downwards while odd rows fill upwards, so the two sets pass each
                // other in the middle.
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

} // namespace

Levels BuildLevels(const TStyleDef& d, int w, int h) {
    // The fillers write through this buffer without resizing it, so it needs its full size here.
    // The initial 1 remains for families that have no filler.
    Levels out(std::size_t(w) * h, 1);
    using F = TFamily;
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

// A counting sort: the first scan counts the runs of each level, the running sum turns the counts
// into start positions, and the second scan places each run. Both scans must cut the runs by the
// same rule, or the runs would not fit the slots counted for them.
std::shared_ptr<const TRunMap> BuildRunMap(int style, int w, int h) {
    const Levels levels = BuildLevels(StyleDef(style), w, h);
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
        // The runs of level l occupy LevelStart[l] up to, not including, LevelStart[l + 1]. With 3
        // runs at level 1 and 5 at level 2, the starts for levels 1, 2 and 3 are 0, 3 and 8.
        map->LevelStart[l] = total;
        total += count[l];
    }
    // One entry past the last level, so that level 100 has an end like the others.
    map->LevelStart[101] = total;
    map->Runs.resize(total);
    // A working copy to advance while placing, as LevelStart itself must keep the starts. Runs
    // within a level stay in ascending offset order.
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
    // Kept with the most recently used map first, so the one dropped from the end is the one
    // unused for longest.
    static std::vector<std::shared_ptr<const TRunMap>> cache;
    for (std::size_t i = 0; i < cache.size(); ++i) {
        auto& m = cache[i];
        if (m->Style == style && m->W == w && m->H == h) {
            // Copied before the erase, because m refers to the slot being erased.
            auto found = m;
            cache.erase(cache.begin() + std::ptrdiff_t(i));
            cache.insert(cache.begin(), found);
            return found;
        }
    }
    auto map = BuildRunMap(style, w, h);
    cache.insert(cache.begin(), map);
    // Only the cache's own reference goes; a caller still holding the dropped map can keep using
    // it.
    if (cache.size() > 4) cache.pop_back();
    return map;
}

// Copies the pixels of `to` whose level lies in (from, upto].
void ApplyLevels(const TRunMap& map, int from, int upto, const Px* to, Px* out) {
    // Adding 1 skips the level already shown: from = 10 and upto = 13 select levels 11, 12 and 13.
    // from may be -1 and upto at most 100. from must not exceed upto, as the loop stops only when
    // the two pointers are equal; equal values copy nothing.
    const TRun* begin = map.Runs.data() + map.LevelStart[std::size_t(from) + 1];
    const TRun* end = map.Runs.data() + map.LevelStart[std::size_t(upto) + 1];
    for (const TRun* r = begin; r != end; ++r) {
        // Styles that alternate by column give many runs of one pixel, for which a plain
        // assignment spares the call.
        if (r->Length == 1)
            out[r->Offset] = to[r->Offset];
        else
            std::memcpy(out + r->Offset, to + r->Offset, std::size_t(r->Length) * sizeof(Px));
    }
}

} // namespace picshow::detail
