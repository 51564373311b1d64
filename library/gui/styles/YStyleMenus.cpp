/*
 * Paints the highlight of a selected menu row as a translucent fill under an outline of the same
 * colour; a menu bar item is drawn as such a row.
 */
#include "gui/controls/YControl.h"
#include "gui/drawing/YDrawer.h"
#include "gui/styles/YTexturedStyle.h"

namespace corvale
{

void YTexturedStyle::PaintMenuRow(YDrawer& drawer, const YMenuRow& row)
{
    const YRect& rect = row.rect;
    if (!row.selected || rect.IsEmpty())
        return;
    uint8_t state = row.control != nullptr ? row.control->GetControlState() : uint8_t(1);
    // Bit 0 follows the row's flag, whatever the control's own state says.
    state = row.enabled ? uint8_t(state | 0x01) : uint8_t(state & ~0x01);
    uint32_t frame = 0;
    ApplyStateToColor(frame, GetMainColor(3), row.control, state);
    // Keeps the RGB part and takes a third of the alpha: 0xFF becomes 0x55.
    const uint32_t fill = (frame & 0x00FFFFFFu) | (((frame >> 24) / 3) << 24);
    drawer.FillRectangle(rect, fill, 1);
    drawer.Rectangle(rect, frame, 1);
}

void YTexturedStyle::PaintMenuBarItem(YControl* control, YDrawer& drawer, const YRect& rect, uint8_t selected,
                                      uint8_t enabled)
{
    PaintMenuRow(drawer, YMenuRow{control, rect, selected != 0, enabled != 0});
}

} // namespace corvale
