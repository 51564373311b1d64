/*
 * Turns each packed spectrum into phases, frequency estimates and magnitudes per bin, and frames a
 * signal to feed that analysis. Setup derives the hop and bin geometry that the Update calls and
 * AnalyzeFrame divide by, so it comes before them. For a frame, the raw samples may seed the peak
 * search, then AnalyzeFrame fills the bins and SelectPitch decides on them. The previous phases
 * carry over from frame to frame, which is what makes the frequency estimates possible.
 */
#include "dsp/spectral/YFFTSpectrum.h"

#include "dsp/signals/YSignalBlockArrays.h"
#include "dsp/spectral/YSpectralPitch.h"
#include "platform/signalkit/SignalKit.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace corvale
{

namespace
{

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// The longest frame the autocorrelation seed accepts.
constexpr int32_t kMaxAutocorrelationFrame = 1 << 28;

} // namespace

// Counts the half turns in d, rounds them to whole turns and removes those. For d = 4 there is one
// half turn, (1 + 1) / 2 gives one turn, and the result is 4 - 6.283 = -2.283; d = 2 gives
// trunc(0.5) = 0 turns and stays as it is.
double YFFTSpectrum::WrapPhase(double d) noexcept
{
    constexpr double pi = std::numbers::pi;
    if (d > 0.0)
        d -= kTwoPi * std::trunc((std::trunc(d / pi) + 1.0) / 2.0);
    else
        d += kTwoPi * std::trunc((std::trunc(-d / pi) + 1.0) / 2.0);
    return d;
}

void YFFTSpectrum::Setup(double overlapFraction, double rate, int32_t newSize)
{
    if (newSize < 0)
        newSize = 0;
    const int32_t half = newSize / 2;
    SizeSignalArray(magnitudes, half);
    SizeSignalArray(phases, half);
    SizeSignalArray(work, half);
    SizeSignalArray(frequencies, half);
    SizeSignalArray(previousPhases, half);

    size = newSize;
    sampleRate = rate;
    overlap = overlapFraction;
    // Capped at size - 1 so that the hop is at least one sample for a non-empty frame; later
    // divisions by the hop and by phaseAdvance rely on it. Size 2048 at 0.875 gives an overlap of
    // 1792 and a hop of 256.
    overlapCount = std::max(0, std::min(size - 1, static_cast<int32_t>(std::trunc(size * overlap))));
    const double overlapRatio = size > 0 ? static_cast<double>(overlapCount) / size : 0.0;
    // The phase that bin 1 gains over one hop, 2 pi * hop / size; bin k gains k times as much. At
    // an overlap of 0.875 it is 2 pi / 8 = 0.785.
    phaseAdvance = kTwoPi - kTwoPi * overlapRatio;
    binWidth = size > 0 ? rate / size : 0.0;
    inverseBinWidth = rate != 0.0 ? size / rate : 0.0;
    lastPeakBin = -1;
    platform::ZeroDoubles(previousPhases.Data(), half);
    detectedBin = -1;
    detectedFrequency = -1.0;
    heldFrequency = 0.0;
    holdCounter = 0;
    maximumMagnitude = 0.0f;
    // The autocorrelation seed of a frame transforms 2N points: planned here, so that the first
    // frame on the audio thread finds the transform ready.
    if (size > 0 && size <= kMaxAutocorrelationFrame)
        fft.SetSize(2 * size);
    SizeSignalArray(autocorrelation, AutocorrelationScratchCount(size));
    if (rate >= 1.0)
    {
        // Before UpdateSmoothing, which multiplies its range by the average frames.
        if (size != 0)
            UpdateAverageFrames();
        UpdateSmoothing();
        UpdateBinRange();
    }
}

void YFFTSpectrum::UpdateAverageFrames() noexcept
{
    if (sampleRate < 1.0 || size == 0)
        return;
    // Averaging time in hops, rounded to nearest: 0.1 s at 48000 Hz with a hop of 256 is 18.75, so
    // 19 frames.
    averageFrames = static_cast<int32_t>(std::nearbyint(averagingTime * sampleRate / (size - overlapCount)));
}

void YFFTSpectrum::UpdateSmoothing() noexcept
{
    if (sampleRate < 1.0)
        return;
    if (smoothness + 1e-10 < 1.0)
    {
        const double s2 = smoothness * smoothness;
        // The hop in seconds, scaled by the fourth power of the smoothness; the 0.01 keeps the
        // range above zero at smoothness 0. A smoothness of 0.5 gives a factor of 20 * 0.0625 +
        // 0.01 = 1.26.
        smoothingRange = (size - overlapCount) * (20.0 * s2 * s2 + 0.01) / sampleRate;
        if (averageFrames > 0)
            smoothingRange *= averageFrames;
        smoothing = true;
    }
    else
    {
        smoothing = false;
    }
}

void YFFTSpectrum::UpdateBinRange() noexcept
{
    if (sampleRate < 1.0)
        return;
    // For a size of 0 or 1 this is -1, still a valid upper bound for the clamps below, and both
    // bins end at 0.
    const int32_t top = size / 2 - 1;
    const double first = std::floor(minimumFrequency * size / sampleRate);
    const double last = std::ceil(maximumFrequency * size / sampleRate);
    // Clamped in double first so that absurd frequencies cannot overflow the conversion.
    firstBin = std::max(0, static_cast<int32_t>(std::clamp(first, -1.0, static_cast<double>(top))));
    // Never below firstBin, so the range holds at least one bin even when the maximum frequency is
    // under the minimum. With size 2048 at 48000 Hz, 20 to 1000 Hz gives bins 0 to 43.
    lastBin = std::max(firstBin, static_cast<int32_t>(std::clamp(last, -1.0, static_cast<double>(top))));
}

void YFFTSpectrum::ApplyPitchSettings(const YPitchDetectionSettings& settings) noexcept
{
    minimumFrequency = settings.MinFrequency.load(std::memory_order_relaxed);
    maximumFrequency = settings.MaxFrequency.load(std::memory_order_relaxed);
    mode = settings.PitchDetectionMode.load(std::memory_order_relaxed);
    UpdateBinRange();
    const double stabilization = settings.Stabilization.load(std::memory_order_relaxed);
    if (std::abs(stabilization - averagingTime) >= 1e-10)
    {
        averagingTime = stabilization;
        UpdateAverageFrames();
    }
}

void YFFTSpectrum::SetHarmonics(int32_t count)
{
    harmonics = count;
    SizeSignalArray(harmonicList, std::max(count, 0) + 1);
}

// Phases and magnitudes cover the whole half spectrum, but only bins from first up to end,
// exclusive, get a new frequency estimate; the others keep their previous phase and estimate. In
// the packed layout slots 0 and 1 are DC and Nyquist, so entry 0 mixes the two.
void YFFTSpectrum::AnalyzeFrame(const float* spectrum, int32_t first, int32_t end) noexcept
{
    const int32_t half = size / 2;
    if (half < 1 || spectrum == nullptr)
        return;
    float* phase = phases.Data();
    float* magnitude = magnitudes.Data();
    for (int32_t k = 0; k < half; ++k)
        phase[k] = std::atan2(spectrum[2 * k + 1], spectrum[2 * k]);

    double* previous = previousPhases.Data();
    double* frequency = frequencies.Data();
    const int32_t stop = std::min(end, half);
    for (int32_t k = std::max(first, 0); k < stop; ++k)
    {
        // What remains after subtracting the advance expected of a tone exactly at the bin centre
        // is the tone's offset from that centre.
        const double d = WrapPhase(phase[k] - (previous[k] + k * phaseAdvance));
        previous[k] = phase[k];
        // Dividing by the advance of one bin turns the offset into bins. For k = 10, a bin width
        // of 23.4375 Hz, phaseAdvance 0.785 and d = 0.393, the estimate is 10.5 bins, about 246
        // Hz.
        frequency[k] = binWidth * (k + d / phaseAdvance);
    }

    for (int32_t k = 0; k < half; ++k)
        magnitude[k] = std::hypot(spectrum[2 * k], spectrum[2 * k + 1]);
    // Taken before the product levels, which rescale to this peak.
    maximumMagnitude = platform::FindMaximum(magnitude, half, nullptr);

    if (productLevels < 1)
        return;
    float* scratch = work.Data();
    for (int32_t level = 1; level <= productLevels; ++level)
    {
        // Each level halves the range, so 2k + 1 stays within what the level before produced: a
        // half of 1024 gives 512, then 256 bins. The test keeps the shift below the width of the
        // type.
        const int32_t u = level < 31 ? half >> level : 0;
        if (u < 1)
            continue;
        for (int32_t k = 0; k < u; ++k)
            scratch[k] = (magnitude[2 * k] + magnitude[2 * k + 1]) * magnitude[k];
        const float m = platform::FindMaximum(scratch, u, nullptr);
        // Brings the level's peak back to the frame's maximum, so that repeated products neither
        // grow nor fade away. The floor avoids a division by zero on a silent frame.
        const float gain = static_cast<float>(maximumMagnitude / std::max(static_cast<double>(m), 1e-10));
        platform::MultiplyByConstant(scratch, gain, magnitude, u);
    }
    const int32_t zeroFrom = productLevels < 31 ? half >> productLevels : 0;
    platform::ZeroFloats(magnitude + zeroFrom, half - zeroFrom);
}

void YFFTSpectrum::SeedFromAutocorrelation(int32_t n, const float* samples) noexcept
{
    int32_t bin = -1;
    const int32_t lag = FindAutocorrelationPeriod(n, samples, &bin, fft, autocorrelation.Data(), autocorrelation.Count());
    lastPeakBin = bin;
    // A bin at or past the top of the spectrum has no estimate; it is far above 500 Hz anyway.
    if (bin >= 1 && (bin >= size / 2 || frequencies[bin] >= 500.0))
    {
        // The size test precedes the lookup so that frequencies is not indexed past its end. The
        // estimate read is the one left by the last AnalyzeFrame call.
        seeded = false;
        lastPeakBin = -1;
    }
    else
    {
        seeded = lag > 0;
    }
}

void YFFTSpectrumAnalyzer::Setup()
{
    YFFTFrameBuffer::Setup();
    // Without a usable rate there is no spectrum to set up: the framer alone is ready.
    if (sampleRate < 1.0)
        return;
    spectrum.Setup(overlap, sampleRate, size);
    YFFTFrameBuffer::Reset();
}

void YFFTSpectrumAnalyzer::ProcessFrame(int32_t count, const float* samples)
{
    // The autocorrelation is run only for a maximum frequency below 5001 Hz;
    // SeedFromAutocorrelation may then still withdraw the flag.
    spectrum.SetSeeded(spectrum.GetMaximumFrequency() < 5001.0);
    if (spectrum.IsSeeded())
        spectrum.SeedFromAutocorrelation(count, samples);
}

void YFFTSpectrumAnalyzer::ProcessSpectrum(int32_t, const float* data)
{
    // With two or more harmonics the estimates must reach beyond the last pitch bin, because
    // harmonics of a pitch lie above it.
    const int32_t end = spectrum.GetHarmonics() >= 2 ? spectrum.GetSize() / 2 : spectrum.GetLastBin();
    spectrum.AnalyzeFrame(data, spectrum.GetFirstBin(), end);
    spectrum.SelectPitch();
}

} // namespace corvale
