// Speed of the biquad cascades: nanoseconds per sample and section of a ten-section cascade
// over blocks of 512 samples, for each runnable level, plain (every section on its own) and
// paired (fourth-order pairs in double precision), through the float and double runners; and
// one section through the float section kernel. Every block filters the same noise into a
// separate output, so the timed loops never run into the output limit.
#include "core/YProcessorInfo.h"
#include "dsp/YBiquadCascade.h"
#include "dsp/kernels/YCascadeKernels.h"
#include "platform/SignalKit.h"

#include "KernelBenchSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace corvale
{
namespace
{

// Registers its rows at start-up, one family for each instruction-set level, instead of through
// the BENCHMARK macro. Each row first checks that the processor can run its level, then builds its
// own CascadeSetup, fetches the kernel body for that level and calls it repeatedly on the same
// input. The filter states carry over from block to block, while input and output stay apart. The
// time is then divided by samples and sections, which makes ten-section and single-section rows
// comparable.
constexpr int32_t kSections = 10;
constexpr int32_t kBlockSamples = 512;

struct CascadeSetup
{
    explicit CascadeSetup(bool paired)
    {
        cascade.SetCount(kSections);
        // The last argument rises from 0.5 for the first section to 3.2 for the tenth, so no two
        // sections are alike.
        for (int32_t i = 0; i < kSections; ++i)
            cascade[i].SetFilter(kBiquadLowPass, 0.0, 18000.0, 96000.0, 0.5 + 0.3 * i);
        cascade.SetPairable(paired);
        // Comes after the ten filters and the pairable flag are set, since the pairs are prepared
        // from them.
        cascade.PreparePairs();
        // The fixed seed gives every row the same noise; the doubles are exact copies of the
        // floats, so both runners filter one signal.
        std::mt19937 generator(1);
        bench::FillNoise(generator, floats, kBlockSamples);
        std::copy(floats, floats + kBlockSamples, doubles);
    }

    YBiquadCascade<kSections> cascade;
    YBiquadState states[kSections];
    alignas(32) float floats[kBlockSamples];
    alignas(32) double doubles[kBlockSamples];
    alignas(32) float floatOutput[kBlockSamples];
    alignas(32) double doubleOutput[kBlockSamples];
};

void ReportPerSampleAndSection(benchmark::State& state, int32_t sections)
{
    // The library multiplies the value by the iterations, divides by the time and inverts the
    // result. With 512 samples and 10 sections an iteration counts 5120 units, so one of 10.24
    // microseconds shows 2 ns.
    state.counters["time/sample/section"] = benchmark::Counter(
        static_cast<double>(kBlockSamples) * sections,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void RegisterAll()
{
    const std::pair<int32_t, const char*> levels[] = {
        {kInstructionSetSSE2, "SSE2"}, {kInstructionSetAVX2, "AVX2"}, {kInstructionSetAVX512, "AVX512"}};
    // Each level registers five rows: float and double, each plain and paired, and the single
    // section. Levels the machine lacks are registered too and are turned away when the row runs.
    for (const auto& [level, levelName] : levels)
    {
        for (bool paired : {false, true})
        {
            const std::string mode = paired ? "/Paired" : "/Plain";
            // The lambda captures by value because it runs long after this loop has ended and its
            // variables are gone.
            benchmark::RegisterBenchmark(
                ("BiquadCascadeFloat/" + std::string(levelName) + mode).c_str(),
                [level, paired](benchmark::State& state) {
                    // Must come before the body is called: instructions the processor lacks would
                    // end the whole run.
                    if (!bench::LevelRunnable(state, level))
                        return;
                    // Denormal numbers in decaying filter states are slow on many processors and
                    // would distort the timing.
                    platform::SetFlushDenormalsToZero(true);
                    CascadeSetup setup(paired);
                    // Fetched once outside the loop, so the choice of a level is not part of the
                    // time.
                    const auto body = YIIRCascade::ProcessFloat.BodyForLevel(level);
                    for (auto _ : state)
                    {
                        body(setup.cascade.GetSections(), setup.states, kSections, setup.floats, setup.floatOutput,
                             kBlockSamples, true);
                        // Makes the compiler treat the output as read, so the calls cannot be
                        // dropped.
                        benchmark::ClobberMemory();
                    }
                    ReportPerSampleAndSection(state, kSections);
                });
            benchmark::RegisterBenchmark(
                ("BiquadCascadeDouble/" + std::string(levelName) + mode).c_str(),
                [level, paired](benchmark::State& state) {
                    if (!bench::LevelRunnable(state, level))
                        return;
                    platform::SetFlushDenormalsToZero(true);
                    CascadeSetup setup(paired);
                    const auto body = YIIRCascade::ProcessDouble.BodyForLevel(level);
                    for (auto _ : state)
                    {
                        body(setup.cascade.GetSections(), setup.states, kSections, setup.doubles,
                             setup.doubleOutput, kBlockSamples, true);
                        benchmark::ClobberMemory();
                    }
                    ReportPerSampleAndSection(state, kSections);
                });
        }
        benchmark::RegisterBenchmark(("BiquadSectionFloat/" + std::string(levelName)).c_str(),
                                     [level](benchmark::State& state) {
                                         if (!bench::LevelRunnable(state, level))
                                             return;
                                         platform::SetFlushDenormalsToZero(true);
                                         // Only section 0 is used here, so pairing has no part in
                                         // this row.
                                         CascadeSetup setup(false);
                                         const auto body = YCascadeKernels::BiquadProcessFloat.BodyForLevel(level);
                                         for (auto _ : state)
                                         {
                                             body(setup.cascade[0], setup.states[0], setup.floats, setup.floatOutput,
                                                  kBlockSamples);
                                             benchmark::ClobberMemory();
                                         }
                                         ReportPerSampleAndSection(state, 1);
                                     });
    }
}

// Initialising this constant runs the registration before main starts the benchmarks; the comma
// operator turns the void call into a value.
const int kRegistered = (RegisterAll(), 0);

} // namespace
} // namespace corvale
