/*
 * Shapes an analyzer curve of linear magnitudes in place, in the order tilt, gain, smoothing, flat
 * bands, so the band tops come from the smoothed curve.
 */
#include "dsp/analysis/YCurveProcessing.h"

#include "dsp/filters/YSmoothingBank.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

void YCurveProcessing::Process(float* x) const
{
    // Slope in dB per octave over a display of 9.9658 octaves (20 Hz to 20 kHz).
    const double s = GetSlope();
    // The factor is 9.9658 * ln(10) / 20 / 1024, the tilt per point: a slope of 3 gives c =
    // 1.00337, which leaves point 0 unchanged and raises point 1023 by about 29.9 dB.
    const double c = std::abs(s) >= 1e-4 ? std::exp(s * 0.0011204639902226592) : 1.0;
    if (std::abs(c - 1.0) >= 1e-10)
    {
        double power = 1.0;
        for (int32_t i = 0; i < kPoints; ++i, power *= c)
            x[i] = float(x[i] * power);
    }
    const float gain = float(std::exp(GetGain() * 0.11512925464970228));
    for (int32_t i = 0; i < kPoints; ++i)
        x[i] *= gain;
    if (Smoothing != nullptr)
    {
        if (MaximizedSmoothing != nullptr && *MaximizedSmoothing)
            Smoothing->ApplyMaximum(x, x, kPoints);
        else
            Smoothing->Apply(x, x, kPoints);
    }
    const int32_t view = ViewType != nullptr ? *ViewType : 0;
    const int32_t bands = view == 1 ? 30 : (view == 2 ? 10 : 0);
    for (int32_t k = 1; k <= bands; ++k)
    {
        // Neighbouring bands share an integer bound, so no point is skipped or used twice: of 30
        // bands the first covers 0 to 33, the second 34 to 67.
        const int32_t from = kPoints * (k - 1) / bands;
        const int32_t to = kPoints * k / bands;
        const float top = *std::max_element(x + from, x + to);
        std::fill(x + from, x + to, top);
    }
}

void ConvertToDecibels(float* curve)
{
    for (int32_t i = 0; i < YCurveProcessing::kPoints; ++i)
        curve[i] = float(std::log(std::max(curve[i], 1e-10f))) * 8.68588924407959f;
}

} // namespace corvale
