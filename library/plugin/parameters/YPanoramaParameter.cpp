#include "plugin/parameters/YPanoramaParameter.h"

#include "core/values/YValueText.h"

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
    double percent = 0.0;
    if (!text.ReadNumber(percent))
        return false;
    value = percent * 0.01;
    return true;
}

} // namespace corvale
