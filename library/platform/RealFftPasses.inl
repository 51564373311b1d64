// The pass of the real FFT over bin pairs (see RealFft.cpp), written once over the lanes of an
// instruction-set level: included by the files that compile it for each level. A lanes type L
// has the vector V of kCount complex values, Load/Store of the values k, k + 1 ..., their
// reversed forms for the values j, j - 1 ..., Conjugate, Add, Sub, Mul, Neg, Splat, MinusSin and
// Cos of the twiddle table (each on both parts of its value), Twiddle(t, x, y) = (x + i y) t for
// real x, y per value, and MulComplex.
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
// the complex inverse transform gives N s times the samples. The table holds sin and cos of
// 2 pi k / N for k = 0 to N/4: F_k = (-sin, -cos), I_k = (-sin, cos).

// One pair of bins k and j = m - k by the formula above (c the outer factor, cr and ci the
// coefficient); reads both before writing, so in and out may be the same.
template <typename T>
inline void TransformPair(const T* in, T* out, size_t k, size_t j, T c, T cr, T ci) noexcept
{
    const T ar = in[2 * k], ai = in[2 * k + 1], br = in[2 * j], bi = -in[2 * j + 1];
    const T er = ar + br, ei = ai + bi, tr = ar - br, ti = ai - bi;
    const T pr = cr * tr - ci * ti, pi = cr * ti + ci * tr;
    out[2 * k] = c * (er + pr);
    out[2 * k + 1] = c * (ei + pi);
    out[2 * j] = c * (er - pr);
    out[2 * j + 1] = -(c * (ei - pi));
}

// The same pair with a product in between: forward to X, times the kernel spectrum (FFTW's
// layout) at both bins, back with scale 1.
template <typename T>
inline void ConvolvePair(T* z, const T* kernel, size_t k, size_t j, T s, T c) noexcept
{
    const T ar = z[2 * k], ai = z[2 * k + 1], br = z[2 * j], bi = -z[2 * j + 1];
    const T er = ar + br, ei = ai + bi, tr = ar - br, ti = ai - bi;
    // Forward: F = (-s, -c).
    const T pr = -s * tr + c * ti, pi = -s * ti - c * tr;
    const T xkr = T(0.5) * (er + pr), xki = T(0.5) * (ei + pi);
    const T xjr = T(0.5) * (er - pr), xji = -(T(0.5) * (ei - pi));
    const T ykr = xkr * kernel[2 * k] - xki * kernel[2 * k + 1], yki = xkr * kernel[2 * k + 1] + xki * kernel[2 * k];
    const T yjr = xjr * kernel[2 * j] - xji * kernel[2 * j + 1], yji = xjr * kernel[2 * j + 1] + xji * kernel[2 * j];
    // Back: I = (-s, c), b = conj(Y[j]).
    const T fr = ykr + yjr, fi = yki - yji, gr = ykr - yjr, gi = yki + yji;
    const T qr = -s * gr - c * gi, qi = -s * gi + c * gr;
    z[2 * k] = fr + qr;
    z[2 * k + 1] = fi + qi;
    z[2 * j] = fr - qr;
    z[2 * j + 1] = -(fi - qi);
}

// Bins 1 to m/2 of the pass from in to out (m = N/2 complex values; in and out may be the
// same): forward with c = 0.5, or inverse with c = s. The vector groups give the same values as
// TransformPair (up to the rounding of fused multiply-adds where the lanes use them).
template <typename L, typename T>
void TransformPairs(const T* in, T* out, const T* table, size_t m, T c, bool inverse) noexcept
{
    const size_t half = m / 2;
    const typename L::V scale = L::Splat(c);
    // The first bins one at a time, so that the groups of bins k start on whole vectors.
    size_t k = 1;
    for (; k < L::kCount && k <= half; ++k)
    {
        const T cosine = inverse ? table[2 * k + 1] : -table[2 * k + 1];
        TransformPair(in, out, k, m - k, c, -table[2 * k], cosine);
    }
    for (; k + L::kCount <= half; k += L::kCount)
    {
        const size_t j = m - k;
        const typename L::V a = L::Load(in + 2 * k);
        const typename L::V b = L::Conjugate(L::LoadReversed(in + 2 * j));
        const typename L::V e = L::Add(a, b), t = L::Sub(a, b);
        const typename L::V cosine = inverse ? L::Cos(table + 2 * k) : L::Neg(L::Cos(table + 2 * k));
                const typename L::V p = L::Twiddle(t, L::MinusSin(table + 2 * k), cosine);
        L::Store(out + 2 * k, L::Mul(scale, L::Add(e, p)));
        L::StoreReversed(out + 2 * j, L::Conjugate(L::Mul(scale, L::Sub(e, p))));
    }
    for (; k <= half; ++k)
    {
        const T cosine = inverse ? table[2 * k + 1] : -table[2 * k + 1];
        TransformPair(in, out, k, m - k, c, -table[2 * k], cosine);
    }
}

// Bins 1 to m/2 of forward pass, kernel product and inverse pass in place in z.
template <typename L, typename T>
void ConvolvePairs(T* z, const T* kernel, const T* table, size_t m) noexcept
{
    const size_t half = m / 2;
    const typename L::V one = L::Splat(T(0.5));
    size_t k = 1;
    for (; k < L::kCount && k <= half; ++k)
        ConvolvePair(z, kernel, k, m - k, table[2 * k], table[2 * k + 1]);
    for (; k + L::kCount <= half; k += L::kCount)
    {
        const size_t j = m - k;
        const typename L::V minusSin = L::MinusSin(table + 2 * k);
        const typename L::V cosine = L::Cos(table + 2 * k);
        const typename L::V a = L::Load(z + 2 * k);
        const typename L::V b = L::Conjugate(L::LoadReversed(z + 2 * j));
        const typename L::V e = L::Add(a, b), t = L::Sub(a, b);
        const typename L::V p = L::Twiddle(t, minusSin, L::Neg(cosine));
        const typename L::V xk = L::Mul(one, L::Add(e, p));
        const typename L::V xj = L::Conjugate(L::Mul(one, L::Sub(e, p)));
        const typename L::V yk = L::MulComplex(xk, L::Load(kernel + 2 * k));
        const typename L::V yjConjugate = L::Conjugate(L::MulComplex(xj, L::LoadReversed(kernel + 2 * j)));
        const typename L::V f = L::Add(yk, yjConjugate), g = L::Sub(yk, yjConjugate);
        const typename L::V q = L::Twiddle(g, minusSin, cosine);
        L::Store(z + 2 * k, L::Add(f, q));
        L::StoreReversed(z + 2 * j, L::Conjugate(L::Sub(f, q)));
    }
    for (; k <= half; ++k)
        ConvolvePair(z, kernel, k, m - k, table[2 * k], table[2 * k + 1]);
}

} // namespace corvale::platform::fftpass
