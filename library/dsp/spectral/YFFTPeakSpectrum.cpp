/*
 * Runs the base spectrum set-up first, then sizes the peak work arrays to half the transform size;
 * a size below 2, negatives included, leaves them with no entries.
 */
#include "dsp/spectral/YFFTPeakSpectrum.h"

#include "dsp/signals/YSignalBlockArrays.h"

namespace corvale
{

void YFFTPeakSpectrum::Setup(double overlapFraction, double rate, int32_t size)
{
    YFFTSpectrum::Setup(overlapFraction, rate, size);
    const int32_t half = size >= 2 ? size / 2 : 0;
    SizeSignalArray(SmoothedMagnitudes, half);
    SizeSignalArray(BinValues0, half);
    SizeSignalArray(BinValues1, half);
    SizeSignalArray(BinValues2, half);
    SizeSignalArray(BinValues3, half);
    SizeSignalArray(PeakBins, half);
    SizeSignalArray(PeakBounds, half);
}

} // namespace corvale
