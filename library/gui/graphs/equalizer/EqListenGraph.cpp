/*
 * Turns pointer events into listening settings on the equalizer and raises needsUpdate instead of
 * recomputing anything itself. A press starts listening, moves count only while it is on, and the
 * release ends it; Paint then shows the frequency as a hint.
 */
#include "gui/graphs/equalizer/EqListenGraph.h"

#include "core/values/YValueText.h"
#include "eq/YIntegratedEqualizer.h"
#include "gui/graphs/equalizer/YEqualizerGraph.h"
#include "gui/graphs/YGraphEditor.h"
#include "gui/windows/YControlEvent.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

void EqListenGraph::UpdateListening(YGraphEditor& owner, YPoint point)
{
    const YRect& plot = owner.plotRect;
    const double minX = owner.GetViewMinX();
    const double maxX = owner.GetViewMaxX();
    const double minY = owner.GetViewMinY();
    const double maxY = owner.GetViewMaxY();
    // Maps the pointer through the current zoom. The divisor is at least 1 for an empty plot, and
    // a drag past the edge stays at the end of the range.
    const double u = std::clamp(minX + (maxX - minX) * (point.x - plot.left) / std::max(1, plot.right - plot.left),
                                0.0, 1.0);
    const double v = std::clamp(
        minY + (maxY - minY) * (plot.bottom - point.y) / std::max(1, plot.bottom - plot.top), 0.0, 1.0);
    equalizer->listening = true;
    // Logarithmic from 20 Hz to 20 kHz, the constants being ln 1000 and ln 20: the middle, 0.5,
    // gives about 632 Hz.
    equalizer->listenFrequency = std::exp(u * 6.907755278982137 + 2.995732273553991);
    equalizer->listenPosition = v;
    equalizer->needsUpdate = true;
    owner.InvalidateGraph(this);
}

int32_t EqListenGraph::HandleEvent(YGraphEditor& owner, YControlEvent& event)
{
    switch (event.kind)
    {
    case YControlEvent::kLeftDown:
        if (!YPointGraph::IsInsideEditor(owner, event.position))
            return 0;
        if (!equalizer->autoListenEnabled && (event.modifiers & YControlEvent::kShiftKey) == 0)
            return 0;
        UpdateListening(owner, event.position);
        return 1;
    case YControlEvent::kMouseMove:
        // Without a press that started listening, moves are left unhandled.
        if (!equalizer->listening)
            return 0;
        UpdateListening(owner, event.position);
        return 1;
    case YControlEvent::kLeftUp:
        if (!equalizer->listening)
            return 0;
        // The next Process (the audio block's or a curve's paint) rebuilds without listening;
        // running it here would race the audio thread.
        equalizer->listening = false;
        equalizer->needsUpdate = true;
        owner.InvalidateGraph(this);
        return 1;
    default:
        return 0;
    }
}

void EqListenGraph::Paint(YGraphEditor& owner, YDrawer&)
{
    // The band graph is optional. Its option is set again on each paint, so a switch of
    // auto-listen takes effect with the next one.
    if (points != nullptr)
    {
        if (equalizer->autoListenEnabled)
            points->viewOptions &= static_cast<uint8_t>(~point_view_options::kRubberBand);
        else
            points->viewOptions |= point_view_options::kRubberBand;
    }
    if (!equalizer->listening)
        return;
    YString text = FormatFrequency(equalizer->listenFrequency);
    text.Append("\n");
    text.Append(FormatNoteWithCents(equalizer->listenFrequency).GetRef());
    owner.SetHint(text, 0);
}

} // namespace corvale
