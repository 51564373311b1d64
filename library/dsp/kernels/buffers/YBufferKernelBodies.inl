// Bodies of the buffer utility kernels, compiled once per instruction-set level:
// YBufferKernels_SSE2.cpp, _AVX2.cpp and _AVX512.cpp each include their level's lanes and then
// this file. The geometric ramp runs one sample at a time in double at every level and so gives
// the same results everywhere; the moving average keeps its window sums in double, several
// outputs side by side, and agrees between levels within float rounding.

#include "platform/signalkit/SignalKit.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace corvale::kernels::CORVALE_KERNEL_LEVEL
{

namespace
{

// Window sums in double, kSumLanes outputs at a time: lane k holds the sum of output i + k.
#if defined(__AVX2__)
constexpr int32_t kSumLanes = 4;
using SumLanes = __m256d;
inline SumLanes LoadWidened(const float* p)
{
    return _mm256_cvtps_pd(_mm_loadu_ps(p));
}
inline SumLanes AddLanes(SumLanes a, SumLanes b)
{
    return _mm256_add_pd(a, b);
}
inline SumLanes SubLanes(SumLanes a, SumLanes b)
{
    return _mm256_sub_pd(a, b);
}
inline SumLanes LoadLanes(const double* p)
{
    return _mm256_loadu_pd(p);
}
inline void StoreNarrowed(float* p, SumLanes v)
{
    _mm_storeu_ps(p, _mm256_cvtpd_ps(v));
}
// Lane k: x[k] + x[k + 1] + x[k + 2] + x[k + 3], from now = x[0..3] and next = x[4..7].
inline SumLanes SumOfLanes(SumLanes now, SumLanes next)
{
    const __m256d two = _mm256_permute2f128_pd(now, next, 0x21);
    const __m256d one = _mm256_shuffle_pd(now, two, 0x5);
    const __m256d three = _mm256_shuffle_pd(two, next, 0x5);
    return _mm256_add_pd(_mm256_add_pd(now, one), _mm256_add_pd(two, three));
}
#else
constexpr int32_t kSumLanes = 2;
using SumLanes = __m128d;
inline SumLanes LoadWidened(const float* p)
{
    return _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))));
}
inline SumLanes AddLanes(SumLanes a, SumLanes b)
{
    return _mm_add_pd(a, b);
}
inline SumLanes SubLanes(SumLanes a, SumLanes b)
{
    return _mm_sub_pd(a, b);
}
inline SumLanes LoadLanes(const double* p)
{
    return _mm_loadu_pd(p);
}
inline void StoreNarrowed(float* p, SumLanes v)
{
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_castps_si128(_mm_cvtpd_ps(v)));
}
// Lane k: x[k] + x[k + 1], from now = x[0..1] and next = x[2..3].
inline SumLanes SumOfLanes(SumLanes now, SumLanes next)
{
    return _mm_add_pd(now, _mm_shuffle_pd(now, next, 0x1));
}
#endif

// The part of the moving average where samples both enter and leave the window, from output
// first to before end: sum is the window sum of output first, and after output i the sample
// src[i + ahead] enters the window and src[i - half] leaves it. Lane k of the running vector
// holds the sum of output i + k; each step adds to it the kSumLanes differences that follow (the
// entering minus the leaving samples, each side summed in double), so the chain of dependent
// additions is one per kSumLanes outputs instead of one per output.
// Returns the first output not written and leaves sum as that output's window sum.
int64_t SlideWindowSums(float* dst, const float* src, int64_t ahead, int64_t half, int64_t first, int64_t end,
                        double& sum)
{
    const float* entering = src + ahead;
    // A group reads the samples of the differences up to i + 2 kSumLanes - 1, all before end.
    if (end - first < 2 * kSumLanes)
        return first;
    alignas(32) double start[kSumLanes];
    start[0] = sum;
    for (int32_t k = 1; k < kSumLanes; ++k)
        start[k] = start[k - 1] + (static_cast<double>(entering[first + k - 1]) -
                                   static_cast<double>(src[first + k - 1 - half]));
    SumLanes sums = LoadLanes(start);
    int64_t i = first;
    // Each sample is widened once: the shifted runs of the window come from the vectors of this
    // group and the next.
    const float* leaving = src + (first - half);
    SumLanes front = LoadWidened(entering + i);
    SumLanes back = LoadWidened(leaving);
    for (; end - i >= 2 * kSumLanes; i += kSumLanes, leaving += kSumLanes)
    {
        StoreNarrowed(dst + i, sums);
        const SumLanes nextFront = LoadWidened(entering + i + kSumLanes);
        const SumLanes nextBack = LoadWidened(leaving + kSumLanes);
        sums = AddLanes(sums, SubLanes(SumOfLanes(front, nextFront), SumOfLanes(back, nextBack)));
        front = nextFront;
        back = nextBack;
    }
    alignas(32) double last[kSumLanes];
    std::memcpy(last, &sums, sizeof last);
    sum = last[0];
    return i;
}

} // namespace

// The same block given twice stays as it is: both values are read before either is written.
void Swap(float* a, float* b, int32_t count)
{
    ForEach(count, [=](auto lanes, int32_t i) {
        using L = decltype(lanes);
        const auto first = L::Load(a + i);
        const auto second = L::Load(b + i);
        L::Store(a + i, second);
        L::Store(b + i, first);
    });
}

// Row by row, a vector of consecutive columns of the result at a time: each column's sum runs
// over k in order, a[i][k] times row k of b (contiguous) added with a multiply-add. The
// destination must not overlap either operand.
void MultiplySquareMatrices(float* dst, const float* a, const float* b, int32_t n)
{
    if (n <= 0)
        return;
    const size_t size = static_cast<size_t>(n);
    for (size_t row = 0; row < size; ++row)
    {
        const float* rowOfA = a + row * size;
        float* rowOfResult = dst + row * size;
        ForEach(n, [=](auto lanes, int32_t column) {
            using L = decltype(lanes);
            auto sum = L::Mul(L::Set(rowOfA[0]), L::Load(b + column));
            for (size_t k = 1; k < size; ++k)
                sum = L::MulAdd(L::Set(rowOfA[k]), L::Load(b + k * size + column), sum);
            L::Store(rowOfResult + column, sum);
        });
    }
}

// Output i is (1 / w) times the sum of src over [i - w/2, i + (w+1)/2 - 1] clipped to the block.
// The window's sum runs in double: it starts as the kit's sum of the first samples and then, per
// output, gains the sample entering at its front and loses the one leaving at its back, both
// widened to double before their difference is taken. The divisor stays w where the window is
// clipped, so the ends taper. A window below 1 counts as 1 (a copy): a smaller one would read
// before the block.
void CenteredMovingAverage(float* dst, const float* src, int32_t count, int32_t window, bool clampAtZero)
{
    if (count <= 0)
        return;
    const int64_t width = std::max<int64_t>(window, 1);
    const int64_t half = width / 2;
    const int64_t ahead = (width + 1) / 2;
    const int64_t n = count;

    double sum = platform::Sum(src, static_cast<int32_t>(std::min(ahead, n)));
    if (width <= n)
    {
        // Staged so that no sample needs a test: for i < half nothing leaves the window, and for
        // i >= n - ahead nothing enters it.
        int64_t i = 0;
        for (; i < half; ++i)
        {
            dst[i] = static_cast<float>(sum);
            sum += src[i + ahead];
        }
        i = SlideWindowSums(dst, src, ahead, half, i, n - ahead, sum);
        for (; i < n - ahead; ++i)
        {
            dst[i] = static_cast<float>(sum);
            sum += static_cast<double>(src[i + ahead]) - static_cast<double>(src[i - half]);
        }
        for (; i < n; ++i)
        {
            dst[i] = static_cast<float>(sum);
            sum -= src[i - half];
        }
    }
    else
    {
        for (int64_t i = 0; i < n; ++i)
        {
            dst[i] = static_cast<float>(sum);
            if (i + ahead < n)
                sum += src[i + ahead];
            if (i - half >= 0)
                sum -= src[i - half];
        }
    }
    // The scale, then the clamp as max(0, x): a NaN stays NaN and -0 stays -0, as a test of
    // x < 0 would leave them, without a branch per sample.
    const float scale = static_cast<float>(1.0 / static_cast<double>(width));
    if (clampAtZero)
    {
        ForEach(count, [=](auto lanes, int32_t i) {
            using L = decltype(lanes);
            L::Store(dst + i, L::Max(L::Set(0.0f), L::Mul(L::Load(dst + i), L::Set(scale))));
        });
    }
    else
    {
        ForEach(count, [=](auto lanes, int32_t i) {
            using L = decltype(lanes);
            L::Store(dst + i, L::Mul(L::Load(dst + i), L::Set(scale)));
        });
    }
}

// The power r^i advances by one multiplication in double per sample, never by raising r to i.
void MultiplyGeometricRamp(float* dst, const float* src, int32_t count, double ratio)
{
    double power = 1.0;
    for (int32_t i = 0; i < count; ++i)
    {
        dst[i] = static_cast<float>(static_cast<double>(src[i]) * power);
        power *= ratio;
    }
}

} // namespace corvale::kernels::CORVALE_KERNEL_LEVEL
