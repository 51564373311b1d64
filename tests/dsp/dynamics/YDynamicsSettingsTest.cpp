/*
 * Checks how dynamics settings are written to and read from XML attributes by one and the same
 * Store method: a context made from a name writes into its own node, one made from an element
 * reads it. Values at or very near their defaults are left out when writing, and a missing or
 * unusable attribute gives the default when reading. LoadFrom does the reading for all the tests.
 */
#include "dsp/dynamics/YDynamicsSettings.h"

#include "core/maps/YHashedName.h"
#include "io/store/YStoreContext.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLNode.h"

#include <gtest/gtest.h>

using namespace corvale;

namespace
{

void LoadFrom(YXMLNode* element, YDynamicsSettings& settings)
{
    // Preset to values that differ from the load defaults, 0.001, off and 3. A default found
    // afterwards was therefore put there by the loading and is not a leftover.
    settings.attackSeconds = 5.0;
    settings.trueHold = true;
    settings.attackMode = 0;
    YStoreContext context(0, element);
    settings.Store(context);
}

} // namespace

TEST(YDynamicsSettingsTest, ResetThenStoreWritesOnlyTrueHold)
{
    YStoreContext context("Dynamics");
    YDynamicsSettings settings;
    // Moved off its default first: if Reset left it at 1, an Attack attribute would be written and
    // the count below would be 2.
    settings.attackSeconds = 1.0;
    settings.Reset();
    settings.Store(context);
    // TrueHold is the exception because its two defaults differ: Reset turns it on, while a
    // missing attribute means off. Without the attribute a reset object would load with it off.
    ASSERT_EQ(context.node->GetAttributeCount(), 1);
    // Asserted, not just expected, as the next line uses the pointer.
    ASSERT_NE(context.node->FindAttribute(YHashedName("TrueHold")), nullptr);
    EXPECT_EQ(context.node->FindAttribute(YHashedName("TrueHold"))->GetValue().GetInt(), 1);

    YDynamicsSettings loaded;
    LoadFrom(context.node, loaded);
    EXPECT_TRUE(loaded.trueHold);
    EXPECT_DOUBLE_EQ(loaded.attackSeconds, 0.001);
}

TEST(YDynamicsSettingsTest, EmptyElementLoadsDefaultsWithTrueHoldOff)
{
    YStoreContext context("Dynamics");
    YDynamicsSettings s;
    LoadFrom(context.node, s);
    EXPECT_DOUBLE_EQ(s.attackSeconds, 0.001);
    EXPECT_DOUBLE_EQ(s.releaseSeconds, 0.01);
    EXPECT_DOUBLE_EQ(s.releaseMinimumSeconds, 0.0);
    EXPECT_DOUBLE_EQ(s.autoReleaseSpeed, 0.1);
    EXPECT_DOUBLE_EQ(s.threshold, 0.3);
    EXPECT_DOUBLE_EQ(s.rmsLengthSeconds, 0.0);
    EXPECT_DOUBLE_EQ(s.peakHoldSeconds, 0.0);
    EXPECT_TRUE(s.trueRms);
    EXPECT_FALSE(s.trueHold);
    EXPECT_FALSE(s.limitLevel);
    EXPECT_EQ(s.releaseTimeMode, 0);
    EXPECT_EQ(s.attackMode, 3);
    EXPECT_EQ(s.releaseMode, 3);
}

TEST(YDynamicsSettingsTest, ModeNamesLoadCaseInsensitivelyWithDefaults)
{
    struct Case
    {
        const char* key;
        const char* text;
        int32_t expected;
    };
    // A known name gives its index whatever its case. An empty or unknown text falls back to the
    // default of that field: 3 for the attack and release modes, 0 for the release time mode.
    const Case cases[] = {
        {"AttackMode", "CUSTOM (Logarithmic)", 7}, {"AttackMode", "no such law", 3},
        {"AttackMode", "slowest", 0},               {"ReleaseMode", "", 3},
        {"ReleaseTimeMode", "opto", 5},            {"ReleaseTimeMode", "", 0},
        {"ReleaseTimeMode", "unknown", 0},         {"ReleaseTimeMode", "automatic FAST", 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.key) + " = " + c.text);
        YStoreContext context("Dynamics");
        context.node->SetAttribute(YHashedName(c.key), YVariant(YString(c.text)));
        YDynamicsSettings s;
    LoadFrom(context.node, s);
        // The keys are plain character pointers, so they are made strings to compare text and not
        // addresses.
        const int32_t value = std::string(c.key) == "AttackMode"    ? s.attackMode
                              : std::string(c.key) == "ReleaseMode" ? s.releaseMode
                                                                    : s.releaseTimeMode;
        EXPECT_EQ(value, c.expected);
    }
}

TEST(YDynamicsSettingsTest, RoundTripsChangedValuesAndSkipsNearDefaults)
{
    YDynamicsSettings settings;
    settings.Reset();
    // Off the default by 1e-13: near enough to be left out of the node.
    settings.attackSeconds = 0.0010000000001;
    settings.releaseSeconds = 0.25;
    settings.peakHoldSeconds = 0.002;
    settings.trueRms = false;
    settings.limitLevel = true;
    settings.releaseTimeMode = 5;
    settings.attackMode = 7;
    settings.releaseMode = 0;

    YStoreContext context("Dynamics");
    settings.Store(context);
    EXPECT_EQ(context.node->FindAttribute(YHashedName("Attack")), nullptr);
    // Modes are stored by name and not by number, in the spelling of the name table.
    EXPECT_EQ(context.node->GetAttributeString(YHashedName("ReleaseTimeMode"), YString()), YString("Opto"));
    EXPECT_EQ(context.node->GetAttributeString(YHashedName("AttackMode"), YString()),
              YString("Custom (logarithmic)"));

    YDynamicsSettings loaded;
    LoadFrom(context.node, loaded);
    // The comparison allows a few units in the last place, far less than 1e-13, so it tells the
    // default from the value that was set.
    EXPECT_DOUBLE_EQ(loaded.attackSeconds, 0.001);
    EXPECT_DOUBLE_EQ(loaded.releaseSeconds, 0.25);
    EXPECT_DOUBLE_EQ(loaded.peakHoldSeconds, 0.002);
    EXPECT_FALSE(loaded.trueRms);
    EXPECT_TRUE(loaded.limitLevel);
    // On since Reset, and written for that reason; nothing in this test sets it directly.
    EXPECT_TRUE(loaded.trueHold);
    EXPECT_EQ(loaded.releaseTimeMode, 5);
    EXPECT_EQ(loaded.attackMode, 7);
    EXPECT_EQ(loaded.releaseMode, 0);
}

TEST(YDynamicsSettingsTest, NonFiniteStoredTimeLoadsDefault)
{
    YStoreContext context("Dynamics");
    context.node->SetAttribute(YHashedName("Release"), YVariant(YString("nan")));
    // A comma is accepted as the decimal sign. The result 0.5 comes from the text, as the default
    // would be 0.3.
    context.node->SetAttribute(YHashedName("Threshold"), YVariant(YString("0,5")));
    YDynamicsSettings s;
    LoadFrom(context.node, s);
    // The text "nan" must not reach the field: once in a calculation, such a value would spread
    // through the results.
    EXPECT_DOUBLE_EQ(s.releaseSeconds, 0.01);
    EXPECT_DOUBLE_EQ(s.threshold, 0.5);
}
