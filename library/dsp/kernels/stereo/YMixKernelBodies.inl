// Bodies of the gain and mix kernels, compiled once per instruction-set level. Where a formula
// has two products, the first is rounded and the second is fused with the sum at the AVX levels
// (MulAdd); the SSE2 level rounds both, and the sum of two rounded products does not depend on
// their order.

#include "platform/BlockCode.h"

namespace corvale::kernels::CORVALE_KERNEL_LEVEL
{

void AddScaledProduct(float* dst, const float* a, const float* b, int32_t count, float gain)
{
    ForEach(count, [=](auto lanes, int32_t i) {
        using L = decltype(lanes);
        const auto scaled = L::Mul(L::Load(a + i), L::Set(gain));
        L::Store(dst + i, L::MulAdd(L::Load(b + i), scaled, L::Load(dst + i)));
    });
}

CORVALE_BLOCK_CODE void WeightedSum(float* dst, const float* a, const float* b, int32_t count, float gainA,
                                    float gainB)
{
    ForEach(count, [=](auto lanes, int32_t i) {
        using L = decltype(lanes);
        const auto first = L::Mul(L::Load(a + i), L::Set(gainA));
        L::Store(dst + i, L::MulAdd(L::Load(b + i), L::Set(gainB), first));
    });
}

// WeightedSum with the destination as its first source: the very same roundings.
CORVALE_BLOCK_CODE void WeightedSumInPlace(float* dst, const float* src, int32_t count, float gainDst,
                                           float gainSrc)
{
    WeightedSum(dst, dst, src, count, gainDst, gainSrc);
}

void WeightedSumPerSample(float* dst, const float* a, const float* b, int32_t count, const float* weightA,
                          const float* weightB)
{
    ForEach(count, [=](auto lanes, int32_t i) {
        using L = decltype(lanes);
        const auto first = L::Mul(L::Load(a + i), L::Load(weightA + i));
        L::Store(dst + i, L::MulAdd(L::Load(b + i), L::Load(weightB + i), first));
    });
}

void WeightedSumPerSampleInPlace(float* dst, const float* src, int32_t count, const float* weightDst,
                                 const float* weightSrc)
{
    WeightedSumPerSample(dst, dst, src, count, weightDst, weightSrc);
}

// The two gains glide in double and are rounded to float per sample. Returns nothing: a caller
// that continues the crossfade starts the next block at start + count x step.
void WeightedSumRamped(float* dst, const float* a, const float* b, int32_t count, double startA, double stepA,
                       double startB, double stepB)
{
    ForEachRamped2(count, startA, stepA, startB, stepB, [=](auto lanes, int32_t i, auto gainA, auto gainB) {
        using L = decltype(lanes);
        const auto first = L::Mul(L::Load(a + i), gainA);
        L::Store(dst + i, L::MulAdd(L::Load(b + i), gainB, first));
    });
}

void InterpolatePerSample(float* dst, const float* a, const float* b, int32_t count, const float* position)
{
    ForEach(count, [=](auto lanes, int32_t i) {
        using L = decltype(lanes);
        const auto from = L::Load(a + i);
        const auto difference = L::Sub(L::Load(b + i), from);
        L::Store(dst + i, L::MulAdd(difference, L::Load(position + i), from));
    });
}

CORVALE_BLOCK_CODE void AllpassLine(float* line, const float* input, float* output, int32_t count,
                                    float coefficient, float lineDecay)
{
    ForEach(count, [=](auto lanes, int32_t i) {
        using L = decltype(lanes);
        const auto a = L::Set(coefficient);
        const auto d = L::Mul(L::Load(line + i), L::Set(lineDecay));
        const auto h = L::Sub(L::Load(input + i), L::Mul(a, d));
        L::Store(output + i, L::Add(L::Mul(a, h), d));
        L::Store(line + i, h);
    });
}

CORVALE_BLOCK_CODE void HermiteTaps(float* dst, const float* taps, const float* fractions, int32_t count)
{
    ForEach(count, [=](auto lanes, int32_t i) {
        using L = decltype(lanes);
        const auto ym1 = L::Load(taps + i);
        const auto y0 = L::Load(taps + i + 1);
        const auto y1 = L::Load(taps + i + 2);
        const auto y2 = L::Load(taps + i + 3);
        const auto f = L::Load(fractions + i);
        const auto inner = L::Add(L::Sub(y2, ym1), L::Mul(L::Set(3.0f), L::Sub(y0, y1)));
        const auto third = L::Add(L::Sub(L::Mul(L::Set(-5.0f), y0), y2), L::Mul(f, inner));
        const auto second = L::Add(L::Add(L::Mul(L::Set(2.0f), y1), ym1), L::Mul(third, L::Set(0.5f)));
        const auto first = L::Add(L::Mul(L::Sub(y1, ym1), L::Set(0.5f)), L::Mul(f, second));
        L::Store(dst + i, L::Add(y0, L::Mul(f, first)));
    });
}

void AddInPlace(float* dst, const float* src, int32_t count)
{
    ForEach(count, [=](auto lanes, int32_t i) {
        using L = decltype(lanes);
        L::Store(dst + i, L::Add(L::Load(dst + i), L::Load(src + i)));
    });
}

} // namespace corvale::kernels::CORVALE_KERNEL_LEVEL
