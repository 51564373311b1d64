/*
 * Paints a dynamics section's detector level and threshold handles over its transfer curve and
 * turns handle drags into parameter writes. A handle's shown value works in both directions:
 * outside a drag it is refreshed from the parameter before painting and event handling, and during
 * a drag it is the source that gets written to the parameter. The curve and the threshold records
 * stay with the model and are held here by reference or pointer, so the model has to outlive the
 * use of these items.
 */
#include "gui/graphs/effects/YDynamicsGraph.h"

#include "dsp/envelopes/YEnvelopePoint.h"
#include "dsp/envelopes/YEnvelope.h"
#include "gui/drawing/YDrawer.h"
#include "gui/graphs/YGraphEditor.h"
#include "plugin/parameters/YDynamicsGraphModel.h"
#include "plugin/parameters/YPropertyParameter.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

// YDynamicsLevelMarker -------------------------------------------------------------------------

YDynamicsLevelMarker::YDynamicsLevelMarker(YDynamicsGraphModel* source) : model(source)
{
    // Shown, not dragged.
    flags = uint8_t(flags & ~graph_flags::kInteractive);
}

void YDynamicsLevelMarker::Paint(YGraphEditor& owner, YDrawer& drawer)
{
    if (model == nullptr || owner.IsPlotEmpty())
        return;
    uint32_t color = 0;
    GetColor(color, owner, drawer);
    // An opaque colour gives (255 x 100 + 100) / 256 = 100, and alpha 0 stays 0.
    const uint32_t alpha = ((color >> 24) * 100u + 100u) >> 8;
    color = (color & 0x00FFFFFFu) | (alpha << 24);
    const double level = model->GetDetectorLevel();
    const double low = owner.ValueX(owner.GetViewMinX());
    const double high = owner.ValueX(owner.GetViewMaxX());
    // The negated comparisons also turn away a NaN level or range. The second test keeps an empty
    // range, where level, low and high may all be equal, from reaching the division below.
    if (!(level >= low && level <= high) || !(high > low))
        return;
    const YRect& plot = owner.plotRect;
    // With a view of 0 to 0.5 on a plot from column 10 to 210, a level of 0.125 lands at 0.125 x
    // 200 / 0.5 + 10 = 60.
    const double x = (level - low) * double(plot.right - plot.left) / (high - low) + double(plot.left);
    if (!(x >= double(plot.left) && x <= double(plot.right)))
        return;
    const int32_t column = int32_t(std::lround(x));
    drawer.Line(YPoint{column, plot.top}, YPoint{column, plot.bottom}, YPen{color, 1, 1});
}

// YThresholdMarkerGraph ------------------------------------------------------------------------

YThresholdMarkerGraph::YThresholdMarkerGraph(YThresholdMarker& record) : marker(record)
{
    form = Form::Vertical;
    // This pointer and the subscription below refer to the object itself, so a handle must keep
    // its address for life. The graph holds its handles through unique_ptr, which leaves them in
    // place when the vector grows.
    value = &shownValue;
    Follow();
    changeEvent.Subscribe(this, [owner = this](const YValueGraphPayload&) { owner->OnDragged(); });
}

void YThresholdMarkerGraph::Follow() noexcept
{
    if (marker.parameter != nullptr)
        shownValue = YThresholdMarker::MapValue(marker.parameter->GetPropertyValue());
}

void YThresholdMarkerGraph::OnDragged()
{
    YPropertyParameter* parameter = marker.parameter;
    if (parameter == nullptr)
        return;
    YValueProperty* property = parameter->GetProperty();
    // Without a property to convert it, the shown value is written as it stands.
    const double normalized =
        property != nullptr ? std::clamp(property->ValueToNormalized(shownValue), 0.0, 1.0) : shownValue;
    parameter->SetNormalizedValue(normalized);
    marker.Moved.ExecuteImmediately(YParameterEventPayload{nullptr, parameter, 0});
}

void YThresholdMarkerGraph::Paint(YGraphEditor& owner, YDrawer& drawer)
{
    if (!marker.shown.load(std::memory_order_relaxed))
        return;
    // Copying the parameter back during a drag would replace the value under the mouse with the
    // one the parameter holds.
    if (!IsDragging())
        Follow();
    YValueGraph::Paint(owner, drawer);
}

int32_t YThresholdMarkerGraph::HandleEvent(YGraphEditor& owner, YControlEvent& event)
{
    // A drag already begun keeps receiving events after the record hides the handle, so its
    // release still reaches the base class.
    if (!marker.shown.load(std::memory_order_relaxed) && !IsDragging())
        return 0;
    if (!IsDragging())
        Follow();
    return YValueGraph::HandleEvent(owner, event);
}

int32_t YThresholdMarkerGraph::GetCursor(YGraphEditor& owner, YPoint point)
{
    if (!marker.shown.load(std::memory_order_relaxed) && !IsDragging())
        return -1;
    return YValueGraph::GetCursor(owner, point);
}

double YThresholdMarkerGraph::GetPosition(double x)
{
    return YThresholdMarker::MapValue(x);
}

double YThresholdMarkerGraph::GetValue(double position)
{
    return YThresholdMarker::MapValue(position);
}

YString YThresholdMarkerGraph::GetValueText(double x)
{
    YPropertyParameter* parameter = marker.parameter;
    YValueProperty* property = parameter != nullptr ? parameter->GetProperty() : nullptr;
    if (property == nullptr)
        return YValueGraph::GetValueText(x);
    return parameter->NormalizedToText(property->ValueToNormalized(x));
}

// YDynamicsGraph -------------------------------------------------------------------------------

YDynamicsGraph::YDynamicsGraph(YDynamicsGraphModel& source) : model(source), levelMarker(&source)
{
    SetEnvelope(&model.GetTransferCurve(), false);
    SetOption(kOwnsEnvelope, false);
    PointText = [owner = this](YEnvelopeGraph&, YGraphEditor&, const YEnvelopePoint& point)
    { return owner->model.FormatReadout(point.x, point.y); };
    for (int32_t i = 0; i < model.GetThresholdCount(); ++i)
        thresholds.push_back(std::make_unique<YThresholdMarkerGraph>(model.GetThreshold(i)));
}

YDynamicsGraph::~YDynamicsGraph() = default;

void YDynamicsGraph::AddTo(YGraphEditor& editor)
{
    // The editor gets plain pointers. The level line and the handles live in this object, so the
    // editor must not use them once it is destroyed.
    editor.AddGraph(this, true);
    editor.AddGraph(&levelMarker, false);
    for (const std::unique_ptr<YThresholdMarkerGraph>& handle : thresholds)
        editor.AddGraph(handle.get(), false);
}

} // namespace corvale
