/*
 * Fills its client rectangle with one colour and leaves the tab order.
 */
#include "gui/standard/buttons/YColorSwatch.h"

#include "gui/drawing/YDrawer.h"

namespace corvale
{

YColorSwatch::YColorSwatch(YControl* parent, const YString& name, uint32_t shownColor)
    : YStatic(parent, name, YSharedCaption()), color(shownColor)
{
    SetFlag(control_flags::kTabStop, false);
}

void YColorSwatch::SetColor(uint32_t newColor)
{
    // Setting the colour already shown causes no repaint.
    if (newColor == color)
        return;
    color = newColor;
    Invalidate();
}

void YColorSwatch::Paint(YDrawer& drawer)
{
    if (!clientRect.IsEmpty())
        drawer.FillRectangle(clientRect, color, 1);
}

int32_t YColorSwatch::GetCursor(YPoint point, void*& customCursor)
{
    if (clickable)
    {
        // The custom cursor is cleared so that only the numbered cursor is reported.
        customCursor = nullptr;
        return 4;
    }
    return YControl::GetCursor(point, customCursor);
}

} // namespace corvale
