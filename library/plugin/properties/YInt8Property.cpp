/*
 * Sets up a ranged signed byte whose default follows the clamped value.
 */
#include "plugin/properties/YInt8Property.h"

namespace corvale
{

YInt8Property::YInt8Property(int8_t* variable, int8_t minimumValue, int8_t maximumValue)
    : YRangedProperty(YValueHolder<int8_t>(variable))
{
    minimum = minimumValue;
    maximum = maximumValue;
    defaultValue = Get();
    holder.changed = false;
    RangeChanged();
    // RangeChanged may have moved the value, so the default is read again.
    defaultValue = Get();
}

int32_t YInt8Property::GetStepCount() const
{
    return IsDiscrete() ? YRangedProperty::GetStepCount() : 0;
}

} // namespace corvale
