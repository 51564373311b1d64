/*
 * Estimates the pitch of a frame, from its samples by autocorrelation and from its spectrum by
 * peak selection. SelectPitch is the entry to the spectral part: it checks the level, gets a
 * candidate bin from WalkToPeak, PickPeak or the plain maximum, holds it until it has been steady
 * long enough, and passes it to ConfirmPitch, which refines the frequency and stores the result.
 * WalkToPeak and PickPeak both leave their answer in lastPeakBin, where the next walk starts. They
 * need the magnitudes and frequencies of the current frame to be in place.
 */
#include "dsp/spectral/YSpectralPitch.h"

#include "core/memory/YScratchBufferPool.h"
#include "dsp/spectral/YFFT.h"
#include "dsp/spectral/YFFTSpectrum.h"
#include "dsp/kernels/YVectorKernels.h"
#include "platform/signalkit/SignalKit.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>

namespace corvale
{

int32_t AutocorrelationScratchCount(int32_t n) noexcept
{
    if (n < 1 || n > (1 << 28))
        return 0;
    // Twice the frame leaves room for every lag without wrap-around: 1000 samples need 2048
    // values, and so do 1024.
    return n <= 1 ? 2 * n : static_cast<int32_t>(std::bit_ceil(static_cast<uint32_t>(2 * n)));
}

int32_t FindAutocorrelationPeriod(int32_t n, const float* samples, int32_t* bin, YFFT& fft, float* scratch,
                                  int32_t scratchCount) noexcept
{
    *bin = -1;
    if (n < 1 || samples == nullptr || n > (1 << 28))
        return -1;
    const int32_t m = AutocorrelationScratchCount(n);
    try
    {
        // Pooled memory only when the caller brought none large enough.
        std::optional<YScratchBufferGuard> pooled;
        float* r = scratch;
        if (r == nullptr || scratchCount < m)
        {
            pooled.emplace(m * static_cast<int32_t>(sizeof(float)));
            r = pooled->Floats();
        }
        platform::CopyFloats(samples, r, n);
        // Without the zero tail the circular product would fold the end of the frame back onto its
        // start.
        platform::ZeroFloats(r + n, m - n);
        fft.SetSize(m);
        fft.Forward(r);
        // Multiplying the spectrum by its own conjugate gives the power spectrum, whose inverse
        // transform is the autocorrelation. Elements 0 and 1 are the real DC and Nyquist values,
        // so they are squared separately from the complex bins.
        r[0] *= r[0];
        r[1] *= r[1];
        YVectorKernels::MultiplyConjugate(r + 2, r + 2, r + 2, m / 2 - 1);
        fft.Inverse(r);
        if (std::abs(fft.GetScale() - 1.0) >= 1e-10)
            platform::MultiplyByConstantInPlace(fft.GetScale(), r, m);

        // r[0] is the value at lag 0, a measure of the frame's energy. The negated comparison also
        // turns away NaN.
        if (!(r[0] > 1e-5f))
            return -1;
        // The values next to lag 0 are high for any smooth signal and say nothing about its
        // period. The search therefore skips to the first negative value and on to the next
        // positive one.
        int32_t k = 1;
        while (k < n && !(r[k] < 0.0f))
            ++k;
        if (k < n)
        {
            while (k < n && !(r[k] > 0.0f))
                ++k;
        }
        if (k > n)
            return -1;
        // Starting no lower than 3 keeps the lag at 2 or more, even when position stays -1, so the
        // division below never meets zero.
        const int32_t start = std::max(k, 3);
        int32_t position = -1;
        if (start < n)
        {
            int32_t minimumAt = -1;
            int32_t maximumAt = -1;
            const float low = platform::FindMinimum(r + start, n - start, &minimumAt);
            const float high = platform::FindMaximum(r + start, n - start, &maximumAt);
            position = std::abs(low) >= std::abs(high) ? minimumAt : maximumAt;
        }
        // A period of lag samples repeats n / lag times in the frame, which is its bin in an
        // n-point spectrum: 2048 samples with a lag of 100 give bin 20.
        const int32_t lag = start + position;
        *bin = n / lag;
        return lag;
    }
    catch (...)
    {
        // No scratch memory or no transform for this size: no period this frame.
        *bin = -1;
        return -1;
    }
}

int32_t YFFTSpectrum::WalkToPeak(int32_t first, int32_t last) noexcept
{
    const int32_t half = size / 2;
    const int32_t b = std::min(last, half - 1);
    const float* magnitude = magnitudes.Data();
    auto climb = [&](int32_t i) {
        // Each step goes to a strictly larger neighbour, so the climb cannot cycle. The open
        // interval keeps both neighbours within range; a start outside it is returned unchanged
        // and clamped by the caller.
        while (first < i && i < b)
        {
            const float left = magnitude[i - 1];
            const float here = magnitude[i];
            const float right = magnitude[i + 1];
            if (left >= right)
            {
                if (here >= left)
                    break;
                --i;
            }
            else
            {
                if (here >= right)
                    break;
                ++i;
            }
        }
        return i;
    };
    int32_t d = std::max(first, std::min(b, climb(lastPeakBin)));
    // A peak from 500 Hz up that is about 30 dB weaker than the bin an octave above is given up
    // for that octave. Magnitude 1 at bin 40 against 40 at bin 80 gives 1 < 1.264, and the climb
    // restarts at 80. The limit half / 2 keeps 2 * d inside the array.
    if (d >= 0 && d < half / 2 && frequencies[d] >= 500.0 && magnitude[d] < 0.0316f * magnitude[2 * d])
        d = std::max(first, std::min(b, climb(2 * d)));
    lastPeakBin = d;
    return std::max(first, std::min(b, d));
}

int32_t YFFTSpectrum::PickPeak() noexcept
{
    const int32_t half = size / 2;
    if (size < 2)
        return -1;
    float* w = work.Data();
    const float* magnitude = magnitudes.Data();
    platform::CopyFloats(magnitude, w, half);
    if (platform::FindMaximum(w, half, nullptr) < 1.0f)
        return -1;

    const int32_t first = firstBin;
    const int32_t last = std::min(lastBin, half);
    int32_t position = -1;
    platform::FindMaximum(w + first, last - first, &position);
    const int32_t t = first + position;
    int32_t s = first;
    if (t > first)
    {
        const float g = 0.01f * w[t];
        // A bin below the strongest one counts as a possible fundamental from 1% of its magnitude.
        // The bin directly under the peak is left out of the test.
        if (platform::FindMaximum(w + first, t - first - 1, nullptr) >= g)
        {
            platform::CopyFloats(magnitude, w, half);
            s = t;
            // Weaker bins are cleared, and s ends at the lowest one that survives.
            for (int32_t k = t - 1; k >= first; --k)
            {
                if (w[k] < g)
                    w[k] = 0.0f;
                else
                    s = k;
            }
            // Each bin is weighted by the magnitudes around its second and then its third
            // harmonic, so a fundamental outgrows its overtones. With lone peaks of 10 at bins 20,
            // 40 and 60, bin 20 reaches 1000 while bins 40 and 60 drop to 0.
            for (int32_t k = s; 2 * k < half - 2; ++k)
                w[k] *= magnitude[2 * k] + magnitude[2 * k + 1];
            int32_t k = s;
            for (; 3 * k < half - 3; ++k)
                w[k] *= magnitude[3 * k] + magnitude[3 * k + 1] + magnitude[3 * k + 2];
            // Bins whose third harmonic lies beyond the spectrum were not fully weighted and must
            // not compete.
            if (k < half)
                platform::ZeroFloats(w + k, half - k);
        }
    }

    position = -1;
    platform::FindMaximum(w + s, last - s, &position);
    const int32_t peak = s + position;
    int32_t result = -1;
    if (peak > first)
    {
        result = peak;
        if (peak >= 4)
        {
            // The peak may still be an overtone, so bins near its half, third and quarter are
            // tried at 10% of its weighted value. A later hit replaces an earlier one, so the
            // quarter wins. For peak 20 the half tries 10, 11 and 9.
            const double e = 0.1 * w[peak];
            auto near = [&](int32_t c) {
                const int32_t candidates[3] = {c, c + 1, c - 1};
                for (int32_t candidate : candidates)
                {
                    if (candidate >= 0 && candidate < half && w[candidate] >= e)
                        return candidate;
                }
                return -1;
            };
            const int32_t octave = near(peak / 2);
            if (octave >= 0)
                result = octave;
            if (peak >= 6)
            {
                const int32_t third = near(peak / 3);
                if (third >= 0)
                    result = third;
            }
            if (peak >= 8)
            {
                const int32_t quarter = near(peak / 4);
                if (quarter >= 0)
                    result = quarter;
            }
        }
    }
    lastPeakBin = result;
    return result;
}

// Divides the frequency measured at each strong harmonic by its number and takes the median of
// these estimates, so one disturbed partial cannot pull the result. Estimates of 100.4, 100.1 and
// 100.0 give 100.1. Fewer than two agreeing harmonics leave the bin's own frequency.
void YFFTSpectrum::ConfirmPitch(int32_t bin) noexcept
{
    const int32_t half = size / 2;
    const double f0 = frequencies[bin];
    double f = f0;
    if (f0 >= 1.0 && harmonics > 0 && harmonicList.Count() > 0)
    {
        double* list = harmonicList.Data();
        const int32_t capacity = harmonicList.Count();
        int32_t count = 0;
        list[count++] = f0;
        const float e = 0.1f * magnitudes[bin];
        for (int32_t h = 2; h <= harmonics && count < capacity; ++h)
        {
            const int64_t index = static_cast<int64_t>(h) * bin;
            if (index >= half - 4)
                break;
            const int32_t i = static_cast<int32_t>(index);
            if (magnitudes[i] < e)
                continue;
            const double estimate = frequencies[i] / h;
            if (std::abs(estimate / f0 - 1.0) < 0.1)
                list[count++] = estimate;
        }
        if (count > 2)
        {
            std::sort(list, list + count);
            f = list[count / 2];
        }
    }
    detectedBin = bin;
    const double p = detectedFrequency;
    if (smoothing && p >= 1.0)
    {
        if (f < 1.0)
            return;
        const double logP = std::log10(p);
        // The change is limited in decades around the previous pitch: from 100 with a range of
        // 0.1, the result stays between about 79.4 and 125.9.
        f = std::pow(10.0, std::clamp(std::log10(f), logP - smoothingRange, logP + smoothingRange));
    }
    detectedFrequency = f;
}

void YFFTSpectrum::SelectPitch() noexcept
{
    const int32_t half = size / 2;
    if (half < 1)
        return;
    // The threshold is scaled by the number of bins: 0.01 with 1024 bins requires a maximum of at
    // least 10.24. This and the other early exits before the hold logic keep the previous pitch
    // and hold state.
    if (levelThreshold > 1e-20 && levelThreshold * half > maximumMagnitude)
        return;
    int32_t candidate = -1;
    switch (mode)
    {
    case YPitchDetectionSettings::kModeRobust:
        candidate = seeded ? WalkToPeak(firstBin, lastBin) : PickPeak();
        break;
    case YPitchDetectionSettings::kModeSpectrum:
        candidate = PickPeak();
        break;
    case YPitchDetectionSettings::kModeLoudestFrequency:
    {
        int32_t position = -1;
        platform::FindMaximum(magnitudes.Data() + firstBin, lastBin - firstBin, &position);
        candidate = firstBin + position;
        break;
    }
    default:
        return;
    }
    if (candidate < 1 || candidate >= half)
        return;
    const double f = frequencies[candidate];
    if (f < minimumFrequency || f > maximumFrequency)
        return;
    if (averageFrames < 1)
    {
        ConfirmPitch(candidate);
        return;
    }
    // A jump outside 0.8 to 1.25 times the held frequency restarts the count. With averageFrames =
    // 3, the first frame sets the counter, the next two only follow the drift, and the fourth
    // confirms; after that every third steady frame confirms again.
    if (f < 0.8 * heldFrequency || f > 1.25 * heldFrequency)
    {
        heldFrequency = f;
        holdCounter = averageFrames;
        return;
    }
    const int32_t before = holdCounter--;
    if (before > 1)
    {
        heldFrequency = f;
    }
    else
    {
        ConfirmPitch(candidate);
        heldFrequency = f;
        holdCounter = averageFrames;
    }
}

} // namespace corvale
