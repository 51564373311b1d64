/*
 * Checks the functions that edit a preset index in memory, without touching files. Small element
 * trees are built by hand, edited, and then inspected for order, links, attributes and document
 * flags. StoringTarget stands in for the object whose settings are saved: StoreNewPreset and
 * ReplacePresetSettings call it while the root carries the preset mark, and it records what it
 * saw. The mark must be gone again after each of these calls, also after a failed one.
 */
#include "presets/YPresetIndexEdits.h"

#include "core/YException.h"
#include "io/store/YStoreContext.h"
#include "io/xml/YXMLNode.h"
#include "presets/YPresetTarget.h"
#include "support/DataRootSandbox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvale
{
namespace YPresetIndexEditsTest
{

// Stores "Value" = 7 below the preset and notes how it was called and whether the document's
// root carried the preset mark; answers `answer`, or raises when `raise` is set.
class StoringTarget : public YPresetTarget
{
public:
    bool SavePreset(YXMLNode& preset, int32_t index, void*, bool quiet, const YString& name) override
    {
        // The mark is a flag of the document's root, so the walk goes up to the top whatever
        // folder the preset lies in.
        const YXMLNode* top = &preset;
        while (top->GetParent() != nullptr)
            top = top->GetParent();
        marked = (top->DocumentFlags & YStoreContext::kPresetMark) != 0;
        lastIndex = index;
        lastQuiet = quiet;
        lastName = name;
        // Raised after the call has been recorded but before anything is stored.
        if (raise)
            throw YException(YString("Store failed."));
        // Added even when the answer is false, so a refused store leaves a partly filled preset
        // for the caller to take away.
        preset.AddSubItem(YTextRef("Value"))->SetValue(YVariant(int32_t(7)));
        return answer;
    }
    bool answer = true;
    bool raise = false;
    bool marked = false;
    int32_t lastIndex = -1;
    bool lastQuiet = false;
    YString lastName;
};

// The "Name" or "name" of the element's children, joined by ",".
YString ChildNames(const YXMLNode& element)
{
    // Each child is written as its element name, a colon and its text, such as "preset:A". A
    // missing attribute shows as "-", which keeps it apart from an empty one: "Directory:-"
    // against "Directory:".
    YString names;
    for (const YXMLNode* child = element.GetFirstSubItem(); child != nullptr; child = child->GetNext())
    {
        if (child != element.GetFirstSubItem())
            names.Append(",");
        names.Append(child->GetName().GetRef());
        names.Append(":");
        names.Append(child->GetAttributeString(child->GetName() == YString("Directory") ? "Name" : "name",
                                               YString("-"))
                         .GetRef());
    }
    return names;
}

YXMLNode* AddPreset(YXMLNode& parent, const char* name)
{
    YXMLNode* preset = parent.AddSubItem(YTextRef("preset"));
    preset->SetAttribute("name", YVariant(YString(name)));
    return preset;
}

TEST(YPresetIndexEditsTest, NewFoldersKeepTheirTextAndGoLast)
{
    YXMLNode root(YTextRef("Testpresets"));
    AddPreset(root, "A");
    AppendPresetFolder(root, YString("New folder "));
    // The same text twice, each ending in a space: names are neither trimmed nor made unique.
    AppendPresetFolder(root, YString("New folder "));
    YXMLNode& empty = AppendPresetFolder(root, YString());
    EXPECT_EQ(root.GetLastSubItem(), &empty);
    EXPECT_EQ(ChildNames(root), "preset:A,Directory:New folder ,Directory:New folder ,Directory:");
    // An empty name is still written as an attribute and not left out.
    EXPECT_TRUE(empty.HasAttribute("Name"));
}

TEST(YPresetIndexEditsTest, DestroyingAFolderTakesEverythingBelowAndRelinksItsNeighbours)
{
    YXMLNode root(YTextRef("Testpresets"));
    YXMLNode& first = AppendPresetFolder(root, YString("First"));
    YXMLNode& middle = AppendPresetFolder(root, YString("Middle"));
    AddPreset(middle, "M1");
    AddPreset(AppendPresetFolder(middle, YString("Deep")), "D1");
    YXMLNode& last = AppendPresetFolder(root, YString("Last"));

    // Frees the folder with M1, Deep and D1, so the reference to it must not be used afterwards.
    DestroyIndexElement(middle);
    EXPECT_EQ(root.GetSubItemCount(), 2);
    // Both directions are checked, because the neighbours are linked forward and backward.
    EXPECT_EQ(first.GetNext(), &last);
    EXPECT_EQ(last.GetPrevious(), &first);
    EXPECT_EQ(root.CountSubItemsRecursive(YTextRef("preset")), 0);

    // Removing the remaining two must also reset the parent's pointers to its first and last
    // child.
    DestroyIndexElement(first);
    DestroyIndexElement(last);
    EXPECT_EQ(root.GetFirstSubItem(), nullptr);
    EXPECT_EQ(root.GetLastSubItem(), nullptr);
    DestroyIndexElement(root); // a root is left alone
    EXPECT_EQ(root.GetName(), YString("Testpresets"));
}

TEST(YPresetIndexEditsTest, ANewPresetIsStoredUnderThePresetMarkOrTakenAwayAgain)
{
    YXMLNode root(YTextRef("Testpresets"));
    YXMLNode& folder = AppendPresetFolder(root, YString("Pads"));
    AddPreset(folder, "Old");
    StoringTarget target;

    // The name "Old" is already taken in this folder; the new preset is still added behind the
    // existing one.
    YXMLNode* stored = StoreNewPreset(folder, target, 3, nullptr, YString("Old"));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(folder.GetLastSubItem(), stored);
    EXPECT_TRUE(target.marked);
    // The target saw the mark during the call, and it is cleared by the time the call returns.
    EXPECT_EQ((root.DocumentFlags & YStoreContext::kPresetMark), 0);
    EXPECT_EQ(target.lastIndex, 3);
    EXPECT_FALSE(target.lastQuiet);
    EXPECT_EQ(target.lastName, "Old");
    EXPECT_NE(stored->FindSubItem(YTextRef("Value")), nullptr);

    target.answer = false;
    EXPECT_EQ(StoreNewPreset(folder, target, 4, nullptr, YString()), nullptr);
    // Still "Old" and the first stored preset: the element added for the refused store is gone,
    // although the target had already written a value into it.
    EXPECT_EQ(folder.GetSubItemCount(), 2);
    EXPECT_EQ(folder.GetLastSubItem(), stored);

    target.raise = true;
    // The exception reaches the caller, but only after the new element has been removed and the
    // mark cleared.
    EXPECT_THROW(StoreNewPreset(folder, target, 4, nullptr, YString()), YException);
    EXPECT_EQ(folder.GetSubItemCount(), 2);
    EXPECT_EQ((root.DocumentFlags & YStoreContext::kPresetMark), 0);
}

TEST(YPresetIndexEditsTest, ReplaceKeepsTheFavouriteAndWithNamedPresetsTheTexts)
{
    struct Case
    {
        bool named;
        bool favourite;
        const char* expectedName;
        const char* expectedInfo;
    };
    // The third case has no names: its texts are dropped, yet the favourite mark must stay.
    for (const Case& example : {Case{true, true, "Pad", "soft"}, Case{true, false, "Pad", "soft"},
                                Case{false, true, "-", "-"}})
    {
        SCOPED_TRACE(example.named ? "named" : "unnamed");
        YXMLNode root(YTextRef("Testpresets"));
        YXMLNode* preset = AddPreset(root, "Pad");
        preset->SetAttribute("info", YVariant(YString("soft")));
        // Belongs to the old settings and must be gone after the replacement, as must the child
        // added next.
        preset->SetAttribute("ExchangeIndex", YVariant(int32_t(4)));
        preset->AddSubItem(YTextRef("Old"));
        if (example.favourite)
            MarkFavouritePreset(*preset);
        StoringTarget target;
        target.answer = false; // the answer of a quiet store is not used

        ReplacePresetSettings(*preset, target, 9, nullptr, example.named);
        EXPECT_TRUE(target.marked);
        EXPECT_TRUE(target.lastQuiet);
        // A replacement stores quietly and passes no name; a new preset is stored with quiet off
        // and its name given.
        EXPECT_EQ(target.lastName, "");
        EXPECT_EQ((root.DocumentFlags & YStoreContext::kPresetMark), 0);
        EXPECT_EQ(preset->GetName(), YString("preset"));
        // The same element is refilled in its place, so pointers to it and its position in the
        // index stay valid.
        EXPECT_EQ(root.GetFirstSubItem(), preset);
        EXPECT_EQ(preset->FindSubItem(YTextRef("Old")), nullptr);
        EXPECT_NE(preset->FindSubItem(YTextRef("Value")), nullptr);
        EXPECT_FALSE(preset->HasAttribute("ExchangeIndex"));
        EXPECT_EQ(IsFavouritePreset(*preset), example.favourite);
        EXPECT_EQ(preset->GetAttributeString("name", YString("-")), example.expectedName);
        EXPECT_EQ(preset->GetAttributeString("info", YString("-")), example.expectedInfo);
    }
}

TEST(YPresetIndexEditsTest, ReplaceWritesBackEmptyTextsOfANamedPreset)
{
    YXMLNode root(YTextRef("Testpresets"));
    YXMLNode* preset = root.AddSubItem(YTextRef("preset"));
    StoringTarget target;
    // The preset has neither text before the call. With named presets both attributes are written
    // back even when empty, so they exist afterwards.
    ReplacePresetSettings(*preset, target, 0, nullptr, true);
    EXPECT_TRUE(preset->HasAttribute("name"));
    EXPECT_TRUE(preset->HasAttribute("info"));
    EXPECT_FALSE(IsFavouritePreset(*preset));
}

TEST(YPresetIndexEditsTest, RenameKeepsTheInformationWhenTheFieldWasEmptied)
{
    struct Case
    {
        const char* name;
        const char* information;
        const char* expectedInfo;
    };
    // Only the information is protected against an emptied field. In the last case the empty name
    // does replace "Old".
    for (const Case& example : {Case{"New", "changed", "changed"}, Case{"New", "", "old"}, Case{"", "", "old"}})
    {
        YXMLNode root(YTextRef("Testpresets"));
        YXMLNode* preset = AddPreset(root, "Old");
        preset->SetAttribute("info", YVariant(YString("old")));
        RenamePresetElement(*preset, YString(example.name), YString(example.information));
        EXPECT_EQ(preset->GetAttributeString("name", YString("-")), example.name);
        EXPECT_EQ(preset->GetAttributeString("info", YString("-")), example.expectedInfo);
    }
}

TEST(YPresetIndexEditsTest, QuestionsNameThePresetAsPlainTextWithItsLineBreaks)
{
    struct Case
    {
        const char* name;
        bool named;
        const char* action;
        const char* expected;
    };
    // The name is reduced to plain text and then escaped for the question. In the third case the
    // bold tags vanish, "&amp;" is decoded and escaped again, the non-breaking space becomes a
    // plain one, and the unfinished "<x" is kept as the text "&lt;x". Line breaks are the one kind
    // of markup that survives, written as "<br>". Without named presets the question leaves the
    // name out, even though the element has one.
    const Case cases[] = {
        {"Pad", true, "replace", "Are you sure you want to replace the selected preset <cred>Pad</cred> ?"},
        {"Two<br />lines", true, "replace",
         "Are you sure you want to replace the selected preset <cred>Two<br>lines</cred> ?"},
        {"<b>R&amp;B</b>&nbsp;<x", true, "delete",
         "Are you sure you want to delete the selected preset <cred>R&amp;B &lt;x</cred> ?"},
        {"Pad", false, "delete", "Are you sure you want to delete the selected preset?"},
    };
    for (const Case& example : cases)
    {
        YXMLNode preset(YTextRef("preset"));
        preset.SetAttribute("name", YVariant(YString(example.name)));
        EXPECT_EQ(MakePresetQuestion(example.action, preset, example.named), example.expected);
    }
    YXMLNode nameless(YTextRef("preset"));
    // With named presets a missing name leaves the highlighted part empty instead of switching to
    // the wording without a name.
    EXPECT_EQ(MakePresetQuestion("replace", nameless, true),
              "Are you sure you want to replace the selected preset <cred></cred> ?");
    EXPECT_EQ(MakeFolderDeleteQuestion(YString("A<B")),
              "Are you sure you want to delete the selected folder <cred>A&lt;B</cred> including all its presets and "
              "sub-folders?");
}

} // namespace YPresetIndexEditsTest
} // namespace corvale
