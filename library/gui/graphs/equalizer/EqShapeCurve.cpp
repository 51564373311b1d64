/*
 * Samples an equalizer response once per visible pixel column and draws it as a translucent area
 * with a line on top. UpdateMapping sets the mapping between values and pixels that Paint relies
 * on, so a paint without a valid mapping draws nothing. Paint clips to the plot, has the shape
 * take its snapshot, then fills one point buffer that both the area and the line read.
 */
#include "gui/graphs/equalizer/EqShapeCurve.h"

#include "gui/drawing/YColorPair.h"
#include "gui/drawing/YDrawer.h"
#include "gui/graphs/YGraphClip.h"
#include "gui/graphs/YGraphEditor.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

EqShapeCurve::EqShapeCurve(YIntegratedEqualizer& owner, int32_t channel, const YEqualizerBand* band)
    : shape(&owner, channel, band)
{
    fillOpacity = band != nullptr ? 0.3f : 0.4f;
    minX = kBandXMin;
    maxX = kBandXMax;
    minY = kBandYMin;
    maxY = kBandYMax;
}

void EqShapeCurve::GetRange(double& x0, double& x1, double& y0, double& y1)
{
    x0 = kBandXMin;
    x1 = kBandXMax;
    y0 = kBandYMin;
    y1 = kBandYMax;
}

void EqShapeCurve::UpdateMapping(YGraphEditor& owner)
{
    ComputeGraphMapping(mapping, owner, flags, kBandXMin, kBandXMax, kBandYMin, kBandYMax);
}

void EqShapeCurve::Paint(YGraphEditor& owner, YDrawer& drawer)
{
    if (!mapping.valid)
        return;
    const YGraphClip scope(drawer, owner.plotRect);
    if (scope.IsEmpty())
        return;
    const YRect& clip = scope.GetRect();
    if (!shape.TakeSnapshot())
        return;

    uint32_t curveColor = 0;
    GetColor(curveColor, owner, drawer);
    // Both clip edges are inclusive, so columns 10 to 14 need five points.
    points.resize(static_cast<size_t>(clip.right - clip.left + 1));
    for (int32_t p = clip.left; p <= clip.right; ++p)
    {
        const double x = mapping.ToValueX(p);
        // A response beyond the band range runs along the plot's edge: -60 dB is drawn at -24.
        const double g = std::clamp(shape.ResponseAt(x), kBandYMin, kBandYMax);
        points[static_cast<size_t>(p - clip.left)] = YPointF{static_cast<double>(p), mapping.ToPixelY(g)};
    }
    if (fillOpacity > 1e-10f)
    {
        YColorPair fill(curveColor, curveColor);
        fill.ScaleAlphas(fillOpacity);
        const int32_t baseRow = static_cast<int32_t>(std::nearbyint(mapping.ToPixelY(baseline)));
        drawer.PaintHorizontalGraph(points, baseRow, fill, 1, YPoint{0, 0});
    }
    if (lineOpacity > 1e-10f)
    {
        // Only the alpha byte is scaled: at opacity 0.5 an opaque colour gets 127. The limit keeps
        // opacities above 1 within the byte.
        const uint32_t alpha = std::min<uint32_t>(255, static_cast<uint32_t>(lineOpacity * (curveColor >> 24)));
        const int32_t width = lineWidth >= 2 ? drawer.ScaleValue(lineWidth) : lineWidth;
        const YPen pen{(curveColor & 0x00FFFFFFu) | (alpha << 24), width, 1};
        drawer.PaintHorizontalPolyLine(points, pen, YPoint{0, 0});
    }
}

} // namespace corvale
