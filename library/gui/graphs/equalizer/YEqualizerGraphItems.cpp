/*
 * Keeps an equalizer's graph objects in step with its bands and pass-filter parameters, and hands
 * them to a graph editor. The constructor and OnBandsChanged build the band curves, while AddTo
 * binds the markers and then adds each item by raw pointer. The items stay owned here, so the
 * editor works on objects whose lifetime this class decides.
 */
#include "gui/graphs/equalizer/YEqualizerGraphItems.h"

#include "eq/YIntegratedEqualizer.h"
#include "eq/YLogFrequencyParameter.h"
#include "gui/graphs/YGraphEditor.h"

namespace corvale
{

YEqualizerGraphItems::YEqualizerGraphItems(YIntegratedEqualizer& owner)
    : equalizer(owner), points(owner), left(owner, 0), right(owner, 1), areas(owner.areas), listen(owner, &points)
{
    OnBandsChanged();
}

void YEqualizerGraphItems::OnBandsChanged()
{
    const int32_t count = equalizer.bands.Count();
    bool same = static_cast<int32_t>(bandCurves.size()) == count;
    // Curves are compared with bands position by position, so swapping two bands also rebuilds
    // them although the count is equal.
    for (int32_t i = 0; same && i < count; ++i)
        same = bandCurves[static_cast<size_t>(i)]->shape.band == equalizer.bands[i];
    if (same)
        return;
    // A curve leaves its editor when it goes; the new ones join the editor of the handles.
    bandCurves.clear();
    for (int32_t i = 0; i < count; ++i)
    {
        bandCurves.push_back(std::make_unique<EqShapeCurve>(equalizer, 0, equalizer.bands[i]));
        // Without an editor the new curves just wait in bandCurves until AddTo adds them.
        if (points.editor != nullptr)
            points.editor->AddGraph(bandCurves.back().get(), false);
    }
}

void YEqualizerGraphItems::BindMarkers()
{
    const auto bind = [this](EqMarkerGraph& marker, YLogFrequencyParameter* parameter) {
        // Removing first keeps a repeated BindMarkers from stacking handlers, and drops the old
        // one when the parameter is gone. The new handler captures the raw parameter pointer, so
        // bind again after replacing a parameter.
        marker.changeEvent.RemoveSubscriber(this);
        marker.value = parameter != nullptr ? parameter->property.holder.pointer : nullptr;
        if (parameter != nullptr)
            marker.changeEvent.Subscribe(this, [parameter](const YValueGraphPayload&) {
                parameter->NotifyValueChanged(true, false, false);
            });
    };
    bind(highPassMarker, equalizer.highPassFrequency.get());
    bind(lowPassMarker, equalizer.lowPassFrequency.get());
}

void YEqualizerGraphItems::AddTo(YGraphEditor& editor)
{
    BindMarkers();
    editor.AddGraph(&listen, false);
    editor.AddGraph(&highPassMarker, false);
    editor.AddGraph(&lowPassMarker, false);
    editor.AddGraph(&points, false);
    editor.AddGraph(&areas, false);
    editor.AddGraph(&left, false);
    editor.AddGraph(&right, false);
    for (const std::unique_ptr<EqShapeCurve>& curve : bandCurves)
        editor.AddGraph(curve.get(), false);
}

std::unique_ptr<YEqualizerDisplay> YEqualizerGraphItems::Create(YIntegratedEqualizer& owner)
{
    return std::make_unique<YEqualizerGraphItems>(owner);
}

void YEqualizerGraphItems::Install() noexcept
{
    SetEqualizerDisplayFactory(&YEqualizerGraphItems::Create);
}

} // namespace corvale
