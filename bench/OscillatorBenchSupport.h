#pragma once

// What the benchmarks of the oscillator kernels and of the shape renderers share: a periodic
// wavetable with phases, controls and an output, the scalar table reads the scalar loops use, and
// the registration of a kernel's rows (scalar loop, each level with its speed against the scalar
// loop and the level below, the dispatched body).
#include "core/threads/YProcessorInfo.h"

#include "KernelBenchSupport.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace corvale::bench
{

constexpr int32_t kOscillatorSizes[] = {64, 1024, 8192};

constexpr std::pair<int32_t, const char*> kLevels[] = {
    {kInstructionSetSSE2, "SSE2"}, {kInstructionSetAVX2, "AVX2"}, {kInstructionSetAVX512, "AVX512"}};

// A periodic wavetable of 8195 floats with phases, controls and an output of the largest size.
struct OscillatorFixture
{
    OscillatorFixture() : block(8195), phase(8192), control(8192), out(8192)
    {
        for (int32_t k = 0; k < 8192; ++k)
            block[k + 1] = static_cast<float>(std::sin(2.0 * M_PI * k / 8192.0) + 0.3 * std::sin(6.0 * M_PI * k / 8192.0));
        block[0] = block[8192];
        block[8193] = block[1];
        block[8194] = block[2];
        first = block.data() + 1;
        for (int32_t i = 0; i < 8192; ++i)
        {
            phase[i] = static_cast<float>(i) / 8192.0f;
            control[i] = 0.25f + 0.5f * static_cast<float>(i % 97) / 97.0f;
        }
    }
    const float* const* Ref() const { return &first; }

    std::vector<float> block;
    std::vector<float> phase;
    std::vector<float> control;
    std::vector<float> out;
    const float* first = nullptr;
};

inline float ScalarRead(const float* table, float p)
{
    const float x = p * 8192.0f;
    const int32_t n = static_cast<int32_t>(x);
    const float f = x - static_cast<float>(n);
    const float a = table[n & 8191];
    const float b = table[(n + 1) & 8191];
    return (b - a) * f + a;
}

inline float ScalarCubic(const float* table, float p)
{
    const float x = p * 8192.0f;
    const int32_t n = static_cast<int32_t>(x);
    const float f = x - static_cast<float>(n);
    const float ym1 = table[(n - 1) & 8191], y0 = table[n & 8191], y1 = table[(n + 1) & 8191],
                y2 = table[(n + 2) & 8191];
    const float c1 = 0.5f * (y1 - ym1);
    const float c2 = (2.0f * y1 + ym1) - 0.5f * (5.0f * y0 + y2);
    const float c3 = 0.5f * (3.0f * (y0 - y1) - ym1 + y2);
    return ((c3 * f + c2) * f + c1) * f + y0;
}

// Registers a kernel's rows: the scalar loop, each level with its speed against the scalar loop
// and the level below, and the dispatched body.
inline void RegisterCompared(const std::string& kernel, const int32_t* sizes, size_t sizeCount,
                      std::function<void(OscillatorFixture&, int32_t)> scalar,
                      std::function<void(OscillatorFixture&, int32_t level, int32_t)> body)
{
    for (size_t s = 0; s < sizeCount; ++s)
    {
        const int32_t count = sizes[s];
        benchmark::RegisterBenchmark(RowName(kernel, "Scalar", count).c_str(), [=](benchmark::State& state) {
            OscillatorFixture f;
            Measure(state, count, 8, [&] { scalar(f, count); });
        });
        for (size_t l = 0; l < 3; ++l)
        {
            const auto level = kLevels[l].first; // copies: the lambdas capture them
            const auto name = kLevels[l].second;
            const int32_t below = l == 0 ? -1 : kLevels[l - 1].first;
            if (!RegistersLevel(level))
                continue;
            benchmark::RegisterBenchmark(RowName(kernel, name, count).c_str(), [=](benchmark::State& state) {
                OscillatorFixture f;
                Measure(state, count, 8, [&] { body(f, level, count); });
                const double own = NanosecondsPerSample(count, [&] { body(f, level, count); });
                const double plain = NanosecondsPerSample(count, [&] { scalar(f, count); });
                state.counters["speedup_vs_scalar"] = plain / own;
                if (below >= 0)
                {
                    const double lower = NanosecondsPerSample(count, [&] { body(f, below, count); });
                    state.counters["slower_than_level_below"] = own >= lower ? 1.0 : 0.0;
                }
            });
        }
        benchmark::RegisterBenchmark(RowName(kernel, "Dispatched", count).c_str(), [=](benchmark::State& state) {
            OscillatorFixture f;
            Measure(state, count, 8, [&] { body(f, MachineLevel(), count); });
        });
    }
}

} // namespace corvale::bench
