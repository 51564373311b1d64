#pragma once

#include "dsp/YSpectrumSource.h"
#include "gui/analyzer/YAnalyzerGraph.h"

#include <cstdint>

namespace corvale
{

class YSpectrumAnalyzer;

// The analyzer's scrolling time-frequency picture: one pixel row per analysed frame of its
// source, the newest at the bottom of the plot. Frames arrive through the listener part on the
// feeding thread; paints move them into the ring of rows and draw them. GUI thread, except
// OnFrame.
class Sonogram : public YAnalyzerGraph, public YSpectrumListener
{
public:
    Sonogram();
    ~Sonogram() override;

    // A finished frame of the source: a pending row (feeding thread).
    void OnFrame(YSpectrumSource& source) override;
    void Paint(YGraphEditor& owner, YDrawer& drawer) override;
    void UpdateMapping(YGraphEditor& owner) override;
    void ProcessDisplay() override;
    void Normalize() override;
    void GetSpectrum(float* output) override;
    float Refresh() override;
    // Frees the rows and bitmaps and restarts the ring (the sonogram was switched off).
    void Clear();
};

// The analyzer's sonogram: its rows are the accumulator kind of the source, rendered through the
// analyzer. The analyzer's display part builds it, wires its processing record and registers it
// as a listener of the source.
class YAnalyzerSonogram final : public Sonogram
{
public:
    YAnalyzerSonogram(YSpectrumAnalyzer& analyzer, YSpectrumSource& source, int32_t kind);

    void GetSpectrum(float* output) override;

    YSpectrumSource* SpectrumSource = nullptr;
    int32_t AccumulatorKind = 0;
};

} // namespace corvale
