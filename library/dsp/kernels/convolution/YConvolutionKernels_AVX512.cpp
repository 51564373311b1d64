// The direct convolution kernel compiled for the AVX-512 level. The direct form has a body of its
// own here: sixteen outputs per group with the taps in groups of sixteen, then one group of eight
// and groups of four with taps grouped alike, then the last outputs tap by tap
// (YConvolveDirectFormGroups.inl).
#include "dsp/kernels/YKernelLevel_AVX512.h"

#define CORVALE_OWN_CONVOLVE_DIRECT_FORM
#include "dsp/kernels/convolution/YConvolutionKernelBodies.inl"
#undef CORVALE_OWN_CONVOLVE_DIRECT_FORM

#include "dsp/kernels/convolution/YConvolveDirectFormGroups.inl"

namespace corvale::kernels::avx512
{

void ConvolveDirectForm(const float* in, float* out, int32_t count, const float* taps, int32_t tapCount)
{
    ConvolveDirectFormInGroups<Lane, Wide, Half, Quad>(in, out, count, taps, tapCount);
}

} // namespace corvale::kernels::avx512
