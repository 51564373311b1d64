/*
 * Compares a partitioned convolution filter with references worked out independently: layout
 * tables, shifted copies of the response, and a direct sum in double precision. Data flows from
 * Noise through Initialize, which takes the response, and InitializeState, which fits a state to
 * the filter, into Process, mostly by way of Render. A state has to be initialized again after its
 * filter gets a new response or scheduler. Output must not depend on how the input is cut into
 * calls or on which thread does the work, so those comparisons are bitwise, while comparisons with
 * computed references allow for rounding.
 */
#include "dsp/spectral/YConvolution.h"

#include "module/YTaskScheduler.h"
#include "support/HoldingTask.h"
#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

namespace corvale
{
namespace
{

// The seed fixes the sequence, so a failing length or sample shows up again on the next run.
// Values lie between -scale and scale; tests with long responses pass a small scale to keep the
// summed output low against their absolute tolerances.
std::vector<float> Noise(int32_t length, uint32_t seed, float scale = 0.5f)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> uniform(-scale, scale);
    std::vector<float> values(static_cast<size_t>(length));
    for (float& v : values)
        v = uniform(random);
    return values;
}

// Processes the input in calls of the given sizes, cycling through them.
std::vector<float> Render(const YConvolution& filter, YConvolution::State& state, const std::vector<float>& input,
                          const std::vector<int32_t>& sizes)
{
    std::vector<float> output(input.size());
    size_t done = 0;
    size_t next = 0;
    while (done < input.size())
    {
        // The last call is cut to what is left. With sizes {7, 128} and 300 samples the calls are
        // 7, 128, 7, 128, 7 and 23. The list must not be empty and must hold a positive size, or
        // the loop would not advance.
        const int32_t n = std::min<int32_t>(sizes[next++ % sizes.size()], static_cast<int32_t>(input.size() - done));
        filter.Process(state, input.data() + done, output.data() + done, n);
        done += static_cast<size_t>(n);
    }
    return output;
}

// Where each stage starts in the response: the head, then each stage two of its blocks in plus
// the delays before it.
std::vector<int32_t> StageStarts(const YConvolution::Layout& layout)
{
    const int32_t d1 = layout.firstDelay, d2 = layout.secondDelay, d3 = layout.thirdDelay;
    // For length 8000 the delays are 3, 3 and 0, so the first three starts are 256, 1024 + 384 =
    // 1408 and 4096 + 1536 + 384 = 6016. A delay moves the later stages too, which is why the
    // terms add up from left to right.
    return {256, 1024 + 128 * d1, 4096 + 512 * d2 + 128 * d1, 16384 + 2048 * d3 + 512 * d2 + 128 * d1};
}

// The partitions cover the response without gaps: head, stages, delays; the last stage ends in
// its last partition.
void ExpectCoverage(const YConvolution::Layout& layout, int32_t length)
{
    // Without stages the head alone holds the response, and last would become -1 and index outside
    // the arrays.
    if (layout.stageCount == 0)
        return;
    const std::vector<int32_t> starts = StageStarts(layout);
    const int32_t last = layout.stageCount - 1;
    const int32_t block = YConvolution::kStageBlocks[last];
    const int32_t end = starts[last] + block * layout.partitionCounts[last];
    // The two checks together pin the end: the last partition reaches the end of the response, and
    // dropping it would not. For 8000 the third stage runs from 6016 to 8064 with one block of
    // 2048.
    EXPECT_GE(end, length);
    EXPECT_LT(end - block, length);
    // Stages before the last must meet their successor exactly. A gap would lose part of the
    // response and an overlap would add it twice. For 8000, 256 + 9 * 128 = 1408, the start of the
    // second stage.
    for (int32_t i = 0; i < last; ++i)
        EXPECT_EQ(starts[i] + YConvolution::kStageBlocks[i] * layout.partitionCounts[i], starts[i + 1]) << i;
    // Delays belong to the second stage onwards. Blocks grow by a factor of four, so a delay of
    // four small blocks would equal one block of the next stage, and 3 is the largest useful
    // value.
    for (int32_t i = 1; i <= last; ++i)
    {
        EXPECT_GE(layout.GetDelay(i), 0);
        EXPECT_LE(layout.GetDelay(i), 3);
    }
}

TEST(YConvolutionTest, LayoutOfResponseLengths)
{
    struct Case
    {
        // The n fields are the expected partition counts by block size, and d1 to d3 are the
        // delays in blocks of 128, 512 and 2048 samples.
        int32_t length, n128, n512, n2048, n8192, d1, d2, d3, stages;
    };
    // Neighbouring rows show where a stage appears: 1535 still needs ten blocks of 128 after the
    // head (256 + 1280 = 1536), while 1536 has six of them up to 1024 and one block of 512. Some
    // rows end exactly on a boundary, such as 48000 = 4992 + 21 * 2048.
    const Case cases[] = {
        {1, 0, 0, 0, 0, 0, 0, 0, 0},       {256, 0, 0, 0, 0, 0, 0, 0, 0},
        {257, 1, 0, 0, 0, 0, 0, 0, 1},     {1024, 6, 0, 0, 0, 0, 0, 0, 1},
        {1535, 10, 0, 0, 0, 0, 0, 0, 1},   {1536, 6, 1, 0, 0, 0, 0, 0, 2},
        {1600, 7, 1, 0, 0, 1, 0, 0, 2},    {4096, 6, 6, 0, 0, 0, 0, 0, 2},
        {4200, 7, 6, 0, 0, 1, 0, 0, 2},    {5000, 6, 8, 0, 0, 0, 0, 0, 2},
        {6143, 6, 10, 0, 0, 0, 0, 0, 2},   {6144, 6, 6, 1, 0, 0, 0, 0, 3},
        {6500, 9, 6, 1, 0, 3, 0, 0, 3},    {8000, 9, 9, 1, 0, 3, 3, 0, 3},
        {48000, 9, 7, 21, 0, 3, 1, 0, 3},  {96000, 8, 9, 44, 0, 2, 3, 0, 3},
        {131071, 6, 6, 62, 0, 0, 0, 0, 3}, {131072, 6, 6, 6, 14, 0, 0, 0, 4},
        {133120, 6, 6, 7, 14, 0, 0, 1, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.length);
        const YConvolution::Layout layout = YConvolution::ComputeLayout(c.length);
        EXPECT_EQ(layout.stageCount, c.stages);
        EXPECT_EQ(layout.partitionCounts[0], c.n128);
        EXPECT_EQ(layout.partitionCounts[1], c.n512);
        EXPECT_EQ(layout.partitionCounts[2], c.n2048);
        EXPECT_EQ(layout.partitionCounts[3], c.n8192);
        EXPECT_EQ(layout.firstDelay, c.d1);
        EXPECT_EQ(layout.secondDelay, c.d2);
        EXPECT_EQ(layout.thirdDelay, c.d3);
        ExpectCoverage(layout, c.length);
        }
    // Every length around the stages' first and later partitions, and a sweep of the rest.
    std::vector<int32_t> lengths;
    // The steps are 128, 512 and 2048 samples, the block size of the stage before the one that
    // begins at the edge. One sample to either side of a step catches a rounding that is off by
    // one.
    for (const int32_t edge : {1536, 6144, 131072})
        for (int32_t step = 0; step < 24; ++step)
            for (const int32_t around : {-1, 0, 1})
                lengths.push_back(edge + step * (edge == 131072 ? 2048 : edge / 12) + around);
    // The odd stride keeps the lengths from lining up with the power of two block sizes, so they
    // end at varying places inside a partition.
    for (int32_t length = 1; length < 400000; length += 331)
        lengths.push_back(length);
    for (const int32_t length : lengths)
    {
        SCOPED_TRACE(length);
        const YConvolution::Layout layout = YConvolution::ComputeLayout(length);
        EXPECT_EQ(layout.stageCount == 4, length >= YConvolution::kFourthStageLength);
        ExpectCoverage(layout, length);
    }
}

TEST(YConvolutionTest, EmptyFilterPassesThroughAndHeadIsRoundedToSixteen)
{
    // This filter never gets a response, yet it has to accept a state and copy the input exactly.
    // The output starts at 9 so that samples left unwritten would show.
    YConvolution filter;
    YConvolution::State state;
    filter.InitializeState(state);
    std::vector<float> input = Noise(300, 1);
    std::vector<float> output(300, 9.0f);
    filter.Process(state, input.data(), output.data(), 300);
    EXPECT_EQ(output, input);

    const std::vector<float> response = Noise(300, 2);
    for (const int32_t length : {1, 15, 16, 17, 200, 256})
    {
        filter.Initialize(response.data(), length);
        // Rounding goes up to the next multiple of 16: 17 gives 32 / 16 * 16 = 32, and 200 gives
        // 208. Lengths up to 256 fit in the head, hence no stages.
        EXPECT_EQ(filter.GetHeadLength(), (length + 15) / 16 * 16) << length;
        EXPECT_EQ(filter.GetStageCount(), 0);
    }
    // Length 0 must take a filter that already had a response back to passing its input through,
    // not leave the old head in use.
    filter.Initialize(response.data(), 0);
    EXPECT_EQ(filter.GetHeadLength(), 0);
    filter.InitializeState(state);
    filter.Process(state, input.data(), output.data(), 300);
    EXPECT_EQ(output, input);

    // Count 0 touches nothing.
    filter.Initialize(response.data(), 300);
    filter.InitializeState(state);
    output.assign(300, 7.0f);
    filter.Process(state, input.data(), output.data(), 0);
    EXPECT_EQ(output[0], 7.0f);
}

TEST(YConvolutionTest, UnitImpulseReproducesResponseForAnySplit)
{
    // The first size exceeds the longest input, so Render makes a single call of it. The others go
    // sample by sample, mix sizes that cross block boundaries, and use three blocks of 128 per
    // call.
    const std::vector<std::vector<int32_t>> splits = {{1 << 20}, {1}, {7, 128, 1, 300, 64, 513}, {384}};
    for (const int32_t length : {1, 100, 256, 257, 1000, 1535, 1536, 1600, 4200, 6143, 6144, 6500, 8000, 30000})
    {
        const std::vector<float> response = Noise(length, static_cast<uint32_t>(length));
        YConvolution filter;
        filter.SetThreaded(false);
        filter.Initialize(response.data(), length);
        // The 3000 samples past the response check that the output returns to zero and that no
        // partition is played twice.
        std::vector<float> impulse(static_cast<size_t>(length) + 3000, 0.0f);
        impulse[0] = 1.0f;
        // Filled by the first split and compared with the later ones. The memcmp is stricter than
        // comparing floats, as it also tells 0.0 from -0.0.
        std::vector<float> reference;
        for (const std::vector<int32_t>& sizes : splits)
        {
            if (sizes[0] == 1 && length > 8000)
                continue; // sample by sample is covered by the shorter responses
            SCOPED_TRACE(testing::Message() << "length " << length << ", first call " << sizes[0]);
            YConvolution::State state;
            filter.InitializeState(state);
            const std::vector<float> output = Render(filter, state, impulse, sizes);
            for (int32_t i = 0; i < static_cast<int32_t>(output.size()); ++i)
            {
                const float expected = i < length ? response[static_cast<size_t>(i)] : 0.0f;
                ASSERT_NEAR(output[static_cast<size_t>(i)], expected, 2e-6f) << "sample " << i;
            }
            // The same output for every split, bit for bit.
            if (reference.empty())
                reference = output;
            else
                ASSERT_EQ(0, std::memcmp(reference.data(), output.data(), output.size() * sizeof(float)));
        }
    }
}

// Sparse impulses through responses at and around the first lengths with the 8192-sample stage
// (its delays 0 to 3 and the length where four 2048-sample partitions become one more of 8192):
// the output is the sum of the shifted responses for every split into calls, exactly zero before
// the first impulse and exactly the first product at it.
TEST(YConvolutionTest, SparseImpulsesThroughTheFourthStageForAnySplit)
{
    struct Impulse
    {
        int32_t at;
        float gain;
    };
    // The first impulse leaves five samples that must stay zero. The others sit off the 128-sample
    // grid, and since the responses are longer than 61234 samples, the four shifted copies
    // overlap.
    const Impulse impulses[] = {{5, 1.0f}, {3001, -0.5f}, {20000, 0.75f}, {61234, 0.25f}};
    const std::vector<std::vector<int32_t>> splits = {{1000}, {1}, {7}, {64}, {256}, {7, 128, 1, 300, 64, 513, 8192}};
    const int32_t base = YConvolution::kFourthStageLength;
    for (const int32_t length : {base - 1, base, base + 1, base + 2047, base + 2048, base + 4096, base + 6144,
                                 base + 8191, base + 8192})
    {
        const std::vector<float> response = Noise(length, static_cast<uint32_t>(length));
        YConvolution filter;
        filter.SetThreaded(false);
        filter.Initialize(response.data(), length);
        EXPECT_EQ(filter.GetStageCount(), length >= base ? 4 : 3);
        // Leaves room for the response to the last impulse at 61234 plus ten samples of silence
        // after it.
        const int32_t total = 61234 + length + 10;
        std::vector<float> input(static_cast<size_t>(total), 0.0f);
        // Summed in double so that the reference adds practically no rounding of its own to the
        // 1e-5 tolerance.
        std::vector<double> expected(input.size(), 0.0);
        for (const Impulse& impulse : impulses)
        {
            input[static_cast<size_t>(impulse.at)] = impulse.gain;
            for (int32_t i = 0; i < length; ++i)
                expected[static_cast<size_t>(impulse.at + i)] += static_cast<double>(impulse.gain) * response[i];
        }
        for (const std::vector<int32_t>& sizes : splits)
        {
            // Drops {1}, {7} and {64} except at the base length. The mixed list also begins with 7
            // but has several entries, so it runs for all the lengths.
            if (sizes.size() == 1 && sizes[0] < 256 && length != base)
                continue; // the small splits once, at the first length with the stage
            SCOPED_TRACE(testing::Message() << "length " << length << ", first call " << sizes[0]);
            YConvolution::State state;
            filter.InitializeState(state);
            const std::vector<float> output = Render(filter, state, input, sizes);
            for (int32_t i = 0; i < 5; ++i)
                ASSERT_EQ(output[static_cast<size_t>(i)], 0.0f) << i;
            // Only one product contributes here, and its gain is 1, so the result can be compared
            // exactly.
            ASSERT_EQ(output[5], response[0]);
            for (size_t i = 0; i < output.size(); ++i)
                ASSERT_NEAR(output[i], expected[i], 1e-5) << "sample " << i;
        }
    }
}

TEST(YConvolutionTest, NoiseMatchesDirectConvolutionAndStateFollowsNewLength)
{
    const std::vector<float> input = Noise(12000, 7);
    YConvolution filter;
    filter.SetThreaded(false);
    YConvolution::State state;
    // The longer response comes first, with three stages against one for 700, so the reused state
    // has to give up stages. Anything kept from the first run would disturb the second output.
    for (const int32_t length : {9000, 700})
    {
        const std::vector<float> response = Noise(length, 100u + static_cast<uint32_t>(length), 0.05f);
        filter.Initialize(response.data(), length);
        filter.InitializeState(state);
        EXPECT_EQ(state.GetStageCount(), filter.GetStageCount());
        const std::vector<float> output = Render(filter, state, input, {333, 64, 1, 1024});
        // A direct sum takes up to 9000 products per sample, so only one sample in 97 is checked.
        // The odd stride moves the checked position through the blocks.
        for (size_t i = 0; i < input.size(); i += 97)
        {
            double sum = 0.0;
            for (size_t k = 0; k <= i && k < response.size(); ++k)
                sum += static_cast<double>(response[k]) * input[i - k];
            ASSERT_NEAR(output[i], sum, 1e-4) << "length " << length << ", sample " << i;
        }
    }
}

TEST(YConvolutionTest, ThreadedOutputEqualsInlineOutputAlsoWithAHeldWorker)
{
    // The first length ends in the 2048-sample stage, the second also uses the 8192-sample stage.
    for (const int32_t length : {30000, YConvolution::kFourthStageLength + 3000})
    {
        SCOPED_TRACE(length);
        const std::vector<float> response = Noise(length, 11, 0.05f);
        const std::vector<float> input = Noise(60000, 12);
        const std::vector<int32_t> sizes = test::RealtimeBlockSizes(1024, 1000);

        YConvolution reference;
        reference.SetThreaded(false);
        reference.Initialize(response.data(), length);
        YConvolution::State referenceState;
        reference.InitializeState(referenceState);
        const std::vector<float> expected = Render(reference, referenceState, input, sizes);

        // Declared before the filter that points to it, so it is destroyed after the filter. The
        // state of the first run lives in an inner scope and is gone before the scheduler is
        // exchanged.
        YTaskScheduler scheduler;
        scheduler.SetThreadCount(2);
        YConvolution threaded;
        threaded.SetScheduler(&scheduler);
        threaded.Initialize(response.data(), length);
        {
            YConvolution::State state;
            threaded.InitializeState(state);
            const std::vector<float> output = Render(threaded, state, input, sizes);
            EXPECT_EQ(0, std::memcmp(expected.data(), output.data(), output.size() * sizeof(float)));
        }

        // One worker, held by another task: every large stage is still queued at its next
        // hand-over, where the audio thread performs it itself instead of waiting.
        test::HeldScheduler held;
        threaded.SetScheduler(&held.scheduler);
        YConvolution::State state;
        threaded.InitializeState(state);
        // Allocated ahead of the checker. Render allocates its output itself, so its loop is
        // written out below instead of being called inside the checked scope.
        std::vector<float> output(input.size());
        {
            test::YRealtimeChecker checker;
            size_t done = 0;
            for (size_t call = 0; done < input.size(); ++call)
            {
                const int32_t n =
                    std::min<int32_t>(sizes[call % sizes.size()], static_cast<int32_t>(input.size() - done));
                threaded.Process(state, input.data() + done, output.data() + done, n);
                done += static_cast<size_t>(n);
            }
            EXPECT_REALTIME_CLEAN(checker);
        }
        // Without this count the test could pass with no stage ever having been taken over by the
        // calling thread. The wait count of zero shows that the fallback did not block.
        EXPECT_GT(state.GetInlineRunCount(), 0);
        EXPECT_EQ(state.GetWaitCount(), 0);
        EXPECT_EQ(0, std::memcmp(expected.data(), output.data(), output.size() * sizeof(float)));
        // The worker is let go before the state is cleared, and the last wait comes while the
        // state and the held scheduler are still in scope.
        held.Release();
        YConvolution::ClearState(state);
        held.hold.WaitUntilIdle();
    }
}

TEST(YConvolutionTest, BankCreatesThreadedFiltersAndClearsSurplusChannels)
{
    YTaskScheduler scheduler;
    scheduler.SetThreadCount(1);
    YConvolutionBank bank;
    bank.SetScheduler(&scheduler);
    // The scheduler is set first and the filters are created by the channel count, so the check on
    // the last filter shows that new filters are handed the scheduler.
    bank.SetChannelCount(3);
    ASSERT_EQ(bank.GetChannelCount(), 3);
    ASSERT_EQ(bank.GetFilterCount(), 3);
    EXPECT_TRUE(bank.GetFilter(2).IsThreaded());
    const std::vector<float> response = Noise(7000, 3);
    for (int32_t c = 0; c < 3; ++c)
    {
        bank.GetFilter(c).Initialize(response.data(), 7000);
        bank.GetFilter(c).InitializeState(bank.GetState(c));
    }
    // The block serves as input and output at once, so this also runs Process in place.
    std::vector<float> block(4096, 0.25f);
    for (int32_t c = 0; c < 3; ++c)
        bank.GetFilter(c).Process(bank.GetState(c), block.data(), block.data(), 4096);
    // Channels 1 and 2 go away right after a long call that may have handed work to the scheduler.
    // The empty queue at the end shows that no task is left behind for a removed state.
    bank.SetChannelCount(1);
    EXPECT_EQ(bank.GetChannelCount(), 1);
    EXPECT_EQ(bank.GetFilterCount(), 1);
    bank.Clear();
    EXPECT_EQ(bank.GetChannelCount(), 0);
    EXPECT_EQ(scheduler.GetQueuedCount(), 0);
}

} // namespace
} // namespace corvale
