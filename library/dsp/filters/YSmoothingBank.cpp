/*
 * Smooths a curve with a width that varies along it, by running each filter over the whole curve
 * and blending neighbouring results point by point. SetWidths builds the graded list through
 * Resize and Truncate; Run turns SmoothnessEnv into a fractional filter index per point and keeps
 * that map between calls. With no filters the curve is copied, and with one the envelope plays no
 * part. The map and the filter rows are shared members, so the blend holds the lock from sizing
 * them to the last read.
 */
#include "dsp/filters/YSmoothingBank.h"

#include "core/threads/YScopedLock.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace corvale
{

YSmoothingBank::YSmoothingBank()
{
    SmoothnessEnv.Reset(1.0, 0.0);
}

YSmoothingBank::~YSmoothingBank()
{
    Truncate(0);
}

void YSmoothingBank::SetWidths(double minimumWidth, double maximumWidth)
{
    const double c = std::max(minimumWidth, 1.0);
    const double w = std::max(maximumWidth, c);
    if (std::abs(w - MaxWidth) < 1e-10 && std::abs(c - MinWidth) < 1e-10)
        return;
    MinWidth = c;
    MaxWidth = w;
    // Widths beyond any display (or not finite) would ask for absurd kernels.
    const double ratio = std::min(w / c, 1e6);
    // With the ratio capped at a million, whose log2 is just under 20, the list never exceeds 21
    // filters.
    const int32_t g = static_cast<int32_t>(std::ceil(std::log(ratio) * 1.4426950408889634));
    if (g > 0)
    {
        Resize(g + 1);
        // Squared steps put more filters at the narrow end. For widths 1 to 10 the log2 is 3.32,
        // so g = 4 and the five widths are 1, 1.5625, 3.25, 6.0625 and 10.
        for (int32_t i = 0; i <= g; ++i)
            Filters[i]->SetWidth(c + (w - c) * double(i) * double(i) / (double(g) * double(g)));
    }
    else if (c > 1.0)
    {
        Resize(1);
        Filters[0]->SetWidth(c);
    }
    else
    {
        Resize(0);
    }
    // The index map scales with the filter count, yet mapPoints records only n. Run also refreshes
    // the map when Prepare reports a rebuild, hence the evaluator is emptied here.
    Evaluator.Clear();
}

void YSmoothingBank::Resize(int32_t count)
{
    count = std::max(count, 0);
    if (count < Filters.Count())
    {
        Truncate(count);
        return;
    }
    while (Filters.Count() < count)
        Filters.Add(new YSmoothingFilter(1.0));
}

void YSmoothingBank::Truncate(int32_t count)
{
    count = std::max(count, 0);
    for (int32_t i = count; i < Filters.Count(); ++i)
        Filters[i]->Clear();
    Filters.SetCount(count);
    if (Filters.Count() > 2)
    {
        // Capacity is trimmed to a power of two: five remaining filters bring a larger one down to
        // 8.
        int32_t power = 1;
        while (power < Filters.Count())
            power <<= 1;
        if (power < Filters.Capacity())
            Filters.SetCapacity(power);
    }
}

void YSmoothingBank::Apply(const float* source, float* destination, int32_t n)
{
    Run(source, destination, n, false);
}

void YSmoothingBank::ApplyMaximum(const float* source, float* destination, int32_t n)
{
    Run(source, destination, n, true);
}

void YSmoothingBank::Smooth(YSmoothingFilter& filter, const float* source, float* destination, int32_t n,
                            bool maximum)
{
    if (maximum)
        filter.ApplyMaximum(source, destination, n);
    else
        filter.ApplyExtended(source, destination, n, true);
}

void YSmoothingBank::Run(const float* source, float* destination, int32_t n, bool maximum)
{
    if (n <= 0)
        return;
    const int32_t count = Filters.Count();
    if (count == 0)
    {
        if (source != destination)
            std::memmove(destination, source, sizeof(float) * size_t(n));
        return;
    }
    if (count == 1)
    {
        Smooth(*Filters[0], source, destination, n, maximum);
        return;
    }
    YScopedLock hold(lock, true, true);
    if (IndexMap.Count() < n)
        IndexMap.SetCount(n);
    const int64_t needed = int64_t(n) * count;
    if (outputs.Count() < needed)
        outputs.SetCount(int32_t(needed));
    const bool rebuilt = Evaluator.Prepare(SmoothnessEnv, true, false);
    if (rebuilt || n != mapPoints)
    {
        // At least 1, so that a single point does not divide by zero. Five points get x = 0, 0.25,
        // 0.5, 0.75 and 1.
        const int32_t span = std::max(n, 2) - 1;
        const double step = 1.0 / span;
        float* map = IndexMap.Data();
        Evaluator.EvaluateRamp(map, 0.0, step, n);
        LastX = n * step;
        const float top = float(count - 1);
        for (int32_t j = 0; j < n; ++j)
        {
            // The envelope lies in 0..1; a value outside (or not a number) takes the nearer end.
            const float v = std::isfinite(map[j]) ? std::clamp(map[j], 0.0f, 1.0f) : 0.0f;
            // Level 0.7 with five filters gives 0.49 * 4 = 1.96, so the blend takes 4% of filter 1
            // and 96% of filter 2.
            map[j] = v * v * top;
        }
        mapPoints = n;
    }
    float* out = outputs.Data();
    // All rows are finished before destination is written, so it may be the source buffer.
    for (int32_t f = 0; f < count; ++f)
        Smooth(*Filters[f], source, out + int64_t(f) * n, n, maximum);
    const float* map = IndexMap.Data();
    for (int32_t j = 0; j < n; ++j)
    {
        const float v = map[j];
        const int32_t i = int32_t(v);
        // Level 1 lands exactly on the last filter, which has no row after it to blend with.
        if (i >= count - 1)
        {
            destination[j] = out[int64_t(count - 1) * n + j];
            continue;
        }
        const float a = out[int64_t(i) * n + j];
        const float b = out[int64_t(i + 1) * n + j];
        destination[j] = a + (v - float(i)) * (b - a);
    }
}

} // namespace corvale
