// Plug-in modulators; every row's name starts with "LFO". "Process": 16 modulators of 64 links
// each over 256-sample blocks at 48 kHz (LFO, follower, triggered envelope and randomizer in
// turn), with the time of one block of all of them as a percentage of the block's period
// ("pct_of_block"). "AnalyseInput": the follower's
// analysis per sample at 1, 2 and 8 channels beside a plain scalar loop of the sum of squares
// with a one-pole follower built at the same optimisation, and beside copying the block with
// memcpy. "ProcessWithMetersShown": "Process" while every follower's and envelope's meters are
// looked at, which adds the feeding of their meters. "PitchSource": the pitch source in blocks of
// 64 at analysis sizes 4096 and 16384: the audio thread's share per block (handing the input to
// the analysis worker and reading its frequency; mean, worst and against a tenth of the block's
// period) and the worker's analysis per hop, beside FFTW's real transform of the same size run
// once per hop.
#include "../../tests/modulators/ModulatorPluginSupport.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace corvale
{
namespace lfo_bench
{
namespace
{

constexpr int32_t kBlock = 256;
// The pitch source's rows run the host block of the audio thread's budget.
constexpr int32_t kPitchBlock = 64;
using Clock = std::chrono::steady_clock;
constexpr double kRate = 48000.0;

struct Noise
{
    explicit Noise(int32_t channels, int32_t length = kBlock)
        : data(size_t(channels), std::vector<float>(size_t(length)))
    {
        std::mt19937 generator(5);
        std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
        for (auto& channel : data)
        {
            for (float& sample : channel)
                sample = noise(generator);
            pointers.push_back(channel.data());
        }
    }
    std::vector<std::vector<float>> data;
    std::vector<const float*> pointers;
};

// The blocks of the 16 modulators; with metersShown every follower's and envelope's meters are
// looked at, so the blocks also feed their level, value and history meters.
void RunModulators(benchmark::State& state, bool metersShown)
{
    test::ModulatorPlugin plugin(1, 16, 64);
    plugin.Start(kRate, kBlock, 2);
    for (int32_t i = 0; i < 16; ++i)
    {
        YAudioPlugin::YLFO& m = plugin.Modulator(i);
        m.SetMode(i % 4);
        m.envelope.triggerKind = YLFOEnvelope::kAudioTrigger;
        m.randomizer.eachTargetDifferent = true;
        m.enabled.SetNormalizedValue(1.0);
        for (int32_t t = 0; t < 64; ++t)
            plugin.Link(m, t, t % 5, 0.25, 0.5, 0.75);
        for (YLFOMeters* meters : {&m.follower.meters, &m.envelope.meters})
        {
            meters->active.store(metersShown);
            meters->historyLength = 512;
            meters->Update();
        }
    }
    Noise input(2);
    for (auto _ : state)
    {
        for (int32_t i = 0; i < 16; ++i)
            plugin.Modulator(i).Process(input.pointers.data(), kBlock, 2);
        benchmark::ClobberMemory();
    }
    const double period = double(kBlock) / kRate;
    state.counters["pct_of_block"] =
        benchmark::Counter(period / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void Process(benchmark::State& state) { RunModulators(state, false); }
BENCHMARK(Process)->Name("LFOProcess");

// The same blocks while the editor shows every modulator's meters: the cost of feeding them.
void ProcessWithMetersShown(benchmark::State& state) { RunModulators(state, true); }
BENCHMARK(ProcessWithMetersShown)->Name("LFOProcessWithMetersShown");

void AnalyseInput(benchmark::State& state)
{
    const int32_t channels = int32_t(state.range(0));
    test::ModulatorPlugin plugin(1, 1, 1);
    plugin.Start(kRate, kBlock, channels);
    YAudioPlugin::YLFO& m = plugin.Modulator();
    m.SetMode(YAudioPlugin::YLFO::kEnvelope);
    Noise input(channels);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(
            m.AnalyseInput(input.pointers.data(), kBlock, channels, false, 20.0, 20000.0, 0.7071, false));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(AnalyseInput)->Name("LFOAnalyseInput")->Arg(1)->Arg(2)->Arg(8);

void AnalyseScalar(benchmark::State& state)
{
    const int32_t channels = int32_t(state.range(0));
    Noise input(channels);
    std::vector<float> level(kBlock);
    const float scale = 1.0f / float(channels);
    const float coefficient = float(std::exp(-1.0 / (0.01 * kRate)));
    float envelope = 0.0f;
    for (auto _ : state)
    {
        for (int32_t s = 0; s < kBlock; ++s)
        {
            float sum = 0.0f;
            for (int32_t c = 0; c < channels; ++c)
                sum += input.pointers[size_t(c)][s] * input.pointers[size_t(c)][s];
            envelope = sum * scale + coefficient * (envelope - sum * scale);
            level[size_t(s)] = envelope;
        }
        benchmark::DoNotOptimize(level.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(AnalyseScalar)->Name("LFOAnalyseScalar")->Arg(1)->Arg(2)->Arg(8);

void AnalyseMemcpy(benchmark::State& state)
{
    const int32_t channels = int32_t(state.range(0));
    Noise input(channels);
    std::vector<float> copy(size_t(channels) * kBlock);
    for (auto _ : state)
    {
        for (int32_t c = 0; c < channels; ++c)
            std::memcpy(copy.data() + size_t(c) * kBlock, input.pointers[size_t(c)], sizeof(float) * kBlock);
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(AnalyseMemcpy)->Name("LFOAnalyseMemcpy")->Arg(1)->Arg(2)->Arg(8);

// The exponent whose size at 48 kHz is the argument.
int32_t ExponentOf(int32_t size)
{
    int32_t exponent = 0;
    while ((1 << exponent) < size)
        ++exponent;
    return exponent;
}

void PitchSource(benchmark::State& state)
{
    const int32_t size = int32_t(state.range(0));
    test::ModulatorPlugin plugin(1, 1, 1);
    plugin.Start(kRate, kPitchBlock, 1);
    YAudioPlugin::YLFO& m = plugin.Modulator();
    m.pitch.fftSize.property.Write(ExponentOf(size));
    m.SetMode(YAudioPlugin::YLFO::kPitch);
    m.ServeDeferredSetup();
    Noise input(1, kPitchBlock);
    double blockSeconds = 0.0;
    double worstBlockSeconds = 0.0;
    double waitSeconds = 0.0;
    int64_t blocks = 0;
    for (auto _ : state)
    {
        // The audio thread's share (hand the block over, read the frequency), then the worker's
        // analysis of it, timed apart.
        const auto start = Clock::now();
        benchmark::DoNotOptimize(m.DetectPitch(input.pointers.data(), kPitchBlock, false));
        const auto handed = Clock::now();
        m.pitch.worker.WaitUntilAnalysed();
        const double seconds = std::chrono::duration<double>(handed - start).count();
        blockSeconds += seconds;
        worstBlockSeconds = std::max(worstBlockSeconds, seconds);
        waitSeconds += std::chrono::duration<double>(Clock::now() - handed).count();
        ++blocks;
    }
    const int32_t hop = m.pitch.analyser != nullptr ? m.pitch.analyser->GetHop() : 0;
    state.SetItemsProcessed(state.iterations() * kPitchBlock);
    state.counters["hop"] = double(hop);
    if (blocks > 0)
    {
        state.counters["audio_us_per_block"] = 1e6 * blockSeconds / double(blocks);
        state.counters["audio_worst_us"] = 1e6 * worstBlockSeconds;
        // Against a tenth of a 64-sample block at 48 kHz (13.3 us).
        state.counters["audio_pct_of_tenth_block"] = 100.0 * (blockSeconds / double(blocks)) / (0.1 * kPitchBlock / kRate);
        state.counters["worker_us_per_hop"] =
            hop > 0 ? 1e6 * waitSeconds / (double(blocks) * double(kPitchBlock) / double(hop)) : 0.0;
    }
}
BENCHMARK(PitchSource)->Name("LFOPitchSource")->Arg(4096)->Arg(16384);

// FFTW's real transform of the same size once per hop of the analyser at its default accuracy.
void PitchFFTW(benchmark::State& state)
{
    const int32_t size = int32_t(state.range(0));
    const double overlap = YAudioPlugin::YLFO::AnalyserOverlap(0.8);
    const int32_t hop = std::max(int32_t(std::lround(double(size) * (1.0 - overlap))), 1);
    float* in = static_cast<float*>(fftwf_malloc(sizeof(float) * size_t(size)));
    auto* out = static_cast<fftwf_complex*>(fftwf_malloc(sizeof(fftwf_complex) * size_t(size / 2 + 1)));
    fftwf_plan plan = fftwf_plan_dft_r2c_1d(size, in, out, FFTW_ESTIMATE);
    std::mt19937 generator(5);
    std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
    for (int32_t i = 0; i < size; ++i)
        in[i] = noise(generator);
    for (auto _ : state)
    {
        fftwf_execute(plan);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * hop);
    state.counters["hop"] = double(hop);
    fftwf_destroy_plan(plan);
    fftwf_free(out);
    fftwf_free(in);
}
BENCHMARK(PitchFFTW)->Name("LFOPitchFFTW")->Arg(4096)->Arg(16384);

} // namespace
} // namespace lfo_bench
} // namespace corvale
