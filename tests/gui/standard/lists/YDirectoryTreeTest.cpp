/*
 * Runs a directory tree against real folders in a temporary directory and compares short strings
 * of its nodes, visible rows and selection. Folders are read only when needed, and a static hook
 * on the node class counts each listing by full path, which lets the tests tell what was read and
 * when. The fixture installs the hook and clears the counts, a test creates its folders, and
 * MakeTree() then builds the tree on them. Tests that look at rows also open or lay out the window
 * first. Settings parsing is checked on plain byte buffers as well as through files on disk.
 */
#include "gui/standard/lists/YDirectoryTree.h"

#include "gui/YControlBehaviourFixture.h"
#include "core/YException.h"
#include "gui/raster/YDrawerToYBitmap.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLNode.h"
#include "io/streams/YZlibStream.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace corvale
{
namespace directory_tree_test
{

namespace fs = std::filesystem;
namespace cf = control_flags;

// Cuts each UTF-16 unit down to one char, so the result is right only for ASCII text, which is
// what the test's own folder names use.
std::string Ascii(const YString& text)
{
    std::string bytes;
    for (char16_t unit : text.ToU16String())
        bytes.push_back(static_cast<char>(unit));
    return bytes;
}

// The cast also accepts null, so a missing node and a node that is no directory both give "-"
// instead of a crash.
std::string Name(const YTreeNode* node)
{
    const auto* folder = dynamic_cast<const YDirectoryNode*>(node);
    return folder != nullptr ? Ascii(folder->name) : "-";
}

// Lists just the children the node holds at the moment, so callers scan or open the folder first.
// A folder whose children were forgotten gives an empty string.
std::string Children(const YTreeNode* node)
{
    std::string names;
    for (int32_t i = 0; i < node->GetChildCount(); ++i)
        names += (i > 0 ? "," : "") + Name(node->GetChild(i));
    return names;
}

// Every folder listing the nodes open, by path below the temporary root.
std::map<std::string, int> gListings;
// The hook is a static member set to a free function and knows no fixture, so the counts live in a
// global map.
void CountListing(const YString& path) { ++gListings[Ascii(path)]; }

// A temporary folder tree and a 200 x 120 directory tree on it (details on, root shown, rows of
// 20 pixels), laid out on demand.
class YDirectoryTreeTest : public test::YControlBehaviourFixture
{
protected:
    YDirectoryTreeTest()
    {
        // mkdtemp writes the unique name over the X characters, so the pattern has to be a
        // writable array and not a string literal.
        char pattern[] = "/tmp/corvale_dirtree_XXXXXX";
        base = fs::path(mkdtemp(pattern));
        gListings.clear();
        YDirectoryNode::listingHook = &CountListing;
    }
    ~YDirectoryTreeTest() override
    {
        // The window goes while its folders still exist and the hook is still set. The removal
        // below takes an error code so that a failed delete does not throw out of a destructor.
        CloseWindow();
        YDirectoryNode::listingHook = nullptr;
        std::error_code ignored;
        fs::remove_all(base, ignored);
    }

    // Missing parents are created too, so "Music/Live/Set" alone makes three folders.
    void Folders(std::initializer_list<const char*> paths)
    {
        for (const char* path : paths)
            fs::create_directories(base / path);
    }
    // The parent folder has to exist already, since a stream creates no directories and a failed
    // open would pass silently. Binary mode keeps the bytes as given.
    void File(const std::string& path, const std::string& bytes)
    {
        std::ofstream out(base / path, std::ios::binary);
        out << bytes;
    }
    YString Root() const { return YString(base.string().c_str()); }
    // An empty argument means the root. It is handled apart because joining an empty path would
    // add a trailing slash, and the key would no longer match the path the hook recorded. A folder
    // that was never listed counts as 0.
    int Listings(const std::string& relative) const
    {
        const std::string path = relative.empty() ? base.string() : (base / relative).string();
        const auto found = gListings.find(path);
        return found != gListings.end() ? found->second : 0;
    }
    // Replaces the tree pointer without deleting the old tree, so tests that rebuild delete it
    // first. The list flags are assigned, not added, so a test that wants more of them has to set
    // them after this call.
    YDirectoryTree* MakeTree(bool listFiles = false, bool details = true)
    {
        tree = new YDirectoryTree(window, YString("folders"), Root(), listFiles, details);
        tree->position = YPoint{10, 10};
        tree->size = YSize{200, 120};
        tree->SetFlag(cf::kSizePassSetsSize, false);
        tree->fixedItemHeight = 20;
        tree->listFlags = YListControl::kPhysicalItemHeight;
        return tree;
    }
    // Shows what is visible from top to bottom, with the root as "^"; children of closed folders
    // do not appear.
    std::string Rows() const
    {
        std::string rows;
        for (int32_t i = 0; i < tree->GetRowCount(); ++i)
            rows += (i > 0 ? " " : "") + (tree->GetRow(i) == tree->GetRoot() ? std::string("^") : Name(tree->GetRow(i)));
        return rows;
    }
    // Gives "-" for no selection and "^" for the root; for other nodes it gives the path below the
    // root, which tells equal names in different folders apart.
    std::string Selected() const
    {
        const YTreeNode* node = tree->GetCurrent();
        return node == nullptr ? "-" : node == tree->GetRoot() ? "^" : Ascii(tree->GetSelected()->GetRelativePath());
    }

    fs::path base;
    YDirectoryTree* tree = nullptr;
};

TEST_F(YDirectoryTreeTest, FoldersComeInNaturalOrderWithoutDotNamesAndFilesFirst)
{
    Folders({"Take 10", "take 2", ".cache", "sub/.cache"});
    File("b.txt", "x");
    File(".hidden", "x");
    File("sub/.cache.txt", "x");
    MakeTree();
    tree->GetDirectoryRoot()->EnsureScanned();
    // Numbers compare by value and case is ignored. Plain byte order would put "Take 10" before
    // "take 2", and both before "sub".
    EXPECT_EQ(Children(tree->GetRoot()), "sub,take 2,Take 10");
    // With files: every file (dot names too) before the folders of the same priority.
    delete tree;
    MakeTree(true);
    YDirectoryNode* root = tree->GetDirectoryRoot();
    root->EnsureScanned();
    // The file ".hidden" is listed while the folder ".cache" stays out: the dot rule hides folders
    // only.
    EXPECT_EQ(Children(root), ".hidden,b.txt,sub,take 2,Take 10");
    EXPECT_FALSE(static_cast<YDirectoryNode*>(root->GetChild(0))->isDirectory);
    EXPECT_EQ(Ascii(static_cast<YDirectoryNode*>(root->GetChild(2))->GetPath()), (base / "sub").string());
}

TEST_F(YDirectoryTreeTest, AnEmptyRootListsTheDrivesThenThePersonalFolders)
{
    tree = new YDirectoryTree(window, YString("folders"), YString(""), false, true);
    YDirectoryNode* root = tree->GetDirectoryRoot();
    root->EnsureScanned();
    // The list depends on the machine, so only its first entry is fixed; the personal folders are
    // checked by rule in the loop below.
    ASSERT_GE(root->GetChildCount(), 2);
    const auto* slash = static_cast<YDirectoryNode*>(root->GetChild(0));
    EXPECT_EQ(Ascii(slash->name), "/");
    EXPECT_EQ(Ascii(slash->GetPath()), "/");
    std::string previous;
    for (int32_t i = 0; i < root->GetChildCount(); ++i)
    {
        const auto* child = static_cast<YDirectoryNode*>(root->GetChild(i));
        if (!child->fullPathName)
            continue;
        // A personal folder: priority 1 after the drives, shown by its last component, ordered
        // by its full path, which is its path.
        EXPECT_EQ(child->priority, 1);
        EXPECT_EQ(Ascii(child->displayName), fs::path(Ascii(child->name)).filename().string());
        EXPECT_EQ(Ascii(child->GetPath()), Ascii(child->name));
        // The comparison is strict, so a folder listed twice would fail here as well as one out of
        // order.
        EXPECT_LT(previous, Ascii(child->name));
        previous = Ascii(child->name);
    }
    // The element type "directorytree" makes the same tree: the drive list, folders only, details.
    YXMLNode element;
    element.SetName(YString("directorytree"));
    // The element carries nothing but its type name, so the values checked below are the defaults.
    auto* made = dynamic_cast<YDirectoryTree*>(YDirectoryTree::CreateFromDefinition(window, element));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(Ascii(made->GetDirectoryRoot()->rootPath), "");
    EXPECT_EQ(made->GetDirectoryRoot()->options, YDirectoryNode::kDetails);
    EXPECT_EQ(made->fixedItemHeight, 18);
    // Below "/" the names follow with one "/", dot names hidden.
    auto* top = static_cast<YDirectoryNode*>(root->GetChild(0));
    top->EnsureScanned();
    // The fixture works below /tmp, so this folder is known to exist whatever else the machine
    // has.
    const int32_t tmp = top->FindChild(YString("tmp"));
    ASSERT_GE(tmp, 0);
    EXPECT_EQ(Ascii(static_cast<YDirectoryNode*>(top->GetChild(tmp))->GetPath()), "/tmp");
    for (int32_t i = 0; i < top->GetChildCount(); ++i)
        EXPECT_NE(Name(top->GetChild(i)).front(), '.');
}

// Finish() has to come before the buffer is read, because a compressor holds back data until its
// stream ends. The bytes are copied out before the local stream goes away.
std::string Deflate(const std::string& text)
{
    YMemoryStream out;
    YZlibStream zlib;
    zlib.Init(&out, true, YZlibStream::kBestQuality);
    zlib.Write(text.data(), int64_t(text.size()));
    zlib.Finish();
    return std::string(reinterpret_cast<const char*>(out.GetData()), std::size_t(out.GetSize()));
}

TEST(YDirectorySettingsTest, FontAndPriorityAttributesFollowTheTables)
{
    struct Case
    {
        std::string document;
        int32_t font;
        int priority;
    };
    // 70 KiB lies above the 64 KiB limit, while a run of one letter deflates to very little. The
    // compressed case therefore gets past a check of the file size and is stopped only by its
    // inflated size.
    const std::string padding(70 * 1024, 'x');
    // An absent attribute leaves its output alone, while an unknown font name gives 0. Priorities
    // wrap into eight signed bits: 300 - 256 = 44, and -130 + 256 = 126. Text that is no number
    // gives 0. A font written as a child element does not count, since only attributes of the root
    // element are read.
    const Case cases[] = {
        {"<d font=\"BOLD\" priority=\"-1\"/>", 1, -1},
        {"<d font=\"Large4\"/>", 7, 5},
        {"<d font=\"\"/>", 0, 5},
        {"<d font=\"huge\" priority=\"300\"/>", 0, 44},
        {"<d priority=\"abc\"/>", -1, 0},
        {"<d priority=\"-130\"/>", -1, 126},
        {"<d other=\"1\"><font>bold</font></d>", -1, 5},
        {"not a document <", -1, 5},
        {"", -1, 5},
        // Above 64 KiB, as a file or as what a small compressed file inflates to: ignored.
        {"<d font=\"bold\" priority=\"3\" pad=\"" + padding + "\"/>", -1, 5},
        {Deflate("<d font=\"bold\" priority=\"3\" pad=\"" + padding + "\"/>"), -1, 5},
        {Deflate("<d font=\"italic\" priority=\"3\"/>"), 2, 3},
    };
    for (const Case& c : cases)
    {
        // Both outputs start at values that show whether they were written: a document that is
        // ignored leaves -1 and 5 behind.
        int32_t font = -1;
        int8_t priority = 5;
        YDirectoryNode::ReadSettingsBytes(c.document.data(), int64_t(c.document.size()), font, priority);
        EXPECT_EQ(font, c.font) << c.document.substr(0, 60);
        EXPECT_EQ(priority, c.priority) << c.document.substr(0, 60);
    }
}

TEST_F(YDirectoryTreeTest, DirSettingsOnDiskOrderSiblingsAndGiveRowFonts)
{
    Folders({"Alpha", "Beta", "Gamma", "Huge"});
    File("Gamma/.dirsettings", "<dir font=\"bold\" priority=\"-1\"/>");
    File("Alpha/.dirsettings", "<dir priority=\"2\"/>");
    File("Huge/.dirsettings", "<dir priority=\"-5\" pad=\"" + std::string(65 * 1024, 'x') + "\"/>");
    MakeTree();
    YDirectoryNode* root = tree->GetDirectoryRoot();
    root->EnsureScanned();
    // Lower priorities come first: Gamma has -1, Beta and Huge have 0, Alpha has 2. Huge's file
    // asks for -5 but is over the size limit; had it been read, Huge would lead the list.
    EXPECT_EQ(Children(root), "Gamma,Beta,Huge,Alpha");
    const auto* gamma = static_cast<YDirectoryNode*>(root->GetChild(0));
    EXPECT_EQ(gamma->fontIndex, 1);
    EXPECT_EQ(gamma->GetCaption().Get()->fontIndex, 1);
    EXPECT_EQ(static_cast<YDirectoryNode*>(root->GetChild(1))->GetCaption().Get()->fontIndex, -1);
    // Without details no ".dirsettings" is read.
    delete tree;
    MakeTree(false, false);
    tree->GetDirectoryRoot()->EnsureScanned();
    EXPECT_EQ(Children(tree->GetRoot()), "Alpha,Beta,Gamma,Huge");
}

TEST_F(YDirectoryTreeTest, FoldersAreReadOnlyWhenOpenedAndForgottenWhenClosed)
{
    Folders({"Music/Live/Set", "Music/Studio", "Empty", "Other/Deep/Deeper"});
    MakeTree();
    OpenWindow();
    EXPECT_EQ(Rows(), "^ Empty Music Other");
    EXPECT_EQ(Listings(""), 1);
    // The expander probe lists a folder once, the rows never read closed folders' children.
    EXPECT_EQ(Listings("Other/Deep"), 0);
    YDirectoryNode* empty = tree->FindNode(YString("Empty"), false);
    YDirectoryNode* music = tree->FindNode(YString("Music"), false);
    EXPECT_TRUE(empty->HasNoSubdirectories());
    EXPECT_FALSE(music->HasNoSubdirectories());
    EXPECT_EQ(Listings("Music"), 1); // read by FindNode; the probe answers from the children
    // Opening a folder without sub-folders does nothing; opening Music shows its children,
    // closing forgets them and reopening reads the folder again.
    tree->ToggleOpen(empty);
    EXPECT_FALSE(empty->IsOpen());
    tree->ToggleOpen(music);
    EXPECT_EQ(Rows(), "^ Empty Music Live Studio Other");
    // Row 3 is Live, a child of Music, so the close that follows takes the selected node away and
    // the selection has to move up to Music.
    tree->SelectRow(3, false);
    tree->ToggleOpen(music);
    EXPECT_EQ(Selected(), "Music");
    EXPECT_EQ(music->GetChildCount(), 0);
    // Earlier steps have listed Music already, so the reopening is measured against this count and
    // not against a fixed number.
    const int before = Listings("Music");
    tree->ToggleOpen(music);
    EXPECT_EQ(Listings("Music"), before + 1);
    EXPECT_EQ(Rows(), "^ Empty Music Live Studio Other");
    // Opening the whole subtree reads everything below.
    tree->SetSubtreeOpen(nullptr, true);
    EXPECT_EQ(Listings("Other/Deep/Deeper"), 1);
}

TEST_F(YDirectoryTreeTest, LookUpsWithAndWithoutNearestAndSelectionByPath)
{
    Folders({"Music/Live/Set", "Music/Studio", "Other"});
    MakeTree();
    OpenWindow();
    // With the nearest flag the search stops at the last part it could find; without it one
    // missing part makes the whole lookup fail.
    EXPECT_EQ(Name(tree->FindNode(YString("Music/Live/Missing"), true)), "Live");
    EXPECT_EQ(tree->FindNode(YString("Music/Live/Missing"), false), nullptr);
    EXPECT_EQ(Listings("Music/Live/Set"), 0);
    EXPECT_EQ(tree->FindNode(YString(""), false), tree->GetRoot());
    // Natural comparison: the case of a part does not matter.
    EXPECT_EQ(Name(tree->FindNode(YString("music/studio"), false)), "Studio");

    tree->SelectRelativePath(YString("Music/Live/Set"), true);
    EXPECT_EQ(Selected(), "Music/Live/Set");
    EXPECT_EQ(Rows(), "^ Music Live Set Studio Other");
    // An absolute path below the root ends at its deepest existing folder, here Other. A path
    // outside the root selects the root itself.
    tree->SelectPath(YString((base / "Other" / "Gone").string().c_str()), false);
    EXPECT_EQ(Selected(), "Other");
    tree->SelectPath(YString("/somewhere/else"), false);
    EXPECT_EQ(Selected(), "^");
    EXPECT_EQ(Ascii(tree->GetNodePath(nullptr)), base.string());
}

TEST_F(YDirectoryTreeTest, RemovingANodeMovesTheSelection)
{
    Folders({"A/A1/A2", "B/B1", "C"});
    MakeTree();
    OpenWindow();
    tree->SelectRelativePath(YString("B"), false);
    YDirectoryNode* b = tree->GetSelected();
    // B has children: the last descendant of A (read on the way).
    tree->RemoveNode(b, false);
    EXPECT_EQ(Selected(), "A/A1/A2");
    EXPECT_EQ(Children(tree->GetRoot()), "A,C");
    // C's previous sibling A does have children, yet the selection stops at A: the descent to a
    // last descendant happens only when the removed node had children itself.
    tree->SelectRelativePath(YString("C"), false);
    tree->RemoveNode(tree->GetSelected(), false);
    EXPECT_EQ(Selected(), "A"); // C had no children
    tree->SelectRelativePath(YString("A/A1"), false);
    // The selected node A/A1 lies below the one being removed, so the selection has to leave the
    // whole subtree and not just the removed node.
    tree->RemoveNode(tree->FindNode(YString("A"), false), false);
    EXPECT_EQ(Selected(), "^"); // the first child: its parent
    EXPECT_EQ(Rows(), "^");
    // Removing the root leaves a tree whose every operation checks for the missing root.
    tree->RemoveNode(tree->GetDirectoryRoot(), true);
    EXPECT_EQ(tree->GetRoot(), nullptr);
    EXPECT_EQ(tree->FindNode(YString("A"), true), nullptr);
    tree->SelectPath(Root(), true);
    tree->SetNodeOpen(nullptr, true, true);
    tree->SetSubtreeOpen(nullptr, false);
    tree->RescanTree(nullptr);
    YXMLNode state;
    EXPECT_TRUE(tree->SaveWindowState(state));
    tree->LoadWindowState(state);
    EXPECT_EQ(tree->LoadNodePath(state, YTextRef("selected")), nullptr);
    EXPECT_EQ(Ascii(tree->GetNodePath(nullptr)), "");
    EXPECT_EQ(tree->GetRowCount(), 0);
    // A new root takes the creation options.
    tree->SetRoot(Root(), true, true);
    EXPECT_EQ(Ascii(tree->rootCaption.GetText()), base.string());
    EXPECT_EQ(tree->rootCaption.Get()->fontIndex, 2);
    EXPECT_EQ(tree->GetDirectoryRoot()->options, YDirectoryNode::kDetails);
    tree->SetRoot(YString(""), false, true);
    EXPECT_EQ(Ascii(tree->rootCaption.GetText()), "Root");
}

TEST_F(YDirectoryTreeTest, ClosingANodeBelowTheRootWithSetNodeOpenDoesNothing)
{
    Folders({"A/A1", "B"});
    MakeTree();
    OpenWindow();
    tree->SelectRelativePath(YString("A/A1"), false);
    YDirectoryNode* a = tree->FindNode(YString("A"), false);
    tree->SetNodeOpen(a, false, true);
    EXPECT_TRUE(a->IsOpen());
    EXPECT_EQ(Children(a), "A1");
    EXPECT_EQ(Selected(), "A/A1");
    // On the root, closing closes and forgets every child; the root stays open.
    tree->SetNodeOpen(nullptr, false, true);
    // Looking A up may read its folder again, but that must not open it.
    EXPECT_FALSE(tree->FindNode(YString("A"), false)->IsOpen());
    EXPECT_TRUE(tree->GetRoot()->IsOpen());
}

TEST_F(YDirectoryTreeTest, TheViewIsRestoredAfterAFolderWasDeleted)
{
    Folders({"Samples/Kicks", "Samples/Snares", "Loops/Old"});
    MakeTree();
    OpenWindow();
    tree->SelectRelativePath(YString("Samples/Kicks"), false);
    tree->ToggleOpen(tree->FindNode(YString("Loops"), false));
    YXMLNode state;
    EXPECT_TRUE(tree->SaveWindowState(state));
    YXMLNode* selected = state.FindSubItem(YTextRef("selected"));
    ASSERT_NE(selected, nullptr);
    std::string ids;
    // The selection is stored as one item per folder from the root downwards, which lets a load
    // follow the chain as far as the folders still exist.
    for (YXMLNode* item = selected->GetFirstSubItem(); item != nullptr; item = item->GetNext())
        ids += Ascii(item->GetAttributeString("id", YString())) + " ";
    EXPECT_EQ(ids, "Samples Kicks ");

    fs::remove_all(base / "Samples" / "Kicks");
    delete tree;
    MakeTree();
    // The window is already open, so the new tree only needs a layout pass before the state is
    // loaded into it.
    window->LayoutWindow();
    tree->LoadWindowState(state);
    EXPECT_EQ(Selected(), "Samples");
    EXPECT_EQ(Rows(), "^ Loops Old Samples Snares");
    // A state without a selection selects the root.
    YXMLNode empty;
    tree->LoadWindowState(empty);
    EXPECT_EQ(Selected(), "^");
}

TEST_F(YDirectoryTreeTest, CheckStatesOfUnreadFoldersSurviveASaveAndALoadWithoutReadingThem)
{
    Folders({"Kept/Inner", "Plain", "Open/Deep"});
    MakeTree();
    // Added after MakeTree(), which assigns the flags, and repeated for the second tree for the
    // same reason.
    tree->listFlags |= YListControl::kItemChecks;
    OpenWindow();
    tree->FindNode(YString("Kept"), false)->SetCheck(1);
    tree->ToggleOpen(tree->FindNode(YString("Open"), false));
    YXMLNode state;
    tree->SaveWindowState(state);
    // A stored item whose folder is gone changes nothing and raises nothing.
    state.AddSubItem(YString("item"))->SetAttribute("id", YVariant(YString("Gone")));

    delete tree;
    MakeTree();
    tree->listFlags |= YListControl::kItemChecks;
    window->LayoutWindow();
    // The layout above may list folders to decide on their expanders; clearing the counts here
    // leaves only what the load itself reads.
    gListings.clear();
    tree->LoadWindowState(state);
    // This check stands before the lookups because FindNode() reads the folder it finds and would
    // raise the count itself.
    EXPECT_EQ(Listings("Kept"), 0);
    EXPECT_EQ(tree->FindNode(YString("Kept"), false)->GetCheck(), 1);
    EXPECT_EQ(tree->FindNode(YString("Plain"), false)->GetCheck(), 0);
    EXPECT_TRUE(tree->FindNode(YString("Open"), false)->IsOpen());
    EXPECT_EQ(Rows(), "^ Kept Open Deep Plain");
}

TEST_F(YDirectoryTreeTest, UnreadFoldersWithSubFoldersGetAnExpanderThatOpensThem)
{
    constexpr uint32_t kBackground = 0xFF102030u;
    constexpr uint32_t kLine = 0xFFFFFFFFu; // the test style's colour 1
    Folders({"Empty", "Music/Live"});
    MakeTree();
    OpenWindow();
    ASSERT_EQ(Rows(), "^ Empty Music");
    YBitmap bitmap;
    bitmap.SetSize(200, 120);
    bitmap.Fill(kBackground);
    YDrawerToYBitmap drawer(&bitmap);
    tree->Paint(drawer);
    // The corners tested follow from the box of 9, which reaches 4 pixels to each side of its
    // centre: 23 gives columns 19 and 27, middle 50 gives rows 46 and 54, and middle 30 gives rows
    // 26 and 34.
    const auto pixel = [&bitmap](int32_t x, int32_t y) { return bitmap.GetPixels()[x + y * bitmap.GetWidth()]; };
    // Level-2 rows: the expander box of 9 centred on (23, row middle). Music (row 2, middle 50)
    // has one although it was never read; Empty (row 1, middle 30) has none.
    EXPECT_EQ(pixel(19, 46), kLine);
    EXPECT_EQ(pixel(27, 54), kLine);
    EXPECT_EQ(pixel(19, 26), kBackground);
    EXPECT_EQ(pixel(27, 34), kBackground);

    // A press in the expander column opens the unread folder; on the empty folder it selects
    // the row instead.
    EXPECT_EQ(Listings("Music/Live"), 0);
    // Events use window coordinates, so the tree's position of (10, 10) is added to the point
    // inside the tree.
    Send(YControlEvent::kLeftDown, YPoint{10 + 23, 10 + 50});
    EXPECT_EQ(Rows(), "^ Empty Music Live");
    // Empty lies above Music, so opening Music has not moved its row and the middle is still at
    // 30.
    Send(YControlEvent::kLeftDown, YPoint{10 + 23, 10 + 30});
    EXPECT_EQ(Rows(), "^ Empty Music Live");
    EXPECT_EQ(Selected(), "Empty");
}

} // namespace directory_tree_test
} // namespace corvale
