#include "gui/controls/YControl.h"
#include "gui/drawing/YDrawer.h"
#include "gui/styles/YStyle.h"
#include "gui/styles/YTexturedStyle.h"

namespace corvale
{

void YStyle::PaintMenuBarItem(YControl*, YDrawer&, const YRect&, uint8_t, uint8_t) {}

void YTexturedStyle::PaintMenuBarItem(YControl* control, YDrawer& drawer, const YRect& rect, uint8_t selected,
                                      uint8_t enabled)
{
    if (selected == 0 || rect.IsEmpty())
        return;
    uint8_t state = control != nullptr ? control->GetControlState() : uint8_t(1);
    state = enabled != 0 ? uint8_t(state | 0x01) : uint8_t(state & ~0x01);
    uint32_t frame = 0;
    ApplyStateToColor(frame, GetMainColor(3), control, state);
    const uint32_t fill = (frame & 0x00FFFFFFu) | (((frame >> 24) / 3) << 24);
    drawer.FillRectangle(rect, fill, 1);
    drawer.Rectangle(rect, frame, 1);
}

} // namespace corvale
