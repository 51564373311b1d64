/*
 * Checks a gain control that measures the power of a signal before and after some processing and
 * scales the output back to the input's loudness. For each block ProcessInput measures first, then
 * ProcessOutput measures the output, works out the gain and scales the block in place, ramping
 * from the gain of the block before. The settings are assigned before Setup, which sizes the
 * windows by them. The last test covers a control whose windows are obtained later, through
 * Engage.
 */
#include "dsp/dynamics/YAGC.h"

#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

using namespace corvale;

namespace
{

// Runs stereo blocks of constant input and output levels and answers the last gain.
double RunLevels(YAGC& agc, float inputLevel, float outputLevel, int32_t blocks, int32_t n = 100)
{
    std::vector<float> in(n, inputLevel);
    std::vector<float> out(n);
    for (int32_t b = 0; b < blocks; ++b)
    {
        const float* inputs[2] = {in.data(), in.data()};
        agc.ProcessInput(inputs, n, 2);
        // Refilled for each block, because ProcessOutput scales the buffer in place; otherwise the
        // gain would apply again to its own result.
        std::fill(out.begin(), out.end(), outputLevel);
        float* outputs[2] = {out.data(), out.data()};
        agc.ProcessOutput(outputs, n, 1);
    }
    return agc.GetPreviousGain();
}

} // namespace

TEST(YAGCTest, GainIsTheRootOfThePowerRatioWithinItsLimits)
{
    struct Case
    {
        float output;
        double gain;
    };
    // The gain is the input level over the output level, held within 0.01 and 100: 1 / 0.5 gives
    // 2, 1 / 0.001 would give 1000 and stops at 100, 1 / 1000 stops at 0.01. A silent output has
    // no ratio and gets gain 1.
    const Case cases[] = {{0.5f, 2.0}, {0.01f, 100.0}, {0.001f, 100.0}, {100.0f, 0.01}, {1000.0f, 0.01},
                          {0.0f, 1.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.output);
        YAGC agc;
        // Without the filter the constant levels are measured as they are, so the expected ratios
        // are exact.
        agc.preFilter = false;
        agc.windowSeconds = 0.05;
        // Setup answers the warm-up in samples, 2000 at 1000 Hz: just what the 20 blocks of 100
        // below use up.
        EXPECT_EQ(agc.Setup(2, 1000.0), 2000);
        // Two seconds of warm-up: no boost, whatever the levels.
        EXPECT_LE(RunLevels(agc, 1.0f, c.output, 20), 1.0);
        // The window of 0.05 s is 50 samples, so a single block of 100 replaces its contents; the
        // tolerance grows with the gain, from 1e-7 to 1e-3.
        EXPECT_NEAR(RunLevels(agc, 1.0f, c.output, 2), c.gain, c.gain * 1e-5);
    }
}

TEST(YAGCTest, OutputRampsFromThePreviousGain)
{
    YAGC agc;
    agc.preFilter = false;
    agc.windowSeconds = 0.01;
    agc.Setup(1, 1000.0);
    std::vector<float> in(10, 1.0f);
    std::vector<float> out(10, 1.0f);
    const float* inputs[1] = {in.data()};
    float* outputs[1] = {out.data()};
    agc.ProcessInput(inputs, 10, 1);
    agc.ProcessOutput(outputs, 10, 1);
    // The first block after Setup ramps up from 0 towards gain 1.
    for (int32_t i = 0; i < 10; ++i)
        EXPECT_NEAR(out[i], 0.1f * i, 1e-6) << i;
}

TEST(YAGCTest, DelayedInputIsMeasuredLate)
{
    std::vector<float> in(30, 1.0f);
    const float* inputs[2] = {in.data(), in.data()};
    for (int32_t delay : {0, 25})
    {
        YAGC agc;
        agc.preFilter = false;
        agc.windowSeconds = 0.01;
        agc.delayLength = delay;
        agc.Setup(2, 1000.0);
        agc.ProcessInput(inputs, 30, 2);
        // The window holds the last 10 samples. With a delay of 25, the 30 ones arrive as 25 zeros
        // and 5 ones, so half the window is filled and the mean is 0.5. Two channels of level 1
        // give 1, not 2: they are not added up.
        EXPECT_NEAR(agc.inputDetector.GetSum() / agc.inputDetector.GetLength(), delay == 0 ? 1.0 : 0.5, 1e-6);
    }
}

TEST(YAGCTest, KWeightingPassesMidBandAndBlocksAreRealtimeClean)
{
    YAGC agc;
    agc.Setup(2, 48000.0);
    std::vector<float> in(2048);
    std::vector<float> out(2048);
    double phase = 0.0;
    corvale::test::YRealtimeChecker checker;
    for (int32_t call = 0; call < 1000; ++call)
    {
        // Block lengths jump about between 1 and 2048, while the phase runs on through the block
        // edges, so the sine has no breaks.
        const int32_t n = 1 + call * 53 % 2048;
        for (int32_t i = 0; i < n; ++i)
        {
            phase += 2.0 * M_PI * 500.0 / 48000.0;
            in[i] = static_cast<float>(0.5 * std::sin(phase));
            out[i] = 0.5f * in[i];
        }
        const float* inputs[2] = {in.data(), in.data()};
        float* outputs[2] = {out.data(), out.data()};
        agc.ProcessInput(inputs, n, 2);
        agc.ProcessOutput(outputs, n, 1);
    }
    EXPECT_REALTIME_CLEAN(checker);
    // Input and output pass the same weighting, so its effect cancels in the ratio: half the level
    // still asks for a gain of 2.
    EXPECT_NEAR(agc.GetPreviousGain(), 2.0, 0.05);
}

// Set up without measuring, the compensation holds no loudness windows; engaged on the audio
// thread it takes them from the process's spares without allocating, and from there measures and
// scales every block exactly as one set up measuring. Offline (in place) it makes them itself.
TEST(YAGCTest, WindowsTakenWhenEngagedMeasureAsThoseOfTheSetUp)
{
    for (const YStorageGrowth growth : {YStorageGrowth::Spares, YStorageGrowth::InPlace})
    {
        SCOPED_TRACE(growth == YStorageGrowth::Spares ? "spares" : "in place");
        YAGC measuring;
        measuring.Setup(2, 48000.0);
        YAGC engaged;
        engaged.Setup(2, 48000.0, false, growth);
        // 0.4 s at 48,000 Hz, the default window.
        EXPECT_EQ(measuring.inputDetector.GetLength(), 19200);
        // At most the inline length: Setup without measuring has taken no window storage for
        // either detector.
        EXPECT_LE(engaged.inputDetector.GetCapacity(), YMovingAverage::kInlineLength);
        EXPECT_LE(engaged.outputDetector.GetCapacity(), YMovingAverage::kInlineLength);

        std::vector<float> in(1024);
        std::vector<float> a(1024);
        std::vector<float> b(1024);
        uint32_t state = 12345u;
        bool same = true;
        {
            corvale::test::YRealtimeChecker checker;
            for (int32_t call = 0; call < 300; ++call)
            {
                const int32_t n = 1 + call * 53 % 1024;
                for (int32_t i = 0; i < n; ++i)
                {
                    state = state * 1664525u + 1013904223u;
                    in[i] = float(int32_t(state) * (0.5 / 2147483648.0));
                    a[i] = b[i] = 0.3f * in[i];
                }
                // Engage comes before each block, the first included, so both controls measure the
                // same samples from the start. Later calls find it engaged and must answer true
                // without disturbing the windows.
                if (growth == YStorageGrowth::Spares)
                    ASSERT_TRUE(engaged.Engage());
                else
                {
                    // In place, Engage allocates the windows itself; the pause keeps this
                    // permitted allocation out of the checker's count.
                    corvale::test::YRealtimeChecker::YPause offline;
                    ASSERT_TRUE(engaged.Engage());
                }
                const float* inputs[2] = {in.data(), in.data()};
                float* first[2] = {a.data(), a.data()};
                float* second[2] = {b.data(), b.data()};
                measuring.ProcessInput(inputs, n, 2);
                measuring.ProcessOutput(first, n, 1);
                engaged.ProcessInput(inputs, n, 2);
                engaged.ProcessOutput(second, n, 1);
                // The n samples of this block alone are compared, bit for bit; cells behind them
                // are left from longer blocks. One flag collects the outcome for a single check
                // after the loop.
                same = same && std::equal(a.begin(), a.begin() + n, b.begin());
            }
            EXPECT_REALTIME_CLEAN(checker);
        }
        EXPECT_TRUE(same);
        EXPECT_EQ(engaged.inputDetector.GetLength(), 19200);
        EXPECT_EQ(engaged.GetPreviousGain(), measuring.GetPreviousGain());
    }
}
