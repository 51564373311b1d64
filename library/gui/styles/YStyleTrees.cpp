/*
 * Draws the base look of a tree: the expander box with its plus or minus, and the connecting
 * lines. The overloads with loose coordinates pack them into a struct and pass them on. Both
 * shapes take their colour from TreeShapeColor, so they match for the same control and drawer
 * state.
 */
#include "gui/controls/YControl.h"
#include "gui/drawing/YDrawer.h"
#include "gui/styles/YStyle.h"

#include <algorithm>

namespace corvale
{

namespace
{

uint32_t TreeShapeColor(YStyle& style, YControl* control, YDrawer& drawer)
{
    uint8_t state = 0;
    drawer.GetState(state);
    uint32_t color = 0;
    return style.GetColor(color, 1, control, state);
}

// The plus or minus of an expander box: a bar across the box's middle, inset from its edge.
void PaintExpanderMark(YDrawer& drawer, const YRect& box, int32_t x, int32_t y, int32_t inset, bool open,
                       uint32_t color)
{
    // For a box from 0 to 8 with inset 2 the bar runs from 2 to 6; a box too small for the inset
    // gets no bar.
    const YRect across{box.left + inset, y, box.right - inset, y};
    if (across.right >= across.left)
        drawer.FillRectangle(across, color, 1);
    const YRect down{x, box.top + inset, x, box.bottom - inset};
    // The upright bar turns the minus into a plus, so it is drawn for a closed node.
    if (!open && down.bottom >= down.top)
        drawer.FillRectangle(down, color, 1);
}

} // namespace

void YStyle::PaintTreeExpander(YControl* control, YDrawer& drawer, const YRect& rect, int32_t x, int32_t y, bool open)
{
    PaintTreeExpander(drawer, YTreeExpander{control, rect, YPoint{x, y}, open});
}

void YStyle::PaintTreeExpander(YDrawer& drawer, const YTreeExpander& expander)
{
    const YRect& rect = expander.rect;
    if (rect.IsEmpty())
        return;
    const uint32_t color = TreeShapeColor(*this, expander.control, drawer);
    // The background fill comes first, as it would cover the outline and the mark.
    drawer.FillRectangle(rect, GetMainColor(0), 1);
    drawer.Rectangle(rect, color, 1);
    PaintExpanderMark(drawer, rect, expander.centre.x, expander.centre.y, 2, expander.open, color);
}

void YStyle::PaintTreeLine(YControl* control, YDrawer& drawer, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    PaintTreeLine(drawer, YTreeLine{control, YPoint{x1, y1}, YPoint{x2, y2}});
}

void YStyle::PaintTreeLine(YDrawer& drawer, const YTreeLine& line)
{
    DrawTreeLine(drawer, line.from.x, line.from.y, line.to.x, line.to.y, TreeShapeColor(*this, line.control, drawer));
}

// The ends may come in either order: (10,5) to (4,5) fills from 4 to 10 on row 5.
void YStyle::DrawTreeLine(YDrawer& drawer, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color)
{
    // Tree lines are upright or level: a one-pixel fill draws them exactly on every drawer.
    if (x1 == x2 || y1 == y2)
        drawer.FillRectangle(YRect{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)}, color, 1);
    else
        drawer.Line(YPoint{x1, y1}, YPoint{x2, y2}, YPen{color, 1, 1});
}

} // namespace corvale
