#pragma once

#include "plugin/editor/YPluginDialogs.h"

namespace corvale
{

class YControl;

// The plug-in dialogs drawn by the framework: the help box is the information box, the text
// window the read-only edit dialog, the viewer the information viewer; the owner is the plug-in window (a YPluginWindow) or none. GUI thread.
class YGuiPluginDialogs : public YPluginDialogs
{
public:
    void ShowInformation(YPluginEditorWindow* owner, const YString& title, const YString& formattedText) override;
    bool ShowInformationViewer(YPluginEditorWindow* owner, const YString& title, const YString& formattedText,
                               bool modal, const YString& firstCaption, const YString& secondCaption) override;
    void ShowTextDialog(YPluginEditorWindow* owner, const YString& title, const YString& text) override;

    // The window that owns the dialogs of an editor window (null for none or a foreign one).
    static YControl* GetOwnerControl(YPluginEditorWindow* owner) noexcept;
};

// The preset naming dialog over ShowEditDialogWithInfo: "Enter the name of the new preset" with
// the name and a second field captioned "Information"; ownerWindow is a YControl of the GUI (or
// null: no dialog, false).
bool ShowPresetNameDialog(YString& name, YString& information, void* ownerWindow);

// Installs the framework's plug-in dialogs, preset naming dialog, presets menu and the preset managers'
// clipboard, each only where none other is installed (the GUI module's start calls it; it may
// run more than once).
void InstallGuiPluginDialogs();

} // namespace corvale
