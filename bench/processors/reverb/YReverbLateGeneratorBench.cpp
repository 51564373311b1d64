// A late generator's deferred set-up in milliseconds, reported apart: after a Seed change (every
// channel's value lists drawn again and handed to the tree) and after an algorithm change (text
// preparation, parse and the lists for the new tree), for the default "reverb" at 48 kHz stereo.
#include "processors/reverb/YReverbLateGenerator.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace reverb_late_generator_bench
{

using namespace corvale;

namespace
{

YLateBuildInputs ReverbInputs(const char* text)
{
    YLateBuildInputs inputs;
    inputs.text = YString(YTextRef::FromBytes(text));
    inputs.complexity = 4;
    return inputs;
}

YNodeSettings StereoSettings(int32_t seed)
{
    YNodeSettings settings;
    settings.sampleRate = 48000.0;
    settings.channelCount = 2;
    settings.seed = seed;
    return settings;
}

void BM_LateGeneratorUpdateAfterSeedChange(benchmark::State& state)
{
    YReverbLateGenerator generator;
    uint64_t seed = 0x27659335;
    const YLateBuildInputs inputs = ReverbInputs("reverb");
    generator.Setup(240, seed, true, inputs, StereoSettings(1));
    int32_t next = 2;
    for (auto _ : state)
        generator.Update(true, inputs, StereoSettings(next++));
}
BENCHMARK(BM_LateGeneratorUpdateAfterSeedChange)->Unit(benchmark::kMillisecond);

void BM_LateGeneratorUpdateAfterAlgorithmChange(benchmark::State& state)
{
    YReverbLateGenerator generator;
    uint64_t seed = 0x27659335;
    const YLateBuildInputs texts[2] = {ReverbInputs("reverb"), ReverbInputs("parallel[8comb];4allpass")};
    generator.Setup(240, seed, true, texts[0], StereoSettings(1));
    int32_t which = 1;
    for (auto _ : state)
    {
        generator.Update(true, texts[which], StereoSettings(1));
        which ^= 1;
    }
}
BENCHMARK(BM_LateGeneratorUpdateAfterAlgorithmChange)->Unit(benchmark::kMillisecond);

} // namespace

} // namespace reverb_late_generator_bench
