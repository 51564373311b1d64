#pragma once

#include "core/strings/YString.h"
#include "gui/controls/YCaption.h"
#include "gui/controls/YControl.h"
#include "module/YEvent.h"

#include <functional>
#include <utility>

namespace corvale
{

class YButton;
class YCharacterFilter;
class YEdit;
class YEditDialog;
class YLabel;
class YLayout;
class YOnScreenKeyboard;
class YPanel;
enum class YNamedEntry : uint8_t;

// The payload of an edit dialog's result event (run at once): the dialog and a copy of the main
// editor's text, valid during the call (payloads are plain data).
struct YEditDialogResultPayload
{
    YEventQueue* queue = nullptr;
    YEditDialog* dialog = nullptr;
    int64_t value = 0;
    const YString* text = nullptr;
};

// The framework's text-entry window: kind 0 one line, 1 several lines, 2 one line
// with a multi-line information field; read-only makes a text viewer. The window's name is its
// window key ("EditDialog", "EditDialogMultiLine", "EditDialogWithInfo"). Ok (result 1) is the
// default button; Cancel (result 2) is optional. The main editor takes the input filter (null:
// every character) and, unless read-only, an on-screen keyboard that follows it. GUI thread.
class YEditDialog : public YControl
{
public:
    enum Kind : int32_t
    {
        kOneLine = 0,
        kMultiLine = 1,
        kWithInformation = 2,
    };
    // The password look: every character of the main editor shows as this one.
    static constexpr char16_t kPasswordCharacter = u'#';
    // What a one-line dialog's check answers for the main editor's text: the empty text takes
    // it, any other text says what is wrong with it.
    using TextCheck = std::function<YString(const YString& text)>;

    YEditDialog(YControl* parent, const YString& name, const YString& title, const YString& text, bool withCancel,
                const YCharacterFilter* filter, bool password, int32_t kind, bool readOnly);
    ~YEditDialog() override;

    YEdit* GetEditor() const noexcept { return editor; }
    YEdit* GetInformationEditor() const noexcept { return informationEditor; }
    YButton* GetOkButton() const noexcept { return okButton; }
    YButton* GetCancelButton() const noexcept { return cancelButton; }
    // The main editor's on-screen keyboard; null in a text viewer.
    YOnScreenKeyboard* GetKeyboard() const noexcept { return keyboard; }

    // The check of the main editor's text at Ok and Enter, in the one-line dialog and in the one
    // with information (empty: every text closes it).
    void SetCheck(TextCheck newCheck);
    // Ok's work: closes the dialog with result 1 over a text the check takes; a refused text
    // keeps it open, the check's answer showing as a hint under the editor, the text selected.
    // A window the hint makes larger stays inside the work area of its screen.
    void Confirm();
    // The hint under the editor; null until a text was refused, hidden again once the text
    // changes.
    YLabel* GetHint() const noexcept { return hint; }

    // The base's closing step, then, when the window closed with Ok, the result event at once.
    void PostClosedEvent() override;

    YEvent<YEditDialogResultPayload> onResult;

private:
    void ForwardChanges(YEdit* edit);
    // Moves the window so that at the grown size it lies inside its screen's work area.
    void KeepOnScreen(YSize grown);

    YButton* okButton = nullptr;
    YButton* cancelButton = nullptr;
    YPanel* spacer = nullptr;
    YEdit* editor = nullptr;
    YEdit* informationEditor = nullptr;
    YOnScreenKeyboard* keyboard = nullptr;
    YLabel* hint = nullptr;
    // The one-line editor's band off the top, which the hint's band follows.
    YLayout* editorBand = nullptr;
    // The column that holds the main editor of the dialog with information; the hint joins it.
    YLayout* editorColumn = nullptr;
    TextCheck check;
};

// The modal entry points: a text passed by reference is written back only on Ok (then true).
// A null filter lets every character in. The one-line dialog closes with Ok only over a text the
// check takes (YEditDialog::SetCheck).
bool ShowEditDialog(YControl* parent, const YString& title, YString& text, bool withCancel = true,
                    const YCharacterFilter* filter = nullptr, bool password = false,
                    const YEditDialog::TextCheck& check = {});
bool ShowMultiLineEditDialog(YControl* parent, const YString& title, YString& text, bool withCancel = true,
                             const YCharacterFilter* filter = nullptr, bool password = false);
bool ShowEditDialogWithInfo(YControl* parent, const YString& title, YString& text,
                            const YSharedCaption& informationCaption, YString& informationText,
                            bool withCancel = true, const YCharacterFilter* filter = nullptr,
                            bool password = false, const YEditDialog::TextCheck& check = {});
// The dialogs that name a preset or a folder (with Cancel, every character let in): Ok closes
// them only over a name GetNameRefusal takes for an entry of that kind made in the folder (its
// refusal shows as the hint); the name is written back without the blanks at its ends
// (TrimGivenName), then the answer is true.
bool ShowNameDialog(YControl* parent, const YString& title, YString& name, YNamedEntry entry,
                    const YString& folder);
bool ShowNameDialogWithInfo(YControl* parent, const YString& title, YString& name,
                            const YSharedCaption& informationCaption, YString& informationText,
                            YNamedEntry entry, const YString& folder);
// A read-only text window with only Ok.
void ShowTextDialog(YControl* parent, const YString& title, const YString& text);
// The one-line dialog ("EditDialog") shown without a modal loop; the callable (on behalf of the
// subscriber, with the result event's rules for callables) runs once with the text when Ok closes
// it, never on Cancel, Escape or the close command. The caller owns and deletes the dialog.
YEditDialog* MakeEditDialog(YControl* parent, const YString& title, const YString& text, bool withCancel,
                            const YCharacterFilter* filter, bool password);
template <typename Callable>
YEditDialog* CreateEditDialog(YControl* parent, const YString& title, const YString& text, YEventSubscriber* subscriber,
                              Callable&& callable, bool withCancel = true, const YCharacterFilter* filter = nullptr,
                              bool password = false)
{
    YEditDialog* dialog = MakeEditDialog(parent, title, text, withCancel, filter, password);
    dialog->onResult.Subscribe(subscriber, std::forward<Callable>(callable));
    dialog->ShowModeless();
    return dialog;
}

} // namespace corvale
