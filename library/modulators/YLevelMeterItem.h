#pragma once

#include "dsp/meters/YMeterItem.h"

namespace corvale
{

// The level meter of a modulator's follower and envelope: a level in decibels, shown as bars
// (the view) and in the time graph (the stored entry), both over a YLevelCurve.
class YLevelMeterItem : public YMeterItem
{
public:
    void CreateParts(const YString& viewName, const YString& sourceName) override;
};

// The linear meter of a modulator: the modulation value mapped to 0..1, over a YLinearCurve.
class YLinearMeterItem : public YMeterItem
{
public:
    void CreateParts(const YString& viewName, const YString& sourceName) override;
};

} // namespace corvale
