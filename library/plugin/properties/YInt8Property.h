#pragma once

#include "plugin/properties/YRangedProperty.h"

#include <cstdint>

namespace corvale
{

// A signed 8-bit value held by its owner (a lock flag, a bypass state) or by the property
// itself, in a range. The editor's lock and bypass switches edit such bytes over 0 .. 1.
class YInt8Property : public YRangedProperty<int8_t>
{
public:
    // Bound to the variable (null: the property holds its own value 0). The held value becomes
    // the default and is clamped into the range, marked changed when it had to move; the fine
    // increment is the range x 0.00025 truncated, at least 1, the coarse one ten of those.
    YInt8Property(int8_t* variable, int8_t minimumValue, int8_t maximumValue);

    // Whether the value has few enough positions to be shown step by step (a range below 33).
    bool IsDiscrete() const noexcept { return int32_t(maximum) - int32_t(minimum) < 33; }
    // The positions of a discrete value, 0 (continuous) for a wider range.
    int32_t GetStepCount() const override;
};

} // namespace corvale
