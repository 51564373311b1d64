#pragma once

#include "dsp/kernels/YVectorKernels.h"

#include <cstdint>

namespace corvale
{

// Direct (time-domain) convolution for short FIR kernels, where it beats the FFT block
// convolution: YFIRFilter runs its short kernels through it; and the product of two spectra, which
// the FIR filter's resampling paths form between their transforms. Each entry is bound at its first call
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

    // dst[k] = a[k] x b[k] for count complex values stored as (real, imaginary) pairs (FFTW's
    // spectrum layout): real ar br - ai bi, imaginary ar bi + ai br, each product rounded on its
    // own, so every level gives the plain loop's bits. dst may be a or b.
    using MultiplySpectraKernel = void(const float* a, const float* b, float* dst, int32_t count);

    static YKernelEntry<MultiplySpectraKernel> MultiplySpectra;

    // out[j] += sum over i of in[j - i] x taps[i], for j in 0 .. count - 1: taps in their natural
    // order (taps[0] weights the newest sample), added onto what out holds. The tapCount - 1
    // samples before in[0] must be readable; out must not overlap them or the input. The
    // partitioned convolver runs the head of its response through it and pads the taps to a
    // multiple of 16, which every level applies as whole vector groups; any other tap count is
    // still summed completely, its last taps one at a time. A count or tapCount of 0 or less does
    // nothing.
    using ConvolveDirectFormKernel = void(const float* in, float* out, int32_t count, const float* taps,
                                          int32_t tapCount);

    static YKernelEntry<ConvolveDirectFormKernel> ConvolveDirectForm;
};

} // namespace corvale
