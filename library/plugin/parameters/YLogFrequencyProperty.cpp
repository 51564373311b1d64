/*
 * Converts between the numbers these properties hold and the text a user reads or types: one keeps
 * the logarithm of a frequency, one plain hertz, one a signed number. The logarithm is taken on
 * input (ReadText, SetFromDuration) and undone in FormatTypedValue, so 1000 Hz is held as 3. A
 * reader that returns false leaves its output argument untouched.
 */
#include "plugin/parameters/YLogFrequencyProperty.h"

#include "core/YValueText.h"

#include <cmath>

namespace corvale
{

namespace
{

// log10 20, log10 20000 and log10 440.
constexpr double kLogLowest = 1.3010299956639813;
constexpr double kLogHighest = 4.301029995663981;
constexpr double kLogDefault = 2.6434526764861874;

} // namespace

YLogFrequencyProperty::YLogFrequencyProperty()
{
    minimum = kLogLowest;
    maximum = kLogHighest;
    fineIncrement = 0.00075;
    coarseIncrement = 0.0075;
    SetDefault(kLogDefault);
}

bool YLogFrequencyProperty::SetFromDuration(double seconds)
{
    // Written as a negation so that NaN is refused too; 0.01 s passes and is held as log10 100 =
    // 2.
    if (!(seconds > 1e-10))
        return false;
    Write(std::log10(1.0 / seconds));
    Validate();
    return true;
}

YString YLogFrequencyProperty::FormatTypedValue(double value) const { return FormatFrequency(std::pow(10.0, value)); }

bool YLogFrequencyProperty::ReadText(const YString& text, double& value) const
{
    const double frequency = ParseFrequencyText(text);
    if (!(frequency > 0.0) || !std::isfinite(frequency))
        return false;
    value = std::log10(frequency);
    return true;
}

YString YLFOFrequencyProperty::FormatTypedValue(double value) const { return FormatFrequency(value); }

bool YLFOFrequencyProperty::ReadText(const YString& text, double& value) const
{
    const double frequency = ParseFrequencyText(text);
    // Zero and negative rates pass here, unlike in the logarithmic reader, as no logarithm is
    // taken.
    if (!std::isfinite(frequency))
        return false;
    value = frequency;
    return true;
}

YSignedNumberProperty::YSignedNumberProperty(const YValueHolder<double>& source, double minimumValue,
                                             double maximumValue)
    : YNumberProperty(source, minimumValue, maximumValue)
{
    format = YTinyString::Literal("{0;+.02}");
    origin = 0.5;
}

YString YSignedNumberProperty::FormatTypedValue(double value) const
{
    if (std::fabs(value) < 1e-10)
        return YString::Literal("0");
    return YNumberProperty::FormatTypedValue(value);
}

} // namespace corvale
