#pragma once

#include "gui/raster/YDrawerToYBitmap.h"

namespace corvale
{

class YControl;
class YDrawer;
class YLook;

// Paints the control and its visible children outside the paint pass, each through a drawer
// offset to its place (origin: the control's place in the target), with the style's paint
// preparation, then the window's focus mark when its focused control lies in the tree. The
// screenshots of windows use it.
void PaintControlTree(YControl& control, YDrawer& target, YPoint origin);

// The software drawer with the paint context of one control: the style queries are answered by
// the look of the control's window, for the control in its paint state. Without a
// target it only measures. Lives on the painter's stack; owns nothing. GUI thread.
class YControlDrawerToYBitmap : public YDrawerToYBitmap
{
public:
    // The context of the control (may be null: the look and state are then the given ones).
    explicit YControlDrawerToYBitmap(YControl* control, YBitmap* target = nullptr);
    YControlDrawerToYBitmap(YControl* control, YLook* look, uint8_t state, YBitmap* target = nullptr);
};

// The paint context a painter builds to measure or draw a control outside the window's paint
// pass: the control's window painter's drawer when the window has a native window (given back at
// the end of the scope, also on an exception), else a measuring context on the stack.
class YControlPaintContext
{
public:
    explicit YControlPaintContext(YControl* control);
    ~YControlPaintContext();
    YControlPaintContext(const YControlPaintContext&) = delete;
    YControlPaintContext& operator=(const YControlPaintContext&) = delete;

    YDrawer& GetDrawer() noexcept { return painterDrawer != nullptr ? *painterDrawer : context; }

private:
    YControlDrawerToYBitmap context;
    YControl* control;
    YDrawer* painterDrawer = nullptr;
};

} // namespace corvale
