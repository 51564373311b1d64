// Bodies of the gain, product and two-destination kernels, compiled once per instruction-set
// level: YGainKernels_SSE2.cpp, _AVX2.cpp and _AVX512.cpp each include their level's lanes and
// then this file. MulAdd is fused at the AVX levels only.

namespace corvale::kernels::CORVALE_KERNEL_LEVEL
{

void AddScaled(float* dst, const float* src, int32_t count, float gain)
{
    ForEach(count, [=](auto lanes, int32_t i) {
        using L = decltype(lanes);
        L::Store(dst + i, L::MulAdd(L::Load(src + i), L::Set(gain), L::Load(dst + i)));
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
