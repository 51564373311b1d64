#pragma once

#include "plugin/parameters/YPropertyParameter.h"

namespace corvale
{

// A fraction of a cycle (1 = 360 degrees), shown in whole degrees with the percent of the cycle
// ("90° (25.0%)"); typed numbers are degrees.
class YPhaseProperty : public YNumberProperty
{
public:
    using YNumberProperty::YNumberProperty;

protected:
    YString FormatTypedValue(double value) const override;
    bool ReadText(const YString& text, double& value) const override;
};

// A phase parameter: the property parameter over the phase property, whose texts are the
// property's.
using YPhaseParameter = YPropertyParameterOf<YPhaseProperty>;

} // namespace corvale
