#pragma once

#include "eq/YEqualizerDisplay.h"
#include "module/YEvent.h"
#include "gui/graphs/equalizer/EqListenGraph.h"
#include "gui/graphs/equalizer/EqMarkerGraph.h"
#include "gui/graphs/YGraphAreasGraph.h"
#include "gui/graphs/equalizer/EqShapeCurve.h"
#include "gui/graphs/equalizer/YEqualizerGraph.h"

#include <memory>
#include <vector>

namespace corvale
{

class YGraphEditor;

// The display part of one equalizer: its band handles, both overall curves, one curve per band,
// the areas, the listen probe and the two pass-filter markers. Whoever shows the equalizer adds
// them to a graph editor (AddTo) and listens to the band graph's events. GUI thread.
class YEqualizerGraphItems : public YEqualizerDisplay, public YEventSubscriber
{
public:
    explicit YEqualizerGraphItems(YIntegratedEqualizer& owner);

    // Makes the band curves match the bands (each band curve follows its band).
    void OnBandsChanged() override;
    // Adds every item to the editor: the probe, markers and handles first, the areas and curves
    // after them (the editor paints from the last added to the first, so the curves lie under the
    // handles).
    void AddTo(YGraphEditor& editor);
    // Binds each pass-filter marker to its frequency parameter's value (log10 Hz), when the
    // equalizer has defined it; a drag step then changes the parameter through its own change,
    // as a control does. A marker without its parameter draws nothing. AddTo binds them.
    void BindMarkers();

    // The factory the GUI installs for every equalizer made afterwards (InstallGuiComposition
    // calls Install).
    static std::unique_ptr<YEqualizerDisplay> Create(YIntegratedEqualizer& owner);
    static void Install() noexcept;

    YIntegratedEqualizer& equalizer;
    YEqualizerGraph points;
    EqShapeCurve left;
    EqShapeCurve right;
    std::vector<std::unique_ptr<EqShapeCurve>> bandCurves;
    YGraphAreasGraph areas;
    EqListenGraph listen;
    EqMarkerGraph highPassMarker;
    EqMarkerGraph lowPassMarker;
};

} // namespace corvale
