/*
 * Sets up a frequency property over the audible range, converts a duration into its frequency, and
 * writes and reads its values as frequency texts.
 */
#include "plugin/parameters/YLinearFrequencyProperty.h"

#include "core/values/YValueText.h"

#include <cmath>

namespace corvale
{

YLinearFrequencyProperty::YLinearFrequencyProperty()
{
    minimum = 20.0;
    maximum = 20000.0;
    defaultValue = 1000.0;
    Write(1000.0);
    RangeChanged();
}

bool YLinearFrequencyProperty::SetFromDuration(double seconds)
{
    // Written as a negated comparison so that NaN is refused too, along with zero and negative
    // durations. A period of 0.01 s gives 100 Hz.
    if (!(seconds > 1e-10))
        return false;
    Write(1.0 / seconds);
    Validate();
    return true;
}

YString YLinearFrequencyProperty::FormatTypedValue(double value) const { return FormatFrequency(value); }

bool YLinearFrequencyProperty::ReadText(const YString& text, double& value) const
{
    const double hertz = ParseFrequencyText(text);
    if (std::isnan(hertz))
        return false;
    value = hertz;
    return true;
}

} // namespace corvale
