#pragma once

#include <cstdint>

namespace corvale
{

class YSpectrumAnalyzer;

// The display side of a spectrum analyzer: its curve, comparison and sonogram items, its scales
// and the graph views attached to it. The GUI library implements it and installs a factory; an
// analyzer built without one has no items, and all its analysis works the same. Called on the
// thread that sets the analyzer up or changes its display settings, never from the feeds.
class YSpectrumAnalyzerDisplay
{
public:
    virtual ~YSpectrumAnalyzerDisplay() = default;
    // Which of the eight curve items (2 k + s: kind k of source s), the sonogram and the
    // comparison item are shown; a hidden sonogram drops its history.
    virtual void UpdateVisibility(const bool* curveVisible, bool sonogramVisible, bool comparisonVisible) = 0;
    // Copies the display records, opacities and colours into the items and the level range and
    // colours into the attached views, and invalidates the views.
    virtual void UpdateChannels() = 0;
    // Repaints every attached view.
    virtual void InvalidateViews() = 0;
};

// Builds the display part of an analyzer (null for none).
using YSpectrumAnalyzerDisplayFactory = YSpectrumAnalyzerDisplay* (*)(YSpectrumAnalyzer& analyzer);

// Installs the factory every analyzer constructed afterwards uses; answers the previous one.
YSpectrumAnalyzerDisplayFactory SetSpectrumAnalyzerDisplayFactory(YSpectrumAnalyzerDisplayFactory factory) noexcept;
YSpectrumAnalyzerDisplayFactory GetSpectrumAnalyzerDisplayFactory() noexcept;

// The update pass's refresh of an analyzer: repaints its attached views while it is Active or its
// sonogram is enabled (their paint renders the statistics); nothing without a display part.
// GUI thread.
void InvalidateAnalyzerViews(YSpectrumAnalyzer& analyzer);

} // namespace corvale
