/*
 * Shows the minimum text instead of a number, judging by the stored integer in one override and by
 * the normalised position in the other.
 */
#include "plugin/multiparameters/YMultiParameterStepCount.h"

namespace corvale
{

YString YMultiParameterStepCount::GetValueText() const
{
    return property.Get() <= property.minimum ? YString(minText) : YIntegerParameter::GetValueText();
}

YString YMultiParameterStepCount::NormalizedToText(double normalized) const
{
    return normalized <= 1e-10 ? YString(minText) : YIntegerParameter::NormalizedToText(normalized);
}

} // namespace corvale
