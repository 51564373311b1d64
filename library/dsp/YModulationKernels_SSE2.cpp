// The modulation combining kernels compiled for the SSE2 level.
#include "dsp/YExtraLanes_SSE2.h"

#include "dsp/YModulationKernelBodies.inl"

namespace corvale::kernels::sse2
{

// x[i] + s[i] x a: the same values as AddScaled, whose bodies the AVX levels' entries share.
void CombineAddBuffer(float* block, const float* src, int32_t count, float amount)
{
    ForEach(count, [=](auto lanes, int32_t i) {
        using L = decltype(lanes);
        L::Store(block + i, L::MulAdd(L::Load(src + i), L::Set(amount), L::Load(block + i)));
    });
}

} // namespace corvale::kernels::sse2
