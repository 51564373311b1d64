/*
 * Holds a gain as a linear factor but writes and reads it in decibels. The parameter can also
 * multiply its gain by a factor and hand out a ramp for a block.
 */
#include "plugin/parameters/YLinearGainParameter.h"

#include "core/values/YValueText.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

YLinearGainProperty::YLinearGainProperty()
{
    SetDefault(1.0);
}

YLinearGainProperty::YLinearGainProperty(const YValueHolder<double>& source, double minimumValue,
                                         double maximumValue)
    : YNumberProperty(source, minimumValue, maximumValue)
{
    format = YTinyString();
}

YString YLinearGainProperty::FormatTypedValue(double value) const { return FormatDecibels(value); }

bool YLinearGainProperty::ReadText(const YString& text, double& value) const
{
    const double decibels = ParseDecibelsText(text);
    if (std::isnan(decibels))
        return false;
    // The constant is ln(10) / 20, so 20 dB gives a factor of 10 and 0 dB gives 1.
    value = std::exp(decibels * 0.11512925464970228);
    return true;
}

bool YLinearGainParameter::ScaleValue(double factor)
{
    // Refuses NaN as well as negative factors.
    if (!(factor >= 0.0))
        return false;
    // With a maximum of 1, a gain of 0.8 scaled by 2 is held at 1.
    const double value = std::clamp(property.Get() * factor, property.minimum, property.maximum);
    WriteApplied(value);
    property.holder.changed = true;
    if (value != property.Get())
        *property.holder.pointer = value;
    return true;
}

bool YLinearGainParameter::GetGainRamp(int32_t length, double& start, double& step, double scale)
{
    // The property already holds a linear gain, so the conversion returns it unchanged.
    return RampGain(length, start, step, scale, [](double gain) { return gain; }, 1.0);
}

} // namespace corvale
