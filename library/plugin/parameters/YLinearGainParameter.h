#pragma once

#include "plugin/parameters/YPropertyParameter.h"

namespace corvale
{

// A linear amplitude shown and typed in decibels ("-6.02 dB"; a typed -6 is 10^(-6/20)). Owns
// its value 1 by default, range 0 to 1, default 1.
class YLinearGainProperty : public YNumberProperty
{
public:
    YLinearGainProperty();
    YLinearGainProperty(const YValueHolder<double>& source, double minimumValue, double maximumValue);

protected:
    YString FormatTypedValue(double value) const override;
    bool ReadText(const YString& text, double& value) const override;
};

// A linear gain parameter (thresholds, envelope levels): scaling multiplies the gain, and the
// gain ramp runs linearly from the last ramp's end to the applied value across a block.
class YLinearGainParameter : public YPropertyParameterOf<YLinearGainProperty>
{
public:
    // Multiplies the value by the factor within the range; the applied value follows.
    bool ScaleValue(double factor) override;
    bool GetGainRamp(int32_t length, double& start, double& step, double scale) override;
};

} // namespace corvale
