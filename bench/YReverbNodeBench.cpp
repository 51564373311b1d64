// The reverb engine's delay-line nodes: time per sample of "delay", "comb", "combn" and
// "allpass" at blocks of 64, 256 and 1,024 samples, each row also giving its ratio to memcpy of
// the same block and to a plain sample-by-sample loop of the same recursion; a typical late
// generator ("parallel[8comb];4allpass", stereo, 48 kHz) as a share of real time; and the set-up
// costs: refreshing and assigning the values of a 4,096-node tree, and stretching 1 s and 60 s
// split delay lines.
#include "KernelBenchSupport.h"

#include "reverb/YAlgorithmParser.h"
#include "reverb/YNodeValues.h"
#include "reverb/YSplitDelayLine.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <vector>

using namespace corvale;

namespace
{

constexpr int32_t kBlockSizes[] = {64, 256, 1024};
constexpr double kSampleRate = 48000.0;

uint64_t BenchClock()
{
    return 1;
}

YNodeSettings BenchSettings(int32_t channels)
{
    YNodeSettings settings;
    settings.sampleRate = kSampleRate;
    settings.decayTimeSeconds = 2.0;
    settings.channelCount = channels;
    settings.seed = 3;
    return settings;
}

// A parsed tree with its value sets, refreshed and assigned for every channel.
struct BenchTree
{
    BenchTree(const char* text, int32_t channels) : settings(BenchSettings(channels))
    {
        root = ParseAlgorithm(YString(text), 4);
        for (int32_t c = 0; c < channels; ++c)
            values.emplace_back(&BenchClock);
        Assign();
    }
    void Assign()
    {
        for (int32_t c = 0; c < static_cast<int32_t>(values.size()); ++c)
        {
            YNodeValues::Refresh(values[c], root.get(), settings, 1024 * c, c > 0 ? &values[c - 1] : nullptr);
            root->AssignValues(c, values[c]);
        }
    }
    YNodeSettings settings;
    std::unique_ptr<YAlgorithmNode> root;
    std::vector<YNodeValues> values;
};

// Nanoseconds per sample of call(), which handles count samples, timed outside the benchmark loop.
double NanosecondsPerSample(int32_t count, const std::function<void()>& call)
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

// The plain loop of each recursion over a ring of the same length as the node's line.
struct ScalarLoop
{
    std::vector<float> ring;
    size_t position = 0;
    float g = 0.7f;
    float o = 0.5f;

    void Delay(const float* x, float* y, int32_t n)
    {
        for (int32_t i = 0; i < n; ++i)
        {
            y[i] = ring[position];
            ring[position] = x[i];
            position = position + 1 == ring.size() ? 0 : position + 1;
        }
    }
    void Comb(const float* x, float* y, int32_t n, float childGain = 1.0f)
    {
        for (int32_t i = 0; i < n; ++i)
        {
            const float d = ring[position];
            y[i] = d * o;
            ring[position] = d * childGain * g + x[i];
            position = position + 1 == ring.size() ? 0 : position + 1;
        }
    }
    void Allpass(const float* x, float* y, int32_t n)
    {
        for (int32_t i = 0; i < n; ++i)
        {
            const float d = ring[position];
            const float h = x[i] - g * d;
            y[i] = g * h + d;
            ring[position] = h;
            position = position + 1 == ring.size() ? 0 : position + 1;
        }
    }
};

enum class Kind
{
    Delay,
    Comb,
    CombN,
    Allpass,
};

void NodeRow(benchmark::State& state, const char* text, Kind kind, int32_t count)
{
    BenchTree tree(text, 1);
    std::mt19937 generator(5);
    std::vector<float> input(static_cast<size_t>(count));
    std::vector<float> output(static_cast<size_t>(count));
    bench::FillNoise(generator, input.data(), input.size());
    auto node = [&] { tree.root->ProcessChannel(0, input.data(), output.data(), count); };
    bench::Measure(state, count, 8, node);

    ScalarLoop loop;
    loop.ring.assign(static_cast<size_t>(tree.root->GetLatency(0) > 0 ? tree.root->GetLatency(0) : 1733), 0.0f);
    auto scalar = [&] {
        switch (kind)
        {
        case Kind::Delay:
            loop.Delay(input.data(), output.data(), count);
            break;
        case Kind::Comb:
            loop.Comb(input.data(), output.data(), count);
            break;
        case Kind::CombN:
            loop.Comb(input.data(), output.data(), count, 0.5f);
            break;
        case Kind::Allpass:
            loop.Allpass(input.data(), output.data(), count);
            break;
        }
        benchmark::DoNotOptimize(output.data());
    };
    auto copy = [&] {
        std::memcpy(output.data(), input.data(), static_cast<size_t>(count) * sizeof(float));
        benchmark::DoNotOptimize(output.data());
    };
    const double nodeTime = NanosecondsPerSample(count, node);
    state.counters["x_memcpy"] = nodeTime / NanosecondsPerSample(count, copy);
    state.counters["x_scalar"] = nodeTime / NanosecondsPerSample(count, scalar);
}

void GeneratorRealTime(benchmark::State& state)
{
    constexpr int32_t kBlock = 512;
    BenchTree tree("parallel[8comb];4allpass", 2);
    std::mt19937 generator(9);
    std::vector<float> left(kBlock), right(kBlock);
    bench::FillNoise(generator, left.data(), left.size(), 0.1f);
    bench::FillNoise(generator, right.data(), right.size(), 0.1f);
    platform::SetFlushDenormalsToZero(true);
    for (auto _ : state)
    {
        tree.root->ProcessChannel(0, left.data(), left.data(), kBlock);
        tree.root->ProcessChannel(1, right.data(), right.data(), kBlock);
        benchmark::ClobberMemory();
    }
    // Audio seconds per iteration, scaled so that the inverted rate reads as a percentage of real
    // time, as in the other block benchmarks.
    state.counters["realtime%"] = benchmark::Counter(kBlock / kSampleRate / 100.0,
                                                     benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}

void RefreshLargeTree(benchmark::State& state)
{
    BenchTree tree("64[63comb]", 2);
    for (auto _ : state)
    {
        // A changed seed makes every refresh draw the lists again.
        tree.settings.seed += 1;
        tree.Assign();
    }
    state.counters["ms"] = benchmark::Counter(1e-3 * state.iterations(),
                                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void StretchLine(benchmark::State& state, double seconds)
{
    const int32_t length = static_cast<int32_t>(seconds * kSampleRate);
    YSplitDelayLine line;
    line.SetLength(length);
    bool longer = false;
    for (auto _ : state)
    {
        longer = !longer;
        line.SetLength(longer ? length + length / 100 : length);
    }
    state.counters["ms"] = benchmark::Counter(1e-3 * state.iterations(),
                                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

const bool registered = [] {
    const struct
    {
        const char* name;
        const char* text;
        Kind kind;
    } rows[] = {
        {"delay", "delay", Kind::Delay},
        {"comb", "comb", Kind::Comb},
        {"combn", "combn[levelc(0.5)]", Kind::CombN},
        {"allpass", "allpass", Kind::Allpass},
    };
    for (const auto& row : rows)
    {
        for (int32_t count : kBlockSizes)
        {
            std::string name = "ReverbNode/";
            name.append(row.name).append("/").append(std::to_string(count));
            const char* text = row.text;
            const Kind kind = row.kind;
            benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& state) {
                NodeRow(state, text, kind, count);
            });
        }
    }
    benchmark::RegisterBenchmark("ReverbNode/parallel[8comb];4allpass/stereo48k", GeneratorRealTime);
    benchmark::RegisterBenchmark("ReverbNode/RefreshAssign4096Nodes", RefreshLargeTree);
    benchmark::RegisterBenchmark("ReverbNode/StretchSplitLine/1s", [](benchmark::State& s) { StretchLine(s, 1.0); });
    benchmark::RegisterBenchmark("ReverbNode/StretchSplitLine/60s",
                                 [](benchmark::State& s) { StretchLine(s, 60.0); });
    return true;
}();

} // namespace
