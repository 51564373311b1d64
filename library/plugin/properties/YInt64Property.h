#pragma once

#include "plugin/properties/YRangedProperty.h"

namespace corvale
{

// A 64-bit integer value with identity law; texts through the template or in decimal, typed
// and stored texts saturating at the type's limits. GUI definitions ("int64") use it.
class YInt64Property : public YRangedProperty<int64_t>
{
public:
    // Owns its value 0; range [0, 1], fine increment 1, coarse increment 10, default 0.
    YInt64Property();
};

// The 16-bit twin ("int16"); definition attributes keep the low 16 bits of their value.
class YInt16Property : public YRangedProperty<int16_t>
{
public:
    YInt16Property();
};

} // namespace corvale
