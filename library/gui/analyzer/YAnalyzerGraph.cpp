/*
 * Turns a linear magnitude spectrum into levels and colours that a painter reads per pixel column.
 * Refresh fills DisplayCurve, through HoldCurve when a decay is set, and ComputeLevelCurve derives
 * LevelCurve from it. The samplers read LevelCurve and SampleHalfWidth as they stand, so both
 * ComputeLevelCurve and ChooseSampler have to run before Sample. Normalize rescales DisplayCurve
 * in place and affects the levels only when it runs before ComputeLevelCurve.
 */
#include "gui/analyzer/YAnalyzerGraph.h"

#include "dsp/colors/YColor.h"
#include "dsp/analysis/YSpectrumAnalyzer.h"
#include "dsp/kernels/YVectorKernels.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

namespace
{

// The display point at or below x (0..1022) and the exact position p = x * 1023.
int32_t SamplePoint(double x, double& position) noexcept
{
    position = x * double(YAnalyzerGraph::kPoints - 1);
    // The negated test also sends a NaN position to point 0, which the integer cast below could
    // not convert.
    if (!(position >= 0.0))
        return 0;
    // Stopping at point 1022 keeps i + 1 inside the curve. At x = 1 the position is 1023, so
    // SampleLinear reads the last point with a fraction of 1.
    return int32_t(std::min(position, double(YAnalyzerGraph::kPoints - 2)));
}

} // namespace

double SampleLinear(const YAnalyzerGraph& context, double x)
{
    double p = 0.0;
    const int32_t i = SamplePoint(x, p);
    const float* level = context.LevelCurve;
    return level[i] + (level[i + 1] - level[i]) * float(p - i);
}

double SampleMaxPair(const YAnalyzerGraph& context, double x)
{
    double p = 0.0;
    const int32_t i = SamplePoint(x, p);
    return std::max(context.LevelCurve[i], context.LevelCurve[i + 1]);
}

double SampleMaxWindow(const YAnalyzerGraph& context, double x)
{
    double p = 0.0;
    const int32_t i = SamplePoint(x, p);
    // The linear sampler's half width of -1 counts as 0 here. With i = 100 and a half width of 2
    // the window is points 98 to 102.
    const int32_t half = std::max(context.SampleHalfWidth, 0);
    const int32_t from = std::max(i - half, 0);
    const int32_t to = std::min(i + half, YAnalyzerGraph::kPoints - 1);
    return *std::max_element(context.LevelCurve + from, context.LevelCurve + to + 1);
}

YAnalyzerGraph::YAnalyzerGraph() = default;
YAnalyzerGraph::~YAnalyzerGraph() = default;

void YAnalyzerGraph::ProcessDisplay()
{
    Processing.Process(DisplayCurve);
}

void YAnalyzerGraph::Normalize()
{
    const bool normalize = Processing.GetNormalize();
    const bool above0 = Processing.NormalizeAbove0 == nullptr || *Processing.NormalizeAbove0;
    if (Processing.NormalizeAbove0 != nullptr && !normalize && !above0)
        return;
    float reference = 0.0f;
    if (Processing.CurveMaximum != nullptr && (Processing.UsePeakMax == nullptr || *Processing.UsePeakMax))
        reference = *Processing.CurveMaximum;
    else
        reference = *std::max_element(DisplayCurve, DisplayCurve + kPoints);
    // A curve that is not finite anywhere gives no scale (the reference would spread it).
    if (!std::isfinite(reference))
        return;
    if (normalize || (above0 && reference > 1.0f))
    {
        // The lower bound limits the gain to 10,000 and keeps a silent curve from dividing by
        // zero.
        const float factor = 1.0f / std::max(reference, 0.0001f);
        for (float& value : DisplayCurve)
            value *= factor;
    }
}

float YAnalyzerGraph::Refresh()
{
    if (Decay != nullptr)
    {
        float spectrum[kPoints] = {};
        GetSpectrum(spectrum);
        if (Analyzer != nullptr)
            Analyzer->ApplyPrefilter(spectrum);
        // A decay outside 0..1 is used within it: the square root of a negative value would
        // fill the hold curve with NaN for good, one above 1 would grow it without end.
        const double decay = std::isfinite(*Decay) ? std::clamp(*Decay, 0.0, 1.0) : 0.0;
        // The factor applies to magnitudes, so its square is the decay: 0.25 halves the held
        // magnitude at each refresh, about 6 dB.
        const float factor = float(std::sqrt(decay));
        for (int32_t i = 0; i < kPoints; ++i)
            HoldCurve[i] = std::max(HoldCurve[i] * factor, spectrum[i]);
        // The hold keeps the unprocessed spectrum. ProcessDisplay works in place, and on HoldCurve
        // it would apply gain and slope again at every refresh.
        std::copy(HoldCurve, HoldCurve + kPoints, DisplayCurve);
    }
    else
    {
        GetSpectrum(DisplayCurve);
        if (Analyzer != nullptr)
            Analyzer->ApplyPrefilter(DisplayCurve);
    }
    ProcessDisplay();
    return *std::max_element(DisplayCurve, DisplayCurve + kPoints);
}

double YAnalyzerGraph::GetFloorLevel() const noexcept
{
    return Analyzer != nullptr ? Analyzer->MinimumLevel : kDefaultFloor;
}

void YAnalyzerGraph::ComputeLevelCurve()
{
    std::copy(DisplayCurve, DisplayCurve + kPoints, LevelCurve);
    ConvertToDecibels(LevelCurve);
    double floor = GetFloorLevel();
    if (!(floor < 0.0))
        floor = kDefaultFloor;
    // With a floor of -80 the offset is 80 and the scale 1/80, so -20 dB becomes 0.75.
    YVectorKernels::OffsetScaleClamp(LevelCurve, LevelCurve, kPoints, float(-floor), float(-1.0 / floor),
                                     0.0f, 1.0f);
}

void YAnalyzerGraph::ChooseSampler(double pointsPerPixel) noexcept
{
    if (!(pointsPerPixel > 1.0))
    {
        Sampler = SampleLinear;
        SampleHalfWidth = -1;
    }
    else if (pointsPerPixel <= 3.0)
    {
        Sampler = SampleMaxPair;
        SampleHalfWidth = 0;
    }
    else
    {
        Sampler = SampleMaxWindow;
        // The bound is applied before the cast so that a huge ratio still fits. 7.5 points per
        // pixel give 7 / 2 = 3, a window of seven points.
        SampleHalfWidth = int32_t(std::min(pointsPerPixel, double(kPoints))) / 2;
    }
}

void YAnalyzerGraph::ChooseSampler(double viewMinX, double viewMaxX, int32_t plotWidth) noexcept
{
    ChooseSampler((viewMaxX - viewMinX) * double(kPoints) / double(std::max(plotWidth, 1)));
}

uint32_t YAnalyzerGraph::MapLevelColor(const uint32_t* colors, double level) noexcept
{
    const double s = std::isfinite(level) ? std::clamp(5.0 * level, 0.0, 4.0) : 0.0;
    // Capping n at 3 keeps n + 1 inside the five colours. Level 0.5 gives s = 2.5, n = 2 and w =
    // 128, about halfway between colours 2 and 3.
    const int32_t n = std::min(int32_t(s), 3);
    const int32_t w = int32_t(std::lround(float(s - n) * 255.0f));
    if (w >= 255)
        return colors[n + 1];
    if (w <= 0)
        return colors[n];
    return BlendColors(colors[n + 1], colors[n], w);
}

} // namespace corvale
