#include "gui/YFileSelectionTestSupport.h"

#include "gui/dialogs/YEditDialog.h"
#include "gui/dialogs/YMessageBox.h"
#include "gui/presets/YPresetBrowser.h"
#include "gui/standard/edits/YEdit.h"
#include "gui/standard/lists/YPresetNode.h"
#include "io/xml/YXMLNode.h"
#include "presets/YPresetManager.h"
#include "presets/YPresetTarget.h"
#include "support/DataRootSandbox.h"
#include "support/PresetIndexTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace corvale
{
namespace YPresetBrowserTransferTest
{

using test::Utf8;

using test::AddIndexFolder;
using test::AddIndexPreset;
using test::ChildTexts;

YXMLNode* FindFolder(YXMLNode& parent, const char* name)
{
    return parent.FindSubItemByAttribute(YTextRef("Directory"), "Name", YVariant(YString(name)));
}

// The browser of a manager over an index file on a data root of its own, with its file windows,
// message boxes and text windows scripted.
class YPresetBrowserTransferTest : public test::YFileSelectionFixture
{
protected:
    YPresetBrowserTransferTest()
    {
        YXMLNode index("BundleTestpresets");
        AddIndexPreset(index, "Top");
        YXMLNode* bass = AddIndexFolder(index, "Bass");
        AddIndexPreset(*bass, "Deep", "low end");
        AddIndexPreset(*bass, "Punch");
        AddIndexPreset(*AddIndexFolder(*bass, "Deep"), "Sub");
        YXMLNode* synth = AddIndexFolder(index, "Synth");
        AddIndexPreset(*synth, "Saw");
        AddIndexPreset(*AddIndexFolder(*synth, "Deep"), "Old");
        YPresetManager::PackIndex(index);
        YXMLNode::SaveToFile(index, IndexFile(), false);
        manager.SetTarget(&target, YString("BundleTest"), nullptr, YString());
        browser = new YPresetBrowser(manager, window);
        manager.SetBrowserWindow(std::unique_ptr<YPresetBrowserWindow>(browser));
    }
    ~YPresetBrowserTransferTest() override { manager.DeleteBrowserWindow(); }

    static YString IndexFile() { return test::DataRootSandbox::UserFile("BundleTest.presets"); }
    // The index as its file holds it now.
    static void ReadIndex(YXMLNode& index) { YXMLNode::LoadFromFile(index, IndexFile()); }

    // Makes the folder of that name below the root (the root itself for null) the tree's current one.
    void SelectFolder(const char* name)
    {
        YXMLNode& root = manager.GetIndex();
        YXMLNode* element = name != nullptr ? FindFolder(root, name) : &root;
        ASSERT_NE(element, nullptr);
        YPresetNode* node = browser->rootNode->FindByElement(element);
        ASSERT_NE(node, nullptr);
        YPresetTree* tree = browser->folderTree;
        tree->EnsureNodeVisible(node);
        if (tree->FindRow(node) < 0)
            tree->RebuildRows();
        tree->SelectRow(tree->FindRow(node), false);
        ASSERT_EQ(tree->GetCurrent(), node);
        browser->Actualise();
    }

    // The next modal run is a file window: rooted at the test folder, the step, then Ok or Cancel.
    void OnFileWindow(std::function<void(YFileSelectionWindow&)> step, bool ok = true)
    {
        modalActions.push_back([this, step, ok](YControl* running) {
            auto* shown = dynamic_cast<YFileSelectionWindow*>(running);
            ASSERT_NE(shown, nullptr);
            titles.push_back(Utf8(shown->GetCaptionText()));
            windowNames.push_back(Utf8(shown->GetName()));
            shown->GetSelector()->SetRootPath(Root(), false);
            Deliver();
            step(*shown);
            (ok ? shown->GetOkButton() : shown->GetCancelButton())->Click();
        });
    }
    void SaveAs(const char* name)
    {
        OnFileWindow([name](YFileSelectionWindow& shown) { shown.GetFileNameField()->SetText(YString(name)); });
    }
    void Open(const char* name, const char* info = nullptr)
    {
        OnFileWindow([name, info](YFileSelectionWindow& shown) {
            if (info != nullptr)
            {
                YEdit* field = nullptr;
                YControl* panel = shown.GetCustomPanel();
                for (int32_t i = 0; i < panel->GetChildCount() && field == nullptr; ++i)
                    if (Utf8(panel->GetChild(i)->GetName()) == "Info")
                        field = dynamic_cast<YEdit*>(panel->GetChild(i));
                ASSERT_NE(field, nullptr);
                EXPECT_TRUE(field->IsMultiline());
                EXPECT_EQ(Utf8(field->GetCaptionText()), "Add text to information");
                field->SetText(YString(info));
            }
            YFileListBox* list = shown.GetSelector()->GetFileList();
            list->SelectItem(list->FindFile(YString(name)), false);
        });
    }
    // The next modal run is the import question: answered with the button (0 Add, 1 Replace,
    // 2 Cancel), or with Enter for a negative index.
    void AnswerChoice(int32_t button)
    {
        modalActions.push_back([this, button](YControl* running) {
            auto* box = dynamic_cast<YMessageBox*>(running);
            ASSERT_NE(box, nullptr);
            titles.push_back(Utf8(box->GetCaptionText()));
            if (button >= 0)
            {
                box->GetButton(button)->Click();
                return;
            }
            YControlEvent down = Event(box, YControlEvent::kKeyDown, {}, virtual_keys::kEnter);
            box->DispatchEvent(down);
            YControlEvent up = Event(box, YControlEvent::kKeyUp, {}, virtual_keys::kEnter);
            box->DispatchEvent(up);
        });
    }
    // The next modal run is a text window: its title and text are kept, then it closes.
    void ReadTextWindow()
    {
        modalActions.push_back([this](YControl* running) {
            auto* shown = dynamic_cast<YEditDialog*>(running);
            ASSERT_NE(shown, nullptr);
            titles.push_back(Utf8(shown->GetCaptionText()));
            texts.push_back(Utf8(shown->GetEditor()->GetText()));
            shown->GetOkButton()->Click();
        });
    }

    test::DataRootSandbox sandbox{"presetbrowsertransfer"};
    YPresetTarget target;
    YPresetManager manager;
    YPresetBrowser* browser = nullptr;
    std::vector<std::string> titles;
    std::vector<std::string> windowNames;
    std::vector<std::string> texts;
};

TEST_F(YPresetBrowserTransferTest, AnExportedFolderAddedTwiceToAnotherDoublesItsPresetsButNotItsFolders)
{
    SelectFolder("Bass");
    SaveAs("bass");
    browser->OnExportFolder();
    ASSERT_TRUE(Exists("bass.ypresets"));

    YXMLNode before;
    ReadIndex(before);
    for (int round = 0; round < 2; ++round)
    {
        SelectFolder("Synth");
        Open("bass.ypresets", round == 0 ? "From Ann\n" : nullptr);
        AnswerChoice(0);
        browser->OnImportFolder();
    }
    EXPECT_EQ(dialogs.information,
              (std::vector<std::string>{"3 new presets have been added.", "3 new presets have been added."}));
    EXPECT_EQ(titles, (std::vector<std::string>{"Export a preset directory", "Import a preset directory", "Question",
                                                "Import a preset directory", "Question"}));
    EXPECT_EQ(windowNames, (std::vector<std::string>{"File_ExportPresets", "File_ExportPresets",
                                                     "File_ExportPresets"}));
    EXPECT_TRUE(dialogs.errors.empty());

    YXMLNode index;
    ReadIndex(index);
    YXMLNode* synth = FindFolder(index, "Synth");
    ASSERT_NE(synth, nullptr);
    EXPECT_EQ(ChildTexts(*synth, "preset", "name"), (std::vector<std::string>{"Saw", "Deep", "Punch", "Deep", "Punch"}));
    EXPECT_EQ(ChildTexts(*synth, "Directory", "Name"), (std::vector<std::string>{"Deep"}));
    EXPECT_EQ(ChildTexts(*FindFolder(*synth, "Deep"), "preset", "name"), (std::vector<std::string>{"Old", "Sub", "Sub"}));
    EXPECT_EQ(ChildTexts(*synth, "preset", "info"), (std::vector<std::string>{"", "From Ann\nlow end", "From Ann", "low end", ""}));
    EXPECT_EQ(FindFolder(*synth, "Bass"), nullptr);
    // The exported folder itself is unchanged.
    EXPECT_EQ(ChildTexts(*FindFolder(index, "Bass"), "preset", "name"), ChildTexts(*FindFolder(before, "Bass"), "preset", "name"));
}

TEST_F(YPresetBrowserTransferTest, ReplaceEmptiesTheFolderAndEnterOrCancelChangesNothing)
{
    SelectFolder(nullptr);
    SaveAs("all");
    browser->OnExportFolder();

    // Enter answers the default button, "Cancel"; a cancelled file window asks nothing.
    const std::string before = test::DataRootSandbox::Read(IndexFile());
    SelectFolder("Bass");
    Open("all.ypresets");
    AnswerChoice(-1);
    browser->OnImportFolder();
    OnFileWindow([](YFileSelectionWindow&) {}, false);
    browser->OnImportFolder();
    EXPECT_EQ(test::DataRootSandbox::Read(IndexFile()), before);
    EXPECT_TRUE(dialogs.information.empty());

    SelectFolder("Bass");
    Open("all.ypresets");
    AnswerChoice(1);
    browser->OnImportFolder();
    EXPECT_EQ(dialogs.information, (std::vector<std::string>{"The contents have been replaced with 6 new presets."}));
    YXMLNode index;
    ReadIndex(index);
    YXMLNode* bass = FindFolder(index, "Bass");
    ASSERT_NE(bass, nullptr);
    EXPECT_EQ(ChildTexts(*bass, "preset", "name"), (std::vector<std::string>{"Top"}));
    EXPECT_EQ(ChildTexts(*bass, "Directory", "Name"), (std::vector<std::string>{"Bass", "Synth"}));
    // The tree was rebuilt from the new index: the nested copy has its node.
    EXPECT_NE(browser->rootNode->FindByElement(FindFolder(*FindFolder(manager.GetIndex(), "Bass"), "Synth")), nullptr);
}

TEST_F(YPresetBrowserTransferTest, ABundleWithANamelessFolderIsRefusedAndTheIndexStays)
{
    YXMLNode bundle("Directory");
    AddIndexPreset(bundle, "New");
    AddIndexFolder(*AddIndexFolder(bundle, "Fine"), nullptr);
    YXMLNode::SaveToFile(bundle, Path("broken.ypresets"), true);
    std::ofstream(base / "garbage.ypresets") << "not a bundle";

    const std::string before = test::DataRootSandbox::Read(IndexFile());
    for (const int32_t button : {0, 1})
    {
        SelectFolder("Synth");
        Open("broken.ypresets");
        AnswerChoice(button);
        browser->OnImportFolder();
    }
    SelectFolder("Synth");
    Open("garbage.ypresets");
    browser->OnImportFolder();
    ASSERT_EQ(dialogs.errors.size(), 3u);
    EXPECT_EQ(dialogs.errors[0], "Could not find required attribute (Name).");
    EXPECT_EQ(dialogs.errors[1], "Could not find required attribute (Name).");
    EXPECT_EQ(test::DataRootSandbox::Read(IndexFile()), before);
    EXPECT_TRUE(dialogs.information.empty());
    EXPECT_NE(FindFolder(manager.GetIndex(), "Synth"), nullptr);
}

TEST_F(YPresetBrowserTransferTest, AnImportThatCannotBeSavedShowsTheErrorAndTheBrowserShowsTheFile)
{
    SelectFolder("Bass");
    SaveAs("bass");
    browser->OnExportFolder();
    // Another instance writes the index meanwhile: the save refuses to write over it.
    YXMLNode other("BundleTestpresets");
    AddIndexPreset(*AddIndexFolder(other, "Theirs"), "Elsewhere");
    YPresetManager::PackIndex(other);
    YXMLNode::SaveToFile(other, IndexFile(), false);
    const std::string theirs = test::DataRootSandbox::Read(IndexFile());

    SelectFolder("Synth");
    Open("bass.ypresets");
    AnswerChoice(0);
    browser->OnImportFolder();
    ASSERT_EQ(dialogs.errors.size(), 1u);
    EXPECT_NE(dialogs.errors[0].find("was changed by another program"), std::string::npos);
    EXPECT_TRUE(dialogs.information.empty());
    EXPECT_EQ(test::DataRootSandbox::Read(IndexFile()), theirs);
    EXPECT_EQ(ChildTexts(manager.GetIndex(), "Directory", "Name"), (std::vector<std::string>{"Theirs"}));
    EXPECT_NE(browser->rootNode->FindByElement(FindFolder(manager.GetIndex(), "Theirs")), nullptr);
}

TEST_F(YPresetBrowserTransferTest, BackupAndRestoreGoThroughTheirWindowsAndReReadTheIndex)
{
    SaveAs("all");
    ReadTextWindow();
    browser->OnBackupPresets();
    ASSERT_TRUE(Exists("all.presetbackup"));
    EXPECT_EQ(texts, (std::vector<std::string>{"Backup has been successful, processed 1 preset files:\n\n"
                                               "BundleTest.presets"}));

    // The restore asks first: No changes nothing.
    YXMLNode index;
    ReadIndex(index);
    AddIndexPreset(index, "Later");
    YXMLNode* bass = FindFolder(index, "Bass");
    bass->RemoveSubItem(bass->GetFirstSubItem());
    YXMLNode::SaveToFile(index, IndexFile(), false);
    const std::string changed = test::DataRootSandbox::Read(IndexFile());
    Open("all.presetbackup");
    dialogs.answers = {false};
    browser->OnRestorePresets();
    EXPECT_EQ(test::DataRootSandbox::Read(IndexFile()), changed);

    Open("all.presetbackup");
    dialogs.answers = {true};
    ReadTextWindow();
    browser->OnRestorePresets();
    EXPECT_EQ(dialogs.questions, (std::vector<std::string>{
                                     "Are you sure you want to replace all preset files for every Quenfold software "
                                     "with the contents of the backup?",
                                     "Are you sure you want to replace all preset files for every Quenfold software "
                                     "with the contents of the backup?"}));
    EXPECT_EQ(texts.back(), "Restore has been successful, processed 1 preset files:\n\nBundleTest.presets");
    EXPECT_EQ(titles, (std::vector<std::string>{"Backup presets for all Quenfold software", "Backup",
                                                "Restore presets from backup for all Quenfold software",
                                                "Restore presets from backup for all Quenfold software",
                                                "Restore from backup"}));
    // The restored preset is back beside the one added since, and the browser shows it.
    EXPECT_EQ(ChildTexts(*FindFolder(manager.GetIndex(), "Bass"), "preset", "name"),
              (std::vector<std::string>{"Punch", "Deep"}));
    EXPECT_EQ(ChildTexts(manager.GetIndex(), "preset", "name"), (std::vector<std::string>{"Top", "Later"}));
    EXPECT_NE(browser->rootNode->FindByElement(FindFolder(manager.GetIndex(), "Bass")), nullptr);
    EXPECT_EQ(test::DataRootSandbox::Read(
                  test::DataRootSandbox::UserFile("PRESETBACKUP/BundleTest.presets")),
              changed);

    // A file that is no backup shows its error and restores nothing.
    std::ofstream(base / "bad.presetbackup") << "no library";
    Open("bad.presetbackup");
    dialogs.answers = {true};
    browser->OnRestorePresets();
    EXPECT_EQ(dialogs.errors.size(), 1u);
}

} // namespace YPresetBrowserTransferTest
} // namespace corvale
