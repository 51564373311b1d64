#pragma once

#include "plugin/parameters/YPropertyParameter.h"

namespace corvale
{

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
    // Owns its value 0; range [0, 1] until its owner sets one.
    YSignedNumberProperty();
    YSignedNumberProperty(const YValueHolder<double>& source, double minimumValue, double maximumValue);

protected:
    YString FormatTypedValue(double value) const override;
};

using YSignedNumberParameter = YPropertyParameterOf<YSignedNumberProperty>;

} // namespace corvale
