/*
 * Implements the dialog, menu and clipboard hooks of the control base, the plug-in windows and the
 * preset managers with the framework's own boxes. The plug-in dialogs first turn the editor window
 * into a control that can own a box, wrap their texts as captions and then run the box; the
 * control dialogs get a control already and mostly pass their arguments on. The installer at the
 * end hands out objects that live as long as the process, since the hooks keep being used after it
 * returns.
 */
#include "gui/composition/YGuiPluginDialogs.h"

#include "gui/dialogs/YEditDialog.h"
#include "gui/dialogs/YMessageBox.h"
#include "gui/drawing/YStandardNames.h"
#include "gui/plugin/YPluginWindow.h"
#include "gui/standard/lists/YPopupMenu.h"
#include "gui/standard/lists/YPresetManagerControls.h"
#include "gui/standard/containers/YScrollerContainer.h"
#include "gui/controls/YClipboard.h"
#include "gui/controls/YControlDialogs.h"
#include "gui/controls/YListItem.h"
#include "plugin/configuration/YPluginDefinition.h"
#include "presets/YPresetManager.h"
#include "presets/YPresetTarget.h"

#include <memory>

namespace corvale
{

namespace
{

// Formatted text: the caption holds the mark-up (a formatted caption).
YSharedCaption FormattedCaption(const YString& formattedText)
{
    YSharedCaption caption;
    caption.Edit().SetMarkup(formattedText);
    return caption;
}

// An empty text gives a default-made caption instead of one that holds an empty text; the viewer's
// button captions come through here.
YSharedCaption PlainCaption(const YString& text)
{
    return text.IsEmpty() ? YSharedCaption() : YSharedCaption(text, 0x18);
}

// The value of the one item of a control's "Help" menu.
constexpr intptr_t kHelpMenuValue = 2;

} // namespace

// The control base's boxes and menu: the framework's message boxes and a popup menu.

bool YGuiControlDialogs::AskQuestion(YControl* owner, const YSharedCaption& caption, bool yesIsDefault,
                                     const YString& title)
{
    return AskQuestionBox(owner, caption, yesIsDefault, title);
}

void YGuiControlDialogs::ShowErrorMessage(YControl* owner, const YSharedCaption& caption,
                                          const YString& title)
{
    ShowErrorMessageBox(owner, caption, title);
}

void YGuiControlDialogs::ShowInformation(YControl* owner, const YSharedCaption& caption, const YString& title)
{
    ShowInformationBox(owner, caption, title);
}

// True when the user picked the help entry; closing the menu without a choice gives false. Showing
// the help itself is left to the caller.
bool YGuiControlDialogs::ShowHelpMenu(YControl* owner, YPoint point)
{
    auto menu = std::make_unique<YPopupMenu>(owner, YString("YControlHelpMenu"));
    menu->GetMenuItems().Add(new YListItem(YString("Help"), YString("Displays information about the control."),
                                           YStandardNames::FindIcon(YString(kLiteral, "help")), kHelpMenuValue));
    // Comes after the item is added, so the menu is brought up to date with its content before it
    // opens.
    menu->Actualise();
    // Both tests count: the modal result must be 1 and the chosen value that of the help item, 2.
    // The menu is destroyed when the function returns, after chosenValue has been read.
    return menu->ShowModal(point) == 1 && menu->chosenValue == kHelpMenuValue;
}

// The cast yields null both for a null window and for an editor window of another class, so
// callers can pass the result straight on as the owner.
YControl* YGuiPluginDialogs::GetOwnerControl(YPluginEditorWindow* owner) noexcept
{
    return dynamic_cast<YPluginWindow*>(owner);
}

void YGuiPluginDialogs::ShowInformation(YPluginEditorWindow* owner, const YString& title,
                                        const YString& formattedText)
{
    ShowInformationBox(GetOwnerControl(owner), FormattedCaption(formattedText), title);
}

// Runs modally whatever the unnamed flag says. True stands for a modal result of 1; false covers
// other results and also the case where no viewer could be shown.
bool YGuiPluginDialogs::ShowInformationViewer(YPluginEditorWindow* owner, const YString& title,
                                              const YString& formattedText, bool, const YString& firstCaption,
                                              const YString& secondCaption)
{
    YControl* parent = GetOwnerControl(owner);
    if (GetDialogParent(parent) == nullptr)
        return false;
    // The second caption decides the kind of viewer: with a text there it becomes an OK and Cancel
    // choice, without one a plain notice.
    const bool okCancel = !secondCaption.IsEmpty();
    YInformationViewer viewer(parent, YString(kLiteral, "help"), FormattedCaption(formattedText), title, okCancel,
                              PlainCaption(firstCaption), PlainCaption(secondCaption));
    viewer.minimalClientSize = YSize{500, 250};
    viewer.SetFlag(control_flags::kAutoSaveState, false);
    // Declared after the viewer, so it is destroyed first, while the viewer it points to still
    // exists.
    YModalGuard guard(&viewer);
    return viewer.ShowModal() == 1;
}

void YGuiPluginDialogs::ShowTextDialog(YPluginEditorWindow* owner, const YString& title, const YString& text)
{
    // The qualification is needed: inside the class the plain name finds this method, which hides
    // the free function.
    corvale::ShowTextDialog(GetOwnerControl(owner), title, text);
}

bool ShowPresetNameDialog(YString& name, YString& information, void* ownerWindow)
{
    // The void pointer must have been made from a YControl*; one made from another base of the
    // same object could hold a different address.
    return ShowNameDialogWithInfo(static_cast<YControl*>(ownerWindow),
                                  YString(kLiteral, "Enter the name of the new preset"), name,
                                  YSharedCaption("Information", 24), information, YNamedEntry::kPreset,
                                  YString());
}

namespace
{

// The system clipboard for the preset managers' copy and paste.
class YGuiPresetClipboard final : public YPresetClipboard
{
public:
    void CopyDocument(const YXMLNode& document, bool binary) override { CopyDocumentToClipboard(document, binary); }
    void PasteDocument(YXMLNode& document) override { PasteDocumentFromClipboard(document); }
    // Tests bit 0x20 of the control's key state. Without a control the answer is false; the
    // pointer must stem from a YControl*.
    bool IsAltHeld(void* control) override
    {
        return control != nullptr && (static_cast<YControl*>(control)->GetKeyState() & 0x20) != 0;
    }
};

} // namespace

void InstallGuiPluginDialogs() noexcept
{
    // Static, because the setter receives the bare address; a local object would leave the hook
    // pointing at a dead one. A further call hands over the same objects again.
    static YGuiPluginDialogs dialogs;
    SetPluginDialogs(&dialogs);
    static YGuiControlDialogs controlDialogs;
    SetControlDialogs(&controlDialogs);
    SetPresetNameDialog(&ShowPresetNameDialog);
    SetPresetsMenuRunner(&RunPresetsMenu);
    static YGuiPresetClipboard clipboard;
    SetPresetClipboard(&clipboard);
}

} // namespace corvale
