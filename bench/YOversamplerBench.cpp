// Cost of oversampling at 48 kHz stereo: up-sampling both channels, a plain copy standing in for
// the plug-in's processing, and down-sampling, in blocks of 512 host samples, for x2 and x4 with
// the FIR (linear-phase) and IIR filters. "realtime%" is the processing time as a percentage of
// the audio time the block covers.
#include "dsp/YOversampler.h"
#include "platform/SignalKit.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace corvale
{
namespace
{

constexpr double kHostRate = 48000.0;
constexpr int32_t kBlockSamples = 512;
constexpr int32_t kChannels = 2;

void Oversample(benchmark::State& state, int32_t factor, bool linearPhase)
{
    platform::SetFlushDenormalsToZero(true);
    YOversampler oversampler;
    oversampler.Setup(kHostRate, factor, linearPhase);
    YOversamplerChannel channels[kChannels];
    std::vector<float> input(kBlockSamples), output(kBlockSamples);
    for (int32_t i = 0; i < kBlockSamples; ++i)
        input[i] = static_cast<float>(std::sin(0.05 * i));
    for (YOversamplerChannel& channel : channels)
    {
        oversampler.ResetChannel(channel);
        channel.Reserve(kBlockSamples * factor);
    }
    for (auto _ : state)
    {
        for (YOversamplerChannel& channel : channels)
        {
            oversampler.Upsample(channel, input.data(), kBlockSamples);
            platform::CopyFloats(channel.GetInput(), channel.GetOutput(), kBlockSamples * factor);
            oversampler.Downsample(channel, output.data(), kBlockSamples, false);
        }
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    // Audio seconds per iteration, scaled so that the inverted rate reads as a percentage.
    state.counters["realtime%"] = benchmark::Counter(kBlockSamples / kHostRate / 100.0,
                                                     benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
    state.counters["time/host sample"] = benchmark::Counter(
        kBlockSamples, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void RegisterAll()
{
    for (int32_t factor : {2, 4})
    {
        for (bool linearPhase : {true, false})
        {
            const std::string name =
                "Oversampler48kStereo/x" + std::to_string(factor) + (linearPhase ? "/FIR" : "/IIR");
            benchmark::RegisterBenchmark(name.c_str(), [factor, linearPhase](benchmark::State& state) {
                Oversample(state, factor, linearPhase);
            });
        }
    }
}

const int kRegistered = (RegisterAll(), 0);

} // namespace
} // namespace corvale
