// Speed of the biquad cascades: nanoseconds per sample and section of a ten-section cascade
// over blocks of 512 samples, for each runnable level, plain (every section on its own) and
// paired (fourth-order pairs in double precision), through the float and double runners; and
// one section through the float section kernel, and two sections over blocks of 64 as two calls
// and through the pair kernel. Every block filters the same noise into a
// separate output, so the timed loops never run into the output limit. Short blocks of 1 to 16
// samples (the per-call cost) run the dispatched cascade beside a plain transposed-form loop over
// the same sections, each block taking the next stretch of the noise.
#include "core/threads/YProcessorInfo.h"
#include "dsp/filters/YBiquadCascade.h"
#include "dsp/kernels/filters/YCascadeKernels.h"
#include "platform/signalkit/SignalKit.h"

#include "KernelBenchSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace corvale
{
namespace cascade_bench
{
namespace
{

constexpr int32_t kSections = 10;
constexpr int32_t kBlockSamples = 512;

struct CascadeSetup
{
    explicit CascadeSetup(bool paired)
    {
        cascade.SetCount(kSections);
        for (int32_t i = 0; i < kSections; ++i)
            cascade[i].SetFilter(kBiquadLowPass, 0.0, 18000.0, 96000.0, 0.5 + 0.3 * i);
        cascade.SetPairable(paired);
        cascade.PreparePairs();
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
    state.counters["time/sample/section"] = benchmark::Counter(
        static_cast<double>(kBlockSamples) * sections,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The reference a user would write: each section in transposed direct form II, in double, one
// sample through all sections at a time. The designs keep the feedback coefficients negated.
void PlainTransposedLoop(const YBiquadSection* sections, double (*z)[2], int32_t sectionCount, const float* input,
                         float* output, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
    {
        double v = input[i];
        for (int32_t k = 0; k < sectionCount; ++k)
        {
            const YBiquadSection& s = sections[k];
            const double y = s.b0 * v + z[k][0];
            z[k][0] = s.b1 * v + s.a1 * y + z[k][1];
            z[k][1] = s.b2 * v + s.a2 * y;
            v = y;
        }
        output[i] = static_cast<float>(v);
    }
}

constexpr int32_t kShortBlocks[] = {1, 2, 3, 4, 8, 16};

// kind: 0 the plain loop, 1 the dispatched cascade, 2 the dispatched paired cascade.
void ShortBlock(benchmark::State& state, int32_t block, int32_t kind)
{
    platform::SetFlushDenormalsToZero(true);
    CascadeSetup setup(kind == 2);
    double z[kSections][2] = {};
    int32_t position = 0;
    for (auto _ : state)
    {
        const float* in = setup.floats + position;
        float* out = setup.floatOutput + position;
        if (kind == 0)
            PlainTransposedLoop(setup.cascade.GetSections(), z, kSections, in, out, block);
        else
            YIIRCascade::ProcessFloat(setup.cascade.GetSections(), setup.states, kSections, in, out, block, true);
        position += block;
        if (position + block > kBlockSamples)
            position = 0;
        benchmark::ClobberMemory();
    }
    state.counters["time/sample/section"] =
        benchmark::Counter(static_cast<double>(block) * kSections,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void RegisterAll()
{
    for (const int32_t block : kShortBlocks)
    {
        const std::string prefix = "BiquadCascadeShortBlock/" + std::to_string(block);
        const std::pair<int32_t, const char*> kinds[] = {{0, "/plain-loop"}, {1, "/Plain"}, {2, "/Paired"}};
        for (const auto& entry : kinds)
        {
            const auto kind = entry.first; // copies: lambdas below capture them
            const auto kindName = entry.second;
            benchmark::RegisterBenchmark((prefix + kindName).c_str(),
                                         [block, kind](benchmark::State& state) { ShortBlock(state, block, kind); });
        }
    }
    const std::pair<int32_t, const char*> levels[] = {
        {kInstructionSetSSE2, "SSE2"}, {kInstructionSetAVX2, "AVX2"}, {kInstructionSetAVX512, "AVX512"}};
    for (const auto& entry : levels)
    {
        const auto level = entry.first; // copies: lambdas below capture them
        const auto levelName = entry.second;
        if (!bench::RegistersLevel(level))
            continue;
        for (bool paired : {false, true})
        {
            const std::string mode = paired ? "/Paired" : "/Plain";
            benchmark::RegisterBenchmark(
                ("BiquadCascadeFloat/" + std::string(levelName) + mode).c_str(),
                [level, paired](benchmark::State& state) {
                    platform::SetFlushDenormalsToZero(true);
                    CascadeSetup setup(paired);
                    const auto body = YIIRCascade::ProcessFloat.BodyForLevel(level);
                    for (auto _ : state)
                    {
                        body(setup.cascade.GetSections(), setup.states, kSections, setup.floats, setup.floatOutput,
                             kBlockSamples, true);
                        benchmark::ClobberMemory();
                    }
                    ReportPerSampleAndSection(state, kSections);
                });
            benchmark::RegisterBenchmark(
                ("BiquadCascadeDouble/" + std::string(levelName) + mode).c_str(),
                [level, paired](benchmark::State& state) {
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
        // Two sections over blocks of 64 (the reverb rings' link filters at the product's block):
        // two calls of the section kernel, then the pair kernel that runs them side by side.
        for (bool pair : {false, true})
        {
            benchmark::RegisterBenchmark(
                ("BiquadSectionPairFloat/" + std::string(levelName) + (pair ? "/pair" : "/two-calls")).c_str(),
                [level, pair](benchmark::State& state) {
                    platform::SetFlushDenormalsToZero(true);
                    CascadeSetup setup(false);
                    constexpr int32_t kBlock = 64;
                    const auto single = YCascadeKernels::BiquadProcessFloat.BodyForLevel(level);
                    const auto both = YCascadeKernels::BiquadProcessFloatPair.BodyForLevel(level);
                    int32_t position = 0;
                    for (auto _ : state)
                    {
                        const float* in = setup.floats + position;
                        float* first = setup.floatOutput + position;
                        float* second = setup.floatOutput + (position + kBlockSamples / 2) % kBlockSamples;
                        if (pair)
                            both(setup.cascade[0], setup.states[0], in, first, setup.cascade[1], setup.states[1],
                                 in + 1, second, kBlock);
                        else
                        {
                            single(setup.cascade[0], setup.states[0], in, first, kBlock);
                            single(setup.cascade[1], setup.states[1], in + 1, second, kBlock);
                        }
                        position = (position + kBlock) % (kBlockSamples / 2);
                        benchmark::ClobberMemory();
                    }
                    state.counters["time/sample/section"] =
                        benchmark::Counter(2.0 * kBlock, benchmark::Counter::kIsIterationInvariantRate |
                                                             benchmark::Counter::kInvert);
                });
        }
        benchmark::RegisterBenchmark(("BiquadSectionFloat/" + std::string(levelName)).c_str(),
                                     [level](benchmark::State& state) {
                                         platform::SetFlushDenormalsToZero(true);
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

const int kRegistered = (RegisterAll(), 0);

} // namespace
} // namespace cascade_bench
} // namespace corvale
