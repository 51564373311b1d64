/*
 * Checks the two processor switches for denormal numbers, first one at a time and then together
 * through the scope object. Each is judged both by its flag and by arithmetic on volatile
 * operands.
 */
#include "platform/FloatingPointMode.h"

#include <gtest/gtest.h>

#include <cfloat>

namespace corvale::platform
{
namespace
{

// Keeps the computation away from constant folding.
volatile float smallest = FLT_MIN;
volatile float denormal = FLT_MIN / 4.0f;

TEST(FloatingPointModeTest, EachSwitchWorksOnItsOwn)
{
    const bool wasDenormalsAreZero = IsDenormalsAreZeroOn();
    const bool wasFlushToZero = IsFlushToZeroOn();

    SetDenormalsAreZero(false);
    SetFlushToZero(false);
    EXPECT_NE(smallest / 4.0f, 0.0f); // a denormal result is kept
    EXPECT_NE(denormal * 2.0f, 0.0f); // a denormal operand is read

    SetFlushToZero(true);
    EXPECT_TRUE(IsFlushToZeroOn());
    EXPECT_FALSE(IsDenormalsAreZeroOn());
    // The operand is a normal number and only the quotient is denormal, so this shows flushing of
    // results alone.
    EXPECT_EQ(smallest / 4.0f, 0.0f);

    SetFlushToZero(false);
    SetDenormalsAreZero(true);
    EXPECT_TRUE(IsDenormalsAreZeroOn());
    EXPECT_FALSE(IsFlushToZeroOn());
    // Flushing of results must be off here: twice FLT_MIN / 4 is still denormal and would become
    // zero that way too.
    EXPECT_EQ(denormal * 2.0f, 0.0f);

    SetDenormalsAreZero(wasDenormalsAreZero);
    SetFlushToZero(wasFlushToZero);
}

TEST(FloatingPointModeTest, ScopeTurnsBothOnAndGivesTheCallersSettingsBack)
{
    const bool wasDenormalsAreZero = IsDenormalsAreZeroOn();
    const bool wasFlushToZero = IsFlushToZeroOn();
    for (const bool callerFlushes : {false, true})
    {
        SCOPED_TRACE(callerFlushes);
        // The caller has one switch on and the other off.
        SetFlushToZero(callerFlushes);
        // Opposite settings expose a scope that swaps the two or restores fixed values.
        SetDenormalsAreZero(!callerFlushes);
        {
            ScopedDenormalsToZero scope;
            EXPECT_TRUE(IsFlushToZeroOn());
            EXPECT_TRUE(IsDenormalsAreZeroOn());
            EXPECT_EQ(smallest / 4.0f, 0.0f);
            EXPECT_EQ(denormal * 2.0f, 0.0f);
        }
        EXPECT_EQ(IsFlushToZeroOn(), callerFlushes);
        EXPECT_EQ(IsDenormalsAreZeroOn(), !callerFlushes);
    }
    SetDenormalsAreZero(wasDenormalsAreZero);
    SetFlushToZero(wasFlushToZero);
}

} // namespace
} // namespace corvale::platform
