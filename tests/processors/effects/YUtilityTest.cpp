/*
 * Runs the utility module through a host driver and checks each processing stage by its effect on
 * simple inputs: constants, single impulses and sines. UtilityRig leaves the module unconfigured,
 * so a test sets its parameters first, then calls Start, Fill and Run and reads the driver's
 * output buffers. Changes made after Start are picked up by a later Run, through the set-up that
 * the SetValue, SetOn and SetIndex helpers request. Beyond the audio, the tests check latency,
 * tail length and sleep, which the delay and the expression stage both affect.
 */
#include "processors/effects/YUtility.h"

#include "plugin/TestHost.h"
#include "processors/ModulesTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace corvale
{
namespace utility_test
{
namespace
{

using test::HostDriver;
using test::modules::OutputIsFinite;

// The utility with access to its channel mode, for the surround (more than two channels) cases.
class TestUtility : public YUtility
{
public:
    TestUtility() : YUtility(YPluginCreateInfo{nullptr, YString("Utility"), YString::Literal("Reverb")}) {}
    // Has to run before the driver is configured; UtilityRig does it in its constructor for more
    // than two channels.
    void UseSurround() { channelMode = kSurround; }
};

// A driven utility: 48 kHz, blocks up to 512, constant inputs unless a test writes its own.
struct UtilityRig
{
    // Does not configure the driver, so the caller can still set parameters and transport flags
    // before Start.
    explicit UtilityRig(int32_t channels = 2, bool offline = false) : module(*new TestUtility()), driver(&module)
    {
        if (channels > 2)
            module.UseSurround();
        this->channels = channels;
        this->offline = offline;
    }
    void Start() { driver.Configure(48000.0, channels, 512, offline); }
    // Writes one constant per channel into the driver's input buffers. Shorter lists repeat, so
    // {0.0f} fills every channel; an empty list would divide by zero in the modulo.
    void Fill(const std::vector<float>& values, int32_t n = 512)
    {
        for (int32_t c = 0; c < channels; ++c)
            std::fill(driver.Input(c), driver.Input(c) + n, values[size_t(c) % values.size()]);
    }
    // Runs blocks of n samples one after another on the same input buffers. They are not refilled
    // in between, so an impulse must be cleared by the test before the next call. Afterwards the
    // output holds the last block.
    void Run(int32_t n, int32_t blocks = 1)
    {
        for (int32_t b = 0; b < blocks; ++b)
            driver.RunBlocks({n}, 1);
    }
    // Stands before driver because the driver's constructor takes its address and members are
    // initialised in declaration order.
    TestUtility& module;
    HostDriver driver;
    int32_t channels = 2;
    bool offline = false;
};

// Values as the processing reads them, with the module's set-up asked for.
template <typename Parameter>
void SetValue(YUtility& module, Parameter& parameter, double value)
{
    // The property holds the new target, and SyncAppliedValue brings the value used by the
    // processing up to it. The set-up is only requested here and runs later.
    parameter.property.Write(value);
    parameter.SyncAppliedValue();
    module.RequestDeferredSetup();
}
void SetOn(YUtility& module, YOnOffParameter& parameter, bool on = true)
{
    parameter.Write(on);
    module.RequestDeferredSetup();
}
void SetIndex(YUtility& module, YListParameter& parameter, int32_t index)
{
    // List parameters take the option's index, counted from 0, and have no separate applied value
    // to bring along.
    parameter.property.Write(index);
    module.RequestDeferredSetup();
}

// One row of the stage table: set changes the rig before Start, and in and out hold one constant
// per channel.
struct StageCase
{
    const char* name;
    std::function<void(UtilityRig&)> set;
    std::vector<float> in;
    std::vector<float> out;
    int32_t channels = 2;
};

// Constant inputs through one stage setting; the second block is compared.
TEST(YUtilityTest, EachStageGivesItsResultOnConstantInput)
{
    // About -6.02 dB, a factor of exactly one half up to rounding.
    const double half = 20.0 * std::log10(0.5);
    const std::vector<StageCase> cases = {
        {"a new utility leaves the signal unchanged", [](UtilityRig&) {}, {0.5f, -0.25f}, {0.5f, -0.25f}},
        {"volume left 2 is a gain of 4", [](UtilityRig& r) { SetValue(r.module, r.module.volumeLeft, 2.0); },
         {0.1f, 0.2f}, {0.4f, 0.2f}},
        {"volume 0.5 is a quarter", [](UtilityRig& r) { SetValue(r.module, r.module.volume, 0.5); }, {0.8f, -0.4f},
         {0.2f, -0.1f}},
        {"gain and volume right", [&](UtilityRig& r) {
             // The gain halves both channels, 0.8 to 0.4. The volume parameters act squared, so
             // 0.5 on the right is a further quarter: 0.4 to 0.1.
             SetValue(r.module, r.module.gain, half);
             SetValue(r.module, r.module.volumeRight, 0.5);
         },
         {0.8f, 0.8f}, {0.4f, 0.1f}},
        {"panorama left and right swap the channels at their other extremes", [](UtilityRig& r) {
             SetValue(r.module, r.module.panoramaLeft, 1.0);
             SetValue(r.module, r.module.panoramaRight, -1.0);
         },
         {0.5f, 0.25f}, {0.25f, 0.5f}},
        {"centred input panoramas make mono", [](UtilityRig& r) {
             // Each input is spread evenly over both sides, giving (0.5 + 0.25) / 2 = 0.375 on
             // each.
             SetValue(r.module, r.module.panoramaLeft, 0.0);
             SetValue(r.module, r.module.panoramaRight, 0.0);
         },
         {0.5f, 0.25f}, {0.375f, 0.375f}},
        {"panorama right with the default law", [](UtilityRig& r) { SetValue(r.module, r.module.panorama, 1.0); },
         {0.5f, 0.25f}, {0.0f, 0.75f}},
        {"invert left", [](UtilityRig& r) { SetOn(r.module, r.module.invertLeft); }, {0.5f, 0.25f}, {-0.5f, 0.25f}},
        {"invert right then swap", [](UtilityRig& r) {
             // The order shows in the signs: inverting first gives 0.5 and -0.25, then the swap
             // puts -0.25 on the left. Swapping first would leave the minus on the other channel.
             SetOn(r.module, r.module.invertRight);
             SetOn(r.module, r.module.swapLeftRight);
         },
         {0.5f, 0.25f}, {-0.25f, 0.5f}},
        {"silence while stopped", [](UtilityRig& r) { SetOn(r.module, r.module.silencePlaybackOff); }, {0.5f, 0.25f},
         {0.0f, 0.0f}},
        {"no silence while stopped when only playback silences", [](UtilityRig& r) {
             SetOn(r.module, r.module.silencePlaybackOn);
         },
         {0.5f, 0.25f}, {0.5f, 0.25f}},
        {"silence while playing", [](UtilityRig& r) {
             SetOn(r.module, r.module.silencePlaybackOn);
             // The flag is set on the driver's transport, from which the module learns that the
             // host is playing.
             r.driver.transport.flags |= YTransportInfo::kPlaying;
         },
         {0.5f, 0.25f}, {0.0f, 0.0f}},
        {"silence in realtime", [](UtilityRig& r) { SetOn(r.module, r.module.silenceRealtime); }, {0.5f, 0.25f},
         {0.0f, 0.0f}},
        {"offline silence does not act in realtime", [](UtilityRig& r) { SetOn(r.module, r.module.silenceOffline); },
         {0.5f, 0.25f}, {0.5f, 0.25f}},
        {"add", [](UtilityRig& r) {
             SetOn(r.module, r.module.math);
             SetValue(r.module, r.module.add, 0.25);
         },
         {0.5f, -0.25f}, {0.75f, 0.0f}},
        {"exp 1 with base 2", [](UtilityRig& r) {
             SetOn(r.module, r.module.math);
             // Each sample becomes an exponent: 2^1 = 2, and 2^0 = 1, so silence does not stay
             // silent in this stage.
             SetValue(r.module, r.module.exp, 1.0);
         },
         {1.0f, 0.0f}, {2.0f, 1.0f}},
        {"log 1 with base 10", [](UtilityRig& r) {
             SetOn(r.module, r.module.math);
             // The logarithm of 100 is 2. An input of 0 gives -20, as 1e-20 would, instead of
             // minus infinity.
             SetValue(r.module, r.module.log, 1.0);
             SetIndex(r.module, r.module.base, 2);
         },
         {100.0f, 0.0f}, {2.0f, -20.0f}},
        {"an overflowing exponential is bounded", [](UtilityRig& r) {
             SetOn(r.module, r.module.math);
             SetValue(r.module, r.module.exp, 1.0);
             // 10^60 does not fit a float and is held at 100000, while 10^-60 ends up as 0.
             SetIndex(r.module, r.module.base, 2);
         },
         {60.0f, -60.0f}, {100000.0f, 0.0f}},
        {"coder mid/side", [](UtilityRig& r) { SetOn(r.module, r.module.coder); }, {0.5f, 0.25f}, {0.375f, 0.125f}},
        {"coder back to left/right", [](UtilityRig& r) {
             SetOn(r.module, r.module.coder);
             // Undoes the mid/side case above: 0.375 + 0.125 = 0.5 and 0.375 - 0.125 = 0.25.
             SetIndex(r.module, r.module.coderMode, 1);
         },
         {0.375f, 0.125f}, {0.5f, 0.25f}},
        {"coder mono", [](UtilityRig& r) {
             SetOn(r.module, r.module.coder);
             SetIndex(r.module, r.module.coderMode, 2);
         },
         {0.5f, 0.25f}, {0.375f, 0.375f}},
        {"coder stereo", [](UtilityRig& r) {
             SetOn(r.module, r.module.coder);
             // Both channels receive the side signal, (0.5 - 0.25) / 2 = 0.125.
             SetIndex(r.module, r.module.coderMode, 3);
         },
         {0.5f, 0.25f}, {0.125f, 0.125f}},
        {"coder left", [](UtilityRig& r) {
             SetOn(r.module, r.module.coder);
             SetIndex(r.module, r.module.coderMode, 4);
         },
         {0.5f, 0.25f}, {0.5f, 0.5f}},
        {"coder right", [](UtilityRig& r) {
             SetOn(r.module, r.module.coder);
             SetIndex(r.module, r.module.coderMode, 5);
         },
         {0.5f, 0.25f}, {0.25f, 0.25f}},
        {"the coder does nothing on three channels", [](UtilityRig& r) { SetOn(r.module, r.module.coder); },
         {0.5f, 0.25f, 0.125f}, {0.5f, 0.25f, 0.125f}, 3},
        {"the coder does nothing on one channel", [](UtilityRig& r) { SetOn(r.module, r.module.coder); }, {0.5f},
         {0.5f}, 1},
        {"the default expression limits to -1..1", [](UtilityRig& r) { SetOn(r.module, r.module.expressionPanel); },
         {2.0f, -0.5f}, {1.0f, -0.5f}},
        {"an unknown name is 0", [](UtilityRig& r) {
             SetOn(r.module, r.module.expressionPanel);
             // Since q counts as 0, the result is x itself and the stage still runs.
             r.module.expression.SetText(YString("x + q"));
         },
         {0.5f, -0.5f}, {0.5f, -0.5f}},
        {"a text that stops early leaves the audio unchanged", [](UtilityRig& r) {
             SetOn(r.module, r.module.expressionPanel);
             // The input 2.0 comes out as 2.0, so the limit to -1..1 is skipped along with the
             // formula.
             r.module.expression.SetText(YString("x)+1"));
         },
         {2.0f, -3.0f}, {2.0f, -3.0f}},
    };
    for (const StageCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        UtilityRig rig(c.channels);
        // Has to precede Start, so that the first configuration already sees the case's settings.
        c.set(rig);
        rig.Start();
        ASSERT_EQ(rig.module.GetChannelCount(), c.channels);
        rig.Fill(c.in);
        rig.Run(64, 2);
        // The tolerance grows with the expected value: 1e-5 up to 1, but 1.0 for the bounded
        // exponential at 100000.
        for (int32_t ch = 0; ch < c.channels; ++ch)
            for (int32_t i = 0; i < 64; ++i)
                ASSERT_NEAR(rig.driver.Output(ch)[i], c.out[size_t(ch)], 1e-5f * std::max(1.0f, std::fabs(c.out[size_t(ch)])))
                    << "channel " << ch << " sample " << i;
    }
}

// Sample and time settings add up: 100 samples plus 0.001 s at 48 kHz, which is 48, make 148. With
// reporting on, the sound passes undelayed and the 148 appear as latency instead.
TEST(YUtilityTest, DelayAndLatencyFollowSamplesAndMilliseconds)
{
    struct Case
    {
        int32_t samples;
        double seconds;
        bool report;
        int32_t expectedDelay;
        int32_t expectedLatency;
    };
    const Case cases[] = {
        {100, 0.001, false, 148, 0},
        {100, 0.001, true, 0, 148},
        {0, 0.0, false, 0, 0},
    };
    for (const Case& c : cases)
    {
        // Packs both expectations into one number to tell the rows apart: 148, 148000 and 0.
        SCOPED_TRACE(c.expectedDelay + 1000 * c.expectedLatency);
        UtilityRig rig;
        SetOn(rig.module, rig.module.delay);
        // Written without a request of its own; the next call asks for the set-up that covers
        // both.
        rig.module.delaySamples.property.Write(c.samples);
        // The property is in seconds, whatever its name says; only the text form is in
        // milliseconds.
        SetValue(rig.module, rig.module.delayMilliseconds, c.seconds);
        SetOn(rig.module, rig.module.delayReportLatency, c.report);
        rig.Start();
        EXPECT_EQ(rig.module.GetProcessingLatency(), c.expectedLatency);
        rig.Fill({0.0f});
        // Impulses of opposite sign show a mixed-up channel, and the exact comparison below shows
        // that the delay neither scales nor interpolates here.
        rig.driver.Input(0)[0] = 1.0f;
        rig.driver.Input(1)[0] = -1.0f;
        rig.Run(512);
        for (int32_t i = 0; i < 512; ++i)
        {
            ASSERT_EQ(rig.driver.Output(0)[i], i == c.expectedDelay ? 1.0f : 0.0f) << i;
            ASSERT_EQ(rig.driver.Output(1)[i], i == c.expectedDelay ? -1.0f : 0.0f) << i;
        }
    }
}

// The module does not fall asleep on silent input while its delay still holds sound, nor while
// an expression may generate sound from silence.
TEST(YUtilityTest, SilentInputDoesNotCutTheDelayOrTheExpression)
{
    // Longer than the two seconds of silence after which a plug-in may fall asleep.
    constexpr int32_t kDelay = 3 * 48000;
    UtilityRig rig;
    SetOn(rig.module, rig.module.delay);
    SetValue(rig.module, rig.module.delayMilliseconds, 3.0);
    rig.Start();
    rig.Fill({0.0f});
    rig.driver.Input(0)[0] = 1.0f;
    rig.Run(512);
    // Clears the impulse, since Run would otherwise send it again with each block.
    rig.driver.Input(0)[0] = 0.0f;
    float heard = 0.0f;
    // The echo falls into block 281, which starts at sample 143872, at offset 144000 - 143872 =
    // 128. Only there is the difference below 512, so heard is read once, and a module that had
    // fallen asleep would leave it at 0.
    for (int32_t block = 1; block * 512 <= kDelay; ++block)
    {
        rig.Run(512);
        if (kDelay - block * 512 < 512)
            heard = rig.driver.Output(0)[kDelay - block * 512];
    }
    EXPECT_EQ(heard, 1.0f);

    UtilityRig generator;
    SetOn(generator.module, generator.module.expressionPanel);
    generator.module.expression.SetText(YString("sin(1000 * 2 * pi * n / sr)"));
    generator.Start();
    generator.Fill({0.5f});
    generator.Run(512);
    generator.Fill({0.0f});
    // 300 blocks are 153600 samples or 3.2 seconds of silence, well beyond the two seconds
    // mentioned above.
    generator.Run(512, 300);
    EXPECT_FALSE(generator.module.IsSleeping());
    // n runs on across blocks, so the last block starts at 300 * 512. That is a whole number of
    // 48-sample periods, and offset 12 is a quarter period, where the sine is at its peak of 1.
    EXPECT_NEAR(generator.driver.Output(0)[12], std::sin(2.0 * M_PI * 1000.0 * (300 * 512 + 12) / 48000.0), 1e-3);
}

// An expression without an input term makes sound from the first block after set-up, on silent
// input: the plug-in does not fall asleep before it has been heard.
TEST(YUtilityTest, AnExpressionWithoutInputSoundsFromTheFirstSilentBlock)
{
    struct Case
    {
        const char* text;
        int32_t at;
        double expected;
    };
    const Case cases[] = {{"0.25", 100, 0.25}, {"sin(1000 * 2 * pi * n / sr)", 12, std::sin(2.0 * M_PI * 1000.0 * 12 / 48000.0)}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        UtilityRig generator;
        SetOn(generator.module, generator.module.expressionPanel);
        generator.module.expression.SetText(YString(c.text));
        generator.Start();
        generator.Fill({0.0f});
        generator.Run(512);
        EXPECT_FALSE(generator.module.IsSleeping());
        EXPECT_NEAR(generator.driver.Output(0)[c.at], c.expected, 1e-3);
        // Another 102400 samples, a little over two seconds, without any input.
        generator.Run(512, 200);
        EXPECT_FALSE(generator.module.IsSleeping());
    }
}

// A change of a delay parameter raises the activity event: the latency is checked again a
// quarter second later and a sleeping module wakes up.
TEST(YUtilityTest, DelayChangesRaiseTheActivityEvent)
{
    UtilityRig rig;
    rig.Start();
    std::vector<intptr_t> raised;
    // Collects the payload of each event, so both the number of events and their value can be
    // checked.
    YEventSubscriber listener;
    rig.module.SetupChangeRequested.Subscribe(&listener, [&raised](const YPluginEventPayload& payload) {
        raised.push_back(payload.value);
    });
    rig.Fill({0.0f});
    rig.Run(64, 2);
    // Sleep is the starting point here: with nothing heard since Start, two short silent blocks
    // are enough.
    ASSERT_TRUE(rig.module.IsSleeping());
    // The counter-example: a change of volume must not raise the event.
    rig.module.volume.SetNormalizedValue(0.5);
    rig.module.volume.NotifyValueChanged(false, true, false);
    EXPECT_TRUE(raised.empty());
    rig.module.delaySamples.SetNormalizedValue(0.5);
    rig.module.delaySamples.NotifyValueChanged(false, true, false);
    EXPECT_EQ(raised, std::vector<intptr_t>{1});
    EXPECT_FALSE(rig.module.IsSleeping());
    // A quarter second at 48 kHz.
    EXPECT_EQ(rig.module.GetLatencyRecheckCountdown(), 12000);
}

// Feeds a single impulse, so the output is the filter's impulse response and shows the pole
// directly. The second part raises the attenuation while running.
TEST(YUtilityTest, DCBlockerPoleAndStagesFollowQualityAndAttenuation)
{
    UtilityRig rig;
    SetOn(rig.module, rig.module.dcBlocker);
    rig.Start();
    rig.Fill({0.0f});
    rig.driver.Input(0)[0] = 1.0f;
    rig.Run(8);
    // One stage at the pole 0.997: 1, then -0.003 x 0.997^k.
    EXPECT_FLOAT_EQ(rig.driver.Output(0)[0], 1.0f);
    EXPECT_NEAR(rig.driver.Output(0)[1], -0.003f, 1e-7f);
    EXPECT_NEAR(rig.driver.Output(0)[2], -0.003f * 0.997f, 1e-7f);
    // The first option of the attenuation list means one stage; index 5 below means six.
    EXPECT_EQ(rig.module.dcBlockerStates[0].stageCount, 1);
    EXPECT_EQ(rig.module.GetTailSamples(), 1024);

    SetIndex(rig.module, rig.module.dcBlockerAttenuation, 5);
    rig.Fill({0.5f});
    // 20 blocks are 10240 samples of constant input, passed through the new stages.
    rig.Run(512, 20);
    EXPECT_EQ(rig.module.dcBlockerStates[0].stageCount, 6);
    // Six stages take the DC away.
    EXPECT_LT(std::fabs(rig.driver.Output(0)[511]), 0.5f);
}

TEST(YUtilityTest, DetectorsSettleAtTheirLevels)
{
    UtilityRig rig;
    SetOn(rig.module, rig.module.rms);
    // Turned off explicitly, so that only the RMS detector shapes the output.
    SetOn(rig.module, rig.module.envelope, false);
    rig.Start();
    rig.Fill({1.0f, -1.0f});
    rig.Run(512, 20);
    // Both inputs have magnitude 1, so the detector gives +1 on each channel; the sign of the
    // right one is lost.
    EXPECT_NEAR(rig.driver.Output(0)[511], 1.0f, 1e-4f);
    EXPECT_NEAR(rig.driver.Output(1)[511], 1.0f, 1e-4f);
    // Four RMS lengths of 0.01 s at 48 kHz, which is 1920 samples.
    EXPECT_EQ(rig.module.GetTailSamples(), int32_t(4.0 * 48000.0 * 0.01));

    UtilityRig envelope;
    SetOn(envelope.module, envelope.module.envelope);
    envelope.Start();
    envelope.Fill({1.0f, 0.0f});
    // Sound on the left keeps the module awake; the right is silent.
    envelope.Run(512, 200);
    // A silent channel settles at a small floor, the square root of 1e-15 or about 3.2e-8, and not
    // at exactly 0.
    EXPECT_NEAR(envelope.driver.Output(1)[511], std::sqrt(1e-15f), 1e-9f);
    EXPECT_NEAR(envelope.driver.Output(0)[511], 1.0f, 1e-5f);
}

TEST(YUtilityTest, ExpressionVariablesFeedBackAndCountSamples)
{
    UtilityRig rig;
    SetOn(rig.module, rig.module.expressionPanel);
    // Feeds the previous output back. With x = 1 the values run 1, 1.5, 1.75 and so on towards 2,
    // since 1 + 0.5 * 2 = 2.
    rig.module.expression.SetText(YString("x + 0.5*y1"));
    rig.Start();
    // -1 stands for an endless tail: while an expression is active, sound may come at any time.
    EXPECT_EQ(rig.module.GetTailSamples(), -1);
    rig.Fill({1.0f});
    rig.Run(512, 4);
    // The output is limited to 1 while the y1 cell checked below holds 2, so the feedback uses the
    // value before the limit.
    EXPECT_FLOAT_EQ(rig.driver.Output(0)[511], 1.0f);
    const auto& variables = *rig.module.expressionVariables[0];
    EXPECT_NEAR(*variables.cells[YUtilityExpressionVariables::kY1], 2.0, 1e-9);
    // Four blocks of 512 samples.
    EXPECT_DOUBLE_EQ(*variables.cells[YUtilityExpressionVariables::kCount], 2048.0);
    EXPECT_DOUBLE_EQ(*variables.cells[YUtilityExpressionVariables::kSampleRate], 48000.0);

    // A sine of 1000 Hz from the last set-up, on each channel alike.
    rig.module.expression.SetText(YString("sin(1000 * 2 * pi * n / sr)"));
    // Configuring again starts n at 0, which is why the expected sine below begins at phase 0.
    rig.driver.Configure(48000.0, 2, 512);
    rig.Run(256);
    for (int32_t i = 0; i < 256; ++i)
    {
        const float expected = float(std::sin(2.0 * M_PI * 1000.0 * i / 48000.0));
        ASSERT_NEAR(rig.driver.Output(0)[i], expected, 1e-5f) << i;
        ASSERT_NEAR(rig.driver.Output(1)[i], expected, 1e-5f) << i;
    }

    // A broken text switches the stage off (and the tail is no longer endless); the corrected
    // text switches it on again.
    rig.module.expression.SetText(YString("x)+1"));
    rig.Fill({2.0f});
    rig.Run(64);
    EXPECT_FALSE(rig.module.IsExpressionActive());
    EXPECT_NE(rig.module.GetTailSamples(), -1);
    EXPECT_FLOAT_EQ(rig.driver.Output(0)[63], 2.0f);
    // The new text needs no request from the test; the next block takes it over. The output then
    // falls from 2.0 to 1.0, because the stage limits again.
    rig.module.expression.SetText(YString("x"));
    rig.Run(64);
    EXPECT_TRUE(rig.module.IsExpressionActive());
    EXPECT_FLOAT_EQ(rig.driver.Output(0)[63], 1.0f);
}

TEST(YUtilityTest, ParametersCarryTheirKeysRangesAndSetupFlags)
{
    UtilityRig rig;
    rig.Start();
    YUtility& m = rig.module;
    EXPECT_EQ(m.delaySamples.property.maximum, 10000);
    EXPECT_DOUBLE_EQ(m.delayMilliseconds.property.maximum, 10.0);
    // Typed text is read as milliseconds: 10 means 0.01 in the property, whose maximum of 10.0 is
    // seconds.
    EXPECT_DOUBLE_EQ(m.delayMilliseconds.TextToNormalized(YString("10")),
                     m.delayMilliseconds.property.ValueToNormalized(0.01));
    EXPECT_EQ(m.dcBlockerAttenuation.property.GetOptionCount(), 6);
    EXPECT_EQ(m.base.property.GetOptionCount(), 3);
    EXPECT_EQ(m.coderMode.property.GetOptionCount(), 6);
    EXPECT_EQ(m.panoramaLeft.Colour, 0xFF007F7Du);
    // Parameters marked false are changed without a set-up request. The delay ones are among them;
    // they raise the activity event checked above instead.
    const std::pair<YParameter*, bool> setupFlags[] = {
        {&m.basic, true},       {&m.volume, false},  {&m.gain, false},          {&m.delay, false},
        {&m.delaySamples, false}, {&m.rms, true},      {&m.rmsLength, true},      {&m.rmsHold, true},
        {&m.envelope, true},    {&m.attack, true},   {&m.release, true},        {&m.math, true},
        {&m.add, false},        {&m.expressionPanel, true}, {&m.expression, true}, {&m.parameter1, false},
        {&m.coder, true},       {&m.coderMode, false},
    };
    for (const auto& [parameter, setup] : setupFlags)
    {
        SCOPED_TRACE(YString(parameter->ShortName).GetLength());
        EXPECT_EQ(YProcessorModule::RequestsSetup(*parameter), setup);
    }
}

// Blocks of every size with automation of every property parameter, an expression swapped in
// from the test's thread between runs, and all stages on: nothing allocates or waits on the audio
// thread and every output is finite.
TEST(YUtilityTest, AutomatedBlocksRunRealtimeCleanAndFinite)
{
    UtilityRig rig;
    YUtility& m = rig.module;
    // The casts give all pointers one type, which the braced list needs to be deduced.
    for (YOnOffParameter* on : {static_cast<YOnOffParameter*>(&m.dcBlocker), static_cast<YOnOffParameter*>(&m.delay),
                                static_cast<YOnOffParameter*>(&m.rms), static_cast<YOnOffParameter*>(&m.envelope),
                                static_cast<YOnOffParameter*>(&m.math), static_cast<YOnOffParameter*>(&m.expressionPanel),
                                static_cast<YOnOffParameter*>(&m.coder)})
        SetOn(m, *on);
    m.delaySamples.property.Write(37);
    rig.Start();
    std::vector<int32_t> indices;
    for (YPropertyParameter* p : {static_cast<YPropertyParameter*>(&m.volume), static_cast<YPropertyParameter*>(&m.gain),
                                  static_cast<YPropertyParameter*>(&m.panorama),
                                  static_cast<YPropertyParameter*>(&m.panoramaLeft),
                                  static_cast<YPropertyParameter*>(&m.volumeLeft),
                                  static_cast<YPropertyParameter*>(&m.rmsLength),
                                  static_cast<YPropertyParameter*>(&m.attack), static_cast<YPropertyParameter*>(&m.add),
                                  static_cast<YPropertyParameter*>(&m.exp), static_cast<YPropertyParameter*>(&m.log),
                                  static_cast<YPropertyParameter*>(&m.parameter1)})
    {
        // Automation goes by index, and a parameter the host cannot reach would give a negative
        // one.
        indices.push_back(m.GetParameterIndex(p));
        ASSERT_GE(indices.back(), 0);
    }
    for (int32_t i = 0; i < 512; ++i)
    {
        rig.driver.Input(0)[i] = float(std::sin(0.01 * i));
        // The right channel goes up to 3, so the stages also meet signals beyond full scale.
        rig.driver.Input(1)[i] = float(std::cos(0.02 * i)) * 3.0f;
    }
    // As 131 is odd, 512 blocks in a row use each size from 1 to 512 once, beginning 1, 132, 263,
    // 394, 13. One full-size block closes the list.
    std::vector<int32_t> sizes;
    for (int32_t b = 0; b < 1000; ++b)
        sizes.push_back(1 + (b * 131) % 512);
    sizes.push_back(512);
    bool finite = true;
    const auto automate = [&](int32_t block, HostDriver& d) {
        // Takes the parameters in turn and sets values from 0.0 to 1.0 in tenths.
        d.Automate(0, indices[size_t(block) % indices.size()], double((block * 7) % 11) / 10.0);
    };
    // Gathers the result over all three runs and leaves the assertion to the end, outside the
    // block callbacks.
    const auto check = [&](int32_t block, HostDriver& d) {
        finite = finite && OutputIsFinite(d, sizes[size_t(block) % sizes.size()]);
    };
    rig.driver.RunBlocks(sizes, 2, automate, check);
    EXPECT_TRUE(rig.driver.realtimeClean) << rig.driver.realtimeReport;
    // A new text compiled here is taken over by the next blocks (which free nothing).
    m.expression.SetText(YString("0.3*x + 0.2*x1 - 0.3*x2 - 0.1*y1 + 0.4*y2 + p1"));
    rig.driver.RunBlocks(sizes, 0, automate, check);
    EXPECT_TRUE(rig.driver.realtimeClean) << rig.driver.realtimeReport;
    EXPECT_TRUE(m.IsExpressionActive());
    // A second swap, this time to a text without feedback, while the delay and detector stages
    // keep running.
    m.expression.SetText(YString("x*x"));
    rig.driver.RunBlocks(sizes, 0, automate, check);
    EXPECT_TRUE(rig.driver.realtimeClean) << rig.driver.realtimeReport;
    EXPECT_TRUE(finite);
}

} // namespace
} // namespace utility_test
} // namespace corvale
