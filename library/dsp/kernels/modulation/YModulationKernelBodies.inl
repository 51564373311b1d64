// Bodies of the modulation combining kernels, compiled once per instruction-set level:
// YModulationKernels_SSE2.cpp, _AVX2.cpp and _AVX512.cpp each include their level's lanes and
// then this file (CombineAddBuffer has no body here: its entry binds to those of AddScaled).
// At the AVX levels the products with the amount are fused with the sums that
// follow them (one rounding); the add and subtract forms with a constant round identically at
// every level. Maximum and minimum keep the block value x[i] when the two compare unordered, in
// every form and at every level: a NaN source never replaces a block value.

namespace corvale::kernels::CORVALE_KERNEL_LEVEL
{

// x[i] + v x a, the product formed once and rounded.
void CombineAddConstant(float* block, int32_t count, float value, float amount)
{
    const float product = value * amount;
    ForEach(count, [=](auto lanes, int32_t i) {
        using L = decltype(lanes);
        L::Store(block + i, L::Add(L::Load(block + i), L::Set(product)));
    });
}

void CombineSubtractConstant(float* block, int32_t count, float value, float amount)
{
    const float product = value * amount;
    ForEach(count, [=](auto lanes, int32_t i) {
        using L = decltype(lanes);
        L::Store(block + i, L::Sub(L::Load(block + i), L::Set(product)));
    });
}

// x[i] + a x (max(v, x[i]) - x[i]); the processor's maximum answers x[i] when unordered.
void CombineMaxConstant(float* block, int32_t count, float value, float amount)
{
    ForEach(count, [=](auto lanes, int32_t i) {
        using L = decltype(lanes);
        const auto x = L::Load(block + i);
        L::Store(block + i, L::MulAdd(L::Set(amount), L::Sub(L::Max(L::Set(value), x), x), x));
    });
}

void CombineMinConstant(float* block, int32_t count, float value, float amount)
{
    ForEach(count, [=](auto lanes, int32_t i) {
        using L = decltype(lanes);
        const auto x = L::Load(block + i);
        L::Store(block + i, L::MulAdd(L::Set(amount), L::Sub(L::Min(L::Set(value), x), x), x));
    });
}

// x[i] + a x (s[i] x x[i] - x[i]), formed as t = x - s x x, then x - a x t.
void CombineMultiplyBuffer(float* block, const float* src, int32_t count, float amount)
{
    ForEach(count, [=](auto lanes, int32_t i) {
        using L = decltype(lanes);
        const auto x = L::Load(block + i);
        const auto t = L::FlipSign(L::MulSub(L::Load(src + i), x, x));
        L::Store(block + i, L::FlipSign(L::MulSub(L::Set(amount), t, x)));
    });
}

// x[i] - s[i] x a, formed as -(s x a - x).
void CombineSubtractBuffer(float* block, const float* src, int32_t count, float amount)
{
    ForEach(count, [=](auto lanes, int32_t i) {
        using L = decltype(lanes);
        L::Store(block + i, L::FlipSign(L::MulSub(L::Load(src + i), L::Set(amount), L::Load(block + i))));
    });
}

void CombineMaxBuffer(float* block, const float* src, int32_t count, float amount)
{
    ForEach(count, [=](auto lanes, int32_t i) {
        using L = decltype(lanes);
        const auto x = L::Load(block + i);
        L::Store(block + i, L::MulAdd(L::Set(amount), L::Sub(L::Max(L::Load(src + i), x), x), x));
    });
}

void CombineMinBuffer(float* block, const float* src, int32_t count, float amount)
{
    ForEach(count, [=](auto lanes, int32_t i) {
        using L = decltype(lanes);
        const auto x = L::Load(block + i);
        L::Store(block + i, L::MulAdd(L::Set(amount), L::Sub(L::Min(L::Load(src + i), x), x), x));
    });
}

} // namespace corvale::kernels::CORVALE_KERNEL_LEVEL
