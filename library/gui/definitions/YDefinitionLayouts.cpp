/*
 * Works out where a container's controls go and how much room they need. Placing gives a layout a
 * rectangle and returns what it leaves over; measuring moves room from the rest to the used part
 * of a YLayoutMeasure, or raises the rest. The overlay shows one control, the border layout cuts
 * margins, the side layout cuts a band off one edge, and the stack layout fills its rectangle with
 * one line. Side and stack share ComputeLine and PlaceLine, and ComputeLine must run first, since
 * it stores sizes that PlaceLine reads.
 */
#include "gui/definitions/YDefinitionLayouts.h"

#include "core/YException.h"
#include "core/maps/YHashedName.h"
#include "gui/controls/YControl.h"
#include "gui/drawing/YDrawer.h"
#include "gui/look/YLook.h"
#include "io/xml/YXMLNode.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace corvale
{
namespace
{

namespace cf = control_flags;

// Bounds are inclusive, so a right bound one below the left means no width: -1 - 0 + 1 is 0.
// Layouts return this when nothing is left for others.
constexpr YRect kEmptyRect{0, 0, -1, -1};
// The style metrics of the spacing between controls in a line and between grid columns.
constexpr int32_t kDefLayoutSpaceMetric = 4;
constexpr int32_t kDefGridLayoutSpaceMetric = 5;

// Layout sums run in 64 bits and are held within the layout limit, so that the placement's own
// sums of two coordinates or extents stay inside int32 too.
int32_t Clamp32(int64_t value) noexcept { return layout_support::ClampExtent(value); }

// A control that isn't plastic is not counted below its present width; a plastic one counts by its
// minimal width, as its size is derived from the other axis. With minimal width 50, width 80 and a
// border of 3 on both sides, the results are 86 and, for a plastic control, 56.
int32_t MinimumWidth(const YControl& c)
{
    int64_t width = c.minimalSize.width;
    if (!c.HasFlag(cf::kPlastic))
        width = std::max<int64_t>(width, c.IsCollapsed() ? std::max(c.size.width, c.collapsedSize.width) : c.size.width);
    return Clamp32(width + 2 * int64_t(c.effectiveLayoutBorder.x));
}

// Collapsing acts on the height: the minimal and present heights drop out and the collapsed height
// counts, whereas MinimumWidth keeps the present width. A collapsed plastic control adds only its
// borders.
int32_t MinimumHeight(const YControl& c)
{
    int64_t height = 0;
    if (c.IsCollapsed())
        height = c.HasFlag(cf::kPlastic) ? 0 : std::max(c.collapsedSize.height, 0);
    else
        height = c.HasFlag(cf::kPlastic) ? c.minimalSize.height : std::max(c.minimalSize.height, c.size.height);
    return Clamp32(height + 2 * int64_t(c.effectiveLayoutBorder.y));
}

// A ratio above 0 means that the control gets its width from shared room, so its minimal width is
// enough here; with ratio 0 it holds on to its present width. With minimal width 50 and width 80,
// ratio 1 gives 50 and ratio 0 gives 80, borders apart.
int32_t PreferredWidth(const YControl& c)
{
    int64_t width = 0;
    if (c.IsCollapsed())
        width = c.collapsedSize.width;
    else if (c.layoutRatio.x == 0 && !c.HasFlag(cf::kPlastic))
        width = std::max(c.minimalSize.width, c.size.width);
    else
        width = c.minimalSize.width;
    return Clamp32(width + 2 * int64_t(c.effectiveLayoutBorder.x));
}

// The rule of PreferredWidth on the other axis. Unlike in MinimumHeight, a collapsed plastic
// control counts with its collapsed height.
int32_t PreferredHeight(const YControl& c)
{
    int64_t height = 0;
    if (c.IsCollapsed())
        height = c.collapsedSize.height;
    else if (c.layoutRatio.y == 0 && !c.HasFlag(cf::kPlastic))
        height = std::max(c.minimalSize.height, c.size.height);
    else
        height = c.minimalSize.height;
    return Clamp32(height + 2 * int64_t(c.effectiveLayoutBorder.y));
}

// In the result, 1 stands for the horizontal and 2 for the vertical axis; StretchCap and
// RatioResizable test these bits.
uint8_t ResizableAxes(YControl& control)
{
    uint8_t axes = 0;
    control.GetResizableAxes(axes);
    return axes;
}

int32_t ScaleBy(YLook* look, int32_t value) { return look != nullptr ? look->ScaleValue(value) : value; }

// The largest extent along a line a ratio control may take: its maximum where it can grow, else
// its minimum.
int32_t StretchCap(YControl& control, bool stack)
{
    // The result is unscaled. PlaceLine scales it with the control's look, except for the largest
    // int32 value, which it takes as no limit.
    const uint8_t axes = ResizableAxes(control);
    if (stack)
        return (axes & 2) != 0 ? control.maximalSize.height : control.minimalSize.height;
    return (axes & 1) != 0 ? control.maximalSize.width : control.minimalSize.width;
}

// The resizable directions of the visible controls that take spare room by their ratios.
uint8_t RatioResizable(const YArray<YControl*>& controls, uint8_t wanted)
{
    // An axis counts when one visible control has a positive ratio on it and can also be resized
    // along it. The mask keeps out axes the caller doesn't want; 3 asks for both.
    uint8_t result = 0;
    for (YControl* control : controls)
    {
        if (!control->IsVisible())
            continue;
        const uint8_t axes = ResizableAxes(*control);
        if ((wanted & 1) != 0 && control->layoutRatio.x > 0 && (axes & 1) != 0)
            result |= 1;
        if ((wanted & 2) != 0 && control->layoutRatio.y > 0 && (axes & 2) != 0)
            result |= 2;
    }
    return result;
}

[[noreturn]] void ThrowInvalidSide()
{
    throw YException(YString(kLiteral, "Invalid side-layout direction."), kErrorGeneral);
}

const YVariant* FindLayoutAttribute(const YXMLNode& element, const YHashedName& name) noexcept
{
    const YXMLAttribute* attribute = element.FindAttribute(name);
    return attribute != nullptr ? &attribute->GetValue() : nullptr;
}

void ReadSpace(YControl* control, const YXMLNode& definition)
{
    // The field has 16 bits, so the number is clamped first: 40000 becomes 32767 instead of
    // wrapping to -25536. Negative values are allowed and move the next control in the line
    // closer.
    if (const YVariant* value = FindLayoutAttribute(definition, YHashedName("space")))
        control->layoutSpace = int16_t(std::clamp(value->GetInt(), int32_t(INT16_MIN), int32_t(INT16_MAX)));
}

} // namespace

// A width and a height function travel together, so the line code below can serve both kinds of
// measuring without mixing them. Placing uses the minimum pair.
const YLayoutMeasurePair YLayoutMeasurePair::kMinimum{MinimumWidth, MinimumHeight};
const YLayoutMeasurePair YLayoutMeasurePair::kPreferred{PreferredWidth, PreferredHeight};

namespace layout_support
{

int32_t ClampExtent(int64_t value) noexcept { return int32_t(std::clamp<int64_t>(value, -kLayoutLimit, kLayoutLimit)); }

int32_t Spacing(const YLayout& layout, int32_t extra, bool grid)
{
    int64_t metric = 0;
    // The metric comes from the first control in the list, hidden or not; without a control or a
    // look it is 0 and the extra space counts alone.
    if (!layout.controls.IsEmpty())
        if (YLook* look = layout.controls[0]->GetLook())
            metric = look->GetMetric(grid ? kDefGridLayoutSpaceMetric : kDefLayoutSpaceMetric);
    const int64_t spacing = metric + extra;
    // A negative extra can use up the metric but not turn the spacing negative: a metric of 6
    // gives 4 with an extra of -2, and 0 with -10.
    return spacing < 1 ? 0 : Clamp32(spacing);
}

// The axis names the extent that is passed in, and the result is the other one: with 0 the callers
// pass a width and get a height, with 1 they pass a height and get a width.
int32_t PlasticExtent(YControl& control, int32_t axis, int32_t extent)
{
    YLook* look = control.GetLook();
    if (look == nullptr)
        return control.ComputePlasticControlSize(axis, extent);
    const double factor = look->GetScaleFactor();
    // The control calculates in unscaled pixels, so the extent is divided by the scale factor and
    // the answer scaled back: at a factor of 1.5, an extent of 150 asks the control about 100. A
    // factor that isn't positive skips the division.
    const double unscaled = factor > 0.0 ? std::round(double(extent) / factor) : double(extent);
    // The clamp comes before the conversion because a double outside the integer's range has no
    // defined result there.
    return look->ScaleValue(control.ComputePlasticControlSize(axis, Clamp32(int64_t(std::clamp(unscaled, -2e9, 2e9)))));
}

} // namespace layout_support

// --- Overlay ------------------------------------------------------------------------------------

YOverlayLayout::YOverlayLayout(YControl* owner, bool measureAllControls) : YLayout(owner), measureAll(measureAllControls) {}

// The first visible control in list order gets the whole rectangle and ends the search; other
// visible ones are not placed. With none visible the rectangle passes on untouched.
YRect YOverlayLayout::PlaceControls(YControl*, const YRect& rect)
{
    for (YControl* control : controls)
        if (control->IsVisible())
        {
            control->PlaceInRect(rect);
            return kEmptyRect;
        }
    return rect;
}

void YOverlayLayout::Measure(YLayoutMeasure& measure, const YLayoutMeasurePair& pair)
{
    if (controls.IsEmpty())
        return;
    // The height has to be complete before the widths are taken, because a plastic control's width
    // follows from the common height. With measureAll set, hidden controls count too, so the size
    // doesn't depend on which control is showing.
    int32_t height = 0;
    for (YControl* control : controls)
        if (measureAll || control->IsVisible())
            height = std::max(height, pair.height(*control));
    int32_t width = 0;
    for (YControl* control : controls)
        if (measureAll || control->IsVisible())
            width = std::max(width, control->HasFlag(cf::kPlastic) ? layout_support::PlasticExtent(*control, 1, height)
                                                                    : pair.width(*control));
    // The controls lie on top of each other, so the largest extent counts instead of a sum, and
    // the used part stays as it is.
    measure.restX = std::max(measure.restX, width);
    measure.restY = std::max(measure.restY, height);
    measure.gapLeft = measure.gapTop = measure.gapRight = measure.gapBottom = 0;
}

void YOverlayLayout::MeasurePreferred(YControl*, YLayoutMeasure& measure) { Measure(measure, YLayoutMeasurePair::kPreferred); }
void YOverlayLayout::MeasureMinimum(YControl*, YLayoutMeasure& measure) { Measure(measure, YLayoutMeasurePair::kMinimum); }

uint8_t YOverlayLayout::GetResizable()
{
    uint8_t axes = 0;
    // Hidden controls count here as well, whatever measureAll says.
    for (YControl* control : controls)
        axes |= ResizableAxes(*control);
    return axes;
}

// --- Occupy border ----------------------------------------------------------------------------------

YOccupyBorderLayout::YOccupyBorderLayout(YControl* owner, int32_t left, int32_t top, int32_t right, int32_t bottom)
    : YLayout(owner), borderLeft(left), borderTop(top), borderRight(right), borderBottom(bottom)
{
}

void YOccupyBorderLayout::LoadDefinition(const YXMLNode& definition)
{
    YLayout::LoadDefinition(definition);
    // The four numbers are margin widths, not the corners of a rectangle: x1 is left, y1 top, x2
    // right and y2 bottom. They are kept unscaled and scaled at each use, and an absent one keeps
    // the constructor's value.
    if (const YVariant* value = FindLayoutAttribute(definition, YHashedName("x1")))
        borderLeft = value->GetInt();
    if (const YVariant* value = FindLayoutAttribute(definition, YHashedName("y1")))
        borderTop = value->GetInt();
    if (const YVariant* value = FindLayoutAttribute(definition, YHashedName("x2")))
        borderRight = value->GetInt();
    if (const YVariant* value = FindLayoutAttribute(definition, YHashedName("y2")))
        borderBottom = value->GetInt();
}

YRect YOccupyBorderLayout::PlaceControls(YControl* owner, const YRect& rect)
{
    YLook* look = owner != nullptr ? owner->GetLook() : nullptr;
    YRect result;
    result.left = Clamp32(int64_t(rect.left) + ScaleBy(look, borderLeft));
    result.top = Clamp32(int64_t(rect.top) + ScaleBy(look, borderTop));
    // Margins wider than the rectangle must not turn it inside out. With 60 on both sides of 0 ..
    // 99, the left bound becomes 60 and the right one 39, which is raised to 60.
    result.right = std::max(Clamp32(int64_t(rect.right) - ScaleBy(look, borderRight)), result.left);
    result.bottom = std::max(Clamp32(int64_t(rect.bottom) - ScaleBy(look, borderBottom)), result.top);
    return result;
}

void YOccupyBorderLayout::Measure(YControl* owner, YLayoutMeasure& measure)
{
    YLook* look = owner != nullptr ? owner->GetLook() : nullptr;
    const int64_t spacing = controls.IsEmpty() ? 0 : layout_support::Spacing(*this, layoutSpace);
    // The margins pass from the rest to the used part. At scale 1 without spacing, side margins of
    // 8 and 12 add 20 to usedX and lower a restX of 100 to 80.
    const int64_t bx = ScaleBy(look, Clamp32(int64_t(borderLeft) + borderRight));
    const int64_t by = ScaleBy(look, Clamp32(int64_t(borderTop) + borderBottom));
    measure.usedY = Clamp32(measure.usedY + by + spacing);
    measure.restY = Clamp32(std::max<int64_t>(measure.restY - (by + spacing), 0));
    measure.restX = Clamp32(std::max<int64_t>(measure.restX, bx));
    measure.usedX = Clamp32(measure.usedX + bx + spacing);
    measure.restX = Clamp32(std::max<int64_t>(measure.restX - (bx + spacing), 0));
    measure.restY = Clamp32(std::max<int64_t>(measure.restY, by));
    measure.gapLeft = measure.gapTop = measure.gapRight = measure.gapBottom = 0;
}

// --- Side and stack ---------------------------------------------------------------------------------

YSideLayout::YSideLayout(YControl* owner, int32_t sideIndex, bool reversed) : YLayout(owner), side(sideIndex), reverse(reversed) {}

void YSideLayout::LoadControlDefinition(YControl* control, const YXMLNode& definition) { ReadSpace(control, definition); }

// Adds up what the visible controls take along the line, sorted by how they get their extent:
// fixed, plastic with or without a ratio, or shared by ratio. This is not a pure calculation, as
// it stores the new extent in each visible plastic control's size. The thickness must therefore be
// known before the call.
YSideLayout::LineExtents YSideLayout::ComputeLine(bool stack, int32_t thickness, const YLayoutMeasurePair& pair)
{
    LineExtents line;
    const int32_t spacing = layout_support::Spacing(*this, layoutSpace);
    for (YControl* control : controls)
    {
        if (!control->IsVisible())
            continue;
        ++line.visible;
        const int32_t ratio = stack ? control->layoutRatio.y : control->layoutRatio.x;
        if (control->HasFlag(cf::kPlastic))
        {
            // The borders across the line belong to the thickness, so the control itself has that
            // much less: a thickness of 100 with a border of 5 leaves 90 to derive the other
            // extent from.
            const int32_t across = Clamp32(int64_t(thickness) - 2 * int64_t(stack ? control->effectiveLayoutBorder.x
                                                                                      : control->effectiveLayoutBorder.y));
            const int32_t extent = layout_support::PlasticExtent(*control, stack ? 0 : 1, across);
            if (stack)
                control->size.height = extent;
            else
                control->size.width = extent;
            line.ratioSum += ratio;
            (ratio != 0 ? line.plasticRatio : line.plasticFixed) += extent;
        }
        else if (ratio == 0 || (stack && control->IsCollapsed()))
        {
            line.fixed += stack ? pair.height(*control) : pair.width(*control);
        }
        else
        {
            line.ratioSum += ratio;
        }
        // Spacing is added after the last control too, one time too many; NeededExtent and
        // PlaceLine take it off again. Heights of 20 and 30 and one ratio control at spacing 4
        // give 20 + 30 + 3 * 4 = 62, of which 58 is really needed.
        line.fixed += spacing + control->layoutSpace;
    }
    return line;
}

int32_t YSideLayout::NeededExtent(bool stack, const LineExtents& line, int64_t total, const YLayoutMeasurePair& pair)
{
    int64_t shared = 0;
    // The shared room must be large enough for the neediest control to reach its extent by its
    // ratio. An extent of 50 at ratio 1 and one of 90 at ratio 3 have a ratio sum of 4 and ask for
    // 200 and 120, so 200 is taken.
    if (line.ratioSum >= 1)
        for (YControl* control : controls)
        {
            const int32_t ratio = stack ? control->layoutRatio.y : control->layoutRatio.x;
            if (!control->IsVisible() || ratio < 1 || control->HasFlag(cf::kPlastic) || (stack && control->IsCollapsed()))
                continue;
            const int64_t extent = stack ? pair.height(*control) : pair.width(*control);
            shared = std::max(shared, extent * line.ratioSum / ratio);
        }
    return Clamp32(std::max<int64_t>(total - layout_support::Spacing(*this, layoutSpace) + shared, 0));
}

void YSideLayout::PlaceLine(bool stack, const YRect& cell, int64_t fixedTotal, int64_t ratioSum)
{
    int32_t visible = 0;
    bool keep = false;
    YControl* only = nullptr;
    for (YControl* control : controls)
        if (control->IsVisible())
        {
            ++visible;
            only = control;
            keep = keep || control->HasFlag(cf::kKeepRatioX) || control->HasFlag(cf::kKeepRatioY);
        }
    if (visible == 0)
        return;
    // A lone visible control fills the cell, whatever its ratio or present size.
    if (visible == 1)
    {
        only->PlaceInRect(cell);
        return;
    }
    const int32_t spacing = layout_support::Spacing(*this, layoutSpace);
    const int64_t length = stack ? int64_t(cell.bottom) - cell.top + 1 : int64_t(cell.right) - cell.left + 1;
    int64_t available = std::max<int64_t>(length - (keep ? spacing : fixedTotal - spacing), 0);
    // A reversed line starts at the far edge and walks back. The loop then also takes the list
    // from its end, so the controls are packed against the far edge but keep their order on
    // screen.
    int64_t position = stack ? (reverse ? cell.bottom : cell.top) : (reverse ? cell.right : cell.left);
    const int32_t count = controls.Count();
    for (int32_t k = 0; k < count; ++k)
    {
        const int32_t index = reverse ? count - 1 - k : k;
        YControl* control = controls[index];
        if (!control->IsVisible())
            continue;
        const int32_t ratio = stack ? control->layoutRatio.y : control->layoutRatio.x;
        int64_t extent = 0;
        const auto shareByRatio = [&] {
            // Each share is cut from the room and the ratios still open, so rounding and room
            // refused by a cap pass on to the controls that follow. With 100 and three ratios of 1
            // the shares are 33, 33 and 34; if the first is capped at 10, the others get 45 each.
            extent = ratioSum > 0 ? available * ratio / ratioSum : 0;
            const int32_t cap = StretchCap(*control, stack);
            if (cap != 0x7FFFFFFF)
                extent = std::min<int64_t>(extent, ScaleBy(control->GetLook(), cap));
            ratioSum -= ratio;
            available -= extent;
        };
        if (stack)
        {
            // For a plastic control with ratio 0, this height is the one ComputeLine has just
            // stored.
            if (control->IsCollapsed() || ratio == 0)
                extent = 2 * int64_t(control->effectiveLayoutBorder.y) +
                         (control->IsCollapsed() ? control->collapsedSize.height : control->size.height);
            else
                shareByRatio();
        }
        else
        {
            const bool keepsAspect = (control->HasFlag(cf::kKeepRatioX) || control->HasFlag(cf::kKeepRatioY)) &&
                                     control->minimalSize.width >= 1 && control->minimalSize.height >= 1;
            if (keepsAspect)
            {
                int64_t following = 0;
                for (int32_t j = index + 1; j < count; ++j)
                    following += controls[j]->minimalSize.width;
                const int64_t room = available - following;
                const int64_t height = int64_t(cell.bottom) - cell.top + 1 - 2 * int64_t(control->effectiveLayoutBorder.y);
                // The widest extent that keeps the proportions of the minimal size and fits both
                // the room and the height. It multiplies before dividing, so the integers keep
                // their precision: minimal size 40 by 20, room 100 and height 30 give min(2000,
                // 1200) / 20 = 60.
                extent = std::min(room * control->minimalSize.height, height * control->minimalSize.width) /
                         control->minimalSize.height;
                available -= extent;
                ratioSum -= ratio;
            }
            else if (ratio == 0)
            {
                extent = 2 * int64_t(control->effectiveLayoutBorder.x) +
                         (control->IsCollapsed() ? std::max(control->size.width, control->collapsedSize.width)
                                                 : control->size.width);
            }
            else
            {
                shareByRatio();
            }
        }
        YRect placed = cell;
        const bool down = !reverse;
        // Both ends are inclusive. With position 100 and extent 20, a forward line covers 100 ..
        // 119 and a reversed one 81 .. 100.
        const int64_t first = down ? position : position - extent + 1;
        const int64_t last = down ? position + extent - 1 : position;
        if (stack)
        {
            placed.top = Clamp32(first);
            placed.bottom = Clamp32(last);
        }
        else
        {
            placed.left = Clamp32(first);
            placed.right = Clamp32(last);
        }
        control->PlaceInRect(placed);
        // The control's own space comes on top of the common spacing, after it in walking
        // direction, so in a reversed line it lies on the control's near side.
        const int64_t step = extent + spacing + control->layoutSpace;
        position = down ? position + step : position - step;
    }
}

// The line is as thick as its thickest visible control, measured across the line; with none
// visible the result is 0.
int32_t YSideLayout::Thickness(bool stack, const YLayoutMeasurePair& pair) const
{
    int32_t thickness = 0;
    for (YControl* control : controls)
        if (control->IsVisible())
            thickness = std::max(thickness, stack ? pair.width(*control) : pair.height(*control));
    return thickness;
}

static bool HasVisibleControl(const YArray<YControl*>& controls)
{
    for (YControl* control : controls)
        if (control->IsVisible())
            return true;
    return false;
}

// When a plastic control is alone in the line, its thickness follows from the line's length. It
// goes into minimalSize because that is what the measuring pairs read for a plastic control, so
// this must run before Thickness. The old minimal extent is overwritten.
void YSideLayout::FitSinglePlastic(int32_t extent)
{
    if (controls.Count() != 1 || !controls[0]->HasFlag(cf::kPlastic) || !controls[0]->IsVisible())
        return;
    YControl& control = *controls[0];
    if (side < 2)
        control.minimalSize.width = layout_support::PlasticExtent(control, 1, extent);
    else
        control.minimalSize.height = layout_support::PlasticExtent(control, 0, extent);
}

YRect YSideLayout::PlaceControls(YControl*, const YRect& rect)
{
    if (controls.IsEmpty())
        return rect;
    if (side < 0 || side > 3)
        ThrowInvalidSide();
    // Sides 0 and 1 are the left and right edges, where the line runs downwards; 2 and 3 are top
    // and bottom, where it runs across.
    const bool stack = side < 2;
    FitSinglePlastic(Clamp32(stack ? int64_t(rect.bottom) - rect.top + 1 : int64_t(rect.right) - rect.left + 1));
    const int32_t thickness = Thickness(stack, YLayoutMeasurePair::kMinimum);
    // A side without visible controls or thickness hands the rectangle back whole, without even
    // taking spacing.
    if (!HasVisibleControl(controls) || thickness < 1)
        return rect;
    const LineExtents line = ComputeLine(stack, thickness, YLayoutMeasurePair::kMinimum);
    // The band is cut off the edge, and the rest begins after one more spacing. With side 0, a
    // left bound of 0, thickness 30 and spacing 4, the band covers 0 .. 29 and the rest starts at
    // 34.
    YRect band = rect;
    switch (side)
    {
    case 0: band.right = Clamp32(int64_t(rect.left) + thickness - 1); break;
    case 1: band.left = Clamp32(int64_t(rect.right) - thickness + 1); break;
    case 2: band.bottom = Clamp32(int64_t(rect.top) + thickness - 1); break;
    default: band.top = Clamp32(int64_t(rect.bottom) - thickness + 1); break;
    }
    // Plastic controls with a ratio are left out of the fixed total, because PlaceLine gives them
    // a share of the remaining room instead.
    PlaceLine(stack, band, line.fixed + line.plasticFixed, line.ratioSum);
    const int64_t taken = int64_t(thickness) + layout_support::Spacing(*this, layoutSpace);
    YRect rest = rect;
    switch (side)
    {
    case 0: rest.left = Clamp32(rest.left + taken); break;
    case 1: rest.right = Clamp32(rest.right - taken); break;
    case 2: rest.top = Clamp32(rest.top + taken); break;
    default: rest.bottom = Clamp32(rest.bottom - taken); break;
    }
    return rest;
}

void YSideLayout::Measure(YLayoutMeasure& measure, const YLayoutMeasurePair& pair)
{
    if (controls.IsEmpty())
        return;
    if (side < 0 || side > 3)
        ThrowInvalidSide();
    const bool stack = side < 2;
    const int32_t thickness = Thickness(stack, pair);
    if (!HasVisibleControl(controls))
        return;
    const LineExtents line = ComputeLine(stack, thickness, pair);
    if (thickness < 1)
        return;
    const int32_t need = NeededExtent(stack, line, line.fixed + line.plasticFixed, pair);
    const int64_t spacing = layout_support::Spacing(*this, layoutSpace);
    const int64_t taken = thickness + spacing;
    if (stack)
    {
        measure.usedX = Clamp32(measure.usedX + taken);
        measure.restX = Clamp32(measure.restX - taken);
        // The rest may be below 0 at this point, and the part of the spacing that didn't fit is
        // noted as the gap, so this must happen before the rest is raised to 0. A restX of 50 less
        // a thickness of 50 and a spacing of 4 gives -4, so the gap is 4; starting from 100 it is
        // 0.
        const int32_t gap = Clamp32(std::max<int64_t>(std::min<int64_t>(-int64_t(measure.restX), spacing), 0));
        (side == 0 ? measure.gapLeft : measure.gapRight) = gap;
        measure.gapTop = measure.gapBottom = 0;
        measure.restX = std::max(measure.restX, 0);
        // The band lies beside the remaining content, so its length is compared with the rest and
        // not added to it.
        measure.restY = std::max(measure.restY, need);
    }
    else
    {
        measure.usedY = Clamp32(measure.usedY + taken);
        measure.restY = Clamp32(measure.restY - taken);
        const int32_t gap = Clamp32(std::max<int64_t>(std::min<int64_t>(-int64_t(measure.restY), spacing), 0));
        (side == 2 ? measure.gapTop : measure.gapBottom) = gap;
        measure.gapLeft = measure.gapRight = 0;
        measure.restY = std::max(measure.restY, 0);
        measure.restX = std::max(measure.restX, need);
    }
}

void YSideLayout::MeasurePreferred(YControl* owner, YLayoutMeasure& measure)
{
    if (owner != nullptr)
    {
        YLook* look = owner->GetLook();
        // Before anything is placed there is no real length yet, so the owner's minimal client
        // size, scaled, stands in for it. Without an owner the minimal size stays as it was last
        // set.
        FitSinglePlastic(ScaleBy(look, side < 2 ? owner->minimalClientSize.height : owner->minimalClientSize.width));
    }
    Measure(measure, YLayoutMeasurePair::kPreferred);
}

void YSideLayout::MeasureMinimum(YControl*, YLayoutMeasure& measure) { Measure(measure, YLayoutMeasurePair::kMinimum); }

// Only the axis along the line counts, as ratios share out room in that direction: 2 for the left
// and right sides, 1 for top and bottom.
uint8_t YSideLayout::GetResizable() { return RatioResizable(controls, side < 2 ? 2 : 1); }

YStackLayout::YStackLayout(YControl* owner, int32_t directionIndex, bool reversed, bool swapWhenAllCollapsed)
    : YSideLayout(owner, directionIndex, reversed), swapWhenCollapsed(swapWhenAllCollapsed)
{
}

// Here 1 alone means vertical, while the side layout treats 0 and 1 as vertical lines. With the
// swap enabled, one visible control that isn't collapsed keeps the direction; if there is none,
// which includes an empty list, the direction turns.
bool YStackLayout::IsVertical() const
{
    const bool vertical = side == 1;
    if (!swapWhenCollapsed)
        return vertical;
    for (YControl* control : controls)
        if (control->IsVisible() && !control->IsCollapsed())
            return vertical;
    return !vertical;
}

YRect YStackLayout::PlaceControls(YControl*, const YRect& rect)
{
    const bool vertical = IsVertical();
    // The thickness is the rectangle's real extent across the line, not the controls' minimum as
    // in the side layout, so plastic controls adapt to the room they are given.
    const int32_t thickness = Clamp32(vertical ? int64_t(rect.right) - rect.left + 1 : int64_t(rect.bottom) - rect.top + 1);
    const LineExtents line = ComputeLine(vertical, thickness, YLayoutMeasurePair::kMinimum);
    if (line.visible > 0)
        PlaceLine(vertical, rect, line.fixed + line.plasticFixed, line.ratioSum);
    // A stack claims the whole rectangle, even when no control is visible.
    return kEmptyRect;
}

void YStackLayout::Measure(YLayoutMeasure& measure, const YLayoutMeasurePair& pair)
{
    if (controls.IsEmpty())
        return;
    const bool vertical = IsVertical();
    if (HasVisibleControl(controls))
    {
        const int32_t thickness = Thickness(vertical, pair);
        const LineExtents line = ComputeLine(vertical, thickness, pair);
        // Measuring includes the plastic controls with a ratio as well, so the stack asks for the
        // extent they were just given by ComputeLine; the side layout leaves them out of its need.
        const int32_t need = NeededExtent(vertical, line, line.fixed + line.plasticFixed + line.plasticRatio, pair);
        const int64_t taken = int64_t(thickness) + layout_support::Spacing(*this, layoutSpace);
        if (vertical)
        {
            measure.usedX = Clamp32(measure.usedX + taken);
            // The rest is held at 0 straight away, as a stack reports no gaps; all four are
            // cleared below, even when nothing is visible.
            measure.restX = Clamp32(std::max<int64_t>(measure.restX - taken, 0));
            measure.restY = std::max(measure.restY, need);
        }
        else
        {
            measure.usedY = Clamp32(measure.usedY + taken);
            measure.restY = Clamp32(std::max<int64_t>(measure.restY - taken, 0));
            measure.restX = std::max({measure.restX, need, 0});
        }
    }
    measure.gapLeft = measure.gapTop = measure.gapRight = measure.gapBottom = 0;
}

void YStackLayout::MeasurePreferred(YControl*, YLayoutMeasure& measure) { Measure(measure, YLayoutMeasurePair::kPreferred); }
void YStackLayout::MeasureMinimum(YControl*, YLayoutMeasure& measure) { Measure(measure, YLayoutMeasurePair::kMinimum); }

// Both axes are asked for, whichever way the line runs, so a positive ratio across the line counts
// too.
uint8_t YStackLayout::GetResizable() { return RatioResizable(controls, 3); }

} // namespace corvale
