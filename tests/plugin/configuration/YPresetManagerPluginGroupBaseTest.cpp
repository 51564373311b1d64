/*
 * Drives preset groups that belong to a head switch and cover the section of parameters it opens.
 * Attach puts a group into the head's presetGroup, SavePreset writes the section's values as
 * attributes of an XML node, and LoadPreset reads them back. A load that succeeds calls the
 * owner's OnSettingsLoaded first and RefreshEditor after it, so SectionOwner counts both to show
 * how far a load came.
 */
#include "plugin/configuration/YPresetManagerPluginGroupBase.h"

#include "core/YException.h"
#include "io/xml/YXMLNode.h"
#include "plugin/parameters/YIntegerParameter.h"
#include "plugin/parameters/YParameterOwner.h"

#include <gtest/gtest.h>

namespace corvale
{
namespace
{

// An owner with two sections (a head, two values; a second head, one value) that counts its
// updates and can fail in the first.
class SectionOwner : public YParameterOwner
{
public:
    SectionOwner()
    {
        // The order of the Setup calls is the layout under test: head opens a section holding size
        // and count, and next ends it, so other lies outside the first group.
        head.Setup(this, "Early", "Early", "", false, true);
        size.property.SetRange(0, 100);
        size.Setup(this, "Size", "Size", "", 10);
        count.property.SetRange(0, 100);
        count.Setup(this, "Count", "Count", "", 20);
        next.Setup(this, "Late", "Late", "", false, true);
        other.property.SetRange(0, 100);
        other.Setup(this, "Other", "Other", "", 30);
    }
    void OnSettingsLoaded() override
    {
        // Counted before the throw, so a failed load still shows as one call.
        ++loaded;
        if (failLoad)
            throw YException(YString("update failed"), 0);
    }
    void RefreshEditor() override { ++refreshed; }

    YSwitchParameter head;
    YIntegerParameter size;
    YIntegerParameter count;
    YSwitchParameter next;
    YIntegerParameter other;
    int32_t loaded = 0;
    int32_t refreshed = 0;
    bool failLoad = false;
};

} // namespace

TEST(YPresetManagerPluginGroupBaseTest, AttachReplacesTheHeadsGroup)
{
    SectionOwner owner;
    YPresetManagerPluginGroupBase& first = YPresetManagerPluginGroupBase::Attach(owner.head, "YLumbrookEarly", 39);
    EXPECT_EQ(owner.head.presetGroup.get(), &first);
    EXPECT_EQ(first.GetTypeName(), YString("YLumbrookEarly"));
    EXPECT_EQ(first.GetNumber(), 39);
    EXPECT_EQ(&first.GetHead(), &owner.head);
    EXPECT_EQ(first.GetManager().GetTarget(), &first);
    EXPECT_TRUE(first.GetManager().IsActive());
    // The head holds one group at a time. Once this call returns, presetGroup no longer points to
    // first, so that reference is not used again.
    YPresetManagerPluginGroupBase& second = YPresetManagerPluginGroupBase::Attach(owner.head, "YLumbrookLate", 39);
    EXPECT_EQ(owner.head.presetGroup.get(), &second);
}

TEST(YPresetManagerPluginGroupBaseTest, SavesAndLoadsItsSectionOnly)
{
    SectionOwner owner;
    YPresetManagerPluginGroupBase& group = YPresetManagerPluginGroupBase::Attach(owner.head, "YLumbrookEarly", 39);
    owner.head.Write(false);
    owner.size.property.Write(55);
    owner.other.property.Write(77);
    YXMLNode preset("Preset");
    ASSERT_TRUE(group.SavePreset(preset, 0, nullptr, true, YString()));
    EXPECT_EQ(preset.FindAttribute(YHashedName("#Size"))->GetValue().GetInt(), 55);
    EXPECT_NE(preset.FindAttribute(YHashedName("#Early")), nullptr);
    // A value past the next head must not get into the preset, or loading it would overwrite a
    // neighbouring section.
    EXPECT_EQ(preset.FindAttribute(YHashedName("#Other")), nullptr);

    // Every value is moved away from what was saved, so a value that matches afterwards must come
    // from the load.
    owner.head.Write(true);
    owner.size.property.Write(1);
    owner.count.property.Write(2);
    owner.other.property.Write(3);
    EXPECT_TRUE(group.LoadPreset(preset));
    EXPECT_FALSE(owner.head.IsOn());
    EXPECT_EQ(owner.size.property.Get(), 55);
    // count was not touched before the save and stood at its default of 20, so the load has to
    // undo the 2.
    EXPECT_EQ(owner.count.property.Get(), 20);
    EXPECT_EQ(owner.other.property.Get(), 3);
    EXPECT_EQ(owner.loaded, 1);
    EXPECT_EQ(owner.refreshed, 1);
}

TEST(YPresetManagerPluginGroupBaseTest, AFailedLoadIsReportedAndGoesNoFurther)
{
    SectionOwner owner;
    YPresetManagerPluginGroupBase& group = YPresetManagerPluginGroupBase::Attach(owner.head, "YLumbrookEarly", 39);
    YXMLNode preset("Preset");
    owner.failLoad = true;
    EXPECT_FALSE(group.LoadPreset(preset));
    EXPECT_EQ(owner.loaded, 1);
    // The exception ends inside LoadPreset and becomes false; the editor is not refreshed from
    // settings that were only partly taken over.
    EXPECT_EQ(owner.refreshed, 0);

    // A head outside its owner's list loads nothing.
    YSwitchParameter stray;
    YPresetManagerPluginGroupBase& strayGroup = YPresetManagerPluginGroupBase::Attach(stray, "YLumbrookLate", 39);
    EXPECT_FALSE(strayGroup.LoadPreset(preset));
}

} // namespace corvale
