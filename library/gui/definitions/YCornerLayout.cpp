/*
 * Arranges controls around a rectangle, with a cell in each corner and a strip of controls along
 * each edge between them, and returns the middle for others to use. LoadControlDefinition sends a
 * control to its corner or strip by the target name. Placing and measuring both start from
 * ComputeStrips, so they agree on how thick the four edges are. Corner controls are attached to
 * this layout and strip controls to the strip's own layout, which matters wherever the control
 * list here decides the spacing.
 */
#include "core/YException.h"
#include "core/maps/YHashedName.h"
#include "gui/controls/YControl.h"
#include "gui/definitions/YDefinitionLayouts.h"
#include "io/xml/YXMLNode.h"

#include <algorithm>

namespace corvale
{
namespace
{

// The targets in order: the four corner cells, then the left, top, right and bottom strips.
const char* const kCornerTargets[] = {"corner0", "corner1", "corner2", "corner3", "left", "top", "right", "bottom"};

} // namespace

YCornerLayout::YCornerLayout(YControl* owner) : YLayout(owner) {}

YCornerLayout::~YCornerLayout()
{
    // The strips detach their controls as members; the corner cells go with the base.
    for (YControl*& corner : corners)
        corner = nullptr;
}

void YCornerLayout::LoadControlDefinition(YControl* control, const YXMLNode& definition)
{
    const YString target = definition.GetRequiredAttribute(YHashedName("target")).GetString();
    int32_t index = -1;
    // The place in the table is the index used from here on: 0 to 3 is a corner, 4 to 7 a strip.
    // "top" gives 5 and so strips[1] below, which is why both lists must keep the same order.
    for (int32_t i = 0; i < int32_t(std::size(kCornerTargets)); ++i)
        if (CompareNoCase(target, YString(kLiteral, kCornerTargets[i])) == 0)
            index = i;
    if (index < 0)
        throw YException(YString(kLiteral, "Invalid target for corner layout."), kErrorGeneral);
    if (index < 4)
    {
        // A corner holds one control. A later definition for the same corner replaces the earlier
        // control, which is detached first so that the layout doesn't keep it without a cell.
        if (corners[index] != nullptr)
            DetachControl(corners[index]);
        AttachControl(control);
        control->layoutPlacement = 0;
        corners[index] = control;
        return;
    }
    YStackLayout* strips[] = {&left, &top, &right, &bottom};
    YStackLayout& strip = *strips[index - 4];
    strip.AttachControl(control);
    // The reset must come before the strip reads the definition: the strip sets the space only
    // when the attribute is present, so an old value would otherwise remain, and a later reset
    // would wipe the value just read.
    control->layoutSpace = 0;
    strip.LoadControlDefinition(control, definition);
}

void YCornerLayout::DetachControl(YControl* control)
{
    YLayout::DetachControl(control);
    // The slot has to be emptied along with the base's list, or ComputeStrips would go on reading
    // a control that no longer belongs here.
    for (YControl*& corner : corners)
        if (corner == control)
        {
            corner = nullptr;
            break;
        }
}

// A hidden control counts like an empty corner, both for sizes and for spacing. The index must lie
// in 0 .. 3; it isn't checked.
bool YCornerLayout::HasVisibleCorner(int32_t index) const
{
    return corners[index] != nullptr && corners[index]->IsVisible();
}

YCornerLayout::StripSizes YCornerLayout::ComputeStrips()
{
    StripSizes sizes;
    YLayoutMeasure leftMeasure, rightMeasure, topMeasure, bottomMeasure;
    left.MeasurePreferred(nullptr, leftMeasure);
    right.MeasurePreferred(nullptr, rightMeasure);
    top.MeasurePreferred(nullptr, topMeasure);
    bottom.MeasurePreferred(nullptr, bottomMeasure);
    // For the left and right strips the used width is the thickness and the rest height the length
    // they need; for the top and bottom strips the axes change roles.
    sizes.leftWidth = leftMeasure.usedX;
    sizes.rightWidth = rightMeasure.usedX;
    sizes.neededHeight = std::max(leftMeasure.restY, rightMeasure.restY);
    sizes.topHeight = topMeasure.usedY;
    sizes.bottomHeight = bottomMeasure.usedY;
    sizes.neededWidth = std::max(topMeasure.restX, bottomMeasure.restX);
    // Each corner widens its column and heightens its row.
    int32_t* columnOf[4] = {&sizes.leftWidth, &sizes.rightWidth, &sizes.leftWidth, &sizes.rightWidth};
    int32_t* rowOf[4] = {&sizes.topHeight, &sizes.topHeight, &sizes.bottomHeight, &sizes.bottomHeight};
    // Corners 0 and 2 share the left column, 1 and 3 the right one; 0 and 1 share the top row, 2
    // and 3 the bottom one. With a left strip 40 wide and a corner 0 of at least 60 by 20, the
    // left column becomes 60 wide and the top row at least 20 high.
    for (int32_t i = 0; i < 4; ++i)
        if (HasVisibleCorner(i))
        {
            *columnOf[i] = std::max(*columnOf[i], corners[i]->minimalSize.width);
            *rowOf[i] = std::max(*rowOf[i], corners[i]->minimalSize.height);
        }
    return sizes;
}

YRect YCornerLayout::PlaceControls(YControl*, const YRect& rect)
{
    // Spacing takes the style's metric from an attached control, so with no corner control
    // attached the layout's own space is used alone, held at 0 or more.
    const int32_t spacing = controls.IsEmpty() ? std::max(layoutSpace, 0) : layout_support::Spacing(*this, layoutSpace);
    const StripSizes s = ComputeStrips();
    const int64_t l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
    const auto make = [](int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
        const auto clamp = [](int64_t v) { return layout_support::ClampExtent(v); };
        return YRect{clamp(x1), clamp(y1), clamp(x2), clamp(y2)};
    };
    bool placed[4] = {};
    // The bounds are inclusive, hence the ones added and subtracted. In a rectangle from 0 to 199
    // with a left column of 30 and a right one of 20, the cells cover 0 .. 29 and 180 .. 199.
    const YRect cells[4] = {make(l, t, l + s.leftWidth - 1, t + s.topHeight - 1),
                            make(r - s.rightWidth + 1, t, r, t + s.topHeight - 1),
                            make(l, b - s.bottomHeight + 1, l + s.leftWidth - 1, b),
                            make(r - s.rightWidth + 1, b - s.bottomHeight + 1, r, b)};
    for (int32_t i = 0; i < 4; ++i)
        if (HasVisibleCorner(i))
        {
            corners[i]->PlaceInRect(cells[i]);
            placed[i] = true;
        }
    // A strip keeps spacing only towards a corner that holds a visible control. With a top row of
    // 20 and a spacing of 4, the left strip starts 24 below the top edge next to a visible corner
    // 0, and 20 below it otherwise.
    left.PlaceControls(nullptr, make(l, t + s.topHeight + (placed[0] ? spacing : 0), l + s.leftWidth - 1,
                                     b - s.bottomHeight - (placed[2] ? spacing : 0)));
    top.PlaceControls(nullptr, make(l + s.leftWidth + (placed[0] ? spacing : 0), t,
                                    r - s.rightWidth - (placed[1] ? spacing : 0), t + s.topHeight - 1));
    right.PlaceControls(nullptr, make(r - s.rightWidth + 1, t + s.topHeight + (placed[1] ? spacing : 0), r,
                                      b - s.bottomHeight - (placed[3] ? spacing : 0)));
    bottom.PlaceControls(nullptr, make(l + s.leftWidth + (placed[2] ? spacing : 0), b - s.bottomHeight + 1,
                                       r - s.rightWidth - (placed[3] ? spacing : 0), b));
    // For the middle the edge's thickness decides instead of its corners: a left column of 30 with
    // spacing 4 moves the left bound by 34, a column of 0 moves it not at all.
    return make(l + s.leftWidth + (s.leftWidth > 0 ? spacing : 0), t + s.topHeight + (s.topHeight > 0 ? spacing : 0),
                r - s.rightWidth - (s.rightWidth > 0 ? spacing : 0), b - s.bottomHeight - (s.bottomHeight > 0 ? spacing : 0));
}

void YCornerLayout::Measure(YLayoutMeasure& measure)
{
    const StripSizes s = ComputeStrips();
    const int64_t spacing = controls.IsEmpty() ? 0 : layout_support::Spacing(*this, layoutSpace);
    const int64_t c[4] = {HasVisibleCorner(0), HasVisibleCorner(1), HasVisibleCorner(2), HasVisibleCorner(3)};
    const int64_t sx = int64_t(s.leftWidth) + s.rightWidth + spacing * std::max(c[0] + c[2], c[1] + c[3]);
    const int64_t sy = int64_t(s.topHeight) + s.bottomHeight + spacing * std::max(c[0] + c[1], c[2] + c[3]);
    const auto clamp = [](int64_t v) { return layout_support::ClampExtent(v); };
    measure.usedX = clamp(measure.usedX + sx);
    measure.usedY = clamp(measure.usedY + sy);
    // The edges use up part of the rest, which stops at 0, but the strips still need their length:
    // a rest of 100 less 70 leaves 30, and a needed width of 50 raises it to 50.
    measure.restX = std::max(clamp(std::max<int64_t>(measure.restX - sx, 0)), s.neededWidth);
    measure.restY = std::max(clamp(std::max<int64_t>(measure.restY - sy, 0)), s.neededHeight);
    measure.gapLeft = measure.gapTop = measure.gapRight = measure.gapBottom = 0;
}

// The strips alone decide; corner controls do not make the layout resizable.
uint8_t YCornerLayout::GetResizable()
{
    return uint8_t(left.GetResizable() | right.GetResizable() | top.GetResizable() | bottom.GetResizable());
}

} // namespace corvale
