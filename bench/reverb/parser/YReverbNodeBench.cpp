// The reverb engine's delay-line nodes: time per sample of "delay", "comb", "combn" and
// "allpass" at blocks of 64, 256 and 1,024 samples, each row also giving its ratio to memcpy of
// the same block and to a plain sample-by-sample loop of the same recursion; a typical late
// generator ("parallel[8comb];4allpass", stereo, 48 kHz) as a share of real time; and the set-up
// costs: refreshing and assigning the values of a 4,096-node tree, and stretching 1 s and 60 s
// split delay lines. The networks: "reverb" and "reverbd" with 1, 4 and 16 blocks and an
// eight-line "circularcomb", time per sample at blocks of 256, against memcpy and a plain
// sample-by-sample loop of the same network. The hall, per block of 64 and 256 samples over 60 s
// of stereo noise: mean and worst time, their ratio, and where the worst block starts within the
// reverb network's shortest line (a burst tied to the line period shows as a fixed position).
#include "KernelBenchSupport.h"

#include "reverb/parser/YAlgorithmParser.h"
#include "reverb/nodes/YNodeValues.h"
#include "reverb/parser/YReverbNode.h"
#include "reverb/nodes/YSerialNode.h"
#include "reverb/feedback/YSplitDelayLine.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace reverb_node_bench
{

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
    BenchTree(const char* text, int32_t channels, int32_t blockCount = 4) : settings(BenchSettings(channels))
    {
        settings.blockCount = blockCount;
        root = ParseAlgorithm(YString(text), blockCount);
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
    const double nodeTime = bench::NanosecondsPerSample(count, node);
    state.counters["x_memcpy"] = nodeTime / bench::NanosecondsPerSample(count, copy);
    state.counters["x_scalar"] = nodeTime / bench::NanosecondsPerSample(count, scalar);
}

// The plain loops of the networks: lines of prime lengths around 1,500 samples, read and
// written one sample at a time.
struct ScalarNetwork
{
    explicit ScalarNetwork(int32_t lineCount)
    {
        for (int32_t i = 0; i < lineCount; ++i)
            lines.emplace_back(static_cast<size_t>(1499 + 34 * i), 0.0f);
        positions.assign(static_cast<size_t>(lineCount), 0);
    }
    float Read(size_t line) const { return lines[line][positions[line]]; }
    void Write(size_t line, float value)
    {
        lines[line][positions[line]] = value;
        positions[line] = positions[line] + 1 == lines[line].size() ? 0 : positions[line] + 1;
    }
    // Blocks of four lines with the two-entry matrix, block j + 1 feeding block j.
    void Reverb(const float* x, float* y, int32_t n)
    {
        const size_t blocks = lines.size() / 4;
        std::vector<float> v(lines.size());
        for (int32_t t = 0; t < n; ++t)
        {
            float sum = 0.0f;
            for (size_t j = 0; j < blocks; ++j)
            {
                float a[4];
                for (size_t k = 0; k < 4; ++k)
                {
                    const float w = Read(4 * j + k);
                    sum += w * 0.5f;
                    a[k] = w * 0.65f;
                }
                v[4 * j] = a[1] + a[2] + 0.5f * x[t];
                v[4 * j + 1] = -a[3] - a[0] + 0.5f * x[t];
                v[4 * j + 2] = -a[3] + a[0] + 0.5f * x[t];
                v[4 * j + 3] = a[1] - a[2] + 0.5f * x[t];
            }
            for (size_t j = 0; j < blocks; ++j)
                for (size_t k = 0; k < 4; ++k)
                    Write(4 * j + k, v[4 * ((j + 1) % blocks) + k]);
            y[t] = sum;
        }
    }
    // A ring: each line's feedback plus input adds to the output and enters the next line.
    void Ring(const float* x, float* y, int32_t n)
    {
        const size_t count = lines.size();
        for (int32_t t = 0; t < n; ++t)
        {
            float sum = 0.0f;
            float link = 0.0f;
            for (size_t i = 0; i < count; ++i)
            {
                const float m = Read(i) * 0.9f + x[t] * 0.35f;
                if (i > 0)
                    Write(i, link);
                sum += m * 0.15f;
                link = m;
            }
            Write(0, link);
            y[t] = sum;
        }
    }
    std::vector<std::vector<float>> lines;
    std::vector<size_t> positions;
};

void NetworkRow(benchmark::State& state, const char* text, int32_t blockCount, int32_t lineCount, bool ring)
{
    constexpr int32_t kCount = 256;
    BenchTree tree(text, 1, blockCount);
    // Delays from the upper nine tenths of the prime table, as a hall's lines: a shortest line of
    // a few samples would time the chunk overhead instead of the network.
    tree.settings.delayRangeStart = 0.1;
    tree.Assign();
    std::mt19937 generator(5);
    std::vector<float> input(kCount);
    std::vector<float> output(kCount);
    bench::FillNoise(generator, input.data(), input.size(), 0.1f);
    auto node = [&] { tree.root->ProcessChannel(0, input.data(), output.data(), kCount); };
    bench::Measure(state, kCount, 8, node);

    ScalarNetwork network(lineCount);
    auto scalar = [&] {
        if (ring)
            network.Ring(input.data(), output.data(), kCount);
        else
            network.Reverb(input.data(), output.data(), kCount);
        benchmark::DoNotOptimize(output.data());
    };
    auto copy = [&] {
        std::memcpy(output.data(), input.data(), kCount * sizeof(float));
        benchmark::DoNotOptimize(output.data());
    };
    const double nodeTime = bench::NanosecondsPerSample(kCount, node);
    state.counters["x_memcpy"] = nodeTime / bench::NanosecondsPerSample(kCount, copy);
    state.counters["x_scalar"] = nodeTime / bench::NanosecondsPerSample(kCount, scalar);
}

// The first reverb network of a tree, depth first.
const YReverbNetworkNode* FindNetwork(YAlgorithmNode* node)
{
    if (auto* network = dynamic_cast<YReverbNetworkNode*>(node))
        return network;
    if (auto* container = dynamic_cast<YSerialNode*>(node))
    {
        for (int32_t i = 0; i < container->GetChildCount(); ++i)
        {
            if (const YReverbNetworkNode* found = FindNetwork(container->GetChild(i)))
                return found;
        }
    }
    return nullptr;
}

// The hall tree with its late generator's settings: eight blocks, 3 s decay, both shelves.
std::unique_ptr<BenchTree> MakeHall()
{
    auto tree = std::make_unique<BenchTree>("4allpass;parallel[reverbpd[8vibrato(0.5)];fdn(16)];filterl;filterh", 2, 8);
    YNodeSettings& s = tree->settings;
    s.decayTimeSeconds = 3.0;
    s.lowShelfOn = true;
    s.lowShelfFrequency = 250.0;
    s.lowShelfQ = 0.7;
    s.lowShelfGainDb = -3.0;
    s.highShelfOn = true;
    s.highShelfFrequency = 4000.0;
    s.highShelfQ = 0.7;
    s.highShelfGainDb = -6.0;
    tree->Assign();
    return tree;
}

// 60 s of stereo noise through fresh hall trees in blocks of blockSize, each block timed. A block's
// time is the least of three passes over the same input, so that a preemption of this shared
// machine, which strikes one pass, does not pass for a burst of the tree, which recurs in every
// pass; worst_raw_us keeps the worst single time.
void HallBlocks(benchmark::State& state, int32_t blockSize)
{
    constexpr int32_t kSeconds = 60;
    constexpr int32_t kPasses = 3;
    const int32_t total = kSeconds * static_cast<int32_t>(kSampleRate);
    const int32_t blocks = total / blockSize;
    int32_t shortest = 1 << 30;
    {
        auto tree = MakeHall();
        const YReverbNetworkNode* network = FindNetwork(tree->root.get());
        if (!network)
        {
            state.SkipWithError("the hall has no reverb network");
            return;
        }
        for (int32_t j = 0; j < network->GetBlockCount(); ++j)
            for (int32_t k = 0; k < 4; ++k)
                shortest = std::min(shortest, network->GetBlock(j)->GetLineLength(0, k));
    }

    std::mt19937 generator(11);
    std::vector<float> noiseLeft(static_cast<size_t>(total)), noiseRight(static_cast<size_t>(total));
    bench::FillNoise(generator, noiseLeft.data(), noiseLeft.size(), 0.1f);
    bench::FillNoise(generator, noiseRight.data(), noiseRight.size(), 0.1f);
    std::vector<float> left(static_cast<size_t>(blockSize)), right(static_cast<size_t>(blockSize));
    std::vector<double> times(static_cast<size_t>(blocks), 1e300);
    double worstRaw = 0.0;
    platform::SetFlushDenormalsToZero(true);
    using Clock = std::chrono::steady_clock;
    for (auto _ : state)
    {
        for (int32_t pass = 0; pass < kPasses; ++pass)
        {
            auto tree = MakeHall();
            for (int32_t block = 0; block < blocks; ++block)
            {
                const size_t offset = static_cast<size_t>(block) * blockSize;
                std::memcpy(left.data(), noiseLeft.data() + offset, blockSize * sizeof(float));
                std::memcpy(right.data(), noiseRight.data() + offset, blockSize * sizeof(float));
                float* channels[2] = {left.data(), right.data()};
                const auto start = Clock::now();
                if (tree->root->NeedsJointChannels())
                    tree->root->ProcessChannels(channels, channels, blockSize, 2);
                else
                {
                    tree->root->ProcessChannel(0, channels[0], channels[0], blockSize);
                    tree->root->ProcessChannel(1, channels[1], channels[1], blockSize);
                }
                const double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
                benchmark::DoNotOptimize(left.data());
                times[static_cast<size_t>(block)] = std::min(times[static_cast<size_t>(block)], ns);
                worstRaw = std::max(worstRaw, ns);
            }
        }
    }
    double sum = 0.0;
    double worst = 0.0;
    int64_t worstPosition = 0;
    for (int32_t block = 0; block < blocks; ++block)
    {
        const double ns = times[static_cast<size_t>(block)];
        sum += ns;
        if (ns > worst)
        {
            worst = ns;
            worstPosition = static_cast<int64_t>(block) * blockSize;
        }
    }
    const double mean = sum / blocks;
    state.counters["mean_us"] = mean * 1e-3;
    state.counters["worst_us"] = worst * 1e-3;
    state.counters["worst/mean"] = worst / mean;
    state.counters["worst_pos%line"] = static_cast<double>(worstPosition % shortest);
    state.counters["shortest_line"] = shortest;
    state.counters["worst_raw_us"] = worstRaw * 1e-3;
    state.counters["realtime%"] = 100.0 * mean * 1e-9 / (blockSize / kSampleRate);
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
    for (const char* text : {"reverb", "reverbd"})
    {
        for (int32_t blocks : {1, 4, 16})
        {
            const std::string name = std::string("ReverbNetwork/") + text + "/blocks:" + std::to_string(blocks) + "/256";
            benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& state) {
                NetworkRow(state, text, blocks, 4 * blocks, false);
            });
        }
    }
    benchmark::RegisterBenchmark("ReverbNetwork/circularcomb/lines:8/256", [](benchmark::State& state) {
        NetworkRow(state, "circularcomb[16s]", 4, 8, true);
    });
    for (int32_t blockSize : {64, 256})
    {
        const std::string name = "ReverbNetwork/hall/60s/" + std::to_string(blockSize);
        benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& state) { HallBlocks(state, blockSize); })
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("ReverbNode/parallel[8comb];4allpass/stereo48k", GeneratorRealTime);
    benchmark::RegisterBenchmark("ReverbNode/RefreshAssign4096Nodes", RefreshLargeTree);
    benchmark::RegisterBenchmark("ReverbNode/StretchSplitLine/1s", [](benchmark::State& s) { StretchLine(s, 1.0); });
    benchmark::RegisterBenchmark("ReverbNode/StretchSplitLine/60s",
                                 [](benchmark::State& s) { StretchLine(s, 60.0); });
    return true;
}();

} // namespace

} // namespace reverb_node_bench
