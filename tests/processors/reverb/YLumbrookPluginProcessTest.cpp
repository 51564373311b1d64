#include "processors/reverb/YLumbrookPlugin.h"
#include "processors/reverb/YEarlyReflectionRenderer.h"

#include "io/store/YStoreContext.h"
#include "io/xml/YXMLNode.h"

#include "processors/LumbrookProcessTestSupport.h"
#include "plugin/TestHost.h"
#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace corvale
{
namespace
{

using test::lumbrook::Record;
using test::lumbrook::RecordImpulse;
using test::lumbrook::RunInBlocks;
using test::lumbrook::SetNeutral;
using test::lumbrook::SetNeutralLate;
using test::lumbrook::Signal;
using test::modules::SetValue;

// A reverb whose block process is called directly, with every generator off and a neutral output
// chain (fully wet, no predelay, gain 0 dB, volume 1) until a test turns something on.
struct Reverb
{
    // At the processing rate of a plug-in not yet set up by a host, 44.1 kHz.
    explicit Reverb(int32_t channels = 2) : plugin(std::make_unique<YLumbrookPlugin>(Record()))
    {
        YLumbrookPlugin& r = *plugin;
        r.SetChannelCount(channels);
        SetNeutral(r);
        SetValue(r.earlyLate, 0.0);
        r.mid.Write(false);
        r.side.Write(false);
        r.swapLeftRight.Write(false);
        r.invert.Write(false);
        r.parallel.Write(false);
        r.gainCompensation.Write(false);
        r.SetupProcessing();
    }

    // Early generator g in "Direct" mode with one tap of the level after delay samples, neutral
    // stages, volume 1, input and output amounts of a plain serial chain.
    void DirectTap(int32_t g, int32_t delay, double level)
    {
        YReverbEarlyGenerator& e = plugin->earlyGenerators[g];
        e.early.Write(true);
        e.mode.property.Write(0);
        SetValue(e.complexity, 1.0);
        SetValue(e.length, 0.01);
        SetValue(e.decay, 0.0);
        SetValue(e.deform, 0.0);
        for (int32_t s = 0; s < 2; ++s)
        {
            SetValue(e.Time(s, 0), delay / (0.01 * plugin->GetProcessingSampleRate()));
            SetValue(e.Level(s, 0), level);
        }
        SetValue(e.volume, 1.0);
        SetValue(e.panorama, 0.0);
        SetValue(e.widening, 0.0);
        SetValue(e.predelay, 0.0);
        SetValue(e.cross, 0.0);
        SetValue(e.input, 0.0);
        SetValue(e.output, 2.0);
        e.invert.Write(false);
        e.monophonic.Write(false);
        e.modulationSwitch.Write(false);
        e.highPass.Write(false);
        e.lowPass.Write(false);
    }

    // Runs the input through blocks of n; answers the output.
    std::vector<Signal> Run(const std::vector<Signal>& input, int32_t n) { return RunInBlocks(*plugin, input, n); }

    std::unique_ptr<YLumbrookPlugin> plugin;
};

Signal Impulse(int32_t total, float value = 1.0f, int32_t at = 0)
{
    Signal s(total, 0.0f);
    s[at] = value;
    return s;
}

// With every generator off the reverb is silent up to the dry/wet mix, which leaves
// cos(v pi/2) of the input as received.
TEST(YLumbrookPluginProcessTest, EveryGeneratorOffLeavesTheDryShare)
{
    for (double v : {1.0, 0.5, 0.0})
    {
        Reverb reverb;
        SetValue(reverb.plugin->dryWet, v);
        Signal left(300), right(300);
        for (int32_t k = 0; k < 300; ++k)
        {
            left[k] = std::sin(0.1 * k);
            right[k] = 0.5f * std::cos(0.07 * k);
        }
        const auto out = reverb.Run({left, right}, 128);
        const float dry = float(std::cos(v * 1.5707963267948966));
        for (int32_t k = 0; k < 300; ++k)
        {
            ASSERT_NEAR(out[0][k], dry * left[k], 1e-6) << v << " " << k;
            ASSERT_NEAR(out[1][k], dry * right[k], 1e-6) << v << " " << k;
        }
    }
}

// Three early generators added in parallel: with compensation the sum is scaled by sqrt(1/3);
// serially the later ones blend into the outputs through their output amount.
TEST(YLumbrookPluginProcessTest, TopologyAndCompensation)
{
    const struct
    {
        bool parallel;
        bool compensation;
        double output;
        float expected[3];
    } cases[] = {
        {true, false, 2.0, {1.0f, -1.0f, 1.0f}},
        {true, true, 2.0, {0.57735026f, -0.57735026f, 0.57735026f}},
        // Serial, output 2: each generator replaces the outputs, so only the last is heard.
        {false, false, 2.0, {0.0f, 0.0f, 1.0f}},
        // Serial, output 1: each blend adds the generator to the outputs, scaled by 0.70710677
        // with compensation.
        {false, false, 1.0, {1.0f, -1.0f, 1.0f}},
        {false, true, 1.0, {0.70710677f * 0.70710677f, -0.70710677f * 0.70710677f, 0.70710677f}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.parallel << c.compensation << " " << c.output);
        Reverb reverb;
        reverb.plugin->parallel.Write(c.parallel);
        reverb.plugin->gainCompensation.Write(c.compensation);
        reverb.DirectTap(0, 10, 0.5);
        reverb.DirectTap(1, 20, -0.8);
        reverb.DirectTap(2, 30, 0.3);
        for (int32_t g = 1; g < 3; ++g)
            SetValue(reverb.plugin->earlyGenerators[g].output, c.output);
        const auto out = reverb.Run({Impulse(256), Impulse(256)}, 256);
        for (int32_t c2 = 0; c2 < 2; ++c2)
            for (int32_t i = 0; i < 3; ++i)
                EXPECT_NEAR(out[c2][10 * (i + 1)], c.expected[i], 1e-6) << i;
    }
}

// Early/late at 1 makes the early gain cos(pi/2) in single precision: serially, the early
// generators' sum is scaled by it at the end when no late generator outside "Early" ran.
TEST(YLumbrookPluginProcessTest, EarlyLateRemovesTheEarlySignal)
{
    Reverb reverb;
    SetValue(reverb.plugin->earlyLate, 1.0);
    reverb.DirectTap(0, 10, 1.0);
    const auto out = reverb.Run({Impulse(64), Impulse(64)}, 64);
    EXPECT_FLOAT_EQ(out[0][10], std::cos(1.5707964f));
    EXPECT_NEAR(out[0][10], -4.371139e-08f, 1e-12);
}

// A node whose output is far outside the clamp, with a NaN in it.
class LoudNode final : public YAlgorithmNode
{
public:
    void ProcessChannel(int32_t channel, const float* input, float* output, int32_t count) noexcept override
    {
        (void)channel;
        (void)input;
        for (int32_t k = 0; k < count; ++k)
            output[k] = k % 3 == 0 ? 1000.0f : (k % 3 == 1 ? -1000.0f : std::numeric_limits<float>::quiet_NaN());
    }
};

TEST(YLumbrookPluginProcessTest, ALateTreeIsHeldToPlusMinus100AndNaNBecomesSilence)
{
    Reverb reverb;
    SetValue(reverb.plugin->earlyLate, 1.0);
    YReverbLateGenerator& late = reverb.plugin->lateGenerators[0];
    late.algorithm->root = std::make_unique<LoudNode>();
    late.head.active = 1;
    SetNeutralLate(late);
    const auto out = reverb.Run({Signal(30), Signal(30)}, 30);
    for (int32_t k = 0; k < 30; ++k)
        ASSERT_EQ(out[1][k], k % 3 == 0 ? 100.0f : (k % 3 == 1 ? -100.0f : 0.0f)) << k;
}

// Every "Invert" switch the block reads turns its signal over, whichever way it is set: written,
// by the host's normalized value, or from a stored state; the global one, each early generator's
// (that generator alone on) and two late generators' (a loud tree each, the other generators off).
TEST(YLumbrookPluginProcessTest, EachInvertSwitchTurnsItsSignalOverHoweverItIsSet)
{
    struct Case
    {
        const char* name;
        std::function<void(Reverb&)> prepare;
        std::function<YOnOffParameter&(YLumbrookPlugin&)> invert;
    };
    std::vector<Case> cases = {
        {"global", [](Reverb& r) { r.DirectTap(0, 1, 1.0); }, [](YLumbrookPlugin& p) -> YOnOffParameter& {
             return p.invert;
         }}};
    for (int32_t g = 0; g < YLumbrookPlugin::kEarlyGeneratorCount; ++g)
        cases.push_back({"early generator", [g](Reverb& r) { r.DirectTap(g, 1 + g, 0.5); },
                         [g](YLumbrookPlugin& p) -> YOnOffParameter& {
                             return p.earlyGenerators[g].invert;
                         }});
    for (const int32_t g : {0, YLumbrookPlugin::kLateGeneratorCount - 1})
        cases.push_back({"late generator",
                         [g](Reverb& r) {
                             SetValue(r.plugin->earlyLate, 1.0);
                             YReverbLateGenerator& late = r.plugin->lateGenerators[g];
                             late.algorithm->root = std::make_unique<LoudNode>();
                             late.head.active = 1;
                             SetNeutralLate(late);
                         },
                         [g](YLumbrookPlugin& p) -> YOnOffParameter& { return p.lateGenerators[g].invert; }});
    const auto setters = std::array<std::function<void(YOnOffParameter&)>, 3>{
        [](YOnOffParameter& s) { s.Write(true); },
        [](YOnOffParameter& s) { EXPECT_TRUE(s.SetNormalizedValue(1.0)); },
        [](YOnOffParameter& s) {
            YXMLNode element("PluginSettings");
            element.SetAttribute(YHashedName(YString("Invert")), YVariant(1.0));
            YStoreContext loading(YStoreContext::kNewFormat, &element);
            s.StoreValue(loading, YString("Invert"), false);
        }};
    for (size_t k = 0; k < cases.size(); ++k)
    {
        const Case& c = cases[k];
        SCOPED_TRACE(testing::Message() << c.name << " " << k);
        Reverb upright;
        c.prepare(upright);
        const auto expected = upright.Run({Impulse(64), Impulse(64, -0.5f)}, 64);
        float energy = 0.0f;
        for (const Signal& channel : expected)
            for (float v : channel)
                energy += v * v;
        ASSERT_GT(energy, 0.0f);
        for (size_t way = 0; way < setters.size(); ++way)
        {
            SCOPED_TRACE(way);
            Reverb inverted;
            c.prepare(inverted);
            YOnOffParameter& invert = c.invert(*inverted.plugin);
            setters[way](invert);
            ASSERT_TRUE(invert.IsOn());
            const auto out = inverted.Run({Impulse(64), Impulse(64, -0.5f)}, 64);
            for (int32_t channel = 0; channel < 2; ++channel)
                for (int32_t i = 0; i < 64; ++i)
                    ASSERT_EQ(out[size_t(channel)][size_t(i)], -expected[size_t(channel)][size_t(i)])
                        << channel << " " << i;
        }
    }
}

// The global chain after the generators: right delay either way (10 ms at 44.1 kHz), swap, mid before side.
TEST(YLumbrookPluginProcessTest, RightDelaySwapMidAndSide)
{
    const struct
    {
        double rightDelay;
        bool swap;
        bool mid;
        bool side;
        int32_t leftAt;
        float left;
        int32_t rightAt;
        float right;
    } cases[] = {
        {-0.01, false, false, false, 442, 1.0f, 1, -0.5f},
        {0.01, false, false, false, 1, 1.0f, 442, -0.5f},
        {0.0, true, false, false, 1, -0.5f, 1, 1.0f},
        {0.0, false, true, true, 1, 0.25f, 1, 0.25f},
        {0.0, false, false, true, 1, 0.75f, 1, 0.75f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.rightDelay << c.swap << c.mid << c.side);
        Reverb reverb;
        SetValue(reverb.plugin->rightDelay, c.rightDelay);
        reverb.plugin->swapLeftRight.Write(c.swap);
        reverb.plugin->mid.Write(c.mid);
        reverb.plugin->side.Write(c.side);
        reverb.DirectTap(0, 1, 1.0);
        const auto out = reverb.Run({Impulse(1024), Impulse(1024, -0.5f)}, 512);
        EXPECT_FLOAT_EQ(out[0][c.leftAt], c.left);
        EXPECT_FLOAT_EQ(out[1][c.rightAt], c.right);
        float energy = 0.0f;
        for (int32_t c2 = 0; c2 < 2; ++c2)
            for (float v : out[c2])
                energy += v * v;
        EXPECT_FLOAT_EQ(energy, c.left * c.left + c.right * c.right);
    }
}

// With one channel the stereo steps do nothing; the generators still run.
TEST(YLumbrookPluginProcessTest, OneChannel)
{
    Reverb reverb(1);
    SetValue(reverb.plugin->rightDelay, 0.01);
    reverb.plugin->mid.Write(true);
    SetValue(reverb.plugin->panorama, 1.0);
    reverb.DirectTap(0, 5, -0.4);
    const auto out = reverb.Run({Impulse(64)}, 64);
    EXPECT_FLOAT_EQ(out[0][5], -1.0f);
}

// Calls longer than the scratch run in pieces of 1,024 with the same result.
TEST(YLumbrookPluginProcessTest, LongCallsRunInPieces)
{
    Reverb whole, pieces;
    whole.DirectTap(0, 400, 0.7);
    pieces.DirectTap(0, 400, 0.7);
    Signal noise(3000);
    for (int32_t k = 0; k < 3000; ++k)
        noise[k] = float(std::sin(0.37 * k) * std::cos(0.011 * k));
    EXPECT_EQ(whole.Run({noise, noise}, 3000), pieces.Run({noise, noise}, 1024));
}

// Every predelay line of the reverb with room for the longest predelay (1 s), as if reserved at
// the set-up.
void ReserveLongestPredelays(YLumbrookPlugin& reverb)
{
    const int32_t longest = int32_t(reverb.GetProcessingSampleRate()) + 1;
    for (YChannelDelay& line : reverb.predelayLines)
        line.Reserve(longest);
    for (YReverbEarlyGenerator& generator : reverb.earlyGenerators)
        for (YChannelDelay& line : generator.head.predelays)
            line.Reserve(longest);
    for (YReverbLateGenerator& generator : reverb.lateGenerators)
        for (YChannelDelay& line : generator.head.predelays)
            line.Reserve(longest);
}

// Predelay lines are sized for the times set now. Moved beyond that in real time they take spare
// rings on the audio thread (allocating nothing), offline they grow inside the block; either way
// the output equals, bit for bit, a reverb whose lines had room for the longest time from the start.
TEST(YLumbrookPluginProcessTest, PredelaysMovedPastTheirRoomSoundAsWithTheRoomFromTheStart)
{
    constexpr int32_t kBlock = 64;
    constexpr int32_t kBlocksPerTime = 24;
    // Global and generator predelays in seconds, a stretch of blocks each: jumps across several
    // ring sizes, back to none, and to the longest time.
    const double times[][2] = {{0.02, 0.03}, {0.5, 0.2}, {0.9, 0.04}, {0.1, 0.7},
                               {0.0, 0.0},   {1.0, 1.0}, {0.3, 0.6}};
    Signal noise(size_t(kBlock * kBlocksPerTime), 0.0f);
    for (size_t k = 0; k < noise.size(); ++k)
        noise[k] = float(std::sin(0.37 * double(k)) * std::cos(0.011 * double(k)));
    for (const bool offline : {false, true})
    {
        SCOPED_TRACE(offline ? "offline" : "real time");
        Reverb sized, roomy;
        for (Reverb* reverb : {&sized, &roomy})
        {
            reverb->DirectTap(0, 40, 0.5);
            reverb->plugin->SetRenderingOffline(offline);
            reverb->plugin->SetupProcessing();
        }
        ReserveLongestPredelays(*roomy.plugin);
        EXPECT_LT(sized.plugin->predelayLines[0].GetCapacity(), roomy.plugin->predelayLines[0].GetCapacity());
        for (const auto& time : times)
        {
            SCOPED_TRACE(time[0]);
            for (Reverb* reverb : {&sized, &roomy})
            {
                SetValue(reverb->plugin->predelay, time[0]);
                SetValue(reverb->plugin->earlyGenerators[0].predelay, time[1]);
            }
            const std::vector<Signal> expected = roomy.Run({noise, noise}, kBlock);
            std::vector<Signal> output(2, Signal(noise.size(), 0.0f));
            {
                Signal left = noise;
                Signal right = noise;
                test::YRealtimeChecker checker;
                for (size_t done = 0; done < noise.size(); done += kBlock)
                {
                    float* inputs[2] = {left.data() + done, right.data() + done};
                    float* outputs[2] = {output[0].data() + done, output[1].data() + done};
                    sized.plugin->ProcessBasicPlugin(inputs, outputs, kBlock);
                }
                if (!offline)
                {
                    EXPECT_REALTIME_CLEAN(checker);
                }
            }
            ASSERT_EQ(output, expected);
        }
        EXPECT_EQ(sized.plugin->predelayLines[0].GetLength(), roomy.plugin->predelayLines[0].GetLength());
    }
}

// A set-up again after play (a resume) leaves the reverb as a fresh set-up leaves it: in every
// early mode, with the right-channel delay on, the blocks after it equal, bit for bit, those of
// a reverb set up without play, and allocate nothing; the early lines kept their storage.
TEST(YLumbrookPluginProcessTest, ASetUpAfterPlaySoundsAsAFreshOneAndKeepsTheEarlyLines)
{
    Signal noise(2048, 0.0f);
    for (size_t k = 0; k < noise.size(); ++k)
        noise[k] = float(std::sin(0.37 * double(k)) * std::cos(0.011 * double(k)));
    const Signal later(noise.rbegin(), noise.rend());
    for (int32_t mode = YEarlyReflectionRenderer::kDirect; mode <= YEarlyReflectionRenderer::kRinger; ++mode)
    {
        SCOPED_TRACE(mode);
        Reverb played, fresh;
        for (Reverb* reverb : {&played, &fresh})
        {
            reverb->DirectTap(0, 40, 0.5);
            reverb->plugin->earlyGenerators[0].mode.property.Write(mode);
            SetValue(reverb->plugin->rightDelay, 0.004);
            reverb->plugin->SetupProcessing();
        }
        played.Run({noise, noise}, 64);
        const YReverbEarlyGenerator& early = played.plugin->earlyGenerators[0];
        const auto line = [&]() {
            return mode == YEarlyReflectionRenderer::kDirect ? early.directRings[0].ring.GetData()
                                                             : early.tapLines[0][0].GetData();
        };
        const float* storage = line();
        ASSERT_NE(storage, nullptr);
        played.plugin->SetupProcessing();
        EXPECT_EQ(line(), storage);
        std::vector<Signal> heard(2, Signal(noise.size(), 0.0f));
        {
            Signal left = later;
            Signal right = noise;
            test::YRealtimeChecker checker;
            for (size_t done = 0; done < noise.size(); done += 64)
            {
                float* inputs[2] = {left.data() + done, right.data() + done};
                float* outputs[2] = {heard[0].data() + done, heard[1].data() + done};
                played.plugin->ProcessBasicPlugin(inputs, outputs, 64);
            }
            EXPECT_REALTIME_CLEAN(checker);
        }
        ASSERT_EQ(heard, fresh.Run({later, noise}, 64));
    }
}

// An early generator's mode written between blocks (what a host's change, an edit or a preset
// writes: the mode asks for no set-up). In real time the blocks allocate nothing: the new mode's
// lines are made on the task scheduler, the mode in place sounds until they are there, and from
// the block that takes them on the reverb sounds, bit for bit, as one set up in the new mode and
// fed from that block on. Offline the block of the change takes it.
TEST(YLumbrookPluginProcessTest, AnEarlyModeMovedBetweenBlocksTakesLinesMadeOffTheAudioThread)
{
    constexpr int32_t kBlock = 64;
    constexpr int32_t kBlocks = 10;
    const int32_t modes[] = {2, 0, 1, 6, 3, 5, 4, 0, 4};
    const auto shape = [](Reverb& reverb, int32_t mode, bool offline) {
        reverb.DirectTap(0, 40, 0.5);
        YReverbEarlyGenerator& early = reverb.plugin->earlyGenerators[0];
        SetValue(early.complexity, 3.0);
        for (int32_t s = 0; s < 2; ++s)
            for (int32_t i = 1; i < 3; ++i)
            {
                SetValue(early.Time(s, i), 0.3 * i + 0.1 * s);
                SetValue(early.Level(s, i), i == 1 ? -0.6 : 0.7);
            }
        early.mode.property.Write(mode);
        reverb.plugin->SetRenderingOffline(offline);
        reverb.plugin->SetupProcessing();
    };
    for (const bool offline : {false, true})
    {
        SCOPED_TRACE(offline ? "offline" : "real time");
        Reverb played;
        shape(played, 0, offline);
        YReverbEarlyGenerator& early = played.plugin->earlyGenerators[0];
        int32_t stretch = 0;
        for (const int32_t mode : modes)
        {
            SCOPED_TRACE(mode);
            Signal left(size_t(kBlock * kBlocks)), right(left.size());
            for (size_t k = 0; k < left.size(); ++k)
            {
                left[k] = float(std::sin(0.37 * double(k + 7 * stretch)) * std::cos(0.011 * double(k)));
                right[k] = float(std::cos(0.23 * double(k)) * std::sin(0.017 * double(k + stretch)));
            }
            ++stretch;
            early.mode.property.Write(mode);
            const int32_t before = early.lastMode;
            std::vector<Signal> output(2, Signal(left.size(), 0.0f));
            int32_t taken = -1;
            {
                Signal l = left, r = right;
                test::YRealtimeChecker checker;
                for (int32_t b = 0; b < kBlocks; ++b)
                {
                    float* inputs[2] = {l.data() + b * kBlock, r.data() + b * kBlock};
                    float* outputs[2] = {output[0].data() + b * kBlock, output[1].data() + b * kBlock};
                    played.plugin->ProcessBasicPlugin(inputs, outputs, kBlock);
                    test::YRealtimeChecker::YPause pause;
                    if (taken < 0 && early.lastMode == mode)
                    {
                        taken = b;
                    }
                    else if (taken < 0)
                    {
                        EXPECT_EQ(early.lastMode, before) << b;
                    }
                    early.modeLines.WaitForBuild();
                }
                if (!offline)
                {
                    EXPECT_REALTIME_CLEAN(checker);
                }
            }
            // Planned in the block of the change, taken by the next (or already by the first when
            // the build was quick).
            if (offline)
                ASSERT_EQ(taken, 0);
            else
                ASSERT_TRUE(taken == 0 || taken == 1) << taken;
            Reverb fresh;
            shape(fresh, mode, offline);
            const Signal tailLeft(left.begin() + taken * kBlock, left.end());
            const Signal tailRight(right.begin() + taken * kBlock, right.end());
            const std::vector<Signal> expected = fresh.Run({tailLeft, tailRight}, kBlock);
            for (int32_t c = 0; c < 2; ++c)
                ASSERT_EQ(Signal(output[size_t(c)].begin() + taken * kBlock, output[size_t(c)].end()),
                          expected[size_t(c)])
                    << c;
        }
    }
}

// Through the host: the early mode automated on the audio thread between blocks, through every
// mode and back, allocates nothing in the blocks, and each mode is heard once its lines are made.
TEST(YLumbrookPluginProcessTest, AnEarlyModeAutomatedByTheHostRunsRealtimeClean)
{
    constexpr int32_t kBlock = 256;
    constexpr int32_t kBlocksPerMode = 3;
    const int32_t modes[] = {2, 0, 1, 6, 3, 5, 4, 0, 5};
    auto* plugin = new YLumbrookPlugin(Record());
    test::HostDriver driver(plugin);
    YReverbEarlyGenerator& early = plugin->earlyGenerators[0];
    early.early.Write(true);
    early.mode.property.Write(0);
    SetValue(early.complexity, 12.0);
    SetValue(early.length, 0.2);
    driver.Configure(48000.0, 2, kBlock);
    const int32_t index = plugin->GetParameterIndex(&early.mode);
    ASSERT_GE(index, 0);
    for (int32_t c = 0; c < 2; ++c)
        for (int32_t i = 0; i < kBlock; ++i)
            driver.Input(c)[i] = float(std::sin(0.01 * (i + 1) * (c + 1)));
    constexpr int32_t kModes = int32_t(std::size(modes));
    const int32_t warmUp = 2;
    std::vector<int32_t> sizes(size_t(warmUp + kModes * kBlocksPerMode), kBlock);
    bool heard = true;
    bool finite = true;
    driver.RunBlocks(
        sizes, warmUp,
        [&](int32_t block, test::HostDriver& d) {
            const int32_t step = block - warmUp;
            if (step >= 0 && step % kBlocksPerMode == 0)
                d.Automate(0, index, early.mode.property.PositionOf(modes[step / kBlocksPerMode]));
        },
        [&](int32_t block, test::HostDriver& d) {
            for (int32_t c = 0; c < 2; ++c)
                for (int32_t i = 0; i < kBlock; ++i)
                    finite = finite && std::isfinite(d.Output(c)[i]);
            const int32_t step = block - warmUp;
            // The block of the change plans the lines, the one after it takes them at the latest.
            if (step >= 0 && step % kBlocksPerMode == 1)
                heard = heard && early.lastMode == modes[step / kBlocksPerMode];
            test::YRealtimeChecker::YPause pause;
            early.modeLines.WaitForBuild();
        });
    EXPECT_TRUE(driver.realtimeClean) << driver.realtimeReport;
    EXPECT_TRUE(heard);
    EXPECT_TRUE(finite);
}

// Through the host: the early "Length" automated to its longest, the "Complexity" raised to all
// 64 taps and a tap time moved to the end, each on the audio thread between blocks, allocate
// nothing in the blocks and let no NaN out, in "Direct", a parallel and a coupled mode; once the
// storage made off the audio thread came, every line in use has the length its taps ask for. The
// storage comes between the blocks, or races them (the blocks then run on with what the lines
// have), and in the last blocks it is let come between them.
TEST(YLumbrookPluginProcessTest, EarlyLinesGrownByTheHostRunRealtimeCleanAndReachTheirLengths)
{
    constexpr int32_t kBlock = 256;
    constexpr double kRate = 48000.0;
    constexpr int32_t kLastBlocks = 4;
    const int32_t modes[] = {YEarlyReflectionRenderer::kDirect, YEarlyReflectionRenderer::kRoom,
                             YEarlyReflectionRenderer::kReverb2};
    for (int32_t run = 0; run < 2 * int32_t(std::size(modes)); ++run)
    {
        const bool racing = run >= int32_t(std::size(modes));
        const int32_t mode = modes[run % int32_t(std::size(modes))];
        SCOPED_TRACE(testing::Message() << "mode " << mode << (racing ? ", racing" : ""));
        auto* plugin = new YLumbrookPlugin(Record());
        test::HostDriver driver(plugin);
        YReverbEarlyGenerator& early = plugin->earlyGenerators[0];
        early.early.Write(true);
        early.mode.property.Write(mode);
        SetValue(early.complexity, 8.0);
        SetValue(early.length, 0.05);
        driver.Configure(kRate, 2, kBlock);
        // Each move to the top of its range, one every third block: the length and the complexity
        // through the host, the taps (not in the host's table) as the taps graph writes them.
        const int32_t length = plugin->GetParameterIndex(&early.length);
        const int32_t complexity = plugin->GetParameterIndex(&early.complexity);
        ASSERT_GE(length, 0);
        ASSERT_GE(complexity, 0);
        const std::function<void(test::HostDriver&)> moves[] = {
            [&](test::HostDriver& d) { d.Automate(0, length, 1.0); },
            [&](test::HostDriver& d) { d.Automate(0, complexity, 1.0); },
            [&](test::HostDriver&) {
                test::YRealtimeChecker::YPause pause;
                for (int32_t s = 0; s < 2; ++s)
                    SetValue(early.Time(s, 3), 1.0);
            },
        };
        for (int32_t c = 0; c < 2; ++c)
            for (int32_t i = 0; i < kBlock; ++i)
                driver.Input(c)[i] = float(std::sin(0.01 * (i + 1) * (c + 1)));
        const int32_t warmUp = 2;
        const int32_t movingBlocks = warmUp + 3 * int32_t(std::size(moves));
        std::vector<int32_t> sizes(size_t(movingBlocks + kLastBlocks), kBlock);
        bool finite = true;
        driver.RunBlocks(
            sizes, warmUp,
            [&](int32_t block, test::HostDriver& d) {
                const int32_t step = block - warmUp;
                if (step >= 0 && step % 3 == 0 && step / 3 < int32_t(std::size(moves)))
                    moves[step / 3](d);
            },
            [&](int32_t block, test::HostDriver& d) {
                for (int32_t c = 0; c < 2; ++c)
                    for (int32_t i = 0; i < kBlock; ++i)
                        finite = finite && std::isfinite(d.Output(c)[i]);
                if (racing && block < movingBlocks)
                    return;
                test::YRealtimeChecker::YPause pause;
                early.modeLines.WaitForBuild();
                early.lineGrowth.WaitForBuild();
            });
        EXPECT_TRUE(driver.realtimeClean) << driver.realtimeReport;
        EXPECT_TRUE(finite);
        ASSERT_EQ(early.length.GetAppliedValue(), 1.0);
        ASSERT_EQ(early.complexity.GetAppliedValue(), 64.0);
        for (int32_t c = 0; c < 2; ++c)
        {
            if (mode == YEarlyReflectionRenderer::kDirect)
            {
                EXPECT_EQ(early.directRings[c].ring.GetLength(),
                          YEarlyReflectionRenderer::DirectRingLength(1.0, kRate));
                continue;
            }
            YEarlyReflectionRenderer::YTaps taps;
            YEarlyReflectionRenderer::ComputeTaps(early, c, kRate, taps);
            ASSERT_EQ(taps.count, 64);
            EXPECT_EQ(taps.delays[3], 48000);
            for (int32_t i = 0; i < taps.count; ++i)
                ASSERT_EQ(early.tapLines[i][c].GetLength(), taps.delays[i]) << c << " " << i;
        }
    }
}

// Through the host, steady blocks keep the taps computed once until something they depend on is
// written. Each way one comes between two blocks (a tap as the taps graph writes it, the taps of
// a loaded preset or state, the host automating "Length", "Complexity" or "Mode")
// is heard from the next block on exactly as when the taps are computed afresh every block, and
// the blocks allocate nothing.
TEST(YLumbrookPluginProcessTest, EarlyTapsWrittenBetweenSteadyBlocksAreHeardInTheNextBlock)
{
    constexpr int32_t kBlock = 64;
    constexpr int32_t kBlocks = 10;
    constexpr int32_t kWriteBlock = 5;
    using Renderer = YEarlyReflectionRenderer;
    const auto shape = [](YReverbEarlyGenerator& early, int32_t mode) {
        early.early.Write(true);
        early.mode.property.Write(mode);
        SetValue(early.complexity, 4.5);
        SetValue(early.length, 0.02);
        for (int32_t s = 0; s < 2; ++s)
            for (int32_t i = 0; i < 5; ++i)
            {
                SetValue(early.Time(s, i), 0.15 * (i + 1) + 0.05 * s);
                SetValue(early.Level(s, i), i % 2 == 0 ? 0.8 - 0.1 * i : -0.5);
            }
    };
    // The taps a preset or a stored state carries: the same section with two taps moved.
    YXMLNode preset("ERTaps0");
    {
        auto source = std::make_unique<YLumbrookPlugin>(Record());
        YReverbEarlyGenerator& early = source->earlyGenerators[0];
        shape(early, Renderer::kRoom);
        SetValue(early.Time(0, 1), 0.9);
        SetValue(early.Level(1, 3), 0.35);
        YStoreContext storing(YStoreContext::kStoring, &preset);
        early.StoreTaps(storing);
    }
    // The host's indices of the generator's "Length", "Complexity" and "Mode", found before the
    // blocks (the search takes the table's lock).
    struct Indices
    {
        int32_t length = -1;
        int32_t complexity = -1;
        int32_t mode = -1;
    };
    using Write = std::function<void(YLumbrookPlugin&, YReverbEarlyGenerator&, test::HostDriver&, const Indices&)>;
    // A tap moved as the taps graph writes it: the value set, then announced as an edit.
    const auto graphWrite = [](YPropertyParameter& parameter, double normalized) {
        test::YRealtimeChecker::YPause pause;
        parameter.SetNormalizedValue(normalized);
        parameter.NotifyValueChanged(true, false, true);
    };
    const struct
    {
        const char* name;
        int32_t mode;
        Write write;
    } writes[] = {
        {"tap time as the taps graph writes it", Renderer::kDirect,
         [&](YLumbrookPlugin&, YReverbEarlyGenerator& early, test::HostDriver&, const Indices&) {
             graphWrite(early.Time(0, 2), 0.7);
         }},
        {"tap level as the taps graph writes it", Renderer::kRoom,
         [&](YLumbrookPlugin&, YReverbEarlyGenerator& early, test::HostDriver&, const Indices&) {
             graphWrite(early.Level(1, 1), 0.9);
         }},
        {"taps of a loaded preset", Renderer::kRoom,
         [&](YLumbrookPlugin&, YReverbEarlyGenerator& early, test::HostDriver&, const Indices&) {
             test::YRealtimeChecker::YPause pause;
             YStoreContext loading(0, &preset);
             early.StoreTaps(loading);
         }},
        {"Length automated", Renderer::kDirect,
         [](YLumbrookPlugin&, YReverbEarlyGenerator&, test::HostDriver& d, const Indices& indices) {
             d.Automate(0, indices.length, 0.01);
         }},
        {"Complexity automated", Renderer::kReverb2,
         [](YLumbrookPlugin&, YReverbEarlyGenerator&, test::HostDriver& d, const Indices& indices) {
             d.Automate(0, indices.complexity, 0.02);
         }},
        {"Mode automated", Renderer::kDirect,
         [](YLumbrookPlugin&, YReverbEarlyGenerator& early, test::HostDriver& d, const Indices& indices) {
             d.Automate(0, indices.mode, early.mode.property.PositionOf(Renderer::kRinger));
         }},
    };
    // Runs the blocks with the write before block kWriteBlock (none: without it); afresh computes
    // the taps in every block. Answers both channels' output.
    const auto run = [&](int32_t mode, const Write* write, bool afresh) {
        auto* plugin = new YLumbrookPlugin(Record());
        test::HostDriver driver(plugin);
        YReverbEarlyGenerator& early = plugin->earlyGenerators[0];
        shape(early, mode);
        driver.Configure(48000.0, 2, kBlock);
        const Indices indices{plugin->GetParameterIndex(&early.length), plugin->GetParameterIndex(&early.complexity),
                              plugin->GetParameterIndex(&early.mode)};
        EXPECT_TRUE(indices.length >= 0 && indices.complexity >= 0 && indices.mode >= 0);
        std::vector<Signal> output(2, Signal(size_t(kBlock * kBlocks)));
        driver.RunBlocks(
            std::vector<int32_t>(size_t(kBlocks), kBlock), 1,
            [&](int32_t block, test::HostDriver& d) {
                for (int32_t c = 0; c < 2; ++c)
                    for (int32_t i = 0; i < kBlock; ++i)
                        d.Input(c)[i] = float(std::sin(0.05 * (block * kBlock + i + 1) * (c + 2)));
                if (write != nullptr && block == kWriteBlock)
                    (*write)(*plugin, early, d, indices);
                if (afresh)
                    for (auto& cache : early.tapCache)
                        cache.valid = false;
            },
            [&](int32_t block, test::HostDriver& d) {
                for (int32_t c = 0; c < 2; ++c)
                    std::copy(d.Output(c), d.Output(c) + kBlock, output[size_t(c)].begin() + block * kBlock);
                test::YRealtimeChecker::YPause pause;
                early.modeLines.WaitForBuild();
                early.lineGrowth.WaitForBuild();
            });
        EXPECT_TRUE(driver.realtimeClean) << driver.realtimeReport;
        return output;
    };
    for (const auto& w : writes)
    {
        SCOPED_TRACE(w.name);
        const std::vector<Signal> played = run(w.mode, &w.write, false);
        const std::vector<Signal> afresh = run(w.mode, &w.write, true);
        const std::vector<Signal> unwritten = run(w.mode, nullptr, false);
        EXPECT_TRUE(played == afresh);
        // Nothing differs before the write, and the write is heard from the block after it on.
        const auto split = [](const std::vector<Signal>& out, bool before) {
            std::vector<Signal> part;
            for (const Signal& s : out)
                part.push_back(before ? Signal(s.begin(), s.begin() + kWriteBlock * kBlock)
                                      : Signal(s.begin() + kWriteBlock * kBlock, s.end()));
            return part;
        };
        EXPECT_TRUE(split(played, true) == split(unwritten, true));
        EXPECT_TRUE(split(played, false) != split(unwritten, false));
    }
}

// Through the host: an impulse into a reverb with one early generator of comb taps (the parameter
// definitions' defaults aside) gives a finite, decaying stereo tail; a long silence after it has
// no NaN and no subnormal number; blocks allocate nothing from the first one after the set-up on.
TEST(YLumbrookPluginProcessTest, ImpulseGivesAFiniteDecayingStereoTail)
{
    constexpr int32_t kBlock = 512;
    constexpr int32_t kBlocks = 48000 * 12 / kBlock;
    auto* plugin = new YLumbrookPlugin(Record());
    test::HostDriver driver(plugin);
    YReverbEarlyGenerator& early = plugin->earlyGenerators[0];
    early.early.Write(true);
    early.mode.property.Write(3);
    SetValue(early.complexity, 8.0);
    SetValue(early.length, 0.08);
    SetValue(early.volume, 1.0);
    SetValue(early.output, 2.0);
    for (int32_t s = 0; s < 2; ++s)
        for (int32_t i = 0; i < 8; ++i)
        {
            SetValue(early.Time(s, i), 0.1 + 0.11 * i + 0.03 * s);
            SetValue(early.Level(s, i), (i % 2 ? -0.9 : 0.9));
        }
    SetValue(plugin->dryWet, 1.0);
    SetValue(plugin->volume, 1.0);
    SetValue(plugin->gain, 0.0);
    driver.Configure(48000.0, 2, kBlock);
    // The defaults: early generator 1 and late generator 1 on, the late one with a node tree.
    EXPECT_TRUE(plugin->earlyGenerators[0].early.IsOn());
    EXPECT_TRUE(plugin->lateGenerators[0].HasTree());
    EXPECT_NE(plugin->lateGenerators[0].head.active, 0);
    const std::array<Signal, 2> out = RecordImpulse(driver, kBlocks, kBlock);
    EXPECT_TRUE(driver.realtimeClean) << driver.realtimeReport;
    // Energy per second: some tail after the first 10 ms on both channels, less in each later
    // second, and the last seconds silent enough to have settled.
    for (int32_t c = 0; c < 2; ++c)
    {
        double seconds[12] = {};
        for (size_t k = 0; k < out[c].size(); ++k)
        {
            const float v = out[c][k];
            ASSERT_TRUE(std::isfinite(v)) << c << " " << k;
            ASSERT_NE(std::fpclassify(v), FP_SUBNORMAL) << c << " " << k;
            if (k >= 480)
                seconds[k / 48000] += double(v) * v;
        }
        EXPECT_GT(seconds[0], 1e-6) << c;
        EXPECT_LT(seconds[3], seconds[0]) << c;
        EXPECT_LT(seconds[11], 1e-3 * seconds[0]) << c;
    }
    EXPECT_NE(out[0], out[1]);
}

// Through the host, the reverb exactly as defined (the default state): an impulse gives a finite,
// decaying stereo tail; the long silence after it holds no NaN and no subnormal number; and blocks
// allocate nothing and wait for nothing from the first one after the set-up on.
TEST(YLumbrookPluginProcessTest, ImpulseThroughTheDefaultState)
{
    constexpr int32_t kBlock = 512;
    constexpr int32_t kSeconds = 12;
    constexpr int32_t kBlocks = 48000 * kSeconds / kBlock;
    auto* plugin = new YLumbrookPlugin(Record());
    test::HostDriver driver(plugin);
    driver.Configure(48000.0, 2, kBlock);
    // The defaults: early generator 1 and late generator 1 on, the late one with a node tree.
    EXPECT_TRUE(plugin->earlyGenerators[0].early.IsOn());
    EXPECT_TRUE(plugin->lateGenerators[0].HasTree());
    EXPECT_NE(plugin->lateGenerators[0].head.active, 0);
    const std::array<Signal, 2> out = RecordImpulse(driver, kBlocks, kBlock);
    EXPECT_TRUE(driver.realtimeClean) << driver.realtimeReport;
    // Energy per second after the dry impulse: a tail on both channels, less in each later second
    // up to the fourth, and the last seconds far below the first.
    for (int32_t c = 0; c < 2; ++c)
    {
        double seconds[kSeconds] = {};
        for (size_t k = 0; k < out[c].size(); ++k)
        {
            const float v = out[c][k];
            ASSERT_TRUE(std::isfinite(v)) << c << " " << k;
            ASSERT_NE(std::fpclassify(v), FP_SUBNORMAL) << c << " " << k;
            if (k >= 1)
                seconds[k / 48000] += double(v) * v;
        }
        // The tail's level is of the order of the input's: the early and the late generator are
        // each scaled by 0.7071 (Early/late at 0.5), the late one is blended in with the
        // compensation of 0.7071, and the equal-power dry/wet at 0.5 keeps half the wet energy,
        // which leaves about a fifth of the input's energy in the first second; one of those
        // factors applied twice or left out halves or doubles it and leaves the band.
        EXPECT_GT(seconds[0], 0.11) << c;
        EXPECT_LT(seconds[0], 0.33) << c;
        for (int32_t s = 1; s < 4; ++s)
            EXPECT_LT(seconds[s], seconds[s - 1]) << c << " " << s;
        EXPECT_LT(seconds[kSeconds - 1], 1e-3 * seconds[0]) << c;
    }
    EXPECT_NE(out[0], out[1]);
}

} // namespace
} // namespace corvale
