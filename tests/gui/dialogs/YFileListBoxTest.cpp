#include "gui/dialogs/YFileListBox.h"

#include "gui/YFileSelectionTestSupport.h"
#include "gui/controls/YButton.h"
#include "gui/dialogs/YEditDialog.h"
#include "gui/standard/edits/YEdit.h"
#include "io/files/YFileMask.h"

#include <gtest/gtest.h>

#include <string>

namespace corvale
{
namespace file_list_box_test
{

// A file list of 200 x 120 in the fixture's window over the temporary folder.
class YFileListBoxTest : public test::YFileSelectionFixture
{
protected:
    YFileListBox* MakeList(bool icons = false)
    {
        list = new YFileListBox(window, YString("files"), icons);
        list->position = YPoint{10, 10};
        list->size = YSize{200, 120};
        list->SetFlag(control_flags::kSizePassSetsSize, false);
        return list;
    }
    // The next edit dialog types the text over its selection and ends with Ok (or Cancel).
    void TypeInNextEditDialog(const char* text, bool ok = true)
    {
        modalActions.push_back(
            [text, ok](YControl* running)
            {
                auto* dialog = dynamic_cast<YEditDialog*>(running);
                ASSERT_NE(dialog, nullptr);
                dialog->GetEditor()->SelectAll();
                dialog->GetEditor()->ReplaceSelection(YString(text));
                (ok ? dialog->GetOkButton() : dialog->GetCancelButton())->Click();
            });
    }
    int32_t PressDelete()
    {
        YControlEvent event = Event(list, YControlEvent::kKeyDown, {}, virtual_keys::kDelete);
        return list->HandleEvent(event);
    }

    YFileListBox* list = nullptr;
};

TEST_F(YFileListBoxTest, FilesListInNaturalOrderWithCaptionsByTheSingleExtensionRule)
{
    Files({"Take 10.wav", "take 2.wav", "Kick.wav", "notes.txt", "Loop.aif", "Pad.aiff", "sub/inner.wav"});
    YFileMask wav;
    wav.AddFilter(YString("Wave"), YString("wav"));
    YFileMask aiff;
    aiff.AddFilter(YString("AIFF"), YString("aif;aiff"));
    YFileMask twoFilters; // two filters of one extension each: two extensions in all
    twoFilters.AddFilter(YString("Wave"), YString("wav"));
    twoFilters.AddFilter(YString("Text"), YString("txt"));
    struct Case
    {
        const YFileMask* mask;
        const char* names;
        const char* captions;
    };
    const Case cases[] = {
        {nullptr, "Kick.wav,Loop.aif,notes.txt,Pad.aiff,take 2.wav,Take 10.wav",
         "Kick.wav,Loop.aif,notes.txt,Pad.aiff,take 2.wav,Take 10.wav"},
        {&wav, "Kick.wav,take 2.wav,Take 10.wav", "Kick,take 2,Take 10"},
        {&aiff, "Loop.aif,Pad.aiff", "Loop.aif,Pad.aiff"},
        {&twoFilters, "Kick.wav,notes.txt,take 2.wav,Take 10.wav",
         "Kick.wav,notes.txt,take 2.wav,Take 10.wav"},
    };
    MakeList();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.names);
        list->Fill(Root(), c.mask);
        EXPECT_EQ(Names(*list), c.names);
        EXPECT_EQ(Names(*list, true), c.captions);
    }
    // Finding follows the sorting rule: natural order, without regard to case.
    EXPECT_EQ(list->FindFile(YString("TAKE 10.WAV")), 3);
    EXPECT_EQ(list->GetFileItem(0)->CompareName(YString("kick.wav")), 0);
    EXPECT_LT(list->GetFileItem(2)->CompareName(YString("Take 10.wav")), 0);
    list->SelectItem(1, false);
    EXPECT_EQ(list->GetSelectedFile(), "notes.txt");
    EXPECT_EQ(list->GetSelectedPath(), Path("notes.txt"));
}

TEST_F(YFileListBoxTest, EqualCaptionsKeepTheListingOrderAndIconsRaiseTheRowHeight)
{
    // Items with equal captions keep the order they were listed in.
    YFileListItems items(true);
    const char* entries[][2] = {{"3", "b"}, {"1", "a"}, {"2", "A"}, {"4", "a 10"}, {"5", "a 2"}, {"6", "a"}};
    for (const auto& entry : entries)
        items.Add(new YFileListItem(YString(entry[0]), YString(entry[1]), nullptr));
    YFileListBox::SortByCaption(items);
    std::string order;
    for (int32_t i = 0; i < items.GetCount(); ++i)
        order += test::Utf8(items.GetEntry(i)->GetFileName());
    EXPECT_EQ(order, "126543");

    EXPECT_EQ(MakeList(true)->fixedItemHeight, 18);
    EXPECT_EQ(MakeList(false)->fixedItemHeight, 0);
}

TEST_F(YFileListBoxTest, RenameKeepsOrAppendsTheSingleExtensionAndRefusesNamesLeavingTheFolder)
{
    Files({"Kick.wav", "Snare.wav", "take 2.wav", "a.txt"});
    YFileMask wav;
    wav.AddFilter(YString("Wave"), YString("wav"));
    MakeList();
    list->CreateFileCommandBar(nullptr);
    list->Fill(Root(), &wav);
    ASSERT_EQ(Names(*list, true), "Kick,Snare,take 2");

    // The dialog starts on the caption; the trimmed answer gets the extension back.
    TypeInNextEditDialog("  Zap  ");
    list->SelectItem(0, false);
    list->RenameSelected();
    ASSERT_EQ(modalWindows.size(), 1u);
    EXPECT_TRUE(Exists("Zap.wav"));
    EXPECT_FALSE(Exists("Kick.wav"));
    EXPECT_EQ(Names(*list, true), "Snare,take 2,Zap");
    EXPECT_EQ(list->GetSelectedFile(), "Zap.wav");

    // Refused names: separators and the parent step, and an existing target (the file system's
    // message); the list and the disk stay as they were.
    for (const char* refused : {"../Zip", "sub/Zip", "..", "Snare"})
    {
        SCOPED_TRACE(refused);
        dialogs.errors.clear();
        TypeInNextEditDialog(refused);
        list->SelectItem(2, false);
        list->RenameSelected();
        ASSERT_EQ(dialogs.errors.size(), 1u);
        EXPECT_TRUE(Exists("Zap.wav"));
        EXPECT_EQ(Names(*list, true), "Snare,take 2,Zap");
    }
    EXPECT_EQ(dialogs.errors[0].rfind("Could not rename file", 0), 0u) << dialogs.errors[0];
    EXPECT_FALSE(Exists("Zip.wav"));
    EXPECT_FALSE(std::filesystem::exists(base.parent_path() / "Zip.wav"));

    // Cancel changes nothing; the "rename" button runs the same command.
    TypeInNextEditDialog("Other", false);
    list->RenameSelected();
    EXPECT_EQ(Names(*list, true), "Snare,take 2,Zap");

    // With two extensions in the mask the typed name is used as it is.
    YFileMask two;
    two.AddFilter(YString("Sounds"), YString("wav;txt"));
    list->Fill(Root(), &two);
    list->SelectItem(list->FindFile(YString("a.txt")), false);
    TypeInNextEditDialog("b.md");
    for (YControl* child : list->GetChildren())
        if (child->GetName() == "rename")
            static_cast<YButton*>(child)->Click();
    EXPECT_TRUE(Exists("b.md"));
    EXPECT_FALSE(Exists("a.txt"));
}

TEST_F(YFileListBoxTest, DeleteAsksWithNoAsDefaultAndTheNextItemTakesTheIndex)
{
    Files({"Kick.wav", "Snare.wav", "Tom.wav"});
    YFileMask wav;
    wav.AddFilter(YString("Wave"), YString("wav"));
    MakeList();
    list->Fill(Root(), &wav);
    list->SelectItem(0, false);

    dialogs.answers = {false};
    list->DeleteSelected();
    ASSERT_EQ(dialogs.questions.size(), 1u);
    EXPECT_EQ(dialogs.questions[0],
              "Are you sure you want to delete the file?<p><p singleline=1><cred>Kick</cred>");
    EXPECT_FALSE(dialogs.yesDefaults[0]);
    EXPECT_TRUE(Exists("Kick.wav"));

    dialogs.answers = {true};
    EXPECT_EQ(PressDelete(), 1);
    EXPECT_FALSE(Exists("Kick.wav"));
    EXPECT_EQ(Names(*list), "Snare.wav,Tom.wav");
    EXPECT_EQ(list->GetSelectedFile(), "Snare.wav");

    // A file gone meanwhile: the system's message in an error box, the item stays.
    std::filesystem::remove(base / "Snare.wav");
    dialogs.answers = {true};
    list->DeleteSelected();
    ASSERT_EQ(dialogs.errors.size(), 1u);
    EXPECT_EQ(dialogs.errors[0].rfind("Could not delete file", 0), 0u) << dialogs.errors[0];
    EXPECT_EQ(Names(*list), "Snare.wav,Tom.wav");

    // An empty list: the commands do nothing and the Delete key is not the list's.
    list->Fill(Path("missing"), &wav);
    const size_t asked = dialogs.questions.size();
    list->RenameSelected();
    list->DeleteSelected();
    EXPECT_EQ(dialogs.questions.size(), asked);
    EXPECT_EQ(modalWindows.size(), 0u);
    EXPECT_EQ(PressDelete(), 0);
}

} // namespace file_list_box_test
} // namespace corvale
