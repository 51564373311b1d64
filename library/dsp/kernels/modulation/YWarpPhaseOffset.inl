// The phase-offset warp stage, shared by the phase-offset renderer (type 12) and the offset ring
// (type 24, block by block with the block's first sample index as control offset). Compiled once
// per instruction-set level inside the level's namespace; the includer provides
// ForEachOscillatorGroup and ControlAt.
#pragma once

#include <cstdint>

namespace corvale::kernels::CORVALE_KERNEL_LEVEL
{
namespace
{

// out[i] = phase[i] + control[(offset + i) >> shift] (control[offset + i] when shift is 0): one
// float addition, not wrapped; the table read wraps the sum onto the cycle.
inline void WarpPhaseOffset(float* out, const float* phase, const float* control, int32_t offset, int32_t shift,
                            int32_t count)
{
    ForEachOscillatorGroup(count, [&](auto group, int32_t i) {
        using G = decltype(group);
        const auto p = G::Load(phase + i);
        const auto c = ControlAt(group, control, offset, shift, i);
        G::Store(out + i, G::Add(p, c));
    });
}

} // namespace
} // namespace corvale::kernels::CORVALE_KERNEL_LEVEL
