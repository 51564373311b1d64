/*
 * Runs the GUI's dialogs for presets, plug-in windows and parameter menus without a user. A fake
 * window system calls a script in place of each modal loop, and the script finds the running
 * control's class, works its buttons or texts and closes it. The tests then compare what the
 * dialog function returned with what the script did, and count the modal runs to show when no
 * dialog was opened. A script must be set before the call that opens the dialog.
 */
#include "gui/composition/YGuiPluginDialogs.h"

#include "gui/YControlBehaviourFixture.h"
#include "gui/YFakeFontFace.h"
#include "gui/controls/YButton.h"
#include "gui/dialogs/YEditDialog.h"
#include "gui/dialogs/YMessageBox.h"
#include "gui/plugin/YPluginWindow.h"
#include "gui/standard/containers/YScrollerContainer.h"
#include "gui/standard/buttons/YLabel.h"
#include "gui/standard/buttons/YStaticText.h"
#include "gui/standard/edits/YEdit.h"
#include "gui/standard/lists/YPopupMenu.h"
#include "plugin/YParameterMenuEntry.h"
#include "presets/YPresetManager.h"
#include "presets/YPresetTarget.h"

#include <gtest/gtest.h>

namespace corvale
{
namespace gui_plugin_dialogs_test
{

// Starts the module's GUI with a test style and opens the fixture's window, which serves as the
// dialogs' owner.
class YGuiPluginDialogsTest : public test::YControlBehaviourFixture
{
protected:
    YGuiPluginDialogsTest()
    {
        font = test::MakeFakeFont(8, 2, 5, 3);
        style.font = font.get();
        module.StartGUI(nullptr, new test::YTestStyle(), nullptr);
        OpenWindow();
    }
    ~YGuiPluginDialogsTest() override
    {
        // The scripts refer to locals of a test body that has already ended, so the script is
        // dropped before closing the window could run one.
        fake->modalScript = nullptr;
        CloseWindow();
        // The style holds a bare pointer to the font, which is freed right after this body. The
        // window is closed first, as it may still need the font.
        style.font = nullptr;
    }
    std::unique_ptr<YFont> font;
};

TEST_F(YGuiPluginDialogsTest, ThePresetNameDialogEditsNameAndInformationInAnEditDialog)
{
    YString title;
    fake->modalScript = [&](YControl* running) {
        auto* dialog = dynamic_cast<YEditDialog*>(running);
        ASSERT_NE(dialog, nullptr);
        title = dialog->GetCaptionText();
        // The result is exactly "Warm hall", without "Preset 3" before it, so the dialog must open
        // with the proposed name wholly selected.
        dialog->GetEditor()->ReplaceSelection(YString("Warm hall"));
        ASSERT_NE(dialog->GetInformationEditor(), nullptr);
        dialog->GetInformationEditor()->SetText(YString("Long tail"));
        dialog->GetOkButton()->Click();
    };
    YString name("Preset 3");
    YString information;
    EXPECT_TRUE(ShowPresetNameDialog(name, information, window));
    EXPECT_EQ(name, "Warm hall");
    EXPECT_EQ(information, "Long tail");
    EXPECT_EQ(title, "Enter the name of the new preset");

    // Closing by the title bar's button counts as a refusal: the answer is false and the name
    // passed in stays as it was.
    fake->modalScript = [](YControl* running) { running->OnCloseButton(); };
    YString kept("Preset 4");
    EXPECT_FALSE(ShowPresetNameDialog(kept, information, window));
    EXPECT_EQ(kept, "Preset 4");
    // Without an owner window there is no dialog.
    EXPECT_FALSE(ShowPresetNameDialog(kept, information, nullptr));
    // Two runs for three calls: the one without an owner returned before reaching a modal loop.
    EXPECT_EQ(fake->modalRuns.size(), 2u);

    // A name the preset name check refuses keeps the dialog open with its hint; the name taken
    // comes back without the blanks at its ends.
    std::vector<std::string> hints;
    // All three names are typed within one modal run. The first two clicks on OK must leave the
    // dialog open, or the later names could not be entered.
    fake->modalScript = [&](YControl* running) {
        auto* dialog = dynamic_cast<YEditDialog*>(running);
        ASSERT_NE(dialog, nullptr);
        // The first name is one byte over the limit of 248, the second holds a forbidden
        // character, and the third is accepted once its blanks are cut off.
        for (const std::string& typed : {std::string(249, 'w'), std::string("A/B"), std::string("  Warm hall 2 ")})
        {
            dialog->GetEditor()->SetText(YString(typed.c_str()));
            dialog->GetOkButton()->Click();
            // After the accepted name the hint must be hidden again, otherwise a third entry would
            // appear in the list.
            if (dialog->GetHint() != nullptr && dialog->GetHint()->IsVisible())
            {
                const std::u16string hint = dialog->GetHint()->GetCaptionCopy().GetText().ToU16String();
                hints.push_back(std::string(hint.begin(), hint.end()));
            }
        }
    };
    EXPECT_TRUE(ShowPresetNameDialog(name, information, window));
    EXPECT_EQ(name, "Warm hall 2");
    EXPECT_EQ(hints, (std::vector<std::string>{"A preset name may take at most 248 bytes here (this one takes 249).",
                                               "A preset name may not hold \"/\"."}));
}

TEST_F(YGuiPluginDialogsTest, APluginWindowsHelpLogAndViewerOpenAsFrameworkWindows)
{
    YPluginWindow editor(&root, YString("Editor"), nullptr);
    YPluginDialogs& dialogs = GetPluginDialogs();
    std::vector<YString> opened;
    // The code each window is closed with: 1 makes the viewer answer true, 2 makes it answer
    // false.
    int32_t result = 1;
    fake->modalScript = [&](YControl* running) {
        // Each window is noted as "name:caption", and a message box also says whether its text was
        // laid out as formatted. The box has an empty name, hence ":Help:formatted".
        YString entry = running->GetName();
        entry.Append(YString(":").GetRef());
        entry.Append(running->GetCaptionText().GetRef());
        if (auto* box = dynamic_cast<YMessageBox*>(running))
            entry.Append(YString(box->GetTextControl()->GetShownCaption().Get()->formatted != nullptr ? ":formatted"
                                                                                                  : ":plain")
                             .GetRef());
        if (auto* text = dynamic_cast<YEditDialog*>(running))
        {
            EXPECT_TRUE(text->GetEditor()->IsReadOnly());
        }
        if (dynamic_cast<YInformationViewer*>(running) != nullptr)
        {
            EXPECT_EQ(running->minimalClientSize, (YSize{500, 250}));
            EXPECT_FALSE(running->HasFlag(control_flags::kAutoSaveState));
        }
        opened.push_back(entry);
        running->CloseWindow(result);
    };
    dialogs.ShowInformation(&editor, YString("Help"), YString("<b>Gain</b>"));
    dialogs.ShowTextDialog(&editor, YString("Replaced parameters"), YString("Old -> New"));
    EXPECT_TRUE(dialogs.ShowInformationViewer(&editor, YString("Help"), YString("text"), true, YString("Apply"),
                                              YString("Skip")));
    result = 2;
    // An empty caption is replaced by "Information", as the last entry below shows.
    EXPECT_FALSE(dialogs.ShowInformationViewer(&editor, YString(), YString("text"), true, YString(), YString()));
    EXPECT_EQ(opened, (std::vector<YString>{":Help:formatted", "EditDialogMultiLine:Replaced parameters", "help:Help",
                                            "help:Information"}));
}

TEST_F(YGuiPluginDialogsTest, TheParameterMenuAnswersTheChosenCommandOrZero)
{
    YPluginWindow editor(&root, YString("Editor"), nullptr);
    YParameterMenuEntries entries(3);
    entries[0].caption = YString("Default value");
    entries[0].icon = YParameterMenuEntry::kResetIcon;
    entries[0].command = YParameterMenuEntry::kResetToDefault;
    // This entry has no caption but still takes a place in the menu, so "Help" stays at index 2
    // and the count is 3.
    entries[1].command = -1;
    entries[2].caption = YString("Help");
    entries[2].command = YParameterMenuEntry::kShowHelp;
    // The index the script chooses. A negative value makes it close the menu without a choice.
    int32_t pick = 2;
    int32_t itemCount = 0;
    fake->modalScript = [&](YControl* running) {
        auto* menu = dynamic_cast<YPopupMenu*>(running);
        ASSERT_NE(menu, nullptr);
        itemCount = menu->GetMenuItems().GetCount();
        if (pick < 0)
        {
            running->CloseWindow(2);
            return;
        }
        menu->SelectItem(pick, false);
        menu->ActivateCurrent();
    };
    // The answer is the command of the chosen entry, not its index: picking 2 returns kShowHelp.
    EXPECT_EQ(editor.RunPopupMenu(entries, nullptr), YParameterMenuEntry::kShowHelp);
    EXPECT_EQ(itemCount, 3);
    pick = 0;
    EXPECT_EQ(editor.RunPopupMenu(entries, nullptr), YParameterMenuEntry::kResetToDefault);
    pick = -1;
    EXPECT_EQ(editor.RunPopupMenu(entries, nullptr), 0);
    EXPECT_EQ(editor.RunPopupMenu(YParameterMenuEntries{}, nullptr), 0);
    // Three runs for four calls, since a menu without entries answers 0 without being opened.
    EXPECT_EQ(fake->modalRuns.size(), 3u);
}

TEST_F(YGuiPluginDialogsTest, WithoutAPluginWindowThePluginDialogsOpenNothing)
{
    // Made directly instead of taken from the installed hook, so the null owner reaches the class
    // itself.
    YGuiPluginDialogs dialogs;
    EXPECT_EQ(YGuiPluginDialogs::GetOwnerControl(nullptr), nullptr);
    dialogs.ShowInformation(nullptr, YString("Help"), YString("text"));
    dialogs.ShowTextDialog(nullptr, YString("Log"), YString("text"));
    EXPECT_FALSE(dialogs.ShowInformationViewer(nullptr, YString("Help"), YString("text"), true, YString(), YString()));
    EXPECT_TRUE(fake->modalRuns.empty());
}

} // namespace gui_plugin_dialogs_test
} // namespace corvale
