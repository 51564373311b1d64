#pragma once

#include "plugin/parameters/YIntegerParameter.h"

namespace corvale
{

// An integer parameter holding an exponent n that shows 2^n ("FFT size"): a typed number N selects
// floor(log2 N), 0 for N of 1 or below, then held inside the range.
class YPowerOfTwoParameter : public YIntegerParameter
{
public:
    YString GetValueText() const override { return NormalizedToText(GetNormalizedValue()); }
    YString NormalizedToText(double normalized) const override;
    double TextToNormalized(const YString& text) const override;
};

} // namespace corvale
