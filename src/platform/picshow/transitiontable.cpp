// The transition styles, one row per style number: its family, its name and its family's
// parameters (see transitions.h for what each parameter means).
#include "platform/picshow/transitions.h"

#include <iterator>

namespace picshow {
namespace {

using F = TFamily;
// A row's position is its style number, so a row inserted in the middle renumbers every style
// after it; a new style goes at the end, together with a higher KMaxStyle. Designated initialisers
// must follow the order in which the struct declares its members. A bare value such as
// {TDir::Left} sets the first member only. Wipe, slide and push parameters give the side the new
// picture comes from, while names may give the direction of travel: style 1, "wipe right", has
// From = Left. Rows 0..91 are mask styles and 92..122 motion or blend styles.
constexpr TStyleDef KStyles[] = {
    {.Family = F::Instant, .Name = "instant"},
    // 1..8 wipes
    {.Family = F::Wipe, .Name = "wipe right", .Wipe = {TDir::Left}},
    {.Family = F::Wipe, .Name = "wipe left", .Wipe = {TDir::Right}},
    {.Family = F::Wipe, .Name = "wipe down", .Wipe = {TDir::Top}},
    {.Family = F::Wipe, .Name = "wipe up", .Wipe = {TDir::Bottom}},
    {.Family = F::Wipe, .Name = "wipe down right", .Wipe = {TDir::TopLeft}},
    {.Family = F::Wipe, .Name = "wipe up left", .Wipe = {TDir::BottomRight}},
    {.Family = F::Wipe, .Name = "wipe down left", .Wipe = {TDir::TopRight}},
    {.Family = F::Wipe, .Name = "wipe up right", .Wipe = {TDir::BottomLeft}},
    // 9..16 barn doors
    {.Family = F::BarnDoor, .Name = "doors open sideways", .BarnDoor = {TDoorLine::Vertical}},
    {.Family = F::BarnDoor,
     .Name = "doors close sideways",
     .BarnDoor = {.Line = TDoorLine::Vertical, .Close = true}},
    {.Family = F::BarnDoor, .Name = "doors open up and down", .BarnDoor = {TDoorLine::Horizontal}},
    {.Family = F::BarnDoor,
     .Name = "doors close up and down",
     .BarnDoor = {.Line = TDoorLine::Horizontal, .Close = true}},
    {.Family = F::BarnDoor, .Name = "diagonal doors open", .BarnDoor = {TDoorLine::Diagonal}},
    {.Family = F::BarnDoor,
     .Name = "diagonal doors close",
     .BarnDoor = {.Line = TDoorLine::Diagonal, .Close = true}},
    {.Family = F::BarnDoor, .Name = "other diagonal doors open", .BarnDoor = {TDoorLine::OtherDiagonal}},
    {.Family = F::BarnDoor,
     .Name = "other diagonal doors close",
     .BarnDoor = {.Line = TDoorLine::OtherDiagonal, .Close = true}},
    // 17..28 blinds
    {.Family = F::Blinds, .Name = "4 horizontal blinds", .Blinds = {.Slats = TSlats::Rows, .Count = 4}},
    {.Family = F::Blinds, .Name = "8 horizontal blinds", .Blinds = {.Slats = TSlats::Rows, .Count = 8}},
    {.Family = F::Blinds, .Name = "16 horizontal blinds", .Blinds = {.Slats = TSlats::Rows, .Count = 16}},
    {.Family = F::Blinds, .Name = "32 horizontal blinds", .Blinds = {.Slats = TSlats::Rows, .Count = 32}},
    {.Family = F::Blinds, .Name = "4 vertical blinds", .Blinds = {.Slats = TSlats::Columns, .Count = 4}},
    {.Family = F::Blinds, .Name = "8 vertical blinds", .Blinds = {.Slats = TSlats::Columns, .Count = 8}},
    {.Family = F::Blinds, .Name = "16 vertical blinds", .Blinds = {.Slats = TSlats::Columns, .Count = 16}},
    {.Family = F::Blinds, .Name = "32 vertical blinds", .Blinds = {.Slats = TSlats::Columns, .Count = 32}},
    {.Family = F::Blinds,
     .Name = "alternating horizontal blinds",
     .Blinds = {.Slats = TSlats::Rows, .Count = 10, .Order = TSlatOrder::Alternate}},
    {.Family = F::Blinds,
     .Name = "alternating vertical blinds",
     .Blinds = {.Slats = TSlats::Columns, .Count = 10, .Order = TSlatOrder::Alternate}},
    {.Family = F::Blinds,
     .Name = "diagonal blinds down",
     .Blinds = {.Slats = TSlats::DiagonalDown, .Count = 12}},
    {.Family = F::Blinds, .Name = "diagonal blinds up", .Blinds = {.Slats = TSlats::DiagonalUp, .Count = 12}},
    // 29..32 checkerboards
    {.Family = F::Checker, .Name = "checkerboard across", .Checker = {.Cell = 32, .Sweep = TSweep::Across}},
    {.Family = F::Checker, .Name = "checkerboard down", .Checker = {.Cell = 32, .Sweep = TSweep::Down}},
    {.Family = F::Checker,
     .Name = "large checkerboard across",
     .Checker = {.Cell = 64, .Sweep = TSweep::Across}},
    {.Family = F::Checker, .Name = "large checkerboard down", .Checker = {.Cell = 64, .Sweep = TSweep::Down}},
    // 33..43 random blocks, dissolves, random bars
    {.Family = F::RandomBlocks,
     .Name = "random blocks 8",
     .RandomBlocks = {.Width = 8, .Height = 8, .Seed = 1}},
    {.Family = F::RandomBlocks,
     .Name = "random blocks 16",
     .RandomBlocks = {.Width = 16, .Height = 16, .Seed = 2}},
    {.Family = F::RandomBlocks,
     .Name = "random blocks 32",
     .RandomBlocks = {.Width = 32, .Height = 32, .Seed = 3}},
    {.Family = F::RandomBlocks,
     .Name = "random blocks 64",
     .RandomBlocks = {.Width = 64, .Height = 64, .Seed = 4}},
    {.Family = F::RandomBlocks, .Name = "dissolve", .RandomBlocks = {.Width = 1, .Height = 1, .Seed = 5}},
    {.Family = F::RandomBlocks,
     .Name = "coarse dissolve",
     .RandomBlocks = {.Width = 2, .Height = 2, .Seed = 6}},
    {.Family = F::RandomBlocks, .Name = "random lines", .RandomBlocks = {.Width = 0, .Height = 1, .Seed = 7}},
    {.Family = F::RandomBlocks,
     .Name = "random columns",
     .RandomBlocks = {.Width = 1, .Height = 0, .Seed = 8}},
    {.Family = F::RandomBlocks, .Name = "random bands", .RandomBlocks = {.Width = 0, .Height = 8, .Seed = 9}},
    {.Family = F::RandomBars,
     .Name = "falling bars",
     .RandomBars = {.Kind = TBarKind::ColumnsFalling, .Width = 8, .Seed = 10}},
    {.Family = F::RandomBars,
     .Name = "running bars",
     .RandomBars = {.Kind = TBarKind::RowsRunning, .Width = 8, .Seed = 11}},
    // 44..61 irises
    {.Family = F::Iris, .Name = "circle out", .Iris = {TIrisShape::Circle}},
    {.Family = F::Iris, .Name = "circle in", .Iris = {.Shape = TIrisShape::Circle, .Inward = true}},
    {.Family = F::Iris, .Name = "ellipse out", .Iris = {TIrisShape::Ellipse}},
    {.Family = F::Iris, .Name = "ellipse in", .Iris = {.Shape = TIrisShape::Ellipse, .Inward = true}},
    {.Family = F::Iris, .Name = "diamond out", .Iris = {TIrisShape::Diamond}},
    {.Family = F::Iris, .Name = "diamond in", .Iris = {.Shape = TIrisShape::Diamond, .Inward = true}},
    {.Family = F::Iris, .Name = "square out", .Iris = {TIrisShape::Square}},
    {.Family = F::Iris, .Name = "square in", .Iris = {.Shape = TIrisShape::Square, .Inward = true}},
    {.Family = F::Iris, .Name = "rectangle out", .Iris = {TIrisShape::Rectangle}},
    {.Family = F::Iris, .Name = "rectangle in", .Iris = {.Shape = TIrisShape::Rectangle, .Inward = true}},
    {.Family = F::Iris, .Name = "cross out", .Iris = {TIrisShape::Cross}},
    {.Family = F::Iris, .Name = "cross in", .Iris = {.Shape = TIrisShape::Cross, .Inward = true}},
    {.Family = F::Iris, .Name = "star out", .Iris = {TIrisShape::Star}},
    {.Family = F::Iris, .Name = "star in", .Iris = {.Shape = TIrisShape::Star, .Inward = true}},
    {.Family = F::Iris, .Name = "circles from the corners", .Iris = {TIrisShape::CornerCircles}},
    {.Family = F::Iris,
     .Name = "circles into the corners",
     .Iris = {.Shape = TIrisShape::CornerCircles, .Inward = true}},
    {.Family = F::Iris, .Name = "circle from the top left corner", .Iris = {TIrisShape::TopLeftCircle}},
    {.Family = F::Iris,
     .Name = "circle from the bottom right corner",
     .Iris = {TIrisShape::BottomRightCircle}},
    // 62..64 tiled irises
    {.Family = F::TiledIris, .Name = "circles", .TiledIris = {.Shape = TTileShape::Circle, .Cell = 64}},
    {.Family = F::TiledIris,
     .Name = "sweeping diamonds",
     .TiledIris = {.Shape = TTileShape::Diamond, .Cell = 64, .Sweeping = true}},
    {.Family = F::TiledIris,
     .Name = "sweeping squares",
     .TiledIris = {.Shape = TTileShape::Square, .Cell = 48, .Sweeping = true}},
    // 65..73 clocks
    {.Family = F::Clock, .Name = "clock", .Clock = {.Sectors = 1}},
    {.Family = F::Clock, .Name = "clock backwards", .Clock = {.Backwards = true, .Sectors = 1}},
    {.Family = F::Clock, .Name = "clock from three", .Clock = {.StartDegrees = 90, .Sectors = 1}},
    {.Family = F::Clock, .Name = "clock from six", .Clock = {.StartDegrees = 180, .Sectors = 1}},
    {.Family = F::Clock,
     .Name = "clock backwards from nine",
     .Clock = {.StartDegrees = 270, .Backwards = true, .Sectors = 1}},
    {.Family = F::Clock, .Name = "two hands", .Clock = {.Sectors = 2}},
    {.Family = F::Clock, .Name = "pinwheel", .Clock = {.Sectors = 4}},
    {.Family = F::Clock, .Name = "eight spokes", .Clock = {.Sectors = 8}},
    {.Family = F::Clock, .Name = "clock both ways", .Clock = {.Sectors = 0}},
    // 74..82 fans
    {.Family = F::Fan, .Name = "fan from the top", .Fan = {TFanOrigin::Top}},
    {.Family = F::Fan, .Name = "fan from the bottom", .Fan = {TFanOrigin::Bottom}},
    {.Family = F::Fan, .Name = "fan from the left", .Fan = {TFanOrigin::Left}},
    {.Family = F::Fan, .Name = "fan from the right", .Fan = {TFanOrigin::Right}},
    {.Family = F::Fan, .Name = "fan from the top left corner", .Fan = {TFanOrigin::TopLeft}},
    {.Family = F::Fan, .Name = "fan from the top right corner", .Fan = {TFanOrigin::TopRight}},
    {.Family = F::Fan, .Name = "fan from the bottom left corner", .Fan = {TFanOrigin::BottomLeft}},
    {.Family = F::Fan, .Name = "fan from the bottom right corner", .Fan = {TFanOrigin::BottomRight}},
    {.Family = F::Fan,
     .Name = "fan opening from the bottom",
     .Fan = {.Origin = TFanOrigin::Bottom, .Opening = true}},
    // 83..88 spirals and snakes
    {.Family = F::Spiral, .Name = "spiral in", .Spiral = {.Kind = TSpiralKind::In, .Count = 10}},
    {.Family = F::Spiral, .Name = "spiral out", .Spiral = {.Kind = TSpiralKind::Out, .Count = 10}},
    {.Family = F::Spiral, .Name = "snake across", .Spiral = {.Kind = TSpiralKind::SnakeAcross, .Count = 6}},
    {.Family = F::Spiral, .Name = "snake down", .Spiral = {.Kind = TSpiralKind::SnakeDown, .Count = 5}},
    {.Family = F::Spiral, .Name = "swirl out", .Spiral = {.Kind = TSpiralKind::SwirlOut, .Count = 3}},
    {.Family = F::Spiral, .Name = "swirl in", .Spiral = {.Kind = TSpiralKind::SwirlIn, .Count = 3}},
    // 89..91 interlaced lines
    {.Family = F::Interlace, .Name = "interlaced lines", .Interlace = {TInterlaceKind::Lines}},
    {.Family = F::Interlace,
     .Name = "lines from top and bottom",
     .Interlace = {TInterlaceKind::TopAndBottom}},
    {.Family = F::Interlace,
     .Name = "columns from left and right",
     .Interlace = {TInterlaceKind::LeftAndRight}},
    // 92..99 slides
    {.Family = F::Slide, .Name = "slide in from the left", .Slide = {TDir::Left}},
    {.Family = F::Slide, .Name = "slide in from the right", .Slide = {TDir::Right}},
    {.Family = F::Slide, .Name = "slide in from the top", .Slide = {TDir::Top}},
    {.Family = F::Slide, .Name = "slide in from the bottom", .Slide = {TDir::Bottom}},
    {.Family = F::Slide, .Name = "slide in from the top left", .Slide = {TDir::TopLeft}},
    {.Family = F::Slide, .Name = "slide in from the bottom right", .Slide = {TDir::BottomRight}},
    {.Family = F::Slide, .Name = "slide in from the top right", .Slide = {TDir::TopRight}},
    {.Family = F::Slide, .Name = "slide in from the bottom left", .Slide = {TDir::BottomLeft}},
    // 100..103 pushes
    {.Family = F::Push, .Name = "push right", .Push = {TDir::Left}},
    {.Family = F::Push, .Name = "push left", .Push = {TDir::Right}},
    {.Family = F::Push, .Name = "push down", .Push = {TDir::Top}},
    {.Family = F::Push, .Name = "push up", .Push = {TDir::Bottom}},
    // 104..107 uncovers
    {.Family = F::Uncover, .Name = "uncover to the right", .Uncover = {TDir::Left}},
    {.Family = F::Uncover, .Name = "uncover to the left", .Uncover = {TDir::Right}},
    {.Family = F::Uncover, .Name = "uncover downwards", .Uncover = {TDir::Top}},
    {.Family = F::Uncover, .Name = "uncover upwards", .Uncover = {TDir::Bottom}},
    // 108..109 splits
    {.Family = F::Split, .Name = "halves slide in from the sides", .Split = {TSplitKind::EnterFromSides}},
    {.Family = F::Split, .Name = "old halves part up and down", .Split = {TSplitKind::PartUpAndDown}},
    // 110..113 stretches
    {.Family = F::Stretch, .Name = "stretch across from the centre", .Stretch = {TStretchKind::Across}},
    {.Family = F::Stretch, .Name = "stretch down from the centre", .Stretch = {TStretchKind::Down}},
    {.Family = F::Stretch, .Name = "stretch from the left edge", .Stretch = {TStretchKind::FromLeft}},
    {.Family = F::Stretch, .Name = "stretch from the bottom edge", .Stretch = {TStretchKind::FromBottom}},
    // 114..117 zooms
    {.Family = F::Zoom, .Name = "zoom from the centre", .Zoom = {TAnchor::Centre}},
    {.Family = F::Zoom, .Name = "zoom from the top left corner", .Zoom = {TAnchor::TopLeft}},
    {.Family = F::Zoom, .Name = "zoom from the bottom right corner", .Zoom = {TAnchor::BottomRight}},
    {.Family = F::Zoom, .Name = "old picture shrinks away", .Zoom = {.ShrinkAway = true}},
    // 118
    {.Family = F::CrossFade, .Name = "cross-fade"},
    // 119..120
    {.Family = F::FadeThrough, .Name = "fade through black", .FadeThrough = {TFadeColour::Black}},
    {.Family = F::Squeeze, .Name = "squeeze down", .Squeeze = {TSweep::Down}},
    // 121..122 mosaics
    {.Family = F::Mosaic, .Name = "mosaic", .Mosaic = {TMosaicKind::Through}},
    {.Family = F::Mosaic, .Name = "resolving mosaic", .Mosaic = {TMosaicKind::Resolving}},
};
// Ties the table's length to KMaxStyle: the highest style 122 needs 123 rows. StyleDef indexes up
// to KMaxStyle, so a shorter table would be read past its end, and a longer one would have rows no
// number reaches. Only the count is checked; two swapped rows still compile and merely exchange
// their style numbers, so the range comments between the rows need to be kept in step by hand.
static_assert(std::size(KStyles) == KMaxStyle + 1, "one row per style, 0..122");

} // namespace

// The reference points into a constant table with static storage, so it stays valid for the whole
// run of the program and callers may keep it without copying the row. Render and MaskLevels both
// get their family and parameters here.
const TStyleDef& StyleDef(int style) {
    // Both ends are tested because the number is a signed int: -1 and 123 each give row 0,
    // "instant", while 122 is the last number with a row of its own. Render applies the same
    // fallback before calling, as it also stores the number; MaskLevels passes its style on
    // unchecked and relies on the test here.
    return KStyles[(style >= 0 && style <= KMaxStyle) ? style : 0];
}

// Decides which of two ways Render draws a style. A mask family goes through a run map and can add
// pixels to the last frame, or start again from the old picture; any other family goes to
// RenderMoving for progress 1..99. The answer depends on the family alone, not on the style number
// or its parameters.
bool IsMaskFamily(TFamily family) {
    // Relies on the order of the TFamily enumerators, where Interlace is the last mask family and
    // Slide, right after it, the first motion family. Interlace itself gives true, Slide and
    // everything declared later give false. A new mask family must therefore be declared before
    // Interlace, or this bound moved to the new last one; placed further down, its styles would be
    // sent to RenderMoving instead of getting a level map. Reordering the enumerators for tidiness
    // changes the result in the same way.
    return family <= TFamily::Interlace;
}

} // namespace picshow
