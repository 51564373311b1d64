#include "dsp/YSpareArrays.h"

#include "core/YArray.h"
#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace corvale
{
namespace spare_arrays_test
{

// A type no other test keeps spares of, so that the counts start from nothing.
using Doubles = YArray<double, 0, YHeapKind::Aligned32>;

TEST(YSpareArraysTest, AnArrayGrowsFromASpareAtOnceAndALongerCountReplacesTheShorterSpares)
{
    YSpareArrays<Doubles>& spares = YSpareArrays<Doubles>::Get();
    spares.KeepFor(100);
    EXPECT_EQ(spares.CountSpares(), YSpareArrays<Doubles>::kSpareCount);
    // The spares made for 100 are replaced on the spot, so that a take right after finds the
    // longer ones (it found only short ones and held its array for a top-up before).
    spares.KeepFor(5000);
    EXPECT_EQ(spares.GetSpareSize(), 5000);

    Doubles kept;
    for (int32_t i = 0; i < 10; ++i)
        kept.Add(double(i));
    Doubles emptied;
    emptied.SetCount(3);
    {
        test::YRealtimeChecker checker;
        EXPECT_TRUE(spares.GrowInto(kept, 5000, true));
        EXPECT_TRUE(spares.GrowInto(emptied, 4000, false));
        EXPECT_FALSE(spares.GrowInto(emptied, 5001, false));
        EXPECT_REALTIME_CLEAN(checker);
    }
    EXPECT_GE(kept.Capacity(), 5000);
    ASSERT_EQ(kept.Count(), 10);
    for (int32_t i = 0; i < 10; ++i)
        EXPECT_EQ(kept[i], double(i));
    EXPECT_GE(emptied.Capacity(), 5000);
    EXPECT_EQ(emptied.Count(), 0);

    // The top-up frees what the arrays gave back and makes the spares again.
    spares.WaitForTopUp();
    EXPECT_EQ(spares.CountSpares(), YSpareArrays<Doubles>::kSpareCount);
}

} // namespace spare_arrays_test
} // namespace corvale
