/*
 * Runs each kernel on zeroed stack buffers and discards the results. A YVectorKernels entry that
 * is still unbound goes through its dispatcher here, which binds it to this processor's body, so
 * later calls skip the level lookup.
 */
#include "dsp/kernels/YKernelWarmUp.h"

#include "dsp/YBiquadSection.h"
#include "dsp/kernels/YVectorKernels.h"
#include "dsp/kernels/filters/YCascadeKernels.h"

namespace corvale
{

namespace
{

// One block at the smallest size hosts commonly send, long enough for every vector body.
constexpr int32_t kWarmSamples = 64;

} // namespace

void YKernelWarmUp::RunBlockKernels() noexcept
{
    alignas(64) float a[kWarmSamples] = {};
    alignas(64) float b[kWarmSamples] = {};
    alignas(64) float c[kWarmSamples] = {};
    alignas(64) float d[kWarmSamples] = {};
    alignas(64) float line[kWarmSamples] = {};
    // AddScaledSources reads sourceCount elements from both arrays, so the 2 passed below must
    // match their length.
    const float* sources[2] = {a, b};
    const float gains[2] = {0.5f, 0.5f};

    // Sections with the default (pass-through) design, each with its own silent history.
    YBiquadSection first;
    YBiquadSection second;
    YBiquadState firstState;
    YBiquadState secondState;
    YCascadeKernels::BiquadProcessFloat(first, firstState, a, c, kWarmSamples);
    YCascadeKernels::BiquadProcessFloatPair(first, firstState, a, c, second, secondState, b, d, kWarmSamples);

    // The line has a buffer of its own because this kernel forbids overlap with its input or
    // output.
    YVectorKernels::AllpassLine(line, a, c, kWarmSamples, 0.5f, 1.0f);
    YVectorKernels::AddScaled(c, a, kWarmSamples, 0.5f);
    YVectorKernels::AddScaledSources(c, sources, gains, 2, kWarmSamples);
    YVectorKernels::WeightedSum(c, a, b, kWarmSamples, 0.5f, 0.5f);
    // In-place and paired variants are separate entries, so calling WeightedSum or BoundSamples
    // does not bind them.
    YVectorKernels::WeightedSumInPlace(c, a, kWarmSamples, 0.5f, 0.5f);
    YVectorKernels::BoundSamples(c, a, kWarmSamples, 100.0f);
    YVectorKernels::BoundSamplesPair(c, a, d, b, kWarmSamples, 100.0f);
    YVectorKernels::PanStereo(c, d, a, b, kWarmSamples, 1.0f, 0.0f, false, nullptr);
    YVectorKernels::StereoWidth(c, d, a, b, kWarmSamples, 1.0f, false);
    (void)YVectorKernels::AnyAbsAtLeast(c, kWarmSamples, 1.0f);
}

} // namespace corvale
