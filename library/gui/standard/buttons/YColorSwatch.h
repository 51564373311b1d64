#pragma once

#include "gui/controls/YStatic.h"

#include <cstdint>

namespace corvale
{

// A static control that shows a colour (ARGB) over its whole client rectangle. A swatch marked
// clickable reacts to clicks (the colour editor's "ColorBoxPrevious" takes the colour back) and
// shows the hand cursor. GUI thread.
class YColorSwatch : public YStatic
{
public:
    YColorSwatch(YControl* parent, const YString& name, uint32_t color);

    void SetColor(uint32_t newColor);
    uint32_t GetColor() const noexcept { return color; }

    // The colour over the client rectangle.
    void Paint(YDrawer& drawer) override;
    // The hand (4) on a clickable swatch, else the control's cursor.
    int32_t GetCursor(YPoint point, void*& customCursor) override;

    bool clickable = false;

private:
    uint32_t color;
};

} // namespace corvale
