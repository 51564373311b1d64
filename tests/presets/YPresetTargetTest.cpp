#include "io/YXMLNode.h"
#include "presets/YPresetTarget.h"

#include <gtest/gtest.h>

namespace corvale
{
namespace
{

YString g_dialogName;

bool RenamingDialog(YString& name, void*)
{
    g_dialogName = name;
    name = YString("Chosen");
    return true;
}

bool CancellingDialog(YString&, void*) { return false; }

TEST(YPresetTargetTest, CaptionComesFromTheNameAttribute)
{
    YPresetTarget target;
    YXMLNode preset("Preset");
    EXPECT_EQ(target.GetPresetCaption(preset), YString("Unnamed preset"));
    preset.SetAttribute("name", YVariant(YString("Hall")));
    EXPECT_EQ(target.GetPresetCaption(preset), YString("Hall"));
    EXPECT_EQ(target.GetPresetKind(), 0);
    EXPECT_FALSE(target.LoadPreset(preset));
}

TEST(YPresetTargetTest, SavingProposesANameAndAsksTheDialog)
{
    YPresetTarget target;
    int32_t number = 0;
    struct Case
    {
        YPresetNameDialog dialog;
        const char* existing;
        bool quiet;
        bool answer;
        const char* proposed; // what the dialog was offered
        const char* stored;   // the "name" afterwards ("" when none)
    };
    const Case cases[] = {
        {nullptr, nullptr, false, true, "", "Preset 3"},
        {nullptr, "Room", false, true, "", "Room"},
        {&RenamingDialog, nullptr, false, true, "Preset 3", "Chosen"},
        {&RenamingDialog, "Room", false, true, "Room", "Chosen"},
        {&CancellingDialog, nullptr, false, false, "", ""},
        {&RenamingDialog, nullptr, true, true, "", ""},
    };
    for (const Case& c : cases)
    {
        g_dialogName = YString();
        const YPresetNameDialog previous = SetPresetNameDialog(c.dialog);
        YXMLNode preset("Preset");
        if (c.existing != nullptr)
            preset.SetAttribute("name", YVariant(YString(c.existing)));
        EXPECT_EQ(target.SavePreset(preset, 2, nullptr, c.quiet, number), c.answer);
        EXPECT_EQ(g_dialogName, YString(c.proposed));
        EXPECT_EQ(preset.GetAttributeString("name", YString()), YString(c.stored));
        SetPresetNameDialog(previous);
    }
}

} // namespace
} // namespace corvale
