// Cost of oversampling at 48 kHz stereo: up-sampling both channels, a plain copy standing in for
// the plug-in's processing, and down-sampling, in blocks of 512 host samples, for x2 and x4 with
// the FIR (linear-phase) and IIR filters, and the FIR filter run at the full oversampled rate in
// both directions (the path before the resampling paths). "realtime%" is the processing time as
// a percentage of the audio time the block covers.
#include "dsp/filters/YFIRFilter.h"
#include "dsp/filters/YOversampler.h"
#include "dsp/kernels/YVectorKernels.h"
#include "platform/signalkit/SignalKit.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace corvale
{
namespace oversampler_bench
{
namespace
{

constexpr double kHostRate = 48000.0;
constexpr int32_t kBlockSamples = 512;
constexpr int32_t kChannels = 2;

void ReportPerHostSample(benchmark::State& state)
{
    // Audio seconds per iteration, scaled so that the inverted rate reads as a percentage.
    state.counters["realtime%"] = benchmark::Counter(kBlockSamples / kHostRate / 100.0,
                                                     benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
    state.counters["time/host sample"] = benchmark::Counter(
        kBlockSamples, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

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
    ReportPerHostSample(state);
}

// The FIR modes as they ran before the resampling paths: the same filter run at the full
// oversampled rate in both directions (zero-stuffed up, every sample filtered down and then
// picked), the reference the resampling paths' saving is measured against.
void FullRateFIR(benchmark::State& state, int32_t factor)
{
    platform::SetFlushDenormalsToZero(true);
    YFIRFilter filter;
    filter.GetWindow().SetKaiserAttenuation(YOversampler::kWindowAttenuationDb);
    filter.DesignLowPass(0.49 * kHostRate, factor * kHostRate, YOversampler::FIRLength(kHostRate, factor), -1.0,
                         true);
    filter.PrepareConvolution();
    YFIRFilterState states[kChannels][2];
    for (auto& channel : states)
    {
        filter.PrepareState(channel[0]);
        filter.PrepareState(channel[1]);
    }
    const int32_t m = kBlockSamples * factor;
    std::vector<float> input(kBlockSamples), output(kBlockSamples), up(m), down(m);
    for (int32_t i = 0; i < kBlockSamples; ++i)
        input[i] = static_cast<float>(std::sin(0.05 * i));
    for (auto _ : state)
    {
        for (auto& channel : states)
        {
            platform::ZeroFloats(up.data(), m);
            for (int32_t i = 0; i < kBlockSamples; ++i)
                up[i * factor] = input[i] * static_cast<float>(factor);
            filter.Process(channel[0], up.data(), up.data(), m);
            platform::CopyFloats(up.data(), down.data(), m);
            filter.Process(channel[1], down.data(), down.data(), m);
            YVectorKernels::GatherStrided(output.data(), down.data(), kBlockSamples, factor);
        }
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    ReportPerHostSample(state);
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
        benchmark::RegisterBenchmark(("Oversampler48kStereo/x" + std::to_string(factor) + "/FIR-full-rate").c_str(),
                                     [factor](benchmark::State& state) { FullRateFIR(state, factor); });
    }
}

const int kRegistered = (RegisterAll(), 0);

} // namespace
} // namespace oversampler_bench
} // namespace corvale
