/*
 * Tests the file selection window mostly through its modal run: a step queued beforehand acts on
 * the running window, and the result of ShowModal together with the recorded messages and
 * questions shows what came of it. A result of 1 means chosen, 2 cancelled, and 0 that the step
 * left the window open. Stored window state is kept by key on disk, so tests delete it first to
 * start from a known state. The later tests reach the window through functions that open it
 * themselves, and those that replace the global file dialog provider put the previous one back.
 */
#include "gui/dialogs/YFileSelectionWindow.h"

#include "gui/YFileSelectionTestSupport.h"
#include "audiofiles/YSampleBuffer.h"
#include "gui/controls/YButton.h"
#include "gui/dialogs/YFileSelector.h"
#include "gui/dialogs/YSystemFileDialog.h"
#include "gui/standard/lists/YDirectoryTree.h"
#include "gui/standard/edits/YEdit.h"
#include "gui/standard/lists/YPopupMenu.h"
#include "io/files/YFileMask.h"
#include "io/xml/YXMLNode.h"
#include "platform/FileDialog.h"
#include "platform/ShellLauncher.h"

#include "module/YDataFolders.h"
#include "io/files/YPath.h"
#include "io/files/YFile.h"
#include <gtest/gtest.h>

#include <cstdlib>

#include <algorithm>

#include <cstring>
#include <memory>
#include <string>

namespace corvale
{
namespace file_selection_window_test
{

namespace cf = control_flags;

// A 16-bit mono PCM WAV file of the samples.
using test::WaveBytes;

// Holds the masks the tests share and the paths of the state files to delete. Each mask stands for
// a case: csv has one extension, csvTxt one filter with two extensions, twoFilters two filters
// with three extensions in all.
class YFileSelectionWindowTest : public test::YFileSelectionFixture
{
protected:
    YFileSelectionWindowTest()
    {
        csv.AddFilter(YString("CSV files"), YString("csv"));
        csvTxt.AddFilter(YString("CSV files"), YString("csv;txt"));
        twoFilters.AddFilter(YString("CSV files"), YString("csv"));
        twoFilters.AddFilter(YString("Text files"), YString("txt;md"));
    }
    // Runs after the test body, when windows local to it are gone, so state files written during
    // their runs are removed too. Removing a file that does not exist is no error here.
    ~YFileSelectionWindowTest() override
    {
        for (const YString& path : stateFiles)
            std::filesystem::remove(std::filesystem::path(path.ToU16String()));
    }
    // An empty root is replaced by the fixture's folder, so a window without a root cannot be made
    // here. The state file of the key is deleted as well; a test that wants to read a stored state
    // has to construct the window directly.
    std::unique_ptr<YFileSelectionWindow> Make(const char* key, int32_t save, const YFileMask* filters,
                                               const YString& root = YString())
    {
        auto made = std::make_unique<YFileSelectionWindow>(window, YString(key), save, YString("Title"),
                                                           filters, root.IsEmpty() ? Root() : root,
                                                           YFileSelector::kStandardFlags);
        ForgetStateFile(made.get());
        return made;
    }
    // The path comes from the control itself, so a window with the right key must exist to find
    // it. The file is deleted now, for a clean start, and noted for a second deletion at the end,
    // because a run may write it again.
    void ForgetStateFile(YControl* control)
    {
        const YString path = control->GetWindowStateFilePath();
        std::filesystem::remove(std::filesystem::path(path.ToU16String()));
        stateFiles.push_back(path);
    }
    // Queues a step for the next modal run, on the window it runs.
    template <typename Step> void OnNextRun(Step step)
    {
        // The step is captured by value because it runs later, inside ShowModal, when the caller's
        // lambda is gone. A failed assertion in here leaves only this action, not the test that
        // queued it.
        modalActions.push_back(
            [step](YControl* running)
            {
                auto* shown = dynamic_cast<YFileSelectionWindow*>(running);
                ASSERT_NE(shown, nullptr);
                step(*shown);
            });
    }
    static std::string Name(const YFileSelectionWindow& shown) { return test::Utf8(shown.GetFileName()); }
    static void Type(YEdit* field, const char* text)
    {
        // Without the selection the text would be inserted beside what the field already holds
        // instead of replacing it.
        field->SelectAll();
        field->ReplaceSelection(YString(text));
    }

    YFileMask csv;
    YFileMask csvTxt;
    YFileMask twoFilters;
    // A path can occur more than once, as when one key is made repeatedly in a loop; the later
    // removals then find nothing to do.
    std::vector<YString> stateFiles;
};

// Covers captions, the menu and the choice of a filter. The file list has to change together with
// the filter index and the caption on the button.
TEST_F(YFileSelectionWindowTest, FiltersGiveTheirCaptionsAndOnlySeveralFiltersMakeTheFilterButton)
{
    Files({"a.csv", "b.txt", "c.md", "d.wav", "e.flac", "f.aiff"});
    auto shown = Make("Filters", 0, &twoFilters);
    ASSERT_NE(shown->GetFilterButton(), nullptr);
    EXPECT_EQ(shown->FormatFilterName(0), "CSV files (csv)");
    // The filter was added as "txt;md" but is shown as "md;txt", so the caption does not keep the
    // order in which the extensions were given.
    EXPECT_EQ(shown->FormatFilterName(1), "Text files (md;txt)");
    // Index 2 is one past the last filter and gives an empty text instead of failing.
    EXPECT_EQ(shown->FormatFilterName(2), "");
    EXPECT_EQ(shown->GetFilterButton()->GetShownCaption().GetText(), "CSV files (csv)");
    EXPECT_EQ(Names(*shown->GetSelector()->GetFileList()), "a.csv");

    shown->ShowFilterMenu();
    YPopupMenu* menu = shown->GetFilterMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->GetName(), "FilterMenu");
    ASSERT_EQ(menu->GetCount(), 2);
    EXPECT_EQ(menu->GetListItem(1)->GetCaption().GetText(), "Text files (md;txt)");
    EXPECT_EQ(menu->GetListItem(1)->GetValue(), 1);
    shown->ShowFilterMenu(); // the previous menu goes
    shown->OnFilterChosen(1);
    EXPECT_EQ(shown->GetFilterIndex(), 1);
    EXPECT_EQ(Names(*shown->GetSelector()->GetFileList()), "b.txt,c.md");
    EXPECT_EQ(shown->GetFilterButton()->GetShownCaption().GetText(), "Text files (md;txt)");
    // An index below zero is ignored: the filter chosen before stays in force.
    shown->OnFilterChosen(-1);
    EXPECT_EQ(shown->GetFilterIndex(), 1);

    // One filter (the audio files): no button, every file of its extensions.
    auto audio = Make("Audio", 0, &AudioFileMask);
    EXPECT_EQ(audio->GetFilterButton(), nullptr);
    EXPECT_EQ(Names(*audio->GetSelector()->GetFileList()), "d.wav,e.flac,f.aiff");
    // A filter added without extensions shows its caption alone, with no empty parentheses after
    // it.
    YFileMask bare;
    bare.AddFilter(YString("All"), YString());
    bare.AddFilter(YString("CSV"), YString("csv"));
    EXPECT_EQ(Make("Bare", 0, &bare)->FormatFilterName(0), "All");
    EXPECT_EQ(Make("None", 0, nullptr)->FormatFilterName(0), "");
}

// In save mode the name comes from the text field, in load mode from the list. With a single
// extension in the mask the field hides it and GetFileName adds it again.
TEST_F(YFileSelectionWindowTest, FileNamesFollowTheSingleExtensionInSaveModeAndTheListInLoadMode)
{
    Files({"DATA.CSV", "notes.txt"});
    // The folder's name fits the mask, yet the list must show files only.
    Folders({"folder.csv"});
    auto save = Make("Save", 1, &csv);
    YFileListBox* list = save->GetSelector()->GetFileList();
    ASSERT_EQ(Names(*list), "DATA.CSV");
    // The field gets the listed name without its extension, and the name read back takes the
    // mask's spelling: DATA.CSV becomes DATA in the field and then DATA.csv.
    save->UpdateFileNameField();
    EXPECT_EQ(save->GetFileNameField()->GetText(), "DATA");
    EXPECT_EQ(Name(*save), "DATA.csv");
    struct Case
    {
        const char* typed;
        const char* name;
    };
    // A typed name that already ends with the extension (in any case) does not get it twice.
    const Case cases[] = {{"take", "take.csv"},
                          {"take.csv", "take.csv"},
                          {"take.CSV", "take.CSV"},
                          {"take.txt", "take.txt.csv"},
                          {"", ".csv"},
                          {"csv", "csv.csv"}};
    // The test is for the ending with its dot: "csv" has none and becomes "csv.csv", while
    // "take.txt" ends with another extension and becomes "take.txt.csv". An empty field gives the
    // bare ".csv", a name that Ok has to refuse.
    for (const Case& c : cases)
    {
        Type(save->GetFileNameField(), c.typed);
        EXPECT_EQ(Name(*save), c.name) << c.typed;
    }
    // Two extensions: the text as typed; the list's name keeps its extension in the field.
    auto two = Make("SaveTwo", 1, &csvTxt);
    two->GetSelector()->GetFileList()->SelectItem(1, false);
    two->UpdateFileNameField();
    EXPECT_EQ(two->GetFileNameField()->GetText(), "notes.txt");
    Type(two->GetFileNameField(), "x.csv");
    EXPECT_EQ(Name(*two), "x.csv");
    // Setting the name also moves the selection in the list, from notes.txt to DATA.CSV.
    two->SetFileName(YString("DATA.CSV"), true);
    EXPECT_EQ(two->GetSelector()->GetFileList()->GetSelectedFile(), "DATA.CSV");
    EXPECT_FALSE(two->GetSelector()->HasFlag(cf::kEnableSaveState));

    // Load mode: the listed file under the cursor, nothing in an empty folder.
    auto load = Make("Load", 0, &csvTxt);
    EXPECT_EQ(load->GetFileNameField(), nullptr);
    EXPECT_EQ(Name(*load), "DATA.CSV");
    // A listed file replaced by a folder is no file under the cursor.
    std::filesystem::remove(base / "DATA.CSV");
    // The file had to be removed first, since a directory cannot be created under a name that is
    // taken.
    std::filesystem::create_directory(base / "DATA.CSV");
    EXPECT_EQ(Name(*load), "");
    load->SetPath(YString("folder.csv"), false);
    EXPECT_EQ(Name(*load), "");
}

// One save window is reused for several runs, so the order matters: the recorded messages and
// questions add up, and the later checks rely on how many there are.
TEST_F(YFileSelectionWindowTest, OkRefusesMissingFilesAndFoldersAndSaveAsksBeforeRewriting)
{
    Files({"old.csv", "Sub/in.csv"});
    // An empty folder whose name fits the mask. It serves as the folder shown in load mode, and as
    // the target in save mode, where typing "taken" gives taken.csv.
    Folders({"taken.csv"});
    // Load mode in an empty folder, and save mode on the name of a folder: refused, still open.
    auto load = Make("Refuse", 0, &csv);
    load->SetPath(YString("taken.csv"), false);
    OnNextRun([](YFileSelectionWindow& shown) { shown.GetOkButton()->Click(); });
    EXPECT_EQ(load->ShowModal(), 0);
    auto save = Make("RefuseSave", 1, &csv);
    OnNextRun(
        [](YFileSelectionWindow& shown)
        {
            Type(shown.GetFileNameField(), "taken");
            shown.GetOkButton()->Click();
        });
    EXPECT_EQ(save->ShowModal(), 0);
    // An empty name with Enter in its field (the default button's key) names no file either: the
    // extension alone would be a hidden ".csv".
    OnNextRun(
        [](YFileSelectionWindow& shown)
        {
            YEdit* field = shown.GetFileNameField();
            Type(field, "");
            // The key events are dispatched to the window, not to the field, so the field needs
            // the focus to be the one that gets Enter. Both the press and the release are sent.
            field->SetFocus();
            for (const int32_t kind : {YControlEvent::kKeyDown, YControlEvent::kKeyUp})
            {
                YControlEvent key = Event(&shown, kind, {}, virtual_keys::kEnter);
                shown.DispatchEvent(key);
            }
        });
    EXPECT_EQ(save->ShowModal(), 0);
    EXPECT_FALSE(YFile::Exists(Path(".csv")));
    EXPECT_EQ(dialogs.information, (std::vector<std::string>{"You have to select a file.", "You have to select a file.",
                                                             "You have to select a file."}));

    // A new name closes at once; an existing one asks (No as default) and No keeps it open.
    OnNextRun(
        [](YFileSelectionWindow& shown)
        {
            Type(shown.GetFileNameField(), "fresh");
            shown.GetOkButton()->Click();
        });
    EXPECT_EQ(save->ShowModal(), 1);
    // The list of questions has not been cleared since the start, so this also shows that the
    // refused runs never got as far as asking.
    EXPECT_TRUE(dialogs.questions.empty());
    // The refusal comes first: after No the run ends with 0, and the same name can then be
    // confirmed in the next run, which ends with 1.
    for (const bool yes : {false, true})
    {
        dialogs.answers = {yes};
        OnNextRun(
            [](YFileSelectionWindow& shown)
            {
                Type(shown.GetFileNameField(), "old");
                shown.GetOkButton()->Click();
            });
        EXPECT_EQ(save->ShowModal(), yes ? 1 : 0);
    }
    ASSERT_EQ(dialogs.questions.size(), 2u);
    // The question shows the full path with the extension added, not the bare "old" that was
    // typed.
    EXPECT_EQ(dialogs.questions[0], "Are you sure you want to rewrite the file?<p><p singleline=1><cred>" +
                                        test::Utf8(Path("old.csv")) + "</cred>");
    EXPECT_FALSE(dialogs.yesDefaults[0]);
    EXPECT_EQ(test::Utf8(save->GetFullPath()), test::Utf8(Path("old.csv")));

    // With multiple selection the question is the plural one.
    save->GetSelector()->GetFileList()->boxFlags |= YListBox::kMultiSelect;
    // This step types nothing; the window is the one that chose old.csv in the run before.
    dialogs.answers = {true};
    OnNextRun([](YFileSelectionWindow& shown) { shown.GetOkButton()->Click(); });
    EXPECT_EQ(save->ShowModal(), 1);
    EXPECT_EQ(dialogs.questions.back(), "Are you sure you want to rewrite selected files?");

    // Cancel ends with 2.
    OnNextRun([](YFileSelectionWindow& shown) { shown.GetCancelButton()->Click(); });
    EXPECT_EQ(save->ShowModal(), 2);
}

// Follows the notifications between the parts of the window: from the tree to the path field, from
// the list's double click to the end of the modal run, and from the path field back to the tree.
TEST_F(YFileSelectionWindowTest, ADoubleClickChoosesWithoutOkAndThePathFieldFollowsTheTree)
{
    Files({"Drums/Kick.csv", "Drums/Snare.csv", "Keys/Piano.csv"});
    auto load = Make("Double", 0, &csv);
    int activations = 0;
    load->onActivated.Subscribe(this, [&activations](const YControlNotifyPayload&) { ++activations; });
    OnNextRun(
        [this](YFileSelectionWindow& shown)
        {
            // Another folder in the tree updates the path field.
            shown.GetSelector()->GetDirectoryTree()->SelectRelativePath(YString("Drums"), true);
            // The field is updated by a notification that has to be delivered first; read directly
            // after the selection it could still show the old folder.
            Deliver();
            EXPECT_EQ(shown.GetPathField()->GetText(), "Drums");
            shown.GetSelector()->GetFileList()->SelectItem(1, false);
            YFileListBox* list = shown.GetSelector()->GetFileList();
            // The event is raised directly on the list, without mouse input. Row 1 of Drums is
            // Snare.csv, after Kick.csv, and the run must end with 1 although Ok is never pressed.
            list->onLeftDoubleClick.ExecuteImmediately(YControlClickPayload{nullptr, list, YPoint{}});
            Deliver();
        });
    EXPECT_EQ(load->ShowModal(), 1);
    EXPECT_EQ(Name(*load), "Snare.csv");
    EXPECT_EQ(activations, 1);

    // Typed paths: an accessible folder is entered on Enter, anything else changes nothing.
    load->GetPathField()->SetText(YString("Keys"));
    load->OnPathEnter();
    EXPECT_EQ(load->GetSelector()->GetSelectedFolder(), Path("Keys"));
    EXPECT_EQ(Names(*load->GetSelector()->GetFileList()), "Piano.csv");
    load->GetPathField()->SetText(YString("Nowhere"));
    load->OnPathEnter();
    EXPECT_EQ(load->GetSelector()->GetSelectedFolder(), Path("Keys"));
    EXPECT_EQ(load->GetPathField()->GetText(), "Nowhere");
    // The Enter key in the field runs the same (posted).
    load->GetPathField()->SetText(YString("Drums"));
    YControlEvent enter = Event(load->GetPathField(), YControlEvent::kKeyDown, {}, virtual_keys::kEnter);
    // The result 1 says the field has taken the key. The folder is checked only after Deliver,
    // because the key merely posts the change.
    EXPECT_EQ(load->GetPathField()->HandleEvent(enter), 1);
    Deliver();
    EXPECT_EQ(load->GetSelector()->GetSelectedFolder(), Path("Drums"));

    // Locate hands the folder to the desktop's opener as one argument, never through a shell.
    std::vector<std::vector<std::string>> launched;
    // Replaces the launcher with one that records the arguments and reports success, so the test
    // starts no program.
    platform::Launcher previous = platform::SetLauncher(
        [&launched](const platform::LaunchRequest& request)
        {
            launched.push_back(request.arguments);
            platform::LaunchResult result;
            result.started = true;
            return result;
        });
    ASSERT_NE(load->GetLocateButton(), nullptr);
    load->GetLocateButton()->Click();
    // The recorder refers to the local vector, so the previous launcher goes back before the
    // recorded arguments are checked.
    platform::SetLauncher(std::move(previous));
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0], (std::vector<std::string>{platform::kDesktopOpener, test::Utf8(Path("Drums"))}));
}

// The first window writes a state, a second with the same key reads it, and then nodes built by
// hand bring in values that do not fit.
TEST_F(YFileSelectionWindowTest, EachKeyKeepsItsFolderFilterAndFileAndBadStoredValuesAreIgnored)
{
    Files({"Drums/Kick.csv", "Drums/Snare.txt", "Keys/Piano.csv"});
    {
        // The key becomes part of the control's name, and that name part of the state file's,
        // which is what keeps windows with different keys apart.
        auto first = Make("Keep", 1, &twoFilters);
        EXPECT_EQ(first->GetName(), "File_Keep");
        EXPECT_EQ(std::filesystem::path(first->GetWindowStateFilePath().ToU16String()).filename(),
                  "Window_File_Keep.winstate");
        // The step ends with Cancel on purpose: the folder, filter and name are stored even when
        // nothing was chosen.
        OnNextRun(
            [](YFileSelectionWindow& shown)
            {
                shown.SetPath(YString("Drums"), false);
                shown.OnFilterChosen(1);
                Type(shown.GetFileNameField(), "Snare.txt");
                shown.GetCancelButton()->Click();
            });
        EXPECT_EQ(first->ShowModal(), 2);
    }
    // Declared outside the block so that the saved attributes can be checked after the window is
    // gone.
    YXMLNode state("ControlState");
    {
        // The same key: the state file the first run wrote.
        auto second = std::make_unique<YFileSelectionWindow>(
            window, YString("Keep"), 1, YString("Title"), &twoFilters, Root(), YFileSelector::kStandardFlags);
        // The window above is constructed without Make, which would have deleted the very state
        // file this part has to find.
        const std::filesystem::path file(second->GetWindowStateFilePath().ToU16String());
        ASSERT_TRUE(std::filesystem::exists(file));
        OnNextRun(
            [&state](YFileSelectionWindow& shown)
            {
                EXPECT_EQ(shown.GetSelector()->GetDirectoryTree()->GetSelected()->GetRelativePath(), "Drums");
                EXPECT_EQ(shown.GetPathField()->GetText(), "Drums");
                EXPECT_EQ(shown.GetFilterIndex(), 1);
                EXPECT_EQ(shown.GetSelector()->GetFileList()->GetSelectedFile(), "Snare.txt");
                EXPECT_EQ(shown.GetFileNameField()->GetText(), "Snare.txt");
                shown.SaveWindowState(state);
                shown.GetCancelButton()->Click();
            });
        EXPECT_EQ(second->ShowModal(), 2);
        // Another key keeps a state of its own.
        EXPECT_NE(Make("Other", 1, &twoFilters)->GetWindowStateFilePath(), second->GetWindowStateFilePath());
    }
    EXPECT_EQ(state.FindAttribute("filterindex")->GetValue().GetInt64(), 1);
    EXPECT_EQ(state.FindAttribute("Path")->GetValue().GetString(), "Drums");
    EXPECT_EQ(state.FindAttribute("FileName")->GetValue().GetString(), "Snare.txt");
    // This window was given its root on construction, so the root is left out of its state. The
    // window without a root further down is the opposite case.
    EXPECT_EQ(state.FindAttribute("RootPath"), nullptr);
    EXPECT_NE(state.FindSubItem(YString("Selector")), nullptr);

    // A filter index outside the list is ignored (filter 0 stays); a folder that is gone leaves the
    // selector and the path field as they were.
    for (const char* index : {"7", "-1", "2", "x", "1junk"})
    {
        SCOPED_TRACE(index);
        auto third = Make("Bad", 0, &twoFilters);
        // Keys is selected first so that an ignored path can be told apart from a fall back to the
        // root.
        third->SetPath(YString("Keys"), false);
        YXMLNode stored("ControlState");
        stored.SetAttribute("filterindex", YVariant(YString(index)));
        stored.SetAttribute("Path", YVariant(YString("Gone/Away")));
        third->LoadWindowState(stored);
        // Two filters allow the indices 0 and 1, so "2" is already one too far. "1junk" gives 1
        // because its leading digit counts, whereas "x" leaves filter 0.
        EXPECT_EQ(third->GetFilterIndex(), std::strcmp(index, "1junk") == 0 ? 1 : 0);
        EXPECT_EQ(third->GetSelector()->GetSelectedFolder(), Path("Keys"));
        EXPECT_EQ(third->GetPathField()->GetText(), "Keys");
    }
    // A window without a root path keeps the root in its state.
    auto rootless = std::make_unique<YFileSelectionWindow>(window, YString("Rootless"), 0, YString(), &csv,
                                                           YString(), YFileSelector::kStandardFlags);
    // Make could not be used here, since it would have put the fixture's folder in place of the
    // empty root.
    ForgetStateFile(rootless.get());
    YXMLNode rooted("ControlState");
    rooted.SetAttribute("RootPath", YVariant(Root()));
    rooted.SetAttribute("Path", YVariant(YString("Keys")));
    rootless->LoadWindowState(rooted);
    EXPECT_EQ(rootless->GetSelector()->GetSelectedFolder(), Path("Keys"));
    // A fresh node, so that the root found in it can only come from saving and not from the node
    // that was loaded.
    YXMLNode saved("ControlState");
    rootless->SaveWindowState(saved);
    EXPECT_EQ(saved.FindAttribute("RootPath")->GetValue().GetString(), Root());
}

// The three runs share one buffer on purpose: the good file fills it, and the failed load after
// that must leave its name and samples alone.
TEST_F(YFileSelectionWindowTest, SelectAndLoadAudioFileLoadsAWaveAndReportsABrokenOne)
{
    std::ofstream(base / "tone.wav", std::ios::binary) << WaveBytes({0, 16384, -16384, 32767});
    // The text has the RIFF and WAVE marks of a wave file, but no format or sample data follows
    // them, so the load has to fail.
    std::ofstream(base / "broken.wav", std::ios::binary) << "RIFF....WAVEjunk";
    YSampleBuffer buffer;
    YString chosen;
    // Queues the choice and does not open anything itself, so it has to be called before
    // SelectAndLoadAudioFile. The file is found by name because both files are in the list.
    const auto pick = [this](const char* name)
    {
        OnNextRun(
            [name](YFileSelectionWindow& shown)
            {
                EXPECT_EQ(shown.GetName(), "File_LoadAudio");
                EXPECT_EQ(shown.GetCaptionText(), "Load audio file");
                YFileListBox* list = shown.GetSelector()->GetFileList();
                list->SelectItem(list->FindFile(YString(name)), false);
                shown.GetOkButton()->Click();
            });
    };
    // SelectAndLoadAudioFile creates its own window, so a temporary one with the same key is built
    // just to find and delete the state file.
    ForgetStateFile(std::make_unique<YFileSelectionWindow>(window, YString("LoadAudio"), 0, YString(),
                                                           nullptr, Root(), YFileSelector::kStandardFlags)
                        .get());
    pick("tone.wav");
    ASSERT_TRUE(SelectAndLoadAudioFile(window, buffer, YString(), YString(), &chosen, Root()));
    EXPECT_EQ(chosen, Path("tone.wav"));
    EXPECT_EQ(buffer.fileName, Path("tone.wav"));
    ASSERT_EQ(buffer.GetLength(), 4);
    // The last sample is 32767, the largest 16-bit value, which must come out just below or at
    // 1.0. The exact float is kept for comparison after the failed load.
    const float loudest = buffer.GetChannel(0)[3];
    EXPECT_GT(loudest, 0.99f);
    EXPECT_TRUE(dialogs.errors.empty());

    pick("broken.wav");
    EXPECT_FALSE(SelectAndLoadAudioFile(window, buffer, YString(), YString(), &chosen, Root()));
    // The chosen path is reported even though loading failed, while the buffer still carries the
    // name of the file it holds.
    EXPECT_EQ(chosen, Path("broken.wav"));
    EXPECT_EQ(dialogs.errors,
              std::vector<std::string>{"Error loading file \"" + test::Utf8(Path("broken.wav")) + "\"."});
    EXPECT_EQ(buffer.fileName, Path("tone.wav"));
    // The broken file leaves the loaded sample as it was.
    ASSERT_EQ(buffer.GetLength(), 4);
    EXPECT_EQ(buffer.GetChannel(0)[3], loudest);

    // On Cancel the function returns false as well; the output for the chosen path may be null.
    OnNextRun([](YFileSelectionWindow& shown) { shown.GetCancelButton()->Click(); });
    EXPECT_FALSE(SelectAndLoadAudioFile(window, buffer, YString(), YString(), nullptr, Root()));
}

// A recording provider stands in for the dialog, so the test sees the record exactly as it is
// handed over. The second half checks the filter text alone, with far more filters than a short
// fixed buffer could take.
TEST_F(YFileSelectionWindowTest, TheSystemDialogRecordIsFilledAsTheStepsSayAndItsFilterTextIsNeverCut)
{
    platform::FileDialogRecord seen;
    std::u16string seenFilter;
    std::u16string seenTitle;
    bool seenSave = false;
    const char16_t* answer = u"/chosen/file.csv";
    platform::FileDialogProvider before = platform::SetFileDialogProvider(
        [&](platform::FileDialogRecord& record, bool save)
        {
            // The copy of the record keeps its raw pointers, so the title and the filter text are
            // copied here, during the call. Afterwards only plain values and null pointers are
            // read from seen.
            seen = record;
            seenTitle = record.title;
            seenSave = save;
            seenFilter.clear();
            // Single zeros separate the parts and two in a row end the text, so the loop looks at
            // two units at a time. For A, 0, B, 0, 0 it copies A, 0, B and stops; the closing pair
            // is added after the loop.
            for (const char16_t* unit = record.filter; unit[0] != 0 || unit[1] != 0; ++unit)
                seenFilter.push_back(*unit);
            seenFilter += std::u16string(2, u'\0');
            if (answer == nullptr)
                return false;
            // The added one copies the terminating zero as well: 16 characters make 17 units, well
            // within the 260 that maxFile states.
            std::char_traits<char16_t>::copy(record.file, answer,
                                             std::char_traits<char16_t>::length(answer) + 1);
            return true;
        });
    YString result;
    ShowSystemFileDialog(result, window, 1, YString("Save plugin settings"), &csvTxt);
    EXPECT_EQ(result, "/chosen/file.csv");
    EXPECT_TRUE(seenSave);
    EXPECT_EQ(seen.structSize, 152u);
    EXPECT_EQ(seen.maxFile, 260u);
    EXPECT_EQ(seen.flags, 0x2802u);
    EXPECT_EQ(seenTitle, u"Save plugin settings");
    // The length is given because the text contains zeros and would otherwise end at the first: 9
    // + 1 + 11 + 2 = 23.
    EXPECT_EQ(seenFilter, std::u16string(u"CSV files\0*.csv;*.txt\0\0", 23));
    EXPECT_EQ(seen.initialDir, nullptr);
    EXPECT_EQ(seen.defaultExtension, nullptr);
    EXPECT_EQ(seen.filterIndex, 0u);

    // A null answer makes the provider return false, as for a cancelled dialog. The result still
    // holds the path of the call before and must come back empty.
    answer = nullptr;
    ShowSystemFileDialog(result, window, 0, YString("Load"), nullptr);
    EXPECT_EQ(result, "");
    EXPECT_EQ(seen.flags, 0x1800u);
    EXPECT_EQ(seenFilter, std::u16string(u"All files\0*.*\0\0", 15));

    // Many long filters: the text grows with them; every pattern is whole and the end is double.
    YFileMask many;
    std::u16string expected;
    // Filters 0 to 9 take 20 units each and 10 to 39 take 22, zeros included; with the final zero
    // that makes 200 + 660 + 1 = 861 units.
    for (int i = 0; i < 40; ++i)
    {
        const std::string extension = "extension" + std::to_string(i);
        many.AddFilter(YString(("Type " + std::to_string(i)).c_str()), YString(extension.c_str()));
        expected += u"Type " + YString(std::to_string(i).c_str()).ToU16String() + u'\0' + u"*." +
                    YString(extension.c_str()).ToU16String() + u'\0';
    }
    // Each pattern already ends with a zero, so a single further one makes the double end.
    expected.push_back(0);
    EXPECT_EQ(BuildSystemFileDialogFilter(&many), expected);
    EXPECT_GT(expected.size(), 264u);
    platform::SetFileDialogProvider(std::move(before));
}

TEST_F(YFileSelectionWindowTest, TheInstalledProviderAsksInTheFileSelectionWindow)
{
    Files({"a.csv", "b.txt"});
    // Setting an empty provider hands back the current one, which has to be kept before the
    // installation puts another in its place.
    platform::FileDialogProvider before = platform::SetFileDialogProvider({});
    InstallSystemFileDialogProvider();
    ForgetStateFile(std::make_unique<YFileSelectionWindow>(window, YString("SystemFileDialog"), 0, YString(),
                                                           nullptr, YString(), YFileSelector::kStandardFlags)
                        .get());
    OnNextRun(
        [this](YFileSelectionWindow& shown)
        {
            EXPECT_EQ(shown.GetName(), "File_SystemFileDialog");
            // The provider receives only the record, so the two filters and their captions have to
            // be recovered from its filter text.
            EXPECT_EQ(shown.GetFilterCount(), 2);
            EXPECT_EQ(shown.FormatFilterName(1), "Text files (md;txt)");
            EXPECT_TRUE(shown.IsSaveMode());
            // The provider picks its own starting folder, so the step moves the running window to
            // the test's folder before it types the name.
            shown.GetSelector()->SetRootPath(Root(), false);
            Type(shown.GetFileNameField(), "new");
            shown.GetOkButton()->Click();
        });
    YString result;
    ShowSystemFileDialog(result, window, 1, YString("Save"), &twoFilters);
    // The typed "new" comes back with the extension of the first filter, although the mask holds
    // three extensions in all.
    EXPECT_EQ(result, Path("new.csv"));
    platform::SetFileDialogProvider(std::move(before));
}

// The installed provider starts where a desktop's dialog would, as the data root redirects it:
// image files in the pictures folder, other files in the documents folder; it shows the data
// root's home, never the machine's; and a name typed there is saved into the folder it shows.
TEST_F(YFileSelectionWindowTest, TheSystemDialogStartsInThePicturesOrDocumentsFolderAndSavesThere)
{
    const YString pictures = GetSystemFolderPath(kFolderPictures);
    const YString documents = GetSystemFolderPath(kFolderDocuments);
    ASSERT_FALSE(pictures.IsEmpty());
    // Both folders are created up front, so that the window has an existing folder to start in and
    // the expected paths lie in real folders.
    YFile::CreatePath(pictures);
    YFile::CreatePath(documents);
    YFileMask png;
    png.AddFilter(YString("PNG files"), YString("png"));
    platform::FileDialogProvider before = platform::SetFileDialogProvider({});
    InstallSystemFileDialogProvider();
    struct Case
    {
        const YFileMask* filters;
        YString folder;
        const char* typed;
        YString expected;
    };
    const Case cases[] = {{&png, pictures, "shot", CombinePath(pictures, YString("shot.png"))},
                          {&csv, documents, "points", CombinePath(documents, YString("points.csv"))}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(test::Utf8(c.folder));
        // Both cases use the same key. Without this deletion the second could start in the folder
        // stored by the first instead of its own.
        ForgetStateFile(std::make_unique<YFileSelectionWindow>(window, YString("SystemFileDialog"), 1, YString(),
                                                               nullptr, YString(), YFileSelector::kStandardFlags)
                            .get());
        std::string shownFolder;
        std::vector<std::string> drives;
        // The step runs inside ShowSystemFileDialog, within this turn of the loop, so it can fill
        // the locals by reference and leave the comparisons for after the call.
        OnNextRun(
            [&](YFileSelectionWindow& shown)
            {
                shownFolder = test::Utf8(shown.GetSelector()->GetSelectedFolder());
                YTreeNode* root = shown.GetSelector()->GetDirectoryTree()->GetRoot();
                // With no root node the loop does not run and drives stays empty, so the search
                // for the home below fails instead of the step crashing.
                for (int32_t i = 0; root != nullptr && i < root->GetChildCount(); ++i)
                    drives.push_back(test::Utf8(shown.GetSelector()->GetDirectoryTree()->GetNodePath(root->GetChild(i))));
                Type(shown.GetFileNameField(), c.typed);
                shown.GetOkButton()->Click();
            });
        YString result;
        ShowSystemFileDialog(result, window, 1, YString("Save"), c.filters);
        EXPECT_EQ(shownFolder, test::Utf8(c.folder));
        EXPECT_EQ(test::Utf8(result), test::Utf8(c.expected));
        // The documents folder lies directly in the home, so its parent is the entry the tree has
        // to offer.
        const std::string home = test::Utf8(GetParentPath(documents));
        EXPECT_NE(std::find(drives.begin(), drives.end(), home), drives.end()) << "the data root's home is not listed";
        const char* realHome = std::getenv("HOME");
        // HOME may be unset, or may be the data root's home itself. In the second case the check
        // would contradict the one before it, so it is left out.
        if (realHome != nullptr && home != realHome)
        {
            EXPECT_EQ(std::find(drives.begin(), drives.end(), std::string(realHome)), drives.end())
                << "the machine's home is listed";
        }
    }
    platform::SetFileDialogProvider(std::move(before));
}

} // namespace file_selection_window_test
} // namespace corvale
