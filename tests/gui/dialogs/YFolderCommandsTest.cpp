/*
 * Runs the folder commands (create, rename, delete, places, drives and favourites) against a
 * directory tree over a temporary folder, then compares the disk, the tree and the recorded boxes
 * with what is expected. A test lays out folders, builds a tree, selects a node, queues an answer
 * and calls a command. The edit dialog that the command opens is answered by the fixture's modal
 * script, while questions and messages go to the recording dialogs. Answers have to be queued
 * before the command runs, because the script takes them from the front while the command is still
 * waiting. Recorded boxes, titles and hints pile up until a test clears them.
 */
#include "gui/dialogs/YFolderCommands.h"

#include "gui/YControlBehaviourFixture.h"
#include "gui/YFakeFontFace.h"
#include "core/strings/YStringArray.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YControlDialogs.h"
#include "gui/dialogs/YEditDialog.h"
#include "gui/dialogs/YFavouritePaths.h"
#include "gui/raster/YDrawerToYBitmap.h"
#include "gui/standard/buttons/YLabel.h"
#include "gui/standard/lists/YDirectoryTree.h"
#include "gui/standard/edits/YEdit.h"
#include "gui/standard/lists/YPopupMenu.h"
#include "io/files/YFile.h"
#include "module/YDataFolders.h"

#include "gui/drawing/YStandardNames.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace corvale
{
namespace folder_commands_test
{

namespace fs = std::filesystem;
namespace cf = control_flags;

// Keeps just the low byte of each UTF-16 unit, so it suits ASCII texts: U+0141 would come out as
// 0x41, "A", and could match a wrong expectation.
std::string Ascii(const YString& text)
{
    std::string bytes;
    for (char16_t unit : text.ToU16String())
        bytes.push_back(static_cast<char>(unit));
    return bytes;
}

YString Y(const fs::path& path) { return YString(path.string().c_str()); }

// The boxes the commands open, as "?text" (with "+" when "Yes" is the default), "!text" and "i"
// text; questions answer `yes`.
class RecordingDialogs : public YControlDialogs
{
public:
    bool AskQuestion(YControl*, const YSharedCaption& caption, bool yesIsDefault, const YString&) override
    {
        said.push_back(std::string("?") + (yesIsDefault ? "+" : "") + Ascii(caption.GetText()));
        // Overwritten by the next question, so a test has to read it before running another
        // command. A caption holder without a caption counts as not formatted.
        formattedQuestion = caption.Get() != nullptr && (caption.Get()->flags & YCaption::kFormatted) != 0;
        return yes;
    }
    void ShowErrorMessage(YControl*, const YSharedCaption& caption, const YString&) override
    {
        said.push_back("!" + Ascii(caption.GetText()));
    }
    void ShowInformation(YControl*, const YSharedCaption& caption, const YString&) override
    {
        said.push_back("i" + Ascii(caption.GetText()));
    }

    // In the order shown, questions and messages mixed: a confirmed delete that then fails leaves
    // the question at index 0 and the error at index 1.
    std::vector<std::string> said;
    // Read when the question is asked, so it has to be set before the command is called.
    bool yes = true;
    bool formattedQuestion = false;
};

// A temporary folder tree (also the data root, so "FavouritePaths.xml" and the personal folders
// lie inside it) and a laid-out directory tree on it. Edit dialogs answer the next of `answers`
// (an answer without a value cancels), recording their titles and starting texts.
class YFolderCommandsTest : public test::YControlBehaviourFixture
{
protected:
    YFolderCommandsTest()
    {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/corvale_folders_XXXXXX";
        base = fs::path(mkdtemp(pattern));
        SetVariable("CORVALE_DATA_ROOT", (base / "Data").string());
        // The drive list's home and personal folders lie in the data root's "home", whatever
        // HOME says.
        SetVariable("HOME", (base / "Home").string());
        // Comes after both variables are set, so that folders looked up from here on are worked
        // out from the temporary paths and not from an earlier test's.
        YDataFolders::ForgetProcessFolders();
        font = test::MakeFakeFont(8, 2, 5, 3);
        style.font = font.get();
        module.StartGUI(nullptr, new test::YTestStyle(), nullptr);
        // The replaced dialogs are kept and put back in the destructor; otherwise later tests
        // would call into a destroyed fixture member.
        previousDialogs = SetControlDialogs(&dialogs);
        OpenWindow();
        // Stands in for the user while a dialog runs modally. It takes one answer per dialog, so a
        // dialog that a test did not expect finds the list empty and fails the test there.
        fake->modalScript = [this](YControl* running) {
            auto* dialog = dynamic_cast<YEditDialog*>(running);
            ASSERT_NE(dialog, nullptr);
            // Recorded before the editor is changed, so the part after "|" is the text the dialog
            // opened with.
            asked.push_back(Ascii(dialog->GetCaptionText()) + "|" + Ascii(dialog->GetEditor()->GetText()));
            ASSERT_FALSE(answers.empty());
            // A copy, since the erase below would leave a reference to the front element dangling
            // or naming the next answer.
            const std::optional<std::string> answer = answers.front();
            answers.erase(answers.begin());
            if (!answer)
            {
                dialog->GetCancelButton()->Click();
                return;
            }
            dialog->GetEditor()->SetText(YString(answer->c_str()));
            dialog->GetOkButton()->Click();
            // A refused name keeps the dialog open with its hint: recorded, then cancelled.
            if (dialog->GetHint() != nullptr && dialog->GetHint()->IsVisible())
            {
                // OK was clicked just before, so a visible hint means that the name was refused.
                // Cancelling then lets the command return instead of leaving the dialog open.
                hints.push_back(Ascii(dialog->GetHint()->GetCaptionCopy().GetText()));
                dialog->GetCancelButton()->Click();
            }
        };
    }
    ~YFolderCommandsTest() override
    {
        // The script captures this fixture, so it is dropped before the fixture's parts are taken
        // down.
        fake->modalScript = nullptr;
        CloseWindow();
        SetControlDialogs(previousDialogs);
        // Cleared after the window is closed and before the font member dies, so the style is not
        // left with a pointer to a destroyed font.
        style.font = nullptr;
        // Backwards, so that if one name was set twice the value saved first, the one from before
        // the test, is restored last.
        for (auto it = savedVariables.rbegin(); it != savedVariables.rend(); ++it)
            if (it->second)
                ::setenv(it->first, it->second->c_str(), 1);
            else
                ::unsetenv(it->first);
        // The folders were looked up under the temporary variables; without this the next user of
        // the process would still get paths inside the tree deleted below.
        YDataFolders::ForgetProcessFolders();
        // The overload with an error code does not throw on a file system error, which in a
        // destructor would end the whole test run.
        std::error_code ignored;
        fs::remove_all(base, ignored);
    }

    void SetVariable(const char* name, const std::string& value)
    {
        // The text getenv returns may be changed by the setenv that follows, so it is copied into
        // the saved list first. An unset variable is saved without a value, which keeps it apart
        // from one set to an empty text. The name is stored as a bare pointer and must outlive the
        // fixture, as a literal does.
        const char* old = std::getenv(name);
        savedVariables.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
        ::setenv(name, value.c_str(), 1);
    }
    void Folders(std::initializer_list<const char*> paths)
    {
        // Parents are made along the way and existing folders are accepted, so "A/A1/A2" needs no
        // entry for "A". Without a call the "Disk" folder itself does not exist.
        for (const char* path : paths)
            fs::create_directories(base / "Disk" / path);
    }
    fs::path Disk(const std::string& relative = std::string()) const
    {
        // Joining an empty relative path would give "Disk/" with a trailing slash, which no longer
        // equals the path text that the tree is compared with.
        return relative.empty() ? base / "Disk" : base / "Disk" / relative;
    }
    YDirectoryTree* MakeTree(const YString& rootPath, bool layOut = true)
    {
        // Replaces the pointer without deleting the tree it held, so a test that wants a second
        // tree deletes the first one itself. An empty root path gives the drive list instead of a
        // folder.
        tree = new YDirectoryTree(window, YString("folders"), rootPath, false, true);
        tree->position = YPoint{10, 10};
        tree->size = YSize{300, 200};
        tree->SetFlag(cf::kSizePassSetsSize, false);
        // Together with the physical item height flag this fixes rows at 20 pixels, so that row
        // positions do not depend on the font or the screen scale.
        tree->fixedItemHeight = 20;
        tree->listFlags = YListControl::kPhysicalItemHeight;
        if (layOut)
            window->LayoutWindow();
        return tree;
    }
    YDirectoryTree* MakeDiskTree(bool layOut = true) { return MakeTree(Y(Disk()), layOut); }
    std::string Selected() const
    {
        // Three cases are kept apart: "-" for no current node, "^" for the root, else the relative
        // path. The root needs its own mark because its relative path is empty and would read like
        // a missing result in a failure message.
        const YTreeNode* node = tree->GetCurrent();
        return node == nullptr ? "-" : node == tree->GetRoot() ? "^" : Ascii(tree->GetSelected()->GetRelativePath());
    }
    std::string Children(const std::string& relative) const
    {
        // Reads the tree's nodes and not the disk, so it shows whether a command brought the tree
        // up to date. A node that is not found gives an empty text just like a folder without
        // children.
        YDirectoryNode* node = tree->FindNode(YString(relative.c_str()), false);
        std::string names;
        for (int32_t i = 0; node != nullptr && i < node->GetChildCount(); ++i)
            names += (i > 0 ? "," : "") + Ascii(static_cast<YDirectoryNode*>(node->GetChild(i))->name);
        return names;
    }
    void Select(const char* relative) { tree->SelectRelativePath(YString(relative), false); }

    // The favourites file.
    fs::path FavouritesFile() const { return fs::path(Ascii(YFavouritePaths::GetFilePath(window))); }
    void WriteFavourites(const std::string& bytes) const
    {
        // Truncates, so a test replaces the whole file and nothing of an earlier, longer list
        // stays behind.
        std::ofstream out(FavouritesFile(), std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    std::string ReadFavourites() const
    {
        // The raw bytes, for proving that a file was left alone; comparing parsed paths would miss
        // a rewrite that kept the same entries.
        std::ifstream in(FavouritesFile(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    std::vector<std::string> StoredFavourites() const
    {
        YStringArray paths;
        // Uses the reader that belongs to the favourites code and keeps the order of the file,
        // whereas the menu shows the paths sorted.
        YFavouritePaths::ReadPaths(Y(FavouritesFile()), paths);
        std::vector<std::string> texts;
        for (int32_t i = 0; i < paths.Count(); ++i)
            texts.push_back(Ascii(paths[i]));
        return texts;
    }
    static std::string Favourites(std::initializer_list<std::string> paths)
    {
        // Paths go in without escaping, so they must not hold "&" or "<".
        std::string text = "<FavouritePaths>";
        for (const std::string& path : paths)
            text += "<Path>" + path + "</Path>";
        return text + "</FavouritePaths>";
    }
    // The path menu's entries as their values, a favourite's with its path ("0:/c/a"), the
    // separator (a disabled entry) as "-".
    std::string MenuEntries() const
    {
        std::string entries;
        YPopupMenu* menu = tree->pathMenu;
        for (int32_t i = 0; menu != nullptr && i < menu->GetCount(); ++i)
        {
            YListItem* item = menu->GetListItem(i);
            const intptr_t value = item->GetValue();
            std::string entry = !item->IsEnabled() ? "-" : std::to_string(value);
            // A value below the number of paths is an index into them. The commands have values
            // far above that: with three paths, 2 gets its path appended while 10000 stays a bare
            // number.
            if (item->IsEnabled() && value < tree->menuPaths.Count())
                entry += ":" + Ascii(tree->menuPaths[int32_t(value)]);
            entries += (i > 0 ? " " : "") + entry;
        }
        return entries;
    }
    // Opens the Favourites menu and chooses the value.
    void ChooseFavourite(int32_t value)
    {
        // The menu is built again first, so an index refers to the favourites file as it stands
        // now. The choice is set after that, because the menu has to exist, and before the command
        // that reads it.
        FavouritesMenuCommand(tree);
        tree->pathMenu->chosenValue = value;
        FavouritePathsCommand(tree);
    }

    fs::path base;
    // In the order the variables were set; the destructor relies on it to undo them backwards.
    std::vector<std::pair<const char*, std::optional<std::string>>> savedVariables;
    // Members are destroyed after the destructor body has closed the window, so the font outlives
    // the controls drawn with it.
    std::unique_ptr<YFont> font;
    RecordingDialogs dialogs;
    YControlDialogs* previousDialogs = nullptr;
    // A value is typed and confirmed, an entry without one presses Cancel. A test can also check
    // that the list is empty afterwards to see that its answers were used.
    std::vector<std::optional<std::string>> answers;
    std::vector<std::string> asked;
    std::vector<std::string> hints;
    YDirectoryTree* tree = nullptr;
};

TEST_F(YFolderCommandsTest, CreatingMakesTrimmedAndNestedFoldersBelowTheSelectionAndSelectsThem)
{
    Folders({"Samples/Old"});
    MakeDiskTree();
    struct Case
    {
        std::optional<std::string> answer;
        const char* selected; // before and after
        const char* expected;
    };
    const Case cases[] = {
        {"  Loops  ", "Samples", "Samples/Loops"},
        {"A/B", "Samples", "Samples/A/B"},
        {"Old", "Samples", "Samples/Old"}, // an existing folder is no error
        {"", "Samples/Old", "Samples/Old"}, // an empty answer is refused
        {std::nullopt, "Samples", "Samples"}, // cancelled
    };
    // The cases share one disk and one tree, so the folders of earlier cases are still there for
    // the later ones and for the listing checked after the loop.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.answer.value_or("(cancel)"));
        Select(c.selected);
        answers = {c.answer};
        CreateDirectoryCommand(tree);
        EXPECT_EQ(Selected(), c.expected);
    }
    // Nothing follows the bar: the editor starts empty here, while renaming starts with the old
    // name.
    EXPECT_EQ(asked.front(), "Enter new directory name|");
    EXPECT_TRUE(fs::is_directory(Disk("Samples/Loops")));
    EXPECT_TRUE(fs::is_directory(Disk("Samples/A/B")));
    // "Loops" was made before "A", so this order shows that new folders are put in sorted and not
    // appended.
    EXPECT_EQ(Children("Samples"), "A,Loops,Old");
    EXPECT_TRUE(dialogs.said.empty());

    // A folder that cannot be made shows the error and selects the nearest existing folder.
    std::ofstream(Disk("Samples/File")) << "x";
    // "Samples/File" is a regular file, so the name passes the dialog's checks and the failure
    // comes from the file system.
    Select("Samples");
    answers = {"File/Sub"};
    CreateDirectoryCommand(tree);
    ASSERT_EQ(dialogs.said.size(), 1u);
    // Searching backwards from position 0 can match at the start alone, which makes this a prefix
    // test. The rest of the message holds the temporary path and is left open.
    EXPECT_EQ(dialogs.said[0].rfind("!Could not create path \"", 0), 0u) << dialogs.said[0];
    EXPECT_EQ(Selected(), "Samples");
}

// A name that would leave the folder, or whose level is longer than the file system takes, keeps
// the dialog open with what is wrong with it; nothing is made and no error box shows.
TEST_F(YFolderCommandsTest, NamesThatLeaveTheFolderKeepTheDialogOpenWithTheHint)
{
    Folders({"Samples/Inner"});
    MakeDiskTree();
    const std::string tooLong(256, 'L');
    // Names are judged level by level: "x/../../Up" fails for its second level, a backslash
    // separates levels as a slash does, and for "Fine/" plus 256 letters the hint counts the 256
    // of the long level, not the 261 of the whole name. Blanks are trimmed first, which makes "
    // " an empty name.
    const std::pair<std::string, const char*> refused[] = {
        {"../Up", "A folder name may not be \"..\"."},
        {"x/../../Up", "A folder name may not be \"..\"."},
        {"..", "A folder name may not be \"..\"."},
        {"/tmp/Abs", "A folder name may not start with \"/\"."},
        {"..\\Up", "A folder name may not be \"..\"."},
        {"   ", "A folder name may not be empty."},
        {"Fine/" + tooLong, "A folder name may take at most 255 bytes here (this one takes 256)."},
    };
    for (const auto& [name, hint] : refused)
    {
        SCOPED_TRACE(name.substr(0, 20));
        hints.clear();
        Select("Samples/Inner");
        answers = {name};
        CreateDirectoryCommand(tree);
        // Comparing the whole list also proves that one dialog gave exactly one hint.
        EXPECT_EQ(hints, std::vector<std::string>{hint});
        EXPECT_EQ(Selected(), "Samples/Inner");
    }
    EXPECT_TRUE(dialogs.said.empty());
    EXPECT_FALSE(fs::exists(Disk("Samples/Up")));
    EXPECT_FALSE(fs::exists(Disk("Up")));
    // The name is judged as a whole before any folder is made; creating level by level would have
    // left "x" behind before reaching the "..".
    EXPECT_FALSE(fs::exists(Disk("Samples/Inner/x")));
    EXPECT_EQ(Children("Samples/Inner"), "");
    // Dots inside a name are fine.
    answers = {"a..b"};
    CreateDirectoryCommand(tree);
    EXPECT_EQ(Selected(), "Samples/Inner/a..b");

    // The drive list stands for all drives: a name there would land in the working folder.
    delete tree;
    MakeTree(YString());
    tree->SelectRelativePath(YString(), false);
    dialogs.said.clear();
    answers = {"corvale_made_here"};
    CreateDirectoryCommand(tree);
    // The name itself is well formed, so the dialog accepts it and the refusal comes afterwards
    // from the command, as an error box and not as a hint.
    EXPECT_EQ(dialogs.said, std::vector<std::string>{"!Invalid directory name \"corvale_made_here\"."});
    EXPECT_FALSE(fs::exists(fs::current_path() / "corvale_made_here"));
}

TEST_F(YFolderCommandsTest, WithoutSelectionOrLayoutANewFolderGoesBelowTheRoot)
{
    // A window that was never laid out.
    auto* other = new test::YLoggingControl(&root, "other", &log);
    other->windowLook = &style;
    tree = new YDirectoryTree(other, YString("folders"), Y(Disk()), false, true);
    // The precondition of the test: with no current node the command has nothing to go below
    // except the root. No test folder was laid out either, so "Disk" does not exist when the tree
    // is built.
    ASSERT_EQ(tree->GetCurrent(), nullptr);
    answers = {"Fresh"};
    CreateDirectoryCommand(tree);
    EXPECT_TRUE(fs::is_directory(Disk("Fresh")));
    EXPECT_EQ(Selected(), "Fresh");
    // This control hangs below the root control and not below the fixture's window, so the test
    // removes it itself.
    delete other;
}

TEST_F(YFolderCommandsTest, RenamingMovesTheFolderAndKeepsTheRowInPlace)
{
    Folders({"Drums/Kicks/Deep", "Drums/Snares", "Drums/Toms"});
    MakeDiskTree();
    Select("Drums/Kicks");
    answers = {" Zulu "};
    RenameDirectoryCommand(tree);
    EXPECT_EQ(asked.back(), "Rename directory \"Kicks\" to|Kicks");
    // "Deep" has to arrive with its parent: the folder is moved with its contents, not made anew
    // under the other name.
    EXPECT_TRUE(fs::is_directory(Disk("Drums/Zulu/Deep")));
    EXPECT_FALSE(fs::exists(Disk("Drums/Kicks")));
    // The row keeps its place until the folder is read again; its path follows the new name.
    EXPECT_EQ(Children("Drums"), "Zulu,Snares,Toms");
    EXPECT_EQ(Ascii(tree->GetSelected()->GetPath()), Disk("Drums/Zulu").string());
    EXPECT_EQ(Ascii(tree->GetSelected()->displayName), "Zulu");

    // A failing rename (the target exists) shows its error; a refused name keeps the dialog open
    // with its hint; a cancel: nothing changes.
    struct Case
    {
        std::optional<std::string> answer;
        const char* said;
        const char* hint;
    };
    // A new name is a single level, so "/" is refused here although creating accepts it. "Snares"
    // is a valid name and gets past the dialog, so its failure is reported in an error box
    // instead.
    const Case cases[] = {
        {"Snares", "!Could not rename file \"", nullptr},
        {"a/b", nullptr, "A folder name may not hold \"/\"."},
        {"..", nullptr, "A folder name may not be \"..\"."},
        {std::string(256, 'r'), nullptr, "A folder name may take at most 255 bytes here (this one takes 256)."},
        {std::nullopt, nullptr, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.answer.value_or("(cancel)").substr(0, 20));
        dialogs.said.clear();
        hints.clear();
        answers = {c.answer};
        RenameDirectoryCommand(tree);
        if (c.said == nullptr)
        {
            EXPECT_TRUE(dialogs.said.empty());
        }
        else
        {
            ASSERT_EQ(dialogs.said.size(), 1u);
            EXPECT_EQ(dialogs.said[0].rfind(c.said, 0), 0u) << dialogs.said[0];
        }
        EXPECT_EQ(hints, c.hint == nullptr ? std::vector<std::string>{} : std::vector<std::string>{c.hint});
        EXPECT_EQ(Selected(), "Drums/Zulu");
        EXPECT_TRUE(fs::is_directory(Disk("Drums/Zulu")));
    }
    // Had "a/b" been split into levels as in creating, "Drums/a" would exist now.
    EXPECT_FALSE(fs::exists(Disk("Drums/a")));
    // A personal folder of the drive list keeps its full path as its name.
    const fs::path documents = base / "Data" / "home" / "Documents";
    // Made before the drive list is built, so that the personal folder is there to be listed and
    // selected.
    fs::create_directories(documents);
    delete tree;
    MakeTree(YString());
    tree->SelectPath(Y(documents), false);
    ASSERT_EQ(Ascii(tree->GetSelected()->GetPath()), documents.string());
    // Such a node has the whole path as its name, so the command must offer just the last part,
    // "Documents", and keep the parent path when it builds the new one.
    ASSERT_TRUE(tree->GetSelected()->fullPathName);
    answers = {"Papers"};
    RenameDirectoryCommand(tree);
    EXPECT_EQ(asked.back(), "Rename directory \"Documents\" to|Documents");
    const fs::path papers = documents.parent_path() / "Papers";
    EXPECT_TRUE(fs::is_directory(papers));
    EXPECT_EQ(Ascii(tree->GetSelected()->GetPath()), papers.string());
    EXPECT_EQ(Ascii(tree->GetSelected()->displayName), "Papers");

    // The root and no selection rename nothing.
    tree->SelectRelativePath(YString(), false);
    RenameDirectoryCommand(tree);
    // The command ran with no answer queued, so an opened dialog would already have failed in the
    // modal script. That is what shows the root is not offered for renaming.
    EXPECT_TRUE(answers.empty());
}

TEST_F(YFolderCommandsTest, DeletingAsksWithNoAsDefaultAndMovesTheSelection)
{
    Folders({"A/A1", "B/B1/B2", "C"});
    std::ofstream(Disk("B/B1/file.txt")) << "x";
    MakeDiskTree();
    Select("B");
    dialogs.yes = false;
    DeleteDirectoryCommand(tree);
    ASSERT_EQ(dialogs.said.size(), 1u);
    EXPECT_EQ(dialogs.said[0].rfind("?+", 0), std::string::npos); // "No" is the default
    EXPECT_TRUE(dialogs.formattedQuestion);
    // After "No" even the file two levels down is untouched; the same folder is deleted with its
    // contents in the next step.
    EXPECT_TRUE(fs::exists(Disk("B/B1/file.txt")));

    dialogs.yes = true;
    DeleteDirectoryCommand(tree);
    EXPECT_FALSE(fs::exists(Disk("B")));
    EXPECT_EQ(Children(""), "A,C");
    EXPECT_EQ(Selected(), "A/A1"); // the previous sibling's last descendant
    Select("A");
    DeleteDirectoryCommand(tree);
    // "A" was the first child, so there is no previous sibling to move to and the selection goes
    // up to the root, although "C" still follows.
    EXPECT_EQ(Selected(), "^");
    EXPECT_EQ(Children(""), "C");

    // The drive list's root stands for all drives, and a drive is a whole file system: nothing is
    // asked (and a question would be answered "No").
    dialogs.said.clear();
    // The steps below aim at the real "/". With "No" as the answer, a command that wrongly asked
    // would fail the test without deleting anything.
    dialogs.yes = false;
    delete tree;
    MakeTree(YString());
    tree->SelectRelativePath(YString(), false);
    ASSERT_EQ(Selected(), "^");
    DeleteDirectoryCommand(tree);
    tree->SelectPath(YString("/"), false);
    ASSERT_EQ(Ascii(tree->GetSelected()->GetPath()), "/");
    DeleteDirectoryCommand(tree);
    // The third form of the same rule: the drive is now the root of the tree itself, not an entry
    // in the drive list.
    tree->SetRoot(YString("/"), false, true);
    tree->SelectRelativePath(YString(), false);
    DeleteDirectoryCommand(tree);
    EXPECT_TRUE(dialogs.said.empty());
}

TEST_F(YFolderCommandsTest, ADeleteThatFailsPartWayShowsTheErrorAndRereadsWhatIsLeft)
{
    // A name that is not valid UTF-8 is listed under a name that no longer reaches the file, so
    // its deletion fails after the folders listed before it were removed.
    Folders({"Keep", "Doomed/Gone1", "Doomed/Gone2", "Doomed/Stuck"});
    std::ofstream(Disk("Doomed/Stuck") / "bad\xff\xfe") << "x";
    MakeDiskTree();
    // Going into the folder first makes the tree read its children, so there are rows that the
    // failed deletion has to correct.
    Select("Doomed/Gone1");
    Select("Doomed");
    DeleteDirectoryCommand(tree);
    // The question and then the error; the deletion was confirmed because the recording dialogs
    // answer "Yes" by default.
    ASSERT_EQ(dialogs.said.size(), 2u);
    EXPECT_EQ(dialogs.said[1].rfind("!Could not delete file \"", 0), 0u) << dialogs.said[1];
    ASSERT_TRUE(fs::exists(Disk("Doomed/Stuck")));
    // The tree lists what the disk holds now, and the folder stays selected.
    std::string left;
    // The order in which the disk lists folders is not fixed, so one, both or none of the "Gone"
    // folders may be deleted before the failure. The expected text is therefore taken from the
    // disk, with the names in the tree's sorted order.
    for (const char* name : {"Gone1", "Gone2", "Stuck"})
        if (fs::exists(Disk("Doomed") / name))
            left += std::string(left.empty() ? "" : ",") + name;
    EXPECT_EQ(Children("Doomed"), left);
    EXPECT_EQ(Children(""), "Doomed,Keep");
    EXPECT_EQ(Selected(), "Doomed");
}

TEST_F(YFolderCommandsTest, TheBarOfAFixedFolderHasOnlyTheFolderCommands)
{
    Folders({"Sub"});
    MakeDiskTree();
    CreateFolderCommandBar(tree, nullptr, false);
    std::vector<std::string> names;
    // The tree has children other than buttons, such as a scroll bar, so the bar is picked out by
    // type.
    for (int32_t i = 0; i < tree->GetChildCount(); ++i)
        if (dynamic_cast<YButton*>(tree->GetChild(i)) != nullptr)
            names.push_back(Ascii(tree->GetChild(i)->GetName()));
    EXPECT_EQ(names, (std::vector<std::string>{"create", "rename", "delete"}));
    EXPECT_EQ(tree->locationPaths.Count(), 0);
    // A click runs the command.
    Select("Sub");
    answers = {"New"};
    // Goes through the button and not the command function, which proves that the two are
    // connected.
    for (int32_t i = 0; i < tree->GetChildCount(); ++i)
        if (tree->GetChild(i)->GetName() == YString("create"))
            static_cast<YButton*>(tree->GetChild(i))->Click();
    EXPECT_EQ(Selected(), "Sub/New");
}

TEST_F(YFolderCommandsTest, TheDriveListBarGoesToLocationsAndDrives)
{
    MakeTree(YString());
    CreateFolderCommandBar(tree, nullptr, true);
    std::vector<std::string> names;
    std::vector<std::string> placeIcons;
    YButton* home = nullptr;
    YButton* rootButton = nullptr;
    for (int32_t i = 0; i < tree->GetChildCount(); ++i)
        if (auto* button = dynamic_cast<YButton*>(tree->GetChild(i)))
        {
            names.push_back(Ascii(button->GetName()));
            // Every place (the buttons after the three commands) shows a picture above its
            // caption.
            const YCaption* caption = button->GetShownCaption().Get();
            // The name was added just above, so a count over 3 starts at the fourth button. A
            // place without the right picture is left out, which shortens the list and fails the
            // comparison below.
            if (names.size() > 3 && caption != nullptr && caption->imageType == YCaption::kImageStdIcon &&
                caption->imagePosition == YCaption::kImageAbove)
                placeIcons.push_back(YStandardNames::GetIconName(int32_t(caption->imageIndex)));
            if (button->GetName() == YString("Home"))
                home = button;
            if (button->GetName() == YString("Root"))
                rootButton = button;
            if (button->GetName() == YString("Drives"))
            {
                EXPECT_EQ(button->colorize, 0xFF007F1Bu);
            }
            if (button->GetName() == YString("Favourites"))
            {
                EXPECT_EQ(button->colorize, 0xFF7F0000u);
            }
        }
    EXPECT_EQ(names, (std::vector<std::string>{"create", "rename", "delete", "Root", "Home", "Desktop", "Documents",
                                               "Downloads", "Drives", "Favourites"}));
    EXPECT_EQ(placeIcons, (std::vector<std::string>{"directoryup", "user", "layout", "report", "download", "drive",
                                                    "heartfull"}));
    // Five paths for seven places: "Drives" and "Favourites" open menus and have no path of their
    // own. The indexes follow the buttons from "Root" at 0 to "Downloads" at 4.
    ASSERT_EQ(tree->locationPaths.Count(), 5);
    EXPECT_EQ(Ascii(tree->locationPaths[0]), "");
    EXPECT_EQ(tree->locationPaths[1], GetSystemFolderPath(kFolderUserHome));
    EXPECT_EQ(tree->locationPaths[4], GetSystemFolderPath(kFolderDownloads));

    ASSERT_NE(home, nullptr);
    home->Click();
    EXPECT_EQ(tree->GetDirectoryRoot()->rootPath, GetSystemFolderPath(kFolderUserHome));
    // The caption is a separate field from the root path, so both are checked. They differ for the
    // drive list, whose empty path is shown as "Root".
    EXPECT_EQ(tree->rootCaption.GetText(), GetSystemFolderPath(kFolderUserHome));
    rootButton->Click();
    EXPECT_EQ(Ascii(tree->GetDirectoryRoot()->rootPath), "");
    EXPECT_EQ(Ascii(tree->rootCaption.GetText()), "Root");

    // The drives menu lists "/" and the home folder; choosing "/" makes it the root.
    DrivesMenuCommand(tree);
    ASSERT_GE(tree->menuPaths.Count(), 1);
    EXPECT_EQ(Ascii(tree->menuPaths[0]), "/");
    // The value of a menu closed without a choice; it must not be used as an index, so the root
    // stays as it was.
    tree->pathMenu->chosenValue = -1;
    PathMenuChoiceCommand(tree);
    EXPECT_EQ(Ascii(tree->GetDirectoryRoot()->rootPath), "");
    tree->pathMenu->chosenValue = 0;
    PathMenuChoiceCommand(tree);
    EXPECT_EQ(Ascii(tree->GetDirectoryRoot()->rootPath), "/");
    EXPECT_EQ(Ascii(tree->rootCaption.GetText()), "/");
}

TEST_F(YFolderCommandsTest, TheFavouritesMenuListsTheFileSortedWithItsCommands)
{
    MakeDiskTree();
    FavouritesMenuCommand(tree);
    // Without a favourites file there are just the two commands, and no separator since no path
    // stands above them.
    EXPECT_EQ(MenuEntries(), "10000 10001");
    WriteFavourites(Favourites({"/d/b", "/c/a", "/d/b"}));
    FavouritesMenuCommand(tree);
    // The paths are sorted but a repeated one is kept, so "/d/b" appears twice with its own index
    // each time.
    EXPECT_EQ(MenuEntries(), "0:/c/a 1:/d/b 2:/d/b - 10000 10001");
    // A file that does not read lists nothing.
    WriteFavourites("<FavouritePaths><Path>");
    FavouritesMenuCommand(tree);
    // The menu before this one held three paths; zero shows that they were cleared and not carried
    // over from the last good read.
    EXPECT_EQ(tree->menuPaths.Count(), 0);
}

TEST_F(YFolderCommandsTest, AddingAndRemovingFavouritesRewriteTheFile)
{
    Folders({"Samples"});
    MakeDiskTree();
    Select("Samples");
    const std::string samples = Disk("Samples").string();
    ASSERT_FALSE(fs::exists(FavouritesFile()));
    ChooseFavourite(YFavouritePaths::kAddValue); // a missing file starts an empty list
    EXPECT_EQ(StoredFavourites(), std::vector<std::string>{samples});
    EXPECT_TRUE(dialogs.said.empty());

    // Already there, in another letter case too: said, and the file stays as it is.
    std::string upper = samples;
    for (char& c : upper)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    WriteFavourites(Favourites({"/x", upper}));
    const std::string mixed = ReadFavourites();
    ChooseFavourite(YFavouritePaths::kAddValue);
    // The message names the selected folder as it is spelled on disk, not in the capitals stored
    // in the file.
    EXPECT_EQ(dialogs.said, std::vector<std::string>{"iDirectory '" + samples + "' already is in the Favourites."});
    EXPECT_EQ(ReadFavourites(), mixed);

    // Removing deletes the first copy in document order.
    WriteFavourites(Favourites({samples, "/x", samples}));
    ChooseFavourite(YFavouritePaths::kRemoveValue);
    // Which copy goes is visible in the order: removing the last one would have left the folder
    // before "/x".
    EXPECT_EQ(StoredFavourites(), (std::vector<std::string>{"/x", samples}));
    ChooseFavourite(YFavouritePaths::kRemoveValue);
    // The box about the existing favourite is still recorded from above, and the comparison below
    // is with the whole list.
    dialogs.said.clear();
    ChooseFavourite(YFavouritePaths::kRemoveValue);
    EXPECT_EQ(dialogs.said, std::vector<std::string>{"iDirectory '" + samples + "' is not present in the Favourites."});
    EXPECT_EQ(StoredFavourites(), std::vector<std::string>{"/x"});
}

TEST_F(YFolderCommandsTest, AnUnreadableFavouritesFileIsReportedAndLeftUntouched)
{
    Folders({"Samples"});
    MakeDiskTree();
    Select("Samples");
    // The root element is not closed, so the file does not parse although "/kept" can be read in
    // it.
    const std::string broken = "<FavouritePaths><Path>/kept</Path>";
    // A file that does not read must not be treated like a missing one: starting an empty list and
    // writing it back would lose "/kept".
    for (int32_t value : {YFavouritePaths::kAddValue, YFavouritePaths::kRemoveValue})
    {
        SCOPED_TRACE(value);
        WriteFavourites(broken);
        dialogs.said.clear();
        ChooseFavourite(value);
        ASSERT_EQ(dialogs.said.size(), 1u);
        EXPECT_EQ(dialogs.said[0].front(), '!');
        EXPECT_EQ(ReadFavourites(), broken);
    }
}

TEST_F(YFolderCommandsTest, ChoosingAFavouriteGoesThereOrOffersToForgetAMissingOne)
{
    Folders({"Samples/Kicks", "Other"});
    MakeDiskTree();
    const std::string kicks = Disk("Samples/Kicks").string();
    const std::string gone = Disk("Gone").string();
    WriteFavourites(Favourites({kicks, gone}));
    // Sorted: ".../Gone" before ".../Samples/Kicks".
    ChooseFavourite(1);
    // The tree was rooted at the test's folder, and a favourite may lie outside that. Choosing one
    // turns the tree into the drive list and selects the folder there by its full path.
    EXPECT_EQ(Ascii(tree->rootCaption.GetText()), "Root");
    EXPECT_EQ(Ascii(tree->GetDirectoryRoot()->rootPath), "");
    EXPECT_EQ(Ascii(tree->GetSelected()->GetPath()), kicks);
    // A selected node below a closed parent would have no row, so the whole way up to the root has
    // to be open.
    for (YTreeNode* up = tree->GetCurrent()->GetParent(); up != nullptr; up = up->GetParent())
        EXPECT_TRUE(up->IsOpen());
    EXPECT_GE(tree->FindRow(tree->GetCurrent()), 0);

    dialogs.yes = false;
    ChooseFavourite(0);
    EXPECT_EQ(dialogs.said,
              std::vector<std::string>{"?+Directory '" + gone + "' doesn't exist. Do you want to remove it from the favourites?"});
    // "No" leaves the file as it was, in its own order with "Gone" second, although the menu shows
    // it first.
    EXPECT_EQ(StoredFavourites(), (std::vector<std::string>{kicks, gone}));
    dialogs.yes = true;
    ChooseFavourite(0);
    EXPECT_EQ(StoredFavourites(), std::vector<std::string>{kicks});
    // Past the paths, or cancelled: nothing.
    ChooseFavourite(7);
    ChooseFavourite(-1);
    EXPECT_EQ(dialogs.said.size(), 2u);
}

TEST_F(YFolderCommandsTest, OpenOnClickWithCloseOtherBranchesForgetsTheOtherFolders)
{
    Folders({"A/A1/A2", "B/B1/B2", "C/C1"});
    MakeDiskTree();
    tree->treeFlags |= YTreeControl::kOpenPathOnSelect | YTreeControl::kCloseOtherBranches;
    // Visiting the deepest folders makes the tree read the branches A and C, so there is something
    // to forget when they close.
    tree->SelectRelativePath(YString("A/A1/A2"), false);
    tree->SelectRelativePath(YString("C/C1"), false);
    tree->SelectRelativePath(YString("B/B1"), false);
    // Kept to compare by address later: the click must leave this very node in place, not build an
    // equal one.
    YDirectoryNode* b1 = tree->GetSelected();
    const int32_t row = tree->FindRow(b1);
    ASSERT_GE(row, 0);
    // A press on the caption of B1's row (level 3).
    const YRect rect = tree->GetRowRect(row);
    // Window coordinates, hence the tree's own 10 in both directions. Across, 2 + 2 and three
    // levels of 14 lead to the caption, and 10 more lands inside it, at 66; down, 5 is well within
    // the 20 pixel row.
    Send(YControlEvent::kLeftDown, YPoint{10 + 2 + 2 + 3 * 14 + 10, 10 + rect.top + 5});
    EXPECT_EQ(Selected(), "B/B1");
    // A and C closed, their folders forgotten.
    YTreeNode* a = tree->GetRoot()->GetChild(0);
    YTreeNode* c = tree->GetRoot()->GetChild(2);
    EXPECT_FALSE(a->IsOpen());
    // A branch that was merely closed would still have its child. Its nodes are gone, so a pointer
    // to a node below a closed branch cannot be relied on after a click.
    EXPECT_EQ(a->GetChildCount(), 0);
    EXPECT_FALSE(c->IsOpen());
    EXPECT_EQ(c->GetChildCount(), 0);
    EXPECT_EQ(tree->FindNode(YString("B/B1"), false), b1); // the path is never forgotten
    EXPECT_TRUE(tree->FindNode(YString("B"), false)->IsOpen());
}

TEST_F(YFolderCommandsTest, DetailRowsCarryTheFileIconAndAtLeast18Pixels)
{
    Folders({"Sub"});
    auto* plain = new YDirectoryTree(window, YString("plain"), Y(Disk()), false, false);
    auto* detailed = new YDirectoryTree(window, YString("detailed"), Y(Disk()), false, true);
    EXPECT_GE(detailed->fixedItemHeight, 18);
    // The window has not been laid out, so the children are read explicitly here; without them
    // there would be no first child to look at.
    plain->GetDirectoryRoot()->EnsureScanned();
    detailed->GetDirectoryRoot()->EnsureScanned();
    auto* bare = static_cast<YDirectoryNode*>(plain->GetRoot()->GetChild(0));
    auto* shown = static_cast<YDirectoryNode*>(detailed->GetRoot()->GetChild(0));
    EXPECT_EQ(bare->iconImage, nullptr);
    ASSERT_NE(shown->iconImage, nullptr);
    // Compared by address: the caption points at the node's own picture and holds no copy, so the
    // picture must live as long as the caption is in use.
    EXPECT_EQ(shown->GetCaption().Get()->imagePointer, shown->iconImage);
    EXPECT_EQ(bare->GetCaption().Get()->flags & YCaption::kImage, 0);
    // Without an icon the node's own bitmap shows.
    bare->ownBitmap.SetSize(4, 4);
    EXPECT_EQ(bare->GetCaption().Get()->imagePointer, &bare->ownBitmap);

    // The painted row of "Sub" (row 1, level 2: the caption from x = 2 + 2 + 28) starts with the
    // picture, which the plain tree's row lacks.
    const auto inkLeftOfText = [&](YDirectoryTree* shownTree) {
        shownTree->position = YPoint{0, 0};
        shownTree->size = YSize{200, 60};
        shownTree->SetFlag(cf::kSizePassSetsSize, false);
        shownTree->fixedItemHeight = 20;
        shownTree->listFlags = YListControl::kPhysicalItemHeight;
        window->LayoutWindow();
        // The root and "Sub"; the square measured below relies on "Sub" being the second row.
        EXPECT_EQ(shownTree->GetRowCount(), 2);
        YBitmap bitmap(200, 60);
        bitmap.Fill(0xFF102030u);
        YDrawerToYBitmap drawer(&bitmap);
        shownTree->Paint(drawer);
        int32_t count = 0;
        // Row 1 covers y 20 to 39, and two pixels are left off at either edge. With x from 32 to
        // 47 that is a square of 16 by 16, or 256 pixels, of which those that no longer have the
        // fill colour are counted.
        for (int32_t y = 22; y < 38; ++y)
            for (int32_t x = 32; x < 32 + 16; ++x)
                count += bitmap.GetPixels()[y * 200 + x] != 0xFF102030u ? 1 : 0;
        return count;
    };
    // Both trees are placed at the same spot in the window, so one is hidden while the other is
    // laid out and measured.
    detailed->SetVisible(false);
    const int32_t plainInk = inkLeftOfText(plain);
    plain->SetVisible(false);
    detailed->SetVisible(true);
    const int32_t iconInk = inkLeftOfText(detailed);
    EXPECT_GT(iconInk, 40);
    // The plain row's own drawing may also leave ink in the square. The difference, and not just
    // the count, is what shows that the picture was painted.
    EXPECT_GT(iconInk, plainInk + 20);
}

} // namespace folder_commands_test
} // namespace corvale
