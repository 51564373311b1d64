/*
 * Turns recorded audio into single periods of N samples for the generator. One path resamples a
 * whole buffer into the custom sample table and flags the change. The other takes the sample
 * already in loadedSample, picks a window, detects its pitch, cuts consecutive periods at rising
 * crossings, brings each to N samples and averages them. The result goes to extractedPeriod and on
 * to the harmonic analysis, and the outcome is left in statusText and SampleAvailable.
 */
#include "generators/YSignalGenerator.h"

#include "audiofiles/YSampleBuffer.h"
#include "core/YException.h"
#include "core/strings/YFormatter.h"
#include "core/threads/YScopedLock.h"
#include "core/values/YValueText.h"
#include "dsp/spectral/YFFTSpectrum.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace corvale
{

namespace
{

constexpr int32_t N = YSignalGenerator::kTableSize;

} // namespace

// The caller's own buffer is resampled to N samples, so it loses its original length. Only channel
// 0 is used, and an empty buffer throws before the generator is touched.
void YSignalGenerator::SetCustomSample(YSampleBuffer& sample)
{
    if (sample.GetLength() <= 0 || sample.GetStoredChannelCount() <= 0)
        throw YException("The specified sample is empty.");
    sample.ResampleToLength(N, true, false);
    const float* channel = sample.GetChannel(0);
    float* customSample = CustomSampleForWriting();
    float peak = 0.0f;
    for (int32_t i = 0; i < N; ++i)
    {
        // A NaN or infinity becomes silence; left in, it would also spoil the scaling by the peak.
        const float value = std::isfinite(channel[i]) ? channel[i] : 0.0f;
        customSample[i] = value;
        peak = std::max(peak, std::abs(value));
    }
    // Only a table above full scale is scaled: a peak of 2.0 turns 1.0 into 0.5, while a peak of
    // 0.4 leaves the values alone.
    if (peak > 1.0f)
    {
        for (int32_t i = 0; i < N; ++i)
            customSample[i] /= peak;
    }
    hasCustomSample = true;
    changed.store(true);
    harmonicsDirty.store(false);
    PostSettingsChanged();
}

void YSignalGenerator::ClearCustomSample()
{
    // Only the flag is dropped; the table keeps its samples.
    hasCustomSample = false;
    changed.store(true);
    harmonicsDirty.store(false);
    PostSettingsChanged();
}

int32_t YSignalGenerator::AnalysisFrameSize(double rate) noexcept
{
    // At 44100 Hz the target is 3763 and the loop below reaches 4096, which is 333 away against
    // 1715 for 2048, so 4096 is returned. A target of 3 lies midway between 2 and 4 and gives 2. A
    // NaN or tiny rate gives 1.
    const double target = std::round(0.08533333333333333 * rate);
    const int32_t f = target >= 1.0 ? static_cast<int32_t>(std::min(target, double(1 << 24))) : 1;
    int32_t g = f;
    if (f >= 3)
    {
        g = 1;
        while (g < f)
            g <<= 1;
    }
    // A tie takes the smaller size.
    return std::abs(f - g) < std::abs(g / 2 - f) ? g : std::max(g / 2, 1);
}

// Linear resampling in place that keeps the first and last sample. The buffer needs room for the
// larger of length and N.
void YSignalGenerator::StretchPeriod(float* buffer, int32_t length)
{
    if (length == N || length <= 0)
        return;
    // The factor is 1/8191, so index 8191 maps to the last source sample. With length 4096, index
    // 8190 maps to about 4094.5 and blends samples 4094 and 4095.
    const double step = (length - 1) * 0.00012208521548040532;
    const auto at = [&](int32_t i) {
        const double x = i * step;
        const int32_t k = static_cast<int32_t>(x);
        const double b = x - k;
        const float y0 = buffer[k];
        const float y1 = k + 1 < std::max(length, N) ? buffer[k + 1] : y0;
        return static_cast<float>(y0 + b * (y1 - y0));
    };
    if (length == 1)
    {
        for (int32_t i = 1; i < N; ++i)
            buffer[i] = buffer[0];
        return;
    }
    if (length < N)
    {
        buffer[N - 1] = buffer[length - 1];
        // When stretching, the source position lies below i, so going downwards reads entries that
        // are not yet overwritten. Going upwards would read results instead of source samples.
        for (int32_t i = N - 2; i >= 1; --i)
            buffer[i] = at(i);
        return;
    }
    // When shrinking, the source position is at or ahead of i, so this direction has to be
    // upwards.
    for (int32_t i = 1; i <= N - 2; ++i)
        buffer[i] = at(i);
    buffer[N - 1] = buffer[length - 1];
}

// Cubic interpolation through four neighbouring samples that treats the source as a loop: indices
// wrap at length, so a step that runs past the end continues at the start. The curve passes
// exactly through y0 at b = 0 and y1 at b = 1.
void YSignalGenerator::ResamplePeriod(const float* source, int32_t length, float* destination, double step)
{
    if (length <= 0)
    {
        std::memset(destination, 0, sizeof(float) * N);
        return;
    }
    for (int32_t i = 0; i < N; ++i)
    {
        const double x = i * step;
        const int64_t k = static_cast<int64_t>(x);
        const double b = x - static_cast<double>(k);
        const double y0 = source[k % length];
        const double y1 = source[(k + 1) % length];
        // Adding length before the modulo keeps the index from going negative at k = 0.
        const double ym = source[(k + length - 1) % length];
        const double y2 = source[(k + 2) % length];
        destination[i] = static_cast<float>(y0 + b * (y1 - ym) / 2.0 + b * b * (2.0 * y1 + ym - 2.5 * y0 - 0.5 * y2) +
                                            b * b * b * (3.0 * (y0 - y1) + y2 - ym) / 2.0);
    }
}

// A failed analysis only sets the message and clears SampleAvailable; the earlier extracted period
// and harmonics stay in place.
void YSignalGenerator::AnalyzeSamplePitch()
{
    YScopedLock hold(lock);
    YSampleBuffer& sample = *loadedSample;
    const int32_t total = sample.GetStoredChannelCount() > 0 ? sample.GetLength() : 0;
    if (total < N)
    {
        statusText = YString("Sample was not loaded or is too short.");
        SampleAvailable = false;
        return;
    }
    const double position = std::isfinite(SamplePosition) ? std::clamp(SamplePosition, 0.0, 1.0) : 0.2;
    int64_t start = static_cast<int64_t>(total * position);
    // Leaves at least 16384 samples after the start where the sample has that many: with 48000
    // samples and position 0.8, the start moves from 38400 to 31616.
    start = std::max<int64_t>(std::min<int64_t>(start, total - 16384), 0);
    const float* x = sample.GetChannel(0) + start;
    const int32_t R = total - static_cast<int32_t>(start);
    const double rate = sample.sampleRate;

    double pitch = -1.0;
    {
        auto analyzer = std::make_unique<YFFTSpectrumAnalyzer>();
        analyzer->GetSpectrum().SetMinimumFrequency(20.0);
        if (rate >= 1.0)
        {
            const int32_t size = AnalysisFrameSize(rate);
            analyzer->SetSampleRate(rate);
            if (size != analyzer->GetSize())
            {
                analyzer->SetSize(size);
                analyzer->YFFTFrameBuffer::Setup();
            }
            analyzer->GetSpectrum().Setup(analyzer->GetOverlap(), rate, size);
            analyzer->Reset();
            // Feeds about one second of audio, raised to N for low rates, and never more than the
            // R samples that remain.
            const int64_t fed = std::max<int64_t>(N, std::min<int64_t>(std::llround(rate), R));
            analyzer->Push(x, static_cast<int32_t>(std::min<int64_t>(fed, R)));
            pitch = analyzer->GetSpectrum().GetDetectedFrequency();
        }
    }
    if (!std::isfinite(pitch) || pitch <= 10.0)
    {
        statusText = YString("Unable to detect the sample pitch.");
        SampleAvailable = false;
        return;
    }
    // The expected period in whole samples: 44100 Hz at 440 Hz gives 100.
    const int32_t P = static_cast<int32_t>(std::min(std::trunc(rate / pitch), double(N)));
    // Without a rising zero crossing m stays at R, which also keeps the averaging loop from
    // starting.
    int32_t m = R;
    for (int32_t i = 1; i < R; ++i)
    {
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
        {
            m = i;
            break;
        }
    }
    const float z = m < R ? x[m] : 0.0f;
    // The accumulator and the period buffer (which a long period stretches up to L samples).
    std::vector<float> accumulator(N, 0.0f);
    std::vector<float> period;
    double a = SampleAveraging;
    if (!std::isfinite(a))
        a = 1.0;
    int32_t periods = 0;
    int64_t reported = 0;
    bool countRanOut = true;
    while (a > 0.1 && P >= 1 && static_cast<int64_t>(m) + P - 1 < R)
    {
        // The search starts two samples short of the expected period: P = 100 first tests a
        // crossing at m + 98. The minimum of 3 keeps the lower index from falling before m.
        int32_t j = std::max(P, 3);
        bool found = false;
        for (; static_cast<int64_t>(m) + j - 2 < R; ++j)
        {
            if (x[m + j - 3] < z && z <= x[m + j - 2])
            {
                found = true;
                break;
            }
        }
        if (!found)
        {
            reported = j - 2;
            countRanOut = false;
            break;
        }
        const int32_t L = j - 2;
        // A period under two samples cannot be resampled; the averaging ends there.
        if (L < 2)
        {
            reported = L;
            countRanOut = false;
            break;
        }
        // Quick mode stretches the cut period linearly; the other modes use the cubic resampler
        // and differ in the step.
        if (DetectionMode == kDetectQuick)
        {
            period.assign(static_cast<size_t>(std::max(L, N)), 0.0f);
            std::memcpy(period.data(), x + m, sizeof(float) * static_cast<size_t>(L));
            StretchPeriod(period.data(), L);
        }
        else
        {
            period.assign(N, 0.0f);
            const double step = DetectionMode == kDetectAccurateByDetection ? (L - 1 + z) / 8191.0 : (rate / pitch) / 8191.0;
            ResamplePeriod(x + m, L, period.data(), step);
        }
        // A fractional average weights the last period less: 2.5 adds three periods with weights
        // 1, 1 and 0.5. A remainder of 0.1 or less is dropped.
        const float weight = a >= 1.0 ? 1.0f : static_cast<float>(a);
        for (int32_t i = 0; i < N; ++i)
            accumulator[i] += weight * period[i];
        m += L;
        ++periods;
        reported = L;
        a -= 1.0;
    }
    if (countRanOut && a > 0.1)
        reported = P - 2; // the next period did not fit
    if (SampleAveraging <= 0.1)
        reported = 0;
    float peak = 0.0f;
    for (float value : accumulator)
        peak = std::max(peak, std::abs(value));
    // Periods were summed, so the peak brings the sum back to full scale. A nearly silent sum is
    // left alone rather than blown up.
    if (peak > 1e-4f)
    {
        for (float& value : accumulator)
            value /= peak;
    }
    extractedPeriod->SetFormat(1, rate, N, false);
    std::memcpy(extractedPeriod->GetChannel(0), accumulator.data(), sizeof(float) * N);
    AnalyzeHarmonics(accumulator.data(), sampleMagnitudes, samplePhases);
    // Placeholders follow the order of the Add calls, not their place in the text: {4} is the
    // note, added last. The analyzed time is the last period length times the count.
    YFormatter formatter("Sample was analyzed successfully.\nDetected pitch {0} Hz ({4}), length of a period {1} samples ({2}), analyzed {3}");
    formatter.AddDouble(pitch)
        .AddInteger(reported)
        .AddString(FormatMilliseconds(reported / rate))
        .AddString(FormatMilliseconds(reported * static_cast<double>(periods) / rate))
        .AddString(FormatNoteWithCents(pitch));
    statusText = formatter.GetResult();
    SampleAvailable = true;
}

} // namespace corvale
