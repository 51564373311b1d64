/*
 * Builds and runs the text entry dialogs: one line, several lines, or a line with an information
 * text below it. The constructor lays out the controls for the kind, and the Show functions run
 * the dialog on the stack and write the caller's strings back only after a result of 1. With a
 * check set, Ok goes through Confirm, which either closes the window or shows the refusal as a
 * hint under the editor and makes room for it. A dialog from MakeEditDialog is returned without
 * being run, and its text arrives through onResult when it closes with 1.
 */
#include "gui/dialogs/YEditDialog.h"

#include "gui/controls/YButton.h"
#include "gui/controls/YPopupWindow.h"
#include "gui/definitions/YDefinitionLayouts.h"
#include "gui/dialogs/YMessageBox.h"
#include "gui/fonts/YFont.h"
#include "gui/fonts/YTextLayout.h"
#include "gui/look/YLook.h"
#include "gui/standard/buttons/YLabel.h"
#include "gui/standard/edits/YEdit.h"
#include "gui/standard/edits/YOnScreenKeyboard.h"
#include "gui/standard/containers/YPanel.h"
#include "gui/windows/YNativeWindowSystem.h"
#include "plugin/configuration/YPluginDefinition.h"

#include <algorithm>
#include <memory>

namespace corvale
{

namespace
{

namespace cf = control_flags;

constexpr uint8_t kEditPlainCaption = kTextCentreVertically | kTextSingleLine;
// The style's fonts of the small, normal and large caption bars ("small", "bold", "large1").
constexpr int32_t kCaptionBarFonts[3] = {3, 1, 4};
// Room beside the title in the caption bar, unscaled.
constexpr int32_t kTitleRoom = 24;

const char* WindowKey(int32_t kind)
{
    // The key becomes the name of the window's control. A kind outside the two cases counts as one
    // line, both here and in the constructor's layout.
    switch (kind)
    {
    case YEditDialog::kMultiLine:
        return "EditDialogMultiLine";
    case YEditDialog::kWithInformation:
        return "EditDialogWithInfo";
    default:
        return "EditDialog";
    }
}

YEdit* MakeMultiLineEditor(YControl* parent, const YString& text)
{
    auto* edit = new YEdit(parent, YString(kLiteral, "Editor"), text, false);
    edit->SetMultiline(true);
    edit->SetVisibleLineCount(YEdit::kMultilineVisibleLines);
    edit->layoutRatio.y = 100;
    edit->layoutBorder = YPoint{5, 5};
    edit->minimalClientSize = YSize{200, 200};
    return edit;
}

// The name dialogs' check: the one check of every preset and folder name, for an entry made in
// the folder.
YEditDialog::TextCheck NameCheck(YNamedEntry entry, const YString& folder)
{
    // Entry and folder are captured by value, because the check is stored in the dialog and runs
    // later, at each press of Ok. An empty answer means that the name is accepted.
    return [entry, folder](const YString& given) { return GetNameRefusal(entry, given, folder); };
}

// Runs the dialog modally under a guard; answers its result.
int32_t RunDialog(YEditDialog& dialog)
{
    YModalGuard guard(&dialog);
    return dialog.ShowModal();
}

} // namespace

YEditDialog::YEditDialog(YControl* parent, const YString& name, const YString& title, const YString& text,
                         bool withCancel, const YCharacterFilter* filter, bool password, int32_t kind,
                         bool readOnly)
    : YControl(YPopupWindow::GetPopupParent(parent), name)
{
    YControl* ownerWindow = parent != nullptr && !parent->HasFlag(cf::kWindowContainer) ? parent : nullptr;
    InitTopLevelWindow(ownerWindow, title, 1, YPoint{}, YSize{1, 1}, false);
    // A read-only text starts at least a quarter of the screen wide, 480 on a screen of 1920, and
    // leaves the saving of its window size as it is. The dialogs for entry switch that saving off.
    if (readOnly)
        minimalClientSize.width = GetScreenSize().width / 4;
    else
        SetFlag(cf::kSaveWindowSize, false);
    SetFlag(cf::kSaveSubControlState, false);
    if (title.IsEmpty())
        SetCaptionType(0);
    // At least as wide as the title, which the caption bar otherwise wraps onto the field.
    YLook* look = GetLook();
    // An empty title has set caption type 0 above, which keeps the index into kCaptionBarFonts in
    // range: type 1 reads entry 0 and type 3 entry 2. The width only grows here: a title of 300
    // with a scaled room of 24 asks for 324, but a read-only dialog already at 480 stays there.
    if (look != nullptr && captionType >= 1 && captionType <= 3)
        if (YFont* font = look->GetFont(kCaptionBarFonts[captionType - 1], this, 0);
            font != nullptr && font->GetFace())
            minimalClientSize.width =
                std::max(minimalClientSize.width, font->GetTextWidth(title) + look->ScaleValue(kTitleRoom));

    // The button row is created before the other layouts so that it takes the bottom edge first.
    // Its buttons are added at the end of the constructor.
    YLayout* buttonRow = new YSideLayout(this, 3);
    new YOccupyBorderLayout(this, 0, 0, 0, 8);

    if (kind != kMultiLine && kind != kWithInformation)
    {
        editor = new YEdit(this, YString(kLiteral, "Editor"), text, false);
        editor->layoutBorder = YPoint{5, 5};
        editor->SetFilter(filter);
        ForwardChanges(editor);
        // Top to bottom: the editor, the keyboard filling the rest, the spacer, the buttons.
        keyboard = YEdit::CreateKeyboard(editor, this);
        SetClientControl(this, keyboard);
        spacer = new YPanel(this, YString(), false);
        spacer->layoutRatio.y = 0;
        (new YSideLayout(this, 3))->Add(spacer);
        // The band is kept in a member because Confirm looks it up in the layouts to put the hint
        // right after it.
        editorBand = new YSideLayout(this, 2);
        editorBand->Add(editor);
    }
    else
    {
        YLayout* column = new YStackLayout(this, 1);
        if (kind == kWithInformation)
        {
            editor = new YEdit(this, YString(kLiteral, "Editor"), text, false);
            editor->minimalClientSize = YSize{20, 20};
            editor->layoutRatio.y = 0;
            editor->layoutBorder = YPoint{5, 5};
            column->Add(editor);
            // This kind alone sets the column, which tells Confirm to put the hint between the two
            // editors instead of in a band of its own.
            editorColumn = column;
            informationEditor = MakeMultiLineEditor(this, text);
            informationEditor->SetFilter(filter);
            column->Add(informationEditor);
            ForwardChanges(informationEditor);
        }
        else
        {
            editor = MakeMultiLineEditor(this, text);
            column->Add(editor);
        }
        ForwardChanges(editor);
        // A read-only dialog gets neither filter nor keyboard, as nothing can be typed into it.
        if (!readOnly)
        {
            editor->SetFilter(filter);
            keyboard = YEdit::CreateKeyboard(editor, this);
            keyboard->layoutRatio.y = 0;
            column->Add(keyboard);
        }
        spacer = new YPanel(this, YString(), false);
        spacer->layoutRatio.y = 0;
        column->Add(spacer);
    }

    // For entry the given text starts selected, so that typing replaces it at once.
    if (readOnly)
        editor->SetReadOnly(true);
    else
        editor->SelectAll();
    // A hint speaks of the text it refused: it goes as soon as the text changes. The window keeps
    // its size (the controls below take the room), so that it does not jump while the user types.
    editor->onTextChanged.Subscribe(this, [this](const YEditTextPayload&) {
        if (hint != nullptr)
            hint->SetVisible(false);
    });
    if (password)
        editor->SetShowCharacter(kPasswordCharacter);

    okButton = new YButton(this, YString(kLiteral, "Ok"), YSharedCaption(YString(kLiteral, "Ok"), kEditPlainCaption));
    okButton->Initialize();
    okButton->modalValue = 1;
    okButton->minimalClientSize.height = 24;
    okButton->MakeDefaultButton();
    // Without a check this handler does nothing and the button's modal value of 1 ends the dialog.
    // With a check SetCheck has made that value 0, so the click leaves the closing to Confirm.
    okButton->onClick.Subscribe(this, [this](const YButtonValuePayload&) {
        if (check)
            Confirm();
    });
    buttonRow->Add(okButton);
    if (withCancel)
    {
        cancelButton = new YButton(this, YString(kLiteral, "Cancel"),
                                   YSharedCaption(YString(kLiteral, "Cancel"), kEditPlainCaption));
        cancelButton->Initialize();
        // The Show functions treat every result but 1 as a refusal, so Cancel leaves the caller's
        // strings untouched.
        cancelButton->modalValue = 2;
        cancelButton->minimalClientSize.height = 24;
        buttonRow->Add(cancelButton);
    }
    editor->SetFocus();
    // Only a parent inside a window gives a spot to open near; a parent that is a top-level window
    // itself does not move the dialog.
    if (parent != nullptr && !parent->IsTopLevelWindow() && parent->GetWindow() != nullptr)
        PlaceWindowNear(parent, true);
}

YEditDialog::~YEditDialog()
{
    // The handlers capture this, so they are disconnected before the members they use are
    // destroyed.
    UnsubscribeAll();
}

void YEditDialog::ForwardChanges(YEdit* edit)
{
    edit->onTextChanged.Subscribe(this, [this](const YEditTextPayload&) {
        // Listeners run inside the text change itself, so they already see the new text when they
        // read the editor.
        onChange.ExecuteImmediately(YControlNotifyPayload{nullptr, this, 0});
    });
}

void YEditDialog::SetCheck(TextCheck newCheck)
{
    // An empty check may be given too: Ok then gets its value of 1 back and closes the dialog
    // directly.
    check = std::move(newCheck);
    // With a check, Ok closes the dialog only through Confirm.
    okButton->modalValue = check ? 0 : 1;
}

void YEditDialog::Confirm()
{
    // The check gets the text as typed, before any trimming, and answers the reason for a refusal.
    // Without a check the refusal is empty, which closes the dialog with 1.
    const YString refusal = check ? check(editor->GetText()) : YString();
    if (refusal.IsEmpty())
    {
        CloseWindow(1);
        return;
    }
    const YSharedCaption shown(refusal, kEditPlainCaption);
    // The label is created at the first refusal and kept. Later ones change its caption and show
    // it again, since a change of the text may have hidden it.
    if (hint == nullptr)
    {
        hint = new YLabel(this, YString(kLiteral, "Hint"), shown);
        hint->layoutBorder = YPoint{5, 0};
        if (editorColumn != nullptr)
        {
            // In the column, right under the name's editor.
            editorColumn->Add(hint);
            // Add has put the hint last, so it is taken out there and inserted after the editor.
            // With editor, information, keyboard and spacer in the column the hint moves from
            // index 4 to index 1.
            YArray<YControl*>& placed = editorColumn->controls;
            const int32_t editorIndex = placed.IndexOf(editor);
            placed.RemoveAt(placed.Count() - 1);
            placed.InsertAt(editorIndex < 0 ? placed.Count() : editorIndex + 1, hint);
        }
        else
        {
            // Right under the editor: after its band off the top, which the bands before it took
            // first.
            auto* band = new YSideLayout(this, 2);
            band->Add(hint);
            // The new band stands last in the layouts, and their order decides who takes room
            // first. It is moved to just behind the editor's band, or stays last if that band is
            // not found.
            const int32_t editorIndex = layouts.IndexOf(editorBand);
            layouts.RemoveAt(layouts.Count() - 1);
            layouts.InsertAt(editorIndex < 0 ? layouts.Count() : editorIndex + 1, band);
        }
    }
    else
    {
        hint->SetCaption(shown);
        hint->SetVisible(true);
    }
    // The hint takes the room it needs: the window grows to fit it. One that would then reach
    // past the screen's work area moves back inside first, so that it never shows off it.
    SetFlag(cf::kSizesCurrent, false);
    // The cached sizes may date from before the hint or from a shorter one. They must go before
    // ComputeSizes, as the minimal size used below has to include the present hint.
    ResetSizeCache();
    ComputeSizes();
    SetFlag(cf::kSizesCurrent, true);
    // The window never shrinks here: at 300 x 120 with a minimal size of 280 x 145 it is placed as
    // 300 x 145.
    KeepOnScreen(YSize{std::max(size.width, minimalSize.width), std::max(size.height, minimalSize.height)});
    LayoutWindow();
    // The refused text is selected so that the user can type over it; the first change then hides
    // the hint.
    editor->SelectAll();
    editor->SetFocus();
}

void YEditDialog::KeepOnScreen(YSize grown)
{
    YNativeWindowSystem* system = GetWindowSystem();
    if (system == nullptr || !HasFlag(cf::kNativeWindow))
        return;
    // The position is copied because the work area is looked up for this point and the member is
    // overwritten below.
    const YPoint at = position;
    YRect area;
    system->GetWorkArea(area, &at);
    if (area.IsEmpty())
        return;
    // The area's right and bottom are inclusive, hence the 1. With an area of 0 to 1919 and a
    // width of 400, an x of 1700 becomes 1520. A window wider than the area gets the left edge,
    // because the outer max wins; the same holds for the top.
    const YPoint inside{std::max(area.left, std::min(at.x, area.right + 1 - grown.width)),
                        std::max(area.top, std::min(at.y, area.bottom + 1 - grown.height))};
    if (inside.x != at.x || inside.y != at.y)
    {
        system->SetPosition(this, inside);
        position = inside;
    }
}

void YEditDialog::PostClosedEvent()
{
    YControl::PostClosedEvent();
    // Closing with another result, such as 2 from Cancel, sends no result event.
    if (modalResult == 1 && editor != nullptr)
    {
        const YString text = editor->GetText();
        // The payload points to a local string, so the event has to run now; a listener that needs
        // the text later must copy it.
        onResult.ExecuteImmediately(YEditDialogResultPayload{nullptr, this, 0, &text});
    }
}

bool ShowEditDialog(YControl* parent, const YString& title, YString& text, bool withCancel,
                    const YCharacterFilter* filter, bool password, const YEditDialog::TextCheck& check)
{
    // Without a parent for dialogs nothing is shown, and the answer is the same false as for
    // Cancel.
    if (GetDialogParent(parent) == nullptr)
        return false;
    YEditDialog dialog(parent, YString(kLiteral, WindowKey(YEditDialog::kOneLine)), title, text, withCancel, filter,
                       password, YEditDialog::kOneLine, false);
    dialog.SetCheck(check);
    if (RunDialog(dialog) != 1)
        return false;
    text = dialog.GetEditor()->GetText();
    return true;
}

bool ShowMultiLineEditDialog(YControl* parent, const YString& title, YString& text, bool withCancel,
                             const YCharacterFilter* filter, bool password)
{
    if (GetDialogParent(parent) == nullptr)
        return false;
    YEditDialog dialog(parent, YString(kLiteral, WindowKey(YEditDialog::kMultiLine)), title, text, withCancel,
                       filter, password, YEditDialog::kMultiLine, false);
    if (RunDialog(dialog) != 1)
        return false;
    text = dialog.GetEditor()->GetText();
    return true;
}

bool ShowEditDialogWithInfo(YControl* parent, const YString& title, YString& text,
                            const YSharedCaption& informationCaption, YString& informationText, bool withCancel,
                            const YCharacterFilter* filter, bool password,
                            const YEditDialog::TextCheck& check)
{
    if (GetDialogParent(parent) == nullptr)
        return false;
    YEditDialog dialog(parent, YString(kLiteral, WindowKey(YEditDialog::kWithInformation)), title, text,
                       withCancel, filter, password, YEditDialog::kWithInformation, false);
    // The constructor has filled this editor with the first text, so the caller's information
    // replaces it before the dialog runs.
    YEdit* information = dialog.GetInformationEditor();
    information->SetCaption(informationCaption.GetText(), 1);
    information->SetText(informationText);
    dialog.SetCheck(check);
    if (RunDialog(dialog) != 1)
        return false;
    text = dialog.GetEditor()->GetText();
    informationText = information->GetText();
    return true;
}

void ShowTextDialog(YControl* parent, const YString& title, const YString& text)
{
    if (GetDialogParent(parent) == nullptr)
        return;
    YEditDialog dialog(parent, YString(kLiteral, WindowKey(YEditDialog::kMultiLine)), title, text, false,
                       &kAnyCharacterFilter, false, YEditDialog::kMultiLine, true);
    // The result is ignored, as there is nothing to hand back.
    RunDialog(dialog);
}

YEditDialog* MakeEditDialog(YControl* parent, const YString& title, const YString& text, bool withCancel,
                            const YCharacterFilter* filter, bool password)
{
    return new YEditDialog(parent, YString(kLiteral, WindowKey(YEditDialog::kOneLine)), title, text, withCancel,
                           filter, password, YEditDialog::kOneLine, false);
}

bool ShowNameDialog(YControl* parent, const YString& title, YString& name, YNamedEntry entry,
                    const YString& folder)
{
    // The dialog works on a copy, so the name keeps its old value unless Ok is accepted, and then
    // receives the trimmed text.
    YString text = name;
    if (!ShowEditDialog(parent, title, text, true, nullptr, false, NameCheck(entry, folder)))
        return false;
    name = TrimGivenName(text);
    return true;
}

bool ShowNameDialogWithInfo(YControl* parent, const YString& title, YString& name,
                            const YSharedCaption& informationCaption, YString& informationText,
                            YNamedEntry entry, const YString& folder)
{
    YString text = name;
    if (!ShowEditDialogWithInfo(parent, title, text, informationCaption, informationText, true, nullptr, false,
                                NameCheck(entry, folder)))
        return false;
    // Only the name is trimmed. The information text was passed straight through and has already
    // been written back as typed.
    name = TrimGivenName(text);
    return true;
}

} // namespace corvale
