#pragma once

#include "plugin/parameters/YRangedProperty.h"

namespace corvale
{

// A single-precision value with the double kinds' rules (identity law, texts through the template
// or with four decimals, stored with eight decimals): the settings of float fields (generator
// tables, GUI definitions). Owns its value 0 until bound; range [0, 1], default 0, increments
// 0.00025 and 0.0025.
class YFloatProperty : public YRangedProperty<float>
{
public:
    YFloatProperty()
    {
        holder.changed = true;
        minimum = 0.0f;
        maximum = 1.0f;
        fineIncrement = 0.00025f;
        coarseIncrement = 0.0025f;
    }
};

} // namespace corvale
