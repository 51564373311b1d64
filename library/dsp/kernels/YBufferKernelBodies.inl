// Bodies of the buffer utility kernels, compiled once per instruction-set level:
// YBufferKernels_SSE2.cpp, _AVX2.cpp and _AVX512.cpp each include their level's lanes and then
// this file. The moving average and the geometric ramp run one sample at a time in double at
// every level and so give the same results everywhere.

#include "platform/SignalKit.h"

#include <algorithm>
#include <cstddef>

namespace corvale::kernels::CORVALE_KERNEL_LEVEL
{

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
    platform::MultiplyByConstantInPlace(static_cast<float>(1.0 / static_cast<double>(width)), dst, count);
    if (clampAtZero)
        platform::LowerThresholdInPlace(dst, count, 0.0f);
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
