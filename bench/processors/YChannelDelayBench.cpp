// The reverb's per-channel delay line: time per sample of a steady line in blocks of 64, 256 and
// 1,024 samples at lengths of 10 (sample by sample), 20 (chunks of 16) and 4,800 (chunks of 128),
// each row with its ratio to memcpy of the same block; the glide path, time per sample while
// the line glides between two lengths; and the transfer into another buffer, steady and gliding.
#include "KernelBenchSupport.h"

#include "processors/YChannelDelay.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

namespace channel_delay_bench
{

using namespace corvale;

namespace
{

void BM_ChannelDelaySteady(benchmark::State& state)
{
    const auto count = static_cast<int32_t>(state.range(0));
    const auto length = static_cast<int32_t>(state.range(1));
    std::mt19937 random(7);
    std::vector<float> input(static_cast<size_t>(count));
    bench::FillNoise(random, input.data(), static_cast<size_t>(count));
    std::vector<float> output = input;
    YChannelDelay line;
    line.SetLength(length);
    for (auto _ : state)
    {
        line.Process(output.data(), count);
        benchmark::DoNotOptimize(output.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
    auto delay = [&] {
        line.Process(output.data(), count);
        benchmark::DoNotOptimize(output.data());
    };
    auto copy = [&] {
        std::memcpy(output.data(), input.data(), static_cast<size_t>(count) * sizeof(float));
        benchmark::DoNotOptimize(output.data());
    };
    const double delayTime = bench::NanosecondsPerSample(count, delay);
    state.counters["ns_per_sample"] = delayTime;
    state.counters["x_memcpy"] = delayTime / bench::NanosecondsPerSample(count, copy);
}
BENCHMARK(BM_ChannelDelaySteady)->ArgsProduct({{64, 256, 1024}, {10, 20, 4800}});

// Every block starts a new glide between 4,800 and 2,400 samples, so the whole block runs on the
// interpolating path.
void BM_ChannelDelayGlide(benchmark::State& state)
{
    constexpr int32_t kCount = 256;
    std::mt19937 random(11);
    std::vector<float> block(kCount);
    bench::FillNoise(random, block.data(), static_cast<size_t>(kCount));
    YChannelDelay line;
    line.SetLength(4800);
    bool shorter = true;
    auto glide = [&] {
        line.SetLength(shorter ? 2400 : 4800);
        shorter = !shorter;
        line.Process(block.data(), kCount);
        benchmark::DoNotOptimize(block.data());
    };
    for (auto _ : state)
        glide();
    state.SetItemsProcessed(state.iterations() * kCount);
    state.counters["ns_per_sample"] = bench::NanosecondsPerSample(kCount, glide);
}
BENCHMARK(BM_ChannelDelayGlide);

// The transfer into another buffer (the bit-crusher's control delay): a steady line of 4,800
// samples in blocks of 64 and 256 beside memcpy of the block ("x_memcpy"), and a transfer that
// glides on every block, time per sample.
void BM_ChannelDelayTransfer(benchmark::State& state)
{
    const auto count = static_cast<int32_t>(state.range(0));
    const bool glides = state.range(1) != 0;
    std::mt19937 random(13);
    std::vector<float> input(static_cast<size_t>(count));
    bench::FillNoise(random, input.data(), static_cast<size_t>(count));
    std::vector<float> output(static_cast<size_t>(count));
    YChannelDelay line;
    line.SetLength(4800);
    bool shorter = true;
    auto transfer = [&] {
        if (glides)
        {
            line.SetLength(shorter ? 2400 : 4800);
            shorter = !shorter;
        }
        line.ProcessTo(input.data(), output.data(), count);
        benchmark::DoNotOptimize(output.data());
    };
    for (auto _ : state)
        transfer();
    state.SetItemsProcessed(state.iterations() * count);
    auto copy = [&] {
        std::memcpy(output.data(), input.data(), static_cast<size_t>(count) * sizeof(float));
        benchmark::DoNotOptimize(output.data());
    };
    const double transferTime = bench::NanosecondsPerSample(count, transfer);
    state.counters["ns_per_sample"] = transferTime;
    state.counters["x_memcpy"] = transferTime / bench::NanosecondsPerSample(count, copy);
    state.SetLabel(glides ? "glide" : "steady");
}
BENCHMARK(BM_ChannelDelayTransfer)->ArgsProduct({{64, 256}, {0, 1}});

} // namespace

} // namespace channel_delay_bench
