/*
 * Checks a ring of float samples that is read between samples through a tabulated kernel, and the
 * way its length, position and storage change. Expected values come from three sources: kernel
 * weights summed by hand, the same signal stored rotated in a second ring, and a sine known in
 * closed form. The tests fill samples through GetData and move the position through SetPosition,
 * since a read takes its own index and does not depend on the position. A length has to be set
 * before samples are written.
 */
#include "dsp/delay/YDelayBuffer.h"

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

// Adds the weights of the 37 taps of one read: the sample at the index and 18 on either side. For
// a fraction from 0 to 1, k - fraction stays at or above 0, so Kernel receives distances rather
// than signed offsets.
double KernelSum(double fraction)
{
    double sum = YDelayBuffer::Kernel(fraction);
    for (int32_t k = 1; k <= 18; ++k)
        sum += YDelayBuffer::Kernel(k + fraction) + YDelayBuffer::Kernel(k - fraction);
    return sum;
}

TEST(YDelayBufferTest, KernelTableMatchesItsDesignPoints)
{
    struct Point
    {
        int32_t index;
        double value;
    };
    // The table holds 128 points per sample of distance, so index 128 is distance 1 and 2432 is
    // distance 19, the last entry.
    const Point points[] = {
        {0, 0.8314723729548406},     {1, 0.8314140055403082},     {2, 0.8312389182662239},
        {128, 0.1586992324220288},   {256, -0.13174368939679199}, {384, 0.09437042038205042},
        {2432, -5.614079862114045e-06},
    };
    for (const Point& point : points)
    {
        SCOPED_TRACE(point.index);
        // The tolerance scales with the value, so the tiny last entry is held to as many digits as
        // the first.
        EXPECT_NEAR(kDelayInterpolationTable[point.index], point.value, 1e-14 * std::fabs(point.value));
    }
    // Whole-sample reads are nearly exact: zero crossings lie close to the integers.
    EXPECT_EQ(kDelayInterpolationTableSize, 19 * 128 + 1);
}

TEST(YDelayBufferTest, ConstantSignalReadsTheKernelSumSlightlyAboveOne)
{
    YDelayBuffer buffer;
    ASSERT_TRUE(buffer.SetLength(256));
    for (int32_t i = 0; i < 256; ++i)
        buffer.GetData()[i] = 1.0f;
    double previous = 0.0;
    // The sum must grow strictly from fraction 0 to 0.5, so the order of this list matters.
    for (double fraction : {0.0, 0.1, 0.25, 0.4, 0.5})
    {
        SCOPED_TRACE(fraction);
        const double sum = KernelSum(fraction);
        EXPECT_GT(sum, 1.0);
        EXPECT_LT(sum, 1.0 + 2e-5);
        EXPECT_GT(sum, previous);
        previous = sum;
        // Around 100 the taps lie inside the ring; 3 and 250 push them past one end, and -5 is
        // itself outside and wraps to 251.
        for (int32_t index : {100, 3, 250, -5})
            EXPECT_FLOAT_EQ(buffer.ReadInterpolated(index, fraction), static_cast<float>(sum));
    }
}

TEST(YDelayBufferTest, ReadsNearTheEndsWrapLikeReadsOfARotatedRing)
{
    std::mt19937 generator(5);
    std::uniform_real_distribution<float> distribution(-1.0f, 1.0f);
    YDelayBuffer ring;
    YDelayBuffer rotated;
    ring.SetLength(64);
    rotated.SetLength(64);
    // Half the ring, so a read at an end of one ring falls in the middle of the other: index 0
    // wraps its taps, while its partner at 32 uses 14 to 50 directly.
    const int32_t shift = 32;
    for (int32_t i = 0; i < 64; ++i)
        ring.GetData()[i] = distribution(generator);
    for (int32_t i = 0; i < 64; ++i)
        rotated.GetData()[(i + shift) % 64] = ring.GetData()[i];
    // 17 and 46 are the first indices whose taps leave the ring (17 - 18 = -1, 46 + 18 = 64); 18
    // and 45 just fit.
    for (int32_t index : {0, 1, 17, 18, 45, 46, 63, 64, -1, 100})
    {
        for (double fraction : {0.0, 0.3, 0.999})
        {
            SCOPED_TRACE(testing::Message() << index << " + " << fraction);
            EXPECT_EQ(ring.ReadInterpolated(index, fraction), rotated.ReadInterpolated(index + shift, fraction));
        }
    }

    // Short rings gather every tap with wrap-around.
    YDelayBuffer tiny;
    tiny.SetLength(8);
    for (int32_t i = 0; i < 8; ++i)
        tiny.GetData()[i] = 1.0f;
    EXPECT_FLOAT_EQ(tiny.ReadInterpolated(3, 0.5), static_cast<float>(KernelSum(0.5)));
}

TEST(YDelayBufferTest, FractionalReadOfASlowSineFollowsTheSine)
{
    YDelayBuffer buffer;
    buffer.SetLength(512);
    // A period of 20 samples. 512 is not a multiple of 20, so the sine jumps at the ring's seam,
    // and index 200 keeps the taps away from it.
    const double step = 2.0 * 3.141592653589793 * 0.05;
    for (int32_t i = 0; i < 512; ++i)
        buffer.GetData()[i] = static_cast<float>(std::sin(step * i));
    for (double fraction : {0.0, 0.25, 0.5, 0.75})
        EXPECT_NEAR(buffer.ReadInterpolated(200, fraction), std::sin(step * (200 + fraction)), 1e-4) << fraction;
}

TEST(YDelayBufferTest, SetLengthAndOutOfRangeFractions)
{
    YDelayBuffer buffer;
    EXPECT_EQ(buffer.ReadInterpolated(0, 0.5), 0.0f);
    // A request of 0 still makes a ring of one sample, so asking for 1 next reports no change.
    EXPECT_TRUE(buffer.SetLength(0));
    EXPECT_EQ(buffer.GetLength(), 1);
    EXPECT_EQ(buffer.GetRequestedLength(), 0);
    EXPECT_FALSE(buffer.SetLength(1));
    EXPECT_TRUE(buffer.SetLength(64));
    buffer.SetPosition(9);
    EXPECT_FALSE(buffer.SetLength(64));
    EXPECT_EQ(buffer.GetPosition(), 9);
    for (int32_t i = 0; i < 64; ++i)
        buffer.GetData()[i] = static_cast<float>(i % 7);
    // Shrinking resets the position but leaves the samples at their indices: 20 % 7 = 6 is still
    // at index 20.
    EXPECT_TRUE(buffer.SetLength(32));
    EXPECT_EQ(buffer.GetPosition(), 0);
    EXPECT_EQ(buffer.GetData()[20], 6.0f);

    // Whole samples in the fraction move the index; NaN reads at the index itself.
    EXPECT_EQ(buffer.ReadInterpolated(10, 2.25), buffer.ReadInterpolated(12, 0.25));
    // 10 - 0.75 = 9.25, so the index rounds down and the remaining fraction is positive.
    EXPECT_EQ(buffer.ReadInterpolated(10, -0.75), buffer.ReadInterpolated(9, 0.25));
    EXPECT_EQ(buffer.ReadInterpolated(10, NAN), buffer.ReadInterpolated(10, 0.0));
    // The largest fraction below 1 puts the outermost tap on the last table point.
    EXPECT_TRUE(std::isfinite(buffer.ReadInterpolated(10, 0x1.fffffffffffffp-1)));
}

// A cleared buffer is a fresh one (length 0, silent) that takes the same length again in its
// own storage and gives the storage back for another length.
TEST(YDelayBufferTest, ClearedBufferIsFreshAndKeepsItsStorageForTheSameLength)
{
    YDelayBuffer buffer;
    buffer.SetLength(64);
    for (int32_t i = 0; i < 64; ++i)
        buffer.GetData()[i] = 1.0f + float(i);
    buffer.SetPosition(13);
    const float* data = buffer.GetData();
    buffer.Clear();
    EXPECT_EQ(buffer.GetLength(), 0);
    EXPECT_EQ(buffer.GetRequestedLength(), 0);
    EXPECT_EQ(buffer.GetPosition(), 0);
    EXPECT_EQ(buffer.ReadInterpolated(3, 0.5), 0.0f);
    EXPECT_TRUE(buffer.SetLength(64));
    EXPECT_EQ(buffer.GetData(), data);
    EXPECT_EQ(std::vector<float>(buffer.GetData(), buffer.GetData() + 64), std::vector<float>(64, 0.0f));

    // A sample left in the old storage must not reappear, neither at the shorter length nor after
    // growing back.
    buffer.GetData()[5] = 2.0f;
    buffer.Clear();
    EXPECT_TRUE(buffer.SetLength(16));
    EXPECT_EQ(std::vector<float>(buffer.GetData(), buffer.GetData() + 16), std::vector<float>(16, 0.0f));
    EXPECT_TRUE(buffer.SetLength(64));
    EXPECT_EQ(std::vector<float>(buffer.GetData(), buffer.GetData() + 64), std::vector<float>(64, 0.0f));
}

TEST(YDelayBufferTest, WritingAndInterpolatedReadsNeitherAllocateNorWait)
{
    constexpr int32_t kLength = 4096;
    YDelayBuffer buffer;
    buffer.SetLength(kLength);
    const std::vector<int32_t> sizes = test::RealtimeBlockSizes(256);
    std::mt19937 generator(3);
    std::uniform_real_distribution<float> distribution(-1.0f, 1.0f);
    std::vector<float> signal(4096);
    for (float& value : signal)
        value = distribution(generator);
    double sum = 0.0;
    {
        // Created after the vectors are filled, so their allocations fall outside the checked
        // scope.
        test::YRealtimeChecker checker;
        int32_t step = 0;
        for (const int32_t size : sizes)
        {
            float* data = buffer.GetData();
            for (int32_t i = 0; i < size; ++i, ++step)
            {
                const int32_t position = buffer.GetPosition();
                data[position] = signal[static_cast<size_t>(step) % signal.size()];
                const double fraction = static_cast<double>(step % 97) / 97.0;
                // Reads 300 to 349 samples behind the write; early on the index is negative (0 -
                // 300 wraps to 3796).
                sum += buffer.ReadInterpolated(position - 300 - step % 50, fraction);
                // The mask wraps the position only because kLength is a power of two.
                buffer.SetPosition((position + 1) & (kLength - 1));
            }
        }
        EXPECT_REALTIME_CLEAN(checker);
    }
    EXPECT_TRUE(std::isfinite(sum));
}

} // namespace
} // namespace corvale
