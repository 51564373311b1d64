/*
 * Turns band-limit positions into two normalised weights per band and applies them to one band's
 * stereo block at a time. Setup computes the target weights, and ProcessBand reads them for each
 * block. The two are linked by a pending flag per band: Setup arms it, and the band's next
 * non-empty block consumes it by gliding from the saved start weights to the targets. Setup must
 * therefore come before the band calls, since a band at or above the current count leaves its
 * output unwritten.
 */
#include "dsp/filters/YStereoSplitter.h"

#include "dsp/kernels/YVectorKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace corvale
{
namespace
{

// The gain step of one side: a ramp when it moves, a constant when it is not 1, else a copy.
void ApplyWeight(const float* input, float* output, int32_t count, double start, double end) noexcept
{
    const float first = float(start);
    const float step = float((end - start) / double(count));
    // A step this small counts as constant, so the block is scaled by the start value alone.
    if (std::fabs(step) >= 1e-10f)
        YVectorKernels::MultiplyByRamp(output, input, count, double(first), double(step));
    else if (std::fabs(double(first) - 1.0) >= 1e-10)
    {
        for (int32_t k = 0; k < count; ++k)
            output[k] = input[k] * first;
    }
    else if (input != output)
        std::memmove(output, input, size_t(count) * sizeof(float));
}

} // namespace

void YStereoSplitter::ResetRamps() noexcept
{
    // A count of 0 differs from any real band count, so the next Setup arms no ramp.
    bandCount = 0;
    rampPending.fill(0);
}

void YStereoSplitter::Setup(int32_t bands, const double* positions, bool newMidSide) noexcept
{
    bands = std::clamp(bands, 0, kMaxBands);
    if (bands == bandCount)
    {
        for (int32_t b = 0; b < bands; ++b)
            rampPending[size_t(b)] = 1;
        // Saved before the loop below overwrites the weights.
        firstWeightsStart = firstWeights;
        secondWeightsStart = secondWeights;
    }
    bandCount = bands;
    midSide = newMidSide;
    if (bands <= 0)
        return;

    std::array<double, kMaxBands> raising{};
    std::array<double, kMaxBands> falling{};
    // For 3 bands at 0.25 and 0.75, falling is 1, 0.75, 0.25 and raising 0.25, 0.75, 1. Both sum
    // to 2, giving weights 0.5, 0.375, 0.125 and 0.125, 0.375, 0.5.
    falling[0] = 1.0;
    for (int32_t j = 0; j + 1 < bands; ++j)
    {
        falling[size_t(j + 1)] = 1.0 - positions[j];
        raising[size_t(j)] = positions[j];
    }
    raising[size_t(bands - 1)] = 1.0;
    double fallingSum = 0.0;
    double raisingSum = 0.0;
    for (int32_t b = 0; b < bands; ++b)
    {
        fallingSum += falling[size_t(b)];
        raisingSum += raising[size_t(b)];
    }
    // Mid plus side yields twice the left input, so halved weights make the bands add up to the
    // original signal.
    const double share = midSide ? 0.5 : 1.0;
    for (int32_t b = 0; b < bands; ++b)
    {
        firstWeights[size_t(b)] = fallingSum != 0.0 ? share * falling[size_t(b)] / fallingSum : 0.0;
        secondWeights[size_t(b)] = raisingSum != 0.0 ? share * raising[size_t(b)] / raisingSum : 0.0;
    }
}

void YStereoSplitter::ProcessBand(int32_t band, const float* inLeft, const float* inRight, float* outLeft,
                                  float* outRight, int32_t count) noexcept
{
    if (count <= 0 || band < 0 || band >= bandCount)
        return;
    const size_t b = size_t(band);
    const double a = firstWeights[b];
    const double s = secondWeights[b];
    const bool ramp = rampPending[b] != 0;
    // Cleared only after the early return, so an empty block keeps the ramp pending.
    rampPending[b] = 0;
    const double aStart = ramp ? firstWeightsStart[b] : a;
    const double sStart = ramp ? secondWeightsStart[b] : s;

    if (midSide)
    {
        const double aStep = (a - aStart) / double(count);
        const double sStep = (s - sStart) / double(count);
        for (int32_t k = 0; k < count; ++k)
        {
            // The target itself falls one sample past the block: 0.5 to 1 over 4 samples gives
            // 0.5, 0.625, 0.75, 0.875.
            const double wa = aStart + aStep * k;
            const double ws = sStart + sStep * k;
            // Both inputs are read before either output is written, which in-place use needs.
            const double left = inLeft[k];
            const double right = inRight[k];
            const float mid = float(wa * (left + right));
            const float side = float(ws * (left - right));
            outLeft[k] = mid + side;
            outRight[k] = mid - side;
        }
        return;
    }
    if (ramp)
    {
        ApplyWeight(inLeft, outLeft, count, aStart, a);
        ApplyWeight(inRight, outRight, count, sStart, s);
        return;
    }
    const float left = float(a);
    const float right = float(s);
    for (int32_t k = 0; k < count; ++k)
    {
        outLeft[k] = inLeft[k] * left;
        outRight[k] = inRight[k] * right;
    }
}

} // namespace corvale
