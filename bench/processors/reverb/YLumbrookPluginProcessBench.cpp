// The reverb processor's block process at 48 kHz stereo in blocks of 64, 256 and 1,024 samples:
// time per sample, the share of one core it takes to keep up with real time, and the 99th
// percentile and worst block, at the default state and at a heavy one (four early generators of
// 64 taps in four structures, six late generators with their default algorithms, both equalizers
// with five bands each and the dynamics section with its gate, compressor and look-ahead).
// STK's NRev and FreeVerb run on the same blocks as yardsticks: rows of their own with the same
// counters, and in each reverb row "vs_nrev" and "vs_freeverb", the reverb's time per sample over
// the yardstick's, measured in the same run.
#include "KernelBenchSupport.h"

#include "processors/reverb/YLumbrookPlugin.h"

#include <benchmark/benchmark.h>
#include <stk/FreeVerb.h>
#include <stk/NRev.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <vector>

namespace lumbrook_plugin_process_bench
{

using namespace corvale;

namespace
{

constexpr double kRate = 48000.0;

template <typename Parameter>
void Set(Parameter& parameter, double value)
{
    parameter.property.Write(value);
    parameter.SyncAppliedValue();
}

// Five peaking bands spread over the range, alternately raising and lowering by 6 dB.
void SpreadBands(YReverbIntegratedEqualizer& equalizer)
{
    equalizer.bandCount = 5;
    equalizer.SetBandCount(false);
    for (int32_t b = 0; b < equalizer.bands.Count(); ++b)
    {
        YEqualizerBand& band = *equalizer.bands[b];
        band.Enabled = true;
        band.type = kDynamicPeak;
        band.X = 2.0 + 0.45 * b;
        band.Y = b % 2 == 0 ? 6.0 : -6.0;
        band.Dynamics.Depth = 0.0;
        band.SyncApplied();
    }
    equalizer.needsUpdate = true;
}

std::unique_ptr<YLumbrookPlugin> MakeReverb(bool heavy)
{
    const YPluginCreateInfo record{nullptr, YString("Lumbrook bench"), YString("Reverb")};
    std::unique_ptr<YLumbrookPlugin> reverb(static_cast<YLumbrookPlugin*>(YLumbrookPlugin::Create(record)));
    reverb->Initialize();
    reverb->SetHostSampleRate(kRate);
    reverb->SetHostMaxBlockSize(1024);
    if (heavy)
    {
        for (int32_t g = 0; g < YLumbrookPlugin::kEarlyGeneratorCount; ++g)
        {
            YReverbEarlyGenerator& early = reverb->earlyGenerators[g];
            early.early.Write(true);
            early.mode.property.Write(g + 1);
            Set(early.complexity, 64.0);
        }
        for (YReverbLateGenerator& late : reverb->lateGenerators)
            late.lateSwitch.Write(true);
        // The first equalizer on the input, the mid/side one on the reverb.
        for (int32_t i = 0; i < 2; ++i)
        {
            YReverbEqualizer& stage = reverb->equalizers[i];
            SpreadBands(stage.equalizer);
            stage.enabled.Write(true);
            stage.location.property.Write(i == 0 ? 0 : 2);
            Set(stage.equalizer.softSaturation, 0.3);
        }
        YReverbDynamics& dynamics = reverb->dynamics;
        dynamics.dynamics.Write(true);
        dynamics.gate.Write(true);
        dynamics.compressor.Write(true);
        Set(dynamics.lookAhead, 0.002);
    }
    reverb->Setup();
    reverb->SetChannelCount(2);
    reverb->SetupProcessing();
    reverb->RunDeferredSetup();
    return reverb;
}

// One of STK's reverbs on stereo blocks, sample by sample (NRev takes the mono sum).
class Yardstick
{
public:
    enum Kind
    {
        kNRev,
        kFreeVerb,
    };

    explicit Yardstick(Kind kind) : kind(kind)
    {
        stk::Stk::setSampleRate(kRate);
        stk::Stk::showWarnings(false);
        nrev = std::make_unique<stk::NRev>(2.0);
        freeVerb = std::make_unique<stk::FreeVerb>();
    }

    void Process(float* const* inputs, float* const* outputs, int32_t n)
    {
        const float* left = inputs[0];
        const float* right = inputs[1];
        if (kind == kNRev)
        {
            for (int32_t i = 0; i < n; ++i)
            {
                outputs[0][i] = float(nrev->tick(0.5 * (double(left[i]) + double(right[i]))));
                outputs[1][i] = float(nrev->lastOut(1));
            }
            return;
        }
        for (int32_t i = 0; i < n; ++i)
        {
            outputs[0][i] = float(freeVerb->tick(left[i], right[i]));
            outputs[1][i] = float(freeVerb->lastOut(1));
        }
    }

private:
    Kind kind;
    std::unique_ptr<stk::NRev> nrev;
    std::unique_ptr<stk::FreeVerb> freeVerb;
};

// Stereo noise blocks of n samples and their outputs.
struct Blocks
{
    explicit Blocks(int32_t n)
    {
        std::mt19937 random(3);
        for (int32_t c = 0; c < 2; ++c)
        {
            in[c].resize(size_t(n));
            out[c].resize(size_t(n));
            bench::FillNoise(random, in[c].data(), size_t(n), 0.25f);
            inputs[c] = in[c].data();
            outputs[c] = out[c].data();
        }
    }
    std::vector<float> in[2];
    std::vector<float> out[2];
    float* inputs[2] = {};
    float* outputs[2] = {};
};

// Runs the processor for a second of audio so that the tails are running, then times every block
// of the benchmark loop and sets the counters; answers the time per sample in nanoseconds.
template <typename Processor>
double TimeBlocks(benchmark::State& state, Processor& processor, int32_t n)
{
    Blocks blocks(n);
    for (int32_t done = 0; done < int32_t(kRate); done += n)
        processor.Process(blocks.inputs, blocks.outputs, n);
    std::vector<double> times;
    times.reserve(1 << 20);
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        processor.Process(blocks.inputs, blocks.outputs, n);
        benchmark::DoNotOptimize(blocks.out[0].data());
        benchmark::ClobberMemory();
        const auto end = std::chrono::steady_clock::now();
        if (times.size() < times.capacity())
            times.push_back(std::chrono::duration<double, std::nano>(end - start).count());
    }
    state.SetItemsProcessed(state.iterations() * n);
    if (times.empty())
        return 0.0;
    double total = 0.0;
    for (double t : times)
        total += t;
    std::sort(times.begin(), times.end());
    const double perSample = total / (double(times.size()) * n);
    state.counters["ns_per_sample"] = perSample;
    state.counters["core_percent"] = perSample * kRate * 1e-9 * 100.0;
    state.counters["p99_block_us"] = times[std::min(times.size() - 1, times.size() * 99 / 100)] * 1e-3;
    state.counters["worst_block_us"] = times.back() * 1e-3;
    return perSample;
}

// A yardstick's time per sample at block size n: the best of three runs of four seconds of audio
// (after one second to start its tail).
double MeasureYardstick(Yardstick::Kind kind, int32_t n)
{
    Yardstick yardstick(kind);
    Blocks blocks(n);
    const int32_t second = int32_t(kRate) / n;
    for (int32_t b = 0; b < second; ++b)
        yardstick.Process(blocks.inputs, blocks.outputs, n);
    double best = 0.0;
    for (int32_t run = 0; run < 3; ++run)
    {
        const auto start = std::chrono::steady_clock::now();
        for (int32_t b = 0; b < 4 * second; ++b)
        {
            yardstick.Process(blocks.inputs, blocks.outputs, n);
            benchmark::DoNotOptimize(blocks.out[0].data());
        }
        const auto end = std::chrono::steady_clock::now();
        const double perSample = std::chrono::duration<double, std::nano>(end - start).count() / (4.0 * second * n);
        best = run == 0 ? perSample : std::min(best, perSample);
    }
    return best;
}

// The reverb seen through the block operation the host's block entry calls.
struct ReverbProcessor
{
    void Process(float* const* inputs, float* const* outputs, int32_t n)
    {
        reverb->ProcessBasicPlugin(const_cast<float**>(inputs), const_cast<float**>(outputs), n);
    }
    std::unique_ptr<YLumbrookPlugin> reverb;
};

void BM_LumbrookBlock(benchmark::State& state)
{
    const auto n = static_cast<int32_t>(state.range(0));
    const bool heavy = state.range(1) != 0;
    ReverbProcessor processor{MakeReverb(heavy)};
    if (heavy && (!processor.reverb->IsDynamicsActive() || !processor.reverb->equalizers[0].enabled.IsOn() ||
                  !processor.reverb->equalizers[1].enabled.IsOn()))
    {
        state.SkipWithError("the heavy state did not switch the dynamics and equalizers on");
        return;
    }
    const double own = TimeBlocks(state, processor, n);
    processor.reverb->Shutdown();
    if (own <= 0.0)
        return;
    state.counters["vs_nrev"] = own / MeasureYardstick(Yardstick::kNRev, n);
    state.counters["vs_freeverb"] = own / MeasureYardstick(Yardstick::kFreeVerb, n);
}
BENCHMARK(BM_LumbrookBlock)->ArgsProduct({{64, 256, 1024}, {0, 1}})->ArgNames({"block", "heavy"});

void BM_LumbrookYardstickNRev(benchmark::State& state)
{
    Yardstick yardstick(Yardstick::kNRev);
    TimeBlocks(state, yardstick, static_cast<int32_t>(state.range(0)));
}
BENCHMARK(BM_LumbrookYardstickNRev)->Arg(64)->Arg(256)->Arg(1024)->ArgName("block");

void BM_LumbrookYardstickFreeVerb(benchmark::State& state)
{
    Yardstick yardstick(Yardstick::kFreeVerb);
    TimeBlocks(state, yardstick, static_cast<int32_t>(state.range(0)));
}
BENCHMARK(BM_LumbrookYardstickFreeVerb)->Arg(64)->Arg(256)->Arg(1024)->ArgName("block");

} // namespace

} // namespace lumbrook_plugin_process_bench
