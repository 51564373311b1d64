// The oscillator and wavetable kernels compiled for the SSE2 level: four-lane groups, then single
// samples; every step rounded and the library called per lane.
#include "dsp/kernels/YKernelLevel_SSE2.h"

#include "dsp/kernels/YLaneMath.h"

namespace corvale::kernels::sse2
{
namespace
{

constexpr bool kVectorMath = false;
constexpr int32_t kPhaseRound = Wide::kWidth;
constexpr bool kLinearOscillatorLanes = false;

template <class Op>
inline void ForEachOscillatorGroup(int32_t count, Op&& op)
{
    lanes::ForEachLaneGroup<Lane, Wide>(count, op);
}

// Type 18's sign pass: four-lane groups, then single samples.
template <class Op>
inline void ForEachSignFlipGroup(int32_t count, Op&& op)
{
    lanes::ForEachLaneGroup<Lane, Wide>(count, op);
}

} // namespace
} // namespace corvale::kernels::sse2

#include "dsp/kernels/modulation/YOscillatorKernelBodies.inl"
#include "dsp/kernels/modulation/YPhaseShapeKernelBodies.inl"
#include "dsp/kernels/modulation/YValueShapeKernelBodies.inl"
