/*
 * Plays the user against the edit dialogs: whenever one starts its modal run, the fake window
 * system calls a script, which hands the YEditDialog to the test's `action`. The action types,
 * clicks or sends keys until the run ends, and the test body then checks what the Show function
 * returned and wrote into the caller's strings. An action has to be set before its dialog opens,
 * and what it sees inside the run comes out through captured locals. The modeless dialog has no
 * modal run, so its test holds the dialog itself and collects results from a callback.
 */
#include "gui/dialogs/YEditDialog.h"

#include "gui/YControlBehaviourFixture.h"
#include "gui/YFakeFontFace.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YControlDrawerToYBitmap.h"
#include "gui/standard/buttons/YLabel.h"
#include "gui/standard/edits/YEdit.h"
#include "gui/standard/edits/YOnScreenKeyboard.h"
#include "module/YDataFolders.h"
#include "plugin/configuration/YPluginDefinition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace corvale
{
namespace edit_dialog_test
{

namespace cf = control_flags;

// Narrows each UTF-16 unit to one char, which keeps plain ASCII intact but drops the high byte of
// anything above 0xFF. The tests use it for ASCII texts, so that they can be compared and printed
// as std::string.
std::string Text(const YString& text)
{
    const std::u16string units = text.ToU16String();
    return std::string(units.begin(), units.end());
}

// The fixture's window under a started GUI module; each dialog's modal run hands the dialog to
// the test's action, which types and ends the run.
class YEditDialogTest : public test::YControlBehaviourFixture, public YEventSubscriber
{
protected:
    // `style` borrows the raw font pointer while `font` keeps the ownership, so the font has to
    // exist before the window opens and stay until it is closed.
    YEditDialogTest()
    {
        font = test::MakeFakeFont(8, 2, 5, 3);
        style.font = font.get();
        module.StartGUI(nullptr, new test::YTestStyle(), nullptr);
        OpenWindow();
        // The ASSERT leaves only this lambda: a control of another type is recorded as a failure
        // and the test body goes on. `action` is looked up at each run, so a test may replace it
        // between two dialogs.
        fake->modalScript = [this](YControl* running) {
            auto* dialog = dynamic_cast<YEditDialog*>(running);
            ASSERT_NE(dialog, nullptr);
            shown = dialog;
            if (action)
                action(*dialog);
        };
    }
    ~YEditDialogTest() override
    {
        // The test object is itself the subscriber of the modeless dialogs, so it lets go of its
        // subscriptions first. The script captures `this` and goes before the window closes. The
        // style's font pointer is cleared last, because `font` dies with this class's members
        // while the inherited `style` lives a little longer.
        UnsubscribeAll();
        fake->modalScript = nullptr;
        CloseWindow();
        style.font = nullptr;
    }
    // Types over the (selected) text of the main editor, then ends with the result.
    static std::function<void(YEditDialog&)> Type(const char* typed, int32_t result)
    {
        // Only the pointer is captured, so `typed` must still be valid when the dialog runs; the
        // string literals passed here are.
        return [typed, result](YEditDialog& dialog) {
            // This ends as "new" and not as a mix with "old" because an editable dialog opens with
            // its text selected whole. The information field gets its text through SetText(),
            // which needs no selection.
            dialog.GetEditor()->ReplaceSelection(YString(typed));
            if (YEdit* information = dialog.GetInformationEditor())
                information->SetText(YString("typed info"));
            // Asking for 2 on a dialog without a Cancel button falls through to the close command,
            // just as 3 does.
            if (result == 1)
                dialog.GetOkButton()->Click();
            else if (result == 2 && dialog.GetCancelButton() != nullptr)
                dialog.GetCancelButton()->Click();
            else
                dialog.OnCloseButton();
        };
    }

    std::unique_ptr<YFont> font;
    // Most actions capture locals of the test body by reference, so an action may run only while
    // those locals are alive.
    std::function<void(YEditDialog&)> action;
    YEditDialog* shown = nullptr;
};

// One action serves all three dialogs because Type() fills the information field only where there
// is one. The strings are made anew for each result, so an Ok in one round cannot colour the next.
TEST_F(YEditDialogTest, OkWritesTheTextsBackAndEveryOtherEndLeavesThemUntouched)
{
    // result 1 Ok, 2 Cancel, 3 the close command (which ends with 2).
    for (const int32_t result : {1, 2, 3})
    {
        SCOPED_TRACE(result);
        action = Type("new", result);
        YString text("old");
        EXPECT_EQ(ShowEditDialog(window, YString("Name"), text), result == 1);
        EXPECT_EQ(text, result == 1 ? "new" : "old");

        // Two lines, so that a cancelled dialog is seen to keep the line break and a confirmed one
        // to replace both lines.
        YString lines("a\nb");
        EXPECT_EQ(ShowMultiLineEditDialog(window, YString("Lines"), lines), result == 1);
        EXPECT_EQ(lines, result == 1 ? "new" : "a\nb");

        // Name and information go together: Ok writes both back, and the other ends leave both
        // alone.
        YString name("preset");
        YString information("about");
        EXPECT_EQ(ShowEditDialogWithInfo(window, YString("Preset"), name, YSharedCaption("Information", 0x18),
                                         information),
                  result == 1);
        EXPECT_EQ(name, result == 1 ? "new" : "preset");
        EXPECT_EQ(information, result == 1 ? "typed info" : "about");
    }
}

TEST_F(YEditDialogTest, TheDialogsBuildTheirKeysButtonsAndSelection)
{
    // One row for each way to open a dialog. The checks below address two rows by index, 3 for the
    // dialog with an information field and 4 for the viewer titled "Log", so a new row belongs at
    // the end.
    struct Case
    {
        std::function<void()> open;
        const char* key;
        bool multiline;
        bool readOnly;
        bool cancel;
        bool savesSize;
    };
    // The rows share these strings. They keep their values because this test's action types
    // nothing, so each Ok writes the same "hello" back for the next row to find.
    YString text("hello");
    YString info("info");
    const std::vector<Case> cases = {
        {[&] { ShowEditDialog(window, YString("T"), text); }, "EditDialog", false, false, true, false},
        {[&] { ShowEditDialog(window, YString("T"), text, false); }, "EditDialog", false, false, false, false},
        {[&] { ShowMultiLineEditDialog(window, YString("T"), text); }, "EditDialogMultiLine", true, false, true, false},
        {[&] { ShowEditDialogWithInfo(window, YString("T"), text, YSharedCaption("I", 0x18), info); },
         "EditDialogWithInfo", false, false, true, false},
        {[&] { ShowTextDialog(window, YString("Log"), YString("hello")); }, "EditDialogMultiLine", true, true, false,
         true},
    };
    for (size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE(i);
        const Case& c = cases[i];
        // Proves that the action ran; without it a dialog that did not open would skip all the
        // checks and still pass.
        bool checked = false;
        action = [&](YEditDialog& dialog) {
            checked = true;
            EXPECT_EQ(dialog.GetName(), c.key);
            EXPECT_EQ(dialog.GetCaptionText(), i == 4 ? "Log" : "T");
            YEdit* editor = dialog.GetEditor();
            EXPECT_EQ(editor->GetName(), "Editor");
            EXPECT_EQ(editor->GetText(), "hello");
            EXPECT_EQ(editor->IsMultiline(), c.multiline);
            EXPECT_EQ(editor->IsReadOnly(), c.readOnly);
            EXPECT_TRUE(editor->IsFocused());
            // An editable text is selected whole, so typing replaces it.
            if (c.readOnly)
            {
                EXPECT_EQ(editor->GetSelectionStart(), editor->GetSelectionEnd());
            }
            else
            {
                EXPECT_EQ(editor->GetSelectedText(), "hello");
            }
            // Row 3 is the only one opened with an information text, and so the only one that may
            // have the second editor.
            EXPECT_EQ(dialog.GetInformationEditor() != nullptr, i == 3);
            ASSERT_NE(dialog.GetOkButton(), nullptr);
            EXPECT_EQ(dialog.GetOkButton()->GetName(), "Ok");
            // These modal values are the numbers that decide the outcome: a run that ends with 1
            // writes the texts back, one that ends with 2 does not.
            EXPECT_EQ(dialog.GetOkButton()->modalValue, 1);
            EXPECT_TRUE(dialog.GetOkButton()->IsDefaultButton());
            EXPECT_EQ(dialog.GetCancelButton() != nullptr, c.cancel);
            if (c.cancel)
            {
                EXPECT_EQ(dialog.GetCancelButton()->modalValue, 2);
            }
            EXPECT_EQ(dialog.HasFlag(cf::kSaveWindowSize), c.savesSize);
            EXPECT_FALSE(dialog.HasFlag(cf::kSaveSubControlState));
            if (c.readOnly)
            {
                // The viewer's smallest client width is a quarter of the screen's, rounded down: a
                // screen 1366 wide gives 341.
                EXPECT_EQ(dialog.minimalClientSize.width, dialog.GetScreenSize().width / 4);
            }
            dialog.GetOkButton()->Click();
        };
        c.open();
        EXPECT_TRUE(checked);
    }
}

TEST_F(YEditDialogTest, EditableDialogsFilterTheirEditorsAndCarryAKeyboardThatFollowsTheFilter)
{
    YString text("12");
    YString info("info");
    // -1 stands for the text viewer, 0 to 2 for the three editable dialogs. The action captures it
    // by reference and so sees the value of the round that opened the dialog.
    int32_t kind = -1;
    bool checked = false;
    action = [&](YEditDialog& dialog) {
        checked = true;
        YEdit* editor = dialog.GetEditor();
        if (kind < 0)
        {
            // The text viewer has no keyboard.
            EXPECT_EQ(dialog.GetKeyboard(), nullptr);
            dialog.GetOkButton()->Click();
            return;
        }
        YOnScreenKeyboard* keyboard = dialog.GetKeyboard();
        ASSERT_NE(keyboard, nullptr);
        EXPECT_EQ(keyboard->GetName(), "Keyboard");
        EXPECT_EQ(keyboard->GetEdit(), editor);
        // Compares addresses: the editor has to refer to the very filter passed in, not to an
        // equal one, so a caller's filter must outlive the dialog. The information editor gets the
        // same one.
        EXPECT_EQ(&editor->GetFilter(), static_cast<const YCharacterFilter*>(&kIntegerFilter));
        if (YEdit* information = dialog.GetInformationEditor())
        {
            EXPECT_EQ(&information->GetFilter(), static_cast<const YCharacterFilter*>(&kIntegerFilter));
        }
        EXPECT_FALSE(keyboard->FindKey(u'q')->IsVisible());
        EXPECT_TRUE(keyboard->FindKey(u'3')->IsVisible());
        // Top to bottom: editor, keyboard, buttons.
        EXPECT_LT(editor->windowOrigin.y + editor->GetEffectiveSize().height, keyboard->windowOrigin.y);
        // Origin plus height is the first row below a control, so the strict comparisons ask for
        // at least one free row between neighbours.
        EXPECT_LT(keyboard->windowOrigin.y + keyboard->GetEffectiveSize().height,
                  dialog.GetOkButton()->windowOrigin.y);
        // The keys replace the selected text, as typing does, and refuse what the filter refuses.
        keyboard->FindKey(u'3')->Click();
        keyboard->PressCharacter(u'x');
        keyboard->FindKey(u'4')->Click();
        dialog.GetOkButton()->Click();
    };
    for (kind = 0; kind <= 2; ++kind)
    {
        SCOPED_TRACE(kind);
        // Ok wrote "34" back in the round before. Without this reset a dialog that ignored its
        // keys would still end with the expected text.
        text = YString("12");
        if (kind == 0)
        {
            EXPECT_TRUE(ShowEditDialog(window, YString("Count"), text, true, &kIntegerFilter));
        }
        else if (kind == 1)
        {
            EXPECT_TRUE(ShowMultiLineEditDialog(window, YString("Count"), text, true, &kIntegerFilter));
        }
        else
        {
            EXPECT_TRUE(ShowEditDialogWithInfo(window, YString("Count"), text, YSharedCaption("I", 0x18), info, true,
                                               &kIntegerFilter));
        }
        EXPECT_EQ(text, "34");
    }
    // The loop leaves `kind` at 3, so it has to be set back for the action to take its viewer
    // branch, where it closes the dialog without looking for a keyboard.
    kind = -1;
    ShowTextDialog(window, YString("Log"), YString("report"));
    EXPECT_TRUE(checked);
}

// No button is clicked here: the key event alone has to end the run. Enter must act like Ok and
// write "x" back, Escape like Cancel and keep "old".
TEST_F(YEditDialogTest, EnterConfirmsAndEscapeCancels)
{
    for (const int32_t key : {virtual_keys::kEnter, virtual_keys::kEscape})
    {
        action = [key](YEditDialog& dialog) {
            dialog.GetEditor()->ReplaceSelection(YString("x"));
            YControlEvent down = Event(&dialog, YControlEvent::kKeyDown, {}, key);
            dialog.DispatchEvent(down);
        };
        YString text("old");
        EXPECT_EQ(ShowEditDialog(window, YString("T"), text), key == virtual_keys::kEnter);
        EXPECT_EQ(text, key == virtual_keys::kEnter ? "x" : "old");
    }
}

// A check that refuses the text keeps the dialog open at Ok and at Enter: its answer shows whole
// under the editor, above the buttons, and the text is selected for typing over; a text it
// takes closes the dialog with it.
TEST_F(YEditDialogTest, ACheckKeepsTheDialogOpenOverARefusedTextWithItsAnswerUnderTheEditor)
{
    std::vector<std::string> checked;
    // The contract of a check: an empty answer accepts the text, and any other answer refuses it
    // and is shown as the hint. Each call is also recorded, so the test can tell how often and
    // with which texts the dialog asked.
    const YEditDialog::TextCheck check = [&](const YString& text) {
        checked.push_back(Text(text));
        return text == "good" ? YString()
                              : YString("A take name may not be \"") + text +
                                    YString("\": take names are single words of letters, without blanks or digits.");
    };
    const auto enter = [](YEditDialog& dialog) {
        YControlEvent down = Event(&dialog, YControlEvent::kKeyDown, {}, virtual_keys::kEnter);
        dialog.DispatchEvent(down);
    };
    std::vector<std::string> hints;
    size_t endsWhileRefused = 0;
    action = [&](YEditDialog& dialog) {
        // Both values are taken before the first refusal, so that only what the two refused
        // attempts cause is measured.
        const size_t ends = fake->modalEnds.size();
        const int32_t widthBefore = dialog.size.width;
        dialog.GetEditor()->ReplaceSelection(YString("bad"));
        dialog.GetOkButton()->Click();
        // Typing without selecting anything first works because the refusal selected "bad" again;
        // otherwise the next text checked would not be exactly "worse one".
        dialog.GetEditor()->ReplaceSelection(YString("worse one"));
        enter(dialog);
        endsWhileRefused = fake->modalEnds.size() - ends;
        YLabel* hint = dialog.GetHint();
        ASSERT_NE(hint, nullptr);
        // Read once, after two refusals, so it has to quote "worse one": the second answer has
        // replaced the first.
        hints.push_back(Text(hint->GetCaptionCopy().GetText()));
        EXPECT_TRUE(hint->IsVisible());
        YEdit* editor = dialog.GetEditor();
        EXPECT_EQ(editor->GetSelectionStart(), 0);
        // From 0 to the length is the whole text, here 0 to 9 for "worse one".
        EXPECT_EQ(editor->GetSelectionEnd(), editor->GetText().GetLength());
        // Under the editor, above Ok, wide enough for its text and inside the window, which grew
        // for it.
        EXPECT_GE(hint->windowOrigin.y, editor->windowOrigin.y + editor->size.height);
        EXPECT_LE(hint->windowOrigin.y + hint->size.height, dialog.GetOkButton()->windowOrigin.y);
        // The edges of clientRect are inclusive, hence the + 1: left 0 and right 99 make 100
        // pixels. The title of this dialog is short, so it is the hint that asks for the extra
        // width.
        EXPECT_GE(hint->clientRect.right - hint->clientRect.left + 1,
                  font->GetTextWidth(hint->GetCaptionCopy().GetText()));
        EXPECT_LE(hint->windowOrigin.x + hint->size.width, dialog.size.width);
        EXPECT_GT(dialog.size.width, widthBefore);
        editor->ReplaceSelection(YString("good"));
        enter(dialog);
    };
    YString text("old");
    EXPECT_TRUE(ShowEditDialog(window, YString("Name the take"), text, true, nullptr, false, check));
    EXPECT_EQ(text, "good");
    // Neither Ok nor Enter may have ended the run while the text was refused.
    EXPECT_EQ(endsWhileRefused, 0u);
    // One check for each attempt, in order: Ok with "bad", Enter with "worse one", Enter with
    // "good".
    EXPECT_EQ(checked, (std::vector<std::string>{"bad", "worse one", "good"}));
    EXPECT_EQ(hints, (std::vector<std::string>{"A take name may not be \"worse one\": take names are single words "
                                               "of letters, without blanks or digits."}));
}

// A dialog that grows for its hint widens its name field: the long refused name, selected again,
// fills the whole wider field at the first paint. Before, the field kept the scroll it had at its
// old width, and the text with its selection ended where the field had ended.
TEST_F(YEditDialogTest, AFieldWidenedByTheHintShowsItsLongSelectedNameAcrossItsNewWidth)
{
    const YEditDialog::TextCheck check = [](const YString& text) {
        return YString("A name may take at most 8 letters here, and this one takes ") +
               YString::FromInteger(text.GetLength()) + YString(": the hint is wider than the dialog was.");
    };
    // The rightmost column of the field's text (left of its key button) and the columns right of
    // `from` that the field paints, through the software drawer.
    const auto textRight = [](YEdit& editor) {
        // The last text column is the one just left of the key button: with a client edge at 199
        // and the button at 180 it is 179. Without a visible button the client edge itself counts.
        const YControl* key = editor.GetKeyboardButton();
        return key != nullptr && key->IsVisible() ? std::min(editor.clientRect.right, key->position.x - 1)
                                                  : editor.clientRect.right;
    };
    const auto inkedColumns = [](YEdit& editor, int32_t from, int32_t to) {
        // A column counts as inked when at least one of its pixels differs from this colour, so it
        // has to be one that the field does not paint with.
        constexpr uint32_t kGround = 0xFF123456u;
        YBitmap bitmap(editor.size.width, editor.size.height);
        YControlDrawerToYBitmap drawer(&editor, &bitmap);
        bitmap.Fill(kGround);
        editor.Paint(drawer);
        int32_t inked = 0;
        // Both ends are included, so from 100 to 149 at most 50 columns are counted.
        for (int32_t x = from; x <= to; ++x)
        {
            bool any = false;
            for (int32_t y = 0; y < bitmap.GetHeight(); ++y)
                any = any || bitmap.GetPixels()[y * bitmap.GetWidth() + x] != kGround;
            inked += any ? 1 : 0;
        }
        return inked;
    };
    // These starting values make the test fail if the action leaves early at its ASSERT: newRight
    // would stay 0 and could not exceed oldRight + 20.
    int32_t oldRight = 0;
    int32_t newRight = 0;
    int32_t inkedRight = -1;
    action = [&](YEditDialog& dialog) {
        YEdit* editor = dialog.GetEditor();
        // Far more letters than the field can show at either width, so the text has to reach its
        // right edge both before and after the dialog grows.
        editor->ReplaceSelection(YString(std::string(300, 'k').c_str()));
        oldRight = textRight(*editor);
        YControlEvent down = Event(&dialog, YControlEvent::kKeyDown, {}, virtual_keys::kEnter);
        dialog.DispatchEvent(down);
        ASSERT_NE(dialog.GetHint(), nullptr);
        newRight = textRight(*editor);
        // Painted straight after the refusal, with no other event in between that could set the
        // scroll right. Counting starts one column after the old right edge and so covers just the
        // gained part.
        inkedRight = inkedColumns(*editor, oldRight + 1, newRight);
        // The check refuses every text, so only the close command can end this run, and the Show
        // function answers false.
        dialog.OnCloseButton();
    };
    YString text("old");
    EXPECT_FALSE(ShowEditDialog(window, YString("Name"), text, true, nullptr, false, check));
    // If the field had not grown, the comparison below would set 0 against 0 and prove nothing.
    ASSERT_GT(newRight, oldRight + 20);
    // Every column the field gained shows the selected text (or the caret at its end).
    EXPECT_EQ(inkedRight, newRight - oldRight);
}

// The hint speaks of the text it refused: it goes as soon as the text changes, before Ok, and
// comes back with the next refusal. The dialog with information checks its name the same way,
// its hint right under the name; the name dialogs hand back the name trimmed.
TEST_F(YEditDialogTest, TheHintGoesWhenTheTextChangesInBothCheckedDialogs)
{
    const YEditDialog::TextCheck check = [](const YString& text) {
        return text == "good" ? YString() : YString("Not that one.");
    };
    std::vector<std::string> seen;
    const auto hintState = [&seen](YEditDialog& dialog) {
        YLabel* hint = dialog.GetHint();
        // Tells a hint that was not made yet ("none") from one that exists but is not shown
        // ("hidden"). The expected lists hold "hidden" after a change, so the label is kept for
        // the next refusal.
        seen.push_back(hint == nullptr       ? "none"
                       : hint->IsVisible() ? Text(hint->GetCaptionCopy().GetText())
                                           : "hidden");
    };
    action = [&](YEditDialog& dialog) {
        dialog.GetEditor()->ReplaceSelection(YString("bad"));
        dialog.GetOkButton()->Click();
        hintState(dialog);
        if (YLabel* hint = dialog.GetHint(); hint != nullptr && dialog.GetInformationEditor() != nullptr)
        {
            // Between the name and the information.
            EXPECT_GE(hint->windowOrigin.y, dialog.GetEditor()->windowOrigin.y + dialog.GetEditor()->size.height);
            EXPECT_LE(hint->windowOrigin.y + hint->size.height, dialog.GetInformationEditor()->windowOrigin.y);
        }
        // Replaces the refused text, which is selected again, and looks at the hint before the
        // next Ok. The hint has to go through the change alone, without a new check.
        dialog.GetEditor()->ReplaceSelection(YString("ba"));
        hintState(dialog);
        dialog.GetOkButton()->Click();
        hintState(dialog);
        // SetText() instead of typing: a change made by the program has to hide the hint too.
        dialog.GetEditor()->SetText(YString("good"));
        hintState(dialog);
        dialog.GetOkButton()->Click();
    };
    YString text("old");
    EXPECT_TRUE(ShowEditDialog(window, YString("Name"), text, true, nullptr, false, check));
    EXPECT_EQ(text, "good");
    EXPECT_EQ(seen, (std::vector<std::string>{"Not that one.", "hidden", "Not that one.", "hidden"}));

    seen.clear();
    YString information("info");
    EXPECT_TRUE(ShowEditDialogWithInfo(window, YString("Name"), text, YSharedCaption("Information", uint8_t(0)),
                                       information, true, nullptr, false, check));
    EXPECT_EQ(text, "good");
    EXPECT_EQ(seen, (std::vector<std::string>{"Not that one.", "hidden", "Not that one.", "hidden"}));

    // The name dialogs: the one check, and the name comes back without its blanks.
    action = [&](YEditDialog& dialog) {
        // A lone blank counts as an empty name and is refused. The second name is taken, and its
        // outer blanks go while the one inside stays: "  Soft pad " comes back as "Soft pad".
        dialog.GetEditor()->SetText(YString(" "));
        dialog.GetOkButton()->Click();
        hintState(dialog);
        dialog.GetEditor()->SetText(YString("  Soft pad "));
        dialog.GetOkButton()->Click();
    };
    seen.clear();
    YString name("Pad");
    EXPECT_TRUE(ShowNameDialog(window, YString("Name"), name, YNamedEntry::kPreset, YString()));
    EXPECT_EQ(name, "Soft pad");
    // Set back to "Pad", since the first dialog has already left "Soft pad" in it and the next
    // comparison would hold without a second dialog.
    name = YString("Pad");
    EXPECT_TRUE(ShowNameDialogWithInfo(window, YString("Name"), name, YSharedCaption("Information", uint8_t(0)),
                                       information, YNamedEntry::kPresetFolder, YString()));
    EXPECT_EQ(name, "Soft pad");
    // One refusal from each dialog; the kind of entry passed in decides whether the answer speaks
    // of a preset or of a preset folder.
    EXPECT_EQ(seen,
              (std::vector<std::string>{"A preset name may not be empty.", "A preset folder name may not be empty."}));
}

TEST_F(YEditDialogTest, APasswordShowsHashesButAnswersTheTypedText)
{
    YString shownText;
    action = [&](YEditDialog& dialog) {
        dialog.GetEditor()->ReplaceSelection(YString("secret"));
        // The range 0 to 6 covers the six letters of "secret", so one hash is expected for each
        // letter.
        shownText = dialog.GetEditor()->GetShownText(0, 6);
        dialog.GetOkButton()->Click();
    };
    YString text;
    EXPECT_TRUE(ShowEditDialog(window, YString("Password"), text, true, nullptr, true));
    EXPECT_EQ(shownText, "######");
    EXPECT_EQ(text, "secret");
    // Without the password look the text shows as it is.
    EXPECT_TRUE(ShowEditDialog(window, YString("Name"), text, true, nullptr, false));
    EXPECT_EQ(shownText, "secret");
}

TEST_F(YEditDialogTest, AnEmptyTitleGivesNoCaptionBar)
{
    // Starts at a value that neither check accepts by accident: the first passes only if the
    // action ran and read 0, and the second only if a later run replaced that 0.
    int32_t captionType = -1;
    action = [&](YEditDialog& dialog) {
        captionType = dialog.captionType;
        dialog.GetOkButton()->Click();
    };
    YString text;
    ShowEditDialog(window, YString(), text);
    EXPECT_EQ(captionType, 0);
    ShowEditDialog(window, YString("T"), text);
    EXPECT_NE(captionType, 0);
}

// A dialog is at least as wide as its title in the caption bar's font, whether the title is
// longer than its buttons and field need or not (the bar would wrap it onto the field).
TEST_F(YEditDialogTest, TheDialogIsAtLeastAsWideAsItsTitle)
{
    // The module has a style object of its own, apart from the fixture's `style`, and the title is
    // measured with its font, so the fake font is lent to it as well.
    auto* moduleStyle = dynamic_cast<test::YTestStyle*>(module.GetStyle());
    ASSERT_NE(moduleStyle, nullptr);
    moduleStyle->font = font.get();
    int32_t width = 0;
    action = [&](YEditDialog& dialog) {
        width = dialog.GetEffectiveSize().width;
        dialog.GetOkButton()->Click();
    };
    // A title of middling length, one far longer than the buttons need, and one so short that the
    // other controls decide the width.
    for (const char* title : {"Create new preset", "Create new preset folder in the user's folder", "T"})
    {
        SCOPED_TRACE(title);
        YString text("Preset 1");
        ShowEditDialog(window, YString(title), text);
        EXPECT_GE(width, font->GetTextWidth(YString(title)));
    }
    // The pointer is only borrowed from `font`, which is destroyed before the inherited module.
    // The checks in the loop are EXPECTs, so a failing one still gets here.
    moduleStyle->font = nullptr;
}

TEST_F(YEditDialogTest, TheModelessDialogSendsOneResultOnOkAndNoneOtherwise)
{
    std::vector<YString> results;
    std::vector<YString>* sink = &results;
    // The payload holds a pointer to the text, so the string is copied out during the call. `sink`
    // points at a local that outlives the dialogs.
    const auto callback = [sink](const YEditDialogResultPayload& payload) { sink->push_back(*payload.text); };

    // The caller owns a modeless dialog and deletes it, here through the unique_ptr. `this` is the
    // subscriber that receives the result, which is why the fixture is a YEventSubscriber.
    std::unique_ptr<YEditDialog> dialog(CreateEditDialog(window, YString("Value"), YString("1.5"), this, callback));
    EXPECT_TRUE(dialog->HasFlag(cf::kModelessRun));
    EXPECT_TRUE(fake->modalRuns.empty());
    dialog->GetEditor()->ReplaceSelection(YString("2.5"));
    EXPECT_TRUE(results.empty());
    dialog->GetOkButton()->Click();
    // The result is looked for only after a Tick(), which allows for one that arrives later than
    // the click.
    Tick();
    EXPECT_EQ(results, std::vector<YString>{"2.5"});

    for (const int32_t way : {0, 1})
    {
        std::unique_ptr<YEditDialog> other(CreateEditDialog(window, YString("Value"), YString("1"), this, callback));
        if (way == 0)
            other->GetCancelButton()->Click();
        else
            other->OnCloseButton();
        // The same Tick() as after Ok, so that a result sent late by Cancel or by closing would
        // still be counted below.
        Tick();
    }
    EXPECT_EQ(results.size(), 1u);
}

TEST_F(YEditDialogTest, EachWindowKeyKeepsItsOwnStateFile)
{
    namespace fs = std::filesystem;
    // mkdtemp() writes the final name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/corvale_editkeys_XXXXXX";
    const fs::path sandbox(mkdtemp(pattern));
    // The old value is copied, because setenv() may invalidate what getenv() returned. The
    // optional tells an unset variable from an empty one, so the end of the test can restore
    // either.
    std::optional<std::string> savedRoot;
    if (const char* old = std::getenv("CORVALE_DATA_ROOT"))
        savedRoot = old;
    ::setenv("CORVALE_DATA_ROOT", sandbox.c_str(), 1);
    // Follows each change of the variable, here and at the end, so that folders worked out from
    // the former root are not used any longer.
    YDataFolders::ForgetProcessFolders();

    YString text("t");
    YString info("i");
    struct Case
    {
        std::function<void()> open;
        const char* file;
        YPoint place;
    };
    const std::vector<Case> cases = {
        {[&] { ShowEditDialog(window, YString("A"), text); }, "Window_EditDialog.winstate", YPoint{100, 120}},
        {[&] { ShowMultiLineEditDialog(window, YString("B"), text); }, "Window_EditDialogMultiLine.winstate",
         YPoint{300, 220}},
        {[&] { ShowEditDialogWithInfo(window, YString("C"), text, YSharedCaption("I", 0x18), info); },
         "Window_EditDialogWithInfo.winstate", YPoint{500, 320}},
    };
    // Each dialog is moved to its own place and closed with Ok...
    for (const Case& c : cases)
    {
        action = [&](YEditDialog& dialog) {
            dialog.MoveWindowOnScreen(c.place);
            dialog.GetOkButton()->Click();
        };
        c.open();
    }
    std::vector<std::string> files;
    // The search goes through all subfolders, so the test does not depend on where below the root
    // the files are put.
    for (const auto& entry : fs::recursive_directory_iterator(sandbox))
        if (entry.path().extension() == ".winstate")
            files.push_back(entry.path().filename().string());
    // Directory iteration has no fixed order, so the names are sorted before they are compared.
    // The exact list also shows that no two dialogs share a file and that none writes a further
    // one.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"Window_EditDialog.winstate", "Window_EditDialogMultiLine.winstate",
                                               "Window_EditDialogWithInfo.winstate"}));
    // ... and opens again where the user is, at the pointer, not where it was left.
    fake->screenPointer = YPoint{700, 400};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        YPoint seen{-1, -1};
        action = [&](YEditDialog& dialog) {
            seen = dialog.position;
            dialog.GetOkButton()->Click();
        };
        c.open();
        EXPECT_EQ(seen, fake->screenPointer);
    }

    if (savedRoot)
        ::setenv("CORVALE_DATA_ROOT", savedRoot->c_str(), 1);
    else
        ::unsetenv("CORVALE_DATA_ROOT");
    YDataFolders::ForgetProcessFolders();
    fs::remove_all(sandbox);
}

TEST_F(YEditDialogTest, ADialogOfAControlInsideAWindowOpensCentredBelowIt)
{
    // The edges are inclusive, so the field is 100 wide and 20 high; the expected position below
    // is built on these sizes.
    YControl* field = Child(window, "field", YRect{50, 40, 149, 59});
    window->LayoutWindow();
    // The window's client area starts at (400, 300) of the screen.
    fake->screenPointer = YPoint{500, 400};
    // The same pointer seen from the screen and from the window: (500, 400) minus (100, 100) gives
    // the client origin.
    fake->pointer = YPoint{100, 100};
    YPoint seen{-1, -1};
    YSize size;
    action = [&](YEditDialog& dialog) {
        seen = dialog.position;
        size = dialog.GetEffectiveSize();
        dialog.GetOkButton()->Click();
    };
    YString text("x");
    ShowEditDialog(field, YString("Near"), text);
    ASSERT_GT(size.width, 0);
    // Client origin 400, field left 50 and half the field's width 50 put its centre at 500; a
    // dialog 200 wide would start at 400. Downwards, 300 + 40 + 20 = 360 is the first row below
    // the field.
    EXPECT_EQ(seen.x, 400 + 50 + 50 - size.width / 2);
    EXPECT_EQ(seen.y, 300 + 40 + 20);
    // Near the work area's bottom it moves up to stay inside.
    fake->screenPointer = YPoint{500, 1100};
    ShowEditDialog(field, YString("Near"), text);
    // 1039 is the last row of the work area, and y plus height is the first row after the dialog,
    // hence the + 1.
    EXPECT_LE(seen.y + size.height, 1039 + 1);
}

} // namespace edit_dialog_test
} // namespace corvale
