#include "reverb/convolution/YConvoNoiseNode.h"

#include "reverb/ReverbTestSupport.h"
#include "module/YTaskScheduler.h"
#include "reverb/convolution/YCrossfadeConvolver.h"

#include "module/ThreadTestHelpers.h"
#include "support/HoldingTask.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace corvale
{
namespace
{

using test::FixedClock;

YNodeValues MakeValues(bool lowShelf = false, bool highShelf = false)
{
    YNodeValues values(&FixedClock);
    values.settings.sampleRate = 48000.0;
    values.settings.decayTimeSeconds = 1.5;
    values.settings.lowShelfOn = lowShelf;
    values.settings.lowShelfFrequency = 300.0;
    values.settings.lowShelfQ = 0.9;
    values.settings.highShelfOn = highShelf;
    values.settings.highShelfFrequency = 4000.0;
    values.settings.highShelfQ = 0.6;
    values.randomState = 0x123456789ABCull;
    return values;
}

// A crossfading convolver whose response is a single gain (one sample), so that the crossfade
// itself is what the output shows.
class GainConvolver : public YCrossfadeConvolver
{
public:
    ~GainConvolver() override { StopRebuild(); }

    float gain = 1.0f; // the parameter
    float built = 0.0f; // the snapshot

protected:
    void ProcessBank(YConvolutionBank& bank, const float* const* inputs, float* const* outputs, int32_t count,
                     int32_t channels) noexcept override
    {
        for (int32_t c = 0; c < channels && c < bank.GetChannelCount(); ++c)
            bank.GetFilter(c).Process(bank.GetState(c), inputs[c], outputs[c], count);
    }
    void Rebuild(YConvolutionBank& bank) override
    {
        bank.SetChannelCount(GetChannelCount());
        for (int32_t c = 0; c < bank.GetChannelCount(); ++c)
        {
            const float response[1] = {built};
            bank.GetFilter(c).Initialize(response, 1);
            bank.GetFilter(c).InitializeState(bank.GetState(c));
        }
    }
    void TakeRebuildSnapshot() override { built = gain; }
};

std::vector<float> RunConvolver(YCrossfadeConvolver& convolver, int32_t total, int32_t block, bool inPlace)
{
    std::vector<float> input(static_cast<size_t>(total), 1.0f);
    std::vector<float> output(static_cast<size_t>(total), 0.0f);
    for (int32_t done = 0; done < total; done += block)
    {
        const int32_t n = std::min(block, total - done);
        float* out = output.data() + done;
        if (inPlace)
            std::copy(input.begin() + done, input.begin() + done + n, out);
        const float* in = inPlace ? out : input.data() + done;
        convolver.Process(&in, &out, n);
    }
    return output;
}

// Runs blocks of 64 (their output appended to out when given) until a build of the worker's has
// landed, as the condition sees it; a loaded machine may start the worker late, so the wait has
// no count of blocks, only a generous bound that turns a fault into a failure. Answers whether
// the condition came to hold.
bool RunBlocksUntil(YCrossfadeConvolver& convolver, const std::function<bool()>& landed,
                    std::vector<float>* out = nullptr)
{
    return testing_helpers::WaitFor([&] {
        if (landed())
            return true;
        const std::vector<float> block = RunConvolver(convolver, 64, 64, false);
        if (out != nullptr)
            out->insert(out->end(), block.begin(), block.end());
        return false;
    });
}

TEST(YConvoNoiseNodeTest, ArgumentsAndShelvesGiveTheResponseParameters)
{
    struct Case
    {
        const char* arguments; // null: no arguments
        bool lowShelf, highShelf;
        int32_t length;
        double shape, lowPassEnd, lowPassQ, highPassEnd, highPassQ;
    };
    const Case cases[] = {
        {nullptr, false, false, 72000, 0.0, 100000.0, 100000.0, 0.0, 0.0},
        {nullptr, true, true, 72000, 0.0, 4000.0, 0.6, 300.0, 0.9},
        {"0;2", false, false, 96000, 0.0, 100000.0, 100000.0, 0.0, 0.0},
        {"0;100", false, false, 2880000, 0.0, 100000.0, 100000.0, 0.0, 0.0},
        {"0;0", false, false, 72000, 0.0, 100000.0, 100000.0, 0.0, 0.0},
        {"0;-1", false, false, 72000, 0.0, 100000.0, 100000.0, 0.0, 0.0},
        {"0.5;1", false, false, 48000, 0.5, 100000.0, 100000.0, 0.0, 0.0},
        {"0;1;0;0.7;2000", false, true, 48000, 0.0, 2000.0, 0.7, 0.0, 0.0},
        {"0;1;0;0.7;2000", false, false, 48000, 0.0, 100000.0, 100000.0, 0.0, 0.0},
        {"0;1;0;0;0;0;0.5;150", true, true, 48000, 0.0, 4000.0, 0.6, 150.0, 0.5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.arguments ? c.arguments : "(none)");
        YConvoNoiseNode node;
        node.SetThreaded(false);
        if (c.arguments)
            node.SetArguments(YString(c.arguments));
        YNodeValues values = MakeValues(c.lowShelf, c.highShelf);
        node.AssignValues(0, values);
        ASSERT_EQ(node.GetConvolverCount(), 1);
        const YNoiseResponseSettings& p = node.GetConvolver(0).parameters;
        EXPECT_EQ(p.length, c.length);
        EXPECT_EQ(p.shape, c.shape);
        EXPECT_EQ(p.lowPassFrequency, c.lowPassEnd);
        EXPECT_EQ(p.lowPassQ, c.lowPassQ);
        EXPECT_EQ(p.highPassFrequency, c.highPassEnd);
        EXPECT_EQ(p.highPassQ, c.highPassQ);
        EXPECT_EQ(p.sampleRate, 48000.0);
        EXPECT_TRUE(node.GetConvolver(0).HasResponse());
        EXPECT_EQ(node.GetLatency(0), 0);
    }
}

TEST(YConvoNoiseNodeTest, GeneratedResponseEnvelopeNormalisationAndSweeps)
{
    YNoiseResponseSettings settings;
    settings.sampleRate = 48000.0;
    settings.length = 48000;
    settings.seed = 99;
    settings.lowPassFrequency = 100000.0;
    settings.highPassFrequency = 0.0;
    std::vector<float> plain(48000), slow(48000), dark(48000);
    YNoiseConvolver::GenerateResponse(settings, plain.data());
    settings.shape = 0.5;
    YNoiseConvolver::GenerateResponse(settings, slow.data());
    settings.shape = 0.0;
    settings.lowPassFrequency = 2000.0;
    settings.lowPassQ = 0.7;
    YNoiseConvolver::GenerateResponse(settings, dark.data());

    auto energy = [](const std::vector<float>& r, int32_t from, int32_t to) {
        double sum = 0.0;
        for (int32_t i = from; i < to; ++i)
            sum += static_cast<double>(r[i]) * r[i];
        return sum;
    };
    EXPECT_EQ(plain[0], 0.0f);
    // Exponential decay of 60 dB over the length: the last tenth is about 54 dB below the first.
    EXPECT_LT(energy(plain, 43200, 48000), energy(plain, 0, 4800) * 1e-4);
    // A shape of 0.5 keeps the first half's tail louder.
    EXPECT_GT(energy(slow, 12000, 24000), 3.0 * energy(plain, 12000, 24000));
    // Normalised: the peak times the gain's rule stays at or below 1.
    float peak = 0.0f;
    for (float v : plain)
        peak = std::max(peak, std::fabs(v));
    EXPECT_LE(peak, 1.0f);
    EXPECT_GT(peak, 0.0f);
    // The low-pass sweep removes high frequencies late in the response: sample differences shrink.
    auto roughness = [](const std::vector<float>& r, int32_t from, int32_t to) {
        double sum = 0.0;
        for (int32_t i = from + 1; i < to; ++i)
            sum += static_cast<double>(r[i] - r[i - 1]) * (r[i] - r[i - 1]);
        return sum;
    };
    EXPECT_LT(roughness(dark, 36000, 40000) / energy(dark, 36000, 40000),
              0.5 * roughness(plain, 36000, 40000) / energy(plain, 36000, 40000));
}

TEST(YConvoNoiseNodeTest, LowPassSweepStartsBelowHalfALowRate)
{
    // At 24 kHz the sweep's 20 kHz start lies above half the rate; the head must stay as bright as the
    // unfiltered response rather than take a mirrored corner near 4 kHz.
    YNoiseResponseSettings settings;
    settings.sampleRate = 24000.0;
    settings.length = 24000;
    settings.seed = 7;
    settings.lowPassFrequency = 100000.0;
    settings.highPassFrequency = 0.0;
    std::vector<float> plain(24000), swept(24000);
    YNoiseConvolver::GenerateResponse(settings, plain.data());
    settings.lowPassFrequency = 11000.0;
    settings.lowPassQ = 0.7;
    YNoiseConvolver::GenerateResponse(settings, swept.data());
    auto brightness = [](const std::vector<float>& r, int32_t from, int32_t to) {
        double rough = 0.0, energy = 0.0;
        for (int32_t i = from + 1; i < to; ++i)
        {
            rough += static_cast<double>(r[i] - r[i - 1]) * (r[i] - r[i - 1]);
            energy += static_cast<double>(r[i]) * r[i];
        }
        return rough / energy;
    };
    for (float v : swept)
        ASSERT_TRUE(std::isfinite(v));
    EXPECT_GT(brightness(swept, 1, 1024), 0.7 * brightness(plain, 1, 1024));
}

TEST(YConvoNoiseNodeTest, ChannelsGetDifferentNoiseAndEmptyLengthPassesThrough)
{
    YConvoNoiseNode node;
    node.SetThreaded(false);
    node.SetArguments(YString("0;0.1"));
    YNodeValues first = MakeValues();
    YNodeValues second = MakeValues(); // identical value sets
    node.AssignValues(0, first);
    node.AssignValues(1, second);
    ASSERT_EQ(node.GetConvolverCount(), 2);
    EXPECT_EQ(node.GetConvolver(1).parameters.seed, node.GetConvolver(0).parameters.seed * 2u);
    std::vector<float> a = test::Impulse(6000), b = test::Impulse(6000);
    const float* inputs[2] = {a.data(), b.data()};
    float* outputs[2] = {a.data(), b.data()};
    node.ProcessChannels(inputs, outputs, 6000, 2);
    double difference = 0.0;
    for (int32_t i = 0; i < 4800; ++i)
        difference += std::fabs(a[i] - b[i]);
    EXPECT_GT(difference, 1.0);
    EXPECT_EQ(a[0], 0.0f);

    // A length that rounds to 0 samples builds an empty response: the input passes unchanged.
    YConvoNoiseNode empty;
    empty.SetThreaded(false);
    empty.SetArguments(YString("0;0.000001"));
    YNodeValues values = MakeValues();
    empty.AssignValues(0, values);
    EXPECT_EQ(empty.GetConvolver(0).parameters.length, 0);
    const std::vector<float> input = test::Noise(500);
    std::vector<float> output = input;
    empty.ProcessChannel(0, output.data(), output.data(), 500);
    EXPECT_EQ(output, input);
}

TEST(YConvoNoiseNodeTest, CrossfadeLengthInPlaceCallsAndAChangeDuringAFade)
{
    for (const bool inPlace : {false, true})
    {
        SCOPED_TRACE(inPlace ? "in place" : "separate buffers");
        GainConvolver convolver;
        convolver.SetThreaded(false);
        convolver.gain = 1.0f;
        convolver.SetSampleRate(1, 48000.0, true);
        std::vector<float> out = RunConvolver(convolver, 100, 37, inPlace);
        EXPECT_EQ(out[99], 1.0f);

        // A change fades linearly over 50 ms (2400 samples); a second change during the fade
        // follows right after it.
        convolver.gain = 0.5f;
        convolver.RequestRebuild();
        out = RunConvolver(convolver, 960, 48, inPlace);
        EXPECT_TRUE(convolver.IsCrossfading());
        convolver.gain = -1.0f;
        convolver.RequestRebuild();
        const std::vector<float> rest = RunConvolver(convolver, 6048, 48, inPlace);
        out.insert(out.end(), rest.begin(), rest.end());
        for (int32_t i = 0; i < 2400; i += 100)
            EXPECT_NEAR(out[i], 1.0f - 0.5f * i / 2400.0f, 1e-4f) << i;
        for (int32_t i = 2400; i < 4800; i += 100)
            EXPECT_NEAR(out[i], 0.5f - 1.5f * (i - 2400) / 2400.0f, 1e-4f) << i;
        EXPECT_EQ(out[4800], -1.0f);
        EXPECT_EQ(out[6999], -1.0f);
        EXPECT_FALSE(convolver.IsCrossfading());
    }
}

TEST(YConvoNoiseNodeTest, ThreadedRebuildNeverMakesTheAudioThreadWait)
{
    YTaskScheduler scheduler;
    scheduler.SetThreadCount(1);
    test::HoldingTask hold;
    GainConvolver convolver;
    convolver.SetScheduler(&scheduler);
    convolver.gain = 2.0f;
    convolver.SetSampleRate(1, 48000.0, true);
    // Threaded, the first build runs in the background: silence until it is there, then a fade in.
    std::vector<float> out;
    ASSERT_TRUE(RunBlocksUntil(convolver, [&] { return convolver.HasResponse(); }, &out));
    EXPECT_EQ(out[0], 0.0f);
    out = RunConvolver(convolver, 2400, 64, false);
    EXPECT_EQ(out.back(), 2.0f);

    // With the worker held, a requested rebuild stays queued: the audio thread goes on with the
    // old response and neither waits nor allocates.
    scheduler.AddTask(&hold, 4, false);
    while (!hold.started.load())
        std::this_thread::yield();
    convolver.gain = 3.0f;
    convolver.RequestRebuild();
    const std::vector<int32_t> sizes = test::RealtimeBlockSizes(512, 1000);
    std::vector<float> buffer(512, 1.0f);
    {
        test::YRealtimeChecker checker;
        for (const int32_t n : sizes)
        {
            float* data = buffer.data();
            std::fill(data, data + n, 1.0f);
            convolver.Process(&data, &data, n);
            ASSERT_EQ(data[n - 1], 2.0f);
        }
        EXPECT_REALTIME_CLEAN(checker);
    }
    EXPECT_TRUE(convolver.IsRebuildPending());
    hold.released.store(true);
    EXPECT_TRUE(RunBlocksUntil(convolver, [&] { return !convolver.IsRebuildPending(); }));
    out = RunConvolver(convolver, 4800, 64, false);
    EXPECT_EQ(out.back(), 3.0f);

    // A rate change makes a build still out stale: it is dropped and built again.
    hold.WaitUntilIdle();
    hold.released.store(false);
    hold.started.store(false);
    scheduler.AddTask(&hold, 4, false);
    while (!hold.started.load())
        std::this_thread::yield();
    convolver.gain = 4.0f;
    convolver.RequestRebuild();
    RunConvolver(convolver, 64, 64, false); // queued behind the held worker
    convolver.gain = 5.0f;
    convolver.SetSampleRate(1, 44100.0, true);
    hold.released.store(true);
    EXPECT_TRUE(RunBlocksUntil(convolver, [&] { return convolver.HasResponse(); }));
    out = RunConvolver(convolver, 4800, 64, false);
    EXPECT_EQ(out.back(), 5.0f);
    EXPECT_EQ(convolver.GetDroppedRebuildCount(), 1);
    hold.WaitUntilIdle();
}

// A reset while a rebuild is queued behind a held worker: the old response stops at once (silence,
// no wait), the queued build comes back stale and is dropped, and the build the next set-up pass
// asks for fades in from silence.
TEST(YConvoNoiseNodeTest, ResetSilencesAtOnceAndTheNextBuildFadesIn)
{
    YTaskScheduler scheduler;
    scheduler.SetThreadCount(1);
    test::HoldingTask hold;
    GainConvolver convolver;
    convolver.SetScheduler(&scheduler);
    convolver.gain = 2.0f;
    convolver.SetSampleRate(1, 48000.0, true);
    ASSERT_TRUE(RunBlocksUntil(convolver, [&] { return convolver.HasResponse(); }));

    scheduler.AddTask(&hold, 4, false);
    while (!hold.started.load())
        std::this_thread::yield();
    convolver.gain = 3.0f;
    convolver.RequestRebuild();
    EXPECT_EQ(RunConvolver(convolver, 64, 64, false).back(), 2.0f); // queued behind the held worker

    // What the node's reset and the set-up pass after it do.
    convolver.ResetBanks();
    convolver.gain = 4.0f;
    convolver.SetSampleRate(1, 48000.0, true);
    std::vector<float> buffer(512, 1.0f);
    {
        test::YRealtimeChecker checker;
        for (int32_t done = 0; done < 512; done += 64)
        {
            float* data = buffer.data() + done;
            convolver.Process(&data, &data, 64);
        }
        EXPECT_REALTIME_CLEAN(checker);
    }
    for (const float v : buffer)
        ASSERT_EQ(v, 0.0f);
    EXPECT_FALSE(convolver.HasResponse());

    hold.released.store(true);
    ASSERT_TRUE(RunBlocksUntil(convolver, [&] { return convolver.HasResponse(); }));
    EXPECT_EQ(RunConvolver(convolver, 2400, 64, false).back(), 4.0f);
    EXPECT_EQ(convolver.GetDroppedRebuildCount(), 1);
    hold.WaitUntilIdle();
}

// A convolver destroyed while a worker runs its rebuild stops and joins the rebuild before the
// noise convolver's part (which the rebuild runs in) is gone; otherwise ThreadSanitizer reports a
// race on the object's virtual table and the worker may call into a destroyed part.
TEST(YConvoNoiseNodeTest, DestroyingDuringARebuildWaitsForIt)
{
    YTaskScheduler scheduler;
    scheduler.SetThreadCount(1);
    for (int32_t round = 0; round < 3; ++round)
    {
        auto convolver = std::make_unique<YNoiseConvolver>();
        convolver->SetScheduler(&scheduler);
        convolver->parameters.sampleRate = 48000.0;
        convolver->parameters.length = 48000 * 20; // long enough that the rebuild is still running
        convolver->SetSampleRate(1, 48000.0, true);
        RunConvolver(*convolver, 64, 64, false); // queues the rebuild
        while (convolver->GetState() == YTask::kStateQueued)
            std::this_thread::yield();
        convolver.reset();
    }
}

TEST(YConvoNoiseNodeTest, ParserCreatesTheNode)
{
    std::unique_ptr<YAlgorithmNode> root = ParseAlgorithm(YString("convonoise(0;2)"), 4);
    ASSERT_NE(root, nullptr);
    test::TreeFixture tree("s(convonoise(0;0.05))");
    std::vector<float> block = tree.Run(test::Impulse(256));
    for (float v : block)
        EXPECT_TRUE(std::isfinite(v));
}

} // namespace
} // namespace corvale
