#pragma once

#include "dsp/meters/YMeterItem.h"

namespace corvale
{

// The time-graph entry of a history meter: the lower and the upper history of its YHistoryCurve,
// each copied oldest first, drawn as a band between the two series.
class YHistoryMeterSource : public YTimeGraph
{
public:
    explicit YHistoryMeterSource(const YString& graphName);

    // Asks the curve for historyLength values and copies its lower history into values and its
    // upper history into secondValues (one zero each without history). GUI thread.
    void Refresh(int32_t historyLength) override;

private:
    YFloatArray copy;
};

// The history meter of a modulator's follower and envelope: the input signal's band over time.
// It has no level-meter view, only its time-graph entry.
class YHistoryMeterItem : public YMeterItem
{
public:
    // Display factors of the entry.
    static constexpr double kDisplayFactors[2] = {0.8, 1.0};

    // Creates the YHistoryCurve and its entry, named after sourceName; there is no view.
    void CreateParts(const YString& viewName, const YString& sourceName) override;
};

} // namespace corvale
