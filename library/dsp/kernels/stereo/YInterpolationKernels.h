#pragma once

#include "dsp/kernels/YVectorKernels.h"

#include <cstdint>

namespace corvale
{

// Interpolating reads of a run of taps, dispatched by instruction-set level like YVectorKernels'.
class YInterpolationKernels
{
public:
    // Cubic Hermite interpolation over a run of taps: dst[k] from taps[k] .. taps[k + 3] (the value
    // before, the two around the read point and the one after) at fraction[k], as
    // y0 + f ((y1 - ym1) / 2 + f (2 y1 + ym1 + (-5 y0 - y2 + f (y2 - ym1 + 3 (y0 - y1))) / 2)).
    // Each product and sum is rounded on its own (no fused steps), in that order, so every level
    // gives the plain loop's bits. dst overlaps neither taps nor fractions.
    using HermiteTapsKernel = void(float* dst, const float* taps, const float* fractions, int32_t count);

    static YKernelEntry<HermiteTapsKernel> HermiteTaps;
};

} // namespace corvale
