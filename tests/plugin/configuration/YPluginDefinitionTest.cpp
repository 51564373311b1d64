/*
 * Checks the state a plug-in keeps beside its parameters: two A/B slots of values, the preset IDs
 * with their names and folders per slot, the options read from the descriptor tree, and the
 * objects held in numbered slots. Attributes are set on the definition's root first;
 * ApplyDescriptorOptions and ReadPresetIDs then turn them into slot sizes, choices and preset
 * lists. The later tests cover the free functions that sort preset paths, reset unsafe records,
 * and trim or refuse names the user gives.
 */
#include "plugin/configuration/YPluginDefinition.h"

#include "core/YException.h"
#include "io/xml/YXMLNode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace corvale
{

TEST(YPluginDefinitionTest, StartsWithSlotAAndOneDefaultPresetID)
{
    YPluginDefinition definition;
    EXPECT_EQ(definition.activeSlot, 0);
    EXPECT_FALSE(definition.abInitialized);
    EXPECT_TRUE(definition.abSlots[0].empty());
    EXPECT_TRUE(definition.abSlots[1].empty());
    EXPECT_EQ(definition.oversamplingChoice.minimum, 0);
    EXPECT_EQ(definition.oversamplingChoice.maximum, 3);
    EXPECT_EQ(definition.aButton.maximum, 1);
    ASSERT_EQ(definition.GetPresetIDCount(), 1);
    EXPECT_TRUE(definition.presetIDs[0].IsEmpty());
    for (int32_t slot = 0; slot < 2; ++slot)
    {
        EXPECT_EQ(definition.presetNames[slot][0], "INIT");
        EXPECT_TRUE(definition.presetFolders[slot][0].IsEmpty());
    }

    // Returns the new ID's index. The name, multi-parameter and module lists run parallel to the
    // IDs, so all of them must grow together, the names in both slots.
    EXPECT_EQ(definition.AddPresetID(YString("Reverb")), 1);
    EXPECT_EQ(definition.presetNames[1][1], "INIT");
    EXPECT_EQ(definition.presetMultiParameters.size(), 2u);
    EXPECT_EQ(definition.presetModules.size(), 2u);
}

TEST(YPluginDefinitionTest, DescriptorOptionsHaveTheirDefaultsAndIgnoreCase)
{
    YPluginDefinition definition;
    EXPECT_EQ(GetPublicMultiCount(definition), 0);
    EXPECT_EQ(GetPresetFoldersOption(definition), 1);

    // The values are strings and are converted to integers on reading. The mixed case of the names
    // shows that the lookup ignores case in both directions.
    definition.root.SetAttribute(YHashedName("PUBLICMULTI"), YVariant(YString("21")));
    definition.root.SetAttribute(YHashedName("presetFolders"), YVariant(YString("0")));
    EXPECT_EQ(GetPublicMultiCount(definition), 21);
    EXPECT_EQ(GetPresetFoldersOption(definition), 0);
    EXPECT_TRUE(definition.HasAttribute("publicmulti"));
    EXPECT_FALSE(definition.HasAttribute("CeilingParam"));
}

namespace
{

// Logs its id when it is deleted, so the log shows the order of deletion. It holds the log by
// reference, so the log has to outlive the slots.
struct RecordedObject : YObjectSlots::YSlotObject
{
    RecordedObject(std::vector<int>& log, int id) : log(log), id(id) {}
    ~RecordedObject() override { log.push_back(id); }
    std::vector<int>& log;
    int id;
};

} // namespace

TEST(YPluginDefinitionTest, ObjectSlotsDeleteFromTheLastSlotAndOnReplacement)
{
    // Declared outside the inner scope because the destructor of the slots still writes to it.
    std::vector<int> log;
    {
        YObjectSlots slots;
        slots.Set(0, new RecordedObject(log, 0));
        slots.Set(15, new RecordedObject(log, 15));
        slots.Set(3, new RecordedObject(log, 3));
        slots.Set(3, new RecordedObject(log, 33));
        EXPECT_EQ(log, std::vector<int>({3}));
        // The slots run from 0 to 15. Set takes ownership even when the index is out of range, so
        // it deletes this object at once and the caller must not use or delete it.
        slots.Set(16, new RecordedObject(log, 16));
        EXPECT_EQ(log, std::vector<int>({3, 16}));
        EXPECT_EQ(slots.Get(16), nullptr);
    }
    // Leaving the scope deletes the rest from the top slot down: 15, then 33 in slot 3, then 0.
    // The replaced object 3 and the refused 16 were gone before.
    EXPECT_EQ(log, std::vector<int>({3, 16, 15, 33, 0}));
}

} // namespace corvale

namespace corvale
{

TEST(YPluginDefinitionTest, SlotBytesTakeWholeFiniteDoublesHeldInRange)
{
    YPluginDefinition definition;
    definition.abSlots[0].assign(4, 0.25);
    const std::vector<double> fallback = {0.9, 0.8, 0.7, 0.6};
    const double stored[3] = {-2.0, std::numeric_limits<double>::infinity(), 0.5};

    // Refused: nothing changes.
    EXPECT_EQ(definition.ReadSlotValues(0, nullptr, 24, fallback), -1);
    EXPECT_EQ(definition.ReadSlotValues(0, stored, 0, fallback), -1);
    EXPECT_EQ(definition.ReadSlotValues(2, stored, 24, fallback), -1);
    EXPECT_EQ(definition.abSlots[0], std::vector<double>(4, 0.25));

    // Two whole doubles of the 20 bytes; the third is cut and not taken.
    EXPECT_EQ(definition.ReadSlotValues(0, stored, 20, fallback), 2);
    // -2.0 is held at the lower limit 0.0. Infinity cannot be held in range, so the fallback for
    // its index, 0.8, takes its place. The two values behind the data read keep their 0.25.
    EXPECT_EQ(definition.abSlots[0], std::vector<double>({0.0, 0.8, 0.25, 0.25}));
    // Never more than the slot holds.
    definition.abSlots[1].assign(1, 0.0);
    // The 24 bytes offer three doubles, but the slot has room for one; the return value counts
    // what was taken.
    EXPECT_EQ(definition.ReadSlotValues(1, stored, 24, fallback), 1);
}

TEST(YPluginDefinitionTest, DescriptorOptionsSizeTheSlotsAndTheOversamplingChoice)
{
    struct Case
    {
        const char* maxOversampling;
        int32_t largestChoice;
    };
    // The choice is an exponent: the largest one whose power of two does not exceed the attribute.
    // 3 gives 1, as 2 fits and 4 does not, and 16 gives 4. Both 0 and 1 leave only choice 0, while
    // an absent attribute keeps the default maximum of 3.
    const Case cases[] = {{nullptr, 3}, {"0", 0}, {"1", 0}, {"2", 1}, {"3", 1}, {"16", 4}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.maxOversampling != nullptr ? c.maxOversampling : "absent");
        YPluginDefinition definition;
        definition.root.SetAttribute(YHashedName("publicmulti"), YVariant(YString("3")));
        definition.root.SetAttribute(YHashedName("resizable"), YVariant(YString("0")));
        if (c.maxOversampling != nullptr)
            definition.root.SetAttribute(YHashedName("maxoversampling"), YVariant(YString(c.maxOversampling)));
        // Neither the size 7 nor the value 0.5 may survive: the slots are rebuilt with
        // \"publicmulti\" entries of 0.0.
        definition.abSlots[0].assign(7, 0.5);
        definition.ApplyDescriptorOptions();
        EXPECT_EQ(definition.abSlots[0], std::vector<double>(3, 0.0));
        EXPECT_EQ(definition.abSlots[1], std::vector<double>(3, 0.0));
        EXPECT_EQ(definition.oversamplingChoice.maximum, c.largestChoice);
        EXPECT_FALSE(definition.resizableEditor);
    }
}

TEST(YPluginDefinitionTest, PresetIDsReadTheirNumbersAndModulesFromTheDescriptor)
{
    YPluginDefinition definition;
    YXMLNode* reverb = definition.root.AddSubItem(YTextRef("presetid"));
    reverb->SetAttribute(YHashedName("name"), YVariant(YString("Early Reflections")));
    // Numbers in the descriptor start at 1 and are stored from 0, so 1, 3 and 5 become 0, 2 and 4.
    // The empty entry is skipped, but \"x7\" reads as 0 and is stored as -1, and -2 becomes -3.
    // The list can therefore hold negative indexes.
    reverb->SetValue(YVariant(YString(" 1, 3,, 5 ,x7,-2")));
    reverb->SetAttribute(YHashedName("Modules"), YVariant(YString(" Ratio 1 ,,Mixer 1")));
    definition.root.AddSubItem(YTextRef("presetid"))->SetAttribute(YHashedName("name"), YVariant(YString("Empty")));
    std::vector<YString> asked;
    // Called once per module name, trimmed and in the order of the list. A null result does not
    // remove the entry: both modules are still listed below.
    definition.ReadPresetIDs([&asked](const YString& id) {
        asked.push_back(id);
        return static_cast<YAudioPlugin*>(nullptr);
    });
    ASSERT_EQ(definition.GetPresetIDCount(), 3);
    EXPECT_EQ(definition.presetMultiParameters[1], std::vector<int32_t>({0, 2, 4, -1, -3}));
    EXPECT_TRUE(definition.presetMultiParameters[2].empty());
    EXPECT_EQ(asked, std::vector<YString>({YString("Ratio 1"), YString("Mixer 1")}));
    ASSERT_EQ(definition.presetModules[1].size(), 2u);
    EXPECT_TRUE(definition.presetModules[1][0].storedInPresets);

    // An ID must match as a whole, apart from case, so the prefix \"Early\" throws. An empty ID
    // finds the default entry at index 0.
    EXPECT_EQ(definition.FindPresetID(YString("early reflections")), 1);
    EXPECT_EQ(definition.FindPresetID(YString()), 0);
    EXPECT_THROW(definition.FindPresetID(YString("Early")), YException);
    definition.activeSlot = 1;
    // The call returns a reference into the active slot's list, so the assignment renames the
    // preset in slot 1 and leaves slot 0 at \"INIT\".
    definition.GetCurrentPresetName(YString("Empty")) = YString("Wide");
    EXPECT_EQ(definition.presetNames[1][2], "Wide");
    EXPECT_EQ(definition.presetNames[0][2], "INIT");
    // The slot now has two names for three IDs. Index 2 would lie past the end of the list, so the
    // call has to throw.
    definition.presetNames[1].pop_back();
    EXPECT_THROW(definition.GetCurrentPresetName(YString("Empty")), YException);

    // A "presetid" without a name ends the reading with the tree's message.
    YPluginDefinition nameless;
    nameless.root.AddSubItem(YTextRef("presetid"));
    EXPECT_THROW(nameless.ReadPresetIDs([](const YString&) { return static_cast<YAudioPlugin*>(nullptr); }),
                 YException);
}

TEST(YPluginDefinitionTest, PresetFilesSortFlatFirstInNaturalOrder)
{
    std::vector<YString> paths = {YString("Bass/10.preset"), YString("Pad 10.preset"), YString("Bass/2.preset"),
                                  YString("A/b/1.preset"), YString("Pad.preset"), YString("Pad 9.preset")};
    // Only a result below 0 counts as less, so equal paths are not ordered before each other, as
    // std::stable_sort requires.
    std::stable_sort(paths.begin(), paths.end(),
                     [](const YString& a, const YString& b) { return ComparePresetPaths(a, b) < 0; });
    std::vector<std::string> sorted;
    for (const YString& path : paths)
    {
        // Narrowing the 16-bit units to char loses nothing here, as the paths are plain ASCII.
        const std::u16string units = path.ToU16String();
        sorted.emplace_back(units.begin(), units.end());
    }
    // Digits compare as numbers, so 9 comes before 10 and \"Bass/2\" before \"Bass/10\". Files
    // without a folder precede those in folders, even \"A/b/1.preset\".
    EXPECT_EQ(sorted, std::vector<std::string>({"Pad 9.preset", "Pad 10.preset", "Pad.preset", "A/b/1.preset",
                                                "Bass/2.preset", "Bass/10.preset"}));
}

TEST(YPluginDefinitionTest, PresetRecordsFromOutsideStayBelowTheirFolder)
{
    struct Case
    {
        const char* folder;
        const char* name;
        bool safe;
    };
    // Both separators are allowed inside a folder but not at its start, and a \"..\" level refuses
    // the folder wherever it stands. Two dots inside a name such as \"a..b\" are harmless. In
    // \"\\x01oms\" the escape ends at the \"o\", which is no hex digit; a letter from a to f there
    // would become part of it.
    const Case cases[] = {
        {"", "Hall", true},          {"Rooms/Small", "Hall 2", true}, {"Rooms\\Small", "a..b", true},
        {"..", "Hall", false},       {"Rooms/../..", "Hall", false}, {"/etc", "Hall", false},
        {"\\server", "Hall", false}, {"C:Rooms", "Hall", false},    {"Rooms", "C:Hall", false},
        {"Ro\x01oms", "Hall", false}, {"Rooms", "Ha\nll", false},   {"Rooms", "..", false},
        {"Rooms", "a/b", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.folder) + " | " + c.name);
        EXPECT_EQ(IsSafePresetFolder(YString(c.folder)) && IsSafePresetName(YString(c.name)), c.safe);
        YString folder(c.folder);
        YString name(c.name);
        // Folder and name are reset together: with \"Rooms\" and \"C:Hall\" the name alone is at
        // fault, yet the folder is emptied too.
        SanitizePresetRecord(folder, name);
        EXPECT_EQ(folder, YString(c.safe ? c.folder : ""));
        EXPECT_EQ(name, YString(c.safe ? c.name : "INIT"));
    }
    // An empty name is no name: "INIT" in the folder it had.
    EXPECT_FALSE(IsSafePresetName(YString()));
    YString folder("Rooms");
    YString name;
    SanitizePresetRecord(folder, name);
    EXPECT_EQ(folder, "Rooms");
    EXPECT_EQ(name, "INIT");
}

// A name the user gives is refused with what is wrong with it: no visible character (blanks of
// any kind, zero-width characters), the first character it may not hold, or a dots name. A
// refused name is never saved; every name taken is a safe one.
TEST(YPluginDefinitionTest, ARefusedPresetNameSaysWhatIsWrongWithIt)
{
    struct Case
    {
        const char16_t* name;
        const char* refusal;
    };
    // The first forbidden character from the left decides the message: \"Hall:1/2\" is refused for
    // its colon, not its slash. Only \".\" and \"..\" are dots names, so \"...\" passes, and one
    // visible character is enough, as in a zero-width space followed by X.
    const Case cases[] = {
        {u"", "A preset name may not be empty."},
        {u"   ", "A preset name may not be empty."},
        {u"\t \u00A0\u2003\u3000", "A preset name may not be empty."},
        {u"\u200B\u200D\uFEFF\u2060", "A preset name may not be empty."},
        {u"\U000E0041 ", "A preset name may not be empty."},
        {u"A/B test", "A preset name may not hold \"/\"."},
        {u"Left\\Right", "A preset name may not hold \"\\\"."},
        {u"C:Hall", "A preset name may not hold \":\"."},
        {u"Hall:1/2", "A preset name may not hold \":\"."},
        {u"Ha\nll", "A preset name may not hold control characters."},
        {u"..", "A preset name may not be \"..\"."},
        {u".", "A preset name may not be \".\"."},
        {u"Hall", ""},
        {u" Hall 2 ", ""},
        {u"a..b", ""},
        {u"...", ""},
        {u"\u00C9cho \u65E5\u672C", ""},
        {u"\U0001F3B9", ""},
        {u"\u200BX", ""},
    };
    // The loop variable must stay a reference: the trace gets the case number from its address
    // within the array.
    for (const Case& c : cases)
    {
        const YString name(c.name);
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        EXPECT_EQ(GetPresetNameRefusal(name), YString(c.refusal));
        // An empty refusal means that the name is accepted. The check goes one way only: an
        // accepted name must be safe, while nothing is asked of IsSafePresetName for a refused
        // one.
        if (*c.refusal == 0)
        {
            EXPECT_TRUE(IsSafePresetName(name));
        }
    }
    // A new folder's name is refused the same way, with its own subject.
    EXPECT_EQ(GetPresetFolderNameRefusal(YString("Pads/Soft")), YString("A preset folder name may not hold \"/\"."));
    EXPECT_EQ(GetPresetFolderNameRefusal(YString(" ")), YString("A preset folder name may not be empty."));
    EXPECT_EQ(GetPresetFolderNameRefusal(YString("..")), YString("A preset folder name may not be \"..\"."));
    EXPECT_EQ(GetPresetFolderNameRefusal(YString("Pads")), YString());
}

// The one check of every name dialog: the name is trimmed of what draws nothing at its ends, then
// refused with what is wrong with it, its length counted in bytes of UTF-8 as the file system
// counts them (".preset" included for a preset) against the folder's limit, 255 on the usual
// file systems and without a folder.
TEST(YPluginDefinitionTest, TheNameCheckTrimsTheNameAndCountsItsFileNameInBytes)
{
    // The unit is a string, not a single char16_t, because a character above U+FFFF takes two of
    // them.
    const auto repeat = [](const char16_t* unit, int32_t count) {
        std::u16string text;
        for (int32_t i = 0; i < count; ++i)
            text += unit;
        return text;
    };
    struct Case
    {
        YNamedEntry entry;
        std::u16string name;
        const char* refusal;
    };
    // The numbers leave the extension out: 255 - 7 bytes for \".preset\" = 248 for the name
    // itself.
    const char* const presetTooLong = "A preset name may take at most 248 bytes here (this one takes 249).";
    const char* const folderTooLong = "A preset folder name may take at most 255 bytes here (this one takes 256).";
    const char* const levelTooLong = "A folder name may take at most 255 bytes here (this one takes 256).";
    // The limits are met with characters of 1 to 4 bytes: 124 * 2, 82 * 3 + 2 and 62 * 4 all make
    // 248, and one byte more is refused. For folders 127 * 2 + 1 = 255 fits and 128 * 2 = 256 does
    // not. In a path both separators divide levels, and the trim comes first, so \" /tmp\" is
    // refused for its leading slash.
    const Case cases[] = {
        // A preset's file adds ".preset": 248 bytes of name are the most.
        {YNamedEntry::kPreset, repeat(u"a", 248), ""},
        {YNamedEntry::kPreset, repeat(u"a", 249), presetTooLong},
        {YNamedEntry::kPreset, repeat(u"\u00E9", 124), ""},
        {YNamedEntry::kPreset, repeat(u"\u00E9", 124) + u"a", presetTooLong},
        {YNamedEntry::kPreset, repeat(u"\u65E5", 82) + u"ab", ""},
        {YNamedEntry::kPreset, repeat(u"\u65E5", 83), presetTooLong},
        {YNamedEntry::kPreset, repeat(u"\U0001F3B9", 62), ""},
        {YNamedEntry::kPreset, repeat(u"\U0001F3B9", 62) + u"a", presetTooLong},
        // Blanks at the ends do not count.
        {YNamedEntry::kPreset, u"  " + repeat(u"a", 248) + u"\u3000 ", ""},
        {YNamedEntry::kPreset, u" \u200B\u00A0", "A preset name may not be empty."},
        // A folder has no extension: 255 bytes.
        {YNamedEntry::kPresetFolder, repeat(u"f", 255), ""},
        {YNamedEntry::kPresetFolder, repeat(u"f", 256), folderTooLong},
        {YNamedEntry::kPresetFolder, repeat(u"\u00E9", 127) + u"f", ""},
        {YNamedEntry::kPresetFolder, repeat(u"\u00E9", 128), folderTooLong},
        {YNamedEntry::kFolder, u"a/b", "A folder name may not hold \"/\"."},
        {YNamedEntry::kFolder, repeat(u"f", 256), levelTooLong},
        // A path of folders: every level on its own.
        {YNamedEntry::kFolderPath, u"Loops/" + repeat(u"f", 255), ""},
        {YNamedEntry::kFolderPath, u"Loops/" + repeat(u"f", 256) + u"/x", levelTooLong},
        {YNamedEntry::kFolderPath, u" /tmp", "A folder name may not start with \"/\"."},
        {YNamedEntry::kFolderPath, u"a\\..\\b", "A folder name may not be \"..\"."},
        {YNamedEntry::kFolderPath, u"a/ /b", "A folder name may not be empty."},
        {YNamedEntry::kFolderPath, u"a..b/c.", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        EXPECT_EQ(GetNameRefusal(c.entry, YString(c.name), YString()), YString(c.refusal));
    }

    struct Trim
    {
        const char16_t* given;
        const char16_t* trimmed;
    };
    // Only the ends are trimmed, so the two blanks inside \"Soft  pad\" stay. U+E0041 and U+1F3B9
    // are both surrogate pairs in UTF-16: the trim has to judge the whole character, removing the
    // first and keeping the second.
    const Trim trims[] = {
        {u"Pad", u"Pad"},
        {u"  Pad  ", u"Pad"},
        {u"\tPad\u00A0", u"Pad"},
        {u"\u3000\u200BPad 2\uFEFF\u2060", u"Pad 2"},
        {u"\U000E0041Pad\U000E0041", u"Pad"},
        {u"Soft  pad", u"Soft  pad"},
        {u"   ", u""},
        {u"\U0001F3B9 ", u"\U0001F3B9"},
    };
    for (const Trim& t : trims)
    {
        SCOPED_TRACE(testing::Message() << "trim " << (&t - trims));
        EXPECT_EQ(TrimGivenName(YString(t.given)), YString(t.trimmed));
    }
    // The two names that look alike are one.
    EXPECT_EQ(TrimGivenName(YString(" Pad")), TrimGivenName(YString("Pad")));
}

} // namespace corvale
