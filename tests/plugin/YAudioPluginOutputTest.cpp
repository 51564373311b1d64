/*
 * Checks the plug-in's output steps (bypass fades, extra channels, channel modes, limiter,
 * audition, gain compensation, clipping) by calling them directly, without a host. A test sets
 * options on an OutputPlugin, calls Configure to lay out channels and latency, and then passes
 * pointer arrays from Buffers through single steps or through the two helpers that keep the block
 * loop's order. Processing is a plain multiplication by a factor, so an output sample shows how
 * much processed and how much dry signal it holds. The overrides record what the base class hands
 * on, and the tests read it back afterwards. Options, mask and channel gains have to be in place
 * before Configure, which derives its state from them.
 */
#include "PluginTestSupport.h"

#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <vector>

namespace corvale
{
namespace
{

constexpr double kRate = 48000.0;

// A plug-in whose output steps are driven directly: the test sets the layout the set-up would
// set, and stands in for the block loop and the plug-in's processing (each processed channel is
// doubled).
class OutputPlugin : public test::TestPlugin
{
public:
    // Stereo buses (or `channels` per bus) at 48 kHz, set up for blocks of up to maxBlock.
    void Configure(int32_t channels, int32_t inputBuses, int32_t outputBuses, int32_t mode, int32_t ownLatency,
                   int32_t latency, int32_t maxBlock = 512, int32_t processingChannels = -1)
    {
        SetHostSampleRate(kRate);
        hostChannelCount = channels;
        // A channel is found at bus * busStride + channel, and even a mono bus takes two slots.
        // Buffers computes its stride with the same formula; if the two differed, the second bus
        // would be read from the wrong pointers.
        busStride = std::max(2, channels);
        // A negative count means that all host channels are processed. Passing 2 with 4 host
        // channels leaves channels 2 and 3 as extra ones that only ProcessExtraChannels handles.
        processingChannelCount = processingChannels < 0 ? channels : processingChannels;
        inputBusCount = inputBuses;
        outputBusCount = outputBuses;
        activeChannelMode = mode;
        // Signals processed per mode, indexed by the mode's numeric value, so the table depends on
        // the order of the enumerators up to kStereoZeroMono. Higher modes must not index it,
        // which is why both uses test the mode first.
        const int32_t counts[] = {2, 1, 1, 1, 1, 2, 2, 1, 1, 1, 1};
        channelCount = mode <= kStereoZeroMono ? std::min(GetProcessingChannelCount(), counts[mode])
                                                          : GetProcessingChannelCount();
        // Surround modes process only the channels their mask enables. Channels beyond the end of
        // the mask count as on and those beyond the end of the gains get 1.0, so a test may leave
        // both empty. The mask {1, 0, 1, 0} gives two enabled channels, and channelCount follows
        // that number.
        if (mode >= kSurround)
        {
            channelEnableWorking.SetCount(processingChannelCount);
            enabledChannelCount = 0;
            for (int32_t c = 0; c < processingChannelCount; ++c)
            {
                channelEnableWorking[c] = c < int32_t(mask.size()) ? mask[size_t(c)] : 1;
                enabledChannelCount += channelEnableWorking[c] != 0 ? 1 : 0;
            }
            channelCount = enabledChannelCount;
            channelGains.SetCount(processingChannelCount);
            for (int32_t c = 0; c < processingChannelCount; ++c)
                channelGains[c] = c < int32_t(gains.size()) ? gains[size_t(c)] : 1.0;
        }
        // Unlike channelCount, this is not limited by the number of processing channels: it is
        // what the mode itself asks for.
        modeChannelCount = mode <= kStereoZeroMono ? counts[mode] : enabledChannelCount;
        (void)latency;
        // GetProcessingLatency answers from this field, so it is stored ahead of the set-up calls
        // below, which may need the latency.
        latencySamples = ownLatency;
        SetupOutputLimiter();
        // Sized for the larger of the input and output sides, and for one bus at least, so a
        // layout without inputs still gets room for its outputs.
        SizeChannelModeBuffers(maxBlock, busStride * std::max({inputBuses, outputBuses, 1}));
        ApplyLatency();
    }

    int32_t GetProcessingLatency() const override { return latencySamples; }

    // The plug-in's own processing: every processed channel doubled (a plain copy when asked).
    void Process(float** inputs, float** outputs, int32_t n)
    {
        // Only the first channelCount slots of a bus are touched, so a mode that processes one
        // signal needs that signal in slot 0. An output bus without a matching input, or a null
        // input array, gives silence. Each sample is read before its output is written, so input
        // and output may be the same buffer.
        for (int32_t bus = 0; bus < outputBusCount; ++bus)
            for (int32_t c = 0; c < channelCount; ++c)
            {
                const float* in = inputs != nullptr && bus < inputBusCount ? inputs[bus * busStride + c] : nullptr;
                float* out = outputs[bus * busStride + c];
                for (int32_t i = 0; i < n; ++i)
                    out[i] = in != nullptr ? factor * in[i] : 0.0f;
            }
    }

    // The host block as the block loop runs the bypass steps around the processing.
    void RunBypassBlock(float** inputs, float** outputs, int32_t n)
    {
        // The edge step comes first because it takes up a SetBypass made since the last block, and
        // the choice below depends on it. Extra channels are handled before the branch, so they
        // keep running whether or not the plug-in is bypassed.
        ProcessBypassEdge();
        ProcessExtraChannels(inputs, outputs, n);
        if (IsBypassPassingThrough())
        {
            // Once passing through, the block is finished here: Process is skipped, and with it
            // the tail that would mix its result with the dry signal.
            ProcessPassThrough(inputs, outputs, n, true);
            return;
        }
        Process(inputs, outputs, n);
        ProcessBypassTail(inputs, outputs, n);
    }

    // The sub-block part as the block loop runs the channel-mode steps around the processing.
    void RunChannelModeBlock(float** inputs, float** outputs, int32_t n)
    {
        // PrepareChannelModes may point these at other arrays, so it works on local copies.
        // CompleteChannelModes has to hand the original arrays back, and the audition step then
        // compares the block's real input with its finished output.
        float** in = inputs;
        float** out = outputs;
        PrepareChannelModes(in, out, n);
        preparedInputs = in;
        preparedOutputs = out;
        Process(in, out, n);
        CompleteChannelModes(in, out, n);
        EXPECT_EQ(in, inputs);
        EXPECT_EQ(out, outputs);
        ProcessAuditionDifference(inputs, outputs, n);
    }

    // Leaves the samples alone and remembers only the latest call. A count still at 0 afterwards
    // means that the base class never called it.
    void ProcessBypassed(float* buffer, int32_t n, bool flag) override
    {
        bypassedBuffer = buffer;
        bypassedCount = n;
        bypassedFlag = flag;
    }

    // Keeps the pointer, not the values, so a test can check that the very array it supplied is
    // passed on.
    void ForwardDisplayData(YAudioPlugin& source, const float* const* gains, int32_t n, int32_t channels) override
    {
        EXPECT_EQ(&source, this);
        EXPECT_GT(n, 0);
        forwardedGains = gains;
        forwardedChannels = channels;
    }
    void SetGainReductionData(const float* const* gains) { gainReductionData = gains; }
    // The arrays the last channel-mode block processed on.
    float** preparedInputs = nullptr;
    float** preparedOutputs = nullptr;

    using YAudioPlugin::ApplyOutputLimiter;
    using YAudioPlugin::ClipOversampledOutput;
    using YAudioPlugin::CompleteChannelModes;
    using YAudioPlugin::IsBypassPassingThrough;
    using YAudioPlugin::MeasureGainCompensationInput;
    using YAudioPlugin::ApplyGainCompensation;
    using YAudioPlugin::PrepareChannelModes;
    using YAudioPlugin::ProcessAuditionDifference;
    using YAudioPlugin::ProcessBypassEdge;
    using YAudioPlugin::ProcessBypassTail;
    using YAudioPlugin::ProcessExtraChannels;
    using YAudioPlugin::channelModeDelayLines;
    using YAudioPlugin::dryDelayLines;
    using YAudioPlugin::gainCompensation;
    using YAudioPlugin::limiterCoefficients;
    using YAudioPlugin::limiterStates;
    using YAudioPlugin::outputClipLevel;

    int32_t latencySamples = 0;
    // The gain of Process: 2 tells processed from dry, 0 makes processing silent so that only the
    // dry path is heard, and 1 leaves the signal unchanged.
    float factor = 2.0f;
    std::vector<uint8_t> mask;
    std::vector<double> gains;
    float* bypassedBuffer = nullptr;
    int32_t bypassedCount = 0;
    bool bypassedFlag = false;
    const float* const* forwardedGains = nullptr;
    // Stays -1 until display data is forwarded, which tells "not called" from any real channel
    // count.
    int32_t forwardedChannels = -1;
};

// Buses of channels, each channel a buffer of n samples; pointer arrays in the plug-in's layout.
struct Buffers
{
    // Samples start at zero. The pointers refer to the vectors' own storage, so the vectors must
    // not be resized later, and a copy of the struct would still point at the original's samples.
    Buffers(int32_t buses, int32_t channels, int32_t n)
        : stride(std::max(2, channels)), data(size_t(buses * stride), std::vector<float>(size_t(n))),
          pointers(size_t(buses * stride))
    {
        for (size_t i = 0; i < data.size(); ++i)
            pointers[i] = data[i].data();
    }
    float** Get() { return pointers.data(); }
    std::vector<float>& Channel(int32_t bus, int32_t channel) { return data[size_t(bus * stride + channel)]; }
    void Fill(int32_t bus, int32_t channel, float value)
    {
        std::fill(Channel(bus, channel).begin(), Channel(bus, channel).end(), value);
    }

    // Declared ahead of data and pointers because members are initialised in declaration order and
    // both of their sizes use it.
    int32_t stride;
    std::vector<std::vector<float>> data;
    std::vector<float*> pointers;
};

// The block sizes of a realtime run: every length from 1 to the maximum in a scrambled order,
// odd sizes and the maximum included.
int32_t BlockSize(int32_t call, int32_t maxBlock) { return 1 + int32_t((uint32_t(call) * 2654435761u) % uint32_t(maxBlock)); }

// Follows one fade through a reversal and a second reversal to its end. The input is constant, so
// any change in the output comes from the weight alone.
TEST(YAudioPluginOutputTest, SmartBypassFadesOverATwentiethOfASecondAndReversesFromTheCurrentWeight)
{
    OutputPlugin plugin;
    plugin.Configure(2, 1, 1, YAudioPlugin::kLeftRight, 0, 0);
    Buffers in(1, 2, 512), out(1, 2, 512);
    in.Fill(0, 0, 1.0f);
    in.Fill(0, 1, -1.0f);
    // Processed output is twice the input, so the weight w of the processed signal reads off
    // every output sample: out = 1 + w.
    const auto weightAt = [&](int32_t i) { return double(out.Channel(0, 0)[size_t(i)]) - 1.0; };

    plugin.RunBypassBlock(in.Get(), out.Get(), 512);
    EXPECT_FLOAT_EQ(out.Channel(0, 0)[0], 2.0f);
    plugin.SetBypass(true);
    // A fade lasts 48000 / 20 = 2400 samples, so a sample moves the weight by 1/2400. After 512
    // samples the position is about 0.2133, while the last sample still has 1 - 511/2400, about
    // 0.7871, because a sample is mixed before the weight steps.
    const double step = 20.0 / kRate;
    plugin.RunBypassBlock(in.Get(), out.Get(), 512);
    EXPECT_TRUE(plugin.GetBypassState());
    EXPECT_NEAR(weightAt(0), 1.0, 1e-6);
    EXPECT_NEAR(weightAt(511), 1.0 - 511 * step, 1e-5);
    EXPECT_NEAR(double(out.Channel(0, 1)[511]), -(2.0 - 511 * step), 1e-5);
    EXPECT_NEAR(plugin.GetCrossfadePosition(), 512 * step, 1e-6);

    // Switched off again in the middle: the fade turns around from where it was.
    plugin.SetBypass(false);
    // The fade resumes at about 0.7867 and climbs by 99/2400 to about 0.8279 at the last sample. A
    // fade restarted from either end would jump here and be heard as a click.
    plugin.RunBypassBlock(in.Get(), out.Get(), 100);
    EXPECT_NEAR(weightAt(0), 1.0 - 512 * step, 1e-5);
    EXPECT_NEAR(weightAt(99), 1.0 - 512 * step + 99 * step, 1e-5);

    // Back on and run to the end: without latency the plug-in then only passes its input on.
    plugin.SetBypass(true);
    int32_t processedBlocks = 0;
    {
        // The scope limits the check to the block loop; the buffers and the plug-in's set-up were
        // allocated before it.
        test::YRealtimeChecker checker;
        for (int32_t call = 0; call < 1000; ++call)
        {
            const int32_t n = BlockSize(call, 512);
            // The steps of RunBypassBlock are written out so that processed blocks can be counted.
            // Both host channels are processed, so the extra-channel step is left out. About 1988
            // samples of fade remain, so the early blocks are processed and the later ones pass
            // through; the bounds below ask for both.
            plugin.ProcessBypassEdge();
            if (plugin.IsBypassPassingThrough())
            {
                plugin.ProcessPassThrough(in.Get(), out.Get(), n, true);
            }
            else
            {
                ++processedBlocks;
                plugin.Process(in.Get(), out.Get(), n);
                plugin.ProcessBypassTail(in.Get(), out.Get(), n);
            }
        }
        EXPECT_REALTIME_CLEAN(checker);
    }
    EXPECT_GT(processedBlocks, 0);
    EXPECT_LT(processedBlocks, 1000);
    EXPECT_FLOAT_EQ(plugin.GetCrossfadePosition(), 1.0f);
    EXPECT_FLOAT_EQ(out.Channel(0, 0)[0], 1.0f);
    EXPECT_FLOAT_EQ(out.Channel(0, 1)[0], -1.0f);
}

TEST(YAudioPluginOutputTest, AFadeEndingInsideALongBlockGivesEveryChannelTheSameSteppedWeights)
{
    // A fade out of the bypass that completes at about sample 512 of a block of 600 (three pieces
    // of the mix): each sample of both channels is the processed signal weighted by the weight
    // stepped sample by sample from where the fade stood, held at 1 once it gets there.
    OutputPlugin plugin;
    plugin.Configure(2, 1, 1, YAudioPlugin::kLeftRight, 0, 0, 600);
    Buffers in(1, 2, 600), out(1, 2, 600);
    in.Fill(0, 0, 1.0f);
    in.Fill(0, 1, -0.5f);
    plugin.RunBypassBlock(in.Get(), out.Get(), 512);
    plugin.SetBypass(true);
    plugin.RunBypassBlock(in.Get(), out.Get(), 512);
    plugin.SetBypass(false);
    // Read before the next block turns the fade around: about 0.2133 of the way into the bypass,
    // which leaves the processed signal a weight of about 0.7867.
    const float reached = plugin.GetCrossfadePosition();
    {
        test::YRealtimeChecker checker;
        plugin.RunBypassBlock(in.Get(), out.Get(), 600);
        EXPECT_REALTIME_CLEAN(checker);
    }
    const double step = 20.0 / kRate;
    // Subtracted in float and widened afterwards, because the samples are compared for exact
    // equality and a subtraction in double could start from a slightly different weight.
    double weight = double(1.0f - reached);
    int32_t held = 0;
    for (int32_t i = 0; i < 600; ++i)
    {
        for (int32_t c = 0; c < 2; ++c)
        {
            const double dry = c == 0 ? 1.0 : -0.5;
            // The mix is worked out in double and rounded to float once. Rearranging the terms
            // could change the last bit and fail the exact comparison.
            ASSERT_EQ(out.Channel(0, c)[size_t(i)], float((2.0 * dry - dry) * weight + dry)) << c << " " << i;
        }
        // The weight needs about 512 samples to reach 1, so some 88 of the 600 are held there. The
        // loose bounds allow for rounding but still prove that the fade ended inside the block.
        held += weight >= 1.0 ? 1 : 0;
        weight = std::clamp(weight + step, 0.0, 1.0);
    }
    EXPECT_GT(held, 50);
    EXPECT_LT(held, 150);
    // The position reads 1 here with the processed signal fully back, just as it does after a fade
    // into the bypass: it tells how far the current fade has come, not how much of the output is
    // bypassed.
    EXPECT_FLOAT_EQ(plugin.GetCrossfadePosition(), 1.0f);
}

TEST(YAudioPluginOutputTest, PassThroughWithoutTheDryDelayCopiesAndLeavesTheFadeAlone)
{
    // The block loop's path while the processing lock is busy: the outputs hold nothing
    // processed, so nothing is faded against them and no display data is handed on.
    OutputPlugin plugin;
    plugin.options.pluginFlags |= 0x20;
    plugin.Configure(2, 1, 2, YAudioPlugin::kLeftRight, 10, 10);
    const float gains[2] = {0.5f, 0.25f};
    const float* gainPointers[2] = {gains, gains + 1};
    plugin.SetGainReductionData(gainPointers);
    plugin.SetBypass(true);
    plugin.ProcessBypassEdge();
    Buffers in(1, 2, 32), out(2, 2, 32);
    in.Fill(0, 0, 0.5f);
    // NaN marks the old output: mixing it in, even with weight 0, would give NaN. The 3 on the
    // second bus, which has no input, shows likewise whether that bus is cleared.
    out.Fill(0, 0, std::numeric_limits<float>::quiet_NaN());
    out.Fill(1, 1, 3.0f);
    plugin.ProcessPassThrough(in.Get(), out.Get(), 32, false);
    // The copy starts at the first sample although the latency is 10, so the dry delay lines have
    // no part in it.
    EXPECT_EQ(out.Channel(0, 0), std::vector<float>(32, 0.5f));
    EXPECT_EQ(out.Channel(1, 1), std::vector<float>(32, 0.0f));
    EXPECT_EQ(plugin.GetCrossfadePosition(), 0.0f);
    EXPECT_EQ(plugin.forwardedChannels, -1);
    // With the dry delay the fade runs and the display data goes on.
    plugin.ProcessPassThrough(in.Get(), out.Get(), 32, true);
    EXPECT_GT(plugin.GetCrossfadePosition(), 0.0f);
    EXPECT_EQ(plugin.forwardedChannels, 2);
    EXPECT_EQ(plugin.forwardedGains, static_cast<const float* const*>(gainPointers));
}

TEST(YAudioPluginOutputTest, WithoutSmartBypassTheBypassSwitchesAtTheNextBlock)
{
    OutputPlugin plugin;
    plugin.smartBypass = false;
    plugin.Configure(2, 1, 1, YAudioPlugin::kLeftRight, 0, 0);
    Buffers in(1, 2, 64), out(1, 2, 64);
    in.Fill(0, 0, 0.25f);
    plugin.SetBypass(true);
    plugin.RunBypassBlock(in.Get(), out.Get(), 64);
    // The first sample is already the dry 0.25 and not the doubled 0.5, so no fade runs. Switching
    // back is just as abrupt.
    EXPECT_FLOAT_EQ(out.Channel(0, 0)[0], 0.25f);
    EXPECT_FLOAT_EQ(out.Channel(0, 0)[63], 0.25f);
    plugin.SetBypass(false);
    plugin.RunBypassBlock(in.Get(), out.Get(), 64);
    EXPECT_FLOAT_EQ(out.Channel(0, 0)[0], 0.5f);
}

TEST(YAudioPluginOutputTest, BypassOfAPluginWithLatencyOutputsTheDelayedDryInputKeptWhileProcessing)
{
    // Blocks shorter and longer than the latency both keep the dry lines filled.
    for (const int32_t block : {7, 100, 333})
    {
        SCOPED_TRACE(block);
        OutputPlugin plugin;
        // With silent processing, whatever is heard after the switch must come from the dry lines,
        // and without the smart bypass no mix blurs the ramp.
        plugin.factor = 0.0f;
        plugin.smartBypass = false;
        plugin.Configure(2, 1, 1, YAudioPlugin::kLeftRight, 100, 100, block);
        ASSERT_EQ(int32_t(plugin.dryDelayLines.size()), 2);
        Buffers in(1, 2, block), out(1, 2, block);
        int32_t position = 0;
        const auto run = [&] {
            for (int32_t i = 0; i < block; ++i)
            {
                in.Channel(0, 0)[size_t(i)] = float(position + i);
                in.Channel(0, 1)[size_t(i)] = -float(position + i);
            }
            plugin.RunBypassBlock(in.Get(), out.Get(), block);
            position += block;
        };
        // Runs until the latency plus one block has gone by, so the samples due after the switch
        // were all stored while the plug-in was still processing. With blocks of 7 that takes 16
        // runs, or 112 samples; the bypassed block then starts at input 112 - 100 = 12.
        while (position < 100 + block)
            run();
        EXPECT_FLOAT_EQ(out.Channel(0, 0)[0], 0.0f);
        plugin.SetBypass(true);
        run();
        for (int32_t i = 0; i < block; ++i)
        {
            const float expected = float(position - block + i - 100);
            ASSERT_FLOAT_EQ(out.Channel(0, 0)[size_t(i)], expected) << i;
            ASSERT_FLOAT_EQ(out.Channel(0, 1)[size_t(i)], -expected) << i;
        }
    }
}

TEST(YAudioPluginOutputTest, ExtraHostChannelsComeBackDelayedByTheLatencyAndOutputOnlyBusesAreCleared)
{
    OutputPlugin plugin;
    // Two of the four host channels are processed, so 2 and 3 are extra, and the second output bus
    // has no input to pass on.
    plugin.Configure(4, 1, 2, YAudioPlugin::kLeftRight, 30, 30, 64, 2);
    Buffers in(1, 4, 64), out(2, 4, 64);
    for (int32_t i = 0; i < 64; ++i)
    {
        in.Channel(0, 2)[size_t(i)] = float(i + 1);
        in.Channel(0, 3)[size_t(i)] = -float(i + 1);
    }
    out.Fill(1, 2, 9.0f);
    out.Fill(1, 3, 9.0f);
    plugin.ProcessExtraChannels(in.Get(), out.Get(), 64);
    for (int32_t i = 0; i < 64; ++i)
    {
        // The first 30 samples come from the empty delay line; sample 30 is then the first input
        // value, 1.
        const float expected = i < 30 ? 0.0f : float(i - 29);
        ASSERT_FLOAT_EQ(out.Channel(0, 2)[size_t(i)], expected);
        ASSERT_FLOAT_EQ(out.Channel(0, 3)[size_t(i)], -expected);
        ASSERT_FLOAT_EQ(out.Channel(1, 2)[size_t(i)], 0.0f);
        ASSERT_FLOAT_EQ(out.Channel(1, 3)[size_t(i)], 0.0f);
    }
}

TEST(YAudioPluginOutputTest, StereoChannelModesProcessTheirSignalAndPassTheOtherOne)
{
    // Mid is 0.5 and side 0.25, and a pair is decoded as left = mid + side, right = mid - side.
    // Doubling only the mid gives 1.25 and 0.75; doubling only the side gives 1.0 and 0.0.
    const float a = 0.75f, b = 0.25f, m = (a + b) * 0.5f, s = (a - b) * 0.5f;
    struct Case
    {
        int32_t mode;
        float left, right;
        // Whether ProcessBypassed is expected, which is so for the modes that process just one of
        // the two signals.
        bool bypassedCall;
    };
    const Case cases[] = {
        {YAudioPlugin::kLeftRight, 2 * a, 2 * b, false},
        {YAudioPlugin::kLeft, 2 * a, b, true},
        {YAudioPlugin::kRight, a, 2 * b, true},
        {YAudioPlugin::kMono, 2 * m + s, 2 * m - s, true},
        {YAudioPlugin::kStereo, m + 2 * s, m - 2 * s, true},
        {YAudioPlugin::kMonoStereo, 2 * a, 2 * b, false},
        {YAudioPlugin::kLeftRightNegated, 2 * a, -2 * b, false},
        {YAudioPlugin::kLeftZeroRight, 2 * a, 0.0f, true},
        {YAudioPlugin::kRightZeroLeft, 0.0f, 2 * b, true},
        {YAudioPlugin::kMonoZeroStereo, 2 * m, 2 * m, true},
        {YAudioPlugin::kStereoZeroMono, 2 * s, -2 * s, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        OutputPlugin plugin;
        plugin.Configure(2, 1, 1, c.mode, 0, 0);
        Buffers in(1, 2, 512), out(1, 2, 512);
        in.Fill(0, 0, a);
        in.Fill(0, 1, b);
        // Kept to show that the caller's pointer array is the same after the blocks, even where a
        // mode moves channels around for the processing.
        float* const ownLeft = in.Get()[0];
        {
            test::YRealtimeChecker checker;
            for (int32_t call = 0; call < 1000; ++call)
                plugin.RunChannelModeBlock(in.Get(), out.Get(), BlockSize(call, 512));
            EXPECT_REALTIME_CLEAN(checker);
        }
        EXPECT_FLOAT_EQ(out.Channel(0, 0)[0], c.left);
        EXPECT_FLOAT_EQ(out.Channel(0, 1)[0], c.right);
        // The block's own input is left as it came.
        EXPECT_EQ(in.Get()[0], ownLeft);
        EXPECT_FLOAT_EQ(in.Channel(0, 0)[0], a);
        EXPECT_FLOAT_EQ(in.Channel(0, 1)[0], b);
        EXPECT_EQ(plugin.bypassedCount > 0, c.bypassedCall);
        if (c.bypassedCall)
        {
            EXPECT_TRUE(plugin.bypassedFlag);
            // The unprocessed signal sits in the output slot that the processed one does not
            // belong to: slot 0 when the right or side signal is processed, slot 1 when it is the
            // left or mid.
            const bool first = c.mode == YAudioPlugin::kRight ||
                               c.mode == YAudioPlugin::kRightZeroLeft ||
                               c.mode == YAudioPlugin::kStereo ||
                               c.mode == YAudioPlugin::kStereoZeroMono;
            EXPECT_EQ(plugin.bypassedBuffer, out.Get()[first ? 0 : 1]);
        }
    }
}

TEST(YAudioPluginOutputTest, RightModeDelaysTheUnprocessedLeftChannelByTheLatencyOfEachBus)
{
    OutputPlugin plugin;
    plugin.Configure(2, 2, 2, YAudioPlugin::kRight, 20, 20);
    // One line per bus, since only the left channel of a bus goes unprocessed. The buses carry
    // ramps of opposite sign, so a line shared or swapped between them would show.
    ASSERT_EQ(int32_t(plugin.channelModeDelayLines.size()), 2);
    Buffers in(2, 2, 50), out(2, 2, 50);
    for (int32_t i = 0; i < 50; ++i)
    {
        in.Channel(0, 0)[size_t(i)] = float(i + 1);
        in.Channel(1, 0)[size_t(i)] = -float(i + 1);
        in.Channel(0, 1)[size_t(i)] = 1.0f;
    }
    plugin.RunChannelModeBlock(in.Get(), out.Get(), 50);
    for (int32_t i = 0; i < 50; ++i)
    {
        const float expected = i < 20 ? 0.0f : float(i - 19);
        ASSERT_FLOAT_EQ(out.Channel(0, 0)[size_t(i)], expected) << i;
        ASSERT_FLOAT_EQ(out.Channel(1, 0)[size_t(i)], -expected) << i;
        ASSERT_FLOAT_EQ(out.Channel(0, 1)[size_t(i)], 2.0f) << i;
    }
}

TEST(YAudioPluginOutputTest, SurroundMasksProcessTheEnabledChannelsAndPassTheOthersDelayedWithTheirGains)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> mask;
        int32_t latency;
    };
    const Case cases[] = {
        {"two channels off", {1, 0, 1, 0}, 10},
        // Every channel on: processed on the given arrays, as they come.
        {"every channel on", {1, 1, 1, 1}, 0},
    };
    const double gains[] = {1.0, 0.5, 2.0, 1.0};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        OutputPlugin plugin;
        plugin.mask = c.mask;
        plugin.gains.assign(std::begin(gains), std::end(gains));
        plugin.Configure(4, 1, 1, YAudioPlugin::kSurround, c.latency, c.latency);
        // The enabled channels alone are counted. Process touches only that many leading slots, so
        // with a channel off the prepared arrays must bring the enabled ones to the front; with
        // all on, the given arrays serve directly.
        ASSERT_EQ(plugin.GetChannelCount(), int32_t(std::count(c.mask.begin(), c.mask.end(), uint8_t(1))));
        Buffers in(1, 4, 32), out(1, 4, 32);
        for (int32_t channel = 0; channel < 4; ++channel)
            in.Fill(0, channel, float(channel + 1));
        plugin.RunChannelModeBlock(in.Get(), out.Get(), 32);
        const bool allOn = plugin.GetChannelCount() == 4;
        EXPECT_EQ(plugin.preparedInputs == in.Get(), allOn);
        EXPECT_EQ(plugin.preparedOutputs == out.Get(), allOn);
        for (int32_t channel = 0; channel < 4; ++channel)
        {
            // A processed channel is doubled; one that is off passes, delayed like the processing.
            const float level = float(channel + 1) * float(gains[channel]);
            for (int32_t i = 0; i < 32; ++i)
            {
                const float expected =
                    c.mask[size_t(channel)] != 0 ? 2.0f * level : (i < c.latency ? 0.0f : level);
                ASSERT_FLOAT_EQ(out.Channel(0, channel)[size_t(i)], expected) << channel << " " << i;
            }
        }
    }
}

TEST(YAudioPluginOutputTest, LimiterHoldsPeaksAtMinusAHundredthOfADecibelAndSurvivesNonFiniteSamples)
{
    OutputPlugin plugin;
    plugin.limiterOn = true;
    plugin.Configure(2, 1, 1, YAudioPlugin::kLeftRight, 0, 0);
    ASSERT_EQ(plugin.limiterStates.Count(), 2);
    Buffers out(1, 2, 480);
    for (int32_t i = 0; i < 480; ++i)
    {
        // This channel peaks at 0.99, under the ceiling of about 0.99426, and must come out bit
        // for bit unchanged although the other one is limited at the same time: the channels have
        // separate limiter states.
        out.Channel(0, 0)[size_t(i)] = float(0.99 * std::sin(2.0 * M_PI * 1000.0 * i / kRate));
        out.Channel(0, 1)[size_t(i)] = (i / 24) % 2 == 0 ? 1.0f : -1.0f;
    }
    const std::vector<float> sine = out.Channel(0, 0);
    plugin.ApplyOutputLimiter(out.Get(), 480);
    EXPECT_EQ(out.Channel(0, 0), sine);
    for (int32_t i = 0; i < 480; ++i)
        ASSERT_NEAR(std::fabs(out.Channel(0, 1)[size_t(i)]), 0.99426, 1e-5) << i;

    // An infinite or NaN sample leaves as silence and the limiter keeps working.
    {
        test::YRealtimeChecker checker;
        for (int32_t call = 0; call < 1000; ++call)
        {
            const int32_t n = BlockSize(call, 480);
            // The limiter's state feeds on its own past values, so one NaN let into it would spoil
            // later samples too. The last sample, a limited 2.0, shows that the state stayed
            // usable. The buffer is refilled per call because limiting happens in place.
            out.Channel(0, 0)[0] = call % 2 == 0 ? std::numeric_limits<float>::infinity()
                                                 : std::numeric_limits<float>::quiet_NaN();
            for (int32_t i = 1; i < n; ++i)
                out.Channel(0, 0)[size_t(i)] = 2.0f;
            plugin.ApplyOutputLimiter(out.Get(), n);
            ASSERT_EQ(out.Channel(0, 0)[0], 0.0f);
            // In a block of one sample the only sample is the non-finite one, so there is no
            // limited sample to check.
            if (n > 1)
            {
                ASSERT_NEAR(out.Channel(0, 0)[size_t(n - 1)], 0.99426f, 1e-5);
            }
        }
        EXPECT_REALTIME_CLEAN(checker);
    }
}

TEST(YAudioPluginOutputTest, LimiterWithOtherCoefficientsFollowsItsGeneralForm)
{
    OutputPlugin plugin;
    plugin.limiterOn = true;
    plugin.Configure(2, 1, 1, YAudioPlugin::kLeftRight, 0, 0);
    // Changed after Configure, because that runs SetupOutputLimiter.
    plugin.limiterCoefficients.inputWeight = 0.8;
    plugin.limiterCoefficients.powerWeight = 0.3;
    plugin.limiterCoefficients.attack = 0.5;
    plugin.limiterCoefficients.release = 0.99;
    plugin.limiterCoefficients.powerDecay = 0.9;
    Buffers out(1, 2, 300);
    for (int32_t i = 0; i < 300; ++i)
        out.Channel(0, 0)[size_t(i)] = float(1.6 * std::sin(0.05 * i) * std::sin(0.003 * i));
    std::vector<float> expected = out.Channel(0, 0);
    double power = 0.0, envelope = 0.0;
    for (float& x : expected)
    {
        // A reference limiter in double. From rest, a sample of 1 gives power 0.8 and root 0.894;
        // the attack of 0.5 lifts the envelope to 0.447, so the sample passes. After a following
        // zero, power is max(0.72, 0.24) = 0.72, and the envelope still rises, to about 0.648.
        power = std::max(power * 0.9, double(x) * x * 0.8 + power * 0.3);
        const double r = std::sqrt(power);
        envelope = r + (envelope - r) * (r > envelope ? 0.5 : 0.99);
        if (envelope >= 0.9942600727081299)
            x = float(x * (0.9942600727081299 / envelope));
    }
    plugin.ApplyOutputLimiter(out.Get(), 300);
    EXPECT_EQ(out.Channel(0, 0), expected);
}

TEST(YAudioPluginOutputTest, AuditionOfTheDifferenceOfAPluginThatChangesNothingIsSilence)
{
    for (const int32_t latency : {0, 10})
    {
        SCOPED_TRACE(latency);
        OutputPlugin plugin;
        plugin.auditionDifference = true;
        plugin.factor = 1.0f;
        plugin.Configure(2, 1, 1, YAudioPlugin::kLeftRight, latency, latency);
        // A delay line of the same latency stands in for a plug-in that delays its input.
        YDelayLine processing[2];
        processing[0].SetLength(latency);
        processing[1].SetLength(latency);
        Buffers in(1, 2, 64), out(1, 2, 64);
        for (int32_t block = 0; block < 3; ++block)
        {
            // The phase runs on from block to block, so the samples held in the delay lines matter
            // at the block borders. Input and output one sample out of step would leave a residue
            // of up to about 0.1 instead of exact zeros.
            for (int32_t i = 0; i < 64; ++i)
            {
                in.Channel(0, 0)[size_t(i)] = float(std::sin(0.1 * (block * 64 + i)));
                in.Channel(0, 1)[size_t(i)] = float(std::cos(0.1 * (block * 64 + i)));
            }
            for (int32_t c = 0; c < 2; ++c)
                processing[c].Process(in.Get()[c], out.Get()[c], 64);
            plugin.ProcessAuditionDifference(in.Get(), out.Get(), 64);
            for (int32_t c = 0; c < 2; ++c)
                for (float x : out.Channel(0, c))
                    ASSERT_EQ(x, 0.0f);
        }
    }
}

TEST(YAudioPluginOutputTest, GainCompensationOfAPluginWithoutInputsComparesWithAFixedPower)
{
    OutputPlugin plugin;
    plugin.agcOn = true;
    // Unweighted, the sine's power is exactly 0.5.
    plugin.gainCompensation.preFilter = false;
    plugin.Configure(2, 0, 1, YAudioPlugin::kLeftRight, 0, 0);
    Buffers out(1, 2, 480);
    double lastGain = 0.0;
    // After the two-second warm-up the 1 kHz sine of mean power 0.5 comes down towards 0.05.
    for (int32_t block = 0; block < 300; ++block)
    {
        for (int32_t c = 0; c < 2; ++c)
            for (int32_t i = 0; i < 480; ++i)
                out.Channel(0, c)[size_t(i)] = float(std::sin(2.0 * M_PI * 1000.0 * (block * 480 + i) / kRate));
        // Measuring precedes applying in each block. There is no input to measure, hence the null
        // array, and the output is held against the fixed power instead.
        plugin.MeasureGainCompensationInput(nullptr, 480);
        plugin.ApplyGainCompensation(out.Get(), 480);
        lastGain = double(out.Channel(0, 0)[120]) / std::sin(2.0 * M_PI * 1000.0 * (block * 480 + 120) / kRate);
    }
    // Powers compare as squares of amplitudes, so the gain is the root of their ratio, about
    // 0.316. The 300 blocks last three seconds, which leaves one after the warm-up.
    EXPECT_NEAR(lastGain, std::sqrt(0.05 / 0.5), 0.005);
}

TEST(YAudioPluginOutputTest, OutputClipAppliesOnlyWithAValidLevelAndMapsNaNToZero)
{
    OutputPlugin plugin;
    plugin.Configure(2, 1, 1, YAudioPlugin::kLeftRight, 0, 0);
    plugin.outputClipLevel = 0.5;
    Buffers out(1, 2, 4);
    const std::vector<float> samples = {2.0f, -3.0f, 0.25f, std::numeric_limits<float>::quiet_NaN()};
    std::copy(samples.begin(), samples.end(), out.Channel(0, 0).begin());
    // The level of 0.5 stays set throughout, so this flag bit alone decides whether clipping
    // applies: cleared, the level reads -1 and 2.0 passes unchanged.
    plugin.options.editorFlags[4] &= uint8_t(~0x20);
    EXPECT_EQ(plugin.GetOutputClipLevel(), -1.0);
    plugin.ClipOversampledOutput(out.Get(), 4);
    // Only one sample is compared, because the untouched buffer still holds a NaN, which is
    // unequal even to itself. In the clipped result the NaN has become 0, so whole vectors can be
    // compared.
    EXPECT_EQ(out.Channel(0, 0)[0], 2.0f);
    plugin.options.editorFlags[4] |= 0x20;
    plugin.ClipOversampledOutput(out.Get(), 4);
    EXPECT_EQ(out.Channel(0, 0), (std::vector<float>{0.5f, -0.5f, 0.25f, 0.0f}));
}

} // namespace
} // namespace corvale
