/*
 * Shows tempos in bpm, sets them from a beat's duration and gives the lowest position its end
 * text.
 */
#include "plugin/midi/YArpTempoParameter.h"

namespace corvale
{

YTempoProperty::YTempoProperty() { format = YTinyString::Literal("{0} bpm"); }

YTempoProperty::YTempoProperty(const YValueHolder<double>& source, double minimumValue, double maximumValue)
    : YNumberProperty(source, minimumValue, maximumValue)
{
    format = YTinyString::Literal("{0} bpm");
}

bool YTempoProperty::SetFromDuration(double seconds)
{
    // 2 s gives 30 bpm; 0.5 s counts as 1 s and gives 60, the highest value written here.
    Write(60.0 / std::max(seconds, 1.0));
    Validate();
    return true;
}

YString YArpTempoParameter::NormalizedToText(double normalized) const
{
    if (normalized <= 1e-10)
        return YString(property.endText);
    return property.FormatNormalized(normalized);
}

} // namespace corvale
