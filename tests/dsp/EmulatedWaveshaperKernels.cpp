// The waveshaper kernel bodies instantiated on the emulated lanes (16, 8 and 4 floats, fused
// multiply-adds, reciprocal estimates at their stated error) with the lane math of the AVX levels,
// so their results and their block split are checked on any processor.

#include "EmulatedLanes.h"
#include "EmulatedWaveshaperKernels.h"

#include "dsp/kernels/YLaneMath.h"

#include <cmath>
#include <cstdint>

namespace corvale::test
{

// Lane helpers of the bodies for the emulated vectors, found through the vector type.
template <class V, class L = typename V::Lanes> typename L::Mask LessMask(V a, V b)
{
    return L::Less(a, b);
}
template <class V, class L = typename V::Lanes> typename L::Mask NotEqualMask(V a, V b)
{
    return L::MaskOr(L::MaskOr(L::Less(a, b), L::Greater(a, b)), L::MaskOr(L::IsNaN(a), L::IsNaN(b)));
}
template <class M, class V, class L = typename V::Lanes> V SelectLanes(M mask, V whenSet, V otherwise)
{
    return L::Select(mask, whenSet, otherwise);
}
template <class V, class L = typename V::Lanes> V CopySign(V magnitude, V x)
{
    return L::template Each<V>([&](int k) { return std::copysign(magnitude.v[k], x.v[k]); });
}
template <class V, class L = typename V::Lanes> V EstimatedDivide(V a, V b)
{
    const V r = L::Reciprocal(b);
    const V q0 = L::Mul(a, r);
    return L::MulAdd(r, L::NegMulAdd(b, q0, a), q0);
}
template <class V, class L = typename V::Lanes> V MapLanes(V v, float (*function)(float))
{
    return L::template Each<V>([&](int k) { return function(v.v[k]); });
}

} // namespace corvale::test

namespace corvale::kernels::emulated
{
namespace
{

// Single samples: exact arithmetic and the library's functions.
inline bool LessMask(float a, float b)
{
    return a < b;
}
inline bool NotEqualMask(float a, float b)
{
    return a != b;
}
inline float SelectLanes(bool mask, float whenSet, float otherwise)
{
    return mask ? whenSet : otherwise;
}
inline float CopySign(float magnitude, float x)
{
    return std::copysign(magnitude, x);
}
inline float EstimatedDivide(float a, float b)
{
    return a / b;
}
inline float MapLanes(float v, float (*function)(float))
{
    return function(v);
}

constexpr bool kShaperLaneMath = true;

template <class Op> inline void ForEachShaperGroup(int32_t count, Op&& op)
{
    lanes::ForEachLaneGroup<test::EmulatedLane, test::EmulatedLanes16, test::EmulatedLanes8,
                            test::EmulatedLanes4>(count, op);
}

} // namespace
} // namespace corvale::kernels::emulated

#define CORVALE_KERNEL_LEVEL emulated
#include "dsp/kernels/shaping/YWaveshaperKernelBodies.inl"
#undef CORVALE_KERNEL_LEVEL
