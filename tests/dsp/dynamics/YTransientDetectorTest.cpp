/*
 * Checks a detector that measures how fast a level changes by running it through a level window
 * and then a mean window. Setup must come first, as it sizes the windows and the normalizer from
 * the sample rate; without it the measure is zero. ProcessBothWays counts rises and falls,
 * ProcessAttacks only rises, and both share the windows' history, so a signal may be cut into
 * blocks of any size. Input is a squared signal, and output may overwrite it.
 */
#include "dsp/dynamics/YTransientDetector.h"

#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace corvale
{
namespace
{

TEST(YTransientDetectorTest, SetupSizesBothWindowsAndTheNormalizer)
{
    YTransientDetector detector;
    EXPECT_DOUBLE_EQ(detector.GetWindowLength(), 0.01);
    EXPECT_EQ(detector.GetLevelWindow().GetLength(), 1);
    EXPECT_EQ(detector.GetMeanWindow().GetLength(), 1);

    detector.Setup(48000.0);
    EXPECT_DOUBLE_EQ(detector.GetWindowLength(), 0.05);
    EXPECT_NEAR(detector.GetNormalizer(), 0.003914884068869563, 1e-15);
    EXPECT_DOUBLE_EQ(detector.GetRateFactor(), 48000.0 / 44100.0);
    // The default window is 0.05 s, and 0.05 * 48000 = 2400 samples for both windows.
    EXPECT_EQ(detector.GetLevelWindow().GetLength(), 2400);
    EXPECT_EQ(detector.GetMeanWindow().GetLength(), 2400);
}

TEST(YTransientDetectorTest, BeforeSetupTheMeasureIsZero)
{
    YTransientDetector detector;
    std::vector<float> x = {0.0f, 1.0f, 0.0f, 4.0f};
    detector.ProcessBothWays(x.data(), x.data(), 4, false);
    for (float v : x)
        EXPECT_EQ(v, 0.0f);
}

// A step from silence to a steady level, measured both ways and attacks only, weighted or not.
TEST(YTransientDetectorTest, StepIsMeasuredOnlyWhileTheWindowsFill)
{
    const double rate = 8000.0;
    // One window length: 0.05 * 8000 = 400 samples. The times below are multiples of it.
    const int32_t n = static_cast<int32_t>(0.05 * rate);
    struct Case
    {
        bool attacksOnly;
        bool weighted;
    };
    const Case cases[] = {{false, false}, {false, true}, {true, false}, {true, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.attacksOnly << c.weighted);
        YTransientDetector detector;
        detector.Setup(rate);
        const float level = 0.25f;
        std::vector<float> x(8 * n, level);
        std::fill(x.begin(), x.begin() + n, 0.0f);
        // Filled with -1, a value the measure cannot take, so a sample left unwritten fails the
        // lower bound.
        std::vector<float> out(x.size(), -1.0f);
        if (c.attacksOnly)
            detector.ProcessAttacks(x.data(), out.data(), static_cast<int32_t>(x.size()), c.weighted);
        else
            detector.ProcessBothWays(x.data(), out.data(), static_cast<int32_t>(x.size()), c.weighted);
        float peak = 0.0f;
        for (size_t i = 0; i < out.size(); ++i)
        {
            ASSERT_TRUE(std::isfinite(out[i]));
            ASSERT_GE(out[i], 0.0f);
            ASSERT_LE(out[i], c.weighted ? level : 1.0f);
            // The step comes at sample 400. The level window fills by 800 and the mean window,
            // which averages its output, by 1200; from there nothing changes and the measure must
            // be exactly 0, not just small.
            if (i < static_cast<size_t>(n) || i >= static_cast<size_t>(3 * n))
            {
                ASSERT_EQ(out[i], 0.0f) << i;
            }
            peak = std::max(peak, out[i]);
        }
        EXPECT_GT(peak, 0.0f);
        // The input counts as a mean square, so a steady 0.25 gives an RMS of 0.5.
        EXPECT_FLOAT_EQ(detector.GetLastRms(), std::sqrt(level));
    }
}

TEST(YTransientDetectorTest, FallingLevelCountsBothWaysButNotAsAttack)
{
    const double rate = 8000.0;
    const int32_t n = static_cast<int32_t>(0.05 * rate);
    std::vector<float> x(6 * n, 0.0f);
    // High for 1200 samples, which is long enough for both windows to settle, then silent. What is
    // measured from sample 1200 on is therefore the fall alone.
    std::fill(x.begin(), x.begin() + 3 * n, 1.0f);
    YTransientDetector both;
    YTransientDetector attacks;
    both.Setup(rate);
    attacks.Setup(rate);
    std::vector<float> a(x.size());
    std::vector<float> b(x.size());
    // Split into blocks: the windows carry their state across calls.
    for (int32_t start = 0; start < static_cast<int32_t>(x.size()); start += 77)
    {
        // 2400 samples in blocks of 77 leave 13 for the last block.
        const int32_t count = std::min<int32_t>(77, static_cast<int32_t>(x.size()) - start);
        both.ProcessBothWays(x.data() + start, a.data() + start, count, false);
        attacks.ProcessAttacks(x.data() + start, b.data() + start, count, false);
    }
    float fallPeak = 0.0f;
    for (int32_t i = 3 * n; i < 6 * n; ++i)
    {
        EXPECT_EQ(b[i], 0.0f) << i;
        fallPeak = std::max(fallPeak, a[i]);
    }
    EXPECT_GT(fallPeak, 0.0f);
}

TEST(YTransientDetectorTest, InPlaceMatchesSeparateBuffersAndNonFiniteInputCountsAsSilence)
{
    std::vector<float> x(3000);
    // The remainder stays below 997 and the angle below 3 radians, where the sine is not negative.
    // The values jump about but stay between 0.5 and 1.
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = static_cast<float>(0.5 + 0.5 * std::sin(0.003 * static_cast<double>(i * i % 997)));
    YTransientDetector first;
    YTransientDetector second;
    first.Setup(44100.0);
    second.Setup(44100.0);
    std::vector<float> out(x.size());
    first.ProcessBothWays(x.data(), out.data(), static_cast<int32_t>(x.size()), true);
    std::vector<float> inPlace = x;
    second.ProcessBothWays(inPlace.data(), inPlace.data(), static_cast<int32_t>(x.size()), true);
    EXPECT_EQ(out, inPlace);

    YTransientDetector clean;
    YTransientDetector dirty;
    clean.Setup(44100.0);
    dirty.Setup(44100.0);
    std::vector<float> zeros = {0.0f, 0.0f, 0.0f};
    std::vector<float> bad = {NAN, INFINITY, -INFINITY};
    std::vector<float> o1(3);
    std::vector<float> o2(3);
    clean.ProcessBothWays(zeros.data(), o1.data(), 3, true);
    dirty.ProcessBothWays(bad.data(), o2.data(), 3, true);
    EXPECT_EQ(o1, o2);
    // The second call shows what the windows kept. One NaN or infinity taken into a running sum
    // would still spoil these outputs, although the samples are now ordinary.
    clean.ProcessAttacks(x.data(), o1.data(), 3, false);
    dirty.ProcessAttacks(x.data(), o2.data(), 3, false);
    EXPECT_EQ(o1, o2);
}

TEST(YTransientDetectorTest, ProcessingAllocatesNothing)
{
    YTransientDetector detector;
    detector.Setup(48000.0);
    std::vector<float> buffer(1024, 0.3f);
    const std::vector<int32_t> sizes = corvale::test::RealtimeBlockSizes(1024, 1000);
    corvale::test::YRealtimeChecker checker;
    int32_t call = 0;
    for (int32_t count : sizes)
    {
        // The block is processed in place, so the pattern of 25 high and 25 silent samples has to
        // be written again before each call.
        for (int32_t i = 0; i < count; ++i)
            buffer[i] = (call + i) % 50 < 25 ? 0.3f : 0.0f;
        // The counter has already gone up when the weighting is chosen, so the argument below sees
        // the next call's number.
        if (call++ % 2)
            detector.ProcessBothWays(buffer.data(), buffer.data(), count, call % 3 == 0);
        else
            detector.ProcessAttacks(buffer.data(), buffer.data(), count, false);
    }
    EXPECT_REALTIME_CLEAN(checker);
}

TEST(YTransientDetectorTest, ShortWindowSetupKeepsTheHistoryOfAnUnchangedWindow)
{
    YTransientDetector detector;
    detector.Setup(48000.0, 0.01);
    EXPECT_EQ(detector.GetLevelWindow().GetLength(), 480);
    EXPECT_EQ(detector.GetMeanWindow().GetLength(), 480);
    EXPECT_NEAR(detector.GetNormalizer(), 0.007646076, 1e-8);
    EXPECT_DOUBLE_EQ(detector.GetRateFactor(), 48000.0 / 44100.0);

    std::vector<float> level(100, 0.5f), out(100);
    detector.ProcessAttacks(level.data(), out.data(), 100, false);
    const double sum = detector.GetLevelWindow().GetSum();
    EXPECT_GT(sum, 0.0);
    detector.Setup(48000.0, 0.01);
    // The same rate and window length leave the sum as it was. A Setup that cleared the window
    // would give 0 here.
    EXPECT_EQ(detector.GetLevelWindow().GetSum(), sum);

    // Shorter windows keep the level window at 0.01 s.
    detector.Setup(48000.0, 0.005);
    EXPECT_EQ(detector.GetLevelWindow().GetLength(), 480);
    EXPECT_EQ(detector.GetMeanWindow().GetLength(), 240);
}

} // namespace
} // namespace corvale
