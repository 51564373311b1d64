/*
 * Feeds synthetic spectra and tones to a pitch spectrum and its analyzer and checks geometry, bin
 * range, smoothing, frequency estimates, harmonic products and real-time behaviour. The spectrum
 * tests call Setup first, and range or smoothing changes made later are followed by the matching
 * update call before they are read. Frames from SineSpectrum go straight to AnalyzeFrame, which
 * carries phase from one frame to the next. The analyzer tests configure first, call Setup and
 * then push samples, so that the buffers are ready before audio arrives.
 */
#include "dsp/spectral/YFFTSpectrum.h"

#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace corvale
{
namespace
{

constexpr double kPi = std::numbers::pi;

// The packed spectrum of a Hann-windowed sine of the given frequency (in bins), taken at sample
// offset start, as a framer would hand it over.
std::vector<float> SineSpectrum(YFFT& fft, int32_t n, double bins, int64_t start, double amplitude = 1.0)
{
    std::vector<float> data(n);
    for (int32_t i = 0; i < n; ++i)
    {
        // Dividing by n and not n - 1 gives the periodic Hann window, whose mean is one half. A
        // sine on a whole bin then peaks at amplitude * n / 4.
        const double window = 0.5 - 0.5 * std::cos(2.0 * kPi * i / n);
        // The phase counts from start, so frames cut at different offsets belong to one continuous
        // sine, which the phase comparison between frames needs.
        data[i] = static_cast<float>(amplitude * window * std::sin(2.0 * kPi * bins * double(start + i) / n));
    }
    fft.SetSize(n);
    fft.Forward(data.data());
    return data;
}

TEST(YFFTSpectrumTest, SetupDerivesGeometryAndClearsState)
{
    YFFTSpectrum spectrum;
    EXPECT_EQ(spectrum.GetDetectedFrequency(), -1.0);
    // An overlap of 0.875 of 1024 samples is 896, leaving a hop of 128. One hop advances bin 1 by
    // 2 pi * 128 / 1024, an eighth of a turn, and a bin is 48000 / 1024 = 46.875 Hz wide.
    spectrum.Setup(0.875, 48000.0, 1024);
    EXPECT_EQ(spectrum.GetOverlapCount(), 896);
    EXPECT_EQ(spectrum.GetHop(), 128);
    EXPECT_NEAR(spectrum.GetPhaseAdvance(), 2.0 * kPi / 8.0, 1e-12);
    EXPECT_DOUBLE_EQ(spectrum.GetBinWidth(), 46.875);
    EXPECT_EQ(spectrum.GetLastPeakBin(), -1);
    EXPECT_EQ(spectrum.GetDetectedBin(), -1);
    // Defaults 20 .. 1000 Hz.
    EXPECT_EQ(spectrum.GetFirstBin(), 0);
    // 1000 Hz lies at bin 21.33, and the range ends at the bin above it; 20 Hz lies at 0.43 and
    // the range begins at the bin below.
    EXPECT_EQ(spectrum.GetLastBin(), 22);
}

// The autocorrelation seed of a full frame runs a 2N-point transform; Setup plans it so that the
// first frame on the audio thread plans nothing.
TEST(YFFTSpectrumTest, SetupPlansTheAutocorrelationTransform)
{
    YFFTSpectrum spectrum;
    spectrum.Setup(0.875, 48000.0, 1024);
    EXPECT_EQ(spectrum.GetFFT().GetSize(), 2048);
}

TEST(YFFTSpectrumTest, BinRangeIsClampedIntoTheSpectrum)
{
    struct Case { double minimum; double maximum; int32_t first; int32_t last; };
    // 100 Hz is bin 2.13, so the range starts at 2. In the third row the maximum falls below the
    // start and is raised to it, leaving a range of one bin. 511 is the last bin below Nyquist for
    // 1024 samples.
    const Case cases[] = {
        {-50.0, 1000.0, 0, 22},     // below 0
        {100.0, 30000.0, 2, 511},   // above Nyquist
        {1000.0, 100.0, 21, 21},    // maximum below minimum
        {1e300, 1e300, 511, 511},   // absurd values stay in range
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.minimum);
        YFFTSpectrum spectrum;
        spectrum.Setup(0.875, 48000.0, 1024);
        spectrum.SetMinimumFrequency(c.minimum);
        spectrum.SetMaximumFrequency(c.maximum);
        spectrum.UpdateBinRange();
        EXPECT_EQ(spectrum.GetFirstBin(), c.first);
        EXPECT_EQ(spectrum.GetLastBin(), c.last);
    }
}

TEST(YFFTSpectrumTest, AveragingAndSmoothingFollowTheHop)
{
    YFFTSpectrum spectrum;
    spectrum.Setup(0.875, 48000.0, 1024);
    EXPECT_FALSE(spectrum.IsSmoothing());

    spectrum.SetSmoothness(0.0);
    spectrum.UpdateSmoothing();
    EXPECT_TRUE(spectrum.IsSmoothing());
    // One hop lasts 128 / 48000 s, about 2.67 ms, and the range is a hundredth of that at
    // smoothness 0.
    EXPECT_NEAR(spectrum.GetSmoothingRange(), 0.01 * 128.0 / 48000.0, 1e-15);

    // 0.1 s x 48000 / 128 = 37.5 frames, rounded to even.
    YPitchDetectionSettings settings;
    settings.Stabilization = 0.0;
    settings.Stabilization = 0.1;
    spectrum.ApplyPitchSettings(settings);
    EXPECT_EQ(spectrum.GetAverageFrames(), 38);
    spectrum.UpdateSmoothing();
    // Averaging widens the range in proportion to the frames: 38 times the value above, about 1.01
    // ms.
    EXPECT_NEAR(spectrum.GetSmoothingRange(), 38 * 0.01 * 128.0 / 48000.0, 1e-15);

    spectrum.SetSmoothness(1.0);
    spectrum.UpdateSmoothing();
    EXPECT_FALSE(spectrum.IsSmoothing());
}

TEST(YFFTSpectrumTest, PhaseVocoderEstimatesBinFrequencies)
{
    constexpr int32_t n = 1024;
    const double rate = 48000.0;
    struct Case { double bins; };
    const Case cases[] = {{40.0}, {40.25}, {100.5}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bins);
        YFFTSpectrum spectrum;
        spectrum.Setup(0.875, rate, n);
        YFFT fft;
        // The small offset settles the tie at 100.5, which lround would take up to 101; here it
        // gives 100. For 40 and 40.25 the result is 40 either way.
        const int32_t k = static_cast<int32_t>(std::lround(c.bins - 0.01));
        // The second frame begins one hop after the first. A frequency between bins can only be
        // told from the phase change across that hop, so one frame would not be enough.
        for (int32_t frame = 0; frame < 2; ++frame)
            spectrum.AnalyzeFrame(SineSpectrum(fft, n, c.bins, frame * 128).data(), 1, n / 2);
        // Bin 40.25 stands for 1886.72 Hz. The 0.01 Hz tolerance is far below the bin width, so
        // returning the bin centre would fail by almost 12 Hz.
        EXPECT_NEAR(spectrum.GetFrequencies()[k], c.bins * spectrum.GetBinWidth(), 0.01);
    }
}

TEST(YFFTSpectrumTest, AnalysisKeepsFrequenciesOutsideTheRange)
{
    YFFTSpectrum spectrum;
    spectrum.Setup(0.875, 48000.0, 256);
    YFFT fft;
    // A marker above the analysed range, which ends at 40. It must survive the frame unchanged.
    spectrum.GetFrequencies()[50] = 123.0;
    spectrum.AnalyzeFrame(SineSpectrum(fft, 256, 10.0, 0).data(), 1, 40);
    EXPECT_EQ(spectrum.GetFrequencies()[50], 123.0);
    // A Hann window halves the sine's peak of n / 2, so amplitude 1 gives 256 / 4 = 64.
    EXPECT_NEAR(spectrum.GetMaximumMagnitude(), 256.0 / 4.0, 0.5);
}

TEST(YFFTSpectrumTest, TooManyProductLevelsZeroTheMagnitudes)
{
    YFFTSpectrum spectrum;
    spectrum.Setup(0.875, 48000.0, 256);
    // One level already clears the upper half of the bins, as the next test shows; 40 levels leave
    // no bin of the 128 with a full product.
    spectrum.SetProductLevels(40);
    YFFT fft;
    spectrum.AnalyzeFrame(SineSpectrum(fft, 256, 10.0, 0).data(), 1, 128);
    for (int32_t k = 0; k < 128; ++k)
        ASSERT_EQ(spectrum.GetMagnitudes()[k], 0.0f) << k;
}

TEST(YFFTSpectrumTest, OneProductLevelFoldsTheOctaveOntoItsRoot)
{
    // Partials at bins 10 and 20: the product at bin 10 is rescaled to the frame's peak, and the
    // upper half is cleared.
    YFFTSpectrum spectrum;
    spectrum.Setup(0.875, 48000.0, 256);
    spectrum.SetProductLevels(1);
    YFFT fft;
    std::vector<float> a = SineSpectrum(fft, 256, 10.0, 0);
    // The octave is twice as strong, so the frame's peak of about 128 is at bin 20 while bin 10
    // alone would be about 64. Matching the peak at bin 10 therefore proves the rescaling.
    const std::vector<float> b = SineSpectrum(fft, 256, 20.0, 0, 2.0);
    // The transform is linear, so adding the packed spectra equals transforming the sum of both
    // sines.
    for (size_t i = 0; i < a.size(); ++i)
        a[i] += b[i];
    spectrum.AnalyzeFrame(a.data(), 1, 128);
    EXPECT_NEAR(spectrum.GetMagnitudes()[10], spectrum.GetMaximumMagnitude(), 1e-3);
    for (int32_t k = 64; k < 128; ++k)
        ASSERT_EQ(spectrum.GetMagnitudes()[k], 0.0f) << k;
}

TEST(YFFTSpectrumTest, SilenceAnalysesToFiniteZeros)
{
    YFFTSpectrum spectrum;
    spectrum.Setup(0.875, 48000.0, 256);
    std::vector<float> silence(256, 0.0f);
    // The range includes bin 0 here. Repeated silent frames also make the previous frame silent,
    // so neither a missing phase nor a division by a zero magnitude may leave NaN or infinity
    // behind.
    for (int32_t frame = 0; frame < 3; ++frame)
        spectrum.AnalyzeFrame(silence.data(), 0, 128);
    EXPECT_EQ(spectrum.GetMaximumMagnitude(), 0.0f);
    for (int32_t k = 0; k < 128; ++k)
        ASSERT_TRUE(std::isfinite(spectrum.GetFrequencies()[k])) << k;
}

TEST(YFFTSpectrumTest, AnalyzerSeedsOnlyBelow5001Hz)
{
    struct Case { double maximum; bool seeded; };
    // The limit itself is excluded: a maximum of exactly 5001 Hz does not seed.
    const Case cases[] = {{1000.0, true}, {5001.0, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.maximum);
        YFFTSpectrumAnalyzer analyzer;
        analyzer.SetSize(2048);
        analyzer.SetSampleRate(48000.0);
        analyzer.GetSpectrum().SetMaximumFrequency(c.maximum);
        analyzer.Setup();
        // Twice the frame size, so a full frame is reached within the one push.
        std::vector<float> tone(4096);
        for (size_t i = 0; i < tone.size(); ++i)
            tone[i] = static_cast<float>(std::sin(2.0 * kPi * double(i) / 480.0)); // 100 Hz
        analyzer.Push(tone.data(), static_cast<int32_t>(tone.size()));
        EXPECT_EQ(analyzer.GetSpectrum().IsSeeded(), c.seeded);
    }
}

TEST(YFFTSpectrumTest, AnalyzerFramesNeitherAllocateNorWaitInEveryMode)
{
    struct Case
    {
        int32_t mode;
        int32_t harmonics;
        int32_t productLevels;
        double averagingSeconds;
    };
    const Case cases[] = {
        {YPitchDetectionSettings::kModeRobust, 4, 2, 0.05},
        {YPitchDetectionSettings::kModeSpectrum, 8, 1, 0.0},
        {YPitchDetectionSettings::kModeLoudestFrequency, 0, 0, 0.2},
    };
    constexpr int32_t kMaxBlock = 1024;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        YFFTSpectrumAnalyzer analyzer;
        analyzer.SetSize(2048);
        analyzer.SetSampleRate(48000.0);
        YFFTSpectrum& spectrum = analyzer.GetSpectrum();
        spectrum.SetMode(c.mode);
        spectrum.SetHarmonics(c.harmonics);
        spectrum.SetProductLevels(c.productLevels);
        spectrum.SetAveragingTime(c.averagingSeconds);
        spectrum.SetSmoothness(0.5);
        // Comes after the settings and before the checker starts, so that whatever Setup allocates
        // for the chosen mode falls outside the checked scope.
        analyzer.Setup();
        const std::vector<int32_t> sizes = test::RealtimeBlockSizes(kMaxBlock);
        std::vector<float> block(kMaxBlock);
        const double step = 2.0 * kPi * 220.0 / 48000.0;
        double phase = 0.0;
        {
            test::YRealtimeChecker checker;
            for (size_t i = 0; i < sizes.size(); ++i)
            {
                // A 220 Hz tone with harmonics that drops out now and then.
                const bool silent = i % 40 >= 36;
                // The phase runs on through silent blocks and across block borders, and the fmod
                // keeps it within one turn.
                for (int32_t s = 0; s < sizes[i]; ++s, phase = std::fmod(phase + step, 2.0 * kPi))
                    block[s] = silent ? 0.0f : static_cast<float>(0.4 * std::sin(phase) + 0.2 * std::sin(2.0 * phase));
                analyzer.Push(block.data(), sizes[i]);
            }
            EXPECT_REALTIME_CLEAN(checker);
        }
        // Finite is enough here, as this test is about allocation and waiting; a NaN from the
        // dropouts would still be caught.
        EXPECT_TRUE(std::isfinite(spectrum.GetDetectedFrequency()));
    }
}

} // namespace
} // namespace corvale
