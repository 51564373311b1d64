#pragma once

#include "eq/YEqualizerBand.h"
#include "processors/reverb/YReverbEqualizer.h"

// What the tests of the reverb's equalizers share: the band settings they listen for.
namespace corvale::test::modules
{

// One static band of +12 dB at 1 kHz, every other band off, with the bands' values applied.
inline void SetBoostAt1kHz(YReverbIntegratedEqualizer& eq)
{
    eq.bandCount = 5;
    eq.SetBandCount(false);
    for (YEqualizerBand* band : eq.bands.Bands)
        band->Enabled = false;
    YEqualizerBand& band = *eq.bands[0];
    band.Enabled = true;
    band.type = kDynamicPeak;
    band.X = 3.0;
    band.Y = 12.0;
    band.Dynamics.Depth = 0.0;
    for (YEqualizerBand* b : eq.bands.Bands)
        b->SyncApplied();
}

} // namespace corvale::test::modules
