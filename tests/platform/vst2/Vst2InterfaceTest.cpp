/*
 * Checks how four characters pack into one integer code and which values a default-constructed
 * effect record starts with.
 */
#include "platform/vst2/Vst2Interface.h"

#include <gtest/gtest.h>

namespace corvale::platform::vst2
{
namespace
{

TEST(Vst2InterfaceTest, FourCharacterCodesPutTheFirstCharacterHighest)
{
    // 'C' is 0x43 and lands in the top byte, followed by 0x6F, 0x52 and 0x76.
    EXPECT_EQ(FourCharCode('C', 'o', 'R', 'v'), 0x436F5276);
    EXPECT_EQ(FourCharCode('V', 's', 't', 'P'), 0x56737450);
    // Bytes above 127 are not sign-extended into the higher ones.
    EXPECT_EQ(uint32_t(FourCharCode('\xFF', 0, 0, '\x80')), 0xFF000080u);
}

TEST(Vst2InterfaceTest, AFreshEffectRecordCarriesTheMagicAndNeutralDefaults)
{
    const Effect effect;
    EXPECT_EQ(effect.magic, kEffectMagic);
    EXPECT_EQ(effect.ioRatio, 1.0f);
    EXPECT_EQ(effect.version, 1);
    EXPECT_EQ(effect.flags, 0);
    EXPECT_EQ(effect.dispatcher, nullptr);
    EXPECT_EQ(effect.processDoubleReplacing, nullptr);
}

} // namespace
} // namespace corvale::platform::vst2
