#include "plugin/parameters/YPanoramaParameter.h"

#include "core/values/YValueText.h"

#include <cmath>

namespace corvale
{

YPanoramaProperty::YPanoramaProperty()
{
    SetRange(-1.0, 1.0);
    SetDefault(0.0);
}

YString YPanoramaProperty::FormatTypedValue(double value) const { return FormatPanorama(value); }

bool YPanoramaProperty::ReadText(const YString& text, double& value) const
{
    // The texts it shows read back: "center", and "50% left" as -0.5.
    const double position = ParsePanoramaText(text);
    if (std::isnan(position))
        return false;
    value = position;
    return true;
}

} // namespace corvale
