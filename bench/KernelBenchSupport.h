#pragma once

// Shared pieces of the signal benchmarks: noise inputs, the instruction-set levels whose rows are
// registered, and the rows of the vector-kernel benchmarks (time per sample of the scalar loop, of
// the SSE2, AVX2 and AVX-512 bodies and of the dispatched one at 64, 512 and 8,192 samples, with the
// bytes each row moves per second).
#include "core/threads/YProcessorInfo.h"
#include "platform/signalkit/SignalKit.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <utility>

namespace corvale::bench
{

inline constexpr int32_t kKernelBenchSizes[] = {64, 512, 8192};

// The processor's instruction-set level, and the level the rows run at: the processor's, or a
// lower one that the environment variable CORVALE_BENCH_LEVEL gives (2 for SSE2, 8 for AVX2: a run
// as on a processor without the levels above), which the product's kernels then bind as well.
struct RowLevels
{
    int32_t detected = 0;
    int32_t run = 0;
};

inline const RowLevels& Levels()
{
    static const RowLevels levels = [] {
        RowLevels result;
        result.detected = GetInstructionSetLevel();
        result.run = result.detected;
        const char* limit = std::getenv("CORVALE_BENCH_LEVEL");
        if (limit != nullptr && *limit != '\0')
        {
            char* end = nullptr;
            const long value = std::strtol(limit, &end, 10);
            if (*end == '\0' && value >= kInstructionSetSSE2 && value < result.detected)
            {
                result.run = int32_t(value);
                SetInstructionSetLevelForTesting(result.run);
            }
        }
        return result;
    }();
    return levels;
}

inline int32_t MachineLevel()
{
    return Levels().run;
}

// The levels of the bodies the rows measure, by name.
inline const char* LevelName(int32_t level)
{
    return level >= kInstructionSetAVX512 ? "AVX512" : level >= kInstructionSetAVX2 ? "AVX2" : "SSE2";
}

// The levels whose rows were left out, for the run's note.
inline std::set<int32_t>& LeftOutLevels()
{
    static std::set<int32_t> levels;
    return levels;
}

// Whether the rows of a level are registered: not when the processor lacks it (they could only
// report an error), which the run's note then says once (LeftOutLevelsNote).
inline bool RegistersLevel(int32_t level)
{
    if (MachineLevel() >= level)
        return true;
    LeftOutLevels().insert(level);
    return false;
}

// "Left out: the rows of the AVX512 bodies (...)", or nothing when every level's rows run.
inline std::string LeftOutLevelsNote()
{
    if (LeftOutLevels().empty())
        return {};
    std::string names;
    for (const int32_t level : LeftOutLevels())
        names.append(names.empty() ? "" : " and ").append(LevelName(level));
    const int32_t run = MachineLevel();
    const int32_t needed = *LeftOutLevels().begin();
    std::string why = run < Levels().detected ? "CORVALE_BENCH_LEVEL limits the run to level " : "this processor's level is ";
    why.append(std::to_string(run)).append(" (").append(LevelName(run)).append(")");
    return "Left out: the rows of the " + names + " bodies, which need level " + std::to_string(needed) +
           " or more: " + why + "\n";
}

// Fills count values with uniform noise in [-amplitude, amplitude]. The generator is passed in so
// that several buffers can draw from one seeded sequence.
template <class T>
void FillNoise(std::mt19937& generator, T* values, size_t count, float amplitude = 1.0f)
{
    std::uniform_real_distribution<float> distribution(-amplitude, amplitude);
    for (size_t i = 0; i < count; ++i)
        values[i] = static_cast<T>(distribution(generator));
}

// Nanoseconds per sample of call(), which handles count samples, timed outside the benchmark loop.
inline double NanosecondsPerSample(int32_t count, const std::function<void()>& call)
{
    using Clock = std::chrono::steady_clock;
    for (int32_t i = 0; i < 100; ++i)
        call();
    int64_t calls = 0;
    const auto start = Clock::now();
    auto now = start;
    while (now - start < std::chrono::milliseconds(20))
    {
        for (int32_t i = 0; i < 64; ++i)
            call();
        calls += 64;
        now = Clock::now();
    }
    return std::chrono::duration<double, std::nano>(now - start).count() / (static_cast<double>(calls) * count);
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

// Registers the rows of one kernel: the scalar loop, the SSE2, AVX2 and AVX-512 bodies (a level
// the processor lacks has no rows), and "Dispatched", the body the product binds on this
// processor. scalar(count) runs the plain loop; body(level, count) runs the body of that level.
template <class Scalar, class Body>
void RegisterKernel(const std::string& kernel, int32_t bytesPerSample, Scalar scalar, Body body)
{
    for (int32_t count : kKernelBenchSizes)
    {
        benchmark::RegisterBenchmark(RowName(kernel, "Scalar", count).c_str(), [=](benchmark::State& state) {
            Measure(state, count, bytesPerSample, [&] { scalar(count); });
        });
        for (const auto& entry :
             {std::pair{kInstructionSetSSE2, "SSE2"}, std::pair{kInstructionSetAVX2, "AVX2"},
              std::pair{kInstructionSetAVX512, "AVX512"}})
        {
            const auto level = entry.first; // copies: lambdas below capture them
            const auto name = entry.second;
            if (!RegistersLevel(level))
                continue;
            benchmark::RegisterBenchmark(RowName(kernel, name, count).c_str(), [=](benchmark::State& state) {
                Measure(state, count, bytesPerSample, [&] { body(level, count); });
            });
        }
        benchmark::RegisterBenchmark(RowName(kernel, "Dispatched", count).c_str(), [=](benchmark::State& state) {
            const int32_t level = MachineLevel();
            Measure(state, count, bytesPerSample, [&] { body(level, count); });
        });
    }
}

} // namespace corvale::bench
