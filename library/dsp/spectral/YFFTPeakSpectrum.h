#pragma once

#include "core/containers/YArray.h"
#include "dsp/spectral/YFFTSpectrum.h"

#include <cstdint>

namespace corvale
{

// A spectrum with the work arrays of a peak analysis: a smoothed magnitude spectrum, three further
// per-bin arrays of 32-bit values and one of 64-bit values, the list of peak bins and the list of
// boundaries between peaks, and a flag that asks for the single-pitch step after the spectrum. The
// polyphonic tuner uses only the peak list. Setup allocates; the analysis allocates nothing.
class YFFTPeakSpectrum : public YFFTSpectrum
{
public:
    // The spectrum's set-up, then every work array re-sized to size / 2 entries (none below 2).
    void Setup(double overlapFraction, double rate, int32_t size);

    YArray<float, 0, YHeapKind::Aligned32> SmoothedMagnitudes;
    YArray<float, 0, YHeapKind::Aligned32> BinValues0;
    YArray<float, 0, YHeapKind::Aligned32> BinValues1;
    YArray<int32_t, 0, YHeapKind::Aligned32> BinValues2;
    YArray<double, 0, YHeapKind::Aligned32> BinValues3;
    YArray<int32_t, 0, YHeapKind::Aligned32> PeakBins;
    YArray<int32_t, 0, YHeapKind::Aligned32> PeakBounds;
    bool DetectPitchAfterSpectrum = false;
};

} // namespace corvale
