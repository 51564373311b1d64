#include "dsp/signals/YSpareArrays.h"

#include "core/containers/YArray.h"
#include "support/HoldingTask.h"
#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include <sys/resource.h>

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

// The spares are written once where they are made, off the audio thread: an array that grows
// into one and fills it there takes no page faults on its fresh pages (each a few microseconds,
// hundreds of them in the block of a long line's growth before).
TEST(YSpareArraysTest, GrowingIntoASpareTouchesNoFreshPages)
{
    using Shorts = YArray<int16_t, 0, YHeapKind::Aligned32>;
    constexpr int32_t kCount = 1 << 18;
    constexpr long kPages = long(kCount) * long(sizeof(int16_t)) / 4096;
    YSpareArrays<Shorts>& spares = YSpareArrays<Shorts>::Get();
    spares.KeepFor(kCount);
    Shorts array;
    const auto faults = [] {
        rusage usage{};
        getrusage(RUSAGE_THREAD, &usage);
        return usage.ru_minflt + usage.ru_majflt;
    };
    const long before = faults();
    ASSERT_TRUE(spares.GrowInto(array, kCount, false));
    ASSERT_TRUE(array.SetCountWithinCapacity(kCount));
    const long taken = faults() - before;
    EXPECT_LT(taken, kPages / 8) << "of " << kPages << " pages";
    EXPECT_EQ(array[kCount - 1], 0);
}

// A take with most of the spares still there asks for no top-up (waking a worker from the block
// costs more than the block); once more are gone it is asked for, and what is owed runs with it
// or with the next wait for it.
TEST(YSpareArraysTest, TheTopUpIsAskedForOnceTheSparesRunShort)
{
    using Ints = YArray<int32_t, 0, YHeapKind::Aligned32>;
    constexpr int32_t kFree = YSpareArrays<Ints>::kTakesBeforeTopUp;
    YSpareArrays<Ints>& spares = YSpareArrays<Ints>::Get();
    spares.KeepFor(1000);
    ASSERT_EQ(spares.CountSpares(), YSpareArrays<Ints>::kSpareCount);
    std::vector<Ints> grown(size_t(kFree) + 2);
    {
        test::HeldScheduler held;
        spares.SetScheduler(&held.scheduler);
        {
            test::YRealtimeChecker checker;
            for (int32_t i = 0; i < kFree; ++i)
                ASSERT_TRUE(spares.GrowInto(grown[size_t(i)], 1000, false));
            EXPECT_REALTIME_CLEAN(checker);
        }
        EXPECT_EQ(held.scheduler.GetQueuedCount(), 0);
        {
            test::YRealtimeChecker checker;
            ASSERT_TRUE(spares.GrowInto(grown[size_t(kFree)], 1000, false));
            EXPECT_REALTIME_CLEAN(checker);
        }
        EXPECT_EQ(held.scheduler.GetQueuedCount(), 1);
        held.Release();
        spares.WaitForTopUp();
        spares.SetScheduler(nullptr);
    }
    EXPECT_EQ(spares.CountSpares(), YSpareArrays<Ints>::kSpareCount);
    // One take owes the top-up; the wait asks for it.
    ASSERT_TRUE(spares.GrowInto(grown[size_t(kFree) + 1], 1000, false));
    EXPECT_EQ(spares.CountSpares(), YSpareArrays<Ints>::kSpareCount - 1);
    spares.WaitForTopUp();
    EXPECT_EQ(spares.CountSpares(), YSpareArrays<Ints>::kSpareCount);
}

} // namespace spare_arrays_test
} // namespace corvale
