#pragma once

#include "gui/controls/YControlDialogs.h"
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

// The control base's boxes and menu drawn by the framework: its message boxes and a one-item popup
// menu. GUI thread.
class YGuiControlDialogs : public YControlDialogs
{
public:
    bool AskQuestion(YControl* owner, const YSharedCaption& caption, bool yesIsDefault,
                     const YString& title) override;
    void ShowErrorMessage(YControl* owner, const YSharedCaption& caption, const YString& title) override;
    void ShowInformation(YControl* owner, const YSharedCaption& caption, const YString& title) override;
    bool ShowHelpMenu(YControl* owner, YPoint point) override;
};

// The preset naming dialog over ShowNameDialogWithInfo: "Enter the name of the new preset" with
// the name and a second field captioned "Information"; a name the preset name check refuses keeps
// it open with the hint, the name comes back trimmed. ownerWindow is a YControl of the GUI (or
// null: no dialog, false).
bool ShowPresetNameDialog(YString& name, YString& information, void* ownerWindow);

// Installs the framework's plug-in dialogs, the control base's boxes and menu, the preset naming
// dialog, the presets menu and the preset managers' clipboard. InstallGuiComposition calls it.
void InstallGuiPluginDialogs() noexcept;

} // namespace corvale
