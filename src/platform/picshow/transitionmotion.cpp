// The motion families (the pictures move, grow or squeeze) and the blend families (they mix), drawn
// from both pictures with row copies; the frames that follow only rewrite what changed.
#include "platform/picshow/transitionparts.h"

#include <cstring>

namespace picshow::detail {
namespace {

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
void EntryOffset(TDir dir, int w, int h, int progress, int& ox, int& oy) {
    const int rx = w - Part(w, progress), ry = h - Part(h, progress);
    ox = oy = 0;
    switch (dir) {
    case TDir::Left:
        ox = -rx;
        break;
    case TDir::Right:
        ox = rx;
        break;
    case TDir::Top:
        oy = -ry;
        break;
    case TDir::Bottom:
        oy = ry;
        break;
    case TDir::TopLeft:
        ox = -rx, oy = -ry;
        break;
    case TDir::BottomRight:
        ox = rx, oy = ry;
        break;
    case TDir::TopRight:
        ox = rx, oy = -ry;
        break;
    default:
        ox = -rx, oy = ry;
        break; // BottomLeft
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
    EntryOffset(d.Slide.From, w, h, p, ox, oy);
    // The old picture stands still and the new one covers more at every frame: only its part changes.
    const TBox dirty = prev >= 0 ? Covered(ox, oy, w, h) : TBox{0, 0, w, h};
    PlaceOver(from, 0, 0, to, ox, oy, out, w, dirty);
}

void RenderPush(const TStyleDef& d, int p, const TView& from, const TView& to, Px* out) {
    int ox, oy;
    EntryOffset(d.Push.From, to.W, to.H, p, ox, oy);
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
    EntryOffset(d.Uncover.From, w, h, 100 - p, ox, oy);
    TBox dirty{0, 0, w, h};
    if (prev >= 0) {
        int px, py;
        EntryOffset(d.Uncover.From, w, h, 100 - prev, px, py);
        dirty = Covered(-px, -py, w, h);
    }
    PlaceOver(to, 0, 0, from, -ox, -oy, out, w, dirty);
}

void RenderSplit(const TStyleDef& d, int p, const TView& from, const TView& to, Px* out) {
    const int w = to.W, h = to.H;
    const TSplitKind kind = d.Split.Kind;
    const bool across = kind == TSplitKind::EnterFromSides || kind == TSplitKind::PartSideways;
    const bool newEnters = kind == TSplitKind::EnterFromSides || kind == TSplitKind::EnterFromTopAndBottom;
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

// The rectangle of size (sw, sh) at an anchor of the frame.
TBox Anchored(TAnchor anchor, int w, int h, int sw, int sh) {
    switch (anchor) {
    case TAnchor::Centre:
        return {(w - sw) / 2, (h - sh) / 2, (w - sw) / 2 + sw, (h - sh) / 2 + sh};
    case TAnchor::TopLeft:
        return {0, 0, sw, sh};
    case TAnchor::TopRight:
        return {w - sw, 0, w, sh};
    case TAnchor::BottomLeft:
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
        switch (d.Stretch.Kind) {
        case TStretchKind::Across:
            return {(w - sw) / 2, 0, (w - sw) / 2 + sw, h};
        case TStretchKind::Down:
            return {0, (h - sh) / 2, w, (h - sh) / 2 + sh};
        case TStretchKind::FromLeft:
            return {0, 0, sw, h};
        case TStretchKind::FromRight:
            return {w - sw, 0, w, h};
        case TStretchKind::FromTop:
            return {0, 0, w, sh};
        default:
            return {0, h - sh, w, h};
        }
    });
}

void RenderZoom(const TStyleDef& d, int p, int prev, const TView& from, const TView& to, Px* out) {
    const int w = to.W, h = to.H;
    if (d.Zoom.ShrinkAway) {
        // The old picture shrinks into the centre over the new one: what it left since the last
        // frame and what it covers now change.
        const auto box = [&](int q) {
            return Anchored(TAnchor::Centre, w, h, w - Part(w, q), h - Part(h, q));
        };
        ScaledOver(to, from, box(p), prev >= 0 ? box(prev) : TBox{0, 0, w, h}, out);
        return;
    }
    Grow(p, prev, from, to, out, [&](int q) { return Anchored(d.Zoom.From, w, h, Part(w, q), Part(h, q)); });
}

void RenderSqueeze(const TStyleDef& d, int p, const TView& from, const TView& to, Px* out) {
    const int w = to.W, h = to.H;
    static thread_local std::vector<int> a, b;
    if (d.Squeeze.Along == TSweep::Down) {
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

// The weight of the second image at `part` of `whole`, on the kernels' scale 0..128.
inline int Weight(int part, int whole) {
    return int(std::lround(128.0 * part / whole));
}

void RenderCrossFade(int p, const TView& from, const TView& to, Px* out) {
    Blend(from.Bits, to.Bits, 0, Weight(p, 100), std::size_t(to.W) * to.H, out);
}

void RenderFadeThrough(const TStyleDef& d, int p, const TView& from, const TView& to, Px* out) {
    // Opaque black or white, premultiplied.
    const Px colour = d.FadeThrough.Through == TFadeColour::White ? 0xFFFFFFFFu : 0xFF000000u;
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
    if (d.Mosaic.Kind == TMosaicKind::Through) {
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

} // namespace

void RenderMoving(const TStyleDef& d, int p, int prev, const TView& from, const TView& to, Px* out) {
    using F = TFamily;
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

} // namespace picshow::detail
