// The direct-form convolution in output groups of 16, 8 and 4 with the taps grouped as wide as the
// outputs: the AVX-512 level's body, written over its lane sets so that the tests can run it on the
// emulated lanes too. The includer has defined CORVALE_KERNEL_LEVEL; internal linkage.

#include <cstdint>

namespace corvale::kernels::CORVALE_KERNEL_LEVEL
{
namespace
{

// out[j] += the convolution for the outputs begin .. end - 1 (a whole number of groups of G),
// taps in groups as wide as G in the outer loop, each coefficient broadcast once for every output
// group. Within a group the odd taps chain onto the loaded output and the even taps onto a sum of
// their own that starts with the group's first product, so that two chains of fused steps run
// side by side; the two are added at the end of the group. Taps after the last whole group (a
// count that is not a multiple of the width) are added one at a time, so every output receives
// every tap and nothing past taps[tapCount - 1] is read.
template <class G>
inline void ConvolveOutputGroups(const float* in, float* out, int32_t begin, int32_t end, const float* taps,
                                 int32_t tapCount)
{
    constexpr int32_t kWidth = G::kWidth;
    using V = typename G::Value;
    const int32_t groupEnd = tapCount - tapCount % kWidth;
    for (int32_t g = 0; g < groupEnd; g += kWidth)
    {
        V h[kWidth];
        for (int32_t t = 0; t < kWidth; ++t)
            h[t] = G::Set(taps[g + t]);
        const float* x = in - g;
        for (int32_t j = begin; j < end; j += kWidth)
        {
            V even = G::Mul(h[0], G::Load(x + j));
            V odd = G::Load(out + j);
            for (int32_t t = 1; t < kWidth; t += 2)
            {
                odd = G::MulAdd(h[t], G::Load(x + j - t), odd);
                if (t + 1 < kWidth)
                    even = G::MulAdd(h[t + 1], G::Load(x + j - t - 1), even);
            }
            G::Store(out + j, G::Add(odd, even));
        }
    }
    for (int32_t t = groupEnd; t < tapCount; ++t)
    {
        const V h = G::Set(taps[t]);
        for (int32_t j = begin; j < end; j += kWidth)
            G::Store(out + j, G::MulAdd(h, G::Load(in + j - t), G::Load(out + j)));
    }
}

// out[j] += sum over i of in[j - i] taps[i]: groups of 16 outputs while 16 remain, then one group
// of 8 and groups of 4, then the last outputs one at a time with every tap in order.
template <class Single, class Sixteen, class Eight, class Four>
inline void ConvolveDirectFormInGroups(const float* in, float* out, int32_t count, const float* taps, int32_t tapCount)
{
    if (count <= 0 || tapCount <= 0)
        return;
    int32_t j = count - count % Sixteen::kWidth;
    ConvolveOutputGroups<Sixteen>(in, out, 0, j, taps, tapCount);
    if (count - j >= Eight::kWidth)
    {
        ConvolveOutputGroups<Eight>(in, out, j, j + Eight::kWidth, taps, tapCount);
        j += Eight::kWidth;
    }
    for (; count - j >= Four::kWidth; j += Four::kWidth)
        ConvolveOutputGroups<Four>(in, out, j, j + Four::kWidth, taps, tapCount);
    for (; j < count; ++j)
    {
        float sum = out[j];
        for (int32_t i = 0; i < tapCount; ++i)
            sum = Single::MulAdd(taps[i], in[j - i], sum);
        out[j] = sum;
    }
}

} // namespace
} // namespace corvale::kernels::CORVALE_KERNEL_LEVEL
