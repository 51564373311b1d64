#include "plugin/YPluginDefinition.h"

#include <gtest/gtest.h>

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

    definition.root.SetAttribute(YHashedName("PUBLICMULTI"), YVariant(YString("21")));
    definition.root.SetAttribute(YHashedName("presetFolders"), YVariant(YString("0")));
    EXPECT_EQ(GetPublicMultiCount(definition), 21);
    EXPECT_EQ(GetPresetFoldersOption(definition), 0);
    EXPECT_TRUE(definition.HasAttribute("publicmulti"));
    EXPECT_FALSE(definition.HasAttribute("CeilingParam"));
}

namespace
{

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
        slots.Set(3, new RecordedObject(log, 33));
        EXPECT_EQ(log, std::vector<int>({3}));
        slots.Set(16, new RecordedObject(log, 16));
        EXPECT_EQ(log, std::vector<int>({3, 16}));
        EXPECT_EQ(slots.Get(16), nullptr);
    }
    EXPECT_EQ(log, std::vector<int>({3, 16, 15, 33, 0}));
}

} // namespace corvale
