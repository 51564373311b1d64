/*
 * Checks a running mean over the last n values, fed in blocks, against means summed afresh for
 * each index. SetLength fixes the window, Process writes means while taking in samples, and Feed
 * takes in samples without output; both move the same history, sum and position, so the tests mix
 * them and read that state between calls. Windows of up to eight values sit inside the object and
 * longer ones on the heap, which is why lengths on both sides of eight recur. The last test runs
 * both calls under a realtime checker once SetLength has done its work.
 */
#include "dsp/filters/YMovingAverage.h"

#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace corvale
{
namespace
{

// The mean of the last n values of input up to index i (fewer at the start, zeros before).
std::vector<float> ReferenceMeans(const std::vector<float>& input, int32_t n)
{
    // Each mean is summed anew in O(n), so no rounding error carries over from one index to the
    // next as it could in a running sum.
    std::vector<float> means(input.size());
    for (size_t i = 0; i < input.size(); ++i)
    {
        double sum = 0.0;
        // The test k <= i ends the sum at the first sample; without it i - k would wrap around, as
        // size_t is unsigned.
        for (int32_t k = 0; k < n && k <= static_cast<int32_t>(i); ++k)
            sum += input[i - k];
        // The divisor is n even while fewer values exist: with n = 3 and a first input of 0.9 the
        // first mean is 0.3. Negative means become 0, as the average does itself.
        means[i] = static_cast<float>(std::max(sum / n, 0.0));
    }
    return means;
}

TEST(YMovingAverageTest, LengthIsTruncatedAtLeastOneAndInlineUpToEight)
{
    struct Case
    {
        double length;
        int32_t count;
        int32_t capacity;
    };
    // Fractions are cut off (7.9 gives 7), and anything below one, negative or NaN gives 1. Up to
    // eight the capacity equals the length; the two longer cases get a power of two, 9 giving 16
    // and 100 giving 128.
    const Case cases[] = {{0.5, 1, 1}, {-3.0, 1, 1}, {NAN, 1, 1}, {7.9, 7, 7}, {8.0, 8, 8}, {9.0, 9, 16}, {100.0, 100, 128}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.length);
        YMovingAverage average;
        average.SetLength(c.length);
        EXPECT_EQ(average.GetLength(), c.count);
        EXPECT_EQ(average.GetCapacity(), c.capacity);
        for (int32_t i = 0; i < c.count; ++i)
            EXPECT_EQ(average.GetHistory()[i], 0.0f);
    }
}

TEST(YMovingAverageTest, LengthOnePassesInputAndClampsNegatives)
{
    YMovingAverage average;
    average.SetLength(0.5);
    // With a window of one, each output depends on its own input alone, so the comparison is
    // exact. The tiny last value would show any remainder left behind by the 3.5 before it.
    const float input[] = {0.25f, -1.0f, 3.5f, 0.0f, 1e-20f};
    float output[5];
    average.Process(input, output, 5);
    const float want[] = {0.25f, 0.0f, 3.5f, 0.0f, 1e-20f};
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(output[i], want[i]) << i;
}

TEST(YMovingAverageTest, ProcessGivesTheMeanOfTheLastNValuesAcrossBlocksAndInPlace)
{
    // 1, 3 and 8 use the inline history, 9 and 64 the heap. The length is also the seed, so a
    // failure repeats with the same data.
    for (int32_t n : {1, 3, 8, 9, 64})
    {
        SCOPED_TRACE(n);
        std::mt19937 generator(n);
        std::uniform_real_distribution<float> distribution(0.0f, 1.0f);
        std::vector<float> input(300);
        for (float& value : input)
            value = distribution(generator);
        const std::vector<float> want = ReferenceMeans(input, n);

        YMovingAverage average;
        average.SetLength(n);
        std::vector<float> output(input.size());
        size_t done = 0;
        // The sizes add up to the 300 input values and must go on doing so, or the rest of the
        // output stays unwritten. For n = 64 they cover blocks shorter than, equal to and longer
        // than the window.
        for (int32_t block : {1, 7, 64, 100, 128})
        {
            average.Process(input.data() + done, output.data() + done, block);
            done += block;
        }
        for (size_t i = 0; i < input.size(); ++i)
            ASSERT_NEAR(output[i], want[i], 1e-6) << i;

        // In place from a reset history gives the same.
        average.Reset();
        std::vector<float> buffer = input;
        // Writing the output overwrites the input, so values that leave the window later must come
        // from somewhere other than the buffer. A single block of 300 is longer than each window
        // tested.
        average.Process(buffer.data(), buffer.data(), static_cast<int32_t>(buffer.size()));
        for (size_t i = 0; i < input.size(); ++i)
            ASSERT_NEAR(buffer[i], want[i], 1e-6) << i;
    }
}

TEST(YMovingAverageTest, ConstantInputSettlesFromTheNthValueOn)
{
    YMovingAverage average;
    average.SetLength(5);
    std::vector<float> input(12, 0.3f);
    std::vector<float> output(12);
    average.Process(input.data(), output.data(), 12);
    // The window fills up from zeros, so output i is 0.3 * (i + 1) / 5: the fourth value is 0.24,
    // and the fifth is the first to reach 0.3.
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_LT(output[i], 0.3f - 1e-3f) << i;
    for (int32_t i = 4; i < 12; ++i)
        EXPECT_FLOAT_EQ(output[i], 0.3f) << i;
}

TEST(YMovingAverageTest, SameLengthKeepsHistoryAndFeedPrimesTheWindow)
{
    YMovingAverage average;
    average.SetLength(4);
    const float ones[] = {1.0f, 1.0f, 1.0f};
    average.Feed(ones, 3);
    EXPECT_DOUBLE_EQ(average.GetSum(), 3.0);
    EXPECT_EQ(average.GetPosition(), 3);
    // 4.7 is truncated to 4, the length already set, so the call must leave the three fed values
    // alone.
    average.SetLength(4.7);
    EXPECT_DOUBLE_EQ(average.GetSum(), 3.0);

    // A block at least as long as the window replaces the history with its last values.
    const float ramp[] = {9.0f, 9.0f, 1.0f, 2.0f, 3.0f, 4.0f};
    average.Feed(ramp, 6);
    EXPECT_DOUBLE_EQ(average.GetSum(), 10.0);
    EXPECT_EQ(average.GetPosition(), 0);
    // The window holds 1, 2, 3, 4 with the position back at 0, so the new 5 pushes out the 1 and
    // the mean is 14 / 4 = 3.5.
    float next = 5.0f;
    float out = 0.0f;
    average.Process(&next, &out, 1);
    EXPECT_FLOAT_EQ(out, (2.0f + 3.0f + 4.0f + 5.0f) / 4.0f);

    // Another length starts over.
    average.SetLength(2);
    EXPECT_EQ(average.GetSum(), 0.0);
    EXPECT_EQ(average.GetPosition(), 0);
}

// A new length starts from silence whichever way it goes: kept values are zeroed, added ones
// come zeroed (inside the object, into the heap, growing there and shrinking).
TEST(YMovingAverageTest, ChangedLengthStartsFromSilence)
{
    YMovingAverage average;
    const std::vector<float> ones(64, 1.0f);
    // Neighbouring lengths must differ, because setting the same length again would keep the
    // history.
    for (const int32_t n : {4, 6, 20, 40, 10, 3})
    {
        SCOPED_TRACE(n);
        // 64 ones are more than any of these windows holds, so a value that survived the change of
        // length would raise the means below.
        average.Feed(ones.data(), int32_t(ones.size()));
        average.SetLength(n);
        EXPECT_EQ(average.GetSum(), 0.0);
        // The means are positive, so an output that was never written stands out as -1.
        std::vector<float> output(size_t(n), -1.0f);
        std::vector<float> input(size_t(n), 0.0f);
        input[0] = 1.0f;
        average.Process(input.data(), output.data(), n);
        // Only the one new value is in the window: every mean is 1 / n.
        for (int32_t i = 0; i < n; ++i)
            ASSERT_FLOAT_EQ(output[size_t(i)], 1.0f / float(n)) << i;
    }
}

TEST(YMovingAverageTest, ClearedAverageFreesItsHistoryAndStillPassesInput)
{
    YMovingAverage average;
    average.SetLength(100);
    average.Clear();
    EXPECT_EQ(average.GetLength(), 0);
    EXPECT_EQ(average.GetCapacity(), 0);
    const float input[] = {2.0f, -2.0f};
    float output[2];
    // With no history left, Process acts like a window of one: input goes through and negatives
    // become 0.
    average.Process(input, output, 2);
    EXPECT_EQ(output[0], 2.0f);
    EXPECT_EQ(output[1], 0.0f);
    average.Feed(input, 2);

    average.SetLength(3);
    const float ones[] = {1.0f, 1.0f};
    average.Feed(ones, 2);
    // Unlike a change of length, FreeHistory leaves the sum as it was, here the two ones fed
    // before.
    average.FreeHistory();
    EXPECT_EQ(average.GetLength(), 0);
    EXPECT_DOUBLE_EQ(average.GetSum(), 2.0);
}

TEST(YMovingAverageTest, FeedAndProcessNeitherAllocateNorWait)
{
    // An inline history and a heap one.
    constexpr int32_t kMaxBlock = 512;
    for (const double length : {6.0, 480.0})
    {
        SCOPED_TRACE(length);
        YMovingAverage average;
        // The heap history for 480 is set up here, before the checker exists, as are the block
        // sizes and buffers.
        average.SetLength(length);
        const std::vector<int32_t> sizes = test::RealtimeBlockSizes(kMaxBlock);
        std::vector<float> input(kMaxBlock);
        std::vector<float> output(kMaxBlock);
        std::mt19937 generator(5);
        std::uniform_real_distribution<float> distribution(0.0f, 1.0f);
        for (float& value : input)
            value = distribution(generator);
        {
            test::YRealtimeChecker checker;
            for (size_t i = 0; i < sizes.size(); ++i)
            {
                // One block in five is only fed, so both calls carry on from a position the other
                // has left.
                if (i % 5 == 0)
                    average.Feed(input.data(), sizes[i]);
                else
                    average.Process(input.data(), output.data(), sizes[i]);
            }
            EXPECT_REALTIME_CLEAN(checker);
        }
        for (float value : output)
            ASSERT_TRUE(value >= 0.0f && value <= 1.0f) << value;
    }
}

} // namespace
} // namespace corvale
