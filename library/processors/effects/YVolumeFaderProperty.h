#pragma once

#include "plugin/parameters/YNumberProperty.h"
#include "plugin/parameters/YPropertyParameter.h"

namespace corvale
{

// A volume (the square root of a linear gain, shown and typed in decibels) on a fader: the
// control position p maps to minimum + (maximum - minimum) x p^2, for single values and blocks,
// and one fine step moves the position by 0.00025. The mixer's input volumes use it.
class YVolumeFaderProperty : public YSquareLaw<YGainProperty>
{
public:
    using YSquareLaw::YSquareLaw;
};

// The volume parameter over the fader property: its gain ramps follow the squared value.
using YVolumeFaderParameter = YGainParameterOf<YVolumeFaderProperty, true>;

} // namespace corvale
