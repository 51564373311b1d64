/*
 * Shapes a buffer in place as a weighted sum of Chebyshev polynomials of the driven input. Process
 * finds the highest harmonic whose weight is not negligible and picks the cheapest path: zeros, a
 * plain gain, or ShapeChunk over stack-sized pieces. No state passes between samples, so cutting a
 * block into pieces does not change its result.
 */
#include "dsp/filters/YChebyshevShaper.h"

#include "dsp/kernels/YVectorKernels.h"
#include "platform/signalkit/SignalKit.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace corvale
{

namespace
{

constexpr double kSilentCoefficient = 1e-8;

// Shapes up to kChunkSamples samples with polynomials up to order K >= 2.
void ShapeChunk(const YChebyshevShaper& shaper, int32_t order, float* buffer, int32_t n) noexcept
{
    constexpr int32_t kChunk = YChebyshevShaper::kChunkSamples;
    float x[kChunk];
    float y[kChunk];
    float twice[kChunk];
    float previous[kChunk];
    float current[kChunk];
    const double* c = shaper.coefficients;

    platform::MultiplyByConstant(buffer, static_cast<float>(shaper.drive), x, n);
    // The fundamental uses the unclamped signal.
    platform::MultiplyByConstant(x, static_cast<float>(c[0]), y, n);
    // Inside [-1, 1] the polynomials stay within [-1, 1]; outside it they grow fast, T5(2) being
    // 362.
    YVectorKernels::Clamp(x, x, n, -1.0f, 1.0f);
    platform::MultiplyByConstant(x, 2.0f, twice, n);

    // T1 = x; T2 - T2(0) = 2x^2.
    platform::CopyFloats(x, previous, n);
    platform::Multiply(twice, x, current, n);
    YVectorKernels::AddScaled(y, current, n, static_cast<float>(c[1]));
    platform::AddConstantInPlace(-1.0f, current, n);

    // x is free as scratch from here: the recurrence needs the clamped input only through twice
    // and, on the first pass, previous.
    for (int32_t i = 2; i < order; ++i)
    {
        // T(i+1) = 2x T(i) - T(i-1), written over T(i-1).
        platform::Multiply(twice, current, x, n);
        platform::SubtractInPlace(previous, x, n);
        // previous must take T(i) before current is overwritten with T(i+1).
        platform::CopyFloats(current, previous, n);
        platform::CopyFloats(x, current, n);
        const float weight = static_cast<float>(c[i]);
        if ((i + 1) % 2 == 0)
        {
            // T4(0) = 1: take it out for the sum, then put it back for the recurrence.
            platform::AddConstantInPlace(-1.0f, current, n);
            YVectorKernels::AddScaled(y, current, n, weight);
            platform::AddConstantInPlace(1.0f, current, n);
        }
        else
        {
            YVectorKernels::AddScaled(y, current, n, weight);
        }
    }
    platform::CopyFloats(y, buffer, n);
}

} // namespace

void YChebyshevShaper::Process(float* buffer, int32_t n) const noexcept
{
    if (n <= 0)
        return;
    int32_t order = 0;
    // Searches downwards, so weights {1, 0, 0.3, 0, 0} give order 3.
    for (int32_t k = 5; k >= 2 && order == 0; --k)
        if (std::abs(coefficients[k - 1]) > kSilentCoefficient)
            order = k;
    if (order == 0)
        order = std::abs(coefficients[0]) > kSilentCoefficient ? 1 : 0;
    if (order == 0)
    {
        platform::ZeroFloats(buffer, n);
        return;
    }
    if (order == 1)
    {
        // No clamp, just as ShapeChunk leaves the fundamental unclamped.
        platform::MultiplyByConstantInPlace(static_cast<float>(coefficients[0] * drive), buffer, n);
        return;
    }
    // For example, 2500 samples run as 1024, 1024 and 452.
    for (int32_t start = 0; start < n; start += kChunkSamples)
        ShapeChunk(*this, order, buffer + start, std::min(kChunkSamples, n - start));
}

} // namespace corvale
