/*
 * Tests a spectral pitch shifter at two levels. The spectrum tests build a packed spectrum from
 * windowed sines, pass it through ShifterProbe into the spectrum step, which rewrites it in place,
 * and then read magnitudes at the bins where partials should or should not be. The streaming tests
 * push samples through Process, to look at the tail after a burst and at real-time behaviour.
 * Phase state lives in the shifter and carries over from one spectrum to the next, so each table
 * case builds its own shifter.
 */
#include "dsp/spectral/YSpectralPitchShifter.h"

#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace corvale
{
namespace spectral_pitch_shifter_test
{
namespace
{

constexpr double kPi = std::numbers::pi;
// At 48 kHz this size puts the bins 46.875 Hz apart: bin 40 is 1875 Hz, and bin 512 is the Nyquist
// frequency.
constexpr int32_t kSize = 1024;

// Exposes the spectrum step so that a test can hand it a spectrum directly.
class ShifterProbe : public YSpectralPitchShifter
{
public:
    ShifterProbe()
    {
        SetSize(kSize);
        SetSampleRate(48000.0);
    }
    // The vector must hold kSize floats. It is overwritten with the result, so a test that needs
    // the input afterwards has to build it again.
    void RunSpectrum(std::vector<float>& data) { ProcessSpectrum(kSize, data.data()); }
};

// The packed spectrum of Hann-windowed sines at whole bins with the given amplitudes.
std::vector<float> Spectrum(std::initializer_list<std::pair<int32_t, double>> partials)
{
    std::vector<float> data(kSize);
    for (int32_t i = 0; i < kSize; ++i)
    {
        double v = 0.0;
        for (const auto& [bin, gain] : partials)
            v += gain * std::sin(2.0 * kPi * bin * i / kSize);
        // Dividing by kSize rather than kSize - 1 makes the window periodic. A sine at whole bin k
        // then occupies exactly bins k - 1, k and k + 1, the outer two at half the height of the
        // centre, and the other bins hold only rounding noise.
        data[i] = static_cast<float>(v * (0.5 - 0.5 * std::cos(2.0 * kPi * i / kSize)));
    }
    YFFT fft;
    fft.SetSize(kSize);
    // The transform works in place: from here on data holds pairs of floats per bin instead of
    // samples.
    fft.Forward(data.data());
    return data;
}

// Bin k occupies floats 2k and 2k + 1, so the bin must stay below kSize / 2; bin 511 reads the
// last two floats, 1022 and 1023.
float Magnitude(const std::vector<float>& data, int32_t bin)
{
    return std::hypot(data[2 * bin], data[2 * bin + 1]);
}

// The search leaves out pair 0. The strict comparison lets the lowest bin win a tie, and a
// spectrum of zeros returns 1.
int32_t LoudestBin(const std::vector<float>& data)
{
    int32_t best = 1;
    for (int32_t k = 1; k < kSize / 2; ++k)
    {
        if (Magnitude(data, k) > Magnitude(data, best))
            best = k;
    }
    return best;
}

TEST(YSpectralPitchShifterTest, FindsPeaksAndSplitsRegionsAtMinima)
{
    const float mag[] = {0, 1, 5, 1, 0.5f, 2, 9, 2, 1, 0};
    int32_t peaks[10];
    // The bounds need one entry more than the peaks, because region i runs from bounds[i] to
    // bounds[i + 1]. Here the peaks at 2 and 6 get the regions 1 to 4 and 4 to 10, split at the
    // minimum of 0.5 at index 4.
    int32_t bounds[11];
    ASSERT_EQ(FindSpectrumPeaks(mag, 10, peaks, bounds, 100), 2);
    EXPECT_EQ(peaks[0], 2);
    EXPECT_EQ(peaks[1], 6);
    EXPECT_EQ(bounds[0], 1);
    EXPECT_EQ(bounds[1], 4);
    EXPECT_EQ(bounds[2], 10);
    // The last argument caps the number of peaks, and the bounds may be null when only the peaks
    // are wanted.
    EXPECT_EQ(FindSpectrumPeaks(mag, 10, peaks, nullptr, 1), 1);

    // The first four values still include the 5 at index 2, but with a single value after it no
    // peak is reported. With no peak, bounds[0] receives the count.
    EXPECT_EQ(FindSpectrumPeaks(mag, 4, peaks, bounds, 100), 0);
    EXPECT_EQ(bounds[0], 4);
}

TEST(YSpectralPitchShifterTest, EnvelopeIsSmoothAndPositive)
{
    std::vector<float> mag(512, 0.0f);
    // A single non-zero bin shows the smoothing: its energy has to reach bins 95 and 105, which
    // were zero, and fall off towards 90 and 110.
    mag[100] = 1000.0f;
    std::vector<float> envelope(512);
    SmoothSpectrumEnvelope(mag.data(), envelope.data(), 512, 48000.0);
    EXPECT_GT(envelope[95], 0.0f);
    EXPECT_GT(envelope[105], 0.0f);
    EXPECT_GT(envelope[100], envelope[110]);
    EXPECT_GT(envelope[100], envelope[90]);
}

TEST(YSpectralPitchShifterTest, ShiftMovesPartialsByTheRatio)
{
    // The formant amount is 0 in these rows, so the envelope moves with the partials and does not
    // weaken them at their new place.
    struct Case { double ratio; double formantAmount; int32_t from; int32_t to; };
    const Case cases[] = {
        {2.0, 0.0, 40, 80},
        {1.0, 0.0, 40, 40},
        {0.5, 0.0, 80, 40},
        {1.5, 0.0, 40, 60},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.ratio);
        ShifterProbe shifter;
        shifter.SetPitchRatio(c.ratio);
        shifter.SetFormantAmount(c.formantAmount);
        // A second partial high up bounds the first one's region; shifted up it would end above
        // N/2, so it is dropped.
        std::vector<float> data = Spectrum({{c.from, 1.0}, {400, 0.5}});
        shifter.RunSpectrum(data);
        // The first partial has twice the gain of the one at bin 400, so the loudest bin tells
        // where the first one went, for example 40 x 1.5 = 60.
        EXPECT_EQ(LoudestBin(data), c.to);
        // Shifting up has to empty the old positions. The partial at 400 would land on 600 or 800,
        // both above 512, and bin 500 checks that nothing spills in below that limit.
        if (c.ratio > 1.0)
        {
            EXPECT_LT(Magnitude(data, c.from), 1e-3f);
            EXPECT_LT(Magnitude(data, 400), 1e-3f);
            EXPECT_LT(Magnitude(data, 500), 1e-3f);
        }
        if (c.ratio == 1.0)
        {
            // The run overwrote its input, so the reference is built again. Two bins to each side
            // cover the whole main lobe and one empty neighbour.
            const std::vector<float> input = Spectrum({{c.from, 1.0}, {400, 0.5}});
            for (int32_t k = c.from - 2; k <= c.from + 2; ++k)
                EXPECT_NEAR(Magnitude(data, k), Magnitude(input, k), 1e-3f) << k;
        }
        EXPECT_EQ(data[0], 0.0f);
        EXPECT_EQ(data[1], 0.0f);
    }
}

TEST(YSpectralPitchShifterTest, PreservedFormantsHoldTheEnvelopeInPlace)
{
    // A lone partial is its own envelope: moved an octave away from it, it is attenuated, and
    // letting the envelope move along (amount 0) keeps it whole.
    std::vector<float> results[2];
    // Index 0 holds the envelope in place and index 1 lets it move along, so results[1] is the
    // unattenuated reference for results[0].
    const double amounts[2] = {1.0, 0.0};
    for (int32_t i = 0; i < 2; ++i)
    {
        ShifterProbe shifter;
        shifter.SetPitchRatio(2.0);
        shifter.SetFormantAmount(amounts[i]);
        results[i] = Spectrum({{40, 1.0}, {400, 0.5}});
        shifter.RunSpectrum(results[i]);
    }
    EXPECT_LT(Magnitude(results[0], 80), 0.01f * Magnitude(results[1], 80));
    for (float v : results[0])
        ASSERT_TRUE(std::isfinite(v));
}

TEST(YSpectralPitchShifterTest, ShiftingDownCompressesTheRegion)
{
    ShifterProbe shifter;
    shifter.SetPitchRatio(0.5);
    shifter.SetFormantAmount(0.0);
    std::vector<float> data = Spectrum({{80, 1.0}});
    shifter.RunSpectrum(data);
    // The Hann main lobe (80 +- 1) lands on 40 with half the width: 39 and 41 carry the edges.
    const std::vector<float> input = Spectrum({{80, 1.0}});
    // The region gets narrower but the peak keeps its height: bin 40 must match the input's bin
    // 80, not half of it.
    EXPECT_NEAR(Magnitude(data, 40), Magnitude(input, 80), 1e-3f);
    EXPECT_GT(Magnitude(data, 41), 0.0f);
    EXPECT_LT(Magnitude(data, 80), 1e-3f);
    EXPECT_TRUE(shifter.GetPhaseState().copyMode);
}

TEST(YSpectralPitchShifterTest, PhasesRestartAfterSilence)
{
    ShifterProbe shifter;
    shifter.SetPitchRatio(2.0);
    shifter.SetFormantAmount(0.0);
    // This is a reference into the shifter, so the values written below are what the next spectrum
    // starts from.
    YPhaseState& state = shifter.GetPhaseState();
    for (int32_t k = 0; k < kSize / 2; ++k)
        state.phases[k] = 1.0;
    std::vector<float> silence(kSize, 0.0f);
    // Silence only marks the restart. The phases keep their 1.0 until the next spectrum with
    // energy clears them and takes the mark back.
    shifter.RunSpectrum(silence);
    EXPECT_TRUE(state.resetPending);
    EXPECT_EQ(state.phases[10], 1.0);
    std::vector<float> loud = Spectrum({{40, 1.0}, {400, 0.5}});
    shifter.RunSpectrum(loud);
    EXPECT_FALSE(state.resetPending);
    // Bins below the shifted region were not written: they kept the restarted phase.
    EXPECT_EQ(state.phases[10], 0.0);
    // The partial at bin 40 lands on bin 80, so that phase has been advanced from zero by the
    // shift.
    EXPECT_NE(state.phases[80], 0.0);
}

TEST(YSpectralPitchShifterTest, PitchAwareModeDropsOrKeepsPartialsBelowTheFundamental)
{
    struct Case { bool drop; bool keepsLow; };
    const Case cases[] = {{true, false}, {false, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.drop);
        ShifterProbe shifter;
        shifter.SetPitchRatio(1.5);
        shifter.SetFormantAmount(0.0);
        shifter.SetPitchAware(true);
        shifter.SetDropBelow(c.drop);
        YFFTSpectrum& spectrum = shifter.GetSpectrum();
        spectrum.SetMode(YPitchDetectionSettings::kModeLoudestFrequency);
        spectrum.SetMaximumFrequency(20000.0);
        // The bin range is derived from the frequency limit, so it is refreshed after the limit
        // changes and before the spectrum is searched.
        spectrum.UpdateBinRange();
        // The strongest partial (bin 40) is taken as the fundamental; bin 10 lies below it.
        std::vector<float> data = Spectrum({{10, 0.3}, {40, 1.0}, {400, 0.1}});
        shifter.RunSpectrum(data);
        // The checks below mean something only if bin 40 was chosen as the fundamental, hence an
        // assertion that ends the test.
        ASSERT_EQ(spectrum.GetDetectedBin(), 40);
        EXPECT_EQ(LoudestBin(data), 60);
        // A kept partial stays at bin 10 and is not shifted to bin 15; a dropped one leaves the
        // bin almost empty.
        EXPECT_EQ(Magnitude(data, 10) > 1.0f, c.keepsLow);
    }
}

TEST(YSpectralPitchShifterTest, SilenceInGivesSilenceOut)
{
    YSpectralPitchShifter shifter;
    shifter.SetSize(kSize);
    shifter.SetSampleRate(48000.0);
    shifter.SetPitchRatio(1.5);
    std::vector<float> block(kSize * 8);
    // A loud burst, then silence: the tail must decay to exact zeros without NaN or denormals.
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = i < 2048 ? static_cast<float>(std::sin(0.2 * double(i))) : 0.0f;
    std::vector<float> out(block.size());
    shifter.Process(block.data(), out.data(), static_cast<int32_t>(block.size()));
    const std::vector<float> silence(block.size(), 0.0f);
    // The second run overwrites the output of the first, so the checks below see only what follows
    // the burst by 6144 samples or more.
    shifter.Process(silence.data(), out.data(), static_cast<int32_t>(out.size()));
    for (size_t i = 0; i < out.size(); ++i)
    {
        ASSERT_TRUE(std::isfinite(out[i])) << i;
        ASSERT_NE(std::fpclassify(out[i]), FP_SUBNORMAL) << i;
    }
    // The last sample comes after 14336 samples of silence, and it must be exactly zero, not
    // merely small.
    EXPECT_EQ(out.back(), 0.0f);
}

TEST(YSpectralPitchShifterTest, ProcessingNeitherAllocatesNorWaits)
{
    struct Case
    {
        double ratio;
        double formantAmount;
        bool pitchAware;
    };
    const Case cases[] = {{1.5, 0.0, false}, {0.7, 1.0, false}, {1.25, 0.5, true}};
    constexpr int32_t kMaxBlock = 512;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.ratio);
        YSpectralPitchShifter shifter;
        shifter.SetSize(kSize);
        shifter.SetSampleRate(48000.0);
        shifter.SetPitchRatio(c.ratio);
        shifter.SetFormantAmount(c.formantAmount);
        shifter.SetPitchAware(c.pitchAware);
        shifter.SetKeepBelow(c.pitchAware);
        const std::vector<int32_t> sizes = test::RealtimeBlockSizes(kMaxBlock);
        // Each block size has to fit in this buffer, which is allocated before the checker exists
        // so that it does not count against the processing.
        std::vector<float> block(kMaxBlock);
        double phase = 0.0;
        {
            test::YRealtimeChecker checker;
            for (size_t i = 0; i < sizes.size(); ++i)
            {
                // A tone with pauses of silence, which restart the phases.
                const bool silent = i % 50 >= 45;
                // The phase also advances during silent blocks. Wrapping at 2 pi keeps it small
                // and does not disturb the third harmonic, since three times 2 pi is again a whole
                // number of turns.
                for (int32_t s = 0; s < sizes[i]; ++s, phase = std::fmod(phase + 0.05, 2.0 * kPi))
                    block[s] = silent ? 0.0f : static_cast<float>(0.3 * std::sin(phase) + 0.1 * std::sin(3.0 * phase));
                // Input and output are the same buffer, so this covers in-place processing with
                // changing block lengths too.
                shifter.Process(block.data(), block.data(), sizes[i]);
            }
            EXPECT_REALTIME_CLEAN(checker);
        }
        for (float value : block)
            ASSERT_TRUE(std::isfinite(value));
    }
}

} // namespace
} // namespace spectral_pitch_shifter_test
} // namespace corvale
