#pragma once
// The transition styles of the picture control: a table from style number to a family and its
// parameters, and a renderer that draws one frame of a style between two images. The table is
// transitiontable.cpp; the mask families' level maps transitionmasks.cpp; the motion and blend
// families transitionmotion.cpp; the vector kernels transitionkernels.cpp; the renderer
// transitions.cpp.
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

constexpr int KMaxStyle = 122;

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

// Each family's parameters, named. A style's row sets its family's member and leaves the others
// at their defaults (transitiontable.cpp holds one row per style).

// Where a motion starts: the side the new picture comes from (wipes, slides, pushes), or the side
// the old one moves away from (uncovers).
enum class TDir : std::uint8_t { Left, Right, Top, Bottom, TopLeft, BottomRight, TopRight, BottomLeft };
struct TMove {
    TDir From = TDir::Left;
};

// Barn doors: the line the doors part along (Vertical: they open sideways) and which way they move.
enum class TDoorLine : std::uint8_t { Vertical, Horizontal, Diagonal, OtherDiagonal };
struct TBarnDoor {
    TDoorLine Line = TDoorLine::Vertical;
    bool Close = false;
};

// Blinds: the slats' direction, their number, and how neighbouring slats open.
enum class TSlats : std::uint8_t { Rows, Columns, DiagonalDown, DiagonalUp };
enum class TSlatOrder : std::uint8_t { Alike, Alternate, FromMiddle };
struct TBlinds {
    TSlats Slats = TSlats::Rows;
    int Count = 1;
    TSlatOrder Order = TSlatOrder::Alike;
};

// Which way a cell or a squeeze is swept.
enum class TSweep : std::uint8_t { Across, Down };
struct TChecker {
    int Cell = 32; // pixels
    TSweep Sweep = TSweep::Across;
};

// Blocks in shuffled order; a side of 0 is the whole side of the picture (lines, columns, bands).
struct TRandomBlocks {
    int Width = 1, Height = 1;
    int Seed = 0;
};

enum class TBarKind : std::uint8_t { ColumnsFalling, RowsRunning };
struct TRandomBars {
    TBarKind Kind = TBarKind::ColumnsFalling;
    int Width = 1; // pixels per bar
    int Seed = 0;
};

enum class TIrisShape : std::uint8_t {
    Circle,
    Ellipse,
    Diamond,
    Square,
    Rectangle,
    Cross,
    Star,
    CornerCircles,
    TopLeftCircle,
    BottomRightCircle,
};
struct TIris {
    TIrisShape Shape = TIrisShape::Circle;
    bool Inward = false;
};

enum class TTileShape : std::uint8_t { Circle, Diamond, Square };
struct TTiledIris {
    TTileShape Shape = TTileShape::Circle;
    int Cell = 64;         // pixels
    bool Sweeping = false; // later cells along the diagonal start later
};

struct TClock {
    int StartDegrees = 0; // clockwise from twelve o'clock
    bool Backwards = false;
    int Sectors = 1; // hands sweeping at once; 0: one hand each way from the start
};

enum class TFanOrigin : std::uint8_t { Top, Bottom, Left, Right, TopLeft, TopRight, BottomLeft, BottomRight };
struct TFan {
    TFanOrigin Origin = TFanOrigin::Top;
    bool Opening = false; // from the middle of the fan outwards instead of one sweep
};

enum class TSpiralKind : std::uint8_t { In, Out, SnakeAcross, SnakeDown, SwirlOut, SwirlIn };
struct TSpiral {
    TSpiralKind Kind = TSpiralKind::In;
    int Count = 1; // blocks along the shorter side, or a swirl's turns
};

enum class TInterlaceKind : std::uint8_t { Lines, TopAndBottom, LeftAndRight };
struct TInterlace {
    TInterlaceKind Kind = TInterlaceKind::Lines;
};

// Halves of the new picture enter, or halves of the old one part.
enum class TSplitKind : std::uint8_t { EnterFromSides, EnterFromTopAndBottom, PartSideways, PartUpAndDown };
struct TSplit {
    TSplitKind Kind = TSplitKind::EnterFromSides;
};

enum class TStretchKind : std::uint8_t { Across, Down, FromLeft, FromRight, FromTop, FromBottom };
struct TStretch {
    TStretchKind Kind = TStretchKind::Across;
};

enum class TAnchor : std::uint8_t { Centre, TopLeft, TopRight, BottomLeft, BottomRight };
struct TZoom {
    TAnchor From = TAnchor::Centre;
    bool ShrinkAway = false; // the old picture shrinks into the centre instead
};

struct TSqueeze {
    TSweep Along = TSweep::Across;
};

enum class TFadeColour : std::uint8_t { Black, White };
struct TFadeThrough {
    TFadeColour Through = TFadeColour::Black;
};

enum class TMosaicKind : std::uint8_t { Through, Resolving };
struct TMosaic {
    TMosaicKind Kind = TMosaicKind::Through;
};

struct TStyleDef {
    TFamily Family;
    const char* Name = "";
    TMove Wipe{};
    TBarnDoor BarnDoor{};
    TBlinds Blinds{};
    TChecker Checker{};
    TRandomBlocks RandomBlocks{};
    TRandomBars RandomBars{};
    TIris Iris{};
    TTiledIris TiledIris{};
    TClock Clock{};
    TFan Fan{};
    TSpiral Spiral{};
    TInterlace Interlace{};
    TMove Slide{};
    TMove Push{};
    TMove Uncover{};
    TSplit Split{};
    TStretch Stretch{};
    TZoom Zoom{};
    TSqueeze Squeeze{};
    TFadeThrough FadeThrough{};
    TMosaic Mosaic{};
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
