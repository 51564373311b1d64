#pragma once

#include "dsp/kernels/YVectorKernels.h"

#include <cstdint>

namespace corvale
{

// Direct (time-domain) convolution for short FIR kernels, where it beats the FFT block
// convolution: YFIRFilter runs its short kernels through it. Each entry is bound at its first call
// to the body for the processor; the bodies allocate nothing and run on any thread.
class YConvolutionKernels
{
public:
    // output[i] = sum over j of reversedTaps[j] x input[i - tapCount + 1 + j], for i in
    // 0 .. count - 1: the kernel, stored back to front, convolved with the input. The tapCount - 1
    // values before input[0] must be readable (the history). The output must not overlap the
    // input or its history.
    using DirectConvolveKernel = void(const float* reversedTaps, int32_t tapCount, const float* input,
                                      float* output, int32_t count);

    static YKernelEntry<DirectConvolveKernel> DirectConvolve;
};

} // namespace corvale
