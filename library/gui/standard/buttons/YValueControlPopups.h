#pragma once

#include "gui/YBitmap.h"

namespace corvale
{

class YPopupMenu;
class YValueControl;

// The popups a value control opens over itself, made of controls of the rooms above the buttons:
// the text entry of a value (an edit field) and the menus of its steps and of its context (menu
// lists). The value control asks the installed popups for them; the GUI's start-up installs the
// framework's own (YStandardValuePopups, through InstallGuiComposition). A value control asked to
// open one without them raises "The value control popups are not installed."; it has no last
// menu then. GUI thread.
class YValueControlPopups
{
public:
    // Runs the text entry of the value (second: of the upper value); true when the value changed.
    virtual bool EnterValueAsText(YValueControl& control, bool second) = 0;
    // The menu of the value's steps at the pointer, for a value of 1 to 1,000 steps with the
    // value menu allowed (the value control checks both).
    virtual void ShowValueMenu(YValueControl& control) = 0;
    // The context menu at a point in the control's coordinates.
    virtual void ShowContextMenu(YValueControl& control, YPoint point) = 0;
    // The menu either of the two made last for the control (kept until the next one), or null.
    virtual YPopupMenu* GetLastMenu(const YValueControl& control) = 0;

protected:
    ~YValueControlPopups() = default;
};

// Installs the popups (null: none; the caller keeps ownership) and answers the ones installed
// before.
YValueControlPopups* SetValueControlPopups(YValueControlPopups* popups) noexcept;
// The installed popups, or null.
YValueControlPopups* GetValueControlPopups() noexcept;
// The installed popups; raises "The value control popups are not installed." without them.
YValueControlPopups& RequireValueControlPopups();

} // namespace corvale
