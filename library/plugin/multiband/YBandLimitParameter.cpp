/*
 * Converts a crossover point between its stored value, a base-10 logarithm of hertz, and the text
 * of the current display kind. Both directions go through the normalised position x in the range,
 * except for frequencies, which use the logarithm directly. FormatTypedValue and ReadText must
 * stay inverse to each other for each kind.
 */
#include "plugin/multiband/YBandLimitParameter.h"

#include "core/values/YValueText.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

YBandLimitProperty::YBandLimitProperty()
{
    SetRange(kMinimum, kMaximum);
    SetDefault(kDefault);
}

YString YBandLimitProperty::FormatTypedValue(double value) const
{
    const double x = (value - kMinimum) / (kMaximum - kMinimum);
    switch (GetDisplay())
    {
    case kLevel:
        return FormatDecibels(x * x);
    case kPercent:
        return FormatPercent(x);
    case kPanorama:
        return FormatPanorama(2.0 * x - 1.0);
    case kFrequency:
        break;
    }
    return FormatFrequency(std::pow(10.0, value));
}

bool YBandLimitProperty::ReadText(const YString& text, double& value) const
{
    const double number = GetDisplay() == kLevel      ? ParseDecibelsText(text)
                          : GetDisplay() == kPanorama ? 100.0 * ParsePanoramaText(text)
                                                      : ParseNumberText(text);
    // Refused text leaves the value as it was.
    if (std::isnan(number))
        return false;
    double x = 0.0;
    switch (GetDisplay())
    {
    case kLevel:
        // Undoes the squared level: the factor is ln(10) / 20, so -12 dB gives about 0.25 and its
        // root x is about 0.5.
        x = std::sqrt(std::exp(number * 0.11512925464970228));
        break;
    case kPercent:
        x = number * 0.01;
        break;
    case kPanorama:
        // The text shows 2x - 1 as a percentage: a typed percentage reads back to that position.
        x = (number * 0.01 + 1.0) * 0.5;
        break;
    case kFrequency:
    {
        const double hertz = ParseFrequencyText(text);
        // Zero, negative and NaN frequencies fail the comparison and take the lower end instead of
        // reaching the logarithm.
        value = hertz > 0.0 ? std::clamp(std::log10(hertz), kMinimum, kMaximum) : kMinimum;
        return true;
    }
    }
    if (!std::isfinite(x))
        x = 0.0;
    value = kMinimum + std::clamp(x, 0.0, 1.0) * (kMaximum - kMinimum);
    return true;
}

} // namespace corvale
