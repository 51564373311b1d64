#include "plugin/parameters/YInt64Property.h"

namespace corvale
{

YInt64Property::YInt64Property()
{
    holder.changed = true;
    minimum = 0;
    maximum = 1;
    fineIncrement = 1;
    coarseIncrement = 10;
}

YInt16Property::YInt16Property()
{
    holder.changed = true;
    minimum = 0;
    maximum = 1;
    fineIncrement = 1;
    coarseIncrement = 10;
}

} // namespace corvale
