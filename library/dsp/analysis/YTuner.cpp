/*
 * Measures how far several target notes are out of tune in one FFT frame. SetSampleRate must size
 * the framer and the peak spectrum alike before Analyse accepts frames. Each frame is reduced to a
 * table of strong peaks, then the targets are matched against it in index order by looking for
 * complete harmonic sets. Peaks taken by one target are marked and count less for the next, so the
 * order of the targets affects the result. Results go out through relaxed atomics, each readable
 * on its own but not as one consistent set.
 */
#include "dsp/analysis/YTuner.h"

#include "dsp/analysis/YPitchDetector.h"
#include "dsp/spectral/YSpectralPitchShifter.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

namespace
{

constexpr auto kTunerOrder = std::memory_order_relaxed;
// One semitone below and above.
constexpr double kSemitoneDown = 0.943874313;
constexpr double kSemitoneUp = 1.059463094;

struct YPeakEntry
{
    double frequency;
    double level;
    bool used;
};

} // namespace

YTuner::YTuner()
{
    overlap = 0.875;
    for (int32_t i = 0; i < kTargetCount; ++i)
    {
        targets[i].store(-1.0, kTunerOrder);
        deviation[i].store(0.0, kTunerOrder);
        lastDeviation[i].store(0.0, kTunerOrder);
        detected[i].store(false, kTunerOrder);
    }
    UpdateTargetFrequencies();
}

void YTuner::UpdateTargetFrequencies() noexcept
{
    const double base = settingsPtr->GetBaseFrequencyInUse();
    for (int32_t i = 0; i < kTargetCount; ++i)
    {
        const int32_t note = settingsPtr->Notes[i].load(kTunerOrder);
        // Note 69 gives the base frequency itself, 81 twice and 57 half of it. A negative note
        // stores -1, which Analyse skips.
        targets[i].store(note >= 0 ? base * std::exp2((note - 69) / 12.0) : -1.0, kTunerOrder);
    }
}

void YTuner::SetSampleRate(double rate)
{
    // Written as a negation so that a rate that is not a number is rejected too; the earlier
    // set-up then stays in force.
    if (!(rate >= 1.0) || !std::isfinite(rate))
        return;
    sampleRate = rate;
    // 16384 points at 48 kHz, by the detector's rule of the nearer power of two.
    const int32_t n = YPitchDetector::NearerPowerOfTwo(rate * 0.3413333333333333);
    SetSize(n);
    YFFTFrameBuffer::Setup();
    YFFTFrameBuffer::Reset();
    spectrum.SetMinimumFrequency(20.0);
    spectrum.SetMaximumFrequency(20000.0);
    spectrum.SetProductLevels(0);
    spectrum.Setup(0.875, rate, n);
}

void YTuner::Analyse(int32_t n, const float* frame) noexcept
{
    const int32_t half = n / 2;
    // A frame whose size differs from the peak spectrum's is left out, and the previous results
    // stand.
    if (half < 5 || spectrum.GetSize() != n)
        return;
    const YPitchDetectionSettings& record = *settingsPtr;
    // The settings keep the count within 2..12; bounded again here against the arrays below, which
    // are sized for kMaxHarmonics, so that their bound is visible where they are indexed.
    const int32_t h = std::clamp(record.GetHarmonicCountInUse(), 2, kMaxHarmonics);
    const double levelThreshold = record.LevelThreshold.load(kTunerOrder);
    const double minAverage = record.MinAverageLevel.load(kTunerOrder);
    const double maxDeviation = record.MaxHarmonicDeviation.load(kTunerOrder);

    // 1., 2. Magnitudes and instantaneous frequencies, then the peaks.
    spectrum.AnalyzeFrame(frame, 1, half);
    const float* m = spectrum.GetMagnitudes();
    const double* f = spectrum.GetFrequencies();
    int32_t* peaks = spectrum.PeakBins.Data();
    const int32_t peakCount = FindSpectrumPeaks(m, half, peaks, nullptr, spectrum.PeakBins.Count());

    // 3. The reference level.
    float top = 0.0f;
    for (int32_t i = 0; i < peakCount; ++i)
        top = std::max(top, m[peaks[i]]);
    auto clearAll = [&] {
        for (std::atomic<bool>& flag : detected)
            flag.store(false, kTunerOrder);
    };
    // Without a peak of magnitude 10 the frame counts as silent. Only the detected flags are
    // cleared; the last deviations stay readable.
    if (!(top >= 10.0f))
    {
        clearAll();
        return;
    }
    // 4. The peak table.
    YPeakEntry table[kMaxPeaks];
    int32_t entries = 0;
    for (int32_t i = 0; i < peakCount && entries < kMaxPeaks; ++i)
    {
        const int32_t k = peaks[i];
        if (m[k] < levelThreshold * top)
            continue;
        // Levels are stored relative to the strongest peak, so they lie between 1e-10 and 1 and
        // the later average test does not depend on loudness.
        table[entries++] = {f[k], std::max(double(m[k]) / top, 1e-10), false};
    }
    // 5.
    if (entries < h)
    {
        clearAll();
        return;
    }
    // 6. The targets in turn.
    int32_t match[kMaxHarmonics + 1];
    int32_t best[kMaxHarmonics + 1];
    for (int32_t t = 0; t < kTargetCount; ++t)
    {
        const double target = targets[t].load(kTunerOrder);
        if (!(target > 0.0))
            continue;
        // Targets 0 to 2 are located by their fundamental, the others by their highest harmonic,
        // where an error in the peak's frequency is divided by h. With h = 4 and a target of 82.4
        // Hz, candidates lie from about 311.1 to 349.2 Hz, around 329.6 Hz.
        const int32_t anchor = t <= 2 ? 1 : h;
        const double low = target * anchor * kSemitoneDown;
        const double high = target * anchor * kSemitoneUp;
        double bestSum = 1.7e308;
        bool found = false;
        // The first pass takes only peaks that no earlier target has claimed as the anchor. The
        // second runs only if that found nothing and admits claimed ones, so notes sharing a peak
        // can still be found.
        for (int32_t pass = 0; pass < 2 && !found; ++pass)
        {
            for (int32_t j = 0; j < entries; ++j)
            {
                const YPeakEntry& candidate = table[j];
                // Ending here relies on the table rising in frequency, as does the end of the
                // nearest-peak search below.
                if (candidate.frequency >= high)
                    break;
                if ((pass == 0 && candidate.used) || candidate.frequency < low)
                    continue;
                const double fundamental = candidate.frequency / anchor;
                match[anchor] = j;
                double levelSum = candidate.level;
                double deviationSum = 0.0;
                bool complete = true;
                for (int32_t harmonic = 1; harmonic <= h && complete; ++harmonic)
                {
                    if (harmonic == anchor)
                        continue;
                    const double expected = harmonic * fundamental;
                    int32_t nearest = -1;
                    double nearestDistance = 0.0;
                    for (int32_t e = 0; e < entries; ++e)
                    {
                        double distance = std::abs(table[e].frequency - expected);
                        // A claimed peak counts as twice as far away. For an expected 220 Hz, a
                        // claimed peak at 221 counts as 2 Hz off and loses to a free one at 218.5.
                        if (table[e].used)
                            distance *= 2.0;
                        if (nearest < 0 || distance < nearestDistance)
                        {
                            nearest = e;
                            nearestDistance = distance;
                        }
                        if (table[e].frequency > expected)
                            break;
                    }
                    // The tolerance uses the real distance, without the doubling, and is relative:
                    // a limit of 0.01 allows less than 4.4 Hz at 440 Hz. One harmonic outside it
                    // rejects the whole candidate.
                    const double trueDistance = std::abs(table[nearest].frequency - expected);
                    if (!(trueDistance < maxDeviation * expected))
                    {
                        complete = false;
                        break;
                    }
                    match[harmonic] = nearest;
                    deviationSum += trueDistance / expected;
                    levelSum += table[nearest].level;
                }
                // The levels must reach the minimum on average, the anchor included. Among the
                // candidates that pass, the smallest summed relative deviation wins, and the
                // earlier one on a tie.
                if (complete && levelSum >= h * minAverage && deviationSum < bestSum)
                {
                    bestSum = deviationSum;
                    found = true;
                    std::copy(match + 1, match + h + 1, best + 1);
                }
            }
        }
        if (!found)
        {
            detected[t].store(false, kTunerOrder);
            continue;
        }
        detected[t].store(true, kTunerOrder);
        double values[kMaxHarmonics];
        // Each harmonic gives its own estimate in semitones: a fundamental found at 443 Hz for a
        // target of 440 Hz gives about 0.118.
        for (int32_t harmonic = 1; harmonic <= h; ++harmonic)
            values[harmonic - 1] = 12.0 * std::log2(table[best[harmonic]].frequency / (harmonic * target));
        std::sort(values, values + h);
        const double measured = values[(h + 1) / 2];
        // A value is published only when it lies within 0.1 semitone of the previous measurement.
        // After 0.30, a 0.34 is shown, while a jump to 0.90 is only remembered and must be
        // confirmed by the next detection.
        if (std::abs(measured - lastDeviation[t].load(kTunerOrder)) < 0.1)
            deviation[t].store(measured, kTunerOrder);
        lastDeviation[t].store(measured, kTunerOrder);
        // Claimed only once the target is settled, so that its own candidates do not compete with
        // each other.
        for (int32_t harmonic = 1; harmonic <= h; ++harmonic)
            table[best[harmonic]].used = true;
    }
}

} // namespace corvale
