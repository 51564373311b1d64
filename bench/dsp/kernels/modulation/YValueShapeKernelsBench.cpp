// Shape renderers of types 20 to 29 per level and dispatched at 64, 1,024 and 8,192 samples, against
// a scalar loop of each formula (the C library's exp2f and powf for type 22, an exact division for
// type 23), flagging a level that does not beat the one below; and the chunked types 24 to 27
// against two plain reads over the same block at the same level, the cost of their chunking.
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
namespace value_shape_kernels_bench
{
namespace
{

constexpr int32_t kFirstType = 20;

// Types 20 to 29 one sample at a time, the linear read written out, the library for the powers.
float ScalarValueShape(const float* table, int32_t type, float p, float c)
{
    const float x = ScalarRead(table, p);
    switch (type)
    {
    case 20:
        return std::max(2.0f * c - 1.0f, x);
    case 21:
        return std::fabs(x) >= c ? x : 0.0f;
    case 22:
    {
        const float k = ::exp2f(c * 8.643856f - 4.321928f);
        return x >= 0.0f ? ::powf(x, k) : -::powf(-x, k);
    }
    case 23:
    {
        const float a = c * c * 100.0f + 2.0f;
        return ScalarRead(table, std::floor(p * a) / a);
    }
    case 24:
        return x * ScalarRead(table, p + c);
    case 25:
        return x + (ScalarRead(table, std::max(1.0f - p, 0.0f)) * x - x) * c;
    case 26:
    case 27:
    {
        float y = x;
        for (int32_t link = 0; link < type - 25; ++link)
            y = ScalarRead(table, std::clamp(0.5f * y + 0.5f, 0.0f, 1.0f));
        return x + (y - x) * c;
    }
    case 28:
    case 29:
    {
        const float g = c * c * (type == 28 ? 8.0f : 2.0f) + 0.5f;
        float y = x;
        for (int32_t link = 0; link < type - 27; ++link)
            y = ScalarRead(table, (std::clamp(y, -1.0f, 1.0f) + 1.0f) * g);
        return y;
    }
    default:
        return x;
    }
}

// The entry of a type from 20 to 29.
YKernelEntry<YVectorKernels::ShapeRendererKernel>* EntryOf(int32_t type)
{
    using K = YVectorKernels;
    YKernelEntry<K::ShapeRendererKernel>* const entries[] = {
        &K::RenderShapeClipBelow,     &K::RenderShapeGate,
        &K::RenderShapeAmplitudePower, &K::RenderShapePhaseSteps,
        &K::RenderShapeOffsetRing,    &K::RenderShapeReverseRing,
        &K::RenderShapeSelfWaveshape, &K::RenderShapeSelfWaveshapeTwice,
        &K::RenderShapeSelfModulate,  &K::RenderShapeSelfModulateTwice};
    return entries[type - kFirstType];
}

void RegisterValueShapeRows()
{
    for (int32_t type = kFirstType; type < kFirstType + 10; ++type)
    {
        YKernelEntry<YVectorKernels::ShapeRendererKernel>* entry = EntryOf(type);
        RegisterCompared(
            "Oscillator/ShapeType" + std::to_string(type), kOscillatorSizes, 3,
            [type](OscillatorFixture& f, int32_t n) {
                for (int32_t i = 0; i < n; ++i)
                    f.out[i] = ScalarValueShape(f.first, type, f.phase[i], f.control[i]);
            },
            [entry](OscillatorFixture& f, int32_t level, int32_t n) {
                entry->BodyForLevel(level)(f.Ref(), f.out.data(), f.phase.data(), f.control.data(), 0, n, false);
            });
    }
}

// The chunked types 24 to 27 against two plain linear reads of the same block at the same level:
// vs_two_reads is the renderer's time over the reads' time.
void RegisterChunkingRows()
{
    using K = YVectorKernels;
    for (const int32_t type : {24, 25, 26, 27})
        for (const int32_t count : kOscillatorSizes)
            for (const auto& [level, name] : kLevels)
            {
                if (!RegistersLevel(level))
                    continue;
                benchmark::RegisterBenchmark(
                    RowName("Oscillator/ShapeType" + std::to_string(type) + "Chunking", name, count).c_str(),
                    [=, level = level](benchmark::State& state)
                    {
                        OscillatorFixture f;
                        std::vector<float> second(f.out.size());
                        const auto render = [&] {
                            EntryOf(type)->BodyForLevel(level)(f.Ref(), f.out.data(), f.phase.data(),
                                                               f.control.data(), 0, count, false);
                        };
                        const auto reads = [&] {
                            const auto read = K::WavetableReadLinear.BodyForLevel(level);
                            read(f.Ref(), f.out.data(), f.phase.data(), count);
                            read(f.Ref(), second.data(), f.control.data(), count);
                        };
                        Measure(state, count, 8, render);
                        state.counters["vs_two_reads"] =
                            NanosecondsPerSample(count, render) / NanosecondsPerSample(count, reads);
                    });
            }
}

const bool registered = [] {
    RegisterValueShapeRows();
    RegisterChunkingRows();
    return true;
}();

} // namespace
} // namespace value_shape_kernels_bench
} // namespace corvale::bench
