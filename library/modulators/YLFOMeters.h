#pragma once

#include "dsp/meters/YMeters.h"

namespace corvale
{

// The meters of a modulator's follower or envelope: the parts its three meter items register,
// one channel, and the display settings the modulator stores ("Meters2"). Levels are shown over
// a fixed 80 dB range.
class YLFOMeters : public YMeters
{
public:
    static constexpr double kDecibelRange = 80.0;

    YLFOMeters() : YMeters(kDecibelRange) {}
};

} // namespace corvale
