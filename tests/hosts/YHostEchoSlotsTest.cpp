/*
 * Checks that a claimed index is found for as long as its claim object lives and no longer. Claims
 * end by scope or by erasing their owner, and Contains is asked on both sides of that end.
 */
#include "hosts/YHostEchoSlots.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace corvale
{

TEST(YHostEchoSlotsTest, AClaimMarksItsIndexUntilItEnds)
{
    YHostEchoSlots echoes;
    EXPECT_FALSE(echoes.Contains(3));
    {
        const YHostEchoSlots::YClaim claim = echoes.Claim(3);
        const YHostEchoSlots::YClaim bypass = echoes.Claim(-2);
        EXPECT_TRUE(echoes.Contains(3));
        EXPECT_TRUE(echoes.Contains(-2));
        EXPECT_FALSE(echoes.Contains(4));
    }
    EXPECT_FALSE(echoes.Contains(3));
    EXPECT_FALSE(echoes.Contains(-2));
}

TEST(YHostEchoSlotsTest, AValueSentWhileEverySlotIsTakenGoesOutUnmarked)
{
    YHostEchoSlots echoes;
    std::vector<std::unique_ptr<YHostEchoSlots::YClaim>> claims;
    for (int32_t i = 0; i < YHostEchoSlots::kSlots; ++i)
        claims.push_back(std::make_unique<YHostEchoSlots::YClaim>(echoes.Claim(i)));
    {
        const YHostEchoSlots::YClaim extra = echoes.Claim(100);
        EXPECT_FALSE(echoes.Contains(100));
    }
    // The unmarked claim frees nothing of the others.
    for (int32_t i = 0; i < YHostEchoSlots::kSlots; ++i)
        EXPECT_TRUE(echoes.Contains(i));
    // Destroying the first claim ends index 0 and frees its slot. With all kSlots taken, 100 went
    // unmarked above; now the same index finds room.
    claims.erase(claims.begin());
    EXPECT_FALSE(echoes.Contains(0));
    const YHostEchoSlots::YClaim reused = echoes.Claim(100);
    EXPECT_TRUE(echoes.Contains(100));
}

} // namespace corvale
