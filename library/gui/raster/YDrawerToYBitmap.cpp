/*
 * Draws lines, shapes, text, blits and graphs into a target bitmap by turning a blend mode known
 * only at run time into a call of the worker built for that mode. A drawing method does nothing
 * without a target; most also test the mode first, then copy colour and rectangle and enter a
 * GuardedCall, where a macro-made dispatcher switches to the worker. The clip rectangle and the
 * current line positions live in the target bitmap, while the count of a LineTo run lives in the
 * drawer, so a run has to be closed with EndLineTo. The graph methods build a closed outline from
 * their points and hand it to FillPolygon, or to a column fill when the colour changes across the
 * graph.
 */
#include "gui/raster/YDrawerToYBitmap.h"

#include "core/YErrorReporting.h"
#include "dsp/signals/YSignalBlockArrays.h"
#include "gui/bitmaps/YAlphaMask.h"
#include "gui/fonts/YFont.h"
#include "gui/raster/YBitmapAlphaMask.h"
#include "gui/raster/YBitmapBitBlt.h"
#include "gui/raster/YBitmapCircle.h"
#include "gui/raster/YBitmapFillRectangle.h"
#include "gui/raster/YBitmapLine.h"
#include "gui/raster/YBitmapLineF.h"
#include "gui/raster/YBitmapPatBlt.h"
#include "gui/raster/YBitmapPolygon.h"
#include "gui/raster/YBitmapRectangle.h"
#include "gui/raster/YBitmapRotatedBlt.h"
#include "gui/raster/YBitmapRoundRectangle.h"
#include "gui/raster/YBitmapScaling.h"
#include "gui/raster/YBitmapStretchBlt.h"
#include "gui/raster/YBitmapStretchBltArc.h"
#include "gui/raster/YBitmapTextOut.h"
#include "gui/raster/YPolygonColumns.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace corvale
{
namespace
{

// The source rectangle in the float form the scaled blits take.
struct DrawerSourceArea
{
    // Edges are converted as they are, with no half-pixel shift and no widening of the right and
    // bottom edges. A float holds whole numbers exactly up to 16777216, far beyond usual bitmap
    // coordinates.
    explicit DrawerSourceArea(const YRect& source) noexcept
        : left(float(source.left)), top(float(source.top)), right(float(source.right)), bottom(float(source.bottom))
    {
    }
    float left;
    float top;
    float right;
    float bottom;
};

// One switch per call picks the worker of the mode; the dispatchers have checked the mode.
#define CORVALE_DRAWER_DISPATCH(function, parameters, member)                                                \
    void function parameters                                                                                 \
    {                                                                                                        \
        switch (mode)                                                                                        \
        {                                                                                                    \
            CORVALE_BLEND_MODES(CORVALE_DRAWER_CASE_##member)                                                \
        default:                                                                                             \
            break;                                                                                           \
        }                                                                                                    \
    }
// Each case macro is expanded once per entry of CORVALE_BLEND_MODES and pastes the entry's name
// onto the worker's prefix, so an entry named Copy would call PatBlt_Copy. The argument names in
// the call are not macro parameters: they resolve to the parameters of the dispatcher that the
// case lands in, so renaming a parameter there means renaming it here too.
#define CORVALE_DRAWER_CASE_PatBlt(value, name)                                                              \
    case value:                                                                                              \
        PatBlt_##name(target, rect, source, pattern, color, originX, originY);                               \
        break;
#define CORVALE_DRAWER_CASE_BitBlt(value, name)                                                              \
    case value:                                                                                              \
        BitBlt_##name(target, rect, source, origin, color);                                                  \
        break;
#define CORVALE_DRAWER_CASE_AlphaMask(value, name)                                                           \
    case value:                                                                                              \
        AlphaMask_##name(target, rect, mask, origin, color);                                                 \
        break;
#define CORVALE_DRAWER_CASE_TextOut(value, name)                                                             \
    case value:                                                                                              \
        TextOut_##name(target, rect, text, font, flags, color);                                              \
        break;
#define CORVALE_DRAWER_CASE_DrawLine(value, name)                                                            \
    case value:                                                                                              \
        DrawLine_##name(target, from, to, color);                                                            \
        break;
#define CORVALE_DRAWER_CASE_DrawLineF(value, name)                                                           \
    case value:                                                                                              \
        DrawLineF_##name(target, from, to, color);                                                           \
        break;
#define CORVALE_DRAWER_CASE_Rectangle(value, name)                                                           \
    case value:                                                                                              \
        Rectangle_##name(target, rect, color);                                                               \
        break;
#define CORVALE_DRAWER_CASE_FillRectangle(value, name)                                                       \
    case value:                                                                                              \
        FillRectangle_##name(target, rect, color);                                                           \
        break;
#define CORVALE_DRAWER_CASE_RoundRectangle(value, name)                                                      \
    case value:                                                                                              \
        RoundRectangle_##name(target, rect, radius, color);                                                  \
        break;
#define CORVALE_DRAWER_CASE_FillTriangle(value, name)                                                        \
    case value:                                                                                              \
        FillTriangle_##name(target, points, color);                                                          \
        break;
#define CORVALE_DRAWER_CASE_FillPolygon(value, name)                                                         \
    case value:                                                                                              \
        FillPolygon_##name(target, points, offset, color);                                                   \
        break;
#define CORVALE_DRAWER_CASE_FillPolygonF(value, name)                                                        \
    case value:                                                                                              \
        FillPolygonF_##name(target, points, offset, color);                                                  \
        break;
#define CORVALE_DRAWER_CASE_StretchBlt(value, name)                                                          \
    case value:                                                                                              \
        StretchBlt_##name(target, rect, source, area.left, area.top, area.right, area.bottom, color, 1);     \
        break;
// The horizontal stretch interpolates along x only: left and right go in as floats, while top and
// bottom stay whole rows. That is why its dispatcher takes the YRect itself and not a
// DrawerSourceArea.
#define CORVALE_DRAWER_CASE_StretchBltH(value, name)                                                         \
    case value:                                                                                              \
        StretchBltH_##name(target, rect, source, float(area.left), area.top, float(area.right), area.bottom, \
                           color);                                                                           \
        break;
// Mirror of the horizontal case: top and bottom become floats and the columns stay whole.
#define CORVALE_DRAWER_CASE_StretchBltV(value, name)                                                         \
    case value:                                                                                              \
        StretchBltV_##name(target, rect, source, area.left, float(area.top), area.right, float(area.bottom), \
                           color);                                                                           \
        break;
// This worker and the arc and circle workers take the colour by address, so the dispatcher's
// reference must stay bound to a live variable for the whole call. The callers' local copies see
// to that.
#define CORVALE_DRAWER_CASE_RotatedBlt(value, name)                                                          \
    case value:                                                                                              \
        RotatedBlt_##name(target, rect, source, area.left, area.top, area.right, area.bottom, angle,         \
                          &color);                                                                           \
        break;
#define CORVALE_DRAWER_CASE_StretchBltArc(value, name)                                                       \
    case value:                                                                                              \
        StretchBltArc_##name(target, rect, source, area.left, area.top, area.right, area.bottom, angle1,     \
                             angle2, &color);                                                                \
        break;
#define CORVALE_DRAWER_CASE_FillCircle(value, name)                                                          \
    case value:                                                                                              \
        FillCircle_##name(target, &centre, radius, &color);                                                  \
        break;
#define CORVALE_DRAWER_CASE_Circle(value, name)                                                              \
    case value:                                                                                              \
        Circle_##name(target, &centre, radius, &color);                                                      \
        break;
// Rectangle and colour both go by address here, unlike the outline version, which takes them by
// reference.
#define CORVALE_DRAWER_CASE_FillRoundRectangle(value, name)                                                  \
    case value:                                                                                              \
        FillRoundRectangle_##name(target, &rect, radius, &color);                                            \
        break;

// The parameter list is wrapped in parentheses so that its commas count as one macro argument. The
// last argument is pasted onto CORVALE_DRAWER_CASE_, so it must match a case macro exactly, and
// the case macros may be undefined only after the last dispatcher has been expanded. A mode
// without a case falls to default and draws nothing.
CORVALE_DRAWER_DISPATCH(DrawerPatBlt,
                        (YBitmap & target, int32_t mode, YRect& rect, const YBitmap& source,
                         const YRect& pattern, const uint32_t& color, int32_t originX, int32_t originY),
                        PatBlt)
CORVALE_DRAWER_DISPATCH(DrawerBitBlt,
                        (YBitmap & target, int32_t mode, YRect& rect, const YBitmap& source, YPoint origin,
                         const uint32_t& color),
                        BitBlt)
CORVALE_DRAWER_DISPATCH(DrawerAlphaMask,
                        (YBitmap & target, int32_t mode, YRect& rect, const YAlphaMask& mask, YPoint origin,
                         const uint32_t& color),
                        AlphaMask)
CORVALE_DRAWER_DISPATCH(DrawerTextOut,
                        (YBitmap & target, int32_t mode, const YRect& rect, const YString& text, YFont& font,
                         int32_t flags, const uint32_t& color),
                        TextOut)
CORVALE_DRAWER_DISPATCH(DrawerDrawLine,
                        (YBitmap & target, int32_t mode, YPoint from, YPoint to, const uint32_t& color),
                        DrawLine)
CORVALE_DRAWER_DISPATCH(DrawerDrawLineF,
                        (YBitmap & target, int32_t mode, YPointF from, YPointF to, const uint32_t& color),
                        DrawLineF)
CORVALE_DRAWER_DISPATCH(DrawerRectangle,
                        (YBitmap & target, int32_t mode, const YRect& rect, const uint32_t& color), Rectangle)
CORVALE_DRAWER_DISPATCH(DrawerFillRectangle,
                        (YBitmap & target, int32_t mode, YRect& rect, const uint32_t& color), FillRectangle)
CORVALE_DRAWER_DISPATCH(DrawerRoundRectangle,
                        (YBitmap & target, int32_t mode, const YRect& rect, int32_t radius,
                         const uint32_t& color),
                        RoundRectangle)
CORVALE_DRAWER_DISPATCH(DrawerFillTriangle,
                        (YBitmap & target, int32_t mode, const YPoint (&points)[3], const uint32_t& color),
                        FillTriangle)
CORVALE_DRAWER_DISPATCH(DrawerFillPolygon,
                        (YBitmap & target, int32_t mode, std::span<const YPoint> points, const YPoint& offset,
                         const uint32_t& color),
                        FillPolygon)
CORVALE_DRAWER_DISPATCH(DrawerFillPolygonF,
                        (YBitmap & target, int32_t mode, std::span<const YPointF> points, const YPoint& offset,
                         const uint32_t& color),
                        FillPolygonF)
CORVALE_DRAWER_DISPATCH(DrawerStretchBlt,
                        (YBitmap & target, int32_t mode, YRect& rect, const YBitmap& source, const DrawerSourceArea& area,
                         const uint32_t& color),
                        StretchBlt)
CORVALE_DRAWER_DISPATCH(DrawerStretchBltH,
                        (YBitmap & target, int32_t mode, YRect& rect, const YBitmap& source, const YRect& area,
                         const uint32_t& color),
                        StretchBltH)
CORVALE_DRAWER_DISPATCH(DrawerStretchBltV,
                        (YBitmap & target, int32_t mode, YRect& rect, const YBitmap& source, const YRect& area,
                         const uint32_t& color),
                        StretchBltV)
CORVALE_DRAWER_DISPATCH(DrawerRotatedBlt,
                        (YBitmap & target, int32_t mode, YRect& rect, const YBitmap& source, const DrawerSourceArea& area,
                         float angle, const uint32_t& color),
                        RotatedBlt)
CORVALE_DRAWER_DISPATCH(DrawerStretchBltArc,
                        (YBitmap & target, int32_t mode, YRect& rect, const YBitmap& source,
                         const DrawerSourceArea& area, double angle1, double angle2, const uint32_t& color),
                        StretchBltArc)
CORVALE_DRAWER_DISPATCH(DrawerFillCircle,
                        (YBitmap & target, int32_t mode, const YPoint& centre, int32_t radius, const uint32_t& color),
                        FillCircle)
CORVALE_DRAWER_DISPATCH(DrawerCircle,
                        (YBitmap & target, int32_t mode, const YPoint& centre, int32_t radius, const uint32_t& color),
                        Circle)
CORVALE_DRAWER_DISPATCH(DrawerFillRoundRectangle,
                        (YBitmap & target, int32_t mode, const YRect& rect, int32_t radius, const uint32_t& color),
                        FillRoundRectangle)

#undef CORVALE_DRAWER_CASE_FillCircle
#undef CORVALE_DRAWER_CASE_Circle
#undef CORVALE_DRAWER_CASE_FillRoundRectangle
#undef CORVALE_DRAWER_CASE_StretchBltArc
#undef CORVALE_DRAWER_CASE_StretchBlt
#undef CORVALE_DRAWER_CASE_StretchBltH
#undef CORVALE_DRAWER_CASE_StretchBltV
#undef CORVALE_DRAWER_CASE_RotatedBlt
#undef CORVALE_DRAWER_CASE_FillTriangle
#undef CORVALE_DRAWER_CASE_FillPolygon
#undef CORVALE_DRAWER_CASE_FillPolygonF
#undef CORVALE_DRAWER_CASE_PatBlt
#undef CORVALE_DRAWER_CASE_BitBlt
#undef CORVALE_DRAWER_CASE_AlphaMask
#undef CORVALE_DRAWER_CASE_TextOut
#undef CORVALE_DRAWER_CASE_DrawLine
#undef CORVALE_DRAWER_CASE_DrawLineF
#undef CORVALE_DRAWER_CASE_Rectangle
#undef CORVALE_DRAWER_CASE_FillRectangle
#undef CORVALE_DRAWER_CASE_RoundRectangle
#undef CORVALE_DRAWER_DISPATCH

// The colour value that carries a blit's global alpha to its worker.
constexpr uint32_t DrawerGlobalAlpha(uint8_t alpha) noexcept
{
    // Alpha goes to the top byte and the three colour channels stay at full value, so an alpha of
    // 128 gives 0x80FFFFFF and an alpha of 255 gives 0xFFFFFFFF.
    return (uint32_t(alpha) << 24) | 0x00FFFFFFu;
}

// The frame of the scaled blits: nothing for an empty source or a mode outside 1 to 26; otherwise
// the body gets a copy of the destination and the global-alpha colour under the guard.
template <typename Body>
void DrawerScaledBlit(YBitmap* target, const char* name, const YRect& destination, const YBitmap& bitmap,
                      uint8_t alpha, int32_t blendMode, Body&& body)
{
    // These tests run before the guard is entered, so the bodies may dereference the target and
    // use the mode without testing them again.
    if (target == nullptr || bitmap.GetWidth() <= 0 || bitmap.GetHeight() <= 0 || !IsDrawingBlendMode(blendMode))
        return;
    GuardedCall(name,
                [&]
                {
                    // Both values are locals of the guarded lambda, so the body must use them
                    // before it returns and must not keep the references.
                    const uint32_t color = DrawerGlobalAlpha(alpha);
                    // The workers take the rectangle by non-const reference and may change it; the
                    // copy keeps the caller's destination as it was.
                    YRect rect = destination;
                    body(rect, color);
                });
}

} // namespace

// Tells whether a stretch can be drawn as a plain blit: the source lies wholly inside the bitmap
// and has the destination's size. Right and bottom are inclusive, so in a bitmap 10 pixels wide a
// source of 0 to 9 passes and 0 to 10 fails. With a destination of 100 to 109 both differences are
// 9 and the widths match. Reversed or partly outside sources stay with the stretch workers.
bool YDrawerToYBitmap::IsUnscaledBlit(const YRect& destination, const YBitmap& bitmap, const YRect& source) const noexcept
{
    // A bitmap drawn onto itself is left to the stretch path. A null target passes this first
    // test, which does no harm because BitBlt tests the target again.
    return &bitmap != target && source.left >= 0 && source.top >= 0 && source.left <= source.right &&
           source.top <= source.bottom && source.right < bitmap.GetWidth() && source.bottom < bitmap.GetHeight() &&
           destination.right - destination.left == source.right - source.left &&
           destination.bottom - destination.top == source.bottom - source.top;
}

namespace
{

// std::lround for the small values of a channel mix (halves away from zero), inline.
int64_t DrawerRound(double value) noexcept
{
    // The sign is set aside first so that halves round away from zero on both sides: 2.5 splits
    // into 2 and 0.5 and gives 3, and -2.5 gives -3. The value must be finite and fit in 64 bits,
    // since the cast has no defined result otherwise.
    const double magnitude = std::fabs(value);
    const int64_t whole = int64_t(magnitude);
    const int64_t rounded = whole + (magnitude - double(whole) >= 0.5 ? 1 : 0);
    return value < 0.0 ? -rounded : rounded;
}

// Returns the rectangle with left not above right and top not above bottom, so 30 to 10 becomes 10
// to 30. It works on its own copy; a caller that wants its rectangle changed has to assign the
// result.
YRect DrawerOrdered(YRect rect) noexcept
{
    // The two axes are handled independently, so a rectangle reversed on one axis only keeps the
    // other as it is.
    if (rect.left > rect.right)
        std::swap(rect.left, rect.right);
    if (rect.top > rect.bottom)
        std::swap(rect.top, rect.bottom);
    return rect;
}

} // namespace

YDrawerToYBitmap::~YDrawerToYBitmap() = default;

// Zero stands for a missing target, so callers can ask without testing for one, but they can't
// tell it from a bitmap of no width.
int32_t YDrawerToYBitmap::GetWidth()
{
    return target != nullptr ? target->GetWidth() : 0;
}

int32_t YDrawerToYBitmap::GetHeight()
{
    return target != nullptr ? target->GetHeight() : 0;
}

// Fills the caller's rectangle and returns a reference to that same object, so the result lives
// only as long as the argument. It is a copy of the clip: changing it has no effect until it is
// passed to SetClipRect.
YRect& YDrawerToYBitmap::GetClipRect(YRect& rect)
{
    rect = target != nullptr ? target->GetClipRect() : YRect{};
    return rect;
}

// The clip belongs to the bitmap, not to this drawer, so it also holds for other code that draws
// into the same bitmap through its clip. Without a target the call is dropped and nothing is
// remembered for later.
void YDrawerToYBitmap::SetClipRect(const YRect& rect)
{
    if (target != nullptr)
        target->SetClipRect(rect);
}

// Fills the destination from an area of the bitmap, with the pattern's origin at the destination's
// top left corner.
void YDrawerToYBitmap::PatBlt(const YRect& destination, YBitmap& bitmap, const YRect& patternArea,
                              uint8_t alpha, int32_t blendMode)
{
    if (target == nullptr || bitmap.GetWidth() <= 0 || bitmap.GetHeight() <= 0 ||
        !IsDrawingBlendMode(blendMode))
        return;
    GuardedCall("YDrawerToYBitmap::PatBlt",
                [&]
                {
                    const uint32_t color = DrawerGlobalAlpha(alpha);
                    YRect rect = destination;
                    const YRect pattern = patternArea;
                    // The origin is passed as separate values taken from the caller's destination.
                    // The worker can therefore change its rectangle, for instance to clip it,
                    // without moving the point the pattern is counted from.
                    DrawerPatBlt(*target, blendMode, rect, bitmap, pattern, color, destination.left,
                                 destination.top);
                });
}

// Draws unscaled from the given source point. The destination is a non-const reference, yet only a
// copy reaches the worker, so the caller's rectangle comes back unchanged.
void YDrawerToYBitmap::BitBlt(YRect& destination, YBitmap& bitmap, YPoint source, uint8_t alpha,
                              int32_t blendMode)
{
    if (target == nullptr || !IsDrawingBlendMode(blendMode))
        return;
    GuardedCall("YDrawerToYBitmap::BitBlt",
                [&]
                {
                    const uint32_t color = DrawerGlobalAlpha(alpha);
                    YRect rect = destination;
                    DrawerBitBlt(*target, blendMode, rect, bitmap, source, color);
                });
}

void YDrawerToYBitmap::AlphaMask(YRect& destination, YAlphaMask& mask, YPoint source, const uint32_t& color,
                                 int32_t blendMode)
{
    if (target == nullptr || !IsDrawingBlendMode(blendMode))
        return;
    GuardedCall("YDrawerToYBitmap::AlphaMask",
                [&]
                {
                    // The colour arrives by reference and is copied once, so it stays the same for
                    // the whole draw even if the reference points into memory that the draw writes
                    // to. The other methods copy their colours for the same effect.
                    const uint32_t colorCopy = color;
                    YRect rect = destination;
                    // Here the full colour goes to the worker, its alpha byte included; there is
                    // no separate global alpha as in the bitmap blits.
                    DrawerAlphaMask(*target, blendMode, rect, mask, source, colorCopy);
                });
}

// Takes one of three ways: a plain blit when nothing is scaled, StretchCopy for the copy mode, and
// the dispatcher for the remaining modes. With equal sizes and alpha 128, AlphaBlend goes to the
// plain blit while Copy still goes to StretchCopy.
void YDrawerToYBitmap::StretchBlt(const YRect& destination, YBitmap& bitmap, const YRect& source, uint8_t alpha,
                                  int32_t blendMode)
{
    // A stretch to the source's own size samples every source pixel at its own position: the plain
    // blit of the mode draws the same pixels without sampling (a skin background drawn at the size
    // of its half-size variant, every repaint). The copy's stretch scales the alpha it writes by
    // the global alpha, which its blit ignores: only an opaque copy goes that way.
    if (IsUnscaledBlit(destination, bitmap, source) && (blendMode != kBlendCopy || alpha == 255))
    {
        // BitBlt wants a non-const rectangle and the destination is const, hence the copy. BitBlt
        // also tests target and mode itself, so this branch may run before either has been tested.
        YRect rect = destination;
        BitBlt(rect, bitmap, YPoint{source.left, source.top}, alpha, blendMode);
        return;
    }
    DrawerScaledBlit(target, "YDrawerToYBitmap::StretchBlt", destination, bitmap, alpha, blendMode,
                     [&](YRect& rect, const uint32_t& color)
                     {
                         // The source becomes floats only on this path; the unscaled path above
                         // compares and blits with the whole coordinates.
                         const DrawerSourceArea area(source);
                         if (blendMode == kBlendCopy)
                             StretchCopy(*target, rect, bitmap, area.left, area.top, area.right, area.bottom,
                                         &color, 1);
                         else
                             DrawerStretchBlt(*target, blendMode, rect, bitmap, area, color);
                     });
}

// Takes the dispatcher for every mode, with no shortcut for equal sizes and no separate copy
// routine. The source is passed on as whole coordinates because only its left and right edges are
// turned into floats, in the case macro.
void YDrawerToYBitmap::StretchBltH(const YRect& destination, YBitmap& bitmap, const YRect& source, uint8_t alpha,
                                   int32_t blendMode)
{
    DrawerScaledBlit(target, "YDrawerToYBitmap::StretchBltH", destination, bitmap, alpha, blendMode,
                     [&](YRect& rect, const uint32_t& color)
                     { DrawerStretchBltH(*target, blendMode, rect, bitmap, source, color); });
}

// The vertical counterpart of StretchBltH, where the top and bottom edges of the source are the
// ones turned into floats.
void YDrawerToYBitmap::StretchBltV(const YRect& destination, YBitmap& bitmap, const YRect& source, uint8_t alpha,
                                   int32_t blendMode)
{
    DrawerScaledBlit(target, "YDrawerToYBitmap::StretchBltV", destination, bitmap, alpha, blendMode,
                     [&](YRect& rect, const uint32_t& color)
                     { DrawerStretchBltV(*target, blendMode, rect, bitmap, source, color); });
}

// Draws the source area turned by the angle into the destination. The angle is handed on as given,
// without reducing it to one turn.
void YDrawerToYBitmap::RotatedBlt(const YRect& destination, YBitmap& bitmap, const YRect& source, float angle,
                                  uint8_t alpha, int32_t blendMode)
{
    DrawerScaledBlit(target, "YDrawerToYBitmap::RotatedBlt", destination, bitmap, alpha, blendMode,
                     [&](YRect& rect, const uint32_t& color)
                     {
                         const DrawerSourceArea area(source);
                         // As in StretchBlt, the copy mode has a routine of its own and the other
                         // modes go through the dispatcher. The mode has already been tested by
                         // DrawerScaledBlit.
                         if (blendMode == kBlendCopy)
                             RotateFrom(*target, rect, bitmap, area.left, area.top, area.right, area.bottom,
                                        angle, &color);
                         else
                             DrawerRotatedBlt(*target, blendMode, rect, bitmap, area, angle, color);
                     });
}

// Unlike the stretch and the rotation, the copy mode has no branch of its own here and is
// dispatched like the others. Both angles are passed on in the given order, with no swap when the
// start lies beyond the end.
void YDrawerToYBitmap::StretchBltArc(const YRect& destination, YBitmap& bitmap, const YRect& source,
                                     double startAngle, double endAngle, uint8_t alpha, int32_t blendMode)
{
    DrawerScaledBlit(target, "YDrawerToYBitmap::StretchBltArc", destination, bitmap, alpha, blendMode,
                     [&](YRect& rect, const uint32_t& color)
                     {
                         const DrawerSourceArea area(source);
                         DrawerStretchBltArc(*target, blendMode, rect, bitmap, area, startAngle, endAngle, color);
                     });
}

// Returns 0 when there is no target, no font face or no drawing mode, and 1 once the worker has
// run. A 1 therefore doesn't say that text became visible: it may be empty or lie outside the
// clip.
int32_t YDrawerToYBitmap::AlignedTextOut(YFont& font, const YRect& rect, const YString& text, int32_t flags,
                                         const uint32_t& color, int32_t blendMode)
{
    if (target == nullptr || font.GetFace() == nullptr || !IsDrawingBlendMode(blendMode))
        return 0;
    return GuardedCall("YDrawerToYBitmap::AlignedTextOut", int32_t(0),
                       [&]
                       {
                           const YRect rectCopy = rect;
                           const uint32_t colorCopy = color;
                           // Only the low eight flag bits reach the worker; flags of 0x125 arrive
                           // as 0x25.
                           DrawerTextOut(*target, blendMode, rectCopy, text, font, flags & 0xFF, colorCopy);
                           return int32_t(1);
                       });
}

// Draws a connected run one point at a time. The first call after EndLineTo only sets the
// position, and each later one draws from the stored position to its point: (0,0), (10,0), (10,5)
// gives two lines. The count is shared with LineToF but the positions are not, so a run must keep
// to one of the two.
void YDrawerToYBitmap::LineTo(YPoint point, const YPen& pen)
{
    if (target == nullptr)
        return;
    GuardedCall("YDrawerToYBitmap::LineTo",
                [&]
                {
                    if (lineRunCount <= 0)
                    {
                        // The starting point is stored even when the pen's mode draws nothing, so
                        // a later call with a valid pen starts from it.
                        target->currentPoint = point;
                    }
                    else if (IsDrawingBlendMode(pen.blendMode) && point != target->currentPoint)
                    {
                        // Reached only for a valid mode and a point that differs from the
                        // position. Otherwise nothing is drawn and the position stays, so a later
                        // valid call draws from the last point that was really reached.
                        const uint32_t color = pen.color;
                        DrawerDrawLine(*target, pen.blendMode, target->currentPoint, point, color);
                        target->currentPoint = point;
                    }
                    // The count rises whether or not a line was drawn, since it only has to tell
                    // the first call of a run from the later ones.
                    ++lineRunCount;
                });
}

// Draws one separate line. It touches neither the stored position nor the run count, so it can be
// called in the middle of a LineTo run without breaking it.
void YDrawerToYBitmap::Line(YPoint from, YPoint to, const YPen& pen)
{
    if (target == nullptr || !IsDrawingBlendMode(pen.blendMode))
        return;
    GuardedCall("YDrawerToYBitmap::Line",
                [&]
                {
                    const uint32_t color = pen.color;
                    DrawerDrawLine(*target, pen.blendMode, from, to, color);
                });
}

// The floating-point form of LineTo, with its position kept in currentPointF. A point counts as
// unmoved only when both coordinates are within 1e-10 of the position; from (1, 1) to (1, 1.5) a
// line is drawn because y differs.
void YDrawerToYBitmap::LineToF(YPointF point, const YPen& pen)
{
    if (target == nullptr)
        return;
    GuardedCall("YDrawerToYBitmap::LineToF",
                [&]
                {
                    // Copied before the position is overwritten, so that the test and the line use
                    // the same start.
                    const YPointF current = target->currentPointF;
                    if (lineRunCount <= 0)
                    {
                        target->currentPointF = point;
                    }
                    else if (IsDrawingBlendMode(pen.blendMode) && !(std::abs(current.x - point.x) < 1e-10 &&
                                                                    std::abs(current.y - point.y) < 1e-10))
                    {
                        const uint32_t color = pen.color;
                        DrawerDrawLineF(*target, pen.blendMode, current, point, color);
                        // The position moves only together with a drawn line. Steps too small to
                        // draw are thus measured from the last drawn point and add up until they
                        // are large enough.
                        target->currentPointF = point;
                    }
                    ++lineRunCount;
                });
}

// The two-point overload stands apart from any run: it reads and writes neither the count nor
// currentPointF. It makes no test for equal ends, so such a line goes to the worker as well.
void YDrawerToYBitmap::LineToF(YPointF from, YPointF to, const YPen& pen)
{
    if (target == nullptr || !IsDrawingBlendMode(pen.blendMode))
        return;
    GuardedCall("YDrawerToYBitmap::Line",
                [&]
                {
                    const uint32_t color = pen.color;
                    DrawerDrawLineF(*target, pen.blendMode, from, to, color);
                });
}

// Ends a run of LineTo or LineToF calls. Without it the next shape would be joined to the last
// point of the previous one. The stored positions are left alone because the next run's first call
// overwrites its own.
void YDrawerToYBitmap::EndLineTo()
{
    lineRunCount = 0;
}

void YDrawerToYBitmap::Rectangle(const YRect& rect, const uint32_t& color, int32_t blendMode)
{
    // Callers may give the corners in either order; the outline is drawn from an ordered copy and
    // their rectangle stays as it was.
    const YRect ordered = DrawerOrdered(rect);
    if (target == nullptr || !IsDrawingBlendMode(blendMode))
        return;
    GuardedCall("YDrawerToYBitmap::Rectangle",
                [&]
                {
                    const uint32_t colorCopy = color;
                    DrawerRectangle(*target, blendMode, ordered, colorCopy);
                });
}

void YDrawerToYBitmap::FillRectangle(const YRect& rect, const uint32_t& color, int32_t blendMode)
{
    // Not const, because the fill workers take the rectangle by non-const reference. It is already
    // a copy, so their changes never reach the caller.
    YRect ordered = DrawerOrdered(rect);
    if (target == nullptr || !IsDrawingBlendMode(blendMode))
        return;
    GuardedCall("YDrawerToYBitmap::FillRectangle",
                [&]
                {
                    // For example, 0xFF203040 in AlphaBlend goes to the copy fill, while
                    // 0x80203040 needs the blending worker.
                    const uint32_t colorCopy = color;
                    // An opaque colour in AlphaBlend fills as Copy does, alpha included.
                    if (blendMode == kBlendAlphaBlend && (colorCopy >> 24) == 255)
                        FillRectangle_Copy(*target, ordered, colorCopy);
                    else
                        DrawerFillRectangle(*target, blendMode, ordered, colorCopy);
                });
}

// Only the target is tested here. Direction and mode are handed to FillGradient as they are, so an
// unknown mode does not end the call at this point as it does in FillRectangle.
void YDrawerToYBitmap::FillRectangleGradient(const YRect& rect, const uint32_t& first, const uint32_t& second,
                                             int32_t direction, int32_t blendMode)
{
    const YRect ordered = DrawerOrdered(rect);
    if (target == nullptr)
        return;
    GuardedCall("YDrawerToYBitmap::FillRectangleGradient",
                [&]
                {
                    const uint32_t firstCopy = first;
                    const uint32_t secondCopy = second;
                    FillGradient(ordered, firstCopy, secondCopy, direction, blendMode);
                });
}

// The radius goes to the worker as given. Only the filled version limits it to half the smaller
// side before drawing.
void YDrawerToYBitmap::RoundRectangle(const YRect& rect, int32_t radius, const uint32_t& color,
                                      int32_t blendMode)
{
    const YRect ordered = DrawerOrdered(rect);
    if (target == nullptr || !IsDrawingBlendMode(blendMode))
        return;
    GuardedCall("YDrawerToYBitmap::RoundRectangle",
                [&]
                {
                    const uint32_t colorCopy = color;
                    DrawerRoundRectangle(*target, blendMode, ordered, radius, colorCopy);
                });
}

void YDrawerToYBitmap::FillTriangle(YPoint a, YPoint b, YPoint c, const uint32_t& color, int32_t blendMode)
{
    if (target == nullptr || !IsDrawingBlendMode(blendMode))
        return;
    GuardedCall("YDrawerToYBitmap::FillTriangle",
                [&]
                {
                    // The worker takes a reference to an array of exactly three points, so the
                    // corners are gathered into one, in the order given.
                    const YPoint points[3] = {a, b, c};
                    const uint32_t colorCopy = color;
                    DrawerFillTriangle(*target, blendMode, points, colorCopy);
                });
}

// The points are not copied or moved: the offset travels beside them and is applied by the worker.
// The span must stay valid until the call returns.
void YDrawerToYBitmap::FillPolygon(std::span<const YPoint> points, const uint32_t& color, int32_t blendMode,
                                   YPoint offset)
{
    if (target == nullptr || !IsDrawingBlendMode(blendMode))
        return;
    GuardedCall("YDrawerToYBitmap::FillPolygon",
                [&]
                {
                    const uint32_t colorCopy = color;
                    DrawerFillPolygon(*target, blendMode, points, offset, colorCopy);
                });
}

// The floating-point overload, chosen by the point type. The graph methods below end here too and
// lean on its mode test.
void YDrawerToYBitmap::FillPolygon(std::span<const YPointF> points, const uint32_t& color, int32_t blendMode,
                                   YPoint offset)
{
    if (target == nullptr || !IsDrawingBlendMode(blendMode))
        return;
    GuardedCall("YDrawerToYBitmap::FillPolygon",
                [&]
                {
                    const uint32_t colorCopy = color;
                    DrawerFillPolygonF(*target, blendMode, points, offset, colorCopy);
                });
}

// Fills with rounded corners and, unlike the other rectangle methods, changes the caller's
// rectangle. Without a target it returns before that, so the rectangle is ordered only when a
// target is set.
void YDrawerToYBitmap::FillRoundRectangle(YRect& rect, int32_t radius, const uint32_t& color, int32_t blendMode)
{
    if (target == nullptr)
        return;
    GuardedCall("YDrawerToYBitmap::FillRoundRectangle",
                [&]
                {
                    // The caller's rectangle is ordered in place whatever the mode.
                    rect = DrawerOrdered(rect);
                    // The sides are subtracted in 64 bits because the span between two extreme
                    // 32-bit edges does not fit in 32. The rectangle has to be ordered first, or a
                    // side would come out negative and spoil the limit.
                    const int64_t smaller = std::min(int64_t(rect.right) - rect.left, int64_t(rect.bottom) - rect.top);
                    // Keeps opposite corners from overlapping. For 10 to 30 by 5 to 15 the spans
                    // are 20 and 10, so a radius of 8 is cut to 5. Only the upper end is limited:
                    // a negative radius passes through unchanged.
                    const int32_t limited = int32_t(std::min<int64_t>(radius, smaller / 2));
                    if (!IsDrawingBlendMode(blendMode))
                        return;
                    const YRect rectCopy = rect;
                    const uint32_t colorCopy = color;
                    DrawerFillRoundRectangle(*target, blendMode, rectCopy, limited, colorCopy);
                });
}

// Draws the outline only. The centre is a by-value parameter whose address goes down to the
// worker, so it stays valid for the call and the caller's point can't change. The radius is passed
// on as given.
void YDrawerToYBitmap::Circle(YPoint centre, int32_t radius, const uint32_t& color, int32_t blendMode)
{
    if (target == nullptr || !IsDrawingBlendMode(blendMode))
        return;
    GuardedCall("YDrawerToYBitmap::Circle",
                [&]
                {
                    const uint32_t colorCopy = color;
                    DrawerCircle(*target, blendMode, centre, radius, colorCopy);
                });
}

// The filled counterpart of Circle, with the same checks and the same handling of centre and
// radius.
void YDrawerToYBitmap::FillCircle(YPoint centre, int32_t radius, const uint32_t& color, int32_t blendMode)
{
    if (target == nullptr || !IsDrawingBlendMode(blendMode))
        return;
    GuardedCall("YDrawerToYBitmap::FillCircle",
                [&]
                {
                    const uint32_t colorCopy = color;
                    DrawerFillCircle(*target, blendMode, centre, radius, colorCopy);
                });
}

// Joins the points with lines and leaves currentPoint at the last one reached. The run count is
// not touched, so a LineTo run that is still open goes on from there. With fewer than two points
// nothing is drawn and the position stays too.
void YDrawerToYBitmap::PolyLine(std::span<const YPoint> points, const YPen& pen, YPoint offset)
{
    if (target == nullptr || !IsDrawingBlendMode(pen.blendMode) || points.size() < 2)
        return;
    GuardedCall("YDrawerToYBitmap::PolyLine",
                [&]
                {
                    const uint32_t color = pen.color;
                    // Offsets are added in 32-bit arithmetic, wrapping as the points' own sums do.
                    auto moved = [&](const YPoint& point)
                    {
                        // The sums are made unsigned because signed overflow is undefined in C++.
                        // An x of 2147483647 moved by 1 wraps to -2147483648.
                        return YPoint{int32_t(uint32_t(point.x) + uint32_t(offset.x)),
                                      int32_t(uint32_t(point.y) + uint32_t(offset.y))};
                    };
                    YPoint previous = moved(points[0]);
                    // Stored before the first line, so the position is right even when every later
                    // point equals the first and no line is drawn.
                    target->currentPoint = previous;
                    for (size_t i = 1; i < points.size(); ++i)
                    {
                        const YPoint current = moved(points[i]);
                        // Repeated neighbours are skipped: (0,0), (0,0), (5,0) draws one line.
                        // Only direct repeats count, so a closed polyline that comes back to its
                        // first point still gets its last side.
                        if (current == previous)
                            continue;
                        DrawerDrawLine(*target, pen.blendMode, previous, current, color);
                        target->currentPoint = current;
                        previous = current;
                    }
                });
}

// The floating-point form of PolyLine. It leaves its end in currentPointF and, like PolyLine, does
// not touch the run count.
void YDrawerToYBitmap::PolyLineF(std::span<const YPointF> points, const YPen& pen, YPoint offset)
{
    if (target == nullptr || !IsDrawingBlendMode(pen.blendMode) || points.size() < 2)
        return;
    GuardedCall("YDrawerToYBitmap::PolyLineF",
                [&]
                {
                    const uint32_t color = pen.color;
                    // The offset is widened to double, so adding it neither wraps nor loses the
                    // fraction: 0.5 with an offset of 10 gives 10.5.
                    const double dx = offset.x;
                    const double dy = offset.y;
                    target->currentPointF = YPointF{points[0].x + dx, points[0].y + dy};
                    for (size_t i = 1; i < points.size(); ++i)
                    {
                        const YPointF current{points[i].x + dx, points[i].y + dy};
                        // The start is the last point drawn to, not the previous point of the
                        // list. With steps of 6e-11 the first is skipped and the second, now
                        // 1.2e-10 away, is drawn; comparing neighbours would lose such a slow
                        // drift altogether.
                        const YPointF start = target->currentPointF;
                        // A point that has not moved from the last one drawn to is skipped.
                        if (std::abs(current.x - start.x) < 1e-10 && std::abs(current.y - start.y) < 1e-10)
                            continue;
                        DrawerDrawLineF(*target, pen.blendMode, start, current, color);
                        target->currentPointF = current;
                    }
                });
}

// A horizontal polyline needs no treatment of its own here, so the checks, the skipping and the
// final position are those of PolyLineF.
void YDrawerToYBitmap::PaintHorizontalPolyLine(std::span<const YPointF> points, const YPen& pen, YPoint offset)
{
    PolyLineF(points, pen, offset);
}

// Fills the area between a curve and a horizontal baseline. There are three ways: one current
// colour for the whole shape, one colour because all points turn out equal, or a colour for each
// pixel column. The first two use the ordinary polygon fill; the last works out the colours here
// and passes them to FillPolygonColumnsF.
void YDrawerToYBitmap::PaintHorizontalGraph(std::span<const YPointF> points, int32_t baseLine,
                                            const YColorSource& colors, int32_t blendMode, YPoint offset)
{
    if (target == nullptr || points.size() < 2)
        return;
    GuardedCall("YDrawerToYBitmap::PaintHorizontalGraph",
                [&]
                {
                    // The curve, down to the baseline under its last point and back under its first; the
                    // fill closes the outline. The caller's points stay as they are: the outline is a copy.
                    YAlignedBuffer<YPointF, 32> outline;
                    // Room for the curve and the two baseline corners, reserved in one go.
                    outline.SetCapacity(int32_t(points.size()) + 2);
                    for (const YPointF& point : points)
                        outline.Add(point);
                    // The corner under the last point has to come first, or the outline would
                    // cross itself. The curve (0,5), (10,8) with baseline 20 becomes (0,5),
                    // (10,8), (10,20), (0,20).
                    outline.Add(YPointF{points.back().x, double(baseLine)});
                    outline.Add(YPointF{points.front().x, double(baseLine)});
                    const std::span<const YPointF> shape(outline.Data(), size_t(outline.Count()));
                    if (!colors.ColorsAcross())
                    {
                        // Starts from zero, so the fill has a defined colour even if the source
                        // writes none.
                        uint32_t color = 0;
                        colors.GetCurrentColor(color, 0.0f);
                        FillPolygon(shape, color, blendMode, offset);
                        return;
                    }
                    // Point i takes the source's colour at i / n, and the colour runs linearly
                    // between neighbouring points, as the OpenGL drawer's vertex colours do.
                    const size_t n = points.size();
                    // Dividing by n and not by n - 1 means that the last point does not reach
                    // position 1: four points ask for 0, 0.25, 0.5 and 0.75.
                    const float step = 1.0f / float(n);
                    YAlignedBuffer<uint32_t, 32> pointColors;
                    pointColors.SetCapacity(int32_t(n));
                    bool uniform = true;
                    for (size_t i = 0; i < n; ++i)
                    {
                        uint32_t color = 0;
                        colors.GetColorAt(color, float(i) * step);
                        pointColors.Add(color);
                        // The first pass compares the first colour with itself, so the flag can
                        // only fall from the second point on.
                        uniform = uniform && color == pointColors[0];
                    }
                    if (uniform)
                    {
                        // Equal colours at all points make the colour of each column the same, so
                        // the plain fill can replace the column work.
                        FillPolygon(shape, pointColors[0], blendMode, offset);
                        return;
                    }
                    // The mode is tested only now because the two earlier ways leave that to
                    // FillPolygon. Nothing has been drawn up to here.
                    if (!IsDrawingBlendMode(blendMode))
                        return;
                    // Each column takes the colour at its own coordinate (the OpenGL drawer puts whole
                    // coordinates on pixel centres), from the columns left of the curve's leftmost
                    // point to those right of its rightmost, inside the clip rectangle.
                    const YRect& clip = target->GetClipRect();
                    // The whole curve is searched and not just its ends, so the range also holds
                    // when the x values do not ascend.
                    double minimumX = points.front().x;
                    double maximumX = minimumX;
                    for (const YPointF& point : points)
                    {
                        minimumX = std::min(minimumX, point.x);
                        maximumX = std::max(maximumX, point.x);
                    }
                    // One extra column on each side leaves room for edge pixels. Points from 3.2
                    // to 7.5 with an offset of 10 give 13.2 to 17.5, so low is 12 and high is 19.
                    const double low = std::floor(minimumX + offset.x) - 1.0;
                    const double high = std::ceil(maximumX + offset.x) + 1.0;
                    // Written as a negated condition so that a NaN bound, which fails every
                    // comparison, also returns. A first point whose x is NaN leads here, because
                    // the minimum and maximum start from it. A graph wholly left or right of the
                    // clip returns too.
                    if (!(low <= double(clip.right) && high >= double(clip.left)))
                        return;
                    // The comparison is made in double before the cast. A bound is converted only
                    // when it lies within the clip, so a far-off curve can't overflow the 32-bit
                    // value; otherwise the clip's own edge is used.
                    const int32_t first = low > double(clip.left) ? int32_t(low) : clip.left;
                    const int32_t last = high < double(clip.right) ? int32_t(high) : clip.right;
                    YAlignedBuffer<uint32_t, 32> columnColors;
                    // Both ends are inclusive, hence the 1: columns 12 to 19 need 8 colours.
                    columnColors.SetCapacity(last - first + 1);
                    // The segment of a column is the first whose right end lies beyond the
                    // column (the last one for columns past the curve); columns come in ascending
                    // order, so the search goes on from the previous column's segment.
                    size_t i = 0;
                    // One colour is added for each column without exception, so entry k belongs to
                    // column first + k. Skipping a column would shift the colours of those after
                    // it.
                    for (int32_t column = first; column <= last; ++column)
                    {
                        // Takes the offset off again, so the column can be compared with the
                        // caller's unmoved points: column 12 with an offset of 10 is looked up at
                        // 2.0.
                        const double centre = double(column) - double(offset.x);
                        // The bound keeps i + 1 a valid index and stops at the last segment, n -
                        // 2. With points at 0, 4 and 8, column 4 moves on to the segment from 4 to
                        // 8, where it sits exactly on the start and takes that point's colour.
                        while (i + 2 < n && points[i + 1].x <= centre)
                            ++i;
                        const double span = points[i + 1].x - points[i].x;
                        // Two points at the same x have no width to divide by, so the fraction
                        // becomes 0 and the left point's colour is used.
                        double f = span != 0.0 ? (centre - points[i].x) / span : 0.0;
                        // Clamping gives the extra columns before the curve the first point's
                        // colour and those after it the last one's, instead of running the mix
                        // beyond its ends. A fraction that is not finite counts as 0, which also
                        // keeps NaN away from the cast in DrawerRound.
                        f = std::isfinite(f) ? std::clamp(f, 0.0, 1.0) : 0.0;
                        const uint32_t a = pointColors[int32_t(i)];
                        const uint32_t b = pointColors[int32_t(i + 1)];
                        // A column on a point (the graphs' usual one point a column) takes its colour.
                        uint32_t color = f == 0.0 ? a : b;
                        if (f != 0.0 && f != 1.0)
                        {
                            color = 0;
                            // Each of the four bytes is mixed on its own, alpha included. From
                            // 0x00 to 0x80 with f at 0.25 the byte becomes 128 * 0.25 = 32, or
                            // 0x20.
                            for (int shift = 0; shift < 32; shift += 8)
                            {
                                const double from = double((a >> shift) & 0xFFu);
                                const double to = double((b >> shift) & 0xFFu);
                                // With f between 0 and 1 the mix stays between the two byte
                                // values, so the rounded result fits in 8 bits and can't spill
                                // into the neighbouring channel.
                                color |= uint32_t(DrawerRound(from + (to - from) * f)) << shift;
                            }
                        }
                        columnColors.Add(color);
                    }
                    // The first column goes along with the colours because it is what ties entry 0
                    // to a place in the bitmap. The shape is still unmoved; the offset is passed
                    // beside it.
                    FillPolygonColumnsF(*target, blendMode, shape, offset, first,
                                        std::span<const uint32_t>(columnColors.Data(), size_t(columnColors.Count())));
                });
}

// Fills the band between two curves with one colour. The second curve may have a different number
// of points, or none, in which case the first curve alone is the outline.
void YDrawerToYBitmap::PaintHorizontalIntervalGraph(std::span<const YPointF> upper, std::span<const YPointF> lower,
                                                    const uint32_t& color, int32_t blendMode, YPoint offset)
{
    if (target == nullptr || upper.size() < 2)
        return;
    GuardedCall("YDrawerToYBitmap::PaintHorizontalIntervalGraph",
                [&]
                {
                    // Forward along the first curve, back along the second.
                    YAlignedBuffer<YPointF, 32> outline;
                    // Exactly the points of both curves: the outline needs no extra corners, since
                    // the fill joins the last point to the first.
                    outline.SetCapacity(int32_t(upper.size() + lower.size()));
                    for (const YPointF& point : upper)
                        outline.Add(point);
                    // Counts down with the test before the decrement, so the unsigned index never
                    // drops below zero inside the loop: two points visit 1 and 0, and an empty
                    // curve visits none. Going backwards keeps the sides from crossing: A, B above
                    // C, D becomes A, B, D, C.
                    for (size_t i = lower.size(); i-- > 0;)
                        outline.Add(lower[i]);
                    const uint32_t colorCopy = color;
                    // FillPolygon tests the mode and receives the offset, so the copied points are
                    // left unmoved; adding the offset here as well would shift the band twice.
                    FillPolygon(std::span<const YPointF>(outline.Data(), size_t(outline.Count())), colorCopy,
                                blendMode, offset);
                });
}

// Stores the colour as it is, alpha byte included, with no blending with the pixel below.
void YDrawerToYBitmap::SetPixel(YPoint point, const uint32_t& color)
{
    if (target == nullptr || target->GetPixels() == nullptr)
        return;
    // All four clip edges are inclusive. This is the only range test before the write, so the
    // index relies on the clip rectangle lying within the bitmap.
    const YRect& clip = target->GetClipRect();
    if (point.x < clip.left || point.x > clip.right || point.y < clip.top || point.y > clip.bottom)
        return;
    // Pixels lie row after row with the width as the step between rows: (3, 2) in a bitmap 100
    // wide is entry 203. The row product is made in 64 bits so that it can't overflow for very
    // large bitmaps.
    target->GetPixels()[point.x + int64_t(point.y) * target->GetWidth()] = color;
}

} // namespace corvale
