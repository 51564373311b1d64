#include "processors/YChannelDelay.h"

#include "module/YTaskScheduler.h"
#include "support/HoldingTask.h"
#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

namespace corvale
{
namespace
{

std::vector<float> Ramp(int32_t count, float start = 1.0f)
{
    std::vector<float> values(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        values[static_cast<size_t>(i)] = start + static_cast<float>(i);
    return values;
}

TEST(YChannelDelayTest, NewLineStartsWithSilenceOfItsLength)
{
    YChannelDelay line;
    EXPECT_EQ(line.GetLength(), 0);
    EXPECT_EQ(line.GetCapacity(), 0);

    EXPECT_TRUE(line.SetLength(1));
    EXPECT_EQ(line.GetRingSize(), 2);
    float block[3] = {1.0f, 2.0f, 3.0f};
    line.Process(block, 3);
    EXPECT_EQ(block[0], 0.0f);
    EXPECT_EQ(block[1], 1.0f);
    EXPECT_EQ(block[2], 2.0f);

    YChannelDelay four;
    four.SetLength(4);
    EXPECT_EQ(four.GetRingSize(), 8);
    EXPECT_EQ(four.GetSize(), 8);
    std::vector<float> samples = Ramp(10);
    four.Process(samples.data(), 10);
    const std::vector<float> expected = {0, 0, 0, 0, 1, 2, 3, 4, 5, 6};
    EXPECT_EQ(samples, expected);
}

TEST(YChannelDelayTest, RingSizeIsThePowerOfTwoAboveTheLength)
{
    const struct
    {
        int32_t length;
        int32_t ring;
    } cases[] = {{1, 2}, {2, 4}, {3, 4}, {4, 8}, {5, 8}, {7, 8}, {8, 16}, {1000, 1024}, {1024, 2048}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.length);
        YChannelDelay line;
        line.SetLength(c.length);
        EXPECT_EQ(line.GetRingSize(), c.ring);
        EXPECT_EQ(line.GetWritePosition(), c.length);
        EXPECT_EQ(line.GetReadPosition(), 0);
    }
}

TEST(YChannelDelayTest, SameLengthAgainChangesNothingAlsoDuringAGlide)
{
    YChannelDelay line;
    line.SetLength(1000);
    std::vector<float> samples = Ramp(1500);
    line.Process(samples.data(), 1500);
    EXPECT_FALSE(line.SetLength(1000));

    EXPECT_TRUE(line.SetLength(500));
    std::vector<float> some = Ramp(100);
    line.Process(some.data(), 100);
    const double position = line.GetGlidePosition();
    const int32_t remaining = line.GetGlideRemaining();
    EXPECT_FALSE(line.SetLength(500));
    EXPECT_EQ(line.GetGlidePosition(), position);
    EXPECT_EQ(line.GetGlideRemaining(), remaining);
    EXPECT_EQ(line.GetGlideStep(), 2.0);
}

TEST(YChannelDelayTest, ShorteningGlidesAndEndsOnTheNewWholeDelay)
{
    YChannelDelay line;
    line.SetLength(1000);
    std::vector<float> warm = Ramp(1200);
    line.Process(warm.data(), 1200);

    EXPECT_TRUE(line.SetLength(500));
    EXPECT_EQ(line.GetGlideRemaining(), 500);
    EXPECT_DOUBLE_EQ(line.GetGlideStep(), 2.0);

    // The glide runs over several blocks; then the line is a plain delay of 500 again.
    std::vector<float> glide = Ramp(500, 1201.0f);
    line.Process(glide.data(), 200);
    line.Process(glide.data() + 200, 300);
    EXPECT_EQ(line.GetGlideRemaining(), 0);
    // Reading twice as fast: output sample i of the glide is input 201 + 2i.
    EXPECT_FLOAT_EQ(glide[0], 201.0f);
    EXPECT_FLOAT_EQ(glide[10], 221.0f);
    EXPECT_EQ((line.GetWritePosition() - line.GetReadPosition() + line.GetRingSize()) & (line.GetRingSize() - 1),
              500);

    std::vector<float> after = Ramp(50, 1701.0f);
    line.Process(after.data(), 50);
    for (int32_t i = 0; i < 50; ++i)
        EXPECT_EQ(after[static_cast<size_t>(i)], 1201.0f + static_cast<float>(i));
}

TEST(YChannelDelayTest, ShortDistanceJumpsAndFillsTheRingWithTheLastSample)
{
    YChannelDelay line;
    line.SetLength(2);
    float block[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    line.Process(block, 4);
    EXPECT_TRUE(line.SetLength(3));
    EXPECT_EQ(line.GetGlideRemaining(), 0);
    for (int32_t i = 0; i < line.GetRingSize(); ++i)
        EXPECT_EQ(line.GetData()[i], 4.0f);
    float next[5] = {5.0f, 6.0f, 7.0f, 8.0f, 9.0f};
    line.Process(next, 5);
    const float expected[5] = {4.0f, 4.0f, 4.0f, 5.0f, 6.0f};
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(next[i], expected[i]);
}

// A jump on a ring far longer than the delay: the ring still holds the long delay's samples, and
// none of them may reach the output, whether the fill wraps at the ring's end or not, and also
// when the writer has just wrapped to the ring's start (the last sample is then at its end).
TEST(YChannelDelayTest, JumpOnALongRingReadsOnlyTheLastSampleThenTheNewInput)
{
    for (const int32_t offset : {0, 6384, 6394, 6424})
    {
        YChannelDelay line;
        line.SetLength(5000);
        std::vector<float> old = Ramp(8192 + offset, 100000.0f);
        line.Process(old.data(), static_cast<int32_t>(old.size()));
        // Down to one sample: the glide ends, then a longer length is too close to glide.
        line.SetLength(1);
        std::vector<float> settle = Ramp(5000, 50000.0f);
        line.Process(settle.data(), 5000);
        ASSERT_EQ(line.GetGlideRemaining(), 0);
        const float last = 50000.0f + 4999.0f;
        ASSERT_EQ(line.GetRingSize(), 8192);

        test::YRealtimeChecker checker;
        EXPECT_TRUE(line.SetLength(40));
        EXPECT_REALTIME_CLEAN(checker);
        EXPECT_EQ(line.GetGlideRemaining(), 0);
        std::vector<float> next = Ramp(3 * 8192);
        line.Process(next.data(), static_cast<int32_t>(next.size()));
        for (int32_t i = 0; i < static_cast<int32_t>(next.size()); ++i)
        {
            const float expected = i < 40 ? last : 1.0f + static_cast<float>(i - 40);
            ASSERT_EQ(next[static_cast<size_t>(i)], expected) << "offset " << offset << ", sample " << i;
        }
    }
}

TEST(YChannelDelayTest, GrowingAcrossTheRingEndKeepsTheLiveSamplesWithoutADiscontinuity)
{
    YChannelDelay line;
    line.SetLength(100);
    ASSERT_EQ(line.GetRingSize(), 128);
    // 190 samples in: the writer sits at (100 + 190) mod 128 = 34, the reader at 62, so the live
    // samples cross the ring's end.
    std::vector<float> warm = Ramp(190);
    line.Process(warm.data(), 190);
    ASSERT_LT(line.GetWritePosition(), line.GetReadPosition());

    EXPECT_TRUE(line.SetLength(300));
    EXPECT_EQ(line.GetRingSize(), 512);
    EXPECT_EQ(line.GetGlideRemaining(), 300);
    EXPECT_DOUBLE_EQ(line.GetGlideStep(), 100.0 / 300.0);

    std::vector<float> glide = Ramp(300, 191.0f);
    line.Process(glide.data(), 300);
    // The reader continues from input 91 and slows down: no jump between neighbours.
    EXPECT_FLOAT_EQ(glide[0], 91.0f);
    for (size_t i = 1; i < glide.size(); ++i)
        EXPECT_NEAR(glide[i] - glide[i - 1], 1.0f / 3.0f, 1e-3f) << i;

    std::vector<float> after = Ramp(600, 491.0f);
    line.Process(after.data(), 600);
    for (size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(after[i], 191.0f + static_cast<float>(i)) << i;
}

TEST(YChannelDelayTest, LengthZeroPassesAudioAndTheNextLengthStartsFromSilence)
{
    YChannelDelay line;
    line.SetLength(8);
    std::vector<float> samples = Ramp(40);
    line.Process(samples.data(), 40);
    const int32_t capacity = line.GetCapacity();

    EXPECT_TRUE(line.SetLength(0));
    EXPECT_EQ(line.GetRingSize(), 0);
    EXPECT_EQ(line.GetSize(), 0);
    EXPECT_EQ(line.GetCapacity(), capacity);
    std::vector<float> passed = Ramp(20);
    line.Process(passed.data(), 20);
    EXPECT_EQ(passed, Ramp(20));

    line.SetLength(3);
    std::vector<float> fresh = Ramp(6);
    line.Process(fresh.data(), 6);
    const std::vector<float> expected = {0, 0, 0, 1, 2, 3};
    EXPECT_EQ(fresh, expected);

    line.Empty();
    EXPECT_EQ(line.GetCapacity(), 0);
    EXPECT_EQ(line.GetLength(), 0);
}

TEST(YChannelDelayTest, ChunkedAndSampleWiseExchangesMatchAPlainDelay)
{
    // Rings where a chunk's read and write stretches meet (200, 20) and where they do not (128,
    // 16, and 600, whose stretches reach the ring's end at other samples), short lines sample by
    // sample (10, 1).
    for (const int32_t length : {200, 20, 10, 128, 16, 600, 1})
    {
        SCOPED_TRACE(length);
        YChannelDelay line;
        line.SetLength(length);
        const std::vector<float> input = Ramp(3000);
        std::vector<float> output = input;
        test::YRealtimeChecker checker;
        // Blocks of uneven sizes: 1000 at once, then pieces that end across the ring's end.
        int32_t offset = 0;
        for (const int32_t count : {1000, 7, 129, 300, 17, 1547})
        {
            line.Process(output.data() + offset, count);
            offset += count;
        }
        EXPECT_REALTIME_CLEAN(checker);
        for (int32_t i = 0; i < 3000; ++i)
        {
            const float expected = i < length ? 0.0f : input[static_cast<size_t>(i - length)];
            ASSERT_EQ(output[static_cast<size_t>(i)], expected) << i;
        }
    }
}

// The set-up's touch reads the stretches at the read and the write position for any count (none,
// a block, more than the ring) and wraps inside the ring, which lies exactly on the heap (a read
// past it fails the sanitizer build); a line touched between its blocks plays on as an untouched
// one, through a glide too.
TEST(YChannelDelayTest, TouchingBetweenBlocksStaysInsideTheRingAndChangesNothing)
{
    for (const int32_t length : {0, 1, 20, 600})
    {
        SCOPED_TRACE(length);
        YChannelDelay touched;
        YChannelDelay plain;
        touched.Touch(64); // no ring yet
        touched.SetLength(length);
        plain.SetLength(length);
        std::vector<float> a = Ramp(3000);
        std::vector<float> b = a;
        for (int32_t offset = 0; offset + 100 <= 3000; offset += 100)
        {
            if (offset == 1500 && length > 1)
            {
                touched.SetLength(length / 2);
                plain.SetLength(length / 2);
            }
            for (const int32_t count : {0, 64, 5000})
                touched.Touch(count);
            touched.Process(a.data() + offset, 100);
            plain.Process(b.data() + offset, 100);
        }
        EXPECT_EQ(a, b);
        EXPECT_EQ(touched.GetReadPosition(), plain.GetReadPosition());
        EXPECT_EQ(touched.GetWritePosition(), plain.GetWritePosition());
    }
}

TEST(YChannelDelayTest, GlidePathIsRealtimeClean)
{
    YChannelDelay line;
    line.SetLength(1000);
    std::vector<float> samples = Ramp(4096);
    line.Process(samples.data(), 4096);
    line.SetLength(700);
    test::YRealtimeChecker checker;
    for (int32_t i = 0; i < 8; ++i)
        line.Process(samples.data() + i * 128, 128);
    EXPECT_REALTIME_CLEAN(checker);
    for (const float value : samples)
        EXPECT_TRUE(std::isfinite(value));
}

TEST(YChannelDelayTest, TransferMatchesASampleWiseDelayAndLeavesTheSourceAlone)
{
    // Lengths around the run and sample-by-sample limits, blocks longer and shorter than them:
    // length 100 in blocks of 1024 goes in ten runs of 100 and one of 24.
    for (const int32_t length : {1, 16, 17, 100, 1024, 1500})
    {
        SCOPED_TRACE(length);
        YChannelDelay line;
        line.SetLength(length);
        const std::vector<float> input = Ramp(5000);
        std::vector<float> output(input.size(), -7.0f);
        test::YRealtimeChecker checker;
        int32_t offset = 0;
        for (const int32_t count : {1024, 64, 1, 129, 1024, 300, 17, 1441, 1000})
        {
            line.ProcessTo(input.data() + offset, output.data() + offset, count);
            offset += count;
        }
        EXPECT_REALTIME_CLEAN(checker);
        ASSERT_EQ(offset, 5000);
        EXPECT_EQ(input, Ramp(5000));
        for (int32_t i = 0; i < 5000; ++i)
        {
            const float expected = i < length ? 0.0f : input[static_cast<size_t>(i - length)];
            ASSERT_EQ(output[static_cast<size_t>(i)], expected) << i;
        }
    }
}

TEST(YChannelDelayTest, TransferWithoutDelayCopiesAndKeepsTheRingStill)
{
    YChannelDelay line;
    const std::vector<float> input = Ramp(64);
    std::vector<float> output(64, 0.0f);
    line.ProcessTo(input.data(), output.data(), 64);
    EXPECT_EQ(output, input);
    line.ProcessTo(output.data(), output.data(), 64);
    EXPECT_EQ(output, input);
    EXPECT_EQ(line.GetWritePosition(), 0);
    EXPECT_EQ(line.GetCapacity(), 0);
}

TEST(YChannelDelayTest, TransferFollowsGlidesExactlyAsInPlaceProcessing)
{
    // The same length changes on two lines: one processes in place, one transfers into another
    // buffer; the outputs agree sample for sample, through glides that end inside a block, jumps
    // and growth across the ring's end. A transfer onto its own source is the in-place path.
    struct Step
    {
        int32_t length;
        int32_t count;
    };
    const Step steps[] = {{400, 1000}, {150, 97}, {150, 300}, {900, 256}, {900, 1200}, {2, 64},
                          {3, 10},     {60, 33},  {61, 200},  {0, 50},    {7, 80}};
    YChannelDelay inPlace;
    YChannelDelay transfer;
    YChannelDelay self;
    float next = 1.0f;
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.length);
        inPlace.SetLength(step.length);
        transfer.SetLength(step.length);
        self.SetLength(step.length);
        std::vector<float> source(static_cast<size_t>(step.count));
        for (float& v : source)
            v = next++;
        std::vector<float> expected = source;
        inPlace.Process(expected.data(), step.count);
        std::vector<float> output(source.size(), 0.0f);
        transfer.ProcessTo(source.data(), output.data(), step.count);
        std::vector<float> own = source;
        self.ProcessTo(own.data(), own.data(), step.count);
        for (int32_t i = 0; i < step.count; ++i)
        {
            ASSERT_EQ(output[static_cast<size_t>(i)], expected[static_cast<size_t>(i)]) << i;
            ASSERT_EQ(own[static_cast<size_t>(i)], expected[static_cast<size_t>(i)]) << i;
        }
        EXPECT_EQ(transfer.GetReadPosition(), inPlace.GetReadPosition());
        EXPECT_EQ(transfer.GetGlideRemaining(), inPlace.GetGlideRemaining());
    }
}

TEST(YChannelDelayTest, GlideEndingInsideATransferLeavesTheExactNewDelay)
{
    YChannelDelay line;
    line.SetLength(300);
    const std::vector<float> warm = Ramp(1000);
    std::vector<float> sink(1000);
    line.ProcessTo(warm.data(), sink.data(), 1000);
    line.SetLength(200);
    ASSERT_EQ(line.GetGlideRemaining(), 200);
    const std::vector<float> input = Ramp(500, 1001.0f);
    std::vector<float> output(500);
    line.ProcessTo(input.data(), output.data(), 500);
    EXPECT_EQ(line.GetGlideRemaining(), 0);
    // After the glide's 200 samples every output is the input of exactly 200 samples before.
    for (int32_t i = 200; i < 500; ++i)
        ASSERT_EQ(output[static_cast<size_t>(i)], 1001.0f + static_cast<float>(i - 200)) << i;
}

// Noise of a fixed seed, so that two lines fed alike can be compared sample by sample.
std::vector<float> SpareTestNoise(int32_t count, uint32_t seed)
{
    std::vector<float> values(static_cast<size_t>(count));
    for (float& value : values)
    {
        seed = seed * 1664525u + 1013904223u;
        value = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
    }
    return values;
}

TEST(YChannelDelayTest, GrowingFromSparesSoundsLikeALineWithTheRoomFromTheStart)
{
    constexpr int32_t kLongest = 48000;
    constexpr int32_t kBlock = 64;
    YChannelDelay::KeepSparesFor(kLongest);
    // Lengths per stretch of blocks: from an inactive line, glides up across several ring sizes
    // (the ring wrapping on the way), a jump from a line at most 2 samples long, back down and up
    // again.
    const struct
    {
        const char* name;
        std::vector<int32_t> lengths;
    } cases[] = {
        {"from inactive", {0, 30000, 30000, 47000}},
        {"gliding up", {100, 900, 5000, 20000, 48000, 700, 40000}},
        {"jump from 2", {2, 33000, 1}},
        {"down then up", {4000, 10, 0, 25000}},
        // Each step a ring size up, most while the glide before runs and the ring wraps.
        {"through every ring size", {60, 130, 250, 520, 1030, 2050, 4100, 8200, 16400, 32800}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        YChannelDelay roomy;
        roomy.Reserve(kLongest);
        YChannelDelay growing;
        growing.SetGrowFromSpares(true);
        const std::vector<float> input = SpareTestNoise(kBlock * 40 * int32_t(c.lengths.size()), 11u);
        std::vector<float> a = input;
        std::vector<float> b = input;
        int32_t at = 0;
        for (const int32_t length : c.lengths)
        {
            // Between stretches the top-up has had the time a host's blocks leave it.
            YChannelDelay::WaitForSpares();
            test::YRealtimeChecker checker;
            for (int32_t block = 0; block < 40; ++block, at += kBlock)
            {
                roomy.SetLength(length);
                growing.SetLength(length);
                roomy.Process(a.data() + at, kBlock);
                growing.Process(b.data() + at, kBlock);
            }
            EXPECT_REALTIME_CLEAN(checker);
            EXPECT_EQ(growing.GetLength(), roomy.GetLength());
        }
        ASSERT_EQ(a, b);
    }
    YChannelDelay::WaitForSpares();
    EXPECT_EQ(YChannelDelay::GetSpareCount(), 8);
    EXPECT_GE(YChannelDelay::GetSpareRingSize(), 65536);
}

// A length moved a little every block, as a host sweeping the parameter moves it: through the
// last quarter of a ring the line takes a spare aside and copies its live samples into it a step
// at a time, so that the growth copies only the last ones. It sounds exactly as a line with the
// room from the start, whichever way the ring wraps at the growth, and a spare aside that is no
// longer needed (the length settles or falls back, the line empties) goes back to the top-up.
TEST(YChannelDelayTest, ASweptLineCopiesItsSamplesAsideAheadAndSoundsAsWithTheRoomFromTheStart)
{
    constexpr int32_t kLongest = 48000;
    constexpr int32_t kBlock = 64;
    YChannelDelay::KeepSparesFor(kLongest);
    YChannelDelay::WaitForSpares();
    const struct
    {
        const char* name;
        int32_t from;
        int32_t to;
        int32_t step;
        bool transfer;
        bool growsFromAside;
    } cases[] = {
        {"slowly up", 9000, 40000, 37, false, true},
        {"up, ring wrapping", 20000, 47000, 61, false, true},
        {"up into a ring four times as long", 3000, 15000, 29, true, true},
        {"up in large steps", 5000, 47000, 900, false, true},
        // The last jump grows from the ring aside into a ring eight times as long.
        {"up to the quarter, then down", 6000, 7000, 5, true, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        YChannelDelay roomy;
        roomy.Reserve(kLongest);
        // Sized for its first length, as a set-up sizes the reverb's predelays.
        YChannelDelay growing;
        growing.Reserve(c.from);
        growing.SetGrowFromSpares(true);
        // Back down after the way up, and a last jump that reaches a bigger ring at once.
        std::vector<int32_t> lengths;
        for (int32_t length = c.from; length < c.to; length += c.step)
            lengths.push_back(length);
        for (int32_t length = c.to; length > c.from; length -= 4 * c.step)
            lengths.push_back(length);
        lengths.push_back(kLongest);
        const int32_t blocks = int32_t(lengths.size()) + 800;
        const std::vector<float> input = SpareTestNoise(kBlock * blocks, 7u);
        std::vector<float> a = input;
        std::vector<float> b = input;
        std::vector<float> out(kBlock);
        bool heldAside = false;
        bool grewFromAside = false;
        {
            test::YRealtimeChecker checker;
            for (int32_t block = 0; block < blocks; ++block)
            {
                const int32_t length = lengths[size_t(std::min(block, int32_t(lengths.size()) - 1))];
                float* x = a.data() + block * kBlock;
                float* y = b.data() + block * kBlock;
                roomy.SetLength(length);
                const bool asideBefore = growing.HoldsSpareAside();
                const int32_t capacityBefore = growing.GetCapacity();
                growing.SetLength(length);
                heldAside = heldAside || growing.HoldsSpareAside();
                // The growth swapped the ring aside in.
                if (growing.GetCapacity() > capacityBefore)
                    grewFromAside = grewFromAside || (asideBefore && !growing.HoldsSpareAside());
                roomy.Process(x, kBlock);
                if (c.transfer && block % 3 == 0)
                {
                    growing.ProcessTo(y, out.data(), kBlock);
                    std::copy(out.begin(), out.end(), y);
                }
                else
                {
                    growing.Process(y, kBlock);
                }
            }
            EXPECT_REALTIME_CLEAN(checker);
        }
        ASSERT_EQ(a, b);
        EXPECT_TRUE(heldAside);
        EXPECT_EQ(grewFromAside, c.growsFromAside);
        // The length settled long ago: the spare aside went back.
        EXPECT_FALSE(growing.HoldsSpareAside());
        YChannelDelay::WaitForSpares();
    }
    YChannelDelay::WaitForSpares();
    EXPECT_EQ(YChannelDelay::GetSpareCount(), 8);
}

TEST(YChannelDelayTest, ASpareAsideIsCopiedAheadAndGoesBackWhenTheLineEmpties)
{
    YChannelDelay::KeepSparesFor(48000);
    YChannelDelay::WaitForSpares();
    std::vector<float> block(64, 0.25f);
    YChannelDelay line;
    line.SetGrowFromSpares(true);
    line.Reserve(20000);
    ASSERT_TRUE(line.SetLength(20000));
    const int32_t ring = line.GetRingSize();
    ASSERT_EQ(ring, 32768);
    for (int32_t i = 0; i < 400; ++i)
        line.Process(block.data(), 64);
    {
        test::YRealtimeChecker checker;
        // Not yet in the last quarter, then in it but not growing: nothing taken.
        line.SetLength(24000);
        EXPECT_FALSE(line.HoldsSpareAside());
        line.Process(block.data(), 64);
        line.SetLength(24000);
        EXPECT_FALSE(line.HoldsSpareAside());
        line.SetLength(25000);
        EXPECT_TRUE(line.HoldsSpareAside());
        // Each further call copies a step of the live samples until none is owed but the block's.
        for (int32_t i = 0; i < 20; ++i)
        {
            line.Process(block.data(), 64);
            line.SetLength(25001 + i);
        }
        EXPECT_LE(line.GetSamplesNotYetAside(), 64);
        EXPECT_TRUE(line.HoldsSpareAside());
        EXPECT_EQ(line.GetRingSize(), ring);
        // A length that settles gives it up after a while; growing again takes one anew.
        for (int32_t i = 0; i < 1000 && line.HoldsSpareAside(); ++i)
            line.SetLength(25020);
        EXPECT_FALSE(line.HoldsSpareAside());
        line.SetLength(25100);
        EXPECT_TRUE(line.HoldsSpareAside());
        EXPECT_REALTIME_CLEAN(checker);
    }
    YChannelDelay::WaitForSpares();
    line.Empty();
    EXPECT_FALSE(line.HoldsSpareAside());
    YChannelDelay::WaitForSpares();
    EXPECT_EQ(YChannelDelay::GetSpareCount(), 8);
}

// A line on a spare's storage readies the room its ring may grow into while it follows its
// parameter, so that a later growth clears nothing in its block.
TEST(YChannelDelayTest, ALineOnASpareReadiesItsRoomBeforeTheRingGrows)
{
    YChannelDelay::KeepSparesFor(48000);
    YChannelDelay::WaitForSpares();
    YChannelDelay line;
    line.SetGrowFromSpares(true);
    std::vector<float> block(64, 0.5f);
    ASSERT_TRUE(line.SetLength(100));
    ASSERT_GE(line.GetCapacity(), 65536);
    ASSERT_EQ(line.GetRingSize(), 128);
    int32_t calls = 0;
    {
        test::YRealtimeChecker checker;
        // The line holds the block's samples before it grows, whatever room it still readies.
        for (int32_t i = 0; i < 4; ++i)
        {
            std::fill(block.begin(), block.end(), 0.5f);
            line.Process(block.data(), 64);
        }
        while (line.GetSize() < line.GetCapacity() && calls < 1000)
        {
            line.SetLength(100);
            std::fill(block.begin(), block.end(), 0.5f);
            line.Process(block.data(), 64);
            ++calls;
        }
        EXPECT_REALTIME_CLEAN(checker);
    }
    // A few hundred blocks at most: well inside the time a host takes to move a knob across.
    EXPECT_LE(calls, line.GetCapacity() / 256);
    const int32_t size = line.GetSize();
    ASSERT_EQ(size, line.GetCapacity());

    EXPECT_TRUE(line.SetLength(40000));
    EXPECT_EQ(line.GetRingSize(), 65536);
    EXPECT_EQ(line.GetSize(), size);
    std::vector<float> samples(50000, 0.5f);
    line.Process(samples.data(), 50000);
    for (size_t i = 0; i < samples.size(); ++i)
        ASSERT_EQ(samples[i], 0.5f) << i;
}

TEST(YChannelDelayTest, AGrowthOntoASpareKeepsTheLiveSamplesAndFindsTheRestSilent)
{
    YChannelDelay::KeepSparesFor(48000);
    YChannelDelay::WaitForSpares();
    YChannelDelay line;
    line.Reserve(100);
    line.SetGrowFromSpares(true);
    ASSERT_TRUE(line.SetLength(100));
    const int32_t ownCapacity = line.GetCapacity();
    // A ramp that wraps the ring, so that the growth moves both pieces of the live samples.
    std::vector<float> block = Ramp(300);
    line.Process(block.data(), int32_t(block.size()));
    {
        test::YRealtimeChecker checker;
        ASSERT_TRUE(line.SetLength(30000));
        EXPECT_REALTIME_CLEAN(checker);
    }
    ASSERT_GT(line.GetCapacity(), ownCapacity);
    // The whole spare is usable room at once: nothing is left to clear block by block.
    EXPECT_EQ(line.GetSize(), line.GetCapacity());
    const float* data = line.GetData();
    for (int32_t i = line.GetRingSize(); i < line.GetCapacity(); ++i)
        ASSERT_EQ(data[i], 0.0f) << i;
    // The glide reads on through the samples written before the growth, last 100 first.
    std::vector<float> silence(30000, 0.0f);
    line.Process(silence.data(), int32_t(silence.size()));
    // Up to the end of the glide, where the reader meets the silence written since.
    float previous = 0.0f;
    for (size_t i = 0; i < 29000; ++i)
    {
        ASSERT_GE(silence[i], previous) << i;
        previous = silence[i];
    }
    EXPECT_GE(silence[0], 200.0f);
    EXPECT_LE(previous, 300.0f);
}

TEST(YChannelDelayTest, WithoutASpareALineKeepsItsLengthUntilOneIsBack)
{
    YChannelDelay::KeepSparesFor(48000);
    YChannelDelay::WaitForSpares();
    ASSERT_EQ(YChannelDelay::GetSpareCount(), 8);
    // The top-up comes late: its only worker is busy.
    test::HeldScheduler held;
    YChannelDelay::SetSpareScheduler(&held.scheduler);

    // Twenty lines jump at once: eight take a spare, the others keep their length and allocate
    // nothing, and take the new one once the top-up has run.
    std::vector<YChannelDelay> lines(20);
    std::vector<float> block(64, 0.25f);
    for (YChannelDelay& line : lines)
    {
        line.SetGrowFromSpares(true);
        line.SetLength(100);
    }
    {
        test::YRealtimeChecker checker;
        for (YChannelDelay& line : lines)
        {
            line.SetLength(40000);
            line.Process(block.data(), 64);
        }
        EXPECT_REALTIME_CLEAN(checker);
    }
    int32_t moved = 0;
    for (const YChannelDelay& line : lines)
        moved += line.GetLength() == 40000 ? 1 : 0;
    EXPECT_EQ(moved, 8);
    EXPECT_EQ(YChannelDelay::GetSpareCount(), 0);

    held.Release();
    YChannelDelay::WaitForSpares();
    for (int32_t round = 0; round < 3; ++round)
    {
        for (YChannelDelay& line : lines)
            line.SetLength(40000);
        YChannelDelay::WaitForSpares();
    }
    for (const YChannelDelay& line : lines)
        EXPECT_EQ(line.GetLength(), 40000);
    YChannelDelay::SetSpareScheduler(nullptr);
    held.hold.WaitUntilIdle();
    YChannelDelay::WaitForSpares();
}

} // namespace
} // namespace corvale
