/*
 * Plots two transfer curves, one pixel column at a time: a waveshaper's as bars from the zero line
 * and a compander's in decibels as a joined line. Each paint maps the item's range onto the plot,
 * clips to it and takes every column from screen to input value, through the curve and back to a
 * row. The curve settings are read from the model afresh, so a change shows at the next paint
 * without any notification.
 */
#include "gui/graphs/effects/YSaturatorCurveGraph.h"

#include "dsp/dynamics/YDynamicsCurve.h"
#include "dsp/envelopes/YEnvelope.h"
#include "dsp/envelopes/YEnvelopeEvaluator.h"
#include "dsp/dynamics/YSaturatorDisplayModel.h"
#include "gui/drawing/YDrawer.h"
#include "gui/graphs/YGraphEditor.h"
#include "gui/graphs/YGraphMapping.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

namespace
{

// The top of the compander's curve in dB, as the saturator builds it.
constexpr double kCompanderCurveTop = 20.0;

// The item's mapping over the editor's plot, or false when there is nothing to paint on.
bool MapItem(YGraph& item, YGraphEditor& owner, YGraphMapping& mapping)
{
    return !owner.IsPlotEmpty() &&
           ComputeGraphMapping(mapping, owner, item.flags, item.minX, item.maxX, item.minY, item.maxY);
}

int32_t RowOf(const YGraphMapping& mapping, const YGraph& item, double y)
{
    // NaN and both infinities go to minY, since clamp would let NaN through to lround, which has
    // no defined result for it. Taking min and max of the two ends keeps clamp's bounds in order
    // for a reversed range too.
    const double held = std::clamp(std::isfinite(y) ? y : item.minY, std::min(item.minY, item.maxY),
                                   std::max(item.minY, item.maxY));
    return int32_t(std::lround(mapping.ToPixelY(held)));
}

} // namespace

// YSaturatorCurveGraph -------------------------------------------------------------------------

YSaturatorCurveGraph::YSaturatorCurveGraph(YSaturatorDisplayModel* source) : model(source)
{
    flags = uint8_t(flags & ~graph_flags::kInteractive);
    minX = -1.0;
    maxX = 1.0;
    minY = -1.0;
    maxY = 1.0;
}

double YSaturatorCurveGraph::Sample(double x)
{
    const int32_t kind = model != nullptr ? model->GetCurveKind() : -1;
    // A missing model arrives here as kind -1, so the code below can use the pointer without
    // another test.
    if (kind < 0 || kind > 8)
        return x;
    shaper.SetCurve(kind, model->GetCurveAmount(), true, false);
    shaper.mix = 1.0f;
    shaper.evenHarmonics = 0.0f;
    // A new state for each sample keeps a column's result independent of the columns drawn before
    // it.
    YWaveshaperState state{};
    return double(shaper.ProcessSample(&state, float(x)));
}

void YSaturatorCurveGraph::Paint(YGraphEditor& owner, YDrawer& drawer)
{
    YGraphMapping mapping;
    if (model == nullptr || !MapItem(*this, owner, mapping))
        return;
    YDrawerClipGuard clip(drawer, owner.plotRect, true);
    if (clip.IsEmpty())
        return;
    uint32_t color = 0;
    GetColor(color, owner, drawer);
    const YPen pen{color, 1, 1};
    const int32_t baseRow = RowOf(mapping, *this, 0.0);
    const YRect& plot = owner.plotRect;
    for (int32_t column = plot.left; column <= plot.right; ++column)
    {
        const int32_t row = RowOf(mapping, *this, Sample(mapping.ToValueX(double(column))));
        // Ordering the two rows lets outputs on either side of the zero line fill towards it.
        drawer.Line(YPoint{column, std::min(row, baseRow)}, YPoint{column, std::max(row, baseRow)}, pen);
    }
}

// YCompanderGraph ------------------------------------------------------------------------------

YCompanderGraph::YCompanderGraph(YSaturatorDisplayModel* source) : model(source)
{
    flags = uint8_t(flags & ~graph_flags::kInteractive);
    minX = kFloor;
    maxX = 0.0;
    minY = kFloor;
    maxY = 0.0;
}

void YCompanderGraph::Paint(YGraphEditor& owner, YDrawer& drawer)
{
    YDynamicsStage stage;
    YGraphMapping mapping;
    if (model == nullptr || !model->GetCompanderStage(stage) || !MapItem(*this, owner, mapping))
        return;
    YDrawerClipGuard clip(drawer, owner.plotRect, true);
    if (clip.IsEmpty())
        return;
    YEnvelope curve;
    BuildDynamicsCurve(&stage, 1, nullptr, curve, kCompanderCurveTop, false);
    YEnvelopeEvaluator evaluator;
    evaluator.Prepare(curve, true, true);
    uint32_t color = 0;
    GetColor(color, owner, drawer);
    const YPen pen{color, 1, 1};
    const YRect& plot = owner.plotRect;
    YPoint previous{};
    for (int32_t column = plot.left; column <= plot.right; ++column)
    {
        // The curve works on amplitudes while the axes are in decibels: a column at -20 dB is
        // evaluated at 0.1, and an output of 0.5 is drawn at about -6 dB.
        const double input = std::pow(10.0, mapping.ToValueX(double(column)) / 20.0);
        // The floor keeps zero and negative outputs away from the logarithm. It corresponds to
        // -400 dB, which RowOf then holds at the bottom of the range.
        const double output = std::max(evaluator.GetValue(input), 1e-20);
        const YPoint point{column, RowOf(mapping, *this, 20.0 * std::log10(output))};
        // The first column has no predecessor and only sets the starting point of the line.
        if (column > plot.left)
            drawer.Line(previous, point, pen);
        previous = point;
    }
}

} // namespace corvale
