#include "plugin/parameters/YInt64Property.h"

namespace corvale
{
namespace
{

// An integer property that owns its value 0 over [0, 1] with increments 1 and 10.
template <typename Property>
void InitialiseOwnInteger(Property& property)
{
    property.holder.changed = true;
    property.minimum = 0;
    property.maximum = 1;
    property.fineIncrement = 1;
    property.coarseIncrement = 10;
}

} // namespace

YInt64Property::YInt64Property() { InitialiseOwnInteger(*this); }

YInt16Property::YInt16Property() { InitialiseOwnInteger(*this); }

} // namespace corvale
