#pragma once

#include "dsp/YWaveshaper.h"
#include "gui/graphs/YGraph.h"
#include "gui/scales/YScale.h"

#include <cstdint>

namespace corvale
{

class YSaturatorDisplayModel;

// The saturation curve of a saturator: its waveshaper's curve (kind and threshold amount, read
// from the model at every paint) sampled once per pixel column over the item's x range and drawn
// as a filled curve from the zero line, in the item's colour. The range is -1 .. 1 on both axes;
// outputs beyond it are held at its edge. Nothing without a model. GUI thread.
class YSaturatorCurveGraph : public YGraph
{
public:
    explicit YSaturatorCurveGraph(YSaturatorDisplayModel* source = nullptr);

    void Paint(YGraphEditor& owner, YDrawer& drawer) override;
    // The curve's output for an input, as painted (the pass-through outside kinds 0 to 8).
    double Sample(double x);

    YSaturatorDisplayModel* model = nullptr;

private:
    // Set from the model before sampling: mix 1, no even term, no anti-aliasing.
    YWaveshaper shaper;
};

// The transfer curve of a saturator's compander: output level over input level in decibels, from
// kFloor to 0 dB on both axes over a decibel scale, built from the model's compander stage at
// every paint and drawn as a line in the item's colour. Nothing while the compander is off or
// without a model. GUI thread.
class YCompanderGraph : public YGraph
{
public:
    static constexpr double kFloor = -60.0;

    explicit YCompanderGraph(YSaturatorDisplayModel* source = nullptr);

    void Paint(YGraphEditor& owner, YDrawer& drawer) override;

    YSaturatorDisplayModel* model = nullptr;
    YScale scale{kFloor, 0.0, 10, YString::Literal("dB")};
};

} // namespace corvale
