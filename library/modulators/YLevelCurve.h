#pragma once

#include "dsp/meters/YMeterProcessor.h"

#include <cstdint>

namespace corvale
{

// The data object of a modulator's linear meter: per channel it keeps the largest value of each
// time step as a level that decays by the 100 ms smoothing, a value held for two seconds and a
// peak. The history and the bars show the values themselves. Set-up on the meters' set-up path;
// fed on the audio thread; the GUI reads the values as relaxed atomics.
class YLinearCurve : public YLevelMeterProcessor
{
public:
    explicit YLinearCurve(YMeterHost* meters = nullptr) : YLevelMeterProcessor(meters, 0.0f) {}

    // One step's value v over count samples on the channel's record: the peak grows to v, the
    // level is v or the decayed level if that is larger, and the held value takes v when v is
    // above it or when it was held for the hold length.
    void Accumulate(int32_t channel, double value, int32_t count) noexcept;
    void UpdateChannel(int32_t index, double value, int32_t count) noexcept override;
};

// The data object of a modulator's level meter in decibels: as the linear one, but the bars map
// a level over a fixed 80 dB range, 0 dB at 1 and -80 dB at 0 (lower levels go below 0).
class YLevelCurve : public YLinearCurve
{
public:
    explicit YLevelCurve(YMeterHost* meters = nullptr) : YLinearCurve(meters) {}

    double MapValue(double x) const noexcept override;
};

} // namespace corvale
