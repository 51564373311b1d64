/*
 * Checks the state that a level detector holds and the rules for sizing its two windows. A set-up
 * detector reserves or sets the lengths of its averaging window, its peak-hold window and its two
 * work arrays first, and the block loop then only reads and writes storage that already exists.
 * Length changes inside a realtime checker must fit the earlier reserve, and a request beyond it
 * is refused with the old length kept. Free returns the detector to its starting state with no
 * storage, after which a window has to be given a length again.
 */
#include "dsp/dynamics/YLevelDetector.h"

#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace corvale
{
namespace
{

TEST(YLevelDetectorTest, ConstructionClearsStateWithWindowsOfLengthOne)
{
    YLevelDetector detector;
    EXPECT_EQ(detector.level, YLevelDetector::kNoLevel);
    EXPECT_EQ(detector.leadingStates[0], 0.0);
    EXPECT_EQ(detector.followerStates[3], 0.0);
    EXPECT_EQ(detector.counter, 0);
    EXPECT_EQ(detector.processor, nullptr);
    EXPECT_EQ(detector.average.GetLength(), 1);
    EXPECT_EQ(detector.peakHold.windowLength, 1);
    EXPECT_EQ(detector.peakHold.position, 0);
    EXPECT_EQ(detector.peakHold.values[0], 0.0f);
    // First lies one above last, so the span from first to last holds no entry although indices[0]
    // exists.
    EXPECT_EQ(detector.peakHold.queueFirst, 1);
    EXPECT_EQ(detector.peakHold.queueLast, 0);
    EXPECT_EQ(detector.peakHold.indices[0], 0);
    EXPECT_EQ(detector.peakHold.currentMaximum, YPeakHoldWindow::kEmptyMaximum);
}

TEST(YLevelDetectorTest, WindowsChangeLengthWithinTheirReserveWithoutAllocating)
{
    YLevelDetector detector;
    // Fractions are dropped on both sides: a reserve of 100.5 and a request of 100.9 both come to
    // 100 samples and fit, while 101.0 is one sample too many.
    detector.average.Reserve(100.5);
    detector.peakHold.Reserve(101);
    const float ones[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    detector.average.Feed(ones, 4);
    {
        test::YRealtimeChecker checker;
        EXPECT_TRUE(detector.average.SetLengthWithinReserve(100.9));
        EXPECT_EQ(detector.average.GetLength(), 100);
        EXPECT_EQ(detector.average.GetSum(), 0.0) << "another length clears the history";
        EXPECT_TRUE(detector.average.SetLengthWithinReserve(3.0));
        EXPECT_FALSE(detector.average.SetLengthWithinReserve(101.0));
        EXPECT_EQ(detector.average.GetLength(), 3) << "beyond the reserve the length stays";

        // Moved off zero by hand, so that the 0 expected below can only come from the length
        // change.
        detector.peakHold.position = 5;
        EXPECT_TRUE(detector.peakHold.SetLengthWithinReserve(101));
        EXPECT_EQ(detector.peakHold.windowLength, 101);
        EXPECT_EQ(detector.peakHold.position, 0);
        // A length of 0 is raised to 1, so a window is left with at least one value.
        EXPECT_TRUE(detector.peakHold.SetLengthWithinReserve(0));
        EXPECT_EQ(detector.peakHold.windowLength, 1);
        EXPECT_FALSE(detector.peakHold.SetLengthWithinReserve(102));
        EXPECT_EQ(detector.peakHold.windowLength, 1);
        EXPECT_REALTIME_CLEAN(checker);
    }
}

TEST(YLevelDetectorTest, FreeReleasesEveryArrayAndCanBeSetUpAgain)
{
    YLevelDetector detector;
    detector.level = 0.5;
    detector.counter = 7;
    detector.followerStates[1] = 2.0;
    detector.average.SetLength(50);
    detector.peakHold.SetLength(64, false);
    detector.workA.SetCount(256);
    detector.workB.SetCount(256);

    detector.Free();
    EXPECT_EQ(detector.level, YLevelDetector::kNoLevel);
    EXPECT_EQ(detector.counter, 0);
    EXPECT_EQ(detector.followerStates[1], 0.0);
    EXPECT_EQ(detector.average.GetCapacity(), 0);
    EXPECT_EQ(detector.peakHold.values.Capacity(), 0);
    EXPECT_EQ(detector.peakHold.indices.Capacity(), 0);
    EXPECT_EQ(detector.peakHold.currentMaximum, -1.0f);
    EXPECT_EQ(detector.workA.Capacity(), 0);
    EXPECT_EQ(detector.workB.Count(), 0);

    // A freed window sizes its arrays again, even for the length it had.
    detector.peakHold.SetLength(64, false);
    EXPECT_EQ(detector.peakHold.values.Count(), 64);
    EXPECT_EQ(detector.peakHold.indices.Count(), 64);
}

TEST(YPeakHoldWindowTest, SameLengthResetsOnlyWhenAsked)
{
    YPeakHoldWindow window;
    window.SetLength(0, false);
    EXPECT_EQ(window.windowLength, 1);
    window.SetLength(5, false);
    // Five values take a capacity of 8. Going down to two values later gives the surplus back and
    // leaves a capacity of 2.
    EXPECT_EQ(window.values.Capacity(), 8);
    // Marks written straight into the window: they survive a call with the same length and false,
    // and are wiped by the same call with true.
    window.values[2] = 0.7f;
    window.position = 3;
    window.currentMaximum = 0.7f;
    window.SetLength(5, false);
    EXPECT_EQ(window.position, 3);
    EXPECT_EQ(window.values[2], 0.7f);
    window.SetLength(5, true);
    EXPECT_EQ(window.position, 0);
    EXPECT_EQ(window.values[2], 0.0f);
    EXPECT_EQ(window.currentMaximum, YPeakHoldWindow::kEmptyMaximum);
    window.SetLength(2, false);
    EXPECT_EQ(window.values.Capacity(), 2);
    // Only the values are released; the index array keeps its two entries.
    window.FreeValues();
    EXPECT_EQ(window.values.Capacity(), 0);
    EXPECT_EQ(window.indices.Count(), 2);
}

TEST(YLevelDetectorTest, SetUpDetectorRunsBlocksWithoutAllocatingOrWaiting)
{
    // The set-up a dynamics block gives its detector: an RMS window, a peak-hold window and work
    // arrays for the largest block; the audio path then only walks them.
    constexpr int32_t kMaxBlock = 1024;
    YLevelDetector detector;
    detector.average.SetLength(441.0);
    detector.peakHold.SetLength(64, true);
    detector.workA.SetCount(kMaxBlock);
    detector.workB.SetCount(kMaxBlock);
    const std::vector<int32_t> sizes = test::RealtimeBlockSizes(kMaxBlock);
    // 0.1 radians a sample: the 441-sample window holds seven periods.
    double phase = 0.0;
    {
        test::YRealtimeChecker checker;
        for (const int32_t size : sizes)
        {
            float* squares = detector.workA.Data();
            // The phase advances with the sample and is kept across blocks, so the sine runs on
            // without a jump at block borders. The remainder keeps it below one period.
            for (int32_t i = 0; i < size; ++i, phase = std::fmod(phase + 0.1, 2.0 * 3.141592653589793))
            {
                const auto sample = static_cast<float>(0.5 * std::sin(phase));
                squares[i] = sample * sample;
            }
            detector.average.Process(squares, detector.workB.Data(), size);
            // The last output is the mean square at the end of the block, and its root is the
            // level. Reading it needs a block of at least one sample.
            detector.level = std::sqrt(detector.workB[size - 1]);
            ++detector.counter;
        }
        EXPECT_REALTIME_CLEAN(checker);
    }
    // A sine of amplitude 0.5 has a mean square of 0.125, whose root is about 0.354. The tolerance
    // covers the small part by which 44.1 radians exceed seven periods.
    EXPECT_NEAR(detector.level, 0.5 / std::sqrt(2.0), 0.02);
}

} // namespace
} // namespace corvale
