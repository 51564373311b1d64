/*
 * Checks how the pitch detector derives its frame length from the sample rate, how it hands length
 * and rate on to its analyser and spectrum, and that pushing audio neither allocates nor waits.
 * The tuner is checked for turning note numbers into target frequencies. In both cases the tests
 * make the settings first and then call SetSampleRate or UpdateTargetFrequencies before they read
 * results.
 */
#include "dsp/YPitchDetector.h"
#include "dsp/YTuner.h"

#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace corvale;

TEST(YPitchDetector, FrameSizeFollowsTheRateToTheNearerPowerOfTwo)
{
    struct Case
    {
        double rate;
        bool highResolution;
        int32_t expected;
    };
    // The ideal length scales with the rate from 4096 at 48 kHz, or from 16384 in high resolution,
    // and is then rounded: 8000 Hz gives 682.7, nearer to 512 than to 1024. At 1 Hz it would be
    // 0.09, and the result stops at 1.
    const Case cases[] = {
        {48000.0, false, 4096},  {44100.0, false, 4096},   // 3763: 4096 is nearer than 2048
        {96000.0, false, 8192},  {192000.0, false, 16384}, {22050.0, false, 2048},
        {30000.0, false, 2048},  // 2560: 2048 is nearer than 4096
        {36000.0, false, 4096},  // 3072: halfway, the larger wins
        {48000.0, true, 16384},  {44100.0, true, 16384},   {88200.0, true, 32768},
        {8000.0, false, 512},    {1.0, false, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(YPitchDetector::FrameSizeForRate(c.rate, c.highResolution), c.expected)
            << c.rate << (c.highResolution ? " high" : "");
}

TEST(YPitchDetector, SetSampleRateSizesAnalyserAndSpectrumAndIgnoresRatesBelowOne)
{
    YPitchDetector detector;
    detector.SetSampleRate(44100.0);
    EXPECT_EQ(detector.GetAnalyzer().GetSize(), 4096);
    EXPECT_EQ(detector.GetAnalyzer().GetSpectrum().GetSize(), 4096);
    EXPECT_DOUBLE_EQ(detector.GetAnalyzer().GetSpectrum().GetSampleRate(), 44100.0);
    EXPECT_EQ(detector.GetAnalyzer().GetFillPosition(), 0);

    // Same frame length at another rate: the spectrum still takes the new rate.
    detector.SetSampleRate(48000.0);
    EXPECT_DOUBLE_EQ(detector.GetAnalyzer().GetSpectrum().GetSampleRate(), 48000.0);

    detector.SetHighResolution(true);
    detector.SetSampleRate(96000.0);
    EXPECT_EQ(detector.GetAnalyzer().GetSize(), 32768);
    EXPECT_EQ(detector.GetAnalyzer().GetSpectrum().GetSize(), 32768);

    // A refused rate changes neither the length nor the rate, so both still come from the 96000
    // call.
    detector.SetSampleRate(0.5);
    detector.SetSampleRate(-48000.0);
    EXPECT_EQ(detector.GetAnalyzer().GetSize(), 32768);
    EXPECT_DOUBLE_EQ(detector.GetAnalyzer().GetSpectrum().GetSampleRate(), 96000.0);
}

TEST(YPitchDetector, FeedingFramesNeitherAllocatesNorWaits)
{
    // The analysis side after SetSampleRate, in both resolutions, fed blocks of every size.
    constexpr int32_t kMaxBlock = 2048;
    constexpr double kTwoPi = 6.283185307179586;
    constexpr double kStep = kTwoPi * 110.0 / 44100.0;
    for (const bool highResolution : {false, true})
    {
        SCOPED_TRACE(highResolution);
        YPitchDetector detector;
        detector.SetHighResolution(highResolution);
        detector.SetSampleRate(44100.0);
        const std::vector<int32_t> sizes = test::RealtimeBlockSizes(kMaxBlock);
        std::vector<float> block(kMaxBlock);
        // The phase runs on from block to block, so the analyser gets one unbroken 110 Hz sine
        // however the blocks are cut.
        double phase = 0.0;
        {
            // The checker lives in this scope only: the vectors are allocated before it and the
            // detected frequency is read after it.
            test::YRealtimeChecker checker;
            for (const int32_t size : sizes)
            {
                for (int32_t s = 0; s < size; ++s, phase = std::fmod(phase + kStep, kTwoPi))
                    block[s] = static_cast<float>(0.5 * std::sin(phase));
                detector.GetAnalyzer().Push(block.data(), size);
            }
            EXPECT_REALTIME_CLEAN(checker);
        }
        EXPECT_TRUE(std::isfinite(detector.GetAnalyzer().GetSpectrum().GetDetectedFrequency()));
    }
}

TEST(YTuner, TargetNotesBecomeFrequenciesAgainstTheBase)
{
    YTuner tuner;
    tuner.SetTargetNote(0, 69);
    tuner.SetTargetNote(1, 81);
    tuner.SetTargetNote(2, 57);
    tuner.SetTargetNote(3, 60);
    tuner.SetTargetNote(4, -1);
    // A frequency is base * 2^((note - 69) / 12): note 60 lies nine semitones below 69, so 440 *
    // 2^(-0.75) = 261.63. Note -1 reads back as -1, like a slot that was never set.
    tuner.UpdateTargetFrequencies();
    EXPECT_DOUBLE_EQ(tuner.GetTargetFrequency(0), 440.0);
    EXPECT_DOUBLE_EQ(tuner.GetTargetFrequency(1), 880.0);
    EXPECT_DOUBLE_EQ(tuner.GetTargetFrequency(2), 220.0);
    EXPECT_NEAR(tuner.GetTargetFrequency(3), 261.6255653, 1e-6);
    EXPECT_EQ(tuner.GetTargetFrequency(4), -1.0);
    EXPECT_EQ(tuner.GetTargetFrequency(7), -1.0); // never set

    tuner.SetBaseFrequency(432.0);
    tuner.UpdateTargetFrequencies();
    EXPECT_DOUBLE_EQ(tuner.GetTargetFrequency(0), 432.0);
    EXPECT_DOUBLE_EQ(tuner.GetTargetFrequency(1), 864.0);
}
