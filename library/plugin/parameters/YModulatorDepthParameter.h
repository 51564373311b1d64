#pragma once

#include "plugin/parameters/YPropertyParameter.h"

namespace corvale
{

class YModulator;

// The amount of a modulator's source slot: a signed square law between the normalised position
// and the fraction of the range (a = 2p - 1, fraction 0.5 + 0.5 a |a|), so that fine amounts
// near the middle are easy to set.
class YModulatorAmountProperty : public YNumberProperty
{
public:
    using YNumberProperty::YNumberProperty;

    double FractionToNormalized(double fraction) const override;
    double NormalizedToFraction(double normalized) const override;
    void NormalizedToFractions(double* values, int32_t count) const override;
    void NormalizedToFractionsFloat(float* values, int32_t count) const override;
    bool FineStep(int32_t count) override { return NormalizedFineStep(count); }

protected:
    YString FormatTypedValue(double value) const override;
    bool ReadText(const YString& text, double& value) const override;
};

// A source slot's amount, shown and typed in percent.
class YModulatorAmountParameter : public YPropertyParameterOf<YModulatorAmountProperty>
{
};

// A modulator's "Depth" (-1 to 1). Its text shows the depth in percent and what the modulated
// parameter would show at the top of the modulation ("25.00% , max 3.5 dB"); a typed number is
// a percentage.
class YModulatorDepthParameter : public YPropertyParameterOf<YNumberProperty>
{
public:
    YString NormalizedToText(double normalized) const override;
    double TextToNormalized(const YString& text) const override;

    // The modulated parameter and its modulator, which the text reads.
    YParameter* target = nullptr;
    const YModulator* modulator = nullptr;
};

} // namespace corvale
