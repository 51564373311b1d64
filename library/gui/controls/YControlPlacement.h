#pragma once

#include "core/strings/YString.h"
#include "gui/YBitmap.h"

#include <cstdint>

namespace corvale
{

class YControl;
class YLayout;

// Moves a control out of its parent into a window of its own (a tab page torn off) and back,
// remembering where it came from: its parent, the layout and index that held it, its client
// role, its visible flag and its types. Holds at most one detached control; the rectangle of the
// window at its last restore opens the next detached window. GUI thread.
class YControlPlacement
{
public:
    // Opens the control as a top-level window owned by owner's window, titled with the title or
    // else the control's caption. When that fails the control goes back where it was.
    void Detach(YControl* control, YControl* owner, const YString& title);
    // Puts the detached control back; when that fails it stays detached for another try.
    void Restore();
    YControl* GetControl() const noexcept { return control; }

    YControl* control = nullptr;
    YControl* parent = nullptr;
    YLayout* layout = nullptr;
    int32_t layoutIndex = -1;
    bool clientRole = false;
    bool wasVisible = false;
    int32_t savedTypes[2] = {0, 0};
    bool windowRectValid = false;
    YRect windowRect;

private:
    // Puts the control under the recorded parent again with its types, layout slot, client role
    // and visible flag.
    void PutBack(YControl* detached);
};

} // namespace corvale
