#pragma once

#include <memory>

namespace corvale
{

class YIntegratedEqualizer;

// The graph items of an equalizer (band handles, response curves, areas, listen probe and
// pass-filter markers), which the GUI builds: the equalizer holds one display part made by the
// factory the GUI installed, and none when no factory is installed (the plug-in then runs without
// a display). The equalizer destroys its part first, before its bands.
class YEqualizerDisplay
{
public:
    virtual ~YEqualizerDisplay();
    // The band list changed its count (set-up path or GUI thread).
    virtual void OnBandsChanged() {}
};

using YEqualizerDisplayFactory = std::unique_ptr<YEqualizerDisplay> (*)(YIntegratedEqualizer& equalizer);

// Installs the factory that every equalizer built afterwards calls; null installs none.
void SetEqualizerDisplayFactory(YEqualizerDisplayFactory factory) noexcept;
YEqualizerDisplayFactory GetEqualizerDisplayFactory() noexcept;

} // namespace corvale
