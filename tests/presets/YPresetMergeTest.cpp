/*
 * Checks how YPresetManager joins preset trees and exchanges them as bundle files. The merge tests
 * build small source and destination trees in memory, merge them in one of the three modes and
 * compare names, payloads and marks, or the whole tree as bytes where nothing may change. The
 * bundle tests write part of an index to a compressed file, read it back and import it into a
 * folder, which adds to the contents or replaces them. Failures are compared by their message,
 * together with a check that the destination or the old file is as it was.
 */
#include "core/YException.h"
#include "io/xml/YDocumentSettings.h"
#include "io/streams/YFileStream.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLNode.h"
#include "io/streams/YZlibStream.h"
#include "presets/YPresetManager.h"
#include "support/DataRootSandbox.h"
#include "support/PresetIndexTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace corvale
{
namespace YPresetMergeTest
{

using test::AddIndexFolder;
using test::AddIndexPreset;
using test::ChildTexts;

// A packed preset: its settings as the compressed payload.
YXMLNode* AddPackedPreset(YXMLNode& parent, const char* name, const char* info, const std::string& payload)
{
    // The payload is plain text and not really compressed. That is enough for a merge, which
    // carries the bytes over without unpacking them, and it keeps them easy to compare.
    YXMLNode* preset = AddIndexPreset(parent, name, info);
    preset->SetAttribute("compressed", YVariant(int8_t(1)));
    preset->SetValueData(payload.data(), int64_t(payload.size()), false);
    return preset;
}

// Lists the direct children only; presets inside subfolders need a call on that folder.
std::vector<std::string> PresetNames(const YXMLNode& folder) { return ChildTexts(folder, "preset", "name"); }
std::vector<std::string> FolderNames(const YXMLNode& folder) { return ChildTexts(folder, "Directory", "Name"); }

std::string Payload(const YXMLNode& preset)
{
    YMemoryStream bytes;
    preset.CopyValueToStream(bytes, false);
    return std::string(reinterpret_cast<const char*>(bytes.GetData()), size_t(bytes.GetSize()));
}

// The whole tree as bytes, to tell whether anything changed.
std::string TreeBytes(const YXMLNode& root)
{
    YMemoryStream bytes;
    YXMLNode::SaveYBX(root, bytes, false);
    return std::string(reinterpret_cast<const char*>(bytes.GetData()), size_t(bytes.GetSize()));
}

// Returns the message so that a test can compare it directly; a call that does not throw gives a
// text no real message equals, and the comparison fails visibly.
std::string Message(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const YException& error)
    {
        return test::DataRootSandbox::Native(error.GetMessage()).string();
    }
    return "<no exception>";
}

TEST(YPresetMergeTest, ReplaceModeTakesTheSettingsAndKeepsNameInformationAndMarks)
{
    YXMLNode destination("Testpresets");
    YXMLNode* warm = AddPackedPreset(destination, "Warm", "mine", "old settings");
    warm->SetAttribute("Favourite", YVariant(int8_t(1)));
    YXMLNode* plain = AddIndexPreset(destination, "Cold", "plain info");
    plain->AddSubItem(YTextRef("Band"))->SetAttribute("Q", YVariant(0.5));

    YXMLNode source("Testpresets");
    AddPackedPreset(source, "warm", "theirs", "new settings");
    YXMLNode* cold = AddIndexPreset(source, "COLD");
    cold->SetAttribute("Gain", YVariant(int32_t(3)));
    AddIndexPreset(source, "Fresh");

    // Warm and COLD find their partners without regard to case and Fresh is added, so three source
    // presets count.
    EXPECT_EQ(YPresetManager::MergePresetTree(destination, source, 0, YPresetManager::kMergeReplace, false), 3);
    // The packed source leaves the name Warm alone, while the plain one brings its own spelling,
    // COLD.
    EXPECT_EQ(PresetNames(destination), (std::vector<std::string>{"Warm", "COLD", "Fresh"}));
    EXPECT_EQ(Payload(*warm), "new settings");
    EXPECT_EQ(warm->GetAttributeString("info", YString()), "mine");
    EXPECT_NE(warm->FindAttribute("Favourite"), nullptr);
    ASSERT_NE(warm->FindAttribute("ExchangeIndex"), nullptr);
    // A mark set on a merged preset is a number, unlike the text that presets of a wholly copied
    // folder get.
    EXPECT_EQ(warm->FindAttribute("ExchangeIndex")->GetValue().GetType(), YVariantType::Int32);
    EXPECT_EQ(warm->FindAttribute("ExchangeIndex")->GetValue().GetInt(), 0);
    // A plain source preset replaces the whole element: its settings children and its info go.
    EXPECT_EQ(plain->GetSubItemCount(), 0);
    EXPECT_EQ(plain->FindAttribute("info"), nullptr);
    EXPECT_EQ(plain->GetAttributeString("Gain", YString()), "3");
    EXPECT_EQ(destination.GetLastSubItem()->GetAttributeString("ExchangeIndex", YString()), "0");

    // Without an exchange index nothing is marked.
    YXMLNode unmarked("Testpresets");
    AddIndexPreset(unmarked, "Warm");
    // The source is used a second time, so merging copies from it and does not empty it. An index
    // of -1 means no mark.
    EXPECT_EQ(YPresetManager::MergePresetTree(unmarked, source, -1, YPresetManager::kMergeReplace, false), 3);
    EXPECT_EQ(unmarked.GetFirstSubItem()->FindAttribute("ExchangeIndex"), nullptr);

    // Of two destination presets sharing a name, one takes the settings and the other stays.
    YXMLNode twice("Testpresets");
    AddPackedPreset(twice, "Warm", "one", "first");
    AddPackedPreset(twice, "Warm", "two", "second");
    YXMLNode single("Testpresets");
    AddPackedPreset(single, "Warm", nullptr, "new settings");
    EXPECT_EQ(YPresetManager::MergePresetTree(twice, single, 0, YPresetManager::kMergeReplace, false), 1);
    ASSERT_EQ(twice.GetSubItemCount(), 2);
    const std::string first = Payload(*twice.GetFirstSubItem());
    const std::string second = Payload(*twice.GetLastSubItem());
    // Exactly one of the two must hold the new bytes; which one is deliberately left open, so code
    // must not rely on the first or the last being chosen.
    EXPECT_TRUE((first == "new settings") != (second == "new settings")) << first << " / " << second;
}

TEST(YPresetMergeTest, KeepModeLeavesExistingKeysAndAddModeAddsEverything)
{
    YXMLNode source("Testpresets");
    AddIndexPreset(source, "Pad", "theirs");
    AddIndexPreset(source, "Pad", "theirs too");
    AddIndexPreset(source, "Lead");

    YXMLNode kept("Testpresets");
    AddIndexPreset(kept, "pad", "mine");
    const std::string before = TreeBytes(*kept.GetFirstSubItem());
    // Both Pad presets meet the existing "pad" and are passed over, which leaves only Lead to
    // count.
    EXPECT_EQ(YPresetManager::MergePresetTree(kept, source, 0, YPresetManager::kMergeKeep, false), 1);
    EXPECT_EQ(PresetNames(kept), (std::vector<std::string>{"pad", "Lead"}));
    // Compared as bytes: a preset that is kept gets neither the source's information nor an
    // exchange mark, although an index was given.
    EXPECT_EQ(TreeBytes(*kept.GetFirstSubItem()), before);

    YXMLNode added("Testpresets");
    AddIndexPreset(added, "Pad", "mine");
    // Add mode looks for no partners, so all three go in behind the existing one, duplicates
    // included.
    EXPECT_EQ(YPresetManager::MergePresetTree(added, source, -1, YPresetManager::kMergeAdd, false), 3);
    EXPECT_EQ(PresetNames(added), (std::vector<std::string>{"Pad", "Pad", "Pad", "Lead"}));
    EXPECT_EQ(added.GetFirstSubItem()->GetAttributeString("info", YString()), "mine");
}

TEST(YPresetMergeTest, NamelessPresetsAreKeyedByTheirContent)
{
    YXMLNode packed("preset");
    packed.SetAttribute("compressed", YVariant(int8_t(1)));
    const std::string bytes = "xyz";
    packed.SetValueData(bytes.data(), 3, false);
    // The key of a packed preset is a dollar sign followed by its payload in Base64; the three
    // bytes "xyz" give the four characters "eHl6". The merge key falls back to this when there is
    // no name.
    EXPECT_EQ(YPresetManager::GetPresetContentKey(packed), "$eHl6");
    EXPECT_EQ(YPresetManager::GetPresetMergeKey(packed), "$eHl6");

    YXMLNode plain("preset");
    plain.SetAttribute("Gain", YVariant(int32_t(3)));
    plain.SetAttribute("exchangeindex", YVariant(int32_t(4)));
    plain.SetAttribute("Mode", YVariant(YString("Hall")));
    // A plain preset is keyed by its attributes in their order. The exchange mark is left out,
    // whatever its case, since it says nothing about the settings.
    EXPECT_EQ(YPresetManager::GetPresetContentKey(plain), "Gain=3;Mode=Hall;");

    // Two nameless presets of equal settings are one key: replace mode keeps one.
    YXMLNode destination("Testpresets");
    AddIndexPreset(destination, nullptr)->SetAttribute("Gain", YVariant(int32_t(3)));
    YXMLNode source("Testpresets");
    // The value is text here and a number in the destination, but both print as "3" and so give
    // the same key.
    AddIndexPreset(source, nullptr)->SetAttribute("Gain", YVariant(YString("3")));
    AddIndexPreset(source, nullptr)->SetAttribute("Gain", YVariant(int32_t(4)));
    // Gain=3 takes the place of its equal and Gain=4 is added, so two are counted and two remain.
    EXPECT_EQ(YPresetManager::MergePresetTree(destination, source, 0, YPresetManager::kMergeReplace, false), 2);
    EXPECT_EQ(destination.GetSubItemCount(), 2);
}

TEST(YPresetMergeTest, PresetsWithoutNamesOrFoldersWithoutNamesFailInEveryMode)
{
    // Add mode compares no keys, yet it must refuse the same input as the other two.
    for (const int32_t mode : {YPresetManager::kMergeKeep, YPresetManager::kMergeReplace, YPresetManager::kMergeAdd})
    {
        SCOPED_TRACE(mode);
        YXMLNode destination("Testpresets");
        AddIndexPreset(destination, "Mine");
        YXMLNode source("Testpresets");
        AddIndexPreset(source, "First");
        // With neither a name nor an attribute the content key has nothing to build on; a child
        // element alone does not provide one.
        AddIndexPreset(source, nullptr)->AddSubItem(YTextRef("Band"));
        EXPECT_EQ(Message([&] { YPresetManager::MergePresetTree(destination, source, 0, mode, false); }),
                  "Cannot merge presets without names.");
        // What came before the failure stays merged; the whole form leaves the destination alone.
        EXPECT_EQ(PresetNames(destination), (std::vector<std::string>{"Mine", "First"}));
        YXMLNode whole("Testpresets");
        AddIndexPreset(whole, "Mine");
        const std::string before = TreeBytes(whole);
        // The same source, but all or nothing: not even First may remain after the error.
        EXPECT_EQ(Message([&] { YPresetManager::MergePresetTreeWhole(whole, source, 0, mode, false); }),
                  "Cannot merge presets without names.");
        EXPECT_EQ(TreeBytes(whole), before);

        YXMLNode folders("Testpresets");
        AddIndexFolder(folders, "Bass");
        YXMLNode nameless("Testpresets");
        AddIndexFolder(nameless, nullptr);
        EXPECT_EQ(Message([&] { YPresetManager::MergePresetTree(folders, nameless, 0, mode, false); }),
                  "Could not find required attribute (Name).");
    }
}

TEST(YPresetMergeTest, FoldersMergeByNameOrAreCopiedWholeWithTheirPresetsMarked)
{
    YXMLNode destination("Testpresets");
    YXMLNode* bass = AddIndexFolder(destination, "bass");
    AddIndexPreset(*bass, "Deep");

    YXMLNode source("Testpresets");
    YXMLNode* upper = AddIndexFolder(source, "BASS");
    AddIndexPreset(*upper, "Sub");
    YXMLNode* pads = AddIndexFolder(source, "Pads");
    AddIndexPreset(*pads, "Wide");
    AddIndexPreset(*pads, "Airy");
    AddIndexPreset(*AddIndexFolder(*pads, "Dark"), "Low");

    // Sub goes into the existing folder, and Wide, Airy and Low arrive with the copied one. The
    // count is of presets, not folders.
    EXPECT_EQ(YPresetManager::MergePresetTree(destination, source, 5, YPresetManager::kMergeReplace, false), 4);
    EXPECT_EQ(FolderNames(destination), (std::vector<std::string>{"bass", "Pads"}));
    // The folders match without regard to case, and the destination keeps its own spelling and its
    // own presets.
    EXPECT_EQ(PresetNames(*bass), (std::vector<std::string>{"Deep", "Sub"}));
    EXPECT_EQ(bass->GetLastSubItem()->FindAttribute("ExchangeIndex")->GetValue().GetInt(), 5);
    // A copied folder's presets carry the mark as text, at every depth.
    YXMLNode* copy = destination.GetLastSubItem();
    std::vector<std::string> marks;
    YXMLTreeIterator walk(*copy);
    while (walk.Next())
    {
        const YXMLAttribute* mark = walk.GetCurrent()->FindAttribute("ExchangeIndex");
        // The type is checked too, so a mark stored as a number would be missing from the list.
        if (walk.GetCurrent()->GetName() == "preset" && mark != nullptr && mark->GetValue().GetType() == YVariantType::String)
            marks.push_back(test::DataRootSandbox::Native(mark->GetValue().GetString()).string());
    }
    EXPECT_EQ(marks, (std::vector<std::string>{"5", "5", "5"}));

    YXMLNode unmarked("Testpresets");
    EXPECT_EQ(YPresetManager::MergePresetTree(unmarked, source, -1, YPresetManager::kMergeAdd, false), 4);
    // The last folder is Pads and its first child is Wide, so this covers a preset that came with
    // a whole copied folder.
    EXPECT_EQ(unmarked.GetLastSubItem()->GetFirstSubItem()->FindAttribute("ExchangeIndex"), nullptr);
}

TEST(YPresetMergeTest, CategoriesRenameSourceFoldersBeforeTheyAreMatched)
{
    // The names are matched by parts and without regard to case: "Alligator" contains "gator", and
    // "DRUMLOOPS" gives Drums. "Keys & Pads" comes out as Pad, so the order of the rules decides
    // when two could fit. A name that fits none, such as Misc, is returned unchanged.
    const struct
    {
        const char* name;
        const char* category;
    } cases[] = {
        {"Synth Bass", "Bass"}, {"Arpeggios", "Arp"}, {"Keys & Pads", "Pad"}, {"SFX", "FX"},
        {"Drone Textures", "Drones"}, {"Percussion", "Percussive"}, {"Misc", "Misc"}, {"DRUMLOOPS", "Drums"},
        {"Sound Effects", "FX"}, {"Strings", "Strings"}, {"Alligator", "Gator"},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(YPresetManager::GetPresetCategory(YString(entry.name)), entry.category) << entry.name;

    // Bass 1 and Bass 2 both become Bass and, the folder map being the destination's as it was,
    // both are copied whole.
    YXMLNode destination("Testpresets");
    YXMLNode* pad = AddIndexFolder(destination, "Pad");
    YXMLNode source("Testpresets");
    AddIndexPreset(*AddIndexFolder(source, "Bass 1"), "One");
    AddIndexPreset(*AddIndexFolder(source, "Bass 2"), "Two");
    AddIndexPreset(*AddIndexFolder(source, "Soft Pads"), "Three");
    EXPECT_EQ(YPresetManager::MergePresetTree(destination, source, -1, YPresetManager::kMergeAdd, true), 3);
    EXPECT_EQ(FolderNames(destination), (std::vector<std::string>{"Pad", "Bass", "Bass"}));
    // Soft Pads became Pad before the folders were matched, so its preset lands in the existing
    // folder.
    EXPECT_EQ(PresetNames(*pad), (std::vector<std::string>{"Three"}));
    // The renaming is done in the source tree itself, which the caller must expect to find
    // changed.
    EXPECT_EQ(FolderNames(source), (std::vector<std::string>{"Bass", "Bass", "Pad"}));
}

class YPresetBundleTest : public testing::Test
{
protected:
    YPresetBundleTest()
    {
        // Bass holds three presets, Deep, Punch and Sub, and the whole index five. The name Deep
        // is used for a preset and for a folder in each branch, so mixing up the two kinds or the
        // two folders would show.
        bass = AddIndexFolder(index, "Bass");
        AddIndexPreset(*bass, "Deep", "low end");
        AddIndexPreset(*bass, "Punch");
        AddIndexPreset(*AddIndexFolder(*bass, "Deep"), "Sub");
        synth = AddIndexFolder(index, "Synth");
        AddIndexPreset(*synth, "Saw");
        AddIndexPreset(*AddIndexFolder(*synth, "Deep"), "Old");
    }
    // The switch is global, and a test that stops at a failed assertion would otherwise leave it
    // on.
    ~YPresetBundleTest() override { SetYBXDisabled(false); }

    YString BundlePath(const char* name) const
    {
        return YString((sandbox.root / name).string().c_str());
    }

    test::DataRootSandbox sandbox{"presetbundle"};
    YXMLNode index{"Testpresets"};
    YXMLNode* bass = nullptr;
    YXMLNode* synth = nullptr;
};

TEST_F(YPresetBundleTest, AddPutsTheFolderContentsIntoTheTargetAndMergesSubFoldersByName)
{
    for (const bool text : {false, true})
    {
        SCOPED_TRACE(text);
        SetYBXDisabled(text);
        const YString path = BundlePath("bass.ypresets");
        // Only the writing runs under the switch. Reading below happens with YBX allowed and must
        // recognise both forms by itself.
        YPresetManager::WritePresetBundle(*bass, path);
        SetYBXDisabled(false);
        // The file is a zlib stream holding the document in YBX or as XML text.
        YFileStream file(path, YFileStream::kRead);
        YZlibStream inflater;
        inflater.Init(&file, false, YZlibStream::kBestQuality);
        char head[5] = {};
        ASSERT_EQ(inflater.Read(head, 5), 5);
        // The length is given because the YBX head starts with a zero byte, at which a plain C
        // string would already end.
        EXPECT_EQ(std::string(head, 4), text ? std::string("<?xm") : std::string("\0YBX", 4));
        inflater.Terminate();
        file.Close();

        YXMLNode target("Testpresets");
        YXMLNode* folder = AddIndexFolder(target, "Synth");
        AddIndexPreset(*folder, "Deep");
        // The first round creates the subfolder Deep and the second finds it there, so one folder
        // ends up with two Sub presets.
        for (int round = 0; round < 2; ++round)
        {
            YXMLNode bundle;
            YPresetManager::ReadPresetBundle(path, bundle);
            // Adding does not look for duplicates: Deep, Punch and Sub count as 3 in both rounds.
            // The folder named Bass is not created, only its contents are put in.
            EXPECT_EQ(YPresetManager::ImportPresetBundle(*folder, bundle, false), 3);
        }
        EXPECT_EQ(PresetNames(*folder), (std::vector<std::string>{"Deep", "Deep", "Punch", "Deep", "Punch"}));
        EXPECT_EQ(FolderNames(*folder), (std::vector<std::string>{"Deep"}));
        EXPECT_EQ(PresetNames(*folder->FindSubItem("Directory")), (std::vector<std::string>{"Sub", "Sub"}));
        // An import is no exchange download, so its presets carry no mark.
        EXPECT_EQ(folder->FindSubItem("Directory")->FindSubItem("preset")->FindAttribute("ExchangeIndex"), nullptr);
    }
}

TEST_F(YPresetBundleTest, ReplaceEmptiesTheFolderAndCountsPresetsAtEveryDepth)
{
    const YString path = BundlePath("root.ypresets");
    YPresetManager::WritePresetBundle(index, path);
    YXMLNode bundle;
    YPresetManager::ReadPresetBundle(path, bundle);
    EXPECT_EQ(bundle.GetName(), "Testpresets");

    // The root takes the whole index; the folder itself is not created again and keeps its name.
    YXMLNode target("Otherpresets");
    AddIndexPreset(*AddIndexFolder(target, "Gone"), "Lost");
    AddIndexPreset(target, "Top");
    // Counts what came in, Deep, Punch, Sub, Saw and Old, and not the two presets that were thrown
    // out.
    EXPECT_EQ(YPresetManager::ImportPresetBundle(target, bundle, true), 5);
    EXPECT_EQ(target.GetName(), "Otherpresets");
    EXPECT_EQ(FolderNames(target), (std::vector<std::string>{"Bass", "Synth"}));
    EXPECT_TRUE(PresetNames(target).empty());

    YXMLNode* folder = target.FindSubItem("Directory");
    // The bundle is used again, so the first import left it complete. This time the contents go
    // one level down, into the Bass folder that import created.
    EXPECT_EQ(YPresetManager::ImportPresetBundle(*folder, bundle, true), 5);
    EXPECT_EQ(FolderNames(*folder), (std::vector<std::string>{"Bass", "Synth"}));
    EXPECT_EQ(folder->GetAttributeString("Name", YString()), "Bass");
}

TEST_F(YPresetBundleTest, AFolderWithoutNameAnywhereRefusesTheImportBeforeAnythingChanges)
{
    YXMLNode bundle("Testpresets");
    AddIndexPreset(bundle, "New");
    // The nameless folder lies below a valid one, so checking the top level alone would miss it.
    AddIndexFolder(*AddIndexFolder(bundle, "Fine"), nullptr);
    // A nameless preset with settings passes a replace but fails an add, which changes nothing.
    YXMLNode unnamed("Testpresets");
    AddIndexPreset(unnamed, "First");
    AddIndexPreset(unnamed, nullptr)->AddSubItem(YTextRef("Band"));

    const std::string before = TreeBytes(index);
    for (const bool replace : {false, true})
    {
        EXPECT_EQ(Message([&] { YPresetManager::ImportPresetBundle(*synth, bundle, replace); }),
                  "Could not find required attribute (Name).");
        // The whole index is compared, not just the folder imported into. With replace set this
        // also shows that the folder was not emptied before the check.
        EXPECT_EQ(TreeBytes(index), before);
    }
    // First would have been merged before the error came up, so an add must work on a copy or undo
    // what it did.
    EXPECT_EQ(Message([&] { YPresetManager::ImportPresetBundle(*synth, unnamed, false); }),
              "Cannot merge presets without names.");
    EXPECT_EQ(TreeBytes(index), before);
}

TEST_F(YPresetBundleTest, InformationTextGoesInFrontOfEveryPresetsInformation)
{
    YXMLNode bundle;
    bundle.CopyFrom(*bass);
    // An empty text still reports the number of presets but must not create empty info attributes,
    // which the byte comparison would reveal.
    EXPECT_EQ(YPresetManager::PrefixPresetInformation(bundle, YString()), 3);
    EXPECT_EQ(TreeBytes(bundle), TreeBytes(*bass));

    EXPECT_EQ(YPresetManager::PrefixPresetInformation(bundle, YString("From Ann\n")), 3);
    const YXMLNode* deep = bundle.GetFirstSubItem();
    EXPECT_EQ(deep->GetAttributeString("info", YString()), "From Ann\nlow end");
    // A preset without information gets the text without its closing line break, as nothing
    // follows that it would have to separate.
    EXPECT_EQ(deep->GetNext()->GetAttributeString("info", YString()), "From Ann");
    // The last child of Bass is its subfolder, so the text reaches presets below the top level
    // too.
    EXPECT_EQ(bundle.GetLastSubItem()->GetFirstSubItem()->GetAttributeString("info", YString()), "From Ann");
}

TEST_F(YPresetBundleTest, AFailedBundleWriteLeavesTheOldFileAndNoPartialOne)
{
    // A folder nested deeper than any document may be cannot be written in either form.
    YXMLNode* deepest = bass;
    // Two levels more than the limit, so the bundle is too deep even though Bass itself becomes
    // its root.
    for (int32_t depth = 0; depth < kMaxXMLNestingDepth + 2; ++depth)
        deepest = AddIndexFolder(*deepest, "Nested");
    AddIndexPreset(*deepest, "Buried");
    const YString path = BundlePath("old.ypresets");
    test::DataRootSandbox::Write(path, "old bundle");
    for (const bool text : {false, true})
    {
        SCOPED_TRACE(text);
        SetYBXDisabled(text);
        EXPECT_EQ(Message([&] { YPresetManager::WritePresetBundle(*bass, path); }),
                  "Invalid file contents. Elements are nested too deeply.");
        // The old contents must survive, so the target may only be replaced once the new bundle
        // has been written completely.
        EXPECT_EQ(test::DataRootSandbox::Read(path), "old bundle");
        int32_t files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(sandbox.root))
            files += entry.is_regular_file() ? 1 : 0;
        // Only the old bundle may lie there; a second file would be the remains of the failed
        // write.
        EXPECT_EQ(files, 1);
    }
}

} // namespace YPresetMergeTest
} // namespace corvale
