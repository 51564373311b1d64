#pragma once

#include "gui/graphs/YGraph.h"

#include <cstdint>

namespace corvale
{

class YEqualizerGraph;
class YIntegratedEqualizer;

// The listen probe of an equalizer: a left press on the plot (with auto-listen on, or with Shift)
// starts listening to the frequency under the pointer, moves follow it and the release ends it.
// While listening the read-out shows the frequency and its note. It draws nothing; each paint
// lets the band graph's rubber band take empty-space presses only while auto-listen is off.
class EqListenGraph : public YGraph
{
public:
    EqListenGraph(YIntegratedEqualizer& owner, YEqualizerGraph* bandGraph) : equalizer(&owner), points(bandGraph) {}

    void Paint(YGraphEditor& owner, YDrawer& drawer) override;
    int32_t HandleEvent(YGraphEditor& owner, YControlEvent& event) override;

    YIntegratedEqualizer* equalizer;
    YEqualizerGraph* points;

private:
    void UpdateListening(YGraphEditor& owner, YPoint point);
};

} // namespace corvale
