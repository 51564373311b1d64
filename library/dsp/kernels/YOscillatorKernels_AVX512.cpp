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

} // namespace
} // namespace corvale::kernels::avx512

#include "dsp/kernels/YOscillatorKernelBodies.inl"
