/*
 * Converts between a cycle fraction and its phase text; typed degrees are not wrapped, so 450
 * gives 1.25.
 */
#include "plugin/parameters/YPhaseParameter.h"

#include "core/values/YValueText.h"

namespace corvale
{

YString YPhaseProperty::FormatTypedValue(double value) const { return FormatPhase(value); }

bool YPhaseProperty::ReadText(const YString& text, double& value) const
{
    double degrees = 0.0;
    if (!text.ReadNumber(degrees))
        return false;
    value = degrees / 360.0;
    return true;
}

} // namespace corvale
