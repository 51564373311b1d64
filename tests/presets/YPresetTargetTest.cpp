/*
 * Checks what a bare YPresetTarget does by default when it derives a caption from a preset and
 * when it asks for a name on saving. The naming dialog is a replaceable function, so the tests
 * install ScriptedDialog, which logs what it is offered and replies from the script g_script
 * points to. The log and the preset's attributes are compared after SavePreset returns.
 */
#include "io/xml/YXMLNode.h"
#include "presets/YPresetTarget.h"

#include <gtest/gtest.h>

#include <vector>

namespace corvale
{
namespace YPresetTargetTest
{

// What the scripted naming dialog was offered, call by call, and what it answers.
struct DialogScript
{
    std::vector<std::pair<YString, YString>> offered;
    std::vector<const char*> answers; // the name typed each time; null cancels
};
DialogScript* g_script = nullptr;

// Needs g_script to be set. The number of earlier calls selects the answer, and running out of
// answers counts as cancelling, so an unexpected extra dialog ends the save instead of repeating.
bool ScriptedDialog(YString& name, YString& information, void*)
{
    g_script->offered.emplace_back(name, information);
    const size_t call = g_script->offered.size() - 1;
    if (call >= g_script->answers.size() || g_script->answers[call] == nullptr)
        return false;
    name = YString(g_script->answers[call]);
    information = YString("Typed info");
    return true;
}

TEST(YPresetTargetTest, CaptionComesFromTheNameAttribute)
{
    YPresetTarget target;
    YXMLNode preset("preset");
    YString caption("kept");
    // Without a name attribute the call fails and must leave caption untouched, whereas an empty
    // name counts as present and yields a substitute text.
    EXPECT_FALSE(target.GetPresetCaption(preset, caption));
    EXPECT_EQ(caption, YString("kept"));
    preset.SetAttribute("name", YVariant(YString()));
    EXPECT_TRUE(target.GetPresetCaption(preset, caption));
    EXPECT_EQ(caption, YString("Unnamed preset"));
    preset.SetAttribute("name", YVariant(YString("Hall")));
    EXPECT_TRUE(target.GetPresetCaption(preset, caption));
    EXPECT_EQ(caption, YString("Hall"));
    EXPECT_FALSE(target.CaptionNeedsContent());
    EXPECT_FALSE(target.LoadPreset(preset));
}

TEST(YPresetTargetTest, SavingProposesANameAndAsksAgainWhileItIsEmpty)
{
    YPresetTarget target;
    struct Case
    {
        const char* given;
        bool quiet;
        std::vector<const char*> answers;
        bool result;
        size_t dialogs;
        const char* firstOffered;
        const char* stored; // "name" afterwards, null when none
    };
    // The saves below pass index 2, and the proposal is one higher, Preset 3; a given name such as
    // Room replaces it.
    const Case cases[] = {
        {"", false, {"Chosen"}, true, 1, "Preset 3", "Chosen"},
        {"Room", false, {"Chosen"}, true, 1, "Room", "Chosen"},
        {"", false, {"", "", "Third"}, true, 3, "Preset 3", "Third"},
        {"", false, {"", nullptr}, false, 2, "Preset 3", nullptr},
        {"", false, {nullptr}, false, 1, "Preset 3", nullptr},
        {"", true, {"Chosen"}, true, 0, nullptr, nullptr},
    };
    for (const Case& c : cases)
    {
        DialogScript script;
        script.answers = c.answers;
        g_script = &script;
        const YPresetNameDialog previous = SetPresetNameDialog(&ScriptedDialog);
        YXMLNode preset("preset");
        preset.SetAttribute("info", YVariant(YString("Old info")));
        EXPECT_EQ(target.SavePreset(preset, 2, nullptr, c.quiet, YString(c.given)), c.result) << c.given;
        ASSERT_EQ(script.offered.size(), c.dialogs);
        if (c.dialogs > 0)
        {
            EXPECT_EQ(script.offered[0].first, YString(c.firstOffered));
            EXPECT_EQ(script.offered[0].second, YString("Old info"));
        }
        if (c.stored != nullptr)
        {
            EXPECT_EQ(preset.GetAttributeString("name", YString()), YString(c.stored));
            EXPECT_EQ(preset.GetAttributeString("info", YString()), YString("Typed info"));
        }
        else
        {
            // Reached after a cancel or a quiet save. When an empty answer is followed by a
            // cancel, the dialog has already returned Typed info once, yet Old info remains: the
            // preset is written only after a name is accepted.
            EXPECT_EQ(preset.FindAttribute("name"), nullptr);
            EXPECT_EQ(preset.GetAttributeString("info", YString()), YString("Old info"));
        }
        SetPresetNameDialog(previous);
        g_script = nullptr;
    }

    // Without a dialog the proposals are kept.
    const YPresetNameDialog previous = SetPresetNameDialog(nullptr);
    YXMLNode preset("preset");
    // Unlike a quiet save, which stores no name, this one writes the proposal: index 0 gives
    // Preset 1.
    EXPECT_TRUE(target.SavePreset(preset, 0, nullptr, false, YString()));
    EXPECT_EQ(preset.GetAttributeString("name", YString()), YString("Preset 1"));
    SetPresetNameDialog(previous);
}

} // namespace YPresetTargetTest
} // namespace corvale
