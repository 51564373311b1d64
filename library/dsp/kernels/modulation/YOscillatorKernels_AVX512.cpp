// The oscillator and wavetable kernels compiled for the AVX512 level: sixteen-lane groups, then one of
// eight and one of four, then single samples; fused, with the lane math.
#include "dsp/kernels/YKernelLevel_AVX512.h"

#include "dsp/kernels/YLaneMath.h"

namespace corvale::kernels::avx512
{
namespace
{

constexpr bool kVectorMath = true;
constexpr int32_t kPhaseRound = 4 * Wide::kWidth;
constexpr bool kLinearOscillatorLanes = true;

template <class Op>
inline void ForEachOscillatorGroup(int32_t count, Op&& op)
{
    lanes::ForEachLaneGroup<Lane, Wide, Half, Quad>(count, op);
}

// Type 18's sign pass: sixteen-lane groups, one of eight, then single samples (no group of four).
template <class Op>
inline void ForEachSignFlipGroup(int32_t count, Op&& op)
{
    lanes::ForEachLaneGroup<Lane, Wide, Half>(count, op);
}

} // namespace
} // namespace corvale::kernels::avx512

#include "dsp/kernels/modulation/YOscillatorKernelBodies.inl"
#include "dsp/kernels/modulation/YPhaseShapeKernelBodies.inl"
#include "dsp/kernels/modulation/YValueShapeKernelBodies.inl"
