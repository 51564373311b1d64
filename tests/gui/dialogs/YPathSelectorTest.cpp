#include "gui/dialogs/YPathSelector.h"

#include "gui/YFileSelectionTestSupport.h"
#include "gui/controls/YButton.h"
#include "gui/dialogs/YDirectorySelectionWindow.h"
#include "gui/standard/lists/YDirectoryTree.h"
#include "gui/standard/edits/YEdit.h"
#include "gui/standard/containers/YPanel.h"
#include "io/xml/YXMLNode.h"

#include <gtest/gtest.h>

#include <string>

namespace corvale
{
namespace path_selector_test
{

namespace cf = control_flags;

class YPathSelectorTest : public test::YFileSelectionFixture
{
protected:
    ~YPathSelectorTest() override
    {
        for (const YString& path : stateFiles)
            std::filesystem::remove(std::filesystem::path(path.ToU16String()));
    }
    void ForgetStateFile(const YString& key)
    {
        YDirectorySelectionWindow probe(window, key, YString(), Root(), false);
        const YString path = probe.GetWindowStateFilePath();
        std::filesystem::remove(std::filesystem::path(path.ToU16String()));
        stateFiles.push_back(path);
    }
    // The next chooser's run: checks what it shows, selects a folder below its root and ends.
    void ChooseInNextRun(const std::string& expectedSelection, const char* choice, int32_t result)
    {
        modalActions.push_back(
            [=, this](YControl* running)
            {
                auto* chooser = dynamic_cast<YDirectorySelectionWindow*>(running);
                ASSERT_NE(chooser, nullptr);
                shownSelection = test::Utf8(chooser->GetChosenFolder());
                EXPECT_EQ(shownSelection, expectedSelection);
                if (choice != nullptr)
                    chooser->GetTree()->SelectRelativePath(YString(choice), false);
                chooser->CloseWindow(result);
            });
    }

    std::vector<YString> stateFiles;
    std::string shownSelection;
};

TEST_F(YPathSelectorTest, TheFolderChooserKeepsItsRootAndFolderUnderItsKey)
{
    Folders({"A/B", "C"});
    ForgetStateFile(YString("ImportAllFiles"));
    {
        YDirectorySelectionWindow chooser(window, YString("ImportAllFiles"), YString("Import"), Root(), true);
        EXPECT_EQ(chooser.GetName(), "Directory_ImportAllFiles");
        EXPECT_EQ(std::filesystem::path(chooser.GetWindowStateFilePath().ToU16String()).filename(),
                  "Window_Directory_ImportAllFiles.winstate");
        EXPECT_EQ(chooser.GetTree()->GetName(), "tree");
        EXPECT_EQ(chooser.GetCustomPanel()->GetName(), "custom");
        EXPECT_EQ(chooser.GetClientControl(), chooser.GetTree());
        modalActions.push_back(
            [](YControl* running)
            {
                auto* shown = static_cast<YDirectorySelectionWindow*>(running);
                shown->GetTree()->SelectRelativePath(YString("A/B"), false);
                for (YControl* child : shown->GetChildren())
                    if (auto* button = dynamic_cast<YButton*>(child);
                        button != nullptr && button->modalValue == 1)
                        button->Click();
            });
        EXPECT_EQ(chooser.ShowModal(), 1);
        EXPECT_EQ(chooser.GetChosenFolder(), Path("A/B"));
        YXMLNode state("ControlState");
        chooser.SaveWindowState(state);
        EXPECT_EQ(state.FindAttribute("Root")->GetValue().GetString(), Root());
        EXPECT_EQ(state.FindAttribute("Path")->GetValue().GetString(), Path("A/B"));
    }
    // A chooser that keeps its tree's saving on opens on the stored root and folder.
    YDirectorySelectionWindow again(window, YString("ImportAllFiles"), YString("Import"), Path("C"), false);
    ChooseInNextRun(test::Utf8(Path("A/B")), nullptr, 2);
    EXPECT_EQ(again.ShowModal(), 2);
    EXPECT_EQ(again.GetTree()->GetNodePath(nullptr), Root());
    EXPECT_FALSE(again.GetTree()->HasFlag(cf::kEnableSaveState));
}

TEST_F(YPathSelectorTest, ThePathSelectorWritesTheChosenFolderRelativeToItsBase)
{
    Folders({"base/Drums/Kicks", "base/Keys", "other/Far"});
    const YString basePath = Path("base");
    ForgetStateFile(YString("custompath"));
    auto* selector = new YPathSelector(window, YString("custompath"), basePath);
    int changes = 0;
    selector->onChange.Subscribe(this, [&changes](const YControlNotifyPayload&) { ++changes; });
    EXPECT_EQ(selector->GetClientControl(), selector->GetPathField());
    EXPECT_EQ(selector->GetSelectButton()->GetName(), "select");

    // A relative text is looked up below the base; Ok writes the choice relative to it.
    selector->GetPathField()->SetText(YString("Drums"));
    Deliver();
    EXPECT_EQ(changes, 1);
    ChooseInNextRun(test::Utf8(Path("base/Drums")), "Drums/Kicks", 1);
    selector->GetSelectButton()->Click();
    Deliver();
    EXPECT_EQ(selector->GetPathField()->GetText(), "Drums/Kicks");
    EXPECT_GE(changes, 2);

    // A full path below the base opens on it; Cancel leaves the field alone.
    selector->GetPathField()->SetText(Path("base/Keys"));
    ChooseInNextRun(test::Utf8(Path("base/Keys")), "Drums", 2);
    selector->SelectPath();
    EXPECT_EQ(selector->GetPathField()->GetText(), Path("base/Keys"));

    // The chooser opens on the base whatever it stored, and a folder beside the base comes back
    // with one ".." per base component it does not share.
    modalActions.push_back(
        [this](YControl* running)
        {
            auto* chooser = static_cast<YDirectorySelectionWindow*>(running);
            EXPECT_EQ(chooser->GetTree()->GetNodePath(nullptr), Path("base"));
            chooser->GetTree()->SetRoot(Root(), false, false);
            chooser->GetTree()->SelectRelativePath(YString("other/Far"), false);
            chooser->CloseWindow(1);
        });
    selector->SelectPath();
    EXPECT_EQ(selector->GetPathField()->GetText(), "../other/Far");

    // The restored field's text reaches the listeners at once.
    YXMLNode state("custompath");
    selector->SaveWindowState(state);
    changes = 0;
    selector->LoadWindowState(state);
    EXPECT_EQ(changes, 1);
}

TEST_F(YPathSelectorTest, AnEmptyBaseWritesTheFullPath)
{
    Folders({"Solo"});
    ForgetStateFile(YString("nobase"));
    auto* selector = new YPathSelector(window, YString("nobase"), YString());
    modalActions.push_back(
        [this](YControl* running)
        {
            auto* chooser = static_cast<YDirectorySelectionWindow*>(running);
            EXPECT_EQ(chooser->GetTree()->GetNodePath(nullptr), "");
            chooser->GetTree()->SetRoot(Root(), false, false);
            chooser->GetTree()->SelectRelativePath(YString("Solo"), false);
            chooser->CloseWindow(1);
        });
    selector->SelectPath();
    EXPECT_EQ(selector->GetPathField()->GetText(), Path("Solo"));
}

} // namespace path_selector_test
} // namespace corvale
