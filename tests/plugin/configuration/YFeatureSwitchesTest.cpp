/*
 * Checks that ReadFeatureSwitches sets switches from the attributes of an XML node, with a default
 * for an absent one and a conversion to a small integer for a present one.
 */
#include "plugin/configuration/YFeatureSwitches.h"

#include "io/xml/YXMLNode.h"

#include <gtest/gtest.h>

namespace corvale
{

// The fields start with other values to show that reading overwrites them; modularExMods is the
// one here whose default is 1.
TEST(YFeatureSwitchesTest, AbsentSwitchesTakeTheirDefaults)
{
    YFeatureSwitches switches;
    switches.lumbrookModulators = 9;
    switches.oscAutomateHarmonics = 3;
    switches.modularExMods = 7;
    YXMLNode root("plugin");
    ReadFeatureSwitches(switches, root);
    EXPECT_EQ(switches.lumbrookModulators, 0);
    EXPECT_EQ(switches.oscAutomateHarmonics, 0);
    EXPECT_EQ(switches.modularExMods, 1);
    EXPECT_EQ(switches.modularExMPs, 0);
}

TEST(YFeatureSwitchesTest, AttributesAreReadAsIntegersCutToTheirWidth)
{
    YXMLNode root("plugin");
    root.SetAttribute(YHashedName("LumbrookModulators"), YVariant(YString("5")));
    root.SetAttribute(YHashedName("LumbrookAutomateMPRanges"), YVariant(int32_t(1)));
    // 0x101 is 257; only the low byte is kept, which leaves 1.
    root.SetAttribute(YHashedName("LumbrookAutomateTaps"), YVariant(int32_t(0x101)));
    root.SetAttribute(YHashedName("ModularExMods"), YVariant(int32_t(0)));
    // A double is rounded, not truncated: 2.6 gives 3.
    root.SetAttribute(YHashedName("MorphwellAutomateShapes"), YVariant(2.6));
    // 2^32 + 3 loses its high bits and gives 3.
    root.SetAttribute(YHashedName("SquashfordModulators"), YVariant(int64_t(0x100000003)));
    YFeatureSwitches switches;
    ReadFeatureSwitches(switches, root);
    EXPECT_EQ(switches.lumbrookModulators, 5);
    EXPECT_EQ(switches.lumbrookAutomateMPRanges, 1);
    EXPECT_EQ(switches.lumbrookAutomateTaps, 1);
    EXPECT_EQ(switches.modularExMods, 0);
    EXPECT_EQ(switches.morphwellAutomateShapes, 3);
    EXPECT_EQ(switches.squashfordModulators, 3);
    EXPECT_EQ(switches.dynamicsAutomateEq, 0);
}

} // namespace corvale
