/*
 * Tests a preset browser window by writing an index as XML text, opening the browser on it and
 * comparing what it then shows, or the index read back, with expected values. Preset and Folder
 * build the XML, and the class adds readers for captions and child folders on top of the fixture,
 * which supplies the browser, the manager and the window. WriteIndex comes before Open, and Select
 * moves the listing to another folder. A test that sets a browser field such as autoOpen directly
 * follows it with Actualise, Select or a search, so that the listing is rebuilt before it is
 * compared.
 */
#include "YPresetBrowserTestSupport.h"
#include "core/YRandomGenerator.h"
#include "gui/standard/YEdit.h"
#include "gui/text/YFormattedText.h"
#include "gui/standard/YPresetManagerControls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvale
{
namespace preset_browser_test
{

using Rows = std::vector<std::string>;

// Text goes in unescaped, so a name must not contain a double quote. The extra text is raw
// attributes: Preset("A", "Favourite=\"1\"") gives <preset name="A" Favourite="1"/>.
std::string Preset(const char* name, const char* extra = "")
{
    return std::string("<preset name=\"") + name + "\" " + extra + "/>";
}

// The content is nested as it stands, so calls can be put inside one another for deeper folders.
// Folders use the attribute "Name" and presets "name", and the readers below depend on that
// difference.
std::string Folder(const char* name, const std::string& content)
{
    return std::string("<Directory Name=\"") + name + "\">" + content + "</Directory>";
}

// The "name" of every preset element of a folder element, in order.
Rows NamesIn(const YXMLNode& folder)
{
    Rows names;
    // Looks at direct children and does not descend. A preset without a name still adds an entry,
    // so positions match the order of the preset elements.
    for (const YXMLNode* child = folder.GetFirstSubItem(); child != nullptr; child = child->GetNext())
        if (child->GetName() == "preset")
            names.push_back(test::BrowserText(child->GetAttributeString("name", YString())));
    return names;
}

// The element names of a folder element's children ("D" for a folder, the name for a preset).
Rows ChildrenOf(const YXMLNode& folder)
{
    Rows children;
    for (const YXMLNode* child = folder.GetFirstSubItem(); child != nullptr; child = child->GetNext())
        children.push_back(child->GetName() == "Directory"
                               ? "D" + test::BrowserText(child->GetAttributeString("Name", YString()))
                               : test::BrowserText(child->GetAttributeString("name", YString())));
    return children;
}

// Helpers that turn nodes of the open browser into plain strings, so that a failed comparison
// prints readable text.
class YPresetBrowserTest : public test::YPresetBrowserFixture
{
protected:
    // The folder caption's source text of a node.
    std::string CaptionOf(const std::vector<std::string>& path) const
    {
        // A missing node and a node without a caption both give an empty string, so the comparison
        // fails instead of a null pointer being followed.
        const YPresetNode* node = Node(path);
        return node != nullptr && node->caption.Get() != nullptr ? test::BrowserText(node->caption.Get()->text) : "";
    }
    // Builds the expected caption source, with the name unescaped and the tags left open. The
    // count is text so that it can also hold a search result: Count("Synth", "2 of 5") ends in "(2
    // of 5)".
    static std::string Count(const char* name, const char* count)
    {
        return std::string("<p singleline=1>") + name + " <alpha value=120><i>(" + count + ")";
    }
    // Direct children in tree order, so one comparison covers both the sorting and the hidden
    // folders. The cast requires each child to be a YPresetNode.
    std::vector<std::string> ChildNames(const YTreeNode* node) const
    {
        std::vector<std::string> names;
        for (int32_t i = 0; i < node->GetChildCount(); ++i)
            names.push_back(test::BrowserText(static_cast<YPresetNode*>(node->GetChild(i))->name));
        return names;
    }
    // Needs the named form: with an index whose first preset has no name, searchField is null.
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
    // The first preset reached decides, not whether some preset has a name. In the second and
    // third cases B is named but comes after a nameless one, and in the third that one is found by
    // going down into A before moving on to B.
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
        WriteIndex(c.index);
        Open();
        EXPECT_EQ(browser->namedPresets, c.named);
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
    // These checks read the window left open by the last case.
    EXPECT_EQ(test::BrowserText(browser->GetName()), "Presets_BrowserTest");
    EXPECT_EQ(test::BrowserText(Item(browser, "Backup")->help).find("Quenfold") != std::string::npos, true);
}

TEST_F(YPresetBrowserTest, AutoOpenStartsOnFromTwentyFoldersAndShowsOnlyTheFirstLevel)
{
    for (const int32_t folders : {19, 20})
    {
        SCOPED_TRACE(folders);
        // Folder 0 holds the other folders, so one level is closed when auto-open starts on.
        std::string inner;
        // Starts at 1 because "Top" is itself one of the folders: for 19 it holds 18 others, which
        // gives 20 rows with the root, and for 20 the closed tree shows the root and "Top".
        for (int32_t i = 1; i < folders; ++i)
            inner += Folder(("F" + std::to_string(i)).c_str(), "");
        WriteIndex(Folder("Top", inner) + Preset("P"));
        Open();
        browser->folderTree->RebuildRows();
        EXPECT_EQ(browser->autoOpen != 0, folders == 20);
        // The root and "Top", and with the tree open every inner folder.
        EXPECT_EQ(browser->folderTree->GetRowCount(), folders == 20 ? 2 : folders + 1);
    }
}

TEST_F(YPresetBrowserTest, FoldersAreSortedByNameAndRandomizerFoldersHiddenAtAnyDepth)
{
    // "a" is expected before "B", which a plain byte order would not give. The lower-case
    // "randomizer multi" one level down checks that hiding ignores case, and "Inner" disappears
    // with its parent.
    WriteIndex(Folder("B", "") + Folder("a", Folder("randomizer multi", Folder("Inner", "")) + Folder("z", "")) +
               Folder("C", "") + Folder("Randomizer", ""));
    Open();
    EXPECT_EQ(ChildNames(browser->rootNode), (std::vector<std::string>{"a", "B", "C"}));
    EXPECT_EQ(ChildNames(Node({"a"})), (std::vector<std::string>{"z"}));
    EXPECT_EQ(Node({"a"})->element->GetAttributeString("Name", YString()), "a");
    // Compares addresses: the root node refers to the manager's own index element, not to a copy.
    EXPECT_EQ(browser->rootNode->element, &manager.GetIndex());
}

TEST_F(YPresetBrowserTest, AFolderWithoutNameFailsTheOpeningWithItsMessageAndLeavesNoWindow)
{
    // "A" itself is valid, so the error comes from a nested folder.
    WriteIndex(Folder("A", "<Directory/>"));
    manager.SetTarget(&target, YString("BrowserTest"), nullptr, YString());
    OpenPresetBrowserWindow(manager, window, false);
    EXPECT_EQ(manager.GetBrowserWindow(), nullptr);
    // Stops the test here if nothing was said, since the next line reads the first message.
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
    EXPECT_EQ(Listed(), (Rows{"Root pad"}));
    Select({"Synth"});
    EXPECT_EQ(Listed(), (Rows{"Warm pad", "Bass"}));
    EXPECT_NE(browser->presetList->boxFlags & YListBox::kItemMovable, 0);

    // Auto-open: the sub-tree below a folder (not below the root), not reorderable with sub-folders.
    browser->autoOpen = 1;
    browser->Actualise();
    // "Cold lead" stands between the other two because the sub-tree is listed in document order,
    // going into "Deep" where it occurs.
    EXPECT_EQ(Listed(), (Rows{"Warm pad", "Cold lead", "Bass"}));
    EXPECT_EQ(browser->presetList->boxFlags & YListBox::kItemMovable, 0);
    // "Deep" has no sub-folders, so its list can be reordered even with auto-open on.
    Select({"Synth", "Deep"});
    EXPECT_NE(browser->presetList->boxFlags & YListBox::kItemMovable, 0);
    Select({});
    EXPECT_EQ(Listed(), (Rows{"Root pad"}));

    // A search always searches the whole sub-tree, the root's too: name and information.
    browser->autoOpen = 0;
    // "Cold lead" has "warm" in its information but no "pad", and "Root pad" has no "warm", so
    // neither is listed.
    SetSearch("warm pad");
    EXPECT_EQ(Listed(), (Rows{"Warm pad"}));
    // The bar means either word. "Cold lead" now matches through its information, while "Bass" has
    // neither word.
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
    Select({"online exchange"});
    EXPECT_FALSE(enabled(browser->folderAddButton));
    EXPECT_FALSE(enabled(browser->importButton));
    EXPECT_TRUE(enabled(browser->exportButton));
    EXPECT_TRUE(enabled(browser->folderRenameButton));
    EXPECT_TRUE(enabled(browser->folderDeleteButton));
    EXPECT_TRUE(enabled(browser->loadButton));
    // An empty folder has no row to act on, so the commands that work on a preset are off, while
    // adding and downloading stay on.
    Select({"Empty"});
    EXPECT_TRUE(enabled(browser->folderAddButton));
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
    // Names are compared ignoring case and accents, and the later one changes but keeps its own
    // spelling. The third "Pad" first becomes "Pad A", which clashes with "pad A", and so ends as
    // "Pad B". A single last letter after a space moves on, as from "Lead X" to "Lead Y", but the
    // Z of "FZ" has no space before it, so " A" is added.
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
        // Opening lists the root, so the names in F are made unique once F is selected.
        Select({"F"});
        EXPECT_EQ(NamesIn(*ReadIndex()->FindSubItem(YTextRef("Directory"))), c.unique);
    }
}

TEST_F(YPresetBrowserTest, NamesStayAsTheyAreWithAutoOpenOrASearch)
{
    const std::string index = Folder("F", Preset("Pad") + Preset("Pad"));
    WriteIndex(index);
    Open();
    browser->autoOpen = 1;
    Select({"F"});
    EXPECT_EQ(Listed(), (Rows{"Pad", "Pad"}));
    browser->autoOpen = 0;
    // The search must be set straight after auto-open is cleared. A refresh between the two would
    // list F flat and unsearched, and the second "Pad" would be renamed.
    SetSearch("pad");
    Select({"F"});
    EXPECT_EQ(Listed(), (Rows{"Pad", "Pad"}));
    EXPECT_EQ(NamesIn(*ReadIndex()->FindSubItem(YTextRef("Directory"))), (Rows{"Pad", "Pad"}));
}

TEST_F(YPresetBrowserTest, ANameStopsChangingAfterAHundredChanges)
{
    // q, q A .. q Z, q Z A .. q Z Z, ...: the 102nd equal name would need a 101st change.
    std::string presets;
    for (int32_t i = 0; i < 102; ++i)
        presets += Preset("q");
    WriteIndex(Folder("F", presets));
    Open();
    Select({"F"});
    // NamesIn copies the strings, so the names do not depend on how long the index that was read
    // stays alive.
    const Rows names = NamesIn(*ReadIndex()->FindSubItem(YTextRef("Directory")));
    ASSERT_EQ(names.size(), 102u);
    EXPECT_EQ(names[1], "q A");
    // Entry 0 keeps "q", so entry n has gone through n changes: 26 of them reach Z, and the next
    // adds a new letter after it.
    EXPECT_EQ(names[26], "q Z");
    EXPECT_EQ(names[27], "q Z A");
    // Entry 100 uses exactly a hundred changes. Entry 101 stops after as many and so keeps the
    // same name.
    EXPECT_EQ(names[100], names[101]);
    EXPECT_NE(names[99], names[100]);
}

TEST_F(YPresetBrowserTest, TheSortedViewIsStableForCaptionsEqualIgnoringCaseAndAccents)
{
    // Twenty folders start auto-open on, so no name is made unique.
    std::string folders;
    for (int32_t i = 0; i < 20; ++i)
        folders += Folder(("F" + std::to_string(i)).c_str(), "");
    WriteIndex(Preset("b2") + Preset("\xc3\xa9") + Preset("A") + Preset("E") + Preset("a") + folders);
    Open();
    browser->sortedView = 1;
    browser->Actualise();
    // "A" stays before "a", and the accented e, read back as "?", before "E", as in the index.
    // With auto-open off, "a" would have been renamed for clashing with "A".
    EXPECT_EQ(Listed(), (Rows{"A", "a", "b2", "?", "E"}));
}

TEST_F(YPresetBrowserTest, FavouritesOnlyHidesTheOthersAndTheCaptionlessPresetStillCounts)
{
    WriteIndex(Folder("F", Preset("A", "Favourite=\"1\"") + Preset("B") + "<preset info=\"no name\"/>"));
    Open();
    Select({"F"});
    EXPECT_EQ(Listed(), (Rows{"A", "B"}));
    // Three preset elements are counted although two rows are listed.
    EXPECT_EQ(CaptionOf({"F"}), Count("F", "3"));
    const YCaption* heart = browser->presetList->GetEntries()->GetEntry(0)->caption.Get();
    EXPECT_EQ(heart->imageType, YCaption::kImageStdIcon);
    browser->showFavourites = 1;
    browser->Actualise();
    EXPECT_EQ(Listed(), (Rows{"A"}));
}

// --- Folder captions --------------------------------------------------------------------------

TEST_F(YPresetBrowserTest, FolderCaptionsCountPresetsAtAnyDepthAndMatchesWhileSearching)
{
    // The root's 7 are "Bass one", the five in "Synth" with "Deep", and R4. The folder called
    // "Root" is an ordinary child, reached by the path {"Root"}, while the empty path means the
    // root node.
    WriteIndex(Preset("Bass one") + Folder("Root", "") +
               Folder("Synth", Preset("Bass two") + Preset("Lead") + Preset("Pad") +
                                   Folder("Deep", Preset("Deep bass") + Preset("Keys"))) +
               Folder("Randomizer", Preset("R1") + Preset("bass R2")) + Folder("Randomizer Multi", Preset("R3")) +
               Folder("Randomizer", Preset("R4")) + Folder("<b>Bold</b>", ""));
    Open();
    EXPECT_EQ(CaptionOf({}), Count("Root", "7"));
    EXPECT_EQ(CaptionOf({"Root"}), Count("Root", "0"));
    EXPECT_EQ(CaptionOf({"Synth"}), Count("Synth", "5"));
    EXPECT_EQ(CaptionOf({"Synth", "Deep"}), Count("Deep", "2"));
    EXPECT_EQ(CaptionOf({"<b>Bold</b>"}), Count("<b>Bold</b>", "0"));
    SetSearch("bass");
    // The two matches are "Bass two" and "Deep bass", so a match in a sub-folder counts for its
    // parent.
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
    // The "<" here opens no tag, so the name cannot be read as mark-up. The caption must still get
    // a document with content instead of an empty one.
    WriteIndex(Folder("a < b", Preset("x")));
    Open();
    const YCaption* caption = Node({"a < b"})->caption.Get();
    ASSERT_NE(caption, nullptr);
    ASSERT_NE(caption->formatted, nullptr);
    EXPECT_FALSE(caption->formatted->IsEmpty());
}

} // namespace preset_browser_test
} // namespace corvale
