#pragma once

// Sine, cosine, exponential, logarithm, power, hyperbolic tangent and arc tangent of whole vectors
// of float lanes, without calling the math library: the vector bodies of the AVX levels use them
// where the single samples of every level call the standard functions. Written once over a lane
// set L (4, 8 or 16 floats, or the emulated lanes of the tests) that provides, besides the
// arithmetic of the kernel lanes (Set, Add, Sub, Mul, fused MulAdd, MulSub and NegMulAdd, Abs):
//   masks:       Less, LessEqual, Greater, GreaterEqual, IsNaN, IntEqual, IntLess, MaskOr, MaskNot,
//                Any, Select
//   integers:    TruncateToInt (out of range and NaN give INT32_MIN), ToFloat, IntSet, IntAdd
//   bits:        AsInt, AsFloat, And, Or, Xor, ShiftLeft<n>, ShiftRight<n> (logical)
//   rounding:    RoundToEven, Reciprocal (the processor's estimate of 1/x)
// Every lane is computed on its own; each function is pure and safe on the audio thread.

#include <cstdint>
#include <limits>

namespace corvale::kernels::lanes
{

namespace detail
{
constexpr int32_t kSignBit = static_cast<int32_t>(0x80000000u);

// v with its sign bit flipped wherever signBits has it set.
template <class L> inline typename L::Value FlipSignBits(typename L::Value v, typename L::Int signBits)
{
    return L::AsFloat(L::Xor(L::AsInt(v), L::And(signBits, L::IntSet(kSignBit))));
}

// The shared part of the sine and cosine: the multiple j of pi/4 (plus one) and both polynomials
// of the reduced argument, with the lanes whose j overflowed set to sine 0 and cosine 1.
template <class L> struct SineCosineParts
{
    typename L::Int j;
    typename L::Value sine;
    typename L::Value cosine;
    typename L::Mask cosineFirst; // bit 1 of j is set: the sine is the cosine polynomial
};

template <class L> inline SineCosineParts<L> ReduceSineCosine(typename L::Value x)
{
    const auto a = L::Abs(x);
    const auto j = L::IntAdd(L::TruncateToInt(L::Mul(a, L::Set(1.2732395f))), L::IntSet(1));
    const auto y = L::ToFloat(L::And(j, L::IntSet(~1)));
    // a - y pi/4 in three parts, each step fused.
    auto r = L::MulAdd(y, L::Set(-0.78515625f), a);
    r = L::MulAdd(y, L::Set(-2.4187564849853516e-4f), r);
    r = L::MulAdd(y, L::Set(-3.774895e-8f), r);
    const auto z = L::Mul(r, r);
    const auto z2 = L::Mul(z, z);
    const auto sineTerms =
        L::MulAdd(z2, L::Set(-0.00019515296f), L::MulAdd(z, L::Set(0.008332161f), L::Set(-0.16666655f)));
    auto sine = L::MulAdd(L::Mul(r, z), sineTerms, r);
    const auto cosineTerms =
        L::MulAdd(z2, L::Set(2.4433157e-5f), L::MulAdd(z, L::Set(-0.0013887316f), L::Set(0.041666646f)));
    auto cosine = L::MulAdd(z2, cosineTerms, L::MulAdd(z, L::Set(-0.5f), L::Set(1.0f)));
    // From about 1.7e9 on the truncation overflows; those lanes carry no usable phase.
    const auto overflowed = L::IntLess(j, L::IntSet(0));
    if (L::Any(overflowed))
    {
        sine = L::Select(overflowed, L::Set(0.0f), sine);
        cosine = L::Select(overflowed, L::Set(1.0f), cosine);
    }
    const auto cosineFirst = L::MaskNot(L::IntEqual(L::And(j, L::IntSet(2)), L::IntSet(0)));
    return {j, sine, cosine, cosineFirst};
}
} // namespace detail

// sin x to within about one unit in the last place for |x| up to about 1.7e9; larger magnitudes
// give +-0. Odd bit for bit; -0 gives -0.
template <class L> inline typename L::Value LaneSin(typename L::Value x)
{
    const auto parts = detail::ReduceSineCosine<L>(x);
    const auto v = L::Select(parts.cosineFirst, parts.cosine, parts.sine);
    return detail::FlipSignBits<L>(v, L::Xor(L::AsInt(x), L::template ShiftLeft<29>(parts.j)));
}

// cos x to within about one unit in the last place for |x| up to about 1.7e9; larger magnitudes
// give 1. Even bit for bit; exactly 1 at 0.
template <class L> inline typename L::Value LaneCos(typename L::Value x)
{
    const auto parts = detail::ReduceSineCosine<L>(x);
    const auto v = L::Select(parts.cosineFirst, parts.sine, parts.cosine);
    return detail::FlipSignBits<L>(v, L::template ShiftLeft<29>(L::IntAdd(parts.j, L::IntSet(2))));
}

// e^x to about one unit in the last place. Lanes with |x| >= 87.3 or infinite give +0 below zero
// and +inf above; NaN lanes return their input. exp(0) is exactly 1.
template <class L> inline typename L::Value LaneExpWithStep(typename L::Value x, typename L::Value n);

template <class L> inline typename L::Value LaneExp(typename L::Value x)
{
    return LaneExpWithStep<L>(x, L::RoundToEven(L::Mul(x, L::Set(1.442695f))));
}

// LaneExp with the integer step n of the range reduction (a whole number held as a float) given
// by the caller: e^x = 2^n e^(x - n ln 2). A caller raising a power of two 2^m to d passes
// x = d m ln 2 and n = m d rounded to even, which keeps x - n ln 2 within ln 2 / 2 like the
// rounding of x log2 e; the two may pick neighbouring steps and then differ in the last bits.
template <class L> inline typename L::Value LaneExpWithStep(typename L::Value x, typename L::Value n)
{
    // x - n ln 2, with ln 2 in a high and a low part.
    const auto r = L::MulSub(n, L::Set(0.00021219444f), L::MulSub(n, L::Set(0.693359375f), x));
    const auto r2 = L::Mul(r, r);
    const auto r4 = L::Mul(r2, r2);
    const auto terms = L::MulAdd(r2, L::MulAdd(r, L::Set(0.008333334f), L::Set(0.041666668f)),
                                 L::MulAdd(r4, L::MulAdd(r, L::Set(0.0001984127f), L::Set(0.0013888889f)),
                                           L::MulAdd(r, L::Set(0.16666667f), L::Set(0.5f))));
    const auto q = L::MulAdd(r2, terms, r); // e^r - 1
    // 2^n: n + 127 lands in the low mantissa bits of n + 2^23 + 127; the shift moves it into the
    // exponent field.
    const auto scale = L::AsFloat(L::template ShiftLeft<23>(L::AsInt(L::Add(n, L::Set(8388735.0f)))));
    auto result = L::MulAdd(scale, q, scale);
    const auto nan = L::IsNaN(x);
    const auto special = L::MaskOr(L::GreaterEqual(L::Abs(x), L::Set(87.3f)), nan);
    if (L::Any(special))
    {
        const auto limit =
            L::Select(L::Less(x, L::Set(0.0f)), L::Set(0.0f), L::Set(std::numeric_limits<float>::infinity()));
        result = L::Select(special, L::Select(nan, x, limit), result);
    }
    return result;
}

// ln x to about one unit in the last place for normal x. +inf and NaN return the input, zero and
// subnormal magnitudes -inf, negative values and -inf a NaN. ln 1 is exactly 0.
template <class L> inline typename L::Value LaneLog(typename L::Value x)
{
    const auto bits = L::AsInt(x);
    const auto exponent = L::ToFloat(L::template ShiftRight<23>(L::And(bits, L::IntSet(0x7F800000))));
    // The mantissa with the exponent of 0.5: m in [0.5, 1).
    const auto m = L::AsFloat(L::Or(L::And(bits, L::IntSet(0x007FFFFF)), L::IntSet(0x3F000000)));
    const auto one = L::Set(1.0f);
    const auto upper = L::Greater(m, L::Set(0.70710677f));
    const auto y = L::Select(upper, L::Sub(m, one), L::Add(L::Sub(m, one), m));
    const auto e = L::Sub(exponent, L::Select(upper, L::Set(126.0f), L::Set(127.0f)));
    const auto y2 = L::Mul(y, y);
    const auto y4 = L::Mul(y2, y2);
    const auto y8 = L::Mul(y4, y4);
    const auto a =
        L::MulAdd(y8, L::Set(0.070376836f), L::MulAdd(y, L::Set(-0.24999994f), L::Set(0.3333333f)));
    const auto b = L::MulAdd(y2, L::MulAdd(y, L::Set(-0.16668057f), L::Set(0.20000714f)), a);
    const auto c = L::MulAdd(y2, L::MulAdd(y, L::Set(-0.1151461f), L::Set(0.116769984f)),
                             L::MulAdd(y, L::Set(-0.12420141f), L::Set(0.14249323f)));
    const auto p = L::MulAdd(y4, c, b);
    const auto t = L::MulSub(e, L::Set(0.00021219444f), L::Mul(p, L::Mul(y2, y)));
    const auto u = L::Add(L::MulSub(y2, L::Set(0.5f), y), t);
    auto result = L::MulSub(L::Set(0.693359375f), e, u);
    const auto infinity = L::Set(std::numeric_limits<float>::infinity());
    const auto special =
        L::MaskOr(L::MaskOr(L::Less(x, L::Set(1.1754944e-38f)), L::IsNaN(x)), L::GreaterEqual(x, infinity));
    if (L::Any(special))
    {
        result = L::Select(L::Less(x, L::Set(0.0f)), L::AsFloat(L::IntSet(0x7FC00101)), result);
        result = L::Select(L::Less(L::Abs(x), L::Set(1.1754944e-38f)),
                           L::Set(-std::numeric_limits<float>::infinity()), result);
        result = L::Select(L::MaskOr(L::IsNaN(x), L::GreaterEqual(x, infinity)), x, result);
    }
    return result;
}

// base^k as LaneExp(k LaneLog(base)), the product rounded once: 0^k is +0 for k > 0 and 1^k is
// exactly 1. Meant for non-negative bases.
template <class L> inline typename L::Value LanePow(typename L::Value base, typename L::Value k)
{
    return LaneExp<L>(L::Mul(k, LaneLog<L>(base)));
}

// tanh v within two units in the last place: a polynomial up to |v| = 0.625, above it
// 1 - 2 / (e^2|v| + 1) with a refined reciprocal estimate; exactly +-1 from |v| = 43.65 on
// (infinities included), +-0 at +-0, NaN for NaN. Each side is computed only when a lane needs it.
template <class L> inline typename L::Value LaneTanh(typename L::Value v)
{
    const auto u = L::Abs(v);
    const auto polynomialRange = L::LessEqual(u, L::Set(0.625f));
    const auto exponentialRange = L::MaskNot(L::MaskOr(polynomialRange, L::IsNaN(u)));
    auto t = u; // NaN lanes stay NaN
    if (L::Any(polynomialRange))
    {
        const auto z = L::Mul(u, u);
        const auto z2 = L::Mul(z, z);
        const auto z4 = L::Mul(z2, z2);
        auto a = L::MulAdd(z, L::Set(0.13331442f), L::Set(-0.33333281f));
        a = L::MulAdd(z4, L::Set(-0.0057049887f), a);
        const auto b = L::MulAdd(z, L::Set(0.020639088f), L::Set(-0.053739715f));
        const auto p = L::MulAdd(z2, b, a);
        t = L::Select(polynomialRange, L::MulAdd(p, L::Mul(z, u), u), t);
    }
    if (L::Any(exponentialRange))
    {
        const auto one = L::Set(1.0f);
        const auto e1 = L::Add(LaneExp<L>(L::Add(u, u)), one);
        const auto r = L::Reciprocal(e1);
        auto q = L::Mul(L::Set(-2.0f), r);
        q = L::NegMulAdd(r, L::MulAdd(q, e1, L::Set(2.0f)), q); // -2 / (e^2u + 1), refined once
        // Where the exponential overflowed (2u >= 87.3) and beyond 44.4 the result is 1.
        const auto saturated = L::MaskOr(L::GreaterEqual(e1, L::Set(std::numeric_limits<float>::infinity())),
                                         L::Greater(u, L::Set(44.4f)));
        t = L::Select(exponentialRange, L::Select(saturated, one, L::Add(one, q)), t);
    }
    return detail::FlipSignBits<L>(t, L::AsInt(v));
}

// arctan v within a few units in the last place for finite v: reduction to |z| <= tan(pi/8) by
// the offsets 0, pi/4 and pi/2, every quotient a refined reciprocal estimate, then the odd
// polynomial. Odd; +-0 at +-0.
template <class L> inline typename L::Value LaneAtan(typename L::Value v)
{
    const auto t = L::Abs(v);
    const auto one = L::Set(1.0f);
    const auto middle = L::GreaterEqual(t, L::Set(0.41421357f));
    const auto upper = L::Greater(t, L::Set(2.4142137f));
    const auto numerator = L::Select(upper, L::Set(-1.0f), L::Select(middle, L::Sub(t, one), t));
    const auto denominator = L::Select(upper, t, L::Select(middle, L::Add(t, one), one));
    const auto offset =
        L::Select(upper, L::Set(1.5707964f), L::Select(middle, L::Set(0.7853982f), L::Set(0.0f)));
    const auto r = L::Reciprocal(denominator);
    auto z = L::Mul(numerator, r);
    z = L::NegMulAdd(L::MulSub(z, denominator, numerator), r, z);
    const auto w = L::Mul(z, z);
    const auto w2 = L::Mul(w, w);
    const auto p = L::MulAdd(L::MulAdd(L::Set(0.080537446f), w, L::Set(-0.13877685f)), w2,
                             L::MulAdd(L::Set(0.19977711f), w, L::Set(-0.3333295f)));
    const auto result = L::Add(L::MulAdd(L::Mul(w, z), p, z), offset);
    return detail::FlipSignBits<L>(result, L::AsInt(v));
}

// Runs op(G{}, i) over a block of count floats: whole groups of the first (widest) lane set while
// one remains, then at most one group of each narrower set in the order given, then op(Single{}, i)
// for the samples left over. Count 0 or less runs nothing.
template <class Single, class Widest, class... Narrower, class Op>
inline void ForEachLaneGroup(int32_t count, Op&& op)
{
    int32_t i = 0;
    for (; count - i >= Widest::kWidth; i += Widest::kWidth)
        op(Widest{}, i);
    (
        [&]
        {
            if (count - i >= Narrower::kWidth)
            {
                op(Narrower{}, i);
                i += Narrower::kWidth;
            }
        }(),
        ...);
    for (; i < count; ++i)
        op(Single{}, i);
}

} // namespace corvale::kernels::lanes
