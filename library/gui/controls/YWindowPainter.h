#pragma once

#include "core/YAttachedObject.h"

namespace corvale
{

class YControl;
class YDrawer;

// The painter a top-level window keeps: it hands out a drawer for painting one control of the
// window (a paint context at the control's place) and takes it back, and hears when a control
// loses its placement, is hidden or is destroyed. The base has no native window behind it: it
// hands out no drawer and ignores the notifications. GUI thread.
class YWindowPainter : public YAttachedObject
{
public:
    // A drawer for painting the control, or null when the painter cannot paint now.
    virtual YDrawer* CreateDrawer(YControl* control);
    virtual void ReleaseDrawer(YDrawer* drawer);
    virtual void OnPlacementLost(YControl* control);
    virtual void OnControlHidden(YControl* control);
    virtual void OnControlDestroyed(YControl* control);
};

} // namespace corvale
