#include "dsp/delay/YDelayLine.h"

#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

namespace corvale
{
namespace delay_line_test
{
namespace
{

std::vector<float> RandomSignal(size_t count, uint32_t seed)
{
    std::mt19937 generator(seed);
    std::uniform_real_distribution<float> distribution(-1.0f, 1.0f);
    std::vector<float> signal(count);
    for (float& value : signal)
        value = distribution(generator);
    return signal;
}

// Runs the signal through the line in the given block sizes (repeated), in place or not.
std::vector<float> RunBlocks(YDelayLine& line, const std::vector<float>& input, const std::vector<int32_t>& blocks,
                             bool inPlace)
{
    std::vector<float> output(input.size());
    std::vector<float> buffer = input;
    size_t done = 0;
    for (size_t b = 0; done < input.size(); ++b)
    {
        const int32_t n = static_cast<int32_t>(std::min<size_t>(blocks[b % blocks.size()], input.size() - done));
        if (inPlace)
            line.ProcessInPlace(buffer.data() + done, n);
        else
            line.Process(input.data() + done, output.data() + done, n);
        done += n;
    }
    return inPlace ? buffer : output;
}

TEST(YDelayLineTest, EveryPathDelaysByExactlyTheLength)
{
    const std::vector<float> input = RandomSignal(3000, 1);
    const std::vector<std::vector<int32_t>> blockPatterns = {{1}, {5, 17}, {16, 3, 200}, {128, 1000}, {4096}};
    for (int32_t length : {1, 2, 7, 15, 16, 31, 128, 129, 1000})
    {
        for (const auto& blocks : blockPatterns)
        {
            for (bool inPlace : {false, true})
            {
                SCOPED_TRACE(testing::Message() << "length " << length << ", first block " << blocks[0]
                                                << (inPlace ? ", in place" : ""));
                YDelayLine line;
                EXPECT_TRUE(line.SetLength(length));
                const std::vector<float> output = RunBlocks(line, input, blocks, inPlace);
                for (size_t i = 0; i < input.size(); ++i)
                {
                    const float want = i < static_cast<size_t>(length) ? 0.0f : input[i - length];
                    ASSERT_EQ(output[i], want) << i;
                }
            }
        }
    }
}

// The set-up's touch reads a stretch of the ring from any start (before the ring, past its end,
// a count over the length) and wraps inside it: the ring lies exactly on the heap, so a read
// past either end fails the sanitizer build.
TEST(YDelayLineTest, TouchingARingStaysInsideItAndChangesNothing)
{
    struct Case
    {
        int32_t length;
        int32_t start;
        int32_t count;
    };
    const Case cases[] = {{1, 0, 64},   {7, 5, 4},      {100, 90, 30},  {100, -1, 64}, {100, -250, 64},
                          {100, 350, 10}, {1000, 999, 256}, {1000, 0, 2000}, {64, 3, 0},   {0, 0, 64}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.length << " from " << c.start << " for " << c.count);
        const std::vector<float> ring = RandomSignal(size_t(c.length), 3);
        const std::vector<float> before = ring;
        TouchRing(ring.empty() ? nullptr : ring.data(), c.length, c.start, c.count);
        EXPECT_EQ(ring, before);
    }

    // A line touched where its block enters and where taps read, between blocks, plays on as an
    // untouched one: position and content stay.
    const std::vector<float> input = RandomSignal(3000, 4);
    YDelayLine touched;
    YDelayLine plain;
    touched.Touch(64); // no ring yet
    touched.SetLength(1000);
    plain.SetLength(1000);
    std::vector<float> a(64);
    std::vector<float> b(64);
    for (size_t done = 0; done + 64 <= input.size(); done += 64)
    {
        for (const int32_t behind : {0, 1, 640, 999, 1000, 5000})
            touched.Touch(64, behind);
        touched.Process(input.data() + done, a.data(), 64);
        plain.Process(input.data() + done, b.data(), 64);
        ASSERT_EQ(a, b) << done;
    }
    EXPECT_EQ(touched.GetPosition(), plain.GetPosition());
}

// Working in the ring gives what a ReadBlock of the block and a WriteBlock of what replaces it
// give, with the stretches split at the ring's end, whole rings among them (where WriteBlock
// starts the ring over at index 0, the ring keeps its position: the same samples in turn).
TEST(YDelayLineTest, WorkInTheRingEqualsReadThenWrite)
{
    const std::vector<float> input = RandomSignal(2000, 5);
    for (int32_t length : {1, 7, 64, 100})
    {
        SCOPED_TRACE(testing::Message() << "length " << length);
        YDelayLine copied;
        YDelayLine inRing;
        // The straight stretch where it is given, ProcessInRing where it wraps.
        YDelayLine straight;
        copied.SetLength(length);
        inRing.SetLength(length);
        straight.SetLength(length);
        std::vector<float> want(input.size());
        std::vector<float> got(input.size());
        std::vector<float> gotStraight(input.size());
        int32_t straightChunks = 0;
        const int32_t sizes[] = {1, length, 3, 64, length - 1 > 0 ? length - 1 : 1, 17};
        size_t done = 0;
        for (int32_t b = 0; done < input.size(); ++b)
        {
            const int32_t k = static_cast<int32_t>(std::min<size_t>(std::min(sizes[b % 6], length), input.size() - done));
            // A step that depends on the delayed sample and the input, as the feedback nodes' do.
            std::vector<float> chunk(static_cast<size_t>(k));
            copied.ReadBlock(chunk.data(), k);
            for (int32_t i = 0; i < k; ++i)
            {
                want[done + i] = chunk[i] * 0.5f;
                chunk[i] = input[done + i] - chunk[i] * 0.25f;
            }
            copied.WriteBlock(chunk.data(), k);
            int32_t covered = 0;
            inRing.ProcessInRing(k, [&](float* delayed, int32_t offset, int32_t n) {
                EXPECT_EQ(offset, covered);
                covered += n;
                for (int32_t i = 0; i < n; ++i)
                {
                    got[done + offset + i] = delayed[i] * 0.5f;
                    delayed[i] = input[done + offset + i] - delayed[i] * 0.25f;
                }
            });
            EXPECT_EQ(covered, k);
            const auto step = [&](float* delayed, int32_t offset, int32_t n) {
                for (int32_t i = 0; i < n; ++i)
                {
                    gotStraight[done + offset + i] = delayed[i] * 0.5f;
                    delayed[i] = input[done + offset + i] - delayed[i] * 0.25f;
                }
            };
            const int32_t position = straight.GetPosition();
            if (float* stretch = straight.TakeStraightStretch(k))
            {
                EXPECT_LE(position + k, length);
                EXPECT_EQ(stretch, straight.GetData() + position);
                step(stretch, 0, k);
                ++straightChunks;
            }
            else
            {
                EXPECT_GT(position + k, length);
                EXPECT_EQ(straight.GetPosition(), position);
                straight.ProcessInRing(k, step);
            }
            EXPECT_EQ(straight.GetPosition(), inRing.GetPosition());
            done += k;
        }
        EXPECT_EQ(got, want);
        EXPECT_EQ(gotStraight, want);
        EXPECT_GT(straightChunks, 0);
    }
}

TEST(YDelayLineTest, RequestedLengthZeroPassesAudioThroughAndOneDelaysOneSample)
{
    const std::vector<float> input = RandomSignal(50, 2);
    YDelayLine line;
    std::vector<float> output(50);
    line.Process(input.data(), output.data(), 50);
    EXPECT_EQ(output, input);

    EXPECT_TRUE(line.SetLength(0));
    EXPECT_EQ(line.GetLength(), 1);
    line.Process(input.data(), output.data(), 50);
    EXPECT_EQ(output, input);
    std::vector<float> buffer = input;
    line.ProcessInPlace(buffer.data(), 50);
    EXPECT_EQ(buffer, input);

    // Same ring length: no change reported, but the request of 1 now delays.
    EXPECT_FALSE(line.SetLength(1));
    line.Process(input.data(), output.data(), 50);
    EXPECT_EQ(output[0], 0.0f);
    for (size_t i = 1; i < 50; ++i)
        ASSERT_EQ(output[i], input[i - 1]);
}

TEST(YDelayLineTest, LengthChangeStretchesTheContentOldestFirst)
{
    YDelayLine line;
    line.SetLength(4);
    // Leave the ring position in the middle: after 6 samples the ring holds 2..5 with 2 oldest.
    const float first[] = {0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f};
    float sink[6];
    line.Process(first, sink, 6);
    EXPECT_EQ(line.GetPosition(), 2);

    EXPECT_FALSE(line.SetLength(4));
    EXPECT_TRUE(line.SetLength(7));
    EXPECT_EQ(line.GetPosition(), 0);
    // 2, 3, 4, 5 stretched linearly over 7 values: 2, 2.5 ... 5.
    float output[7];
    const float zeros[7] = {};
    line.Process(zeros, output, 7);
    for (int32_t i = 0; i < 7; ++i)
        EXPECT_FLOAT_EQ(output[i], 2.0f + 0.5f * i) << i;

    // Shrinking keeps the first and last values.
    const float ramp[] = {0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f};
    line.Process(ramp, output, 7);
    EXPECT_TRUE(line.SetLength(3));
    line.Process(zeros, output, 3);
    EXPECT_FLOAT_EQ(output[0], 0.0f);
    EXPECT_FLOAT_EQ(output[1], 3.0f);
    EXPECT_FLOAT_EQ(output[2], 6.0f);
    EXPECT_EQ(line.GetStorageCount(), 7);
}

// A line keeps no pass over its ring for a length change while nothing was written since it was
// made or emptied; every way of writing it ends that, so the written content is stretched.
TEST(YDelayLineTest, EveryWayOfWritingKeepsTheContentThroughALengthChange)
{
    struct Case
    {
        const char* name;
        int32_t length;
        void (*write)(YDelayLine& line, std::vector<float>& block);
    };
    const Case cases[] = {
        {"Process within the length", 64,
         [](YDelayLine& line, std::vector<float>& block) { line.Process(block.data(), block.data() + 64, 32); }},
        {"Process longer than the ring", 20,
         [](YDelayLine& line, std::vector<float>& block) { line.Process(block.data(), block.data() + 64, 50); }},
        {"Process sample by sample", 5,
         [](YDelayLine& line, std::vector<float>& block) { line.Process(block.data(), block.data() + 64, 12); }},
        {"ProcessInPlace in long pieces", 300,
         [](YDelayLine& line, std::vector<float>& block) { line.ProcessInPlace(block.data(), 200); }},
        {"ProcessInPlace in short pieces", 40,
         [](YDelayLine& line, std::vector<float>& block) { line.ProcessInPlace(block.data(), 20); }},
        {"ProcessInPlace sample by sample", 6,
         [](YDelayLine& line, std::vector<float>& block) { line.ProcessInPlace(block.data(), 4); }},
        {"WriteBlock", 16, [](YDelayLine& line, std::vector<float>& block) { line.WriteBlock(block.data(), 10); }},
        {"ProcessInRing", 16,
         [](YDelayLine& line, std::vector<float>& block) {
             line.ProcessInRing(10, [&](float* ring, int32_t offset, int32_t n) {
                 std::copy(block.begin() + offset, block.begin() + offset + n, ring);
             });
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (const bool emptiedFirst : {false, true})
        {
            YDelayLine line;
            line.SetLength(c.length);
            if (emptiedFirst)
            {
                std::vector<float> noise = RandomSignal(size_t(c.length), 3);
                line.Process(noise.data(), noise.data(), c.length);
                line.Empty();
                line.SetLength(c.length);
            }
            std::vector<float> block = RandomSignal(512, 9);
            c.write(line, block);
            // The ring oldest first, stretched as the length change must.
            std::vector<float> expected(size_t(2 * c.length));
            for (int32_t i = 0; i < c.length; ++i)
                expected[size_t(i)] = line.GetData()[(line.GetPosition() + i) % c.length];
            StretchBufferLinear(expected.data(), c.length, 2 * c.length);
            EXPECT_TRUE(line.SetLength(2 * c.length));
            std::vector<float> zeros(size_t(2 * c.length), 0.0f);
            std::vector<float> output(zeros.size(), 0.0f);
            line.Process(zeros.data(), output.data(), 2 * c.length);
            EXPECT_EQ(output, expected);
            EXPECT_NE(std::count(output.begin(), output.end(), 0.0f), std::ptrdiff_t(output.size()));
        }
    }
    // Emptied after writing, the line is silent at any length.
    YDelayLine line;
    line.SetLength(8);
    std::vector<float> noise = RandomSignal(8, 4);
    line.Process(noise.data(), noise.data(), 8);
    line.Empty();
    line.SetLength(8);
    line.SetLength(20);
    std::vector<float> output(20, 1.0f);
    line.ProcessInPlace(output.data(), 20);
    EXPECT_EQ(std::count(output.begin(), output.end(), 0.0f), 20);
}

TEST(YDelayLineTest, StretchBufferLinearCases)
{
    struct Case
    {
        std::vector<float> values;
        int32_t n;
        int32_t m;
        std::vector<float> want;
    };
    const Case cases[] = {
        {{1.0f, 2.0f, 3.0f, 4.0f, 0, 0, 0, 0}, 4, 8, {1.0f, 1.0f + 3.0f / 7, 1.0f + 6.0f / 7, 1.0f + 9.0f / 7, 1.0f + 12.0f / 7, 1.0f + 15.0f / 7, 1.0f + 18.0f / 7, 4.0f}},
        {{0.0f, 10.0f, 20.0f, 30.0f, 40.0f}, 5, 3, {0.0f, 20.0f, 40.0f}},
        {{0.0f, 10.0f, 20.0f, 30.0f, 40.0f}, 5, 2, {0.0f, 40.0f}},
        {{7.0f, 1.0f, 2.0f}, 1, 3, {7.0f, 7.0f, 7.0f}},
        {{7.0f, 1.0f, 2.0f}, 3, 1, {7.0f, 1.0f, 2.0f}},
        {{7.0f, 1.0f, 2.0f}, 3, 3, {7.0f, 1.0f, 2.0f}},
        {{7.0f, 1.0f, 2.0f}, 0, 3, {7.0f, 1.0f, 2.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.n << " -> " << c.m);
        std::vector<float> values = c.values;
        StretchBufferLinear(values.data(), c.n, c.m);
        for (size_t i = 0; i < c.want.size(); ++i)
            EXPECT_NEAR(values[i], c.want[i], 1e-5) << i;
    }
}

// The in-place stretch, whichever body the processor runs, gives every value exactly as a
// stretch from an untouched copy of the old values does: position in double, the neighbours'
// difference in float, multiply and add in double, one rounding to float.
TEST(YDelayLineTest, StretchInPlaceMatchesTheStretchOfACopyToTheBit)
{
    const std::pair<int32_t, int32_t> cases[] = {
        {1000, 1001}, {1001, 1000}, {90001, 89000}, {89000, 90001}, {5000, 13}, {13, 5000},
        {4, 11}, {11, 4}, {10, 9}, {9, 10}, {3000, 2999}, {3000, 1700}, {1999, 1000}, {2, 2000}, {2000, 3},
    };
    for (const auto& [n, m] : cases)
    {
        SCOPED_TRACE(testing::Message() << n << " -> " << m);
        std::vector<float> old = RandomSignal(size_t(std::max(n, m)), uint32_t(n * 31 + m));
        old[size_t(n) / 2] = -0.0f;
        const double ratio = double(n - 1) * (1.0 / double(m - 1));
        std::vector<float> want(static_cast<size_t>(m));
        for (int32_t i = 0; i < m; ++i)
        {
            const double x = i * ratio;
            const int32_t k = std::min(int32_t(x), n - 2);
            want[size_t(i)] = float(old[size_t(k)] + (old[size_t(k) + 1] - old[size_t(k)]) * (x - k));
        }
        want[0] = old[0];
        want[size_t(m) - 1] = old[size_t(n) - 1];
        std::vector<float> values = old;
        StretchBufferLinear(values.data(), n, m);
        int32_t differing = 0;
        for (int32_t i = 0; i < m; ++i)
            differing += std::memcmp(&values[size_t(i)], &want[size_t(i)], sizeof(float)) != 0 ? 1 : 0;
        EXPECT_EQ(differing, 0);
    }
}

uint32_t Bits(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

TEST(YDelayLineTest, SilenceStretchesToPositiveZerosAndTheNewRoomIsCleared)
{
    // Buffers of zeros, past the first 64 samples too, with stale samples in the room after n.
    struct Case
    {
        int32_t n;
        int32_t m;
        int32_t negativeZeroAt; // -1: none
    };
    const Case cases[] = {{1, 9, -1}, {100, 130, -1}, {130, 100, -1}, {100, 130, 1}, {100, 130, 90}, {130, 80, 70}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.n << " -> " << c.m << ", -0 at " << c.negativeZeroAt);
        std::vector<float> values(size_t(std::max(c.n, c.m)), 0.5f);
        std::fill(values.begin(), values.begin() + c.n, 0.0f);
        if (c.negativeZeroAt >= 0)
            values[size_t(c.negativeZeroAt)] = -0.0f;
        StretchBufferLinear(values.data(), c.n, c.m);
        for (int32_t i = 0; i < c.m; ++i)
            ASSERT_EQ(Bits(values[size_t(i)]), 0u) << i;
    }

    // A ring cleared to a shorter length and grown again: what the longer ring held stays gone.
    YDelayLine line;
    line.SetLength(200);
    const std::vector<float> signal = RandomSignal(200, 7);
    std::vector<float> output(200);
    line.Process(signal.data(), output.data(), 200);
    line.ResetLength(40);
    line.SetLength(200);
    const std::vector<float> zeros(200, 0.0f);
    line.Process(zeros.data(), output.data(), 200);
    for (int32_t i = 0; i < 200; ++i)
        ASSERT_EQ(Bits(output[size_t(i)]), 0u) << i;

    // A ring holding one sample past its first 64 still stretches it.
    line.ResetLength(100);
    std::vector<float> impulse(100, 0.0f);
    impulse[80] = 1.0f;
    line.Process(impulse.data(), output.data(), 100);
    line.SetLength(199);
    line.Process(zeros.data(), output.data(), 199);
    EXPECT_FLOAT_EQ(output[160], 1.0f);
}

TEST(YDelayLineTest, LongRingsGiveTheirStorageBackWhenShrinking)
{
    YDelayLine line;
    line.SetLength(YDelayLine::kShrinkStorageLength * 2);
    line.SetLength(YDelayLine::kShrinkStorageLength + 1);
    EXPECT_EQ(line.GetStorageCount(), YDelayLine::kShrinkStorageLength + 1);
    line.SetLength(1000);
    EXPECT_EQ(line.GetStorageCount(), YDelayLine::kShrinkStorageLength + 1);
}

// A reserve made for the longest length a parameter reaches stays through a shrinking
// SetLength, so that the audio thread can lengthen the line again without allocating.
TEST(YDelayLineTest, AShrinkingLongRingKeepsItsReserve)
{
    constexpr int32_t kReserve = YDelayLine::kShrinkStorageLength * 2;
    YDelayLine line;
    line.Reserve(kReserve);
    line.SetLength(kReserve - 10);
    line.SetLength(YDelayLine::kShrinkStorageLength + 1);
    EXPECT_EQ(line.GetStorageCount(), kReserve);
    {
        test::YRealtimeChecker checker;
        EXPECT_TRUE(line.SetLengthWithinStorage(kReserve));
        EXPECT_REALTIME_CLEAN(checker);
    }
    EXPECT_EQ(line.GetLength(), kReserve);
    // Past the reserve a long ring still gives back what it does not need.
    line.SetLength(kReserve + 1000);
    line.SetLength(kReserve + 10);
    EXPECT_EQ(line.GetStorageCount(), kReserve + 10);
}

TEST(YDelayLineTest, ProcessingNeitherAllocatesNorWaits)
{
    // A short ring takes the piecewise path, a long one the plain one; both in and out of place.
    constexpr int32_t kMaxBlock = 512;
    for (const int32_t length : {5, 1000})
    {
        SCOPED_TRACE(length);
        YDelayLine line;
        line.SetLength(length);
        const std::vector<int32_t> sizes = test::RealtimeBlockSizes(kMaxBlock);
        int64_t total = 0;
        for (const int32_t size : sizes)
            total += size;
        const std::vector<float> input = RandomSignal(static_cast<size_t>(total), 7);
        std::vector<float> output(input.size());
        {
            test::YRealtimeChecker checker;
            int64_t position = 0;
            for (size_t i = 0; i < sizes.size(); ++i)
            {
                if (i % 2 == 0)
                {
                    line.Process(input.data() + position, output.data() + position, sizes[i]);
                }
                else
                {
                    std::copy_n(input.data() + position, sizes[i], output.data() + position);
                    line.ProcessInPlace(output.data() + position, sizes[i]);
                }
                position += sizes[i];
            }
            EXPECT_REALTIME_CLEAN(checker);
        }
        for (int64_t i = length; i < total; ++i)
            ASSERT_EQ(output[static_cast<size_t>(i)], input[static_cast<size_t>(i - length)]) << i;
    }
}

TEST(YDelayLineTest, ResetLengthClearsTheRingWithinItsReserveOnly)
{
    YDelayLine line;
    // No storage yet: the length stays.
    EXPECT_FALSE(line.ResetLength(24));
    EXPECT_EQ(line.GetLength(), 0);

    line.Reserve(32);
    std::vector<float> block(40, 1.0f);
    {
        corvale::test::YRealtimeChecker checker;
        EXPECT_TRUE(line.ResetLength(24));
        line.ProcessInPlace(block.data(), 40);
        EXPECT_FALSE(line.ResetLength(24));
        EXPECT_TRUE(line.ResetLength(25));
        EXPECT_FALSE(line.ResetLength(33));
        EXPECT_REALTIME_CLEAN(checker);
    }
    EXPECT_EQ(line.GetLength(), 25);
    // A changed length starts from silence.
    std::vector<float> ones(30, 1.0f);
    line.ProcessInPlace(ones.data(), 30);
    for (int32_t i = 0; i < 30; ++i)
        EXPECT_EQ(ones[i], i < 25 ? 0.0f : 1.0f) << i;

    line.Empty();
    EXPECT_EQ(line.GetLength(), 0);
    EXPECT_EQ(line.GetRequestedLength(), 0);
    EXPECT_GE(line.GetStorageCount(), 32);
    EXPECT_TRUE(line.ResetLength(25));
}

// A cleared line plays as a fresh one: after play with stretches, a shrink that leaves samples
// past the length, and a reset within the reserve, it holds silence, takes the same length (or
// reserve) again without allocating, and gives its storage back for another size.
TEST(YDelayLineTest, ClearedLinePlaysAsAFreshOneAndKeepsItsStorageForTheSameSize)
{
    const std::vector<float> x = RandomSignal(4000, 17);
    const auto played = [&](bool reserved) {
        YDelayLine line;
        if (reserved)
            line.Reserve(400);
        line.SetLength(300);
        std::vector<float> head(x.begin(), x.begin() + 700);
        RunBlocks(line, head, {50, 64}, false); // wraps the ring
        line.SetLength(380);                    // stretched with content
        RunBlocks(line, head, {64}, true);
        line.SetLength(120); // shrunk: samples past 120 stay in the storage
        RunBlocks(line, head, {33}, false);
        if (reserved)
            line.ResetLength(90); // silence within the ring only
        RunBlocks(line, head, {64}, true);
        return line;
    };
    for (const bool reserved : {false, true})
    {
        SCOPED_TRACE(reserved);
        YDelayLine used = played(reserved);
        const int32_t storage = used.GetStorageCount();
        const float* data = used.GetData();
        used.Clear();
        EXPECT_EQ(used.GetLength(), 0);
        EXPECT_EQ(used.GetRequestedLength(), 0);
        EXPECT_EQ(used.GetGrowth(), YStorageGrowth::None);
        // The same size again: the same storage, silent.
        YDelayLine fresh;
        if (reserved)
        {
            used.Reserve(storage);
            fresh.Reserve(storage);
        }
        used.SetLength(storage);
        fresh.SetLength(storage);
        EXPECT_EQ(used.GetData(), data);
        EXPECT_EQ(used.GetStorageCount(), fresh.GetStorageCount());
        std::vector<float> a(size_t(storage), -1.0f);
        used.ReadBlock(a.data(), storage);
        EXPECT_EQ(a, std::vector<float>(size_t(storage), 0.0f));
        // And every length after it as a fresh line's, the emptied room included.
        size_t done = 0;
        for (const int32_t length : {storage, 70, 250, storage})
        {
            used.SetLength(length);
            fresh.SetLength(length);
            const std::vector<float> piece(x.begin() + 1000 + done, x.begin() + 1000 + done + 500);
            ASSERT_EQ(RunBlocks(used, piece, {64, 17}, false), RunBlocks(fresh, piece, {64, 17}, false)) << length;
            done += 500;
        }

        // Another size after a clear gives the storage back: the storage is that of a fresh line.
        YDelayLine other = played(reserved);
        other.Clear();
        other.SetLength(60);
        EXPECT_EQ(other.GetStorageCount(), 60);
    }
}

} // namespace
} // namespace delay_line_test
} // namespace corvale
