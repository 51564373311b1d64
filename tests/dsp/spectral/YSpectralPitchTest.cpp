/*
 * Tests pitch detection, from the bare autocorrelation up to the complete analyser. Analyse
 * configures an analyser, pushes a generated tone through it and leaves the last published pitch
 * to be read from its spectrum. HandFedSpectrum skips the transform: it writes the magnitude and
 * frequency of one bin directly and asks for a pitch, so that confirmation, smoothing and limits
 * can be followed frame by frame. Throughout, -1 means that no pitch has been published.
 */
#include "dsp/spectral/YSpectralPitch.h"

#include "dsp/spectral/YFFT.h"
#include "dsp/spectral/YFFTSpectrum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace corvale
{
namespace spectral_pitch_test
{
namespace
{

constexpr double kPi = std::numbers::pi;

// Each partial is a pair of frequency in Hz and gain. All start at phase zero, and the sum is not
// normalised.
std::vector<float> Tone(int32_t count, double rate, std::initializer_list<std::pair<double, double>> partials)
{
    std::vector<float> out(count);
    for (int32_t i = 0; i < count; ++i)
    {
        double v = 0.0;
        for (const auto& [hz, gain] : partials)
            v += gain * std::sin(2.0 * kPi * hz * i / rate);
        out[i] = static_cast<float>(v);
    }
    return out;
}

TEST(YSpectralPitchTest, AutocorrelationFindsThePeriod)
{
    YFFT fft;
    const std::vector<float> sine = Tone(2048, 48000.0, {{480.0, 1.0}}); // period 100 samples
    int32_t bin = 0;
    const int32_t lag = FindAutocorrelationPeriod(2048, sine.data(), &bin, fft);
    EXPECT_NEAR(lag, 100, 1);
    // The bin is the whole-number quotient of length and period: 2048 / 100 gives 20, and lags of
    // 99 or 101 give the same.
    EXPECT_EQ(bin, 2048 / lag);
    EXPECT_NEAR(bin, 20, 1);
    // The transform is passed in and left resized to twice the sample count, the length at which a
    // zero-padded autocorrelation does not wrap around.
    EXPECT_EQ(fft.GetSize(), 4096);
}

TEST(YSpectralPitchTest, AutocorrelationOfSilenceOrNothingHasNoPeriod)
{
    YFFT fft;
    const std::vector<float> silence(512, 0.0f);
    struct Case { int32_t n; const float* samples; };
    const Case cases[] = {{512, silence.data()}, {0, silence.data()}, {-3, silence.data()}, {16, nullptr}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.n);
        // Starting from 7 shows that the function writes -1 itself, even when the count is zero or
        // negative or the samples are null.
        int32_t bin = 7;
        EXPECT_EQ(FindAutocorrelationPeriod(c.n, c.samples, &bin, fft), -1);
        EXPECT_EQ(bin, -1);
    }
}

// Runs one second of signal through an analyser of 4096 points at 48 kHz.
YFFTSpectrumAnalyzer& Analyse(YFFTSpectrumAnalyzer& analyzer, const std::vector<float>& signal, int32_t mode)
{
    // The bins are 48000 / 4096 = 11.72 Hz apart. Size, rate and pitch settings are all given
    // before Setup, and the signal follows only after it.
    analyzer.SetSize(4096);
    analyzer.SetSampleRate(48000.0);
    YPitchDetectionSettings settings;
    settings.Stabilization = 0.0;
    settings.PitchDetectionMode = mode;
    analyzer.GetSpectrum().ApplyPitchSettings(settings);
    analyzer.Setup();
    // The whole signal goes in with one call, so many frames are analysed and the spectrum keeps
    // the state after the last one.
    analyzer.Push(signal.data(), static_cast<int32_t>(signal.size()));
    return analyzer;
}

TEST(YSpectralPitchTest, AnAnalyserWithoutARateSetsUpTheFramerOnly)
{
    YFFTSpectrumAnalyzer analyzer;
    analyzer.SetSize(1024);
    analyzer.SetSampleRate(0.0);
    analyzer.Setup();
    // With a rate of 0 the spectrum keeps its size of 0. Calling Setup again once a rate is known
    // completes it, without setting the size a second time.
    EXPECT_EQ(analyzer.GetSpectrum().GetSize(), 0);
    analyzer.SetSampleRate(48000.0);
    analyzer.Setup();
    EXPECT_EQ(analyzer.GetSpectrum().GetSize(), 1024);
    EXPECT_DOUBLE_EQ(analyzer.GetSpectrum().GetSampleRate(), 48000.0);
}

TEST(YSpectralPitchTest, StrongSecondHarmonicStillSelectsTheFundamental)
{
    const std::vector<float> tone = Tone(48000, 48000.0, {{220.0, 0.4}, {440.0, 1.0}, {660.0, 0.3}});
    for (int32_t mode : {YPitchDetectionSettings::kModeRobust, YPitchDetectionSettings::kModeSpectrum})
    {
        SCOPED_TRACE(mode);
        YFFTSpectrumAnalyzer analyzer;
        Analyse(analyzer, tone, mode);
        // The centre of bin 19 is 222.7 Hz, so staying within 1 Hz of 220 takes a frequency
        // estimate finer than the bin number.
        EXPECT_NEAR(analyzer.GetSpectrum().GetDetectedFrequency(), 220.0, 1.0);
        EXPECT_EQ(analyzer.GetSpectrum().GetDetectedBin(), 19); // 220 / 11.72 Hz
    }
    // The strongest bin alone is fooled by the louder octave.
    YFFTSpectrumAnalyzer analyzer;
    Analyse(analyzer, tone, YPitchDetectionSettings::kModeLoudestFrequency);
    EXPECT_NEAR(analyzer.GetSpectrum().GetDetectedFrequency(), 440.0, 1.0);
}

TEST(YSpectralPitchTest, HarmonicMedianConfirmsThePitch)
{
    YFFTSpectrumAnalyzer analyzer;
    // More harmonics are asked for than the tone has: it contains the first four of the eight, and
    // the pitch must still come out within 0.5 Hz.
    analyzer.GetSpectrum().SetHarmonics(8);
    Analyse(analyzer, Tone(48000, 48000.0, {{220.0, 1.0}, {440.0, 0.8}, {660.0, 0.6}, {880.0, 0.5}}),
            YPitchDetectionSettings::kModeSpectrum);
    EXPECT_NEAR(analyzer.GetSpectrum().GetDetectedFrequency(), 220.0, 0.5);
}

TEST(YSpectralPitchTest, SilenceLeavesThePitchUnpublished)
{
    for (int32_t mode : {YPitchDetectionSettings::kModeRobust, YPitchDetectionSettings::kModeSpectrum})
    {
        YFFTSpectrumAnalyzer analyzer;
        Analyse(analyzer, std::vector<float>(24000, 0.0f), mode);
        EXPECT_EQ(analyzer.GetSpectrum().GetDetectedFrequency(), -1.0);
        EXPECT_EQ(analyzer.GetSpectrum().GetDetectedBin(), -1);
    }
}

// A spectrum of 64 points at 6400 Hz (100 Hz bins, hop 8) whose frames are written by hand.
struct HandFedSpectrum
{
    HandFedSpectrum()
    {
        // The loudest-bin mode makes the outcome depend on the one bin written by Frame. An
        // overlap of 0.875 leaves a hop of 64 x 0.125 = 8 samples, or 1.25 ms at this rate.
        spectrum.SetMode(YPitchDetectionSettings::kModeLoudestFrequency);
        spectrum.SetMaximumFrequency(3000.0);
        spectrum.Setup(0.875, 6400.0, 64);
    }
    // One frame with its only energy at bin 3, estimated at hz.
    void Frame(double hz)
    {
        // The pitch follows the written frequency, not the position of the bin: the tests pass 500
        // or 1000 Hz although bin 3 is centred at 300 Hz. The arrays keep their content between
        // calls.
        spectrum.GetMagnitudes()[3] = 10.0f;
        spectrum.GetFrequencies()[3] = hz;
        spectrum.SelectPitch();
    }
    YFFTSpectrum spectrum;
};

TEST(YSpectralPitchTest, AveragingConfirmsEveryThirdSteadyFrame)
{
    HandFedSpectrum fed;
    YPitchDetectionSettings settings;
    settings.Stabilization = 0.0;
    settings.MaxFrequency = 3000.0;
    settings.PitchDetectionMode = YPitchDetectionSettings::kModeLoudestFrequency;
    // Stabilization is a time in seconds. Three hops of 8 samples at 6400 Hz make 0.00375 s, which
    // the spectrum turns into 3 frames.
    settings.Stabilization = 3.0 * 8.0 / 6400.0;
    fed.spectrum.ApplyPitchSettings(settings);
    ASSERT_EQ(fed.spectrum.GetAverageFrames(), 3);

    // The first frame only starts the wait. The third steady frame after it publishes 303, and
    // three more publish 306. The published value is that frame's own estimate and not a mean,
    // which would be 302 for the last three.
    const double frames[] = {300.0, 301.0, 302.0, 303.0, 304.0, 305.0, 306.0};
    const double published[] = {-1.0, -1.0, -1.0, 303.0, 303.0, 303.0, 306.0};
    for (int32_t i = 0; i < 7; ++i)
    {
        fed.Frame(frames[i]);
        EXPECT_EQ(fed.spectrum.GetDetectedFrequency(), published[i]) << i;
    }
    // A jump beyond 0.8 .. 1.25 restarts the wait.
    fed.Frame(500.0);
    // 500 / 306 is about 1.63, beyond the allowed 1.25. The counter goes back to 3, and the old
    // pitch stays published meanwhile.
    EXPECT_EQ(fed.spectrum.GetDetectedFrequency(), 306.0);
    EXPECT_EQ(fed.spectrum.GetHoldCounter(), 3);
}

TEST(YSpectralPitchTest, SmoothingLimitsTheStepPerConfirmation)
{
    HandFedSpectrum fed;
    fed.spectrum.SetSmoothness(0.5);
    fed.spectrum.UpdateSmoothing();
    // The range is a step in decades per confirmation, here 8 x 1.26 / 6400 = 0.001575.
    const double range = 8.0 * (20.0 * 0.0625 + 0.01) / 6400.0;
    ASSERT_NEAR(fed.spectrum.GetSmoothingRange(), range, 1e-15);
    fed.spectrum.SetMaximumFrequency(5000.0);
    // With nothing published before, the first pitch is taken over without smoothing.
    fed.Frame(100.0);
    EXPECT_DOUBLE_EQ(fed.spectrum.GetDetectedFrequency(), 100.0);
    // The input jumps a full decade, but the published pitch may only move by the range, to about
    // 100.36 Hz.
    fed.Frame(1000.0);
    EXPECT_NEAR(fed.spectrum.GetDetectedFrequency(), 100.0 * std::pow(10.0, range), 1e-9);
}

TEST(YSpectralPitchTest, FrequencyLimitsAndLevelGateSkipTheFrame)
{
    struct Case { double hz; double threshold; bool published; };
    const Case cases[] = {
        {300.0, -1.0, true},
        {10.0, -1.0, false},   // below the minimum
        {3500.0, -1.0, false}, // above the maximum
        {300.0, 1.0, false},   // 1 x 32 bins above the frame's peak of 10
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.hz);
        HandFedSpectrum fed;
        fed.spectrum.SetLevelThreshold(c.threshold);
        std::vector<float> flat(64, 0.0f);
        flat[6] = 10.0f; // bin 3
        // The analysed frame supplies the level that the gate compares, a peak of 10 at bin 3.
        // Frame then replaces the estimate with the frequency under test. In the last row the gate
        // asks for 1 x 32, more than 10, and the frame is skipped.
        fed.spectrum.AnalyzeFrame(flat.data(), 0, 0);
        fed.Frame(c.hz);
        EXPECT_EQ(fed.spectrum.GetDetectedFrequency() > 0.0, c.published);
    }
}

} // namespace
} // namespace spectral_pitch_test
} // namespace corvale
