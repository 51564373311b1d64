/*
 * Converts between a normalized exponent and the power of two shown for it.
 */
#include "plugin/parameters/YPowerOfTwoParameter.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace corvale
{

YString YPowerOfTwoParameter::NormalizedToText(double normalized) const
{
    double exponent = std::rint(double(property.minimum) + (double(property.maximum) - double(property.minimum)) * normalized);
    if (!std::isfinite(exponent))
        exponent = property.minimum;
    // The limit of 62 keeps the shifted 1 within a signed 64-bit integer.
    const int64_t shift = int64_t(std::clamp(exponent, 0.0, 62.0));
    return property_text::FormatInteger(property.GetFormat(), int64_t(1) << shift);
}

double YPowerOfTwoParameter::TextToNormalized(const YString& text) const
{
    if (!property_text::StartsWithInteger(text))
        return std::numeric_limits<double>::quiet_NaN();
    const int32_t number = std::max(property_text::ReadInteger(text), 1);
    int32_t exponent = 0;
    // For 1000 the loop stops at 9, since 512 fits and 1024 does not; in a range of 5 to 13 that
    // gives 0.5.
    while (exponent < 30 && (int64_t(1) << (exponent + 1)) <= number)
        ++exponent;
    const double range = double(property.maximum) - double(property.minimum);
    // A range of one value would divide by zero below.
    if (range == 0.0)
        return 1.0;
    return std::clamp((double(exponent) - double(property.minimum)) / range, 0.0, 1.0);
}

} // namespace corvale
