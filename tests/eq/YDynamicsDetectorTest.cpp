/*
 * Checks the level detector of YDynamicsProcessor at three depths: smoothing laws and release-time
 * functions called directly, the lookups that turn a mode number into a law, and whole blocks run
 * through DetectLevel. For block runs the order is fixed: settings go to the processor, the state
 * is reset and then initialised, and DetectLevel overwrites a block of power values with levels.
 * The envelope, the windows and the sample counter live in the state, so consecutive calls
 * continue one signal. Expected windows and times in the block tests are seconds times 48000.
 */
#include "eq/YDynamicsProcessor.h"

#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace corvale;

namespace
{

using F = YDetectorStateFields;

// Defaults at 48 kHz with attack and release 0 (the gain-stage fields are untouched).
void ZeroTimes(YDynamicsSettings& settings)
{
    // Reset comes first, so changes an earlier part of a test made to the same settings are
    // dropped before the rate and times are set.
    settings.Reset();
    settings.sampleRate = 48000.0;
    settings.attackSeconds = 0.0;
    settings.releaseSeconds = 0.0;
}

// Pairs one processor with one state, so successive Run calls continue the same envelope; a test
// that needs a fresh start builds another Detector.
struct Detector
{
    explicit Detector(const YDynamicsSettings& settings)
    {
        processor.SetTimes(settings);
        processor.ResetDetectorState(state);
        processor.InitDetectorState(state);
    }
    // Takes the block by value because DetectLevel writes its levels over the input; the caller's
    // vector stays intact and can be sent again.
    std::vector<float> Run(std::vector<float> block)
    {
        processor.DetectLevel(state, block.data(), static_cast<int32_t>(block.size()));
        return block;
    }
    YDynamicsProcessor processor;
    YLevelDetector state;
};

// Defaults at 48 kHz with short RMS and hold windows.
YDynamicsSettings ShortWindows()
{
    YDynamicsSettings settings;
    settings.Reset();
    settings.sampleRate = 48000.0;
    // At 48 kHz this is 144 samples of RMS and, below, 96 samples of hold; attack and release keep
    // their defaults.
    settings.rmsLengthSeconds = 0.003;
    settings.peakHoldSeconds = 0.002;
    return settings;
}

} // namespace

TEST(YDynamicsLawsTest, PlainLawsJumpAtZeroAndHoldAtOne)
{
    YLevelDetector state;
    for (YDynamicsLaw law : {InterpolateLinear, InterpolateSqrt, InterpolatePower})
    {
        // The arguments run level, target, coefficient c: with c = 0 the step lands on the target
        // 0.7, with c = 1 it stays at 0.2.
        EXPECT_NEAR(law(state, 0.2, 0.7, 0.0, 0.0, nullptr), 0.7, 1e-12);
        EXPECT_NEAR(law(state, 0.2, 0.7, 1.0, 0.0, nullptr), 0.2, 1e-12);
    }
    EXPECT_NEAR(InterpolateLinear(state, 0.0, 1.0, 0.25, 0.0, nullptr), 0.75, 1e-12);
    // At c = 0.75 the power law covers 0.5 of the distance where the linear law would cover 0.25,
    // which fits the square root of 1 - c.
    EXPECT_NEAR(InterpolatePower(state, 0.0, 1.0, 0.75, 0.0, nullptr), 0.5, 1e-12);
}

TEST(YDynamicsLawsTest, LogarithmicLawsStepTheLogState)
{
    YLevelDetector state;
    YDynamicsProcessor processor;
    YDynamicsSettings settings;
    ZeroTimes(settings);
    settings.attackMode = settings.releaseMode = YDynamicsSettings::kLawCustom;
    processor.SetTimes(settings);
    // The laws get no processor argument; the custom ones reach their shape curve through this
    // pointer, so it must be set before they are called and the processor must outlive those
    // calls.
    state.processor = &processor;
    const double d = std::log(0.5);
    // The caller keeps this log level between steps and the law writes it back. d is the log of
    // the target, so s must equal d once the level has arrived.
    double s = std::log(0.1);
    // A rise of at least 0.1 with c = 0 clamps the share at 1: one step reaches the target.
    EXPECT_NEAR(InterpolateLogRising(state, 0.1, 0.5, 0.0, d, &s), 0.5, 1e-12);
    EXPECT_NEAR(s, d, 1e-12);

    s = 0.0;
    // Half the way in the log domain from 0 to ln 0.5 gives e^(-0.3466), about 0.7071, where a
    // linear step would give 0.75.
    EXPECT_NEAR(InterpolateLog(state, 1.0, 0.5, 0.5, d, &s), std::exp(0.5 * d), 1e-12);

    // The shape curves start as the constant line of level 1.
    EXPECT_NEAR(InterpolateCustomRising(state, 0.2, 0.6, 0.0, 0.0, nullptr), 0.6, 1e-12);
    // The extra 1e-10 adds 2e-11 to the result of 0.4, which a tolerance of 1e-12 is fine enough
    // to see.
    const double rising = InterpolateCustomRising(state, 0.2, 0.6, 0.5, 0.0, nullptr);
    EXPECT_NEAR(rising, 0.2 + 0.4 * 0.5 * (1.0 + 1e-10), 1e-12);
    const double falling = InterpolateCustomFalling(state, 0.6, 0.2, 0.5, 0.0, nullptr);
    EXPECT_NEAR(falling, 0.6 - 0.4 * 0.5 * (1.0 + 1e-10), 1e-12);

    // A shape of 0 still moves the level by (1 - c) x 1e-10 x the distance.
    processor.attackShape.Reset(0.0, 0.0);
    processor.attackShape.Update();
    processor.SetTimes(settings);
    EXPECT_NEAR(InterpolateCustomRising(state, 0.2, 0.6, 0.5, 0.0, nullptr) - 0.2, 0.4 * 0.5 * 1e-10, 1e-16);
}

// One mode number means different laws for the two directions: mode 0 is logarithmic for the
// attack but the power law for the release. The flag has to agree with the law, because the
// logarithmic laws step a log level through their last argument, while the plain ones accept null
// there.
TEST(YDynamicsLawsTest, ModeTablesAssignLawsAndLogFlags)
{
    struct Case
    {
        int32_t mode;
        YDynamicsLaw attack;
        bool attackLog;
        YDynamicsLaw release;
        bool releaseLog;
    };
    const Case cases[] = {
        {0, InterpolateLog, true, InterpolatePower, false},
        {1, InterpolateSqrt, false, InterpolateLinear, false},
        {2, InterpolateLogRising, true, InterpolateSqrt, false},
        {3, InterpolateLinear, false, InterpolateLog, true},
        {4, InterpolatePower, false, InterpolateLogFalling, true},
        {5, InterpolateLogRisingSteep, true, InterpolateLogFallingSteep, true},
        {6, InterpolateCustomRising, false, InterpolateCustomFalling, false},
        {7, InterpolateCustomRisingLog, true, InterpolateCustomFallingLog, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        YDynamicsLaw law = nullptr;
        bool log = false;
        // ASSERT, not EXPECT: after a failed lookup, law and log could still hold the values of
        // the lookup before.
        ASSERT_TRUE(GetAttackLaw(c.mode, law, log));
        EXPECT_EQ(law, c.attack);
        EXPECT_EQ(log, c.attackLog);
        ASSERT_TRUE(GetReleaseLaw(c.mode, law, log));
        EXPECT_EQ(law, c.release);
        EXPECT_EQ(log, c.releaseLog);
    }
    YDynamicsLaw law = InterpolateLinear;
    bool log = false;
    // Mode 8 is one past the last case: the lookup answers false and leaves the caller's law as it
    // was.
    EXPECT_FALSE(GetAttackLaw(8, law, log));
    EXPECT_EQ(law, InterpolateLinear);
}

TEST(YDynamicsDetectorTest, ZeroTimesFollowTheSquareRoot)
{
    YDynamicsSettings settings;
    ZeroTimes(settings);
    Detector detector(settings);
    // A time of 0 has to give a coefficient of exactly 0, so that each step lands on its target
    // and the output is the bare root of the input, such as 2.0 for 4.0.
    EXPECT_EQ(detector.processor.attackCoefficient, 0.0);
    EXPECT_EQ(detector.processor.releaseCoefficient, 0.0);
    const std::vector<float> out = detector.Run({0.0f, 4.0f, 0.25f, 1.0f, 0.0f, 0.09f});
    const float expected[] = {0.0f, 2.0f, 0.5f, 1.0f, 0.0f, 0.3f};
    for (size_t i = 0; i < out.size(); ++i)
        EXPECT_NEAR(out[i], expected[i], 1e-6) << i;
    // The maximum is taken from the levels after the root, so the input of 4.0 counts as 2.0.
    EXPECT_NEAR(F::BlockMaximum(detector.state), 2.0, 1e-6);
}

TEST(YDynamicsDetectorTest, TrueRmsReachesTheRootAfterTheWindow)
{
    YDynamicsSettings settings;
    ZeroTimes(settings);
    settings.rmsLengthSeconds = 0.01;
    Detector detector(settings);
    const std::vector<float> out = detector.Run(std::vector<float>(600, 0.25f));
    // The window is 480 samples long and index 478 is the 479th, so one entry is still zero: the
    // root of 0.25 x 479 / 480 is about 0.49948. From index 479 on the window holds nothing but
    // 0.25.
    EXPECT_LT(out[478], 0.5f - 1e-4f);
    for (size_t i = 479; i < out.size(); ++i)
        ASSERT_NEAR(out[i], 0.5f, 1e-5) << i;
}

TEST(YDynamicsDetectorTest, OnePoleAverageAndDecayingHold)
{
    YDynamicsSettings settings;
    ZeroTimes(settings);
    settings.rmsLengthSeconds = 0.001;
    settings.trueRms = false;
    Detector average(settings);
    const std::vector<float> out = average.Run(std::vector<float>(4800, 1.0f));
    const double g = std::exp(-1.0 / 48.0);
    // The average runs over power and starts at 0, so the first output is the root of 1 - g: g is
    // about 0.9794 for 48 samples, which gives 0.1436. The 4800 samples are 100 time constants,
    // enough to settle at 1.
    EXPECT_NEAR(out[0], std::sqrt(1.0 - g), 1e-5);
    EXPECT_NEAR(out.back(), 1.0, 1e-4);

    // A hold of 0.96 samples: true hold is off, the peak decays by e^(-1/0.96) per sample.
    ZeroTimes(settings);
    settings.peakHoldSeconds = 0.00002;
    Detector hold(settings);
    EXPECT_EQ(hold.processor.holdLength, 1);
    EXPECT_FALSE(hold.processor.trueHold);
    const std::vector<float> held = hold.Run({1.0f, 0.0f, 0.0f});
    const double k = std::exp(-1.0 / 0.96);
    // The decay acts on the power before the root is taken, so the levels are about 0.594 and then
    // 0.353.
    EXPECT_NEAR(held[1], std::sqrt(k), 1e-6);
    EXPECT_NEAR(held[2], std::sqrt(k * k), 1e-6);
}

// A damaged document or an extreme parameter may ask for minutes of RMS length or peak hold: the
// windows stop at one second, in the set-up and in the reserve the block process sizes them in.
TEST(YDynamicsDetectorTest, RmsAndHoldWindowsStopAtOneSecond)
{
    // 1e30 seconds times 48000 does not fit an int32_t, so the time has to be limited before the
    // sample count is converted.
    const double seconds[] = {0.5, 1.0, 4.5, 600.0, 1e30};
    for (const double time : seconds)
    {
        SCOPED_TRACE(time);
        YDynamicsSettings settings;
        ZeroTimes(settings);
        settings.rmsLengthSeconds = time;
        settings.peakHoldSeconds = time;
        Detector detector(settings);
        const double expected = std::min(time, 1.0) * 48000.0;
        EXPECT_EQ(detector.processor.rmsLengthSamples, expected);
        EXPECT_EQ(detector.processor.holdLength, int32_t(expected));
        // 65536 is the smallest power of two that holds 48000 samples.
        EXPECT_LE(detector.state.peakHold.values.Capacity(), 65536);
        YLevelDetector reserved;
        YDynamicsProcessor::ReserveDetectorWindows(reserved, 48000.0, time, time);
        EXPECT_LE(reserved.peakHold.values.Capacity(), 65536);
    }
}

TEST(YDynamicsDetectorTest, TrueHoldKeepsASpikeForTheWindow)
{
    YDynamicsSettings settings;
    ZeroTimes(settings);
    settings.peakHoldSeconds = 0.001;
    Detector detector(settings);
    ASSERT_TRUE(detector.processor.trueHold);
    std::vector<float> in(200, 0.0f);
    in[10] = 1.0f;
    in[120] = 0.25f;
    in[125] = 0.16f;
    const std::vector<float> out = detector.Run(in);
    int32_t spike = 0;
    for (size_t i = 0; i < out.size(); ++i)
        spike += std::abs(out[i] - 1.0f) < 1e-6f ? 1 : 0;
    // The spike's own sample and the 48 after it, indices 10 to 58, make 49.
    EXPECT_EQ(spike, 49);
    EXPECT_NEAR(out[58], 1.0f, 1e-6);
    EXPECT_NEAR(out[59], 0.0f, 1e-3);
    // A smaller later value does not hide the larger one before it; it shows once that leaves.
    EXPECT_NEAR(out[168], 0.5f, 1e-6);
    // The 0.25 from index 120 last counts at 168. The 0.16 from index 125 then shows its root,
    // 0.4, up to 173, which is 48 samples after its own arrival.
    EXPECT_NEAR(out[169], 0.4f, 1e-6);
    EXPECT_NEAR(out[173], 0.4f, 1e-6);
    EXPECT_NEAR(out[174], 0.0f, 1e-3);
}

TEST(YDynamicsDetectorTest, FloorAndLimitBoundTheEnvelope)
{
    YDynamicsSettings settings;
    ZeroTimes(settings);
    settings.envelopeFloor = 0.3;
    Detector floor(settings);
    // The floor is a level, not a power: silence reads 0.3 and not the root of 0.3, about 0.548.
    for (float v : floor.Run(std::vector<float>(64, 0.0f)))
        ASSERT_NEAR(v, 0.3f, 1e-7);

    ZeroTimes(settings);
    settings.limitLevel = true;
    Detector limit(settings);
    // Without the limit a power of 4 would read 2.0.
    for (float v : limit.Run(std::vector<float>(64, 4.0f)))
        ASSERT_NEAR(v, 1.0f, 1e-7);
}

TEST(YDynamicsDetectorTest, AutomaticFastMovesTheReleaseTimeEvery16Samples)
{
    YDynamicsSettings settings;
    ZeroTimes(settings);
    settings.releaseTimeMode = 2;
    settings.releaseSeconds = 0.01;
    settings.threshold = 0.3;
    Detector detector(settings);
    // These 48 samples bound the time on the way down only; on the way up it is expected to start
    // below them, at 1.6.
    const double minimum = 0.001 * 48000.0;
    const double longest = 0.01 * 48000.0;
    std::vector<float> loud(16, 1.0f);
    // Above the threshold the time grows by 1.6 samples per 16, from 0 up to the release.
    for (int32_t step = 1; step <= 400; ++step)
    {
        detector.Run(loud);
        // Each call of 16 samples makes one step. The release of 480 samples is reached at step
        // 300, and the last 100 steps check that the time stays there.
        ASSERT_NEAR(F::ReleaseSamples(detector.state), std::min(1.6 * step, longest), 1e-9) << step;
    }
    std::vector<float> quiet(16, 0.0f);
    // The envelope must first fall under the threshold of 0.3, so a single downward step is
    // measured only after these blocks.
    for (int32_t step = 0; step < 20; ++step)
        detector.Run(quiet);
    const double before = F::ReleaseSamples(detector.state);
    detector.Run(quiet);
    EXPECT_NEAR(F::ReleaseSamples(detector.state), before - 1.6, 1e-9);
    // From 480 down to 48 takes 270 steps of 1.6, so 400 are enough to reach the lower end.
    for (int32_t step = 0; step < 400; ++step)
        detector.Run(quiet);
    EXPECT_NEAR(F::ReleaseSamples(detector.state), minimum, 1e-9);
}

TEST(YDynamicsDetectorTest, ReleaseTimeFunctionsGiveTheirTimes)
{
    YReleaseTimeParameters p;
    p.threshold = 0.5;
    p.minimum = 0.01;
    p.release = 0.1;
    p.rate = 1000.0;
    p.k0 = (p.release - p.minimum) / (1.0 - p.threshold);
    YLevelDetector state;
    auto timeAt = [&](YReleaseTimeFunction function, double envelope)
    {
        // A new time is worked out only when the count of 16 is complete, so the counter is put
        // one short of it before each call.
        state.counter = 15;
        // Turns a coefficient e^(-1/n) back into its n samples.
        return -1.0 / std::log(function(p, state, 0.5, envelope));
    };
    EXPECT_NEAR(timeAt(ReleaseTimeLinear2, 0.2), 10.0, 1e-9);
    EXPECT_NEAR(timeAt(ReleaseTimeLinear2, 1.0), 100.0, 1e-9);
    // k0 is 0.09 / 0.5 = 0.18, so the time is 0.01 + 0.18 x 0.25 = 0.055 s, or 55 samples at a
    // rate of 1000.
    EXPECT_NEAR(timeAt(ReleaseTimeLinear2, 0.75), 55.0, 1e-9);
    // Here the same line is split into two factors: k0 = 2 scales the part above the threshold to
    // 0 to 1, and k1 stretches that over the range of times. The lambda holds p by reference and
    // sees the new values.
    p.k1 = p.release - p.minimum;
    p.k0 = 1.0 / (1.0 - p.threshold);
    EXPECT_NEAR(timeAt(ReleaseTimeLinear1, 1.0), 100.0, 1e-9);
    state.counter = 3;
    // In the middle of a count the coefficient passed in comes back unchanged.
    EXPECT_EQ(ReleaseTimeLinear1(p, state, 0.5, 1.0), 0.5);
}

TEST(YDynamicsDetectorTest, BlocksStayRealtimeCleanAndFinite)
{
    YDynamicsSettings settings = ShortWindows();
    settings.releaseTimeMode = 1;
    settings.attackMode = 5;
    settings.releaseMode = 7;
    YDynamicsProcessor processor;
    processor.SetTimes(settings);
    YLevelDetector state;
    processor.ResetDetectorState(state);
    processor.InitDetectorState(state);
    std::vector<float> block(2048);
    uint32_t seed = 1;
    corvale::test::YRealtimeChecker checker;
    for (int32_t call = 0; call < 1000; ++call)
    {
        // 37 is odd, so the 1000 lengths all differ, and they stay within 1 to 2048, the size of
        // the buffer.
        const int32_t n = 1 + call * 37 % 2048;
        for (int32_t i = 0; i < n; ++i)
        {
            seed = seed * 1664525u + 1013904223u;
            // The top 24 bits scaled by 2^-24 give values from 0 to just below 1, and the fixed
            // seed repeats the same signal on each run.
            block[i] = static_cast<float>(seed >> 8) * (1.0f / 16777216.0f);
        }
        processor.DetectLevel(state, block.data(), n);
        for (int32_t i = 0; i < n; ++i)
            ASSERT_TRUE(std::isfinite(block[i]));
    }
    EXPECT_REALTIME_CLEAN(checker);
}

// An equalizer band's detector-only processor (no side chain) detects as a full processor does,
// custom laws and their shape curves included.
TEST(YDynamicsDetectorTest, DetectorOnlyProcessorDetectsAsAFullOne)
{
    YDynamicsSettings settings = ShortWindows();
    settings.attackMode = settings.releaseMode = YDynamicsSettings::kLawCustom;
    YDynamicsProcessor full;
    YDynamicsProcessor detectorOnly{YDynamicsProcessor::YDetectorOnly()};
    EXPECT_EQ(detectorOnly.sideChain, nullptr);
    YLevelDetector states[2];
    YDynamicsProcessor* processors[2] = {&full, &detectorOnly};
    for (int32_t p = 0; p < 2; ++p)
    {
        processors[p]->SetupDetector(settings);
        processors[p]->ResetDetectorState(states[p]);
        processors[p]->InitDetectorState(states[p]);
    }
    std::vector<float> a(512), b(512);
    // 30 loud samples in each 100 make the level both rise and fall, so both custom laws take
    // part.
    for (int32_t i = 0; i < 512; ++i)
        a[i] = b[i] = i % 100 < 30 ? 0.8f : 0.01f;
    full.DetectLevel(states[0], a.data(), 512);
    detectorOnly.DetectLevel(states[1], b.data(), 512);
    EXPECT_EQ(a, b);
}
