// The reverb engine's band-splitting and short-time Fourier nodes: "crossover" with 2, 8 and 32
// bands of pass-through children (96 dB/octave, stereo, 48 kHz), "crossoverlp" with 4 bands
// (blocks of 512 at 48 kHz), "spectral" and "pitch" (frames of 1,024 at 48 kHz), at blocks of 64
// and 256 samples, mean and worst time per block over 2,000 blocks, beside memcpy of the same
// stereo block. The linear-phase node's worst block is the one that runs its FFT block
// convolution; the Fourier nodes' worst blocks are those that complete a frame.
#include "KernelBenchSupport.h"

#include "reverb/parser/YAlgorithmParser.h"
#include "reverb/nodes/YNodeValues.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace crossover_node_bench
{

using namespace corvale;

namespace
{

uint64_t BenchClock()
{
    return 1;
}

std::string CrossoverText(const char* head, int32_t bands)
{
    std::string text = std::string(head) + "[s";
    for (int32_t b = 1; b < bands; ++b)
        text += ";s";
    return text + "]";
}

void NodeBlockRow(benchmark::State& state, const std::string& text, int32_t count)
{
    constexpr int32_t kChannels = 2;
    YNodeSettings settings;
    settings.sampleRate = 48000.0;
    settings.channelCount = kChannels;
    std::unique_ptr<YAlgorithmNode> root = ParseAlgorithm(YString(text.c_str()), 4);
    std::vector<YNodeValues> values;
    for (int32_t c = 0; c < kChannels; ++c)
        values.emplace_back(&BenchClock);
    for (int32_t c = 0; c < kChannels; ++c)
    {
        YNodeValues::Refresh(values[c], root.get(), settings, 1024 * c, c > 0 ? &values[c - 1] : nullptr);
        root->AssignValues(c, values[c]);
    }
    std::mt19937 generator(5);
    std::vector<float> input(static_cast<size_t>(count) * kChannels);
    std::vector<float> output(input.size());
    bench::FillNoise(generator, input.data(), input.size());
    const float* ins[] = {input.data(), input.data() + count};
    float* outs[] = {output.data(), output.data() + count};
    auto block = [&] { root->ProcessChannels(ins, outs, count, kChannels); };
    for (auto _ : state)
    {
        block();
        benchmark::DoNotOptimize(output.data());
    }
    constexpr int32_t kBlocks = 2000;
    double total = 0.0;
    double worst = 0.0;
    for (int32_t i = 0; i < kBlocks; ++i)
    {
        const auto start = std::chrono::steady_clock::now();
        block();
        const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        total += us;
        worst = std::max(worst, us);
    }
    auto copy = [&] {
        std::memcpy(output.data(), input.data(), input.size() * sizeof(float));
        benchmark::DoNotOptimize(output.data());
    };
    state.counters["mean_us"] = total / kBlocks;
    state.counters["worst_us"] = worst;
    state.counters["x_memcpy"] = bench::NanosecondsPerSample(count, block) / bench::NanosecondsPerSample(count, copy);
    state.SetItemsProcessed(state.iterations() * count);
}

const bool registered = [] {
    for (const int32_t bands : {2, 8, 32})
    {
        for (const int32_t count : {64, 256})
        {
            benchmark::RegisterBenchmark(("crossover/" + std::to_string(bands) + "bands/" + std::to_string(count)).c_str(),
                                         [bands, count](benchmark::State& state) {
                                             NodeBlockRow(state, CrossoverText("crossover(96)", bands), count);
                                         });
        }
    }
    for (const int32_t count : {64, 256})
    {
        benchmark::RegisterBenchmark(("crossoverlp/4bands/" + std::to_string(count)).c_str(),
                                     [count](benchmark::State& state) {
                                         NodeBlockRow(state, CrossoverText("crossoverlp(96;512)", 4), count);
                                     });
    }
    for (const char* text : {"spectral", "pitch"})
    {
        for (const int32_t count : {64, 256})
        {
            benchmark::RegisterBenchmark((std::string(text) + "/1024/" + std::to_string(count)).c_str(),
                                         [text, count](benchmark::State& state) {
                                             NodeBlockRow(state, std::string(text) + "(1024)", count);
                                         });
        }
    }
    return true;
}();

} // namespace

} // namespace crossover_node_bench
