#pragma once
// The transition styles of the picture control: a table from style number to a family and its
// parameters, and a renderer that draws one frame of a style between two images.
//
// Mask families reveal pixels once and for all: each pixel gets a level 1..100 when the style's
// map is built, and shows the new image from that progress on. The maps are kept as row runs per
// level, so a frame only copies the runs that the progress since the last frame has reached.
// Motion and blend families redraw the frame from both images with row copies and fixed-point
// arithmetic. Every style shows `from` exactly at progress 0 and `to` exactly at 100.
#include <QImage>
#include <QString>
#include <cstdint>
#include <memory>

namespace picshow {

constexpr int MaxStyle = 122;

enum class TFamily : std::uint8_t {
    // mask families
    Instant,
    Wipe,
    BarnDoor,
    Blinds,
    Checker,
    RandomBlocks,
    RandomBars,
    Iris,
    TiledIris,
    Clock,
    Fan,
    Spiral,
    Interlace,
    // motion families
    Slide,
    Push,
    Uncover,
    Split,
    Stretch,
    Zoom,
    Squeeze,
    // blend families
    CrossFade,
    FadeThrough,
    Mosaic,
};

struct TStyleDef {
    TFamily Family;
    int A = 0, B = 0, C = 0; // the family's parameters
    const char* Name = "";
};

// The row of `style` (out-of-range numbers give style 0's row).
const TStyleDef& StyleDef(int style);
bool IsMaskFamily(TFamily family);

// Draws frames of a transition into a frame of its own. Rendering the same style forwards between
// the same two images only adds what changed since the last frame.
class TTransitionRenderer {
public:
    TTransitionRenderer();
    ~TTransitionRenderer();
    // `from` and `to` have the same size and format ARGB32_Premultiplied; progress is 0..100.
    const QImage& Render(int style, int progress, const QImage& from, const QImage& to);
    const QImage& Frame() const { return FFrame; }
    // Forgets the frame (frees its memory).
    void Reset();

private:
    QImage FFrame;
    int FStyle = -1;
    int FProgress = -1;
    qint64 FFromKey = 0;
    qint64 FToKey = 0;
};

// One frame, drawn from scratch.
QImage RenderTransition(int style, int progress, const QImage& from, const QImage& to);

// Uses vector kernels up to `level` (2 AVX2, 1 SSSE3, 0 plain code), as far as the processor has
// them; returns the level in use. Every level draws the same frames; tests run each.
int LimitKernels(int level);

// The level map of a mask style at a size (1..100 per pixel, row-major), for tests and tools.
std::vector<std::uint8_t> MaskLevels(int style, int width, int height);

} // namespace picshow
