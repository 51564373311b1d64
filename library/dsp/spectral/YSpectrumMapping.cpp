/*
 * Maps FFT magnitudes onto logarithmically spaced display points. Setup works out where each point
 * falls among the bins and where the points become more than a bin apart. Map then interpolates
 * below that split and gathers whole bins from it on. Setup must run before Map, with the same
 * fftSize as the spectrum passed in, since Map relies on the stored positions and buffer sizes.
 */
#include "dsp/spectral/YSpectrumMapping.h"

#include "platform/signalkit/SignalKit.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

void YSpectrumMapping::SetFrequencies(int32_t points, double minFrequency, double maxFrequency)
{
    if (points == Frequencies.Count() && std::abs(minFrequency - MinFrequency) < 1e-10 &&
        std::abs(maxFrequency - MaxFrequency) < 1e-10)
        return;
    MinFrequency = minFrequency;
    MaxFrequency = maxFrequency;
    LogMin = std::log10(minFrequency);
    LogMax = std::log10(maxFrequency);
    PointsPerDecade = points / (LogMax - LogMin);
    Frequencies.SetCount(std::max(points, 0));
    for (int32_t i = 0; i < points; ++i)
    {
        // Dividing by points - 1 puts the last point on maxFrequency: 4 points from 20 to 20000
        // give 20, 200, 2000 and 20000. A single point sits at minFrequency.
        const double spacing = points > 1 ? (LogMax - LogMin) / (points - 1) : 0.0;
        Frequencies[i] = static_cast<float>(std::pow(10.0, LogMin + i * spacing));
    }
    // New frequencies need new bin positions.
    FFTSize = 0;
}

void YSpectrumMapping::Setup(int32_t fftSize, int32_t points, double rate, double minFrequency, double maxFrequency)
{
    SetFrequencies(points, minFrequency, maxFrequency);
    if (fftSize == FFTSize && std::abs(rate - Rate) < 1e-10)
        return;
    FFTSize = fftSize;
    Rate = rate;
    const int32_t n = Frequencies.Count();
    BinPositions.SetCount(n);
    // Keeps positions inside the spectrum: at 48000 Hz and fftSize 4096 the highest is 23999 *
    // 4096 / 48000 = 2047.9, within the last bin, 2047.
    const double highest = rate / 2.0 - 1.0;
    for (int32_t i = 0; i < n; ++i)
        BinPositions[i] = static_cast<float>(std::min<double>(Frequencies[i], highest) * fftSize / rate);
    Scratch.SetCount(std::max(fftSize / 2, 1));
    SplitPoint = n;
    for (int32_t i = 1; i < n; ++i)
    {
        if (BinPositions[i] - BinPositions[i - 1] > 1.0f)
        {
            SplitPoint = i;
            break;
        }
    }
    const int32_t last = SplitPoint < n ? SplitPoint : n - 1;
    // Interpolation reads the bin at a position and the one after it, hence + 2: a last position
    // of 37.6 needs bins 0 to 38, which is 39 values.
    BinsNeeded = n > 0 ? std::max(static_cast<int32_t>(BinPositions[last]), 0) + 2 : 2;
    RenderBuffer.SetCount(BinsNeeded);
}

void YSpectrumMapping::Map(const float* bins, float* out, bool maximum, bool linear)
{
    const int32_t points = Frequencies.Count();
    const int32_t binCount = std::max(FFTSize / 2, 1);
    float* s = RenderBuffer.Data();
    // The top position may reach the bin after the last one of the spectrum: it repeats the last.
    const int32_t copied = std::min(BinsNeeded, binCount);
    if (bins != s)
        platform::CopyFloats(bins, s, copied);
    for (int32_t i = copied; i < BinsNeeded; ++i)
        s[i] = s[copied - 1];
    if (!linear)
    {
        // The small offset keeps the logarithm finite for bins of 0.
        platform::AddConstantInPlace(1e-15f, s, BinsNeeded);
        platform::NaturalLogarithm(s, s, BinsNeeded);
    }
    const int32_t split = std::min(SplitPoint, points);
    for (int32_t v = 0; v < split; ++v)
    {
        const float p = BinPositions[v];
        const int32_t b = std::clamp(static_cast<int32_t>(p), 0, BinsNeeded - 2);
        const float f = p - static_cast<float>(b);
        const float e = s[b];
        const float g = s[b + 1];
        // The cubic is used only where one of the two middle bins is a strict local peak and all
        // four bins exist. For values 0, 2, 1, 0 and f = 0.5 it gives 1.6875, where the straight
        // line gives 1.5.
        if (b >= 1 && b < BinsNeeded - 2 && ((e > s[b - 1] && e > g) || (e < g && g > s[b + 2])))
        {
            const float a = s[b - 1];
            const float d = s[b + 2];
            out[v] = e + f * (0.5f * (g - a) + f * ((a + 2.0f * g - 2.5f * e - 0.5f * d) +
                                                    0.5f * f * (d + 3.0f * (e - g) - a)));
        }
        else
            out[v] = e + f * (g - e);
    }
    if (!linear)
        platform::Exponential(out, out, split);
    for (int32_t m = std::max(split, 1); m < points; ++m)
    {
        // Ranges are half-open, so neighbouring points share no bin: positions 10.2 and 12.7 take
        // bins 10 and 11, and the next point starts at 12.
        const int32_t from = std::clamp(static_cast<int32_t>(BinPositions[m - 1]), 0, binCount);
        const int32_t to = std::clamp(static_cast<int32_t>(BinPositions[m]), 0, binCount);
        // Points limited to the highest frequency share one position, which makes their ranges
        // empty.
        if (to <= from)
        {
            platform::ZeroFloats(out + m, points - m);
            break;
        }
        if (maximum)
            out[m] = *std::max_element(bins + from, bins + to);
        else
        {
            double sum = 0.0;
            for (int32_t i = from; i < to; ++i)
                sum += bins[i];
            out[m] = static_cast<float>(sum / (to - from));
        }
    }
}

} // namespace corvale
