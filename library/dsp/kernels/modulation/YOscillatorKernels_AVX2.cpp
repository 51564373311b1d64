// The oscillator and wavetable kernels compiled for the AVX2 level: eight-lane groups, then one group
// of four, then single samples; fused, with the lane math.
#include "dsp/kernels/YKernelLevel_AVX2.h"

#include "dsp/kernels/YLaneMath.h"

namespace corvale::kernels::avx2
{
namespace
{

constexpr bool kVectorMath = true;
constexpr int32_t kPhaseRound = Wide::kWidth;
constexpr bool kLinearOscillatorLanes = true;

template <class Op>
inline void ForEachOscillatorGroup(int32_t count, Op&& op)
{
    lanes::ForEachLaneGroup<Lane, Wide, Quad>(count, op);
}

// Type 18's sign pass: eight-lane groups, then single samples (no group of four).
template <class Op>
inline void ForEachSignFlipGroup(int32_t count, Op&& op)
{
    lanes::ForEachLaneGroup<Lane, Wide>(count, op);
}

} // namespace
} // namespace corvale::kernels::avx2

#include "dsp/kernels/modulation/YOscillatorKernelBodies.inl"
#include "dsp/kernels/modulation/YPhaseShapeKernelBodies.inl"
#include "dsp/kernels/modulation/YValueShapeKernelBodies.inl"
