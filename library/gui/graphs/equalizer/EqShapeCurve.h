#pragma once

#include "eq/EqShapeGraph.h"
#include "gui/graphs/YGraph.h"
#include "gui/graphs/YGraphMapping.h"

#include <cstdint>
#include <vector>

namespace corvale
{

struct YPointF;

// A response curve of an equalizer in a graph editor: the magnitude of its sections (an overall
// curve of one channel, or one band's) evaluated at every visible pixel column over the band
// range (log10 20 .. log10 20000 Hz, -24 .. +24 dB), drawn as a line over a translucent area down
// (or up) to the baseline. Each paint takes a fresh snapshot of the sections. GUI thread.
class EqShapeCurve : public YGraph
{
public:
    // An overall curve (fill 0.4) of the channel, or the band's curve (fill 0.3).
    EqShapeCurve(YIntegratedEqualizer& owner, int32_t channel, const YEqualizerBand* band = nullptr);

    void GetRange(double& x0, double& x1, double& y0, double& y1) override;
    void UpdateMapping(YGraphEditor& owner) override;
    void Paint(YGraphEditor& owner, YDrawer& drawer) override;

    const std::vector<YPointF>& GetPoints() const noexcept { return points; }
    const YGraphMapping& GetMapping() const noexcept { return mapping; }

    EqShapeGraph shape;
    YGraphMapping mapping;
    float lineOpacity = 1.0f;
    // Pixels; 2 and more are scaled by the style.
    int32_t lineWidth = 2;
    float fillOpacity = 0.4f;
    double baseline = 0.0;

private:
    std::vector<YPointF> points;
};

} // namespace corvale
