#pragma once

#include "core/strings/YString.h"

namespace corvale
{

// A level line of a modulator's time graph: a caption and the decibel value it shows (a
// parameter's value, not owned). The value axis runs from -80 dB (position 0) to 0 dB (1).
class YLevelValueGraph
{
public:
    YLevelValueGraph() = default;
    YLevelValueGraph(const YString& graphCaption, const double* shownValue) : caption(graphCaption), value(shownValue) {}

    static constexpr double ValueToPosition(double decibels) noexcept { return decibels * 0.0125 + 1.0; }
    static constexpr double PositionToValue(double position) noexcept { return position * 80.0 - 80.0; }
    // The shown value's position (0 without a value).
    double GetPosition() const noexcept { return value != nullptr ? ValueToPosition(*value) : 0.0; }

    YString caption;
    const double* value = nullptr;
};

} // namespace corvale
