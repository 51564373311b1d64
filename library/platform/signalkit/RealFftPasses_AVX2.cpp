/*
 * Runs the real FFT's bin-pair passes on 256-bit vectors of interleaved complex values. Two
 * structs wrap the intrinsics under the same static names, and each exported function instantiates
 * a shared pass template with the struct of its precision. The structs are stateless and sit in an
 * unnamed namespace, so these instantiations have internal linkage: the linker cannot merge their
 * AVX2 code with instantiations made elsewhere.
 */
#include "platform/signalkit/RealFftPasses.h"

#include "platform/signalkit/RealFftPasses.inl"

#include <immintrin.h>

#include <cstdint>

namespace corvale::platform::fftpass
{

namespace
{

// Four complex float values per vector, two double ones; the twiddle product by one
// multiply-add-subtract.
struct LanesFloat
{
    using V = __m256;
    static constexpr size_t kCount = 4;
    // Unaligned access, so p needs no 32-byte alignment.
    static V Load(const float* p) noexcept { return _mm256_loadu_ps(p); }
    static void Store(float* p, V v) noexcept { _mm256_storeu_ps(p, v); }
    static V Reverse(V v) noexcept
    {
        // The cast to doubles moves each real and imaginary pair as one 64-bit unit: c0 c1 c2 c3
        // becomes c3 c2 c1 c0, with no pair swapped inside.
        return _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(v), _MM_SHUFFLE(0, 1, 2, 3)));
    }
    // The complex values at p, p - 1, p - 2 and p - 3, in that order.
    static V LoadReversed(const float* p) noexcept { return Reverse(_mm256_loadu_ps(p - 6)); }
    // p addresses the highest complex value, which receives the first of v; the write covers p - 6
    // to p + 1.
    static void StoreReversed(float* p, V v) noexcept { _mm256_storeu_ps(p - 6, Reverse(v)); }
    static V Splat(float x) noexcept { return _mm256_set1_ps(x); }
    static V Conjugate(V v) noexcept
    {
        // The arguments run from the highest element down, so the sign bits land on the odd
        // elements, the imaginary parts.
        return _mm256_xor_ps(v, _mm256_castsi256_ps(_mm256_set_epi32(INT32_MIN, 0, INT32_MIN, 0, INT32_MIN, 0,
                                                                     INT32_MIN, 0)));
    }
    static V Add(V a, V b) noexcept { return _mm256_add_ps(a, b); }
    static V Sub(V a, V b) noexcept { return _mm256_sub_ps(a, b); }
    static V Mul(V a, V b) noexcept { return _mm256_mul_ps(a, b); }
    // (x + i y) t with x and y real per value: real parts x re - y im, imaginary x im + y re.
    static V Twiddle(V t, V x, V y) noexcept
    {
        return _mm256_fmaddsub_ps(t, x, _mm256_mul_ps(_mm256_permute_ps(t, 0xB1), y));
    }
    static V MulComplex(V a, V b) noexcept
    {
        // Even elements subtract and odd ones add: (1 + 2i)(3 + 4i) gives 1*3 - 2*4 = -5 and 2*3 +
        // 1*4 = 10.
        return _mm256_fmaddsub_ps(a, _mm256_moveldup_ps(b),
                                  _mm256_mul_ps(_mm256_permute_ps(a, 0xB1), _mm256_movehdup_ps(b)));
    }
};

struct LanesDouble
{
    using V = __m256d;
    static constexpr size_t kCount = 2;
    static V Load(const double* p) noexcept { return _mm256_loadu_pd(p); }
    static void Store(double* p, V v) noexcept { _mm256_storeu_pd(p, v); }
    // Swaps the 128-bit halves, each one whole complex double.
    static V Reverse(V v) noexcept { return _mm256_permute2f128_pd(v, v, 1); }
    static V LoadReversed(const double* p) noexcept { return Reverse(_mm256_loadu_pd(p - 2)); }
    static void StoreReversed(double* p, V v) noexcept { _mm256_storeu_pd(p - 2, Reverse(v)); }
    static V Splat(double x) noexcept { return _mm256_set1_pd(x); }
    static V Conjugate(V v) noexcept { return _mm256_xor_pd(v, _mm256_set_pd(-0.0, 0.0, -0.0, 0.0)); }
    static V Add(V a, V b) noexcept { return _mm256_add_pd(a, b); }
    static V Sub(V a, V b) noexcept { return _mm256_sub_pd(a, b); }
    static V Mul(V a, V b) noexcept { return _mm256_mul_pd(a, b); }
    static V Twiddle(V t, V x, V y) noexcept
    {
        // x and y must hold their real number in both slots of a pair, since each slot is
        // multiplied separately.
        return _mm256_fmaddsub_pd(t, x, _mm256_mul_pd(_mm256_permute_pd(t, 0x5), y));
    }
    static V MulComplex(V a, V b) noexcept
    {
        // 0x5 swaps the parts of a; 0xF repeats the imaginary part of b.
        return _mm256_fmaddsub_pd(a, _mm256_movedup_pd(b), _mm256_mul_pd(_mm256_permute_pd(a, 0x5),
                                                                          _mm256_permute_pd(b, 0xF)));
    }
};

} // namespace

void TransformPairsAVX2(PassMode mode, const float* in, float* out, const float* table, size_t stride, size_t m,
                        float s) noexcept
{
    TransformPairsOfMode<LanesFloat>(mode, in, out, table, stride, m, s);
}

void TransformPairsAVX2(PassMode mode, const double* in, double* out, const double* table, size_t stride, size_t m,
                        double s) noexcept
{
    TransformPairsOfMode<LanesDouble>(mode, in, out, table, stride, m, s);
}

// z is both input and result; kernel and table are only read.
void ConvolvePairsAVX2(float* z, const float* kernel, const float* table, size_t stride, size_t m) noexcept
{
    ConvolvePairs<LanesFloat>(z, kernel, table, stride, m);
}

void ConvolvePairsAVX2(double* z, const double* kernel, const double* table, size_t stride, size_t m) noexcept
{
    ConvolvePairs<LanesDouble>(z, kernel, table, stride, m);
}

} // namespace corvale::platform::fftpass
