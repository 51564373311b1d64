#pragma once

#include "gui/standard/buttons/YValueControlPopups.h"

namespace corvale
{

// The framework's popups of the value controls: the value text entry (YValueTextEntry) and, as
// menu lists, the menu of a value's steps and the context menu ("Help", "Default value" and a
// bound parameter's name). A control's last menu lives in its attachment table until the next
// one or the control's end. GUI thread.
class YStandardValuePopups final : public YValueControlPopups
{
public:
    bool EnterValueAsText(YValueControl& control, bool second) override;
    void ShowValueMenu(YValueControl& control) override;
    void ShowContextMenu(YValueControl& control, YPoint point) override;
    YPopupMenu* GetLastMenu(const YValueControl& control) override;
};

// Installs the framework's popups for every value control. InstallGuiComposition calls it.
void InstallStandardValuePopups() noexcept;

} // namespace corvale
