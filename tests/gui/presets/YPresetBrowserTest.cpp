/*
 * Writes small preset indexes as XML text, opens the preset browser window on them and checks how
 * it lists, renames, moves, loads and recovers. A test writes the index first and opens
 * afterwards, since the window is built from what the file holds then. It then drives the browser
 * by calling its handlers, firing control events or setting its fields, mostly with a folder or
 * row selected beforehand. Results are read from the window's own state, from what the target and
 * the dialogs recorded, and from the index read back from disk, which shows whether a change was
 * really saved.
 */
#include "gui/YPresetBrowserTestSupport.h"
#include "core/numbers/YRandomGenerator.h"
#include "gui/standard/edits/YEdit.h"
#include "gui/text/YFormattedText.h"
#include "gui/standard/containers/YPresetBarButton.h"
#include "gui/standard/lists/YPresetManagerControls.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include <string>
#include <utility>
#include <vector>

namespace corvale
{
namespace preset_browser_test
{

using Rows = std::vector<std::string>;

// The extra text goes in as it stands, so it has to be complete attributes, such as info="soft".
// Nothing is escaped.
std::string Preset(const char* name, const char* extra = "")
{
    return std::string("<preset name=\"") + name + "\" " + extra + "/>";
}

// The content is ready-made elements, so calls nest to build deeper trees. The name is not escaped
// either, which lets tests pass names holding mark-up characters. Folders spell their attribute
// "Name", presets "name".
std::string Folder(const char* name, const std::string& content)
{
    return std::string("<Directory Name=\"") + name + "\">" + content + "</Directory>";
}

// The "name" of every preset element of a folder element, in order.
Rows NamesIn(const YXMLNode& folder)
{
    // Looks at direct children only: presets inside sub-folders are skipped, and a preset without
    // a name adds an empty string.
    Rows names;
    for (const YXMLNode* child = folder.GetFirstSubItem(); child != nullptr; child = child->GetNext())
        if (child->GetName() == "preset")
            names.push_back(test::BrowserText(child->GetAttributeString("name", YString())));
    return names;
}

// The element names of a folder element's children ("D" for a folder, the name for a preset).
Rows ChildrenOf(const YXMLNode& folder)
{
    // Keeps both kinds in file order, so a test can check where presets stand relative to folders.
    // A sub-folder Sub1 followed by a preset p3 gives "DSub1", "p3".
    Rows children;
    for (const YXMLNode* child = folder.GetFirstSubItem(); child != nullptr; child = child->GetNext())
        children.push_back(child->GetName() == "Directory"
                               ? "D" + test::BrowserText(child->GetAttributeString("Name", YString()))
                               : test::BrowserText(child->GetAttributeString("name", YString())));
    return children;
}

class YPresetBrowserTest : public test::YPresetBrowserFixture
{
protected:
    // The folder caption's source text of a node.
    std::string CaptionOf(const std::vector<std::string>& path) const
    {
        // A missing node and a missing caption both give an empty string, so a comparison with an
        // expected caption fails instead of crashing.
        const YPresetNode* node = Node(path);
        return node != nullptr && node->caption.Get() != nullptr ? test::BrowserText(node->caption.Get()->text) : "";
    }
    // Builds the source text expected of a folder caption. The count is text, not a number,
    // because a search turns "5" into "2 of 5".
    static std::string Count(const char* name, const char* count)
    {
        return std::string("<p singleline=1>") + name + " <alpha value=150><i>(" + count + ")";
    }
    // Gives the names in the tree's display order, direct children only. The node must not be
    // null, and its children must be preset nodes for the cast to hold.
    std::vector<std::string> ChildNames(const YTreeNode* node) const
    {
        std::vector<std::string> names;
        for (int32_t i = 0; i < node->GetChildCount(); ++i)
            names.push_back(test::BrowserText(static_cast<YPresetNode*>(node->GetChild(i))->name));
        return names;
    }
    // Works only in the named form, as the search field is null otherwise. Tests read the list or
    // captions right afterwards without a refresh of their own, so they also rely on the text
    // change triggering one.
    void SetSearch(const char* text) { browser->searchField->SetText(YString(text)); }
};

// --- Construction ----------------------------------------------------------------------------

TEST_F(YPresetBrowserTest, TheNamedFormFollowsTheFirstPresetBelowTheRootDepthFirst)
{
    struct Case
    {
        const char* label;
        std::string index;
        bool named;
    };
    // The third case shows the order of the search: the nameless preset inside A comes before the
    // named B, so the form is nameless although B has a name. In the fourth the first preset met
    // is x, two levels down.
    const Case cases[] = {
        {"no presets", Folder("A", ""), false},
        {"first preset nameless", "<preset info=\"i\"/>" + Preset("B"), false},
        {"first preset in a folder nameless", Folder("A", "<preset info=\"i\"/>") + Preset("B"), false},
        {"every preset in folders", Folder("A", Folder("Deep", Preset("x"))) + Folder("B", Preset("y")), true},
        {"top-level named preset", Preset("Pad"), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // Each case writes its index before opening, because the form follows from the index the
        // window is opened on.
        WriteIndex(c.index);
        Open();
        EXPECT_EQ(browser->namedPresets, c.named);
        // Item gives null for an item that was not built, so one flag decides both presence and
        // absence here.
        EXPECT_EQ(Item(browser->presetList, "Favourite") != nullptr, c.named);
        EXPECT_EQ(Item(browser->presetList, "ShowFavourite") != nullptr, c.named);
        EXPECT_EQ(Item(browser->presetList, "Sort") != nullptr, c.named);
        EXPECT_EQ(browser->presetRenameButton != nullptr, c.named);
        EXPECT_EQ(browser->searchField != nullptr, c.named);
        EXPECT_EQ(browser->infoField != nullptr, c.named);
        // Navigation and the window's items exist in both forms.
        EXPECT_NE(Item(browser->presetList, "Next"), nullptr);
        EXPECT_NE(Item(browser, "Backup"), nullptr);
        EXPECT_NE(Item(browser, "Restore"), nullptr);
    }
    // Runs after the loop, on the window of the last case.
    EXPECT_EQ(test::BrowserText(browser->GetName()), "Presets_BrowserTest");
    EXPECT_EQ(test::BrowserText(Item(browser, "Backup")->help).find("Quenfold") != std::string::npos, true);
}

TEST_F(YPresetBrowserTest, AutoOpenStartsOnFromTwentyFoldersAndShowsOnlyTheFirstLevel)
{
    // The two values sit on either side of the limit: 19 folders leave auto-open off, 20 turn it
    // on.
    for (const int32_t folders : {19, 20})
    {
        SCOPED_TRACE(folders);
        // Folder 0 holds the other folders, so one level is closed when auto-open starts on.
        std::string inner;
        // Counting starts at 1 because "Top" is itself a folder: for 20 folders it holds F1 to
        // F19.
        for (int32_t i = 1; i < folders; ++i)
            inner += Folder(("F" + std::to_string(i)).c_str(), "");
        WriteIndex(Folder("Top", inner) + Preset("P"));
        Open();
        browser->folderTree->RebuildRows();
        // With 19 folders the open tree has the root, "Top" and 18 inner rows, 20 in all, which is
        // folders + 1. With 20 the inner level is closed and 2 rows remain.
        EXPECT_EQ(browser->autoOpen != 0, folders == 20);
        // The root and "Top", and with the tree open every inner folder.
        EXPECT_EQ(browser->folderTree->GetRowCount(), folders == 20 ? 2 : folders + 1);
    }
}

// However tall the window, the folder tree and the preset list end on a whole row, as the presets
// popup's lists do: what they paint stops above the strip that no whole row fills, and the last
// row, made current, lies whole inside. Before, both showed their last row cut in half.
TEST_F(YPresetBrowserTest, TheTreeAndTheListShowTheirLastRowWhole)
{
    // 150 presets and 40 folders are meant to overfill both lists at the heights below, so that
    // reaching the last row takes scrolling.
    std::string content;
    for (int32_t i = 1; i <= 150; ++i)
        content += Preset(("Preset " + std::to_string(i)).c_str());
    for (int32_t i = 1; i <= 40; ++i)
        content += Folder(("Folder " + std::to_string(i)).c_str(), Preset("x"));
    WriteIndex(content);
    Open();
    YTreeControl* const tree = browser->folderTree;
    YListBox* const presets = browser->presetList;
    // Each list with the rectangle of its last row once that row is current.
    const std::pair<YListControl*, std::function<YRect()>> lists[] = {
        {tree,
         [&] {
             // The row is selected before its rectangle is asked for, since making it current can
             // scroll the tree and move the rectangle.
             tree->SelectRow(tree->GetRowCount() - 1, false);
             return tree->GetRowRect(tree->GetRowCount() - 1);
         }},
        {presets, [&] {
             presets->SelectItem(presets->GetCount() - 1, false);
             return presets->GetItemRect(presets->GetCount() - 1);
         }}};
    // Counts how often a partial strip was really there. If the rows happened to fit exactly at
    // each height, the checks on the strip would pass without testing anything.
    int32_t stripsSeen = 0;
    for (const int32_t height : {500, 511, 527, 545})
    {
        browser->SetSize(YSize{600, height});
        browser->LayoutWindow();
        // Back to the first rows, so that the scroll position left by the previous height does not
        // carry over into this one.
        tree->SelectRow(0, false);
        presets->SelectItem(0, false);
        for (const auto& [list, lastRow] : lists)
        {
            SCOPED_TRACE(testing::Message() << height << " " << test::BrowserText(list->name));
            ASSERT_GT(list->rowHeight, 0);
            // Painted while the first row is current; the last row is selected only afterwards, by
            // lastRow().
            const test::YWholeRowsStrip strip = test::PaintBelowWholeRows(*list);
            EXPECT_TRUE(strip.untouched);
            stripsSeen += strip.present ? 1 : 0;
            const YRect last = lastRow();
            // Together the two checks put the last row wholly inside: its bottom not below the end
            // of the whole rows, its top not above the client area.
            EXPECT_LE(last.bottom, strip.wholeBottom);
            EXPECT_GE(last.top, list->clientRect.top);
        }
    }
    EXPECT_GT(stripsSeen, 0) << "no height left a strip below the whole rows";
}

TEST_F(YPresetBrowserTest, FoldersAreSortedByNameAndRandomizerFoldersHiddenAtAnyDepth)
{
    // The names mix upper and lower case on purpose: comparing bytes would put "B" and "C" before
    // "a". The lower-case "randomizer multi" shows that hiding ignores case as well, and its child
    // "Inner" goes with it.
    WriteIndex(Folder("B", "") + Folder("a", Folder("randomizer multi", Folder("Inner", "")) + Folder("z", "")) +
               Folder("C", "") + Folder("Randomizer", ""));
    Open();
    EXPECT_EQ(ChildNames(browser->rootNode), (std::vector<std::string>{"a", "B", "C"}));
    EXPECT_EQ(ChildNames(Node({"a"})), (std::vector<std::string>{"z"}));
    // The node leads back to its index element, and below, the root node's element is the index
    // itself, compared by address.
    EXPECT_EQ(Node({"a"})->element->GetAttributeString("Name", YString()), "a");
    EXPECT_EQ(browser->rootNode->element, &manager.GetIndex());
}

TEST_F(YPresetBrowserTest, AFolderWithoutNameFailsTheOpeningWithItsMessageAndLeavesNoWindow)
{
    // The nameless folder lies one level down, so the failure comes from building a nested node,
    // not from the top level.
    WriteIndex(Folder("A", "<Directory/>"));
    manager.SetTarget(&target, YString("BrowserTest"), nullptr, YString());
    // Opens through the function itself, as the opening is expected to fail: one error message is
    // recorded and the manager holds no window.
    OpenPresetBrowserWindow(manager, window, false);
    EXPECT_EQ(manager.GetBrowserWindow(), nullptr);
    ASSERT_EQ(dialogs.said.size(), 1u);
    EXPECT_EQ(dialogs.said[0], "!Error:Could not find required attribute (Name).");
}

// --- Refresh: listing, search, enabling -----------------------------------------------------

TEST_F(YPresetBrowserTest, TheListShowsTheFolderItselfOrItsSubTreeBySwitchAndSearch)
{
    WriteIndex(Preset("Root pad") + Folder("Synth", Preset("Warm pad", "info=\"soft\"") +
                                                      Folder("Deep", Preset("Cold lead", "info=\"warm\"")) +
                                                      Preset("Bass")));
    Open();
    // After opening, the root is the current folder and lists just its own preset.
    EXPECT_EQ(Listed(), (Rows{"Root pad"}));
    Select({"Synth"});
    // "Cold lead" lies in the sub-folder "Deep", so the flat listing passes over it.
    EXPECT_EQ(Listed(), (Rows{"Warm pad", "Bass"}));
    EXPECT_NE(browser->presetList->boxFlags & YListBox::kItemMovable, 0);

    // Auto-open: the sub-tree below a folder (not below the root), not reorderable with sub-folders.
    browser->autoOpen = 1;
    // Setting the field changes nothing by itself; the refresh applies it.
    browser->Actualise();
    // The sub-tree is listed in file order, depth first, so the preset in "Deep" comes between the
    // two of "Synth".
    EXPECT_EQ(Listed(), (Rows{"Warm pad", "Cold lead", "Bass"}));
    EXPECT_EQ(browser->presetList->boxFlags & YListBox::kItemMovable, 0);
    // "Deep" has no sub-folders, so its rows can be reordered even with auto-open on.
    Select({"Synth", "Deep"});
    EXPECT_NE(browser->presetList->boxFlags & YListBox::kItemMovable, 0);
    Select({});
    EXPECT_EQ(Listed(), (Rows{"Root pad"}));

    // A search always searches the whole sub-tree, the root's too: name and information.
    browser->autoOpen = 0;
    // Both words must be found in one preset: "Root pad" lacks "warm", and "Cold lead" has "warm"
    // in its information but no "pad".
    SetSearch("warm pad");
    EXPECT_EQ(Listed(), (Rows{"Warm pad"}));
    // The bar means either word. "Root pad" matches by "pad", "Cold lead" by the "warm" in its
    // information, and "Bass" by neither.
    SetSearch("warm|pad");
    EXPECT_EQ(Listed(), (Rows{"Root pad", "Warm pad", "Cold lead"}));
    browser->OnClearSearch();
    EXPECT_EQ(Listed(), (Rows{"Root pad"}));
}

TEST_F(YPresetBrowserTest, CommandsAreEnabledByTheListedFolderAndTheRows)
{
    WriteIndex(Preset("P") + Folder("online exchange", Preset("Q")) + Folder("Empty", ""));
    Open();
    const auto enabled = [](YControl* control) { return control->HasFlag(control_flags::kEnabled); };
    // The root: no folder rename or delete.
    EXPECT_TRUE(enabled(browser->folderAddButton));
    EXPECT_FALSE(enabled(browser->folderRenameButton));
    EXPECT_FALSE(enabled(browser->folderDeleteButton));
    // This folder differs from an ordinary one by its name: adding folders and importing are off,
    // while exporting, renaming and deleting stay on. It has a preset, so loading is enabled too.
    Select({"online exchange"});
    EXPECT_FALSE(enabled(browser->folderAddButton));
    EXPECT_FALSE(enabled(browser->importButton));
    EXPECT_TRUE(enabled(browser->exportButton));
    EXPECT_TRUE(enabled(browser->folderRenameButton));
    EXPECT_TRUE(enabled(browser->folderDeleteButton));
    EXPECT_TRUE(enabled(browser->loadButton));
    Select({"Empty"});
    EXPECT_TRUE(enabled(browser->folderAddButton));
    // These five act on a selected preset, so a folder without rows disables them. Adding and
    // downloading need no row and stay enabled.
    for (YButton* button : {browser->loadButton, browser->presetRenameButton, browser->replaceButton,
                            browser->presetDeleteButton, browser->submitButton})
        EXPECT_FALSE(enabled(button)) << test::BrowserText(button->GetName());
    EXPECT_TRUE(enabled(browser->presetAddButton));
    EXPECT_TRUE(enabled(browser->downloadButton));
}

TEST_F(YPresetBrowserTest, RepeatedNamesAreMadeUniqueAndSavedOnlyInAFlatUnsearchedListing)
{
    struct Case
    {
        Rows names;
        Rows unique;
    };
    // Names are compared ignoring case and accents. A clash appends " A", or moves on a single
    // last letter that stands after a space. In the first case the third name becomes "Pad A",
    // which clashes with "pad A", and so ends as "Pad B". "Lead X" goes on to Y and Z, but the Z
    // of "FZ" is no separate letter, so " A" is appended. An empty name becomes "X". The question
    // mark is how the helper shows the accented letter.
    const Case cases[] = {
        {{"Pad", "pad", "Pad"}, {"Pad", "pad A", "Pad B"}},
        {{"Bass", "bass"}, {"Bass", "bass A"}},
        {{"Lead X", "Lead X", "Lead X"}, {"Lead X", "Lead Y", "Lead Z"}},
        {{"FZ", "FZ"}, {"FZ", "FZ A"}},
        {{"", ""}, {"", "X"}},
        {{"P\xc3\xa9", "pe"}, {"P?", "pe A"}},
    };
    for (const Case& c : cases)
    {
        std::string presets;
        for (const std::string& name : c.names)
            presets += Preset(name.c_str());
        WriteIndex(Folder("F", presets));
        Open();
        // Listing the folder is what triggers the renaming; opening alone lists the root.
        Select({"F"});
        // Read from disk, so the new names must have been saved and not just shown.
        EXPECT_EQ(NamesIn(*ReadIndex()->FindSubItem(YTextRef("Directory"))), c.unique);
    }
}

TEST_F(YPresetBrowserTest, NamesStayAsTheyAreWithAutoOpenOrASearch)
{
    const std::string index = Folder("F", Preset("Pad") + Preset("Pad"));
    WriteIndex(index);
    Open();
    // Switched on before the folder is selected; a flat listing of F would already rename the
    // second "Pad".
    browser->autoOpen = 1;
    Select({"F"});
    EXPECT_EQ(Listed(), (Rows{"Pad", "Pad"}));
    browser->autoOpen = 0;
    // The search is set before F is selected again, for the same reason: no refresh may see F
    // without either auto-open or a search.
    SetSearch("pad");
    Select({"F"});
    EXPECT_EQ(Listed(), (Rows{"Pad", "Pad"}));
    EXPECT_EQ(NamesIn(*ReadIndex()->FindSubItem(YTextRef("Directory"))), (Rows{"Pad", "Pad"}));
}

TEST_F(YPresetBrowserTest, ANameStopsChangingAfterAHundredChanges)
{
    // q, q A .. q Z, q Z A .. q Z Z, ...: the 102nd equal name would need a 101st change.
    std::string presets;
    // The preset at position i needs i changes to become unique, so position 101 would need 101.
    for (int32_t i = 0; i < 102; ++i)
        presets += Preset("q");
    WriteIndex(Folder("F", presets));
    Open();
    Select({"F"});
    const Rows names = NamesIn(*ReadIndex()->FindSubItem(YTextRef("Directory")));
    ASSERT_EQ(names.size(), 102u);
    // Position 26 has used up the letters and reaches "q Z"; the 27th change starts a new one, "q
    // Z A".
    EXPECT_EQ(names[1], "q A");
    EXPECT_EQ(names[26], "q Z");
    EXPECT_EQ(names[27], "q Z A");
    // Position 100 takes 100 changes, three rounds of 26 and 22 more, and ends as "q Z Z Z V".
    // Position 101 stops after the same number of changes and keeps that same name as a duplicate.
    EXPECT_EQ(names[100], names[101]);
    EXPECT_NE(names[99], names[100]);
}

TEST_F(YPresetBrowserTest, TheSortedViewIsStableForCaptionsEqualIgnoringCaseAndAccents)
{
    // Twenty folders start auto-open on, so no name is made unique.
    std::string folders;
    for (int32_t i = 0; i < 20; ++i)
        folders += Folder(("F" + std::to_string(i)).c_str(), "");
    // The index holds "A" before "a" and the accented letter before "E", so the sorted list must
    // show the equal captions in just that order.
    WriteIndex(Preset("b2") + Preset("\xc3\xa9") + Preset("A") + Preset("E") + Preset("a") + folders);
    Open();
    browser->sortedView = 1;
    browser->Actualise();
    EXPECT_EQ(Listed(), (Rows{"A", "a", "b2", "?", "E"}));
}

TEST_F(YPresetBrowserTest, FavouritesOnlyHidesTheOthersAndTheCaptionlessPresetStillCounts)
{
    // The third preset has no name attribute, so it gets no row, yet the folder's caption says 3.
    WriteIndex(Folder("F", Preset("A", "Favourite=\"1\"") + Preset("B") + "<preset info=\"no name\"/>"));
    Open();
    Select({"F"});
    EXPECT_EQ(Listed(), (Rows{"A", "B"}));
    EXPECT_EQ(CaptionOf({"F"}), Count("F", "3"));
    // A favourite is marked by an icon in its row's caption.
    const YCaption* heart = browser->presetList->GetEntries()->GetEntry(0)->caption.Get();
    EXPECT_EQ(heart->imageType, YCaption::kImageStdIcon);
    browser->showFavourites = 1;
    browser->Actualise();
    EXPECT_EQ(Listed(), (Rows{"A"}));
}

// --- Folder captions --------------------------------------------------------------------------

TEST_F(YPresetBrowserTest, FolderCaptionsCountPresetsAtAnyDepthAndMatchesWhileSearching)
{
    // Ten presets in all, with three in the folders that the root does not count: R1, "bass R2"
    // and R3.
    WriteIndex(Preset("Bass one") + Folder("Root", "") +
               Folder("Synth", Preset("Bass two") + Preset("Lead") + Preset("Pad") +
                                   Folder("Deep", Preset("Deep bass") + Preset("Keys"))) +
               Folder("Randomizer", Preset("R1") + Preset("bass R2")) + Folder("Randomizer Multi", Preset("R3")) +
               Folder("Randomizer", Preset("R4")) + Folder("<b>Bold</b>", ""));
    Open();
    // One preset at the root, five below "Synth" and R4 make 7.
    EXPECT_EQ(CaptionOf({}), Count("Root", "7"));
    // An ordinary folder may share the root's caption text; its count is its own, not the root's.
    EXPECT_EQ(CaptionOf({"Root"}), Count("Root", "0"));
    EXPECT_EQ(CaptionOf({"Synth"}), Count("Synth", "5"));
    EXPECT_EQ(CaptionOf({"Synth", "Deep"}), Count("Deep", "2"));
    EXPECT_EQ(CaptionOf({"<b>Bold</b>"}), Count("<b>Bold</b>", "0"));
    SetSearch("bass");
    // "Bass two" and "Deep bass" match, the second one from the sub-folder. The root adds "Bass
    // one" to reach 3.
    EXPECT_EQ(CaptionOf({"Synth"}), Count("Synth", "2 of 5"));
    // The root's numbers leave out the first "Randomizer" and "Randomizer Multi" (the second
    // "Randomizer" counts: R4).
    EXPECT_EQ(CaptionOf({}), Count("Root", "3 of 7"));
    browser->OnClearSearch();
    EXPECT_EQ(CaptionOf({"Synth"}), Count("Synth", "5"));
    // The mark-up took effect: the caption's document is not the escaped text.
    EXPECT_NE(Node({"<b>Bold</b>"})->caption.Get()->formatted, nullptr);
}

TEST_F(YPresetBrowserTest, AFolderNameThatIsNoMarkupIsShownAsText)
{
    // The sign in this name opens no tag. The caption must still end up with a document that has
    // content, or the folder would show a blank row.
    WriteIndex(Folder("a < b", Preset("x")));
    Open();
    const YCaption* caption = Node({"a < b"})->caption.Get();
    ASSERT_NE(caption, nullptr);
    ASSERT_NE(caption->formatted, nullptr);
    EXPECT_FALSE(caption->formatted->IsEmpty());
}


// --- Preset list and navigation -----------------------------------------------------------------

TEST_F(YPresetBrowserTest, PreviousNextAndRandomStepThroughTheListAndLoad)
{
    WriteIndex(Folder("F", Preset("A") + Preset("B") + Preset("C")) + Folder("Empty", "") + Folder("One", Preset("S")));
    Open();
    // With no rows there is nothing to step to, load or mark, so each of these commands has to
    // return quietly. For the random one that also means no modulo by a row count of zero.
    Select({"Empty"});
    browser->OnNextPreset();
    browser->OnPreviousPreset();
    browser->OnRandomPreset();
    browser->OnLoadPreset();
    browser->OnToggleFavourite();
    EXPECT_TRUE(target.loaded.empty());

    Select({"F"});
    struct Step
    {
        int32_t from;
        bool next;
        const char* loads;
    };
    // Stepping wraps at both ends: back from row 0 gives the last preset, C, and on from row 2
    // gives the first, A.
    const Step steps[] = {
        {0, false, "C"},
        {2, true, "A"},
        {1, true, "C"},
        {1, false, "A"},
    };
    for (const Step& step : steps)
    {
        SelectRow(step.from);
        // Cleared for each step, so that the check sees exactly the one load the step causes.
        target.loaded.clear();
        if (step.next)
            browser->OnNextPreset();
        else
            browser->OnPreviousPreset();
        EXPECT_EQ(target.loaded, (Rows{step.loads}));
    }
    // The last step went from row 1 back to A. The path joins folder and preset names with a
    // tilde.
    EXPECT_EQ(test::BrowserText(manager.GetCurrentPreset().path), "F~A");
    EXPECT_EQ(test::BrowserText(manager.GetCurrentPreset().name), "A");

    // Random: the shared generator's next draw, modulo the row count.
    YRandomGenerator::SetState(12345);
    // Repeats the draw by hand: the next state, shifted down by 16 bits, modulo the 3 rows, which
    // gives a row from 0 to 2.
    const uint32_t expected = uint32_t(YRandomGenerator::Step(12345) >> 16) % 3u;
    // Set again directly before the command, so its draw starts from the same state as the
    // calculation.
    YRandomGenerator::SetState(12345);
    target.loaded.clear();
    browser->OnRandomPreset();
    EXPECT_EQ(browser->presetList->GetSelection(), int32_t(expected));
    EXPECT_EQ(target.loaded.size(), 1u);

    Select({"One"});
    target.loaded.clear();
    // With a single row the step wraps onto that same row and still loads it.
    browser->OnPreviousPreset();
    EXPECT_EQ(target.loaded, (Rows{"S"}));
}

TEST_F(YPresetBrowserTest, TheFavouriteToggleWritesTheIndexEachTime)
{
    WriteIndex(Preset("A") + Preset("B"));
    Open();
    SelectRow(1);
    browser->OnToggleFavourite();
    // The last element is B, the preset of row 1. The file is read again after each toggle, so
    // each one must have saved by itself.
    EXPECT_NE(ReadIndex()->GetLastSubItem()->FindAttribute("Favourite"), nullptr);
    EXPECT_EQ(browser->presetList->GetEntries()->GetEntry(1)->caption.Get()->imageType, YCaption::kImageStdIcon);
    browser->OnToggleFavourite();
    // Switching off removes the attribute altogether; it does not stay with another value.
    EXPECT_EQ(ReadIndex()->GetLastSubItem()->FindAttribute("Favourite"), nullptr);
    EXPECT_TRUE(dialogs.said.empty());
}

TEST_F(YPresetBrowserTest, TheInformationFieldShowsTheSelectedPresetsInformation)
{
    WriteIndex(Preset("A", "info=\"first\"") + Preset("B"));
    Open();
    EXPECT_TRUE(browser->infoField->IsReadOnly());
    SelectRow(0);
    browser->OnPresetSelected();
    EXPECT_EQ(browser->infoField->GetText(), "first");
    // B has no information, so the text of A must be cleared and not left standing.
    SelectRow(1);
    browser->OnPresetSelected();
    EXPECT_EQ(browser->infoField->GetText(), "");
}

TEST_F(YPresetBrowserTest, ReorderingMovesTheElementAmongThePresetsBehindTheFolders)
{
    // Folders and presets are mixed in the file, while the list has rows for presets only. Row 2
    // is therefore p3, although it is the fifth child of F.
    WriteIndex(Folder("F", Preset("p1") + Folder("Sub1", "") + Preset("p2") + Folder("Sub2", "") + Preset("p3") +
                               Preset("p4") + Preset("p5")));
    Open();
    Select({"F"});
    // The list has already shown the move of the third row to the first.
    browser->OnPresetMoved(2, 0);
    // The move also gathers the sub-folders in front of the presets, each group otherwise keeping
    // its order.
    const Rows expected{"DSub1", "DSub2", "p3", "p1", "p2", "p4", "p5"};
    EXPECT_EQ(ChildrenOf(*ReadIndex()->FindSubItem(YTextRef("Directory"))), expected);
    EXPECT_EQ(Listed(), (Rows{"p3", "p1", "p2", "p4", "p5"}));
    // Row 9 is past the five rows, so the preset goes to the end: p3, now in row 0, lands behind
    // p5.
    browser->OnPresetMoved(0, 9);
    EXPECT_EQ(ChildrenOf(*ReadIndex()->FindSubItem(YTextRef("Directory"))),
              (Rows{"DSub1", "DSub2", "p1", "p2", "p4", "p5", "p3"}));
}

TEST_F(YPresetBrowserTest, ShowingAPresetSelectsItsFolderAndRow)
{
    WriteIndex(Preset("Top") + Folder("A", Folder("B", Preset("x") + Preset("y"))));
    Open();
    // The way down is the index, folder A, folder B, then B's last child.
    YXMLNode* y = manager.GetIndex().FindSubItem(YTextRef("Directory"))->FindSubItem(YTextRef("Directory"))->GetLastSubItem();
    browser->ShowPreset(y);
    EXPECT_EQ(browser->GetCurrentFolder(), Node({"A", "B"}));
    EXPECT_EQ(browser->presetList->GetSelection(), 1);
    EXPECT_EQ(browser->GetSelectedPreset(), y);
    // An element no longer listed: its folder is selected, the list keeps its row.
    YXMLNode* x = y->GetPrevious();
    // With another element name x no longer counts as a preset, but it still has its parent, from
    // which the folder can be found.
    x->SetName(YTextRef("gone"));
    browser->ShowPreset(x);
    EXPECT_EQ(browser->GetCurrentFolder(), Node({"A", "B"}));
    EXPECT_EQ(browser->presetList->GetSelection(), 0);
}

TEST_F(YPresetBrowserTest, SubmitAndDownloadOnlyRebuildTheTree)
{
    WriteIndex(Folder("A", Preset("x")) + Folder("Empty", ""));
    Open();
    const std::string before = test::DataRootSandbox::Read(IndexFile());
    Select({"Empty"});
    // Marks the present tree so that a rebuild can be told from a mere refresh. The mark also
    // serves the second submit below, as selecting a folder does not rebuild.
    MarkTree();
    // No row is selected in "Empty", so there is nothing to submit and the tree stays.
    browser->OnSubmitPreset();
    EXPECT_FALSE(TreeRebuilt());
    Select({"A"});
    browser->OnSubmitPreset();
    EXPECT_TRUE(TreeRebuilt());
    // A rebuild leaves the root selected instead of the folder chosen before.
    EXPECT_EQ(browser->GetCurrentFolder(), browser->rootNode);
    Select({"A"});
    browser->OnDownloadPresets();
    EXPECT_EQ(browser->GetCurrentFolder(), browser->rootNode);
    // Compares the whole file text, so even a save that changed only the layout would show.
    EXPECT_EQ(test::DataRootSandbox::Read(IndexFile()), before);
    EXPECT_TRUE(dialogs.said.empty());
}

TEST_F(YPresetBrowserTest, EnterAndDoubleClickLoadAndEscapeCloses)
{
    WriteIndex(Preset("A") + Preset("B"));
    Open();
    SelectRow(1);
    // Fires the list's events instead of calling the handler, which also checks that both are
    // connected. Each loads row 1, so B appears twice.
    browser->presetList->onActivate.ExecuteImmediately(YControlNotifyPayload{});
    browser->presetList->onLeftDoubleClick.ExecuteImmediately(YControlClickPayload{});
    EXPECT_EQ(target.loaded, (Rows{"B", "B"}));
    EXPECT_TRUE(browser->HasFlag(control_flags::kCloseOnEscape));
}

// --- Folder tree -----------------------------------------------------------------------------

TEST_F(YPresetBrowserTest, OnlyPresetDragsAreTakenAndADropMovesThePresetToTheEndOfTheFolder)
{
    WriteIndex(Preset("r") + Folder("A", Preset("a1") + Preset("a2")) + Folder("B", ""));
    Open();
    YPresetTree* tree = browser->folderTree;
    ASSERT_GT(tree->rowHeight, 0);
    const int32_t rowA = tree->FindRow(Node({"A"}));
    // One pixel inside the row of A. The rows are root, A and B, so A is row 1 and starts one row
    // height below the top.
    const YPoint onA{tree->clientRect.left + 10, tree->clientRect.top + rowA * tree->rowHeight + 1};
    // Just past the last row but still at the same x, so only the height decides that no folder is
    // hit.
    const YPoint belowRows{onA.x, tree->clientRect.top + tree->GetRowCount() * tree->rowHeight + 2};
    YTreeNode* current = tree->GetCurrent();
    // A drag of another kind is refused and must not move the current row either.
    EXPECT_FALSE(tree->OnDragOver(YString("file"), onA));
    EXPECT_EQ(tree->GetCurrent(), current);
    // The kind is given as "Preset" here and as "preset" further down, and both are accepted, so
    // case does not matter.
    EXPECT_TRUE(tree->OnDragOver(YString("Preset"), onA));
    EXPECT_EQ(tree->GetCurrent(), Node({"A"}));

    // A drop below the rows, and one with nothing selected, change nothing and write nothing.
    const std::string before = test::DataRootSandbox::Read(IndexFile());
    Select({"A"});
    SelectRow(0);
    EXPECT_FALSE(tree->OnDrop(belowRows));
    // "Empty" of presets, B leaves no row selected. The drop on A still reports success, yet
    // nothing moves.
    Select({"B"});
    EXPECT_TRUE(tree->OnDrop(onA));
    EXPECT_EQ(test::DataRootSandbox::Read(IndexFile()), before);

    // Dropping a1 on its own folder's row moves it to the end.
    Select({"A"});
    SelectRow(0);
    // Goes through the general drop entry with the kind of drag, where the calls above used the
    // tree's own handler.
    EXPECT_TRUE(tree->Drop(nullptr, YString("preset"), onA));
    EXPECT_EQ(ChildrenOf(*ReadIndex()->FindSubItem(YTextRef("Directory"))), (Rows{"a2", "a1"}));
    // The list's end of drag puts its folder back and refreshes.
    Select({"B"});
    // Recreates the state after a drag: hovering has moved the tree's current row to B, while the
    // list still belongs to A.
    browser->listedFolder = Node({"A"});
    browser->presetList->DragFinished(tree, YString("preset"), onA, true);
    EXPECT_EQ(tree->GetCurrent(), Node({"A"}));
    EXPECT_EQ(Listed(), (Rows{"a2", "a1"}));
}

TEST_F(YPresetBrowserTest, CloseAllAfterOpenAllShowsTheFirstLevelAndKeepsDeeperStates)
{
    WriteIndex(Folder("A", Folder("A1", Folder("A11", ""))) + Folder("B", Folder("B1", "")) + Preset("p"));
    Open();
    YPresetTree* tree = browser->folderTree;
    browser->OnOpenAll();
    // The rows are the root, A, A1, A11, B and B1.
    EXPECT_EQ(tree->GetRowCount(), 6);
    browser->OnCloseAll();
    EXPECT_EQ(tree->GetRowCount(), 3);
    // Opening A again brings back A11 too, because A1 was still marked open beneath it: 3 rows
    // plus A1 and A11 make 5.
    tree->ToggleOpen(Node({"A"}));
    tree->RebuildRows();
    EXPECT_EQ(tree->GetRowCount(), 5);
    EXPECT_EQ(tree->FindRow(Node({"A", "A1", "A11"})), 3);
    // The switch hands the tree its option.
    browser->autoOpen = 1;
    browser->OnAutoOpen();
    EXPECT_NE(tree->treeFlags & YTreeControl::kOpenPathOnSelect, 0);
}

// --- Failure, state and opening ----------------------------------------------------------------

TEST_F(YPresetBrowserTest, AFailingCommandShowsItsErrorReReadsTheIndexAndRebuildsTheTree)
{
    WriteIndex(Folder("A", Preset("a1") + Preset("a2")));
    Open();
    Select({"A"});
    SelectRow(1);
    // Another instance writes the file: the save re-reads and raises instead of overwriting.
    const std::string outside = Folder("A", Preset("a1") + Preset("a2")) + Folder("Outside", "");
    WriteIndex(outside);
    // Moves the file time an hour ahead, so the change is noticed even if both writes fall within
    // the resolution of the file clock.
    std::filesystem::last_write_time(test::DataRootSandbox::Native(IndexFile()),
                                     std::filesystem::file_time_type::clock::now() + std::chrono::hours(1));
    MarkTree();
    browser->OnToggleFavourite();
    ASSERT_EQ(dialogs.said.size(), 1u);
    // A search from position 0 backwards finds the text only at the start, so this checks the
    // prefix and leaves the rest of the message open.
    EXPECT_EQ(dialogs.said[0].rfind("!Error:", 0), 0u) << dialogs.said[0];
    EXPECT_TRUE(TreeRebuilt());
    EXPECT_NE(Node({"Outside"}), nullptr);
    EXPECT_EQ(browser->GetCurrentFolder(), browser->rootNode);
    // The index in memory was read anew, so the element is looked up again; one taken before the
    // failure could not be relied on. The mark must be missing both here and in the file.
    const YXMLNode* a2 = manager.GetIndex().FindSubItem(YTextRef("Directory"))->GetLastSubItem();
    EXPECT_EQ(a2->FindAttribute("Favourite"), nullptr);
    EXPECT_EQ(ReadIndex()->FindSubItem(YTextRef("Directory"))->GetLastSubItem()->FindAttribute("Favourite"), nullptr);
}

TEST_F(YPresetBrowserTest, ARefreshFromTheTreeWhoseRenamingSaveFailsRecoversLikeACommand)
{
    // The two equal names make the mere listing of A a saving operation, which is what fails here.
    WriteIndex(Folder("A", Preset("Pad") + Preset("Pad")) + Folder("B", ""));
    Open();
    WriteIndex(Folder("A", Preset("Pad") + Preset("Pad")) + Folder("Outside", ""));
    std::filesystem::last_write_time(test::DataRootSandbox::Native(IndexFile()),
                                     std::filesystem::file_time_type::clock::now() + std::chrono::hours(1));
    // The tree's selection event, as a click on "A" posts it.
    browser->folderTree->SelectNode(Node({"A"}));
    browser->folderTree->onSelect.ExecuteImmediately(YControlNotifyPayload{});
    ASSERT_EQ(dialogs.said.size(), 1u);
    EXPECT_EQ(dialogs.said[0].rfind("!Error:", 0), 0u) << dialogs.said[0];
    EXPECT_NE(Node({"Outside"}), nullptr);
    EXPECT_EQ(browser->GetCurrentFolder(), browser->rootNode);
    // The recovery ends at the root, so A is not listed again and its equal names stay as the
    // other writer left them.
    EXPECT_EQ(NamesIn(*ReadIndex()->FindSubItem(YTextRef("Directory"))), (Rows{"Pad", "Pad"}));
}

TEST_F(YPresetBrowserTest, ReopeningRestoresTheFolderThenSelectsTheCurrentPreset)
{
    WriteIndex(Folder("A", Preset("a1") + Preset("a2") + Preset("a3")) + Folder("B", Preset("b1") + Preset("b2")));
    Open();
    Select({"B"});
    SelectRow(1);
    YXMLNode state;
    // Taken with B and its second row selected; both windows opened below are given this same
    // state.
    ASSERT_TRUE(browser->SaveWindowState(state));
    // No current preset: the saved folder and row come back.
    Open();
    browser->LoadWindowState(state);
    EXPECT_EQ(browser->GetCurrentFolder(), Node({"B"}));
    EXPECT_EQ(browser->presetList->GetSelection(), 1);
    // With a current preset, it wins over the saved selection.
    manager.GetCurrentPreset().path = YString("A~a3");
    Open();
    // Opening only notes the preset. Loading the state then selects it and clears the note, so
    // that it is used once.
    EXPECT_EQ(browser->pendingPreset, manager.GetIndex().FindSubItem(YTextRef("Directory"))->GetLastSubItem());
    browser->LoadWindowState(state);
    EXPECT_EQ(browser->pendingPreset, nullptr);
    EXPECT_EQ(browser->GetCurrentFolder(), Node({"A"}));
    EXPECT_EQ(browser->presetList->GetSelection(), 2);
}

TEST_F(YPresetBrowserTest, ThePresetsButtonOpensTheBrowserAndAShownOneClosesAgain)
{
    WriteIndex(Preset("A"));
    manager.SetTarget(&target, YString("BrowserTest"), nullptr, YString());
    YPresetBarButton* presets = CreatePresetBar(manager, window, true, false, false, false);
    // Stands in for a click on the caption item. The button lives just for the duration of the
    // call.
    const auto click = [&] {
        YButton button(window, YString("ItemButton"), YSharedCaption());
        window->OnCaptionItemClick(presets, &button);
    };
    click();
    auto* opened = dynamic_cast<YPresetBrowser*>(manager.GetBrowserWindow());
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->manager, &manager);
    EXPECT_TRUE(opened->IsShownWithSize());
    // Closed with its button (hidden), the next click builds a new window; a shown one closes.
    opened->SetVisible(false);
    click();
    // Fetched again from the manager, because the click may have replaced the window that the
    // earlier pointer refers to.
    auto* again = dynamic_cast<YPresetBrowser*>(manager.GetBrowserWindow());
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->IsShownWithSize());
    click();
    EXPECT_EQ(manager.GetBrowserWindow(), nullptr);
}

} // namespace preset_browser_test
} // namespace corvale
