#pragma once

// The vector arithmetic of the curve segment kernels, written once over the lane type: GCC/Clang
// vector types of any width (Vec<float, 8>, Vec<double, 4>, ...), with the one rounding-sensitive
// operation, the multiply-add, supplied by an Ops policy (fused intrinsics at the AVX levels, a
// per-lane std::fma in EmulatedCurveOps). Holds the vector power and sine of the power and sines
// kernels and the block split that decides which values go through them. Everything has internal
// linkage, so each instruction-set level compiles its own copy. Pure functions; any thread.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace corvale::curve
{
namespace
{

template <class T, int W>
struct VecOf
{
    typedef T type __attribute__((vector_size(sizeof(T) * W)));
};
template <class T>
struct VecOf<T, 1>
{
    using type = T;
};
// W lanes of T; one lane is the plain scalar.
template <class T, int W>
using Vec = typename VecOf<T, W>::type;

template <class V, class = void>
struct ElementTrait
{
    using type = V;
};
template <class V>
struct ElementTrait<V, std::enable_if_t<!std::is_arithmetic_v<V>>>
{
    using type = std::remove_cvref_t<decltype(std::declval<V>()[0])>;
};
// The lane type of a vector; a scalar is its own.
template <class V>
using Element = typename ElementTrait<V>::type;
// The integer vector a comparison of V yields: int32 lanes for float, int64 lanes for double.
template <class V>
using MaskOf = decltype(std::declval<V>() < std::declval<V>());
template <class V>
constexpr int kLanes = int(sizeof(V) / sizeof(Element<V>));

template <class V>
inline V Splat(Element<V> x)
{
    if constexpr (std::is_arithmetic_v<V>)
        return x;
    else
    {
        V v;
        for (int k = 0; k < kLanes<V>; ++k)
            v[k] = x;
        return v;
    }
}
template <class V>
inline V Iota(Element<V> first)
{
    V v;
    for (int k = 0; k < kLanes<V>; ++k)
        v[k] = first + Element<V>(k);
    return v;
}
template <class V>
inline V LoadVec(const Element<V>* p)
{
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
template <class V>
inline void StoreVec(Element<V>* p, V v)
{
    std::memcpy(p, &v, sizeof v);
}
template <class V>
inline MaskOf<V> BitsOf(V v)
{
    return __builtin_bit_cast(MaskOf<V>, v);
}
template <class V>
inline V FromBits(MaskOf<V> m)
{
    return __builtin_bit_cast(V, m);
}
// Lanes of whenSet where the mask is all ones, of otherwise where it is zero.
template <class V>
inline V Select(MaskOf<V> mask, V whenSet, V otherwise)
{
    if constexpr (std::is_arithmetic_v<V>)
        return mask ? whenSet : otherwise;
    else
        return FromBits<V>((mask & BitsOf(whenSet)) | (~mask & BitsOf(otherwise)));
}
template <class V>
inline V AbsVec(V v)
{
    using M = MaskOf<V>;
    using I = Element<M>;
    const I magnitude = std::is_same_v<Element<V>, float> ? I(0x7FFFFFFF) : I(0x7FFFFFFFFFFFFFFFll);
    return FromBits<V>(BitsOf(v) & Splat<M>(magnitude));
}
// x rounded to the nearest whole number, ties to even, for abs(x) below 2^22 (float) or 2^51
// (double): the sum with 1.5 x 2^mantissa bits leaves no fraction bits.
template <class V>
inline V RoundNearestVec(V x)
{
    using T = Element<V>;
    const T magic = std::is_same_v<T, float> ? T(12582912.0f) : T(6755399441055744.0);
    return (x + Splat<V>(magic)) - Splat<V>(magic);
}

// The multiply-add of the emulated lanes: one rounding per lane, as the AVX levels fuse.
struct EmulatedCurveOps
{
    // Always inlined: its lanes may be wider than the registers of the file that uses it.
    template <class V>
    [[gnu::always_inline]] static inline V Fma(V a, V b, V c)
    {
        if constexpr (std::is_arithmetic_v<V>)
            return std::fma(a, b, c);
        else
        {
            V r;
            for (int k = 0; k < kLanes<V>; ++k)
                r[k] = std::fma(a[k], b[k], c[k]);
            return r;
        }
    }
};

// Coefficients of the Cephes math library (Stephen L. Moshier, netlib.org/cephes): single
// precision logf, sinf and cosf; double precision log (its rational P/Q form), sin and cos.
constexpr float kLogfP[9] = {7.0376836292E-2f,  -1.1514610310E-1f, 1.1676998740E-1f,
                             -1.2420140846E-1f, 1.4249322787E-1f,  -1.6668057665E-1f,
                             2.0000714765E-1f,  -2.4999993993E-1f, 3.3333331174E-1f};
constexpr float kSinfS[3] = {-1.9515295891E-4f, 8.3321608736E-3f, -1.6666654611E-1f};
constexpr float kCosfC[3] = {2.443315711809948E-005f, -1.388731625493765E-003f, 4.166664568298827E-002f};
// Ascending: c0 + c1 f + ... + c5 f^5 (Q is monic).
constexpr double kLogP[6] = {7.70838733755885391666E0, 1.79368678507819816313E1, 1.44989225341610930846E1,
                             4.70579119878881725854E0, 4.97494994976747001425E-1, 1.01875663804580931796E-4};
constexpr double kLogQ[6] = {2.31251620126765340583E1, 7.11544750618563894466E1, 8.29875266912776603211E1,
                             4.52279145837532221105E1, 1.12873587189167450590E1, 1.0};
// From the z term up.
constexpr double kSinS[6] = {-1.66666666666666307295E-1, 8.33333333332211858878E-3, -1.98412698295895385996E-4,
                             2.75573136213857245213E-6,  -2.50507477628578072866E-8, 1.58962301576546568060E-10};
constexpr double kCosC[6] = {4.16666666666665929218E-2, -1.38888888888730564116E-3, 2.48015872888517045348E-5,
                             -2.75573141792967388112E-7, 2.08757008419747316778E-9, -1.13585365213876817300E-11};

// Natural logarithm of float lanes. Special lanes: -inf gives NaN, +inf and NaN themselves, zero
// and subnormal inputs -inf, other negative inputs NaN.
template <class Ops, class V>
inline V CurveLogF(V x)
{
    using M = MaskOf<V>;
    const M bits = BitsOf(x);
    const M magnitude = bits & Splat<M>(0x7FFFFFFF);
    // x = m 2^n with m in [0.5, 1).
    M n = ((magnitude >> 23) & Splat<M>(0xFF)) - Splat<M>(126);
    V m = FromBits<V>((magnitude & Splat<M>(0x007FFFFF)) | Splat<M>(0x3F000000));
    const M low = m <= Splat<V>(0.707106781186547524f);
    n = n + (low & Splat<M>(-1));
    const V f = Select<V>(low, m + m - Splat<V>(1.0f), m - Splat<V>(1.0f));
    const V z = f * f;
    V p = Splat<V>(kLogfP[0]);
    for (int i = 1; i < 9; ++i)
        p = Ops::Fma(p, f, Splat<V>(kLogfP[i]));
    const V nf = __builtin_convertvector(n, V);
    V result = Ops::Fma(f * z, p, Ops::Fma(Splat<V>(-0.5f), z, f));
    result = Ops::Fma(nf, Splat<V>(-2.12194440e-4f), result);
    result = Ops::Fma(nf, Splat<V>(0.693359375f), result);

    const V inf = Splat<V>(INFINITY);
    const V nan = Splat<V>(NAN);
    const M isNaN = x != x;
    const M isMinusInf = x == -inf;
    const M notFinite = (AbsVec(x) == inf) | isNaN;
    const M tiny = magnitude < Splat<M>(0x00800000);
    const M negative = x < Splat<V>(0.0f);
    result = Select<V>(negative, nan, result);
    result = Select<V>(tiny, -inf, result);
    result = Select<V>(notFinite, x, result);
    return Select<V>(isMinusInf, nan, result);
}

// e^t of float lanes; abs(t) of 87.3 or more gives +inf (positive t) or 0 (negative t).
template <class Ops, class V>
inline V CurveExpF(V t)
{
    using M = MaskOf<V>;
    const V clamped = Select<V>(AbsVec(t) < Splat<V>(87.3f), t, Splat<V>(0.0f));
    const V n = RoundNearestVec(clamped * Splat<V>(1.44269504088896341f));
    V r = Ops::Fma(n, Splat<V>(-0.693359375f), clamped);
    r = Ops::Fma(n, Splat<V>(2.12194440e-4f), r);
    constexpr float kInverseFactorials[8] = {1.0f / 5040.0f, 1.0f / 720.0f, 1.0f / 120.0f, 1.0f / 24.0f,
                                             1.0f / 6.0f,    0.5f,           1.0f,           1.0f};
    V e = Splat<V>(kInverseFactorials[0]);
    for (int i = 1; i < 8; ++i)
        e = Ops::Fma(e, r, Splat<V>(kInverseFactorials[i]));
    const M exponent = (__builtin_convertvector(n, M) + Splat<M>(127)) << 23;
    V result = e * FromBits<V>(exponent);
    const M large = !(AbsVec(t) < Splat<V>(87.3f));
    const V saturated = Select<V>(t < Splat<V>(0.0f), Splat<V>(0.0f), Splat<V>(INFINITY));
    result = Select<V>(large, saturated, result);
    return Select<V>(t != t, t, result);
}

// x^y of float lanes as e^(y ln x).
template <class Ops, class V>
inline V CurvePowF(V x, V y)
{
    return CurveExpF<Ops>(y * CurveLogF<Ops>(x));
}

// Natural logarithm of double lanes; special lanes as CurveLogF.
template <class Ops, class V>
inline V CurveLogD(V b)
{
    using M = MaskOf<V>;
    const M bits = BitsOf(b);
    const M magnitude = bits & Splat<M>(0x7FFFFFFFFFFFFFFFll);
    // b = m 2^(n + 1) with m in [0.5, 1) and n the unbiased exponent.
    M n = ((magnitude >> 52) & Splat<M>(0x7FF)) - Splat<M>(1023);
    const V m = FromBits<V>((magnitude & Splat<M>(0x000FFFFFFFFFFFFFll)) | Splat<M>(0x3FE0000000000000ll));
    const M high = m > Splat<V>(0.70710678118654752440);
    n = n - (high & Splat<M>(-1));
    const V f = Select<V>(high, m - Splat<V>(1.0), m + m - Splat<V>(1.0));
    const V z = f * f;
    const V zz = z * z;
    auto polynomial = [&](const double (&c)[6]) {
        return Ops::Fma(Ops::Fma(Splat<V>(c[3]), f, Splat<V>(c[2])), z,
                        Ops::Fma(Ops::Fma(Splat<V>(c[5]), f, Splat<V>(c[4])), zz,
                                 Ops::Fma(Splat<V>(c[1]), f, Splat<V>(c[0]))));
    };
    const V r = ((z * f) * polynomial(kLogP)) / polynomial(kLogQ);
    const V nd = __builtin_convertvector(n, V);
    V result = Ops::Fma(nd, Splat<V>(0.693359375),
                        Ops::Fma(nd, Splat<V>(-2.1219444005469057e-4), r) + Ops::Fma(Splat<V>(-0.5), z, f));

    const V inf = Splat<V>(INFINITY);
    const V nan = Splat<V>(NAN);
    const M isNaN = b != b;
    const M notFinite = (AbsVec(b) == inf) | isNaN;
    const M tiny = magnitude < Splat<M>(0x0010000000000000ll);
    const M negative = b < Splat<V>(0.0);
    result = Select<V>(negative, nan, result);
    result = Select<V>(tiny, -inf, result);
    result = Select<V>(notFinite, b, result);
    return Select<V>(b == -inf, nan, result);
}

// e^t of double lanes; abs(t) of 708.39 or more, or a t that is not finite, gives NaN for NaN,
// 0 for a negative sign and +inf otherwise.
template <class Ops, class V>
inline V CurveExpD(V t)
{
    using M = MaskOf<V>;
    const M inRange = AbsVec(t) < Splat<V>(708.39);
    const V clamped = Select<V>(inRange, t, Splat<V>(0.0));
    const V j = RoundNearestVec(clamped * Splat<V>(1.4426950408889634));
    const V r = Ops::Fma(j, Splat<V>(-1.4286068203094173e-6), Ops::Fma(j, Splat<V>(-0.693145751953125), clamped));
    const V s = r * r;
    const V s4 = s * s;
    const V s8 = s4 * s4;
    auto c = [](double value) { return Splat<V>(value); };
    const V e = Ops::Fma(Ops::Fma(c(1.0 / 6.0), r, c(0.5)), s, r);
    const V b = Ops::Fma(Ops::Fma(c(1.0 / 5040.0), r, c(1.0 / 720.0)), s, Ops::Fma(c(1.0 / 120.0), r, c(1.0 / 24.0)));
    const V d = Ops::Fma(Ops::Fma(c(1.0 / 39916800.0), r, c(1.0 / 3628800.0)), s,
                         Ops::Fma(c(1.0 / 362880.0), r, c(1.0 / 40320.0)));
    const V g = Ops::Fma(Ops::Fma(c(1.0 / 6227020800.0), r, c(1.0 / 479001600.0)), s4, d);
    const V z = Ops::Fma(g, s8, Ops::Fma(b, s4, e));
    const V powerOfTwo = FromBits<V>(BitsOf(j + Splat<V>(4503599627370496.0 + 1023.0)) << 52);
    V result = Ops::Fma(z, powerOfTwo, powerOfTwo);
    const M negative = BitsOf(t) < Splat<M>(0);
    const V saturated = Select<V>(negative, Splat<V>(0.0), Splat<V>(INFINITY));
    result = Select<V>(inRange, result, saturated);
    return Select<V>(t != t, t, result);
}

template <class Ops, class V>
inline V CurvePowD(V b, V y)
{
    return CurveExpD<Ops>(y * CurveLogD<Ops>(b));
}

// sin(w) of float lanes (Cephes sinf). A finite lane whose abs(w) 4/pi reaches 2^31 gives a zero
// with the sign of w.
template <class Ops, class V>
inline V CurveSinF(V w)
{
    using M = MaskOf<V>;
    const V a = AbsVec(w);
    const V scaled = a * Splat<V>(1.27323954473516f);
    const M overflow = !(scaled < Splat<V>(2147483648.0f));
    const M finite = AbsVec(w) < Splat<V>(INFINITY);
    const V safe = Select<V>(overflow, Splat<V>(0.0f), scaled);
    M j = (__builtin_convertvector(safe, M) + Splat<M>(1)) & Splat<M>(~1);
    const V y = __builtin_convertvector(j, V);
    V r = Ops::Fma(y, Splat<V>(-0.78515625f), a);
    r = Ops::Fma(y, Splat<V>(-2.4187564849853515625e-4f), r);
    r = Ops::Fma(y, Splat<V>(-3.77489497744594108e-8f), r);
    const V z = r * r;
    V sine = Ops::Fma(Ops::Fma(Splat<V>(kSinfS[0]), z, Splat<V>(kSinfS[1])), z, Splat<V>(kSinfS[2]));
    sine = Ops::Fma(r * z, sine, r);
    V cosine = Ops::Fma(Ops::Fma(Splat<V>(kCosfC[0]), z, Splat<V>(kCosfC[1])), z, Splat<V>(kCosfC[2]));
    cosine = Ops::Fma(z * z, cosine, Ops::Fma(Splat<V>(-0.5f), z, Splat<V>(1.0f)));
    const M lost = overflow & finite;
    sine = Select<V>(lost, Splat<V>(0.0f), sine);
    j = j & ~lost;
    V result = Select<V>((j & Splat<M>(2)) != Splat<M>(0), cosine, sine);
    const M flip = (BitsOf(w) ^ (j << 29)) & Splat<M>(int32_t(0x80000000u));
    return FromBits<V>(BitsOf(result) ^ flip);
}

// sin(w) of double lanes (Cephes sin coefficients); overflowing finite lanes give a signed zero.
template <class Ops, class V>
inline V CurveSinD(V w)
{
    using M = MaskOf<V>;
    const V a = AbsVec(w);
    const V scaled = a * Splat<V>(1.2732395447351628);
    const M overflow = !(scaled < Splat<V>(2147483647.0));
    const M finite = a < Splat<V>(INFINITY);
    const V safe = Select<V>(overflow, Splat<V>(0.0), scaled);
    M q = (__builtin_convertvector(safe, M) + Splat<M>(1)) & Splat<M>(~1ll);
    const V y = __builtin_convertvector(q, V);
    const V r = Ops::Fma(y, Splat<V>(-3.061616997868383e-17),
                         Ops::Fma(y, Splat<V>(-7.946627356147928e-9), Ops::Fma(y, Splat<V>(-0.7853981554508209), a)));
    const V z = r * r;
    const V zz = z * z;
    const V z4 = zz * zz;
    auto polynomial = [&](const double (&c)[6]) {
        return Ops::Fma(Ops::Fma(Splat<V>(c[3]), z, Splat<V>(c[2])), zz,
                        Ops::Fma(Ops::Fma(Splat<V>(c[5]), z, Splat<V>(c[4])), z4,
                                 Ops::Fma(Splat<V>(c[1]), z, Splat<V>(c[0]))));
    };
    V sine = Ops::Fma(z * r, polynomial(kSinS), r);
    V cosine = Ops::Fma(zz, polynomial(kCosC), Ops::Fma(Splat<V>(-0.5), z, Splat<V>(1.0)));
    const M lost = overflow & finite;
    sine = Select<V>(lost, Splat<V>(0.0), sine);
    cosine = Select<V>(lost, Splat<V>(1.0), cosine);
    q = q & ~lost;
    V result = Select<V>((q & Splat<M>(2)) != Splat<M>(0), cosine, sine);
    const M flip = (BitsOf(w) ^ (q << 61)) & Splat<M>(int64_t(0x8000000000000000ull));
    return FromBits<V>(BitsOf(result) ^ flip);
}

// The block split of the power and sines mappings: whole blocks of First values while that many
// remain, then at most one block of each narrower width, then the values left one at a time.
// block(std::integral_constant<int, W>, index); tail(index).
template <int First, int... Narrower, class Block, class Tail>
inline void SplitCurveBlocks(int32_t count, Block&& block, Tail&& tail)
{
    int32_t i = 0;
    for (; count - i >= First; i += First)
        block(std::integral_constant<int, First>{}, i);
    auto narrower = [&](auto width) {
        if (count - i >= width.value)
        {
            block(width, i);
            i += width.value;
        }
    };
    (narrower(std::integral_constant<int, Narrower>{}), ...);
    for (; i < count; ++i)
        tail(i);
}

// Float power block: shift, k, base, amplitude, e, 1/e, each a float.
struct CurvePowerBlockF32
{
    float shift, k, base, amplitude, exponent, inverseExponent;
};
// Float sines block: x0, rate, middle, half amplitude.
struct CurveSinesBlockF32
{
    float x0, rate, middle, halfAmplitude;
};

// base + amplitude (1 - max(1 - p, 0)^(1/e)), p = ((x + shift) k)^e, over the split: vector blocks
// with the vector power (a NaN p stays NaN), the values left with powf (a NaN p gives 0).
template <class Ops, int... Widths>
inline void PowerCurveMapF32Over(const CurvePowerBlockF32& b, float* out, const float* x, int32_t count)
{
    SplitCurveBlocks<Widths...>(
        count,
        [&](auto width, int32_t i) {
            using V = Vec<float, decltype(width)::value>;
            const V u = (LoadVec<V>(x + i) + Splat<V>(b.shift)) * Splat<V>(b.k);
            const V p = CurvePowF<Ops>(u, Splat<V>(b.exponent));
            V v = Splat<V>(1.0f) - p;
            v = Select<V>(v < Splat<V>(0.0f), Splat<V>(0.0f), v);
            const V q = CurvePowF<Ops>(v, Splat<V>(b.inverseExponent));
            StoreVec(out + i, Ops::Fma(Splat<V>(1.0f) - q, Splat<V>(b.amplitude), Splat<V>(b.base)));
        },
        [&](int32_t i) {
            const float u = (x[i] + b.shift) * b.k;
            const float p = std::pow(u, b.exponent);
            const float v = 1.0f - p > 0.0f ? 1.0f - p : 0.0f;
            out[i] = Ops::Fma(1.0f - std::pow(v, b.inverseExponent), b.amplitude, b.base);
        });
}

// fma(sin w, half amplitude, middle), w = fma(x - x0, rate, -pi/2), over the split: vector blocks
// with the vector sine, the values left with sinf on the same phase.
template <class Ops, int... Widths>
inline void SinesCurveMapF32Over(const CurveSinesBlockF32& b, float* out, const float* x, int32_t count)
{
    SplitCurveBlocks<Widths...>(
        count,
        [&](auto width, int32_t i) {
            using V = Vec<float, decltype(width)::value>;
            const V w = Ops::Fma(LoadVec<V>(x + i) - Splat<V>(b.x0), Splat<V>(b.rate), Splat<V>(-1.5707964f));
            StoreVec(out + i, Ops::Fma(CurveSinF<Ops>(w), Splat<V>(b.halfAmplitude), Splat<V>(b.middle)));
        },
        [&](int32_t i) {
            const float w = Ops::Fma(x[i] - b.x0, b.rate, -1.5707964f);
            out[i] = Ops::Fma(std::sin(w), b.halfAmplitude, b.middle);
        });
}

// The double forms; the blocks are the segment's own fields (shift, k, base, amplitude, e, 1/e
// and x0, middle, half amplitude, rate in their stored places).
template <class Ops, int... Widths>
inline void PowerCurveMapF64Over(const double* b, double* out, const double* x, int32_t count)
{
    const double shift = b[0], k = b[1], base = b[2], amplitude = b[3], e = b[4], inverseE = b[5];
    SplitCurveBlocks<Widths...>(
        count,
        [&](auto width, int32_t i) {
            using V = Vec<double, decltype(width)::value>;
            const V u = (LoadVec<V>(x + i) + Splat<V>(shift)) * Splat<V>(k);
            const V p = CurvePowD<Ops>(u, Splat<V>(e));
            V q = Splat<V>(1.0) - p;
            q = Select<V>(q < Splat<V>(0.0), Splat<V>(0.0), q);
            const V w = CurvePowD<Ops>(q, Splat<V>(inverseE));
            StoreVec(out + i, Ops::Fma(Splat<V>(1.0) - w, Splat<V>(amplitude), Splat<V>(base)));
        },
        [&](int32_t i) {
            const double u = (x[i] + shift) * k;
            const double p = std::pow(u, e);
            const double q = 1.0 - p > 0.0 ? 1.0 - p : 0.0;
            out[i] = Ops::Fma(1.0 - std::pow(q, inverseE), amplitude, base);
        });
}

// b: x0, middle, half amplitude, (unused), rate.
template <class Ops, int... Widths>
inline void SinesCurveMapF64Over(const double* b, double* out, const double* x, int32_t count)
{
    const double x0 = b[0], middle = b[1], halfAmplitude = b[2], rate = b[4];
    SplitCurveBlocks<Widths...>(
        count,
        [&](auto width, int32_t i) {
            using V = Vec<double, decltype(width)::value>;
            const V w = Ops::Fma(LoadVec<V>(x + i) - Splat<V>(x0), Splat<V>(rate), Splat<V>(-1.5707963267948966));
            StoreVec(out + i, Ops::Fma(CurveSinD<Ops>(w), Splat<V>(halfAmplitude), Splat<V>(middle)));
        },
        [&](int32_t i) {
            const double w = Ops::Fma(x[i] - x0, rate, -1.5707963267948966);
            out[i] = Ops::Fma(std::sin(w), halfAmplitude, middle);
        });
}

} // namespace
} // namespace corvale::curve
