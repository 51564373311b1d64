// Cost of the spectral blocks per hop against the hop's duration at 48 kHz, frames of 1,024 to
// 4,096 samples: the stereo three-band level splitter and the mono pitch shifter with formant
// preservation. Each iteration feeds exactly one hop, so every iteration runs one frame. The
// "realtime_%" column is the share of one core the block needs to keep up (100 = all of it;
// Google Benchmark prints it with an "s" suffix because it is an inverted rate).
#include "dsp/analysis/YSpectralSplitter.h"
#include "dsp/spectral/YSpectralPitchShifter.h"

#include "KernelBenchSupport.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace corvale
{
namespace spectral_bench
{
namespace
{

constexpr double kRate = 48000.0;

std::vector<float> Noise(int32_t count, uint32_t seed)
{
    std::mt19937 generator(seed);
    std::vector<float> signal(static_cast<size_t>(count));
    bench::FillNoise(generator, signal.data(), signal.size(), 0.5f);
    return signal;
}

// Reports the time per hop as a percentage of the hop's duration.
void ReportRealTimeShare(benchmark::State& state, int32_t hop)
{
    const double audioSeconds = static_cast<double>(state.iterations()) * hop / kRate;
    state.counters["realtime_%"] =
        benchmark::Counter(audioSeconds / 100.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["hop"] = hop;
}

void SpectralSplitterHop(benchmark::State& state)
{
    constexpr int32_t kChannels = 2;
    constexpr int32_t kBands = 3;
    YSpectralSplitterSettings settings;
    settings.channels = kChannels;
    settings.bandCount = kBands;
    settings.size = static_cast<int32_t>(state.range(0));
    settings.sampleRate = kRate;
    settings.thresholds = {-36.0, -18.0};
    settings.tilt = 3.0;
    settings.smoothingWidth = 3;
    YSpectralSplitter splitter;
    splitter.Configure(settings);
    const int32_t hop = splitter.GetHop();

    const int32_t length = hop * 64;
    std::vector<std::vector<float>> input;
    for (int32_t c = 0; c < kChannels; ++c)
        input.push_back(Noise(length, 7u + static_cast<uint32_t>(c)));
    std::vector<std::vector<float>> output(kBands * kChannels, std::vector<float>(static_cast<size_t>(hop)));
    std::vector<const float*> in(kChannels);
    std::vector<float*> out(kBands * kChannels);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = output[i].data();

    int32_t position = 0;
    for (auto _ : state)
    {
        for (int32_t c = 0; c < kChannels; ++c)
            in[static_cast<size_t>(c)] = input[static_cast<size_t>(c)].data() + position;
        splitter.Process(in.data(), out.data(), hop);
        benchmark::DoNotOptimize(output[0].data());
        position = (position + hop) % length;
    }
    ReportRealTimeShare(state, hop);
}

void SpectralPitchShifterHop(benchmark::State& state)
{
    YSpectralPitchShifter shifter;
    shifter.SetSize(static_cast<int32_t>(state.range(0)));
    shifter.SetSampleRate(kRate);
    shifter.SetPitchRatio(1.5);
    shifter.SetFormantAmount(1.0);
    const int32_t hop = shifter.GetHop();

    const int32_t length = hop * 64;
    std::vector<float> input = Noise(length, 11u);
    // A voiced-like signal: two harmonic partials over the noise, so peaks exist to be shifted.
    for (int32_t i = 0; i < length; ++i)
        input[static_cast<size_t>(i)] += static_cast<float>(0.4 * std::sin(0.0577 * i) + 0.2 * std::sin(0.1154 * i));
    std::vector<float> output(static_cast<size_t>(hop));

    int32_t position = 0;
    for (auto _ : state)
    {
        shifter.Process(input.data() + position, output.data(), hop);
        benchmark::DoNotOptimize(output.data());
        position = (position + hop) % length;
    }
    ReportRealTimeShare(state, hop);
}

BENCHMARK(SpectralSplitterHop)->Arg(1024)->Arg(2048)->Arg(4096);
BENCHMARK(SpectralPitchShifterHop)->Arg(1024)->Arg(2048)->Arg(4096);

} // namespace
} // namespace spectral_bench
} // namespace corvale
