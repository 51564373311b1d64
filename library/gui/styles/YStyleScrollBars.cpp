/*
 * Gives the base style's scroll bar behaviour and paints the check box and selection of an item.
 * Dragging and the cursor choice share GetScrollBarArrowSize, so both see the same arrow zones;
 * the item painters colour by the state held in the drawer.
 */
#include "gui/controls/YControl.h"
#include "gui/drawing/YDrawer.h"
#include "gui/standard/YScrollBar.h"
#include "gui/styles/YStyle.h"

namespace corvale
{

int32_t YStyle::GetScrollBarArrowSize(YControl*) { return 0; }

void YStyle::DragScrollBar(YControl* control, YControlEvent& event)
{
    if (auto* bar = dynamic_cast<YScrollBar*>(control))
        bar->DragThumb(GetScrollBarArrowSize(control), event);
}

int32_t YStyle::GetScrollBarCursor(YControl* control, YPoint point)
{
    auto* bar = dynamic_cast<YScrollBar*>(control);
    if (bar == nullptr)
        return 0;
    if (bar->IsDragging())
        return 9;
    const int32_t arrow = GetScrollBarArrowSize(control);
    const int32_t c = bar->IsHorizontal() ? point.x : point.y;
    const int32_t n = bar->GetLength();
    // With arrow size 10 and length 100, positions 9 and 91 lie on the arrows, while 10 and 90 go
    // on to the thumb test.
    if (c < arrow || c > n - arrow)
        return 4;
    return c >= bar->GetThumbStart() && c <= bar->GetThumbEnd() ? 9 : 0;
}

void YStyle::PaintItemCheckBox(YControl* control, YDrawer& drawer, int32_t check, const YRect& rect)
{
    uint8_t state = 0;
    drawer.GetState(state);
    uint32_t color = 0;
    GetColor(color, 0, control, state);
    drawer.Rectangle(rect, color, 1);
    if (check == 0)
        return;
    uint32_t mark = color;
    // Values other than 0 and 1 get a mark of half the alpha, 0xFF becoming 0x7F.
    if (check != 1)
        mark = (color & 0x00FFFFFFu) | (((color >> 24) / 2) << 24);
    // Edges are inclusive: a box from 0 to 4 leaves one pixel, 2 to 2, and one from 0 to 3 leaves
    // none.
    const YRect inner{rect.left + 2, rect.top + 2, rect.right - 2, rect.bottom - 2};
    if (inner.right >= inner.left && inner.bottom >= inner.top)
        drawer.FillRectangle(inner, mark, 1);
}

void YStyle::PaintItemSelection(YControl* control, YDrawer& drawer, const YRect& rect, uint8_t itemState,
                                bool current)
{
    uint8_t state = 0;
    drawer.GetState(state);
    uint32_t color = 0;
    GetColor(color, 1, control, state);
    if ((itemState & 0x08) != 0)
        drawer.FillRectangle(rect, (color & 0x00FFFFFFu) | 0x60000000u, 1);
    if (current)
        drawer.Rectangle(rect, color, 1);
}

} // namespace corvale
