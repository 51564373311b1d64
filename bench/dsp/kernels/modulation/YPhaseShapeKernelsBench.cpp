// Shape renderer benchmarks of types 11 to 19 (power curves, phase offset, breakpoint skews,
// reversals and inversions): each level and the dispatched body at 64, 1,024 and 8,192 samples
// against a scalar loop of the type's formula (glibc's expf, exp2f and powf for types 11 and 15,
// exact division for 13 and 14), with the speed against the scalar loop and a flag
// (slower_than_level_below = 1) where a level does not beat the one below, both timed in the same
// run. Type 17, which works in chunks of 256 samples, also reports its time against two plain
// table reads over the same block at the same level: the cost of the chunking and the crossfade.
#include "dsp/kernels/YVectorKernels.h"

#include "KernelBenchSupport.h"
#include "OscillatorBenchSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace corvale::bench
{
namespace phase_shape_kernels_bench
{
namespace
{

// Types 11 to 19 one sample at a time: the position with the C library and exact division, then
// the scalar read.
float ScalarPhaseShape(const float* table, int32_t type, float p, float c)
{
    switch (type)
    {
    case 11:
    {
        const float k = ::expf(c * 8.0f - 4.0f);
        const float w = p <= 0.5f ? 0.5f * ::powf(p + p, k) : std::fmin(1.0f - 0.5f * ::powf(2.0f - (p + p), k), 1.0f);
        return ScalarRead(table, w);
    }
    case 12:
        return ScalarRead(table, p + c);
    case 13:
    {
        const float b = 0.98f * c + 0.01f;
        return ScalarRead(table, p < b ? p / b : (p - 1.0f) / (1.0f - b) + 1.0f);
    }
    case 14:
    {
        const float b = 0.98f * c + 0.01f;
        const float a = std::fabs(p + p - 1.0f);
        return ScalarRead(table, a <= b ? 0.5f * a / b : 0.5f + 0.5f * (a - b) / (1.0f - b));
    }
    case 15:
    {
        const float a = std::fabs(p + p - 1.0f);
        const bool up = c >= 0.5f;
        const float k = ::exp2f(up ? 6.0f * c - 3.0f : 3.0f - 6.0f * c);
        return ScalarRead(table, up ? std::fmin(::powf(a, k), 1.0f) : std::fmax(1.0f - ::powf(1.0f - a, k), 0.0f));
    }
    case 16:
        return ScalarRead(table, p < c ? p : std::fmax(1.0f - p, 0.0f));
    case 17:
    {
        const float forward = ScalarRead(table, p);
        return forward + (ScalarRead(table, std::fmax(1.0f - p, 0.0f)) - forward) * c;
    }
    case 18:
        return c >= p ? ScalarRead(table, p) : -ScalarRead(table, p);
    default:
    {
        const float y = ScalarRead(table, p);
        return y >= (c + c) - 1.0f ? (c + c) - y : y;
    }
    }
}

YKernelEntry<YVectorKernels::ShapeRendererKernel>& PhaseShapeEntry(int32_t type)
{
    using K = YVectorKernels;
    YKernelEntry<K::ShapeRendererKernel>* const entries[] = {
        &K::RenderShapeSymmetricPower, &K::RenderShapePhaseOffset, &K::RenderShapeSplitCycle,
        &K::RenderShapeMirrorSkew,     &K::RenderShapeMirrorBend,  &K::RenderShapeReverseTail,
        &K::RenderShapeReverseBlend,   &K::RenderShapeInvertTail,  &K::RenderShapeFlipAbove};
    return *entries[type - 11];
}

void RegisterPhaseShapeRows()
{
    for (int32_t type = 11; type <= 19; ++type)
        RegisterCompared(
            "Oscillator/ShapeType" + std::to_string(type), kOscillatorSizes, 3,
            [type](OscillatorFixture& f, int32_t n) {
                for (int32_t i = 0; i < n; ++i)
                    f.out[i] = ScalarPhaseShape(f.first, type, f.phase[i], f.control[i]);
            },
            [type](OscillatorFixture& f, int32_t level, int32_t n) {
                PhaseShapeEntry(type).BodyForLevel(level)(f.Ref(), f.out.data(), f.phase.data(), f.control.data(), 0,
                                                          n, false);
            });
}

// Type 17 against two plain linear reads of the same block at the same level.
void RegisterChunkingRows()
{
    using K = YVectorKernels;
    for (const int32_t count : kOscillatorSizes)
        for (const auto& [level, name] : kLevels)
        {
            if (!RegistersLevel(level))
                continue;
            benchmark::RegisterBenchmark(
                RowName("Oscillator/ShapeType17Chunking", name, count).c_str(),
                [=, level = level](benchmark::State& state)
                {
                    OscillatorFixture f;
                    std::vector<float> second(f.out.size());
                    const auto blend = [&] {
                        K::RenderShapeReverseBlend.BodyForLevel(level)(f.Ref(), f.out.data(), f.phase.data(),
                                                                       f.control.data(), 0, count, false);
                    };
                    const auto reads = [&] {
                        const auto read = K::WavetableReadLinear.BodyForLevel(level);
                        read(f.Ref(), f.out.data(), f.phase.data(), count);
                        read(f.Ref(), second.data(), f.control.data(), count);
                    };
                    Measure(state, count, 8, blend);
                    state.counters["vs_two_reads"] =
                        NanosecondsPerSample(count, blend) / NanosecondsPerSample(count, reads);
                });
        }
}

const bool registered = [] {
    RegisterPhaseShapeRows();
    RegisterChunkingRows();
    return true;
}();

} // namespace
} // namespace phase_shape_kernels_bench
} // namespace corvale::bench
