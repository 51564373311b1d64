/*
 * Converts a dragged marker between log10 frequency and plot position, and formats its read-out.
 */
#include "gui/graphs/equalizer/EqMarkerGraph.h"

#include "core/values/YValueText.h"
#include "eq/YEqualizerBand.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

EqMarkerGraph::EqMarkerGraph()
{
    form = Form::Vertical;
}

double EqMarkerGraph::GetPosition(double x)
{
    // Equals (x - log10 20) / 3, so 1 kHz (x = 3) lies at about 0.566.
    return std::clamp(x * 0.3333333333333333 - 0.4336766652213271, 0.0, 1.0);
}

double EqMarkerGraph::GetValue(double position)
{
    return std::clamp(3.0 * position + kBandXMin, kBandXMin, kBandXMax);
}

YString EqMarkerGraph::GetValueText(double x)
{
    return FormatFrequency(std::exp(x * 2.302585092994046));
}

} // namespace corvale
