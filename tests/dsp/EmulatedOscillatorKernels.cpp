// The oscillator and wavetable kernel bodies instantiated on the emulated lanes (16, 8 and 4
// floats, fused multiply-adds, reciprocal estimates at their stated error, integer lanes and
// gathers) with the lane math of the AVX levels, so their results and their block split are
// checked on any processor.

#include "EmulatedLanes.h"
#include "EmulatedOscillatorKernels.h"

#include "dsp/kernels/YLaneMath.h"

#include <cstdint>

namespace corvale::kernels::emulated
{
namespace
{

using Lane = test::EmulatedLane;
using Wide = test::EmulatedLanes16;

constexpr bool kVectorMath = true;
constexpr int32_t kPhaseRound = 4 * Wide::kWidth;
constexpr bool kLinearOscillatorLanes = true;

template <class Op>
inline void ForEachOscillatorGroup(int32_t count, Op&& op)
{
    lanes::ForEachLaneGroup<test::EmulatedLane, test::EmulatedLanes16, test::EmulatedLanes8, test::EmulatedLanes4>(
        count, op);
}

// Type 18's sign pass at the sixteen-lane level: groups of 16, one of 8, then single samples.
template <class Op>
inline void ForEachSignFlipGroup(int32_t count, Op&& op)
{
    lanes::ForEachLaneGroup<test::EmulatedLane, test::EmulatedLanes16, test::EmulatedLanes8>(count, op);
}

} // namespace
} // namespace corvale::kernels::emulated

#define CORVALE_KERNEL_LEVEL emulated
#include "dsp/kernels/modulation/YOscillatorKernelBodies.inl"
#include "dsp/kernels/modulation/YPhaseShapeKernelBodies.inl"
#include "dsp/kernels/modulation/YValueShapeKernelBodies.inl"
#include "dsp/kernels/convolution/YConvolveDirectFormGroups.inl"
#undef CORVALE_KERNEL_LEVEL

namespace corvale::kernels::emulated
{

void ConvolveDirectForm(const float* in, float* out, int32_t count, const float* taps, int32_t tapCount)
{
    ConvolveDirectFormInGroups<test::EmulatedLane, test::EmulatedLanes16, test::EmulatedLanes8,
                               test::EmulatedLanes4>(in, out, count, taps, tapCount);
}

} // namespace corvale::kernels::emulated
