/*
 * Runs the folder and preset commands of the preset browser against a small index and compares
 * three views afterwards: the index file, the manager's index in memory and the browser's folder
 * tree. Dialogs do not wait for a user: a test queues answers first, calls the command, then looks
 * at what the dialogs showed and how often the index file was written. The fixture installs these
 * scripted dialogs and writes the start index; a test calls `OpenBrowser` before it selects
 * folders or presets. The last tests make the write or the target fail and expect the browser to
 * fall back to the index on disk.
 */
#include "gui/presets/YPresetBrowser.h"

#include "gui/YFileSelectionTestSupport.h"
#include "gui/YPresetBrowserTestSupport.h"
#include "core/YException.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YControlDialogs.h"
#include "gui/dialogs/YEditDialog.h"
#include "gui/presets/YPresetList.h"
#include "gui/standard/buttons/YLabel.h"
#include "gui/standard/edits/YEdit.h"
#include "gui/standard/lists/YPresetNode.h"
#include "io/xml/YXMLNode.h"
#include "presets/YPresetManager.h"
#include "presets/YPresetTarget.h"
#include "support/DataRootSandbox.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace corvale
{
namespace YPresetBrowserCommandsTest
{

using test::Utf8;

// The index of the tests: "Root A" at the top; "Pads" with "Pad 1" (information "warm"), the
// favourite "Pad 2" and the sub-folder "Soft" holding "Soft 1"; "Bass" with "Bass 1"; "Empty".
// Folders are written as "Name{...}", presets by their names.
const char* const kInitialIndex = "Root A,Pads{Pad 1,Pad 2,Soft{Soft 1}},Bass{Bass 1},Empty{}";

// The outline of an index element: folders as "Name{children}", presets by name.
std::string Outline(const YXMLNode& element)
{
    // Children appear in document order, and an element with any name but "Directory" counts as a
    // preset. An empty folder still gets its braces, as in "Empty{}", so it cannot be mistaken for
    // a preset.
    std::string text;
    for (const YXMLNode* child = element.GetFirstSubItem(); child != nullptr; child = child->GetNext())
    {
        text += child != element.GetFirstSubItem() ? "," : "";
        if (child->GetName() == YString("Directory"))
            text += Utf8(child->GetAttributeString("Name", YString())) + "{" + Outline(*child) + "}";
        else
            text += Utf8(child->GetAttributeString("name", YString("<none>")));
    }
    return text;
}

// The outline of the folder tree's nodes below one: "Name{children}" for nodes with children.
std::string TreeOutline(const YPresetNode* node)
{
    // Follows the order of the tree, which can differ from that of the index. A folder without
    // sub-folders gets no braces and presets do not appear: the initial index gives
    // "Bass,Empty,Pads{Soft}".
    std::string text;
    for (int32_t i = 0; i < node->GetChildCount(); ++i)
    {
        const auto* child = static_cast<const YPresetNode*>(node->GetChild(i));
        text += (i > 0 ? "," : "") + Utf8(child->name);
        if (child->HasChildren())
            text += "{" + TreeOutline(child) + "}";
    }
    return text;
}

// Counts the completed writes of one file: a save moves its temporary file over the file (or
// writes it directly).
class FileWriteCounter
{
public:
    // The watch is on the parent directory, because a watch on the file itself would stay with the
    // old file once another is moved over its name. Writes made before construction are not seen.
    explicit FileWriteCounter(const YString& path)
        : name(test::DataRootSandbox::Native(path).filename().string()),
          descriptor(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        inotify_add_watch(descriptor, test::DataRootSandbox::Native(path).parent_path().c_str(),
                          IN_MOVED_TO | IN_CLOSE_WRITE);
    }
    ~FileWriteCounter() { close(descriptor); }
    FileWriteCounter(const FileWriteCounter&) = delete;
    FileWriteCounter& operator=(const FileWriteCounter&) = delete;

    // The writes since the last call.
    int Take()
    {
        // Drains the queue until nothing is left. The descriptor is non-blocking, so `read`
        // returns -1 on an empty queue instead of waiting, and a second call right after the first
        // returns 0.
        int writes = 0;
        // The events are read in place through a cast pointer, so the buffer needs the alignment
        // of `inotify_event`.
        alignas(inotify_event) char buffer[4096];
        for (;;)
        {
            const ssize_t length = read(descriptor, buffer, sizeof(buffer));
            if (length <= 0)
                return writes;
            // One `read` can deliver several events of different lengths, packed one behind the
            // other.
            for (ssize_t at = 0; at < length;)
            {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                // Other files in the directory, such as the temporary file of a save, raise events
                // too and are dropped by name. Events without a name have `len` 0, and their
                // `name` must not be read.
                if (event->len > 0 && name == event->name)
                    ++writes;
                // `len` includes the zero bytes that pad the name, so header plus `len` lands
                // exactly on the next event: a 16-byte header with `len` 16 moves on by 32.
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
    }

private:
    std::string name;
    int descriptor;
};

// While it lives, every write to a regular file of the process fails (a file size limit of 0
// bytes; the signal the limit raises is ignored): whoever runs the test, the index cannot be
// written. Reading is unaffected.
class FailingFileWrites
{
public:
    // The signal is ignored before the limit drops; otherwise a write in between could end the
    // process. With the signal ignored, such a write returns an error to its caller instead.
    FailingFileWrites()
    {
        getrlimit(RLIMIT_FSIZE, &saved);
        previous = signal(SIGXFSZ, SIG_IGN);
        // Starts from the saved limits so that the hard limit stays as it was. Lowering that too
        // would keep an unprivileged process from raising the soft limit again in the destructor.
        rlimit none = saved;
        none.rlim_cur = 0;
        setrlimit(RLIMIT_FSIZE, &none);
    }
    ~FailingFileWrites()
    {
        // Reverse order of the constructor: the limit is lifted before the signal gets its old
        // handling back.
        setrlimit(RLIMIT_FSIZE, &saved);
        signal(SIGXFSZ, previous);
    }
    FailingFileWrites(const FailingFileWrites&) = delete;
    FailingFileWrites& operator=(const FailingFileWrites&) = delete;

private:
    rlimit saved{};
    sighandler_t previous = SIG_DFL;
};

// Stores "Value" (its current setting) below the preset after the base's naming step; with
// `raise` it fails instead.
class StoringTarget : public YPresetTarget
{
public:
    bool SavePreset(YXMLNode& preset, int32_t index, void* ownerWindow, bool quiet, const YString& name) override
    {
        // Recorded before the naming step, so it is set even when the name dialog is cancelled.
        lastIndex = index;
        if (!YPresetTarget::SavePreset(preset, index, ownerWindow, quiet, name))
            return false;
        // Comes after the naming step, so a test that sets `raise` still has to queue a name;
        // without one the save ends as a cancel and nothing is thrown.
        if (raise)
            throw YException(YString("The settings could not be stored."));
        preset.SetAttribute("Value", YVariant(value));
        return true;
    }
    int32_t value = 1;
    // -1 until the first save.
    int32_t lastIndex = -1;
    bool raise = false;
};

// The preset naming dialog: records the proposed name and answers the next queued name (no value:
// cancel).
std::vector<std::string> g_proposedNames;
// Global because the scripted dialog is a plain function without access to the fixture. The
// fixture's constructor clears both containers, so nothing carries over between tests.
std::deque<std::optional<std::string>> g_names;
bool ScriptedNameDialog(YString& name, YString&, void*)
{
    // Noted before the answer is looked up, so cancelled dialogs leave their proposal here as
    // well.
    g_proposedNames.push_back(Utf8(name));
    // An empty queue also counts as a cancel, so a test that queues no name sees the save
    // abandoned.
    if (g_names.empty() || !g_names.front())
    {
        if (!g_names.empty())
            g_names.pop_front();
        return false;
    }
    name = YString(g_names.front()->c_str());
    g_names.pop_front();
    return true;
}

// An answer to an edit dialog: Ok with the texts (the information only when given), or Cancel.
struct EditAnswer
{
    bool ok = true;
    std::string text;
    // No value leaves the dialog's information field untouched, while an empty string clears it.
    // The rename tests rely on this difference.
    std::optional<std::string> information = std::nullopt;
};

// What an edit dialog showed: its title, its text and its information text.
struct ShownDialog
{
    std::string title;
    std::string text;
    // Also empty when the dialog has no information field.
    std::string information;
};

// Each edit dialog takes one entry from `editAnswers` and leaves one in `shown`; a refused name
// adds one to `hints`. These containers grow over a whole test, so expected sizes count from its
// start unless the test clears them.
class YPresetBrowserCommandsTest : public test::YPresetBrowserFixture
{
protected:
    YPresetBrowserCommandsTest()
    {
        SetControlDialogs(&boxes);
        previousNameDialog = SetPresetNameDialog(&ScriptedNameDialog);
        g_names.clear();
        g_proposedNames.clear();
        // Receives the running modal control and plays the user. A failing ASSERT in here leaves
        // just this lambda, and the test body goes on after it.
        fake->modalScript = [this](YControl* running) {
            auto* dialog = dynamic_cast<YEditDialog*>(running);
            ASSERT_NE(dialog, nullptr);
            ShownDialog seen{Utf8(dialog->GetCaptionText()), Utf8(dialog->GetEditor()->GetText()), ""};
            if (YEdit* information = dialog->GetInformationEditor())
                seen.information = Utf8(information->GetText());
            shown.push_back(seen);
            ASSERT_FALSE(editAnswers.empty());
            // Copied, since `pop_front` destroys the entry that `front` refers to.
            const EditAnswer answer = editAnswers.front();
            editAnswers.pop_front();
            if (!answer.ok)
            {
                dialog->GetCancelButton()->Click();
                return;
            }
            dialog->GetEditor()->SetText(YString(answer.text.c_str()));
            // An answer may carry an information text only for a dialog that has this field, such
            // as the one for renaming a preset.
            if (answer.information)
                dialog->GetInformationEditor()->SetText(YString(answer.information->c_str()));
            dialog->GetOkButton()->Click();
            // A refused name keeps the dialog open with its hint: recorded, then cancelled.
            if (dialog->GetHint() != nullptr && dialog->GetHint()->IsVisible())
            {
                hints.push_back(Utf8(dialog->GetHint()->GetCaptionCopy().GetText()));
                dialog->GetCancelButton()->Click();
            }
        };
        // All presets start with "Value" 0, while the storing target writes 1 unless told
        // otherwise, so a stored setting can be told from an untouched one.
        WriteIndex("<preset name=\"Root A\" Value=\"0\"/>"
                   "<Directory Name=\"Pads\"><preset name=\"Pad 1\" info=\"warm\" Value=\"0\"/>"
                   "<preset name=\"Pad 2\" Favourite=\"1\" Value=\"0\"/>"
                   "<Directory Name=\"Soft\"><preset name=\"Soft 1\" Value=\"0\"/></Directory></Directory>"
                   "<Directory Name=\"Bass\"><preset name=\"Bass 1\" Value=\"0\"/></Directory>"
                   "<Directory Name=\"Empty\"/>");
    }
    ~YPresetBrowserCommandsTest() override
    {
        // The body runs before the members are destroyed. The browser window goes while the
        // scripted dialogs are still installed; then the hooks are pointed away from `boxes`,
        // which is about to end with this object, and back to the base fixture's `dialogs`.
        writes.reset();
        manager.DeleteBrowserWindow();
        SetPresetNameDialog(previousNameDialog);
        SetControlDialogs(&dialogs);
    }

    // Builds and shows the browser with the storing target, then starts counting the index
    // file's writes.
    void OpenBrowser()
    {
        Open();
        manager.SetTarget(&storing, YString("BrowserTest"), nullptr, YString());
        browser->ShowWindow();
        Tick();
        // Created last, so writes during opening are not counted and the first `Take` of a test
        // covers its own commands alone.
        writes = std::make_unique<FileWriteCounter>(IndexFile());
    }

    // The folder node of a path of names joined by "/" ("" is the root); null when none matches.
    YPresetNode* FolderNode(const std::string& path) const
    {
        // Splits at "/". For "Pads/Soft" the first end is 4, the second search starts at 5, finds
        // no further "/" and is capped at the length 9; start then becomes 10 and the loop ends.
        // An empty path leaves the list empty.
        std::vector<std::string> names;
        for (size_t start = 0; start < path.size();)
        {
            const size_t end = std::min(path.find('/', start), path.size());
            names.push_back(path.substr(start, end - start));
            start = end + 1;
        }
        return Node(names);
    }
    void SelectFolder(const std::string& path)
    {
        YPresetNode* node = FolderNode(path);
        ASSERT_NE(node, nullptr) << path;
        // The node is selected directly in the tree, then `Actualise` brings the browser up to
        // date with it; the last check confirms that the current folder followed.
        browser->folderTree->SelectNode(node);
        browser->Actualise();
        ASSERT_EQ(browser->GetCurrentFolder(), node) << path;
    }
    void SelectPreset(const char* name)
    {
        // Searches the rows now listed, so the right folder has to be selected first. Rows without
        // a preset are skipped, and of two equal names the upper row wins.
        for (int32_t i = 0; i < browser->presetList->GetCount(); ++i)
        {
            const YXMLNode* preset = browser->presetList->GetPresetAt(i);
            if (preset != nullptr && Utf8(preset->GetAttributeString("name", YString())) == name)
            {
                SelectRow(i);
                ASSERT_EQ(browser->GetSelectedPreset(), preset);
                return;
            }
        }
        FAIL() << "no row " << name;
    }
    // The captions of the listed presets, joined by ",".
    std::string Rows() const
    {
        std::string rows;
        for (const std::string& row : Listed())
            rows += (rows.empty() ? "" : ",") + row;
        return rows;
    }
    // Reads the file, whereas `Outline(manager.GetIndex())` shows the index in memory. Tests use
    // the first to prove that a save arrived and the second to prove that memory did not change.
    static std::string FileOutline() { return Outline(*ReadIndex()); }
    // The element of a preset in the manager's index, by folder path and name.
    YXMLNode* IndexPreset(const std::string& folder, const char* name)
    {
        // Looks at the folder's direct children only, not into sub-folders. The element belongs to
        // the manager's index, so the tests look it up again after a command instead of keeping
        // the pointer.
        YPresetNode* node = FolderNode(folder);
        if (node == nullptr || node->element == nullptr)
            return nullptr;
        for (YXMLNode* child = node->element->GetFirstSubItem(); child != nullptr; child = child->GetNext())
            if (child->GetName() == YString("preset") && Utf8(child->GetAttributeString("name", YString())) == name)
                return child;
        return nullptr;
    }
    // -1 means that no "Value" is stored, which keeps it apart from the 0 of the start index.
    static int32_t StoredValue(const YXMLNode& preset)
    {
        YXMLNode settings;
        YPresetManager::ReadPresetContent(preset, settings);
        const YXMLAttribute* value = settings.FindAttribute("Value");
        return value != nullptr ? value->value.GetInt() : -1;
    }

    // After Add and Replace: the preset is the manager's current one and the window closed with 2.
    void ExpectCurrentAndClosed(const char* path)
    {
        // Preset paths join folder and name with "~", as in "Pads~Pad 3", unlike the "/" that
        // `FolderNode` takes.
        EXPECT_EQ(Utf8(manager.GetCurrentPreset().path), path);
        EXPECT_EQ(browser->modalResult, 2);
        EXPECT_FALSE(browser->IsVisible());
    }

    StoringTarget storing;
    test::YRecordingFileDialogs boxes;
    YPresetNameDialog previousNameDialog = nullptr;
    std::deque<EditAnswer> editAnswers;
    std::vector<ShownDialog> shown;
    std::vector<std::string> hints;
    // Null until `OpenBrowser` has run.
    std::unique_ptr<FileWriteCounter> writes;
};

// --- Folder commands --------------------------------------------------------------------------

TEST_F(YPresetBrowserCommandsTest, AddFolderTakesTheTrimmedTextAndListsTheNewFolderLastUntilARebuild)
{
    OpenBrowser();
    SelectFolder("Pads");
    // The first two answers both trim to "New folder": a name that a sibling already has is
    // accepted.
    editAnswers = {EditAnswer{true, "New folder "}, EditAnswer{true, " New folder"}, EditAnswer{true, "Airy"}};

    browser->OnAddFolder();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Enter the name of the new folder");
    EXPECT_EQ(shown[0].text, "New folder ");
    EXPECT_EQ(writes->Take(), 1);
    EXPECT_EQ(browser->GetCurrentFolder(), FolderNode("Pads/New folder"));
    EXPECT_EQ(Rows(), "");

    // Adding a folder selects it, so "Pads" has to be selected again or the next folder would land
    // inside the new one.
    SelectFolder("Pads");
    browser->OnAddFolder();
    SelectFolder("Pads");
    browser->OnAddFolder();
    EXPECT_EQ(writes->Take(), 2);
    EXPECT_TRUE(hints.empty());
    EXPECT_EQ(FileOutline(),
              "Root A,Pads{Pad 1,Pad 2,Soft{Soft 1},New folder{},New folder{},Airy{}},Bass{Bass 1},Empty{}");
    // Last among their siblings until the tree is built again from the index.
    EXPECT_EQ(TreeOutline(browser->rootNode), "Bass,Empty,Pads{Soft,New folder,New folder,Airy}");
    // The rebuilt tree lists siblings by name, so "Airy" moves to the front, while the index keeps
    // the order in which they were added.
    browser->RebuildTree();
    EXPECT_EQ(TreeOutline(browser->rootNode), "Bass,Empty,Pads{Airy,New folder,New folder,Soft}");
}

// New folder, Rename folder and Rename preset take the one name check: a refused name keeps the
// dialog open with its hint and changes nothing.
TEST_F(YPresetBrowserCommandsTest, EveryNameDialogKeepsARefusedNameOpenWithItsHint)
{
    struct Case
    {
        const char* command;
        // A `std::string`, because the length cases build their names at run time.
        std::string name;
        const char* hint;
    };
    // The length cases go one byte over the limit: 256 for a folder's 255 and 249 for a preset's
    // 248.
    const Case cases[] = {
        {"add folder", "", "A preset folder name may not be empty."},
        {"add folder", "Pads/Soft", "A preset folder name may not hold \"/\"."},
        {"add folder", std::string(256, 'f'),
         "A preset folder name may take at most 255 bytes here (this one takes 256)."},
        {"rename folder", "  ", "A preset folder name may not be empty."},
        {"rename folder", "..", "A preset folder name may not be \"..\"."},
        {"rename preset", "", "A preset name may not be empty."},
        {"rename preset", "Warm\tpad", "A preset name may not hold control characters."},
        {"rename preset", std::string(249, 'p'), "A preset name may take at most 248 bytes here (this one takes 249)."},
    };
    OpenBrowser();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.command) + " " + c.name.substr(0, 20));
        SelectFolder("Pads");
        SelectPreset("Pad 1");
        // The fixture collects hints over the whole test; clearing them lets each case expect
        // exactly its own.
        hints.clear();
        const bool renamesPreset = c.command == std::string("rename preset");
        // The preset rename also enters a new information text. The outline would not show that
        // change, but the write count of 0 proves that it was not saved alongside the refused
        // name.
        editAnswers = {renamesPreset ? EditAnswer{true, c.name, std::string("changed")} : EditAnswer{true, c.name}};
        if (c.command == std::string("add folder"))
            browser->OnAddFolder();
        else if (c.command == std::string("rename folder"))
            browser->OnRenameFolder();
        else
            browser->OnRenamePreset();
        EXPECT_EQ(hints, std::vector<std::string>{c.hint});
        EXPECT_EQ(writes->Take(), 0);
        EXPECT_EQ(Outline(manager.GetIndex()), kInitialIndex);
    }
    EXPECT_TRUE(boxes.errors.empty());
}

// The two queued cancels serve the add and rename dialogs in turn, while the delete question is
// answered from `boxes`. That is why `shown` ends at 2 and `yesDefaults` holds a single entry.
TEST_F(YPresetBrowserCommandsTest, CancelledFolderDialogsAndANoChangeNothing)
{
    OpenBrowser();
    SelectFolder("Bass");
    editAnswers = {EditAnswer{false, ""}, EditAnswer{false, ""}};
    browser->OnAddFolder();
    browser->OnRenameFolder();
    boxes.answers = {false};
    browser->OnDeleteFolder();
    EXPECT_EQ(shown.size(), 2u);
    EXPECT_EQ(boxes.yesDefaults, std::vector<bool>{true});
    EXPECT_EQ(writes->Take(), 0);
    EXPECT_EQ(Outline(manager.GetIndex()), kInitialIndex);
    EXPECT_EQ(browser->GetCurrentFolder(), FolderNode("Bass"));
    EXPECT_TRUE(boxes.errors.empty());
}

// Afterwards two folders are called "Pads", so a lookup by name could find either. The rows prove
// which one is selected: "Bass 1" belongs to the renamed folder.
TEST_F(YPresetBrowserCommandsTest, RenamingAFolderToASiblingsNameKeepsBothAndTheirPresets)
{
    OpenBrowser();
    SelectFolder("Bass");
    editAnswers = {EditAnswer{true, "Pads"}};
    browser->OnRenameFolder();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Enter the new name of the folder");
    EXPECT_EQ(shown[0].text, "Bass");
    EXPECT_EQ(writes->Take(), 1);
    EXPECT_EQ(FileOutline(), "Root A,Pads{Pad 1,Pad 2,Soft{Soft 1}},Pads{Bass 1},Empty{}");
    // The renamed folder keeps its place and stays selected, with its own presets.
    EXPECT_EQ(TreeOutline(browser->rootNode), "Pads,Empty,Pads{Soft}");
    EXPECT_EQ(Rows(), "Bass 1");
}

// Deletes a nested folder first, whose parent is "Pads", then "Pads" itself, whose parent is the
// root. The presets and sub-folders go with their folder, in one write for each command.
TEST_F(YPresetBrowserCommandsTest, DeletingAFolderRemovesEverythingBelowItAndSelectsItsParent)
{
    OpenBrowser();
    SelectFolder("Pads/Soft");
    boxes.answers = {true};
    browser->OnDeleteFolder();
    EXPECT_EQ(writes->Take(), 1);
    EXPECT_EQ(boxes.yesDefaults, std::vector<bool>{true});
    EXPECT_EQ(browser->GetCurrentFolder(), FolderNode("Pads"));
    EXPECT_EQ(Rows(), "Pad 1,Pad 2");

    SelectFolder("Pads");
    boxes.answers = {true};
    browser->OnDeleteFolder();
    EXPECT_EQ(writes->Take(), 1);
    EXPECT_EQ(FileOutline(), "Root A,Bass{Bass 1},Empty{}");
    EXPECT_EQ(TreeOutline(browser->rootNode), "Bass,Empty");
    EXPECT_EQ(browser->GetCurrentFolder(), browser->rootNode);

    // The root cannot be deleted: nothing is asked.
    browser->OnDeleteFolder();
    // Still 2, one for each of the two deletions above, so the attempt on the root added no
    // question.
    EXPECT_EQ(boxes.yesDefaults.size(), 2u);
    EXPECT_EQ(writes->Take(), 0);
}

// --- Preset editing commands ------------------------------------------------------------------

TEST_F(YPresetBrowserCommandsTest, AddStoresANewPresetInTheFolderMakesItCurrentAndCloses)
{
    OpenBrowser();
    SelectFolder("Pads");
    SelectPreset("Pad 2");
    storing.value = 5;
    g_names = {std::string("Pad 3")};
    browser->OnAddPreset();
    // The selected preset supplies the proposed name.
    EXPECT_EQ(g_proposedNames, std::vector<std::string>{"Pad 2"});
    // The folder lists two presets, so the new one gets index 2, counted from 0; the sub-folder
    // "Soft" is not part of that count. In the index the preset is appended behind "Soft".
    EXPECT_EQ(storing.lastIndex, 2);
    EXPECT_EQ(writes->Take(), 1);
    EXPECT_EQ(FileOutline(), "Root A,Pads{Pad 1,Pad 2,Soft{Soft 1},Pad 3},Bass{Bass 1},Empty{}");
    ASSERT_NE(IndexPreset("Pads", "Pad 3"), nullptr);
    EXPECT_EQ(StoredValue(*IndexPreset("Pads", "Pad 3")), 5);
    EXPECT_EQ(Utf8(manager.GetCurrentPreset().name), "Pad 3");
    ExpectCurrentAndClosed("Pads~Pad 3");
}

TEST_F(YPresetBrowserCommandsTest, AddInAnEmptyFolderProposesTheTargetsNameAndACancelWritesNothing)
{
    OpenBrowser();
    SelectFolder("Empty");
    // An entry without a value cancels the name dialog.
    g_names = {std::nullopt};
    browser->OnAddPreset();
    // No preset selected: the default naming step proposes "Preset " and the row count + 1.
    EXPECT_EQ(g_proposedNames, std::vector<std::string>{"Preset 1"});
    EXPECT_EQ(writes->Take(), 0);
    EXPECT_EQ(Outline(manager.GetIndex()), kInitialIndex);
    EXPECT_TRUE(browser->IsVisible());
    EXPECT_TRUE(boxes.errors.empty());
}

TEST_F(YPresetBrowserCommandsTest, RenameSetsTheNameAndKeepsTheInformationWhenItsFieldWasEmptied)
{
    OpenBrowser();
    SelectFolder("Pads");
    SelectPreset("Pad 1");
    // Set by hand so that the record points at the preset about to be renamed; the check below
    // shows that renaming leaves this path alone.
    manager.GetCurrentPreset().path = YString("Pads~Pad 1");
    editAnswers = {EditAnswer{true, "Warm pad", std::string("")}};
    browser->OnRenamePreset();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Rename preset");
    EXPECT_EQ(shown[0].text, "Pad 1");
    EXPECT_EQ(shown[0].information, "warm");
    EXPECT_EQ(writes->Take(), 1);
    ASSERT_NE(IndexPreset("Pads", "Warm pad"), nullptr);
    // The fallback "-" would show up if the attribute had been removed, so "warm" proves that the
    // old text was kept.
    EXPECT_EQ(Utf8(IndexPreset("Pads", "Warm pad")->GetAttributeString("info", YString("-"))), "warm");
    // The current preset record stays as it was.
    EXPECT_EQ(Utf8(manager.GetCurrentPreset().path), "Pads~Pad 1");
    EXPECT_TRUE(browser->IsVisible());

    // Blanks at the ends are no part of the name; the information is taken as it is.
    SelectPreset("Warm pad");
    // Two calls share this queue: the first renames, the second is cancelled, so its text is never
    // typed in.
    editAnswers = {EditAnswer{true, "  Bright pad ", std::string(" bright ")}, EditAnswer{false, "ignored"}};
    browser->OnRenamePreset();
    EXPECT_EQ(writes->Take(), 1);
    ASSERT_NE(IndexPreset("Pads", "Bright pad"), nullptr);
    EXPECT_EQ(Utf8(IndexPreset("Pads", "Bright pad")->GetAttributeString("info", YString())), " bright ");

    browser->OnRenamePreset();
    EXPECT_EQ(writes->Take(), 0);
    EXPECT_EQ(FileOutline(), "Root A,Pads{Bright pad,Pad 2,Soft{Soft 1}},Bass{Bass 1},Empty{}");
}

// Unlike the preset rename, which keeps the old information when its field is emptied, this
// command stores the empty text. The cancel that comes first must write nothing.
TEST_F(YPresetBrowserCommandsTest, EditInformationStoresTheTextEvenWhenEmpty)
{
    OpenBrowser();
    SelectFolder("Pads");
    SelectPreset("Pad 1");
    editAnswers = {EditAnswer{false, "ignored"}, EditAnswer{true, ""}};
    browser->OnEditInformation();
    EXPECT_EQ(writes->Take(), 0);
    browser->OnEditInformation();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].title, "Edit preset information");
    EXPECT_EQ(shown[1].text, "warm");
    EXPECT_EQ(writes->Take(), 1);
    YXMLNode* preset = IndexPreset("Pads", "Pad 1");
    ASSERT_NE(preset, nullptr);
    // An absent attribute would yield "-", so the empty result means that "info" is still there
    // with no text.
    EXPECT_EQ(Utf8(preset->GetAttributeString("info", YString("-"))), "");
    EXPECT_TRUE(browser->IsVisible());
}

// Declines first and finds the old 0, then accepts and finds the 9 of the target. The unchanged
// outline shows that the preset kept its name and its place.
TEST_F(YPresetBrowserCommandsTest, ReplaceStoresTheCurrentSettingsKeepingNameAndFavourite)
{
    OpenBrowser();
    SelectFolder("Pads");
    SelectPreset("Pad 2");
    storing.value = 9;
    boxes.answers = {false};
    browser->OnReplacePreset();
    EXPECT_EQ(writes->Take(), 0);
    EXPECT_EQ(StoredValue(*IndexPreset("Pads", "Pad 2")), 0);

    boxes.answers = {true};
    browser->OnReplacePreset();
    // Both questions are listed, the declined one included, because the record spans the whole
    // test.
    EXPECT_EQ(boxes.yesDefaults, (std::vector<bool>{true, true}));
    EXPECT_EQ(writes->Take(), 1);
    YXMLNode* preset = IndexPreset("Pads", "Pad 2");
    ASSERT_NE(preset, nullptr);
    EXPECT_TRUE(preset->HasAttribute("Favourite"));
    EXPECT_EQ(StoredValue(*preset), 9);
    EXPECT_EQ(FileOutline(), kInitialIndex);
    ExpectCurrentAndClosed("Pads~Pad 2");
}

TEST_F(YPresetBrowserCommandsTest, DeleteRemovesThePresetAndTheSameRowShowsTheNext)
{
    OpenBrowser();
    SelectFolder("Pads");
    SelectPreset("Pad 1");
    // One answer for each call: the first deletion is declined, the second goes through.
    boxes.answers = {false, true};
    browser->OnDeletePreset();
    EXPECT_EQ(writes->Take(), 0);
    browser->OnDeletePreset();
    EXPECT_EQ(writes->Take(), 1);
    EXPECT_EQ(FileOutline(), "Root A,Pads{Pad 2,Soft{Soft 1}},Bass{Bass 1},Empty{}");
    EXPECT_EQ(Rows(), "Pad 2");
    // The selection has moved to the preset that took over the row.
    EXPECT_EQ(browser->GetSelectedPreset(), IndexPreset("Pads", "Pad 2"));
    EXPECT_TRUE(browser->IsVisible());
}

TEST_F(YPresetBrowserCommandsTest, DeleteOfAPresetListedFromASubFolderRemovesItThere)
{
    OpenBrowser();
    // Set before the folder is selected, so that the list built for "Pads" takes in the presets of
    // "Soft" as well.
    browser->autoOpen = 1;
    SelectFolder("Pads");
    ASSERT_EQ(Rows(), "Pad 1,Pad 2,Soft 1");
    SelectPreset("Soft 1");
    boxes.answers = {true};
    browser->OnDeletePreset();
    EXPECT_EQ(writes->Take(), 1);
    EXPECT_EQ(FileOutline(), "Root A,Pads{Pad 1,Pad 2,Soft{}},Bass{Bass 1},Empty{}");
    EXPECT_EQ(Rows(), "Pad 1,Pad 2");
}

// "Empty" has no rows, hence no selected preset. No edit answer is queued either, so a dialog
// opening by mistake would fail in the fixture's script.
TEST_F(YPresetBrowserCommandsTest, WithoutASelectedPresetTheCommandsAskNothing)
{
    OpenBrowser();
    SelectFolder("Empty");
    browser->OnRenamePreset();
    browser->OnReplacePreset();
    browser->OnDeletePreset();
    browser->OnEditInformation();
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(boxes.yesDefaults.empty());
    EXPECT_EQ(writes->Take(), 0);
}

// --- Failures -------------------------------------------------------------------------------------

TEST_F(YPresetBrowserCommandsTest, ACommandWhoseWriteFailsShowsTheErrorRereadsTheIndexAndRebuildsTheTree)
{
    OpenBrowser();
    const std::string before = test::DataRootSandbox::Read(IndexFile());
    struct Case
    {
        const char* name;
        const char* folder;
        const char* preset;
        // A `std::function`, since these lambdas capture the fixture to queue answers; the
        // commands capture nothing and fit a plain function pointer.
        std::function<void()> prepare;
        void (*command)(YPresetBrowser&);
    };
    const Case cases[] = {
        {"add folder", "Pads", nullptr, [&] { editAnswers = {EditAnswer{true, "New folder "}}; },
         [](YPresetBrowser& presets) { presets.OnAddFolder(); }},
        {"rename folder", "Bass", nullptr, [&] { editAnswers = {EditAnswer{true, "Basses"}}; },
         [](YPresetBrowser& presets) { presets.OnRenameFolder(); }},
        {"delete folder", "Pads", nullptr, [&] { boxes.answers = {true}; }, [](YPresetBrowser& presets) { presets.OnDeleteFolder(); }},
        {"add preset", "Pads", "Pad 1", [&] { g_names = {std::string("New")}; }, [](YPresetBrowser& presets) { presets.OnAddPreset(); }},
        {"rename preset", "Pads", "Pad 1", [&] { editAnswers = {EditAnswer{true, "Renamed", std::string("")}}; },
         [](YPresetBrowser& presets) { presets.OnRenamePreset(); }},
        {"replace preset", "Pads", "Pad 2", [&] { boxes.answers = {true}; }, [](YPresetBrowser& presets) { presets.OnReplacePreset(); }},
        {"delete preset", "Pads", "Pad 1", [&] { boxes.answers = {true}; }, [](YPresetBrowser& presets) { presets.OnDeletePreset(); }},
        {"edit information", "Pads", "Pad 1", [&] { editAnswers = {EditAnswer{true, "changed"}}; },
         [](YPresetBrowser& presets) { presets.OnEditInformation(); }},
    };
    // All cases share one browser, so each starts from the state that the failure before it left
    // behind. The folder is selected anew because a failed write ends at the root.
    for (const Case& example : cases)
    {
        SCOPED_TRACE(example.name);
        SelectFolder(example.folder);
        if (example.preset != nullptr)
            SelectPreset(example.preset);
        example.prepare();
        boxes.errors.clear();
        {
            // Limited to the command itself: test output redirected to a file would run into the
            // same limit.
            FailingFileWrites failing;
            example.command(*browser);
        }
        EXPECT_EQ(boxes.errors.size(), 1u);
        EXPECT_EQ(writes->Take(), 0);
        EXPECT_EQ(test::DataRootSandbox::Read(IndexFile()), before);
        // The change in memory is gone: the index was read again and the tree built from it.
        EXPECT_EQ(Outline(manager.GetIndex()), kInitialIndex);
        EXPECT_EQ(TreeOutline(browser->rootNode), "Bass,Empty,Pads{Soft}");
        EXPECT_EQ(browser->GetCurrentFolder(), browser->rootNode);
        EXPECT_TRUE(browser->IsVisible());
        // Outlines show names but no settings. A replacement surviving in memory would have left
        // the target's 1 here.
        EXPECT_EQ(StoredValue(*IndexPreset("Pads", "Pad 2")), 0);
    }
}

TEST_F(YPresetBrowserCommandsTest, AFailingTargetOrAnotherInstancesSaveLeavesTheIndexAsOnDisk)
{
    OpenBrowser();
    SelectFolder("Bass");
    // Affects this browser's preset saves only; adding a folder further down does not go through
    // the target, and `otherTarget` has its own flag.
    storing.raise = true;
    g_names = {std::string("New")};
    browser->OnAddPreset();
    ASSERT_EQ(boxes.errors.size(), 1u);
    EXPECT_NE(boxes.errors[0].find("The settings could not be stored."), std::string::npos);
    EXPECT_EQ(Outline(manager.GetIndex()), kInitialIndex);
    EXPECT_EQ(writes->Take(), 0);

    // Another instance of the plug-in saves the index meanwhile; this one's save is refused.
    YPresetManager other;
    StoringTarget otherTarget;
    other.SetTarget(&otherTarget, YString("BrowserTest"), nullptr, YString());
    // The name dialog is shared by both managers, so the second one takes its name from the same
    // queue.
    g_names = {std::string("Elsewhere")};
    ASSERT_TRUE(other.AddPreset(nullptr, YString()));
    // The counter watches the file, whichever manager writes it. Taking the count here also
    // empties it, so the later 0 speaks for the refused save alone.
    EXPECT_EQ(writes->Take(), 1);
    SelectFolder("Pads");
    editAnswers = {EditAnswer{true, "Mine"}};
    browser->OnAddFolder();
    // The list was not cleared: one error from the target and one from the refused save.
    EXPECT_EQ(boxes.errors.size(), 2u);
    EXPECT_EQ(writes->Take(), 0);
    // The index was read again, so it now holds the other manager's "Elsewhere" at the end of the
    // root, and the folder "Mine" is gone from memory.
    EXPECT_EQ(Outline(manager.GetIndex()), std::string(kInitialIndex) + ",Elsewhere");
    EXPECT_EQ(FolderNode("Pads/Mine"), nullptr);
    EXPECT_EQ(browser->GetCurrentFolder(), browser->rootNode);
}

} // namespace YPresetBrowserCommandsTest
} // namespace corvale
