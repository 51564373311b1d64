#pragma once

// Shared rows of the vector-kernel benchmarks: time per sample of the scalar loop and of the SSE2
// and AVX2 bodies at 64, 512 and 8,192 samples, with the bytes each row moves per second.
#include "core/YProcessorInfo.h"
#include "platform/SignalKit.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <utility>

namespace corvale::bench
{

inline constexpr int32_t kKernelBenchSizes[] = {64, 512, 8192};

inline int32_t MachineLevel()
{
    static const int32_t level = GetInstructionSetLevel();
    return level;
}

// Runs one timed row: bytesPerSample is what the operation reads and writes per sample.
template <class Call>
void Measure(benchmark::State& state, int32_t count, int32_t bytesPerSample, Call&& call)
{
    platform::SetFlushDenormalsToZero(true);
    for (auto _ : state)
    {
        call();
        benchmark::ClobberMemory();
    }
    const double samples = static_cast<double>(state.iterations()) * count;
    state.SetBytesProcessed(static_cast<int64_t>(samples * bytesPerSample));
    state.counters["time/sample"] =
        benchmark::Counter(static_cast<double>(count),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// "Kernel/Level/count", built by appending: GCC 12 warns falsely (-Wrestrict) about chains of
// string operator+ once they are inlined into static initialisers.
inline std::string RowName(const std::string& kernel, const char* level, int32_t count)
{
    std::string name;
    name.reserve(kernel.size() + 32);
    name.append(kernel).append("/").append(level).append("/").append(std::to_string(count));
    return name;
}

// Registers the rows of one kernel: the scalar loop, then the SSE2 and AVX2 bodies. scalar(count)
// runs the plain loop; body(level, count) runs the body of that level.
template <class Scalar, class Body>
void RegisterKernel(const std::string& kernel, int32_t bytesPerSample, Scalar scalar, Body body)
{
    for (int32_t count : kKernelBenchSizes)
    {
        benchmark::RegisterBenchmark(RowName(kernel, "Scalar", count).c_str(), [=](benchmark::State& state) {
            Measure(state, count, bytesPerSample, [&] { scalar(count); });
        });
        for (const auto& [level, name] :
             {std::pair{kInstructionSetSSE2, "SSE2"}, std::pair{kInstructionSetAVX2, "AVX2"}})
        {
            benchmark::RegisterBenchmark(RowName(kernel, name, count).c_str(), [=](benchmark::State& state) {
                if (MachineLevel() < level)
                {
                    state.SkipWithError("the processor lacks this level");
                    return;
                }
                Measure(state, count, bytesPerSample, [&] { body(level, count); });
            });
        }
    }
}

} // namespace corvale::bench
