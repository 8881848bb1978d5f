#pragma once
// What the transition files share: the pixel views the renderer hands to the families, the mask
// families' run maps, the motion and blend families' frame, and the vector kernels.
#include "platform/picshow/transitions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace picshow::detail {

using Px = std::uint32_t;
using Levels = std::vector<std::uint8_t>;

struct TView {
    const Px* Bits;
    int W, H;
    const Px* Row(int y) const { return Bits + std::size_t(y) * W; }
};

// `progress` percent of `total`, rounded.
inline int Part(int total, int progress) {
    return int(std::lround(double(total) * progress / 100.0));
}

// ---- mask families (transitionmasks.cpp)

// The level map of a mask style: per pixel the progress 1..100 at which it turns.
Levels BuildLevels(const TStyleDef& d, int w, int h);

// A level map as runs of equal level, grouped by level, so a frame copies whole runs.
struct TRun {
    std::uint32_t Offset, Length;
};
struct TRunMap {
    int Style, W, H;
    std::array<std::uint32_t, 102> LevelStart{}; // runs of level L: [LevelStart[L], LevelStart[L+1])
    std::vector<TRun> Runs;
};
// The run map of a style at a size, from a small cache of the last few.
std::shared_ptr<const TRunMap> RunMap(int style, int w, int h);
// Copies the pixels of `to` whose level lies in (from, upto].
void ApplyLevels(const TRunMap& map, int from, int upto, const Px* to, Px* out);

// ---- motion and blend families (transitionmotion.cpp)

// Draws frame `p` (1..99) of a motion or blend style. `prev` is the progress the frame already
// shows for this style and these pictures, or -1.
void RenderMoving(const TStyleDef& d, int p, int prev, const TView& from, const TView& to, Px* out);

// ---- vector kernels (transitionkernels.cpp)

// A line scaled down (or copied) by nearest neighbour: dst[i] = src[Xs[i]]. Groups of eight
// whose sources lie within 32 pixels are picked by vector permutes instead of one load each.
struct TLineScale {
    std::vector<int> Xs;
    std::vector<int> GroupBase; // first source of each group of eight, -1 where the group is done singly
    std::vector<std::array<int, 8>> GroupIndex;
    int SourceWidth = 0;
    bool Narrow = false; // every group within 16 pixels: two vectors suffice

    void Set(int n, int total);
};
void ScaleLine(Px* dst, const Px* src, const TLineScale& m);

// a blended towards b (or, with b null, towards the one pixel `colour`) with weight k of 0..128.
void Blend(const Px* a, const Px* b, Px colour, int k, std::size_t pixels, Px* out);

} // namespace picshow::detail
