// The renderer: a frame of a style between two pictures, from the last frame where it can.
#include "platform/picshow/transitionparts.h"

#include <cstring>

namespace picshow {

using detail::Px;
using detail::TView;

// Out-of-range styles fall back to row 0 through StyleDef. The result holds one byte per pixel, so
// the offset of pixel (x, y) is y * width + x. A width or height of zero or less yields an empty
// vector before any map is built.
std::vector<std::uint8_t> MaskLevels(int style, int width, int height) {
    if (width <= 0 || height <= 0) return {};
    return detail::BuildLevels(StyleDef(style), width, height);
}

TTransitionRenderer::TTransitionRenderer() = default;
TTransitionRenderer::~TTransitionRenderer() = default;

// FStyle = -1 alone is enough to force a full redraw, since Render only ever compares it with
// numbers from 0 up; the old picture keys may therefore stay. A reference obtained earlier from
// Render or Frame now sees a null image.
void TTransitionRenderer::Reset() {
    FFrame = QImage();
    FStyle = FProgress = -1;
}

// Returns a reference to the renderer's own frame, which the next Render or Reset changes. A
// caller that wants to keep a frame takes a QImage copy; bits() below then detaches, so that copy
// keeps its pixels.
const QImage& TTransitionRenderer::Render(int style, int progress, const QImage& from, const QImage& to) {
    // Normalised before anything is compared or stored, so FStyle holds the number really drawn:
    // style 500 is remembered as 0, and a following call with 0 continues the same run.
    if (style < 0 || style > KMaxStyle) style = 0;
    progress = std::clamp(progress, 0, 100);
    const QSize size = from.size();
    const int w = size.width(), h = size.height();
    if (w <= 0 || h <= 0 || to.size() != size) {
        // Not a pair this renderer can draw between: show the target as it is.
        FFrame = to;
        // FFrame now shares the pixels of `to` and holds no drawn progress, so the next drawable
        // pair must start from a full frame.
        FStyle = -1;
        return FFrame;
    }
    // The drawing code treats a picture as one array of w * h 32-bit pixels, so a row may carry no
    // padding: at width 100, bytesPerLine must be exactly 400.
    const auto usable = [](const QImage& img) {
        return img.format() == QImage::Format_ARGB32_Premultiplied && img.bytesPerLine() == img.width() * 4;
    };
    // convertToFormat hands back a picture already in the right format with its stride unchanged,
    // so copy() is what packs the rows. The packed pair passes this test, so the recursion goes
    // one level deep. The copies have new cache keys on every call, so such pictures are redrawn
    // in full each frame.
    if (!usable(from) || !usable(to)) {
        // Rows must be contiguous: runs of the level maps span row ends.
        const QImage f = from.convertToFormat(QImage::Format_ARGB32_Premultiplied).copy();
        const QImage t = to.convertToFormat(QImage::Format_ARGB32_Premultiplied).copy();
        return Render(style, progress, f, t);
    }
    // A new QImage has undefined pixels, so FStyle is cleared to rule out adding changes to it.
    if (FFrame.size() != size || FFrame.format() != QImage::Format_ARGB32_Premultiplied) {
        FFrame = QImage(size, QImage::Format_ARGB32_Premultiplied);
        FStyle = -1;
    }
    // True when the frame already shows this style between these two pictures. cacheKey changes
    // when a picture's pixels are modified, so an edited picture starts a new run even in the same
    // QImage object.
    const bool sameRun = FStyle == style && FFromKey == from.cacheKey() && FToKey == to.cacheKey();
    if (sameRun && FProgress == progress) return FFrame;

    // bits() detaches the frame if its pixels are shared, for instance with a `to` that was shown
    // as it is, so drawing never writes into a caller's picture. The sources are read through
    // constBits, which neither copies them nor alters their cache keys.
    Px* out = reinterpret_cast<Px*>(FFrame.bits());
    const auto* f = reinterpret_cast<const Px*>(from.constBits());
    const auto* t = reinterpret_cast<const Px*>(to.constBits());
    const TStyleDef& d = StyleDef(style);
    if (IsMaskFamily(d.Family)) {
        if (progress == 0) {
            std::memcpy(out, f, std::size_t(w) * h * sizeof(Px));
        } else {
            // Held as a shared pointer for the whole draw, so the map stays alive even if the
            // cache lets go of it.
            const auto map = detail::RunMap(style, w, h);
            if (sameRun && progress > FProgress) {
                // Adds just the levels in between: going from 40 to 45 copies the pixels of levels
                // 41..45 and leaves the rest of the frame alone.
                detail::ApplyLevels(*map, FProgress, progress, t, out);
            } else {
                // A new run or a step backwards cannot be made by adding pixels, because turned
                // ones would have to show `from` again. So the old picture is laid down first and
                // levels 1..progress are copied over it.
                std::memcpy(out, f, std::size_t(w) * h * sizeof(Px));
                detail::ApplyLevels(*map, 0, progress, t, out);
            }
        }
    } else if (progress == 0 || progress == 100) {
        // The end points are plain copies, which makes them exact and keeps RenderMoving within
        // its range of 1..99.
        std::memcpy(out, progress == 0 ? f : t, std::size_t(w) * h * sizeof(Px));
    } else {
        // Motion styles whose still picture stays put rewrite only what moved since the last frame.
        const int prev = sameRun && progress > FProgress ? FProgress : -1;
        // Going from 25 to 30 passes 25 as `prev`; going back from 30 to 25, or changing style or
        // picture, passes -1, since the frame then holds nothing to build on.
        detail::RenderMoving(d, progress, prev, TView{f, w, h}, TView{t, w, h}, out);
    }
    // Recorded only after drawing, because the branches above still need the previous progress.
    FStyle = style;
    FProgress = progress;
    FFromKey = from.cacheKey();
    FToKey = to.cacheKey();
    return FFrame;
}

// A fresh renderer has no earlier frame, so nothing is reused between calls. The returned QImage
// shares the frame's pixels by reference count and so outlives the local renderer.
QImage RenderTransition(int style, int progress, const QImage& from, const QImage& to) {
    TTransitionRenderer renderer;
    return renderer.Render(style, progress, from, to);
}

} // namespace picshow
