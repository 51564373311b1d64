// The pass of the real FFT over bin pairs, written once over the lanes of an instruction-set
// level: included by the files that compile it for each level. A lanes type L has the vector V
// of kCount complex values, Load/Store of the values k, k + 1 ..., their reversed forms for the
// values j, j - 1 ..., Conjugate, Add, Sub, Mul, Splat, Twiddle(t, x, y) = (x + i y) t for real
// x, y per value, and MulComplex.
#pragma once

#include <cstddef>
#include <cstdint>

namespace corvale::platform::fftpass
{

// The real transform of N points runs as a complex FFTW transform of N/2 points over the even
// samples as real parts and the odd samples as imaginary parts (FFTW's own real transforms take
// about twice as long as the complex half-size one), and one pass over bin pairs k and N/2 - k
// turns its spectrum Z into the real spectrum X, or back:
//   X[k] = 0.5 ((a + b) + F_k (a - b)),  X[N/2 - k] = conj(0.5 ((a + b) - F_k (a - b)))
// with a = Z[k], b = conj(Z[N/2 - k]) and F_k = -i e^(-2 pi i k / N); the inverse takes
// a = X[k], b = conj(X[N/2 - k]), the scale s and I_k = i e^(2 pi i k / N) the same way, so that
// the complex inverse transform gives N s times the samples. With t = 2 pi k / N,
// F_k = (-sin t, -cos t) and I_k = (-sin t, cos t).
//
// The table holds, for k = 0 to N/4, four runs of stride values, each value twice (once for
// each part of a complex value, so that vectors load them as they are): the forward
// coefficients halved, 0.5 F_k (real parts, then imaginary parts), then I_k (real parts, then
// imaginary parts). Halving by a power of two is exact, so 0.5 (e + F t) = 0.5 e + (0.5 F) t.

enum class PassMode
{
    kForward,
    kInverse,
    kInverseScaled,
};

// The offsets of the four runs in the table.
struct PassTable
{
    static constexpr size_t kForwardReal = 0;
    static constexpr size_t kForwardImaginary = 1;
    static constexpr size_t kInverseReal = 2;
    static constexpr size_t kInverseImaginary = 3;
};

// One pair of bins k and j = m - k (cr, ci the coefficient of the mode, s the inverse's scale);
// reads both before writing, so in and out may be the same.
template <PassMode kMode, typename T>
inline void TransformPair(const T* in, T* out, size_t k, size_t j, T cr, T ci, T s) noexcept
{
    const T ar = in[2 * k], ai = in[2 * k + 1], br = in[2 * j], bi = -in[2 * j + 1];
    T er = ar + br, ei = ai + bi;
    const T tr = ar - br, ti = ai - bi;
    if constexpr (kMode == PassMode::kForward)
    {
        er = T(0.5) * er;
        ei = T(0.5) * ei;
    }
    const T pr = cr * tr - ci * ti, pi = cr * ti + ci * tr;
    T kr = er + pr, ki = ei + pi, jr = er - pr, ji = ei - pi;
    if constexpr (kMode == PassMode::kInverseScaled)
    {
        kr = s * kr;
        ki = s * ki;
        jr = s * jr;
        ji = s * ji;
    }
    out[2 * k] = kr;
    out[2 * k + 1] = ki;
    out[2 * j] = jr;
    out[2 * j + 1] = -ji;
}

// The same pair with a product in between: forward to X, times the kernel spectrum (FFTW's
// layout) at both bins, back unscaled.
template <typename T>
inline void ConvolvePair(T* z, const T* kernel, size_t k, size_t j, T fr, T fi, T ir, T ii) noexcept
{
    const T ar = z[2 * k], ai = z[2 * k + 1], br = z[2 * j], bi = -z[2 * j + 1];
    const T er = T(0.5) * (ar + br), ei = T(0.5) * (ai + bi), tr = ar - br, ti = ai - bi;
    const T pr = fr * tr - fi * ti, pi = fr * ti + fi * tr;
    const T xkr = er + pr, xki = ei + pi;
    const T xjr = er - pr, xji = -(ei - pi);
    const T ykr = xkr * kernel[2 * k] - xki * kernel[2 * k + 1], yki = xkr * kernel[2 * k + 1] + xki * kernel[2 * k];
    const T yjr = xjr * kernel[2 * j] - xji * kernel[2 * j + 1], yji = xjr * kernel[2 * j + 1] + xji * kernel[2 * j];
    // Back: b = conj(Y[j]).
    const T fr2 = ykr + yjr, fi2 = yki - yji, gr = ykr - yjr, gi = yki + yji;
    const T qr = ir * gr - ii * gi, qi = ir * gi + ii * gr;
    z[2 * k] = fr2 + qr;
    z[2 * k + 1] = fi2 + qi;
    z[2 * j] = fr2 - qr;
    z[2 * j + 1] = -(fi2 - qi);
}

// Bins 1 to m/2 of the pass from in to out (m = N/2 complex values; in and out may be the
// same). The vector groups give the same values as TransformPair (up to the rounding of fused
// multiply-adds where the lanes use them).
template <typename L, PassMode kMode, typename T>
void TransformPairs(const T* in, T* out, const T* table, size_t stride, size_t m, T s) noexcept
{
    const size_t half = m / 2;
    constexpr bool kForward = kMode == PassMode::kForward;
    const T* real = table + stride * (kForward ? PassTable::kForwardReal : PassTable::kInverseReal);
    const T* imaginary = table + stride * (kForward ? PassTable::kForwardImaginary : PassTable::kInverseImaginary);
    const typename L::V scale = L::Splat(kForward ? T(0.5) : s);
    // The first bins one at a time, so that the groups of bins k start on whole vectors.
    size_t k = 1;
    for (; k < L::kCount && k <= half; ++k)
        TransformPair<kMode>(in, out, k, m - k, real[2 * k], imaginary[2 * k], s);
    for (; k + L::kCount <= half; k += L::kCount)
    {
        const size_t j = m - k;
        const typename L::V a = L::Load(in + 2 * k);
        const typename L::V b = L::Conjugate(L::LoadReversed(in + 2 * j));
        typename L::V e = L::Add(a, b);
        const typename L::V t = L::Sub(a, b);
        if constexpr (kForward)
            e = L::Mul(scale, e);
        const typename L::V p = L::Twiddle(t, L::Load(real + 2 * k), L::Load(imaginary + 2 * k));
        typename L::V outK = L::Add(e, p), outJ = L::Sub(e, p);
        if constexpr (kMode == PassMode::kInverseScaled)
        {
            outK = L::Mul(scale, outK);
            outJ = L::Mul(scale, outJ);
        }
        L::Store(out + 2 * k, outK);
        L::StoreReversed(out + 2 * j, L::Conjugate(outJ));
    }
    for (; k <= half; ++k)
        TransformPair<kMode>(in, out, k, m - k, real[2 * k], imaginary[2 * k], s);
}

// Bins 1 to m/2 of forward pass, kernel product and inverse pass in place in z.
template <typename L, typename T>
void ConvolvePairs(T* z, const T* kernel, const T* table, size_t stride, size_t m) noexcept
{
    const size_t half = m / 2;
    const T* forwardReal = table + stride * PassTable::kForwardReal;
    const T* forwardImaginary = table + stride * PassTable::kForwardImaginary;
    const T* inverseReal = table + stride * PassTable::kInverseReal;
    const T* inverseImaginary = table + stride * PassTable::kInverseImaginary;
    const typename L::V halfScale = L::Splat(T(0.5));
    size_t k = 1;
    for (; k < L::kCount && k <= half; ++k)
        ConvolvePair(z, kernel, k, m - k, forwardReal[2 * k], forwardImaginary[2 * k], inverseReal[2 * k],
                     inverseImaginary[2 * k]);
    for (; k + L::kCount <= half; k += L::kCount)
    {
        const size_t j = m - k;
        const typename L::V a = L::Load(z + 2 * k);
        const typename L::V b = L::Conjugate(L::LoadReversed(z + 2 * j));
        const typename L::V e = L::Mul(halfScale, L::Add(a, b)), t = L::Sub(a, b);
        const typename L::V p = L::Twiddle(t, L::Load(forwardReal + 2 * k), L::Load(forwardImaginary + 2 * k));
        const typename L::V xk = L::Add(e, p);
        const typename L::V xj = L::Conjugate(L::Sub(e, p));
        const typename L::V yk = L::MulComplex(xk, L::Load(kernel + 2 * k));
        const typename L::V yjConjugate = L::Conjugate(L::MulComplex(xj, L::LoadReversed(kernel + 2 * j)));
        const typename L::V f = L::Add(yk, yjConjugate), g = L::Sub(yk, yjConjugate);
        const typename L::V q = L::Twiddle(g, L::Load(inverseReal + 2 * k), L::Load(inverseImaginary + 2 * k));
        L::Store(z + 2 * k, L::Add(f, q));
        L::StoreReversed(z + 2 * j, L::Conjugate(L::Sub(f, q)));
    }
    for (; k <= half; ++k)
        ConvolvePair(z, kernel, k, m - k, forwardReal[2 * k], forwardImaginary[2 * k], inverseReal[2 * k],
                     inverseImaginary[2 * k]);
}

// The pass for a mode chosen at run time.
template <typename L, typename T>
void TransformPairsOfMode(PassMode mode, const T* in, T* out, const T* table, size_t stride, size_t m, T s) noexcept
{
    switch (mode)
    {
    case PassMode::kForward: TransformPairs<L, PassMode::kForward>(in, out, table, stride, m, s); break;
    case PassMode::kInverse: TransformPairs<L, PassMode::kInverse>(in, out, table, stride, m, s); break;
    case PassMode::kInverseScaled: TransformPairs<L, PassMode::kInverseScaled>(in, out, table, stride, m, s); break;
    }
}

} // namespace corvale::platform::fftpass
