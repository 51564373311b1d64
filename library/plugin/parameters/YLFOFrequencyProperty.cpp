/*
 * Gives two number properties their own texts: one is written and read as a frequency, the other
 * as a signed number with a plain zero.
 */
#include "plugin/parameters/YLFOFrequencyProperty.h"

#include "core/values/YValueText.h"

#include <cmath>

namespace corvale
{

YString YLFOFrequencyProperty::FormatTypedValue(double value) const { return FormatFrequency(value); }

bool YLFOFrequencyProperty::ReadText(const YString& text, double& value) const
{
    const double frequency = ParseFrequencyText(text);
    // Infinity is refused along with NaN, and the caller's value is then left untouched.
    if (!std::isfinite(frequency))
        return false;
    value = frequency;
    return true;
}

YSignedNumberProperty::YSignedNumberProperty()
{
    format = YTinyString::Literal("{0;+.02}");
    origin = 0.5;
}

YSignedNumberProperty::YSignedNumberProperty(const YValueHolder<double>& source, double minimumValue,
                                             double maximumValue)
    : YNumberProperty(source, minimumValue, maximumValue)
{
    // Repeated from the default constructor, which does not run on this path.
    format = YTinyString::Literal("{0;+.02}");
    origin = 0.5;
}

YString YSignedNumberProperty::FormatTypedValue(double value) const
{
    // Catches tiny remainders such as -1e-12, which would otherwise go through the signed format.
    if (std::fabs(value) < 1e-10)
        return YString::Literal("0");
    return YNumberProperty::FormatTypedValue(value);
}

} // namespace corvale
