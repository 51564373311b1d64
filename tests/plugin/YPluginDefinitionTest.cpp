/*
 * Checks a plugin definition's starting values, the options read from attributes on its root, and
 * the loading of stored bytes into its two value slots. Attributes hold text; the free functions
 * parse it when called, while ApplyDescriptorOptions copies the results into the definition's
 * fields and so has to run after the attributes are set. The object-slot test stands apart: its
 * objects write their ids to a shared log when destroyed, which makes the order of deletion
 * visible.
 */
#include "plugin/YPluginDefinition.h"

#include <gtest/gtest.h>

#include <limits>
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

    // The result is the new entry's index: one default entry exists, so this one gets 1. The names
    // and both per-preset lists grow along with the ids and must stay equally long.
    EXPECT_EQ(definition.AddPresetID(YString("Reverb")), 1);
    EXPECT_EQ(definition.presetNames[1][1], "INIT");
    EXPECT_EQ(definition.presetMultiParameters.size(), 2u);
    EXPECT_EQ(definition.presetProcessors.size(), 2u);
}

TEST(YPluginDefinitionTest, DescriptorOptionsHaveTheirDefaultsAndIgnoreCase)
{
    YPluginDefinition definition;
    EXPECT_EQ(GetPublicMultiCount(definition), 0);
    EXPECT_EQ(GetPresetFoldersOption(definition), 1);

    // The key's case differs here from the lookup below, and the value is text: "21" is parsed to
    // 21.
    definition.root.SetAttribute(YHashedName("PUBLICMULTI"), YVariant(YString("21")));
    definition.root.SetAttribute(YHashedName("presetFolders"), YVariant(YString("0")));
    EXPECT_EQ(GetPublicMultiCount(definition), 21);
    EXPECT_EQ(GetPresetFoldersOption(definition), 0);
    EXPECT_TRUE(definition.HasAttribute("publicmulti"));
    EXPECT_FALSE(definition.HasAttribute("CeilingParam"));
}

namespace
{

// Holds the log by reference, so the log has to outlive the slots that delete the object.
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
    std::vector<int> log;
    {
        YObjectSlots slots;
        slots.Set(0, new RecordedObject(log, 0));
        slots.Set(15, new RecordedObject(log, 15));
        slots.Set(3, new RecordedObject(log, 3));
        // Slot 3 is taken, so its object with id 3 is deleted at once and 33 moves in.
        slots.Set(3, new RecordedObject(log, 33));
        EXPECT_EQ(log, std::vector<int>({3}));
        // Index 16 is out of range, yet Set still takes ownership: the object is deleted right
        // away and nothing is stored.
        slots.Set(16, new RecordedObject(log, 16));
        EXPECT_EQ(log, std::vector<int>({3, 16}));
        EXPECT_EQ(slots.Get(16), nullptr);
    }
    // The slots go from high to low: 15, then slot 3 with its replacement 33, then 0.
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
    // -2.0 is held at 0.0, infinity gives way to fallback[1], which is 0.8, and the last two
    // values stay as they were.
    EXPECT_EQ(definition.abSlots[0], std::vector<double>({0.0, 0.8, 0.25, 0.25}));
    // Never more than the slot holds.
    definition.abSlots[1].assign(1, 0.0);
    // The 24 bytes offer three doubles, but the slot has room for one.
    EXPECT_EQ(definition.ReadSlotValues(1, stored, 24, fallback), 1);
}

TEST(YPluginDefinitionTest, DescriptorOptionsSizeTheSlotsAndTheOversamplingChoice)
{
    struct Case
    {
        const char* maxOversampling;
        int32_t largestChoice;
    };
    // The largest choice is the exponent of the highest power of two within the attribute: 3 gives
    // 1 and 16 gives 4. "0" also gives 0, and without the attribute the default 3 stays.
    const Case cases[] = {{nullptr, 3}, {"0", 0}, {"1", 0}, {"2", 1}, {"3", 1}, {"16", 4}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.maxOversampling != nullptr ? c.maxOversampling : "absent");
        YPluginDefinition definition;
        definition.root.SetAttribute(YHashedName("publicmulti"), YVariant(YString("3")));
        definition.root.SetAttribute(YHashedName("resizable"), YVariant(YString("0")));
        if (c.maxOversampling != nullptr)
            definition.root.SetAttribute(YHashedName("maxoversampling"), YVariant(YString(c.maxOversampling)));
        // Seven old values go in; both slots come out with three zeros, so old contents are
        // dropped and not merely cut short.
        definition.abSlots[0].assign(7, 0.5);
        definition.ApplyDescriptorOptions();
        EXPECT_EQ(definition.abSlots[0], std::vector<double>(3, 0.0));
        EXPECT_EQ(definition.abSlots[1], std::vector<double>(3, 0.0));
        EXPECT_EQ(definition.oversamplingChoice.maximum, c.largestChoice);
        EXPECT_FALSE(definition.resizableEditor);
    }
}

} // namespace corvale
