#pragma once

#include "gui/analyzer/YAnalyzerGraph.h"
#include "gui/drawing/YDrawer.h"

#include <cstdint>
#include <vector>

namespace corvale
{

class YSpectrumSource;

// The fill colours of an analyzer curve: one colour at every position (its base colour).
class YSolidGraphBrush final : public YColorSource
{
public:
    YSolidGraphBrush(uint32_t first, uint32_t second) noexcept : first(first), second(second) {}
    bool GetFlag() const override { return first == second; }
    uint32_t& GetColorAt(uint32_t& color, float position) const override;
    uint32_t& GetCurrentColor(uint32_t& color, float position) const override;
    void ScaleAlphas(float factor) override;

private:
    uint32_t first;
    uint32_t second;
};

// The rainbow fill of an analyzer curve: nine colours from the left of the filled range to its
// right, blended between neighbours, and a base colour for drawers that fill in one colour.
class YRainbowGraphBrush final : public YColorSource
{
public:
    YRainbowGraphBrush(const uint32_t* colors, uint32_t base) noexcept;
    bool GetFlag() const override { return true; }
    uint32_t& GetColorAt(uint32_t& color, float position) const override;
    uint32_t& GetCurrentColor(uint32_t& color, float position) const override;
    void ScaleAlphas(float factor) override;
    bool ColorsAcross() const override { return true; }

private:
    uint32_t colors[9];
    uint32_t base;
};

// The rainbow's nine colours, from the left of the plot.
extern const uint32_t RainbowColors[9];

// One peak candidate of the labels: a display point and its level.
struct YSpectrumPeak
{
    int32_t point = 0;
    float level = 0.0f;
};

// Sorts highest first; the right element goes first only when it is higher by more than 1e-10,
// so peaks of (nearly) equal level keep their order.
void SortPeaksByLevel(YSpectrumPeak* peaks, int32_t count);

// One analyzer curve: an accumulator kind of a spectrum source, drawn as a filled curve with its
// line or, with a band view, as bars; with peak labels at its highest peaks and a strip of heat
// colours along the plot's bottom. GUI thread.
class YSpectrumCurveGraph : public YAnalyzerGraph
{
public:
    YSpectrumCurveGraph();
    ~YSpectrumCurveGraph() override;

    void UpdateMapping(YGraphEditor& owner) override;
    void Paint(YGraphEditor& owner, YDrawer& drawer) override;
    void GetSpectrum(float* output) override;
    // The filled curve and its line, or the bars, clipped to the plot.
    void DrawCurve(YGraphEditor& owner, YDrawer& drawer);

    // The curve colour with the paint's alpha (at least 1): the own colour when its alpha is
    // set, else the style colour, its alpha scaled by the alpha factor.
    uint32_t ComputeCurveColor(YDrawer& drawer) const;
    // The labels of the (at most four) highest peaks, lowest first.
    void DrawPeakLabels(YGraphEditor& owner, YDrawer& drawer, uint32_t curveColor);
    // The strip of heat colours in its row (or up to the plot's top in the fill form).
    void DrawColorStrip(YGraphEditor& owner, YDrawer& drawer, uint32_t curveColor);
    // The peak candidates in label order (the highest first), at most four; peaks outside 20 Hz
    // to 20 kHz are left in (the labels skip them).
    int32_t FindPeaks(YSpectrumPeak* peaks, int32_t capacity) const;
    // The frequency of a peak at display point i, refined by the parabola through its neighbours.
    double PeakFrequency(int32_t point) const;

    // The value-to-pixel mapping of the last UpdateMapping.
    double xOffset = 0.0;
    double xScale = 1.0;
    double xInverse = 1.0;
    double plotLeft = 0.0;
    double yOffset = 0.0;
    double yScale = -1.0;
    double yInverse = -1.0;
    double plotBottom = 0.0;
    // The curve's pixel points of the last paint.
    std::vector<YPointF> points;

    float LineAlpha = 1.0f;
    int32_t LineWidth = 2;
    float FillAlpha = 0.3f;
    double Baseline = 0.0;
    // Bars of the band view (0: the curve).
    int32_t BandCount = 0;
    bool Rainbow = false;
    float RainbowAlpha = 1.0f;
    YSpectrumSource* SpectrumSource = nullptr;
    int32_t AccumulatorKind = 0;
};

// The analyzer's comparison curve: a stored curve of 1,024 linear points, drawn as a curve item.
class YComparisonCurveGraph final : public YSpectrumCurveGraph
{
public:
    void GetSpectrum(float* output) override;

    const float* StoredCurve = nullptr;
};

} // namespace corvale
