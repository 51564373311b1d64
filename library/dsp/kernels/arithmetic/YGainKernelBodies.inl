// Bodies of the gain, product and two-destination kernels, compiled once per instruction-set
// level: YGainKernels_SSE2.cpp, _AVX2.cpp and _AVX512.cpp each include their level's lanes and
// then this file. MulAdd is fused at the AVX levels only.

#include "platform/BlockCode.h"

namespace corvale::kernels::CORVALE_KERNEL_LEVEL
{

CORVALE_BLOCK_CODE void AddScaled(float* dst, const float* src, int32_t count, float gain)
{
    ForEach(count, [=](auto lanes, int32_t i) {
        using L = decltype(lanes);
        L::Store(dst + i, L::MulAdd(L::Load(src + i), L::Set(gain), L::Load(dst + i)));
    });
}

// Four vectors of sums stay in registers while every source adds to them; the elements left
// take the per-vector and per-element forms of the same steps.
CORVALE_BLOCK_CODE void AddScaledSources(float* dst, const float* const* sources, const float* gains,
                                         int32_t sourceCount, int32_t count)
{
    constexpr int32_t kWidth = Wide::kWidth;
    int32_t i = 0;
    for (; count - i >= 4 * kWidth; i += 4 * kWidth)
    {
        auto sum0 = Wide::Load(dst + i);
        auto sum1 = Wide::Load(dst + i + kWidth);
        auto sum2 = Wide::Load(dst + i + 2 * kWidth);
        auto sum3 = Wide::Load(dst + i + 3 * kWidth);
        for (int32_t j = 0; j < sourceCount; ++j)
        {
            const auto gain = Wide::Set(gains[j]);
            const float* source = sources[j] + i;
            sum0 = Wide::MulAdd(Wide::Load(source), gain, sum0);
            sum1 = Wide::MulAdd(Wide::Load(source + kWidth), gain, sum1);
            sum2 = Wide::MulAdd(Wide::Load(source + 2 * kWidth), gain, sum2);
            sum3 = Wide::MulAdd(Wide::Load(source + 3 * kWidth), gain, sum3);
        }
        Wide::Store(dst + i, sum0);
        Wide::Store(dst + i + kWidth, sum1);
        Wide::Store(dst + i + 2 * kWidth, sum2);
        Wide::Store(dst + i + 3 * kWidth, sum3);
    }
    const int32_t done = i;
    ForEach(count - done, [=](auto lanes, int32_t k) {
        using L = decltype(lanes);
        auto sum = L::Load(dst + done + k);
        for (int32_t j = 0; j < sourceCount; ++j)
            sum = L::MulAdd(L::Load(sources[j] + done + k), L::Set(gains[j]), sum);
        L::Store(dst + done + k, sum);
    });
}

// The product is formed once and rounded, then stored into (or added to) both destinations, so
// both receive the same value at every level; a source may be one of the destinations.
void ScaleIntoTwo(float* first, float* second, const float* src, int32_t count, float gain)
{
    ForEach(count, [=](auto lanes, int32_t i) {
        using L = decltype(lanes);
        const auto product = L::Mul(L::Load(src + i), L::Set(gain));
        L::Store(first + i, product);
        L::Store(second + i, product);
    });
}

void AddScaledIntoTwo(float* first, float* second, const float* src, int32_t count, float gain)
{
    ForEach(count, [=](auto lanes, int32_t i) {
        using L = decltype(lanes);
        const auto product = L::Mul(L::Load(src + i), L::Set(gain));
        L::Store(first + i, L::Add(L::Load(first + i), product));
        L::Store(second + i, L::Add(L::Load(second + i), product));
    });
}

void MultiplyIntoTwo(float* first, float* second, const float* a, const float* b, int32_t count)
{
    ForEach(count, [=](auto lanes, int32_t i) {
        using L = decltype(lanes);
        const auto product = L::Mul(L::Load(a + i), L::Load(b + i));
        L::Store(first + i, product);
        L::Store(second + i, product);
    });
}

void AddProductIntoTwo(float* first, float* second, const float* a, const float* b, int32_t count)
{
    ForEach(count, [=](auto lanes, int32_t i) {
        using L = decltype(lanes);
        const auto product = L::Mul(L::Load(a + i), L::Load(b + i));
        L::Store(first + i, L::Add(L::Load(first + i), product));
        L::Store(second + i, L::Add(L::Load(second + i), product));
    });
}

void MultiplyScaled(float* dst, const float* a, const float* b, int32_t count, float gain)
{
    ForEach(count, [=](auto lanes, int32_t i) {
        using L = decltype(lanes);
        L::Store(dst + i, L::Mul(L::Mul(L::Load(a + i), L::Set(gain)), L::Load(b + i)));
    });
}

} // namespace corvale::kernels::CORVALE_KERNEL_LEVEL
