#include "gui/dialogs/YFileSelector.h"

#include "gui/YFileSelectionTestSupport.h"
#include "core/strings/YStringArray.h"
#include "gui/controls/YButton.h"
#include "gui/definitions/YGuiDefinitionTypes.h"
#include "gui/standard/lists/YDirectoryTree.h"
#include "io/files/YFileMask.h"
#include "io/xml/YXMLNode.h"

#include <gtest/gtest.h>

#include <string>

namespace corvale
{
namespace file_selector_test
{

namespace cf = control_flags;

class YFileSelectorTest : public test::YFileSelectionFixture
{
protected:
    YFileSelectorTest() { wav.AddFilter(YString("Wave"), YString("wav")); }
    YFileSelector* MakeSelector(uint16_t flags = YFileSelector::kStandardFlags,
                                const YFileMask* mask = nullptr, const YString& root = YString())
    {
        selector =
            new YFileSelector(window, YString("selector"), root.IsEmpty() ? Root() : root, mask, flags);
        selector->position = YPoint{0, 0};
        selector->size = YSize{380, 260};
        selector->FileChosen.Subscribe(this, [this](const YControlNotifyPayload&) { ++chosen; });
        selector->onChange.Subscribe(this, [this](const YControlNotifyPayload&) { ++changes; });
        selector->FolderChanged.Subscribe(this,
                                          [this](const YControlNotifyPayload& payload)
                                          {
                                              folderSenders.push_back(payload.control);
                                              listedWhenFolderChanged = Names(*selector->GetFileList());
                                          });
        return selector;
    }
    std::string SelectedFolder() const
    {
        const YDirectoryNode* node = selector->GetDirectoryTree()->GetSelected();
        return node == nullptr ? "-" : test::Utf8(node->GetRelativePath());
    }
    std::string Selected() const { return test::Utf8(selector->GetFileList()->GetSelectedFile()); }
    void ResetCounts()
    {
        Deliver();
        chosen = 0;
        changes = 0;
    }

    YFileMask wav;
    YFileSelector* selector = nullptr;
    int chosen = 0;
    int changes = 0;
    std::vector<YControl*> folderSenders;
    std::string listedWhenFolderChanged;
};

TEST_F(YFileSelectorTest, ConstructionFlagsBuildTheirPartsAndTheMissingRootIsCreated)
{
    YFileMask aiff;
    aiff.AddFilter(YString("AIFF"), YString("aif;aiff"));
    // 0x10 with 0x20: no icons under a single extension only.
    EXPECT_FALSE(MakeSelector(0x30, &wav)->GetFileList()->ShowsIcons());
    EXPECT_TRUE(MakeSelector(0x30, &aiff)->GetFileList()->ShowsIcons());
    EXPECT_TRUE(MakeSelector(0x10, &wav)->GetFileList()->ShowsIcons());

    // The element type's flags: both command bars, a splitter with the tree and the list.
    MakeSelector(YFileSelector::kStandardFlags | YFileSelector::kCaptions | YFileSelector::kStepButtons, &wav,
                 Path("new/root"));
    EXPECT_TRUE(std::filesystem::is_directory(base / "new/root"));
    ASSERT_EQ(selector->GetChildCount(), 1);
    EXPECT_EQ(selector->GetChild(0)->GetName(), "splitter");
    EXPECT_EQ(selector->GetDirectoryTree()->GetParent(), selector->GetChild(0));
    EXPECT_EQ(selector->GetDirectoryTree()->GetCaptionText(), "Directory tree");
    EXPECT_EQ(selector->GetFileList()->GetCaptionText(), "Available files");
    EXPECT_EQ(selector->GetDirectoryTree()->minVisibleRows, 4);
    std::string listChildren;
    for (YControl* child : selector->GetFileList()->GetChildren())
        listChildren += test::Utf8(child->GetName()) + " ";
    EXPECT_EQ(listChildren, "VScrollBar rename delete Previous Random Next ");
    EXPECT_TRUE(selector->HasFlag(cf::kAcceptsFiles));
    EXPECT_TRUE(window->HasFlag(cf::kAcceptsFiles));

    // Without the splitter the tree is hidden and the list fills the selector.
    MakeSelector(YFileSelector::kNoSplitter);
    EXPECT_EQ(selector->GetDirectoryTree()->GetParent(), selector);
    EXPECT_FALSE(selector->GetDirectoryTree()->IsVisible());
    EXPECT_EQ(selector->GetClientControl(), selector->GetFileList());
}

TEST_F(YFileSelectorTest, PreviousNextAndRandomStepWithoutWrappingAndPostTheirEvents)
{
    Files({"a.wav", "b.wav", "c.wav"});
    MakeSelector(YFileSelector::kStepButtons, &wav);
    YFileListBox* list = selector->GetFileList();
    ASSERT_EQ(Names(*list), "a.wav,b.wav,c.wav");
    ResetCounts();

    struct Step
    {
        int32_t button;
        const char* selected;
    };
    // Previous on the first file and Next on the last keep the selection and still post both events.
    const Step steps[] = {{-1, "a.wav"}, {1, "b.wav"}, {1, "c.wav"}, {1, "c.wav"}, {-1, "b.wav"}};
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.selected);
        selector->GetStepButton(step.button)->Click();
        Deliver();
        EXPECT_EQ(Selected(), step.selected);
        EXPECT_EQ(chosen, 1);
        EXPECT_GE(changes, 1);
        ResetCounts();
    }

    // Random draws from the framework's generator: (state * 25214903917 + 11) mod 2^48, bits 16
    // to 47, modulo the count; it may draw the file already selected.
    for (const uint64_t seed : {uint64_t(1), uint64_t(77), uint64_t(0x123456789ABC)})
    {
        YRandomGenerator::SetState(seed);
        const uint32_t expected = uint32_t(YRandomGenerator::Step(seed) >> 16) % 3;
        selector->GetStepButton(0)->Click();
        Deliver();
        EXPECT_EQ(list->GetSelection(), int32_t(expected)) << seed;
        EXPECT_EQ(chosen, 1);
        EXPECT_EQ(YRandomGenerator::GetState(), YRandomGenerator::Step(seed));
        ResetCounts();
    }

    // One file: the three buttons do nothing.
    std::filesystem::remove(base / "b.wav");
    std::filesystem::remove(base / "c.wav");
    selector->RefreshFileList(YString());
    YRandomGenerator::SetState(5);
    for (int32_t button : {-1, 0, 1})
        selector->GetStepButton(button)->Click();
    Deliver();
    EXPECT_EQ(chosen, 0);
    EXPECT_EQ(YRandomGenerator::GetState(), 5u);
}

TEST_F(YFileSelectorTest, DropsSelectTheFolderAndFileInsideTheRootAndADisabledSelectorRefuses)
{
    Files({"Drums/Kick.wav", "Drums/Snare.wav", "Keys/Piano.wav", "top.wav"});
    char pattern[] = "/tmp/corvale_outside_XXXXXX";
    const std::filesystem::path outside(mkdtemp(pattern));
    std::ofstream(outside / "Snare.wav") << "x";
    MakeSelector(YFileSelector::kStandardFlags, &wav);
    ResetCounts();
    YStringArray files;

    struct Drop
    {
        std::vector<std::string> paths;
        bool accepted;
        const char* folder;
        const char* file;
    };
    const Drop drops[] = {
        {{(base / "Keys").string()}, true, "Keys", "Piano.wav"}, // a folder: its first file stays current
        {{(base / "Drums/Snare.wav").string(), (base / "top.wav").string()}, true, "Drums", "Snare.wav"},
        {{}, false, "Drums", "Snare.wav"},
        // Outside the root the tree goes to the nearest node it finds (the root), and the file is
        // selected only when one of that name is listed there.
        {{(outside / "Snare.wav").string()}, true, "", "top.wav"},
    };
    for (const Drop& drop : drops)
    {
        SCOPED_TRACE(drop.folder);
        files.Clear();
        for (const std::string& path : drop.paths)
            files.Add(YString(path.c_str()));
        EXPECT_EQ(selector->AcceptFiles(files), drop.accepted);
        EXPECT_EQ(SelectedFolder(), drop.folder);
        EXPECT_EQ(Selected(), drop.file);
    }
    // Dropped over the window: the window hands the files to the selector under the point.
    window->LayoutWindow();
    files.Clear();
    files.Add(Path("Drums/Kick.wav"));
    EXPECT_TRUE(window->AcceptDroppedFilesAt(files, YPoint{5, 5}));
    EXPECT_EQ(Selected(), "Kick.wav");
    // Disabled (here through its window): refused, nothing moves.
    window->SetEnabled(false);
    files.Clear();
    files.Add(Path("Keys/Piano.wav"));
    EXPECT_FALSE(selector->AcceptFiles(files));
    EXPECT_EQ(SelectedFolder(), "Drums");
    window->SetEnabled(true);
    Deliver();
    EXPECT_EQ(chosen, 0);
    EXPECT_EQ(changes, 0);
    std::error_code ignored;
    std::filesystem::remove_all(outside, ignored);
}

TEST_F(YFileSelectorTest, ProgrammaticSelectionIsSilentAndRefillsOnlyForAnotherFolder)
{
    Files({"Drums/Kick.wav", "Drums/Snare.wav", "Keys/Piano.wav"});
    MakeSelector(YFileSelector::kStandardFlags, &wav);
    ResetCounts();
    selector->SelectPath(YString("Drums"), YString("snare.WAV"));
    EXPECT_EQ(SelectedFolder(), "Drums");
    EXPECT_EQ(Selected(), "Snare.wav");
    // The same folder again: no refill (a new file stays unlisted), only the file moves.
    Files({"Drums/Clap.wav"});
    selector->SelectFile(YString("Drums/Kick.wav"));
    EXPECT_EQ(Names(*selector->GetFileList()), "Kick.wav,Snare.wav");
    EXPECT_EQ(Selected(), "Kick.wav");
    selector->SelectAbsolutePath(Path("Keys/Piano.wav"));
    EXPECT_EQ(SelectedFolder(), "Keys");
    EXPECT_EQ(Selected(), "Piano.wav");
    Deliver();
    EXPECT_EQ(chosen + changes, 0);
    EXPECT_TRUE(folderSenders.empty());

    // A user's tree selection reaches FolderChanged after the list was refilled.
    selector->GetDirectoryTree()->SelectRelativePath(YString("Drums"), true);
    Deliver();
    ASSERT_EQ(folderSenders.size(), 1u);
    EXPECT_EQ(folderSenders[0], selector->GetDirectoryTree());
    EXPECT_EQ(listedWhenFolderChanged, "Clap.wav,Kick.wav,Snare.wav");
    EXPECT_GE(changes, 1);

    // A filter that drops the selected file's type keeps the index in the new list.
    Files({"Drums/a.txt", "Drums/b.txt"});
    selector->GetFileList()->SelectItem(1, false);
    YFileMask text;
    text.AddFilter(YString("Text"), YString("txt"));
    selector->SetFilter(&text);
    EXPECT_EQ(Names(*selector->GetFileList()), "a.txt,b.txt");
    EXPECT_EQ(Selected(), "b.txt");
    selector->SetFilter(nullptr);
    EXPECT_EQ(Selected(), "b.txt");

    // The selected files: the marked ones of a multiple selection, else the current one.
    YStringArray files;
    selector->GetSelectedFiles(files);
    EXPECT_EQ(files.Count(), 1);
    EXPECT_EQ(files[0], Path("Drums/b.txt"));
    selector->GetFileList()->boxFlags |= YListBox::kMultiSelect;
    selector->GetFileList()->SetItemMarked(0, true, false);
    selector->GetFileList()->SetItemMarked(1, true, false);
    files.Clear();
    selector->GetSelectedFiles(files);
    EXPECT_EQ(test::Utf8(files.Join(YString(",").GetRef())),
              test::Utf8(Path("Drums/a.txt")) + "," + test::Utf8(Path("Drums/b.txt")));
    selector->GetFileList()->boxFlags &= uint8_t(~YListBox::kMultiSelect);

    // A folder that disappears disables and empties the list; an accessible one enables it again.
    std::filesystem::remove_all(base / "Drums");
    selector->RefreshFileList(YString());
    EXPECT_FALSE(selector->GetFileList()->IsEnabled());
    EXPECT_EQ(selector->GetFileList()->GetCount(), 0);
    selector->SelectPath(YString("Keys"), YString());
    EXPECT_TRUE(selector->GetFileList()->IsEnabled());
}

TEST_F(YFileSelectorTest, RootMovesOnlyForAnotherPathAndTheStateRestoresFolderThenFile)
{
    Files({"Drums/Kick.wav", "Drums/Snare.wav", "Keys/Piano.wav"});
    MakeSelector(YFileSelector::kStandardFlags, &wav);
    selector->SelectPath(YString("Drums"), YString());
    // The same root in other letter case changes nothing; another one re-roots without creating it.
    std::string upper = base.string();
    for (char& c : upper)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    selector->SetRootPath(YString(upper.c_str()), false);
    EXPECT_EQ(SelectedFolder(), "Drums");
    selector->SetRootPath(Path("Keys"), true);
    EXPECT_EQ(Names(*selector->GetFileList()), "Piano.wav");
    selector->SetRootPath(Path("none"), true);
    EXPECT_FALSE(Exists("none"));
    EXPECT_FALSE(selector->GetFileList()->IsEnabled());

    // A stored state whose list selected Kick.wav in Drums.
    selector->SetRootPath(Root(), false);
    selector->SelectPath(YString("Drums"), YString("Snare.wav"));
    YXMLNode state("Selector");
    ASSERT_TRUE(selector->SaveWindowState(state));
    YFileSelector* stored = selector;
    MakeSelector(YFileSelector::kStandardFlags, &wav);
    ASSERT_NE(stored, selector);
    selector->LoadWindowState(state);
    EXPECT_EQ(SelectedFolder(), "Drums");
    EXPECT_EQ(Selected(), "Snare.wav");
    EXPECT_TRUE(selector->GetDirectoryTree()->HasFlag(cf::kEnableSaveState));
    EXPECT_TRUE(selector->GetFileList()->HasFlag(cf::kEnableSaveState));
}

TEST_F(YFileSelectorTest, TheDefinitionTypesBuildARootlessSelectorAndAListWithIcons)
{
    YXMLNode definition("window");
    definition.AddSubItem(YString("fileselector"))->SetAttribute("id", YVariant(YString("picker")));
    definition.AddSubItem(YString("filelistbox"))->SetAttribute("id", YVariant(YString("files")));
    CreateDefinitionChildren(window, definition, false);
    YFileSelector* picker = nullptr;
    YFileListBox* files = nullptr;
    for (YControl* child : window->GetChildren())
    {
        if (child->GetName() == "picker")
            picker = dynamic_cast<YFileSelector*>(child);
        if (child->GetName() == "files")
            files = dynamic_cast<YFileListBox*>(child);
    }
    ASSERT_NE(picker, nullptr);
    ASSERT_NE(files, nullptr);
    EXPECT_EQ(picker->GetFlags(), YFileSelector::kStandardFlags);
    EXPECT_TRUE(picker->HasNoRootGiven());
    EXPECT_EQ(picker->GetMask(), nullptr);
    // The drive list holds no files of its own.
    EXPECT_EQ(picker->GetFileList()->GetCount(), 0);
    EXPECT_TRUE(picker->GetFileList()->ShowsIcons());
    EXPECT_TRUE(files->ShowsIcons());
}

} // namespace file_selector_test
} // namespace corvale
