// Bodies of the direct convolution and spectrum product kernels, compiled once per
// instruction-set level: YConvolutionKernels_SSE2.cpp, _AVX2.cpp and _AVX512.cpp each include
// their level's lanes and then this file. Every convolution output sums its products tap by tap in
// the same order at every width; the levels differ only in whether each product is fused into the
// sum.

#include <algorithm>
#include <cstdint>

namespace corvale::kernels::CORVALE_KERNEL_LEVEL
{

void DirectConvolve(const float* reversedTaps, int32_t tapCount, const float* input, float* output, int32_t count)
{
    if (count <= 0)
        return;
    const float* first = input - (tapCount - 1);
    using V = Wide::Value;
    constexpr int32_t kWidth = Wide::kWidth;
    int32_t i = 0;
    // Four vectors of outputs at a time: four independent sums hide the latency of each step,
    // and every tap is broadcast once for all of them.
    for (; count - i >= 4 * kWidth; i += 4 * kWidth)
    {
        const float* x = first + i;
        V s0 = Wide::Set(0.0f), s1 = s0, s2 = s0, s3 = s0;
        for (int32_t j = 0; j < tapCount; ++j)
        {
            const V h = Wide::Set(reversedTaps[j]);
            s0 = Wide::MulAdd(h, Wide::Load(x + j), s0);
            s1 = Wide::MulAdd(h, Wide::Load(x + j + kWidth), s1);
            s2 = Wide::MulAdd(h, Wide::Load(x + j + 2 * kWidth), s2);
            s3 = Wide::MulAdd(h, Wide::Load(x + j + 3 * kWidth), s3);
        }
        Wide::Store(output + i, s0);
        Wide::Store(output + i + kWidth, s1);
        Wide::Store(output + i + 2 * kWidth, s2);
        Wide::Store(output + i + 3 * kWidth, s3);
    }
    if (i < count && count >= kWidth)
    {
        // The outputs after the last group as one more group of four vectors, the last ones ending
        // with the last output: the outputs they repeat come out with the same bits (every lane
        // sums in the same order), and four chains side by side cost hardly more than the
        // latency of one.
        const int32_t last = count - kWidth;
        const int32_t p0 = std::min(i, last), p1 = std::min(i + kWidth, last);
        const int32_t p2 = std::min(i + 2 * kWidth, last), p3 = std::min(i + 3 * kWidth, last);
        V s0 = Wide::Set(0.0f), s1 = s0, s2 = s0, s3 = s0;
        for (int32_t j = 0; j < tapCount; ++j)
        {
            const V h = Wide::Set(reversedTaps[j]);
            s0 = Wide::MulAdd(h, Wide::Load(first + p0 + j), s0);
            s1 = Wide::MulAdd(h, Wide::Load(first + p1 + j), s1);
            s2 = Wide::MulAdd(h, Wide::Load(first + p2 + j), s2);
            s3 = Wide::MulAdd(h, Wide::Load(first + p3 + j), s3);
        }
        Wide::Store(output + p0, s0);
        Wide::Store(output + p1, s1);
        Wide::Store(output + p2, s2);
        Wide::Store(output + p3, s3);
        i = count;
    }
    for (; i < count; ++i)
    {
        const float* x = first + i;
        float s = 0.0f;
        for (int32_t j = 0; j < tapCount; ++j)
            s = Lane::MulAdd(reversedTaps[j], x[j], s);
        output[i] = s;
    }
}

#if !defined(CORVALE_OWN_CONVOLVE_DIRECT_FORM)
// Taps in the outer loop, four at a time, each broadcast once and applied to every whole vector of
// outputs: the products of the even taps of the group go into a sum of their own, those of the odd
// taps onto the output, and the two are added at the end of the group, so that two chains of
// fused steps run side by side. Outputs after the last whole vector, and taps after the last group
// of four, are added one at a time.
void ConvolveDirectForm(const float* in, float* out, int32_t count, const float* taps, int32_t tapCount)
{
    if (count <= 0 || tapCount <= 0)
        return;
    using V = Wide::Value;
    constexpr int32_t kWidth = Wide::kWidth;
    const int32_t vectorEnd = count - count % kWidth;
    const int32_t groupEnd = tapCount - tapCount % 4;
    for (int32_t i = 0; i < groupEnd; i += 4)
    {
        const V h0 = Wide::Set(taps[i]);
        const V h1 = Wide::Set(taps[i + 1]);
        const V h2 = Wide::Set(taps[i + 2]);
        const V h3 = Wide::Set(taps[i + 3]);
        const float* x = in - i;
        for (int32_t j = 0; j < vectorEnd; j += kWidth)
        {
            V odd = Wide::MulAdd(h1, Wide::Load(x + j - 1), Wide::Load(out + j));
            V even = Wide::Mul(h0, Wide::Load(x + j));
            even = Wide::MulAdd(h2, Wide::Load(x + j - 2), even);
            odd = Wide::MulAdd(h3, Wide::Load(x + j - 3), odd);
            Wide::Store(out + j, Wide::Add(odd, even));
        }
    }
    for (int32_t i = groupEnd; i < tapCount; ++i)
    {
        const V h = Wide::Set(taps[i]);
        for (int32_t j = 0; j < vectorEnd; j += kWidth)
            Wide::Store(out + j, Wide::MulAdd(h, Wide::Load(in + j - i), Wide::Load(out + j)));
    }
    for (int32_t j = vectorEnd; j < count; ++j)
    {
        float sum = out[j];
        for (int32_t i = 0; i < tapCount; ++i)
            sum = Lane::MulAdd(taps[i], in[j - i], sum);
        out[j] = sum;
    }
}
#endif

// Whole vectors of complex values split into their real and imaginary parts, multiplied with
// separate products and sums (no fused step asked for, like the plain loop) and joined back. An
// optimising build may still fuse a product into its sum in the element-by-element tail at the
// levels with FMA (GCC at -O3 does): each element is then within two float epsilons of its terms'
// magnitude of the exact result, not bit for bit the plain loop's.
void MultiplySpectra(const float* a, const float* b, float* dst, int32_t count)
{
    ForEach(count, [=](auto lanes, int32_t k) {
        using L = decltype(lanes);
        const int64_t at = 2 * static_cast<int64_t>(k);
        typename L::Value ar, ai, br, bi;
        L::LoadPairsAnyOrder(a + at, ar, ai);
        L::LoadPairsAnyOrder(b + at, br, bi);
        L::StorePairs(dst + at, L::Sub(L::Mul(ar, br), L::Mul(ai, bi)), L::Add(L::Mul(ar, bi), L::Mul(ai, br)));
    });
}

} // namespace corvale::kernels::CORVALE_KERNEL_LEVEL
