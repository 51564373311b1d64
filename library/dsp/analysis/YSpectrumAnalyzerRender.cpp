/*
 * Renders the statistics of one source and kind as a curve of kPoints linear magnitudes. A render
 * takes the source's lock and then RenderLock, which covers the shared scratch buffers, and runs
 * RenderCurveHeld. That reads an accumulator, optionally weakens bins that lack harmonics and maps
 * the bins to points, either once or level by level with cross-fades in the log domain.
 */
#include "dsp/analysis/YSpectrumAnalyzer.h"

#include "core/threads/YScopedLock.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace corvale
{

namespace
{

// Reads an accumulator into bins as linear magnitudes: exponentiated in the log domain; in the
// linear domain the start values of the statistics (below 0) read as silence, not as a negative
// magnitude whose logarithm the mapping could not take.
void ReadLinear(YSpectrumAccumulator& accumulator, float* bins, int32_t n, bool logMode)
{
    accumulator.Read(bins);
    if (logMode)
    {
        for (int32_t b = 0; b < n; ++b)
            bins[b] = std::exp(bins[b]);
        return;
    }
    for (int32_t b = 0; b < n; ++b)
        bins[b] = std::max(bins[b], 0.0f);
}

} // namespace

void YSpectrumAnalyzerCore::RenderCurve(YSpectrumSource& source, float* output, int32_t kind, double amount)
{
    // The source's lock comes first, then RenderLock; a caller waiting for them in the opposite
    // order could deadlock with this one.
    YScopedLock hold(source.SourceLock, true, true);
    YScopedLock render(RenderLock, true, true);
    RenderCurveHeld(source, output, kind, amount);
}

bool YSpectrumAnalyzerCore::TryRenderCurve(YSpectrumSource& source, float* output, int32_t kind,
                                           double amount) noexcept
{
    YTriedLock hold(source.SourceLock);
    // When either lock is taken, the output is left untouched, so the caller still has its
    // previous curve.
    if (!hold.IsHeld())
        return false;
    YTriedLock render(RenderLock);
    if (!render.IsHeld())
        return false;
    RenderCurveHeld(source, output, kind, amount);
    return true;
}

void YSpectrumAnalyzerCore::RenderCurveHeld(YSpectrumSource& source, float* output, int32_t kind,
                                            double amount) noexcept
{
    const int32_t n = FFTSize / 2;
    std::fill(output, output + kPoints, 0.0f);
    if (n <= 0 || kind < 0 || kind >= YSpectrumSource::kKinds || RenderBins.Count() < n)
        return;
    float* bins = RenderBins.Data();
    // An accumulator of another size belongs to a set-up that has not reached this source yet.
    auto usable = [&](int32_t level) -> YSpectrumAccumulator* {
        YSpectrumAccumulator* accumulator = source.GetAccumulator(level, kind);
        return accumulator != nullptr && accumulator->GetBins() == n ? accumulator : nullptr;
    };
    if (!source.MultiLevel)
    {
        YSpectrumAccumulator* accumulator = usable(0);
        if (accumulator == nullptr || Mappings[0].FFTSize != FFTSize)
            return;
        ReadLinear(*accumulator, bins, n, source.LogMode);
        Deharmonize(bins, n, amount);
        Mappings[0].Map(bins, output, true, false);
        return;
    }
    float* temp = RenderPoints.Data();
    for (int32_t level = 0; level < kLevels; ++level)
    {
        YSpectrumAccumulator* accumulator = usable(level);
        if (accumulator == nullptr)
            return;
        ReadLinear(*accumulator, bins, n, source.LogMode);
        Deharmonize(bins, n, amount);
        std::fill(temp, temp + kPoints, 0.0f);
        const int32_t first = LevelFirstPoint[level];
        const int32_t last = LevelLastPoint[level];
        Mappings[1 + level].Map(bins, temp + first, true, false);
        for (int32_t i = 0; i < kPoints; ++i)
            temp[i] = std::log(std::max(temp[i], 1e-10f));
        if (level >= 1)
        {
            // In the log domain this multiplies the magnitudes by exp(0.316), about 1.37, for each
            // halving of the rate.
            const float lift = float(level * 0.3162277638912201);
            for (int32_t i = first; i <= last; ++i)
                temp[i] += lift;
        }
        const int32_t* fade = LevelFadePoints;
        if (level <= 3)
        {
            // A level rises over the same points where the next one falls. With a count of 4 the
            // weights are 0, 0.25, 0.5, 0.75 against 1, 0.75, 0.5, 0.25; each pair adds up to 1,
            // so the blend is a weighted geometric mean.
            const int32_t from = fade[level + 2];
            const int32_t count = fade[level + 1] - from + 1;
            const double step = 1.0 / count;
            for (int32_t i = 0; i < count; ++i)
                temp[from + i] *= std::abs(step) < 1e-10 ? 0.0f : float(i * step);
        }
        if (level >= 1)
        {
            const int32_t from = fade[level + 1];
            const int32_t count = fade[level] - from + 1;
            const double step = 1.0 / count;
            for (int32_t i = 0; i < count; ++i)
                temp[from + i] *= float(1.0 - i * step);
        }
        for (int32_t i = first; i <= last; ++i)
            output[i] += temp[i];
    }
    for (int32_t i = 0; i < kPoints; ++i)
        output[i] = std::exp(output[i]);
}

void YSpectrumAnalyzerCore::Deharmonize(float* x, int32_t n, double amount)
{
    if (!(amount > 1e-10) || n <= 0 || DeharmonizeCopy.Count() < n)
        return;
    const float m0 = *std::max_element(x, x + n);
    if (!(m0 > 1e-5f))
        return;
    float* c = DeharmonizeCopy.Data();
    std::memcpy(c, x, sizeof(float) * size_t(n));
    // Four squarings give v = (1 - amount)^16, so an amount of 0.1 already yields about 0.185.
    float v = float(1.0 - amount);
    for (int32_t i = 0; i < 4; ++i)
        v *= v;
    for (int32_t h = 2; h <= 3; ++h)
    {
        // Bins above top have no h-th multiple within the spectrum and are simply scaled by v.
        const int32_t top = (n - 1) / h;
        x[0] *= v;
        for (int32_t j = 1; j <= top; ++j)
        {
            // Sums the h bins ending at h * j, such as 9 and 10 for j = 5 and h = 2. It reads the
            // copy because x changes during the loop. The result lies between x[j] at v = 1 and
            // x[j] * band at v = 0, so a bin with little at its multiples is lowered.
            float band = 0.0f;
            for (int32_t b = h * j - h + 1; b <= h * j; ++b)
                band += c[b];
            x[j] = x[j] * band + v * (x[j] - x[j] * band);
        }
        for (int32_t j = top + 1; j < n; ++j)
            x[j] *= v;
    }
    // Brings the largest bin back to its former height, since the products above shift the overall
    // level.
    const float m1 = *std::max_element(x, x + n);
    if (m1 > 1e-20f)
    {
        const float scale = m0 / m1;
        for (int32_t j = 0; j < n; ++j)
            x[j] *= scale;
    }
}

} // namespace corvale
