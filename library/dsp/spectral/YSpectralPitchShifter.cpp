/*
 * Shifts pitch by moving the region around each spectral peak to a new bin and turning its phase
 * so that it continues from the previous frame. ProcessSpectrum analyses the frame, finds the
 * peaks and their bounds, smooths an envelope, clears the data and resynthesises into it.
 * ShiftPeaks decides where each region goes, ShiftRegion writes its magnitudes and phases, and
 * BuildSpectrum turns those into complex bins. The phases in phaseState outlive the frame, while
 * the other arrays are working space. SetupSpectrum has to size them all for the current FFT
 * before a frame is processed.
 */
#include "dsp/spectral/YSpectralPitchShifter.h"

#include "dsp/signals/YSignalBlockArrays.h"
#include "platform/signalkit/SignalKit.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace corvale
{

namespace
{

// Output values below this are flushed, so that fading partials never leave denormals behind.
constexpr double kFlushLevel = 1e-30;

// A ratio of envelopes may lift a bin by at most this much.
constexpr double kMaxFormantGain = 100.0;

} // namespace

void YPhaseState::Reset(int32_t fftSize)
{
    const int32_t half = std::max(fftSize, 0) / 2;
    SizeSignalArray(phases, half);
    platform::ZeroDoubles(phases.Data(), half);
    resetPending = false;
    copyMode = false;
}

// A peak must exceed two neighbours on each side strictly, so a flat top yields none. Peaks come
// out in ascending order, and peak i owns the bins from bounds[i] up to but not including bounds[i
// + 1]. The bounds array therefore needs one element more than the number of peaks.
int32_t FindSpectrumPeaks(const float* mag, int32_t n, int32_t* peaks, int32_t* bounds, int32_t maxPeaks) noexcept
{
    if (n < 5)
    {
        if (bounds != nullptr)
            bounds[0] = n;
        return 0;
    }
    const int32_t limit = std::min(maxPeaks, n);
    int32_t count = 0;
    for (int32_t j = 2; j <= n - 3 && count < limit; ++j)
    {
        const float m = mag[j];
        if (m > mag[j - 1] && m > mag[j - 2] && m > mag[j + 1] && m > mag[j + 2])
            peaks[count++] = j;
    }
    if (bounds != nullptr)
    {
        bounds[0] = 1;
        for (int32_t j = 1; j < count; ++j)
        {
            const int32_t v = peaks[j - 1];
            const int32_t w = peaks[j];
            int32_t position = -1;
            if (w - v > 1)
                platform::FindMinimum(mag + v + 1, w - v - 1, &position);
            // The minimum's index is relative to v + 1: with peaks at 10 and 20 and the lowest bin
            // at 14, position is 3 and the bound is 14.
            bounds[j] = position >= 0 ? v + 1 + position : w;
        }
        bounds[count] = n;
    }
    return count;
}

void SmoothSpectrumEnvelope(const float* mag, float* envelope, int32_t n, double rate) noexcept
{
    if (n < 1)
        return;
    platform::CopyFloats(mag, envelope, n);
    // The decay per bin follows the bin spacing rate / n, so the smoothing reaches equally far in
    // hertz at different sizes. At a rate of 48000 with n = 1024, g0 is 1 and the gains are about
    // 0.7, 0.5 and 0.3.
    const double g0 = rate * 0.021333333333333333 / n;
    const double gains[3] = {std::exp2(-0.5145731728297583 * g0), std::exp2(-g0),
                             std::exp2(-1.7369655941662063 * g0)};
    // One pass runs down and one up, so each peak spreads to both sides. The upward pass does not
    // preserve level, but ShiftRegion uses only ratios of envelope values, in which a common scale
    // cancels.
    for (double g : gains)
    {
        double y = 0.0;
        for (int32_t i = n - 1; i >= 0; --i)
        {
            y = envelope[i] + g * (y - envelope[i]);
            envelope[i] = static_cast<float>(y);
        }
        y = 0.0;
        for (int32_t i = 0; i < n; ++i)
        {
            y = g * (y + envelope[i]);
            envelope[i] = static_cast<float>(y);
        }
    }
}

YSpectralPitchShifter::YSpectralPitchShifter()
{
    overlap = 0.75;
    synthesisWindow = true;
    YSpectralPitchShifter::Reset();
    SetupSpectrum(overlap, sampleRate, 0);
}

void YSpectralPitchShifter::Reset()
{
    YSpectralProcessor::Reset();
    SetupSpectrum(overlap, sampleRate, size);
}

void YSpectralPitchShifter::SetSampleRate(double rate)
{
    sampleRate = rate;
    YSpectralProcessor::Setup();
    SetupSpectrum(overlap, rate, size);
}

void YSpectralPitchShifter::SetupSpectrum(double overlapFraction, double rate, int32_t fftSize)
{
    spectrum.Setup(overlapFraction, rate, fftSize);
    const int32_t half = std::max(fftSize, 0) / 2;
    SizeSignalArray(envelope, half);
    SizeSignalArray(outputMagnitudes, half);
    SizeSignalArray(cosines, half);
    SizeSignalArray(sines, half);
    SizeSignalArray(phaseCopy, half);
    SizeSignalArray(peaks, half);
    SizeSignalArray(bounds, half + 1);
    peakCount = 0;
    phaseState.Reset(fftSize);
}

void YSpectralPitchShifter::ProcessFrame(int32_t count, const float* frame)
{
    spectrum.SetSeeded(true);
    spectrum.SeedFromAutocorrelation(count, frame);
}

void YSpectralPitchShifter::ProcessSpectrum(int32_t count, float* data)
{
    const int32_t half = spectrum.GetSize() / 2;
    // With no size set, or one that differs from the frame's, the data is left as it came.
    if (half < 1 || count != spectrum.GetSize() || phaseState.phases.Count() != half)
        return;
    spectrum.AnalyzeFrame(data, 1, INT_MAX);
    if (pitchAware)
        spectrum.SelectPitch();
    // INT_MAX is harmless as a limit, because the search also stops at half peaks, which is what
    // the array holds.
    peakCount = FindSpectrumPeaks(spectrum.GetMagnitudes(), half, peaks.Data(), bounds.Data(), INT_MAX);
    SmoothSpectrumEnvelope(spectrum.GetMagnitudes(), envelope.Data(), half, spectrum.GetSampleRate());
    ClearSpectrum(count, data);
    Synthesize(data);
    AfterSynthesis(count, data);
}

void YSpectralPitchShifter::ClearSpectrum(int32_t n, float* data) noexcept
{
    platform::ZeroFloats(data, n);
}

void YSpectralPitchShifter::AfterSynthesis(int32_t, float*) noexcept
{
}

void YSpectralPitchShifter::Synthesize(float* data) noexcept
{
    // With an amount of 0 and a shift of 1 the envelope ratio would compare each bin with itself,
    // so the correction can be skipped.
    const bool plain = std::abs(formantAmount) < 1e-10 && std::abs(formantShift - 1.0) < 1e-10;
    ShiftPeaks(!plain);
    BuildSpectrum(data);
}

void YSpectralPitchShifter::ShiftPeaks(bool preserveFormants) noexcept
{
    const int32_t half = spectrum.GetSize() / 2;
    const double a = pitchRatio;
    double* synthesis = phaseState.phases.Data();
    platform::ZeroDoubles(outputMagnitudes.Data(), half);

    // The reset after silence comes before the copy, so that shifting down restarts from 0 too.
    if (spectrum.GetMaximumMagnitude() < 1.0f)
    {
        phaseState.resetPending = true;
    }
    else if (phaseState.resetPending)
    {
        phaseState.resetPending = false;
        platform::ZeroDoubles(synthesis, half);
    }
    // Shifting down moves regions closer together, so one may write to a bin whose previous phase
    // a later region still has to read. Writing to a copy keeps the last frame's phases intact
    // until the loop ends.
    phaseState.copyMode = a < 1.0;
    double* target = synthesis;
    if (phaseState.copyMode)
    {
        platform::CopyDoubles(synthesis, phaseCopy.Data(), half);
        target = phaseCopy.Data();
    }

    const bool aware = pitchAware && (keepBelow || dropBelow) && spectrum.GetDetectedFrequency() >= 0.0;
    const int32_t fundamental = spectrum.GetDetectedBin();
    for (int32_t i = 0; i < peakCount; ++i)
    {
        const int32_t k = peaks[i];
        const int32_t lo = bounds[i];
        const int32_t hi = bounds[i + 1];
        // Peaks below the detected fundamental are either dropped or passed through at ratio 1;
        // dropBelow wins when both flags are set.
        if (aware && k < fundamental)
        {
            if (dropBelow)
                continue;
            if (k < 1 || hi > half)
                break;
            ShiftRegion(k, lo, hi, 1.0, false, preserveFormants, target);
            continue;
        }
        if (k * a < 1.0)
            break;
        const int32_t t = static_cast<int32_t>(std::nearbyint(k * a));
        // Later peaks land higher still, so the first region that would pass the top of the
        // spectrum ends the loop.
        if (hi + t - k > half)
            break;
        if (hi + t - k <= 0)
            continue;
        ShiftRegion(k, lo, hi, a, true, preserveFormants, target);
    }

    if (phaseState.copyMode)
        platform::CopyDoubles(phaseCopy.Data(), synthesis, half);
}

void YSpectralPitchShifter::ShiftRegion(int32_t k, int32_t lo, int32_t hi, double ratio, bool compress,
                                        bool preserveFormants, double* target) noexcept
{
    const int32_t half = spectrum.GetSize() / 2;
    const float* magnitude = spectrum.GetMagnitudes();
    const float* phase = spectrum.GetPhases();
    const double* synthesis = phaseState.phases.Data();
    double* output = outputMagnitudes.Data();
    const float* env = envelope.Data();
    const double w = spectrum.GetBinWidth();
    const double f = spectrum.GetFrequencies()[k];
    const int32_t t = static_cast<int32_t>(std::nearbyint(k * ratio));

    int32_t from = lo;
    int32_t to = hi;
    int32_t start = t + lo - k;
    // A downward shift narrows the region as well, keeping the bins nearest the peak, so that
    // neighbours do not pile up. With ratio 0.5, k = 100, lo = 90 and hi = 112, source bins 95 to
    // 105 go to 45 to 55.
    if (compress && f > f * ratio)
    {
        const double s = f * ratio / std::max(f, 1.0);
        const int32_t e = static_cast<int32_t>(std::nearbyint((lo - k) * s));
        from = k + e;
        to = k + static_cast<int32_t>(std::nearbyint((hi - k) * s));
        start = t + e;
    }
    // The bracket is the shifted frequency in fractional bins: for t = 50, a bin width of 10 and a
    // target of 503, it is 50 + 3 * 0.1 = 50.3. Advancing the previous phase at t by that amount
    // keeps the partial continuous.
    const double phi = YFFTSpectrum::WrapPhase(
        synthesis[t] + spectrum.GetPhaseAdvance() * (t + (f * ratio - w * t) * spectrum.GetInverseBinWidth()));
    // All bins of the region get this same turn, which preserves the phase relations around the
    // peak.
    const double turn = phi - phase[k];

    // When the region would begin at or below bin 0, the source skips ahead so that its first
    // write is to bin 1: start = -2 begins at from + 3.
    int32_t src = start <= 0 ? from - start + 1 : from;
    int32_t dest = std::max(start, 1);
    const double c = formantAmount;
    const double d = formantShift;
    for (; src < to && src < half && dest < half; ++src, ++dest)
    {
        if (src < 0)
            continue;
        double m = magnitude[src];
        if (preserveFormants)
        {
            // formantAmount moves the envelope lookup from the source bin towards the destination.
            // With src = 100, dest = 200 and a shift of 1, an amount of 0 reads bin 100, 0.5 reads
            // 150 and 1 reads 200, which leaves the formants in place.
            int32_t j = static_cast<int32_t>(std::trunc(((dest - src) * c + src) * d));
            j = std::clamp(j, 0, half - 1);
            // A zero envelope only occurs under zero magnitudes; it must not make 0/0.
            m *= env[src] > 0.0f ? std::min(static_cast<double>(env[j]) / env[src], kMaxFormantGain) : 0.0;
        }
        // Where regions overlap, the stronger bin wins together with its phase; nothing is summed.
        if (m > output[dest])
        {
            output[dest] = m;
            target[dest] = phase[src] + turn;
        }
    }
}

void YSpectralPitchShifter::BuildSpectrum(float* data) noexcept
{
    const int32_t half = spectrum.GetSize() / 2;
    const double* synthesis = phaseState.phases.Data();
    const double* output = outputMagnitudes.Data();
    platform::SineCosine(synthesis, sines.Data(), cosines.Data(), half);
    // Starting at 1 leaves out elements 0 and 1, the packed DC and Nyquist values. The sums below
    // rely on the data having been cleared beforehand.
    for (int32_t k = 1; k < half; ++k)
    {
        if (output[k] <= kFlushLevel)
            continue;
        data[2 * k] += static_cast<float>(output[k] * cosines[k]);
        data[2 * k + 1] += static_cast<float>(output[k] * sines[k]);
    }
}

} // namespace corvale
