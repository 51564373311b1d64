#pragma once

#include "dsp/analysis/YCurveProcessing.h"
#include "gui/graphs/YGraph.h"

#include <cstdint>

namespace corvale
{

class YAnalyzerGraph;
class YSpectrumAnalyzer;

// A sampling function of a level curve: the value at a normalised x (0 the first, 1 the last
// display point) read from the item's LevelCurve and SampleHalfWidth.
using YLevelSampler = double (*)(const YAnalyzerGraph& context, double x);

// The interpolated level between the two display points around x.
double SampleLinear(const YAnalyzerGraph& context, double x);
// The higher of the two display points around x (two to three points per pixel).
double SampleMaxPair(const YAnalyzerGraph& context, double x);
// The highest display point within SampleHalfWidth of the point at x (many points per pixel).
double SampleMaxWindow(const YAnalyzerGraph& context, double x);

// The base of the analyzer's graph items (curves, comparison, sonogram): a display curve of 1,024
// linear magnitudes obtained through GetSpectrum, optionally held with a decay, processed through
// the analyzer's display settings and normalised, and its level form mapped to 0..1 over the
// analyzer's level range, read through the sampler of the last paint. GUI thread.
class YAnalyzerGraph : public YGraph
{
public:
    static constexpr int32_t kPoints = 1024;
    // The floor of the level range of an item without an analyzer.
    static constexpr double kDefaultFloor = -80.0;

    YAnalyzerGraph();
    ~YAnalyzerGraph() override;

    // Processing applies the record's slope, gain, smoothing and band view to DisplayCurve.
    virtual void ProcessDisplay();
    // Scales DisplayCurve by the normalisation settings: with Normalize by 1 / reference, with
    // only NormalizeAbove0 when the reference is above 1 (0 dB); the reference is the analyzer's
    // CurveMaximum while UsePeakMax is on, else the curve's own maximum, never below 0.0001.
    virtual void Normalize();
    // Fills the 1,024 points of output with the item's linear spectrum.
    virtual void GetSpectrum(float* output) = 0;
    // Obtains the spectrum (held against HoldCurve with the decay when the item has one), weights
    // it by the analyzer's prefilter, processes it; answers the largest value of DisplayCurve.
    virtual float Refresh();

    // --- Helpers of the painters ------------------------------------------------------------

    // The floor of the level range in dB: the analyzer's MinimumLevel, kDefaultFloor without one.
    double GetFloorLevel() const noexcept;
    // LevelCurve from DisplayCurve: dB mapped to 0 at the floor and 1 at 0 dB, clamped.
    void ComputeLevelCurve();
    // Chooses the sampler for the display points per pixel column: up to 1 linear, up to 3 the
    // pair maximum, above that the window maximum with half the (integer) count as half width.
    void ChooseSampler(double pointsPerPixel) noexcept;
    // The sampler for the editor's view over a plot of the width in pixels.
    void ChooseSampler(double viewMinX, double viewMaxX, int32_t plotWidth) noexcept;
    double Sample(double x) const { return Sampler(*this, x); }

    // The colour of a level (0..1) in a five-colour map: fifths blend neighbouring colours (every
    // channel, alpha included), the top fifth is the last colour.
    static uint32_t MapLevelColor(const uint32_t* colors, double level) noexcept;

    // --- Fields -------------------------------------------------------------------------------

    // Pointers into the analyzer's display settings (null: the setting is left out).
    YCurveProcessing Processing;
    // The processed linear curve, then its level form (0..1).
    float DisplayCurve[kPoints] = {};
    float LevelCurve[kPoints] = {};
    // The sampler of the last paint and its window half width (-1 linear, 0 pair).
    int32_t SampleHalfWidth = -1;
    YLevelSampler Sampler = SampleLinear;
    // The analyzer whose curves, prefilter and level range the item uses; may be null.
    YSpectrumAnalyzer* Analyzer = nullptr;
    // Peak labels: PeaksFlag points at PeaksOn unless an owner points it elsewhere.
    bool PeaksOn = false;
    bool* PeaksFlag = &PeaksOn;
    // The colour-value strip, its fill form up to the plot's top and its row from the bottom.
    bool ShowColorValues = true;
    bool ShowColorValuesFill = false;
    int32_t StripRow = 0;
    // The peak-hold state of Refresh with a decay.
    float HoldCurve[kPoints] = {};
    // The decay per refresh (0 newest only, towards 1 holds longer); null: no hold.
    double* Decay = nullptr;
};

} // namespace corvale
