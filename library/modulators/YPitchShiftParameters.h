#pragma once

#include "plugin/parameters/YIntegerParameter.h"
#include "plugin/parameters/YLFOFrequencyProperty.h"

namespace corvale
{

// The shift in cents: a signed number on -12 to 12 owning its value until set up.
class YShiftCentsProperty : public YSignedNumberProperty
{
public:
    YShiftCentsProperty() : YSignedNumberProperty(YValueHolder<double>(), -12.0, 12.0) {}
};

using YShiftCentsParameter = YPropertyParameterOf<YShiftCentsProperty>;

// The pitch source's shift: octaves and semitones as integers (default integer properties until
// set up) and cents as a signed number. Built first to last, destroyed last to first.
struct YPitchShiftParameters
{
    YIntegerParameter octaves;
    YIntegerParameter semitones;
    YShiftCentsParameter cents;
};

} // namespace corvale
