#pragma once

#include "plugin/parameters/YPropertyParameter.h"

namespace corvale
{

// A frequency held as the decimal logarithm of its hertz (identity law on the logarithm), shown
// and typed as a frequency. Owns log10 440 by default, range log10 20 to log10 20000, steps
// 0.00075 and 0.0075. A typed frequency of 0 or below changes nothing.
class YLogFrequencyProperty : public YNumberProperty
{
public:
    YLogFrequencyProperty();

    // The frequency of a period: false for a period not above 1e-10.
    bool SetFromDuration(double seconds) override;

protected:
    YString FormatTypedValue(double value) const override;
    bool ReadText(const YString& text, double& value) const override;
};

using YLogFrequencyParameter = YPropertyParameterOf<YLogFrequencyProperty>;

// The LFO's rate in hertz with the quartic law (position = relative value to the power 1/4),
// shown and typed as a frequency.
class YLFOFrequencyProperty : public YQuarticLaw<YNumberProperty>
{
public:
    using YQuarticLaw::YQuarticLaw;

protected:
    YString FormatTypedValue(double value) const override;
    bool ReadText(const YString& text, double& value) const override;
};

using YLFOFrequencyParameter = YPropertyParameterOf<YLFOFrequencyProperty>;

// A signed number ("+0.50", "-3.00"): "0" within 1e-10 of zero; origin in the middle.
class YSignedNumberProperty : public YNumberProperty
{
public:
    YSignedNumberProperty(const YValueHolder<double>& source, double minimumValue, double maximumValue);

protected:
    YString FormatTypedValue(double value) const override;
};

using YSignedNumberParameter = YPropertyParameterOf<YSignedNumberProperty>;

} // namespace corvale
