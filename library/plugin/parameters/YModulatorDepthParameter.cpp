/*
 * Converts modulation amounts and depths between normalised positions, fractions and text.
 * SignedSquare is the one forward law the single and block conversions share, and
 * FractionToNormalized undoes it, so the two must change together. The depth text also reads the
 * target and the modulator, either of which may be null.
 */
#include "plugin/parameters/YModulatorDepthParameter.h"

#include "core/strings/YFormatter.h"
#include "core/values/YValueText.h"
#include "plugin/parameters/YModulator.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

namespace
{

double SignedSquare(double normalized) noexcept
{
    const double a = 2.0 * normalized - 1.0;
    return 0.5 + 0.5 * a * std::fabs(a);
}

} // namespace

double YModulatorAmountProperty::FractionToNormalized(double fraction) const
{
    // The square root undoes the square on either side of the middle: fraction 0.625 gives a =
    // 0.25, root = 0.25 and position 0.75, which SignedSquare turns back into 0.625.
    const double a = 2.0 * fraction - 1.0;
    const double root = 0.5 * std::sqrt(std::fabs(a));
    return a < 0.0 ? 0.5 - root : 0.5 + root;
}

double YModulatorAmountProperty::NormalizedToFraction(double normalized) const { return SignedSquare(normalized); }

void YModulatorAmountProperty::NormalizedToFractions(double* values, int32_t count) const
{
    for (int32_t i = 0; i < count; ++i)
        values[i] = SignedSquare(values[i]);
}

void YModulatorAmountProperty::NormalizedToFractionsFloat(float* values, int32_t count) const
{
    for (int32_t i = 0; i < count; ++i)
        values[i] = float(SignedSquare(double(values[i])));
}

YString YModulatorAmountProperty::FormatTypedValue(double value) const { return FormatPercent(value); }

bool YModulatorAmountProperty::ReadText(const YString& text, double& value) const
{
    double percent = 0.0;
    if (!text.ReadNumber(percent))
        return false;
    value = percent * 0.01;
    return true;
}

YString YModulatorDepthParameter::NormalizedToText(double normalized) const
{
    const double depth = 2.0 * normalized - 1.0;
    YString shown;
    if (target != nullptr)
    {
        // With the target at 0.7 and a depth of 0.5, top is 1.2: a circular modulator wraps it to
        // 0.2, otherwise it is clamped to 1.0.
        double top = target->GetNormalizedValue() + depth;
        if (modulator != nullptr && modulator->circular)
            top -= std::floor(top);
        top = std::max(std::min(top, 1.0), 0.0);
        shown = target->NormalizedToText(top);
    }
    YFormatter formatter("{0.2}% , max {1}");
    formatter.AddDouble(depth * 100.0);
    formatter.AddString(shown);
    return formatter.GetResult();
}

double YModulatorDepthParameter::TextToNormalized(const YString& text) const
{
    // Undoes the scaling of NormalizedToText: a typed 50 gives 0.75, and -100 gives 0.
    return ParseNumberText(text) * 0.005 + 0.5;
}

} // namespace corvale
