// Cost of the dynamics processor at 48 kHz stereo in blocks of 256 samples: a 4:1 compressor
// with linked and independent channels, linear, logarithmic and custom attack and release laws,
// the side chain off or filtering the key (K-weighting and six equalizer bands), beside a plain scalar compressor loop (square, one-pole follower, dB curve) as the
// yardstick; automatic gain compensation around a block; and the signal merger's frequency shift
// (all-pass network) and windowed product at depth 1 (a 218-sample window) beside its plain mix
// and a plain product loop. "realtime%" is the processing time
// as a percentage of the audio time the block covers.
#include "dsp/dynamics/YAGC.h"
#include "dsp/dynamics/YDynamicsCurve.h"
#include "dsp/delay/YSignalMerger.h"
#include "eq/YDynamicsProcessor.h"
#include "platform/signalkit/SignalKit.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace corvale
{
namespace dynamics_bench
{
namespace
{

constexpr double kRate = 48000.0;
constexpr int32_t kBlockSamples = 256;
// The buffer tables below list exactly two pointers by hand, left and right, so raising this count
// alone would leave null entries in them.
constexpr int32_t kChannels = 2;

void SetRealtimeCounter(benchmark::State& state)
{
    // The rate flag multiplies this value by the iteration count and divides it by the measured
    // time, and kInvert then flips the result, which leaves seconds per block over 256 / 48000 /
    // 100 = 5.33e-5. A block that takes 53.3 microseconds thus reads 1, one percent of its 5.33 ms
    // of audio.
    state.counters["realtime%"] = benchmark::Counter(kBlockSamples / kRate / 100.0,
                                                     benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}

std::vector<float> Signal(double frequency)
{
    std::vector<float> samples(kBlockSamples);
    // The phase starts at zero and the callers feed the same block again on each iteration. 440 Hz
    // makes 2.35 cycles in 256 samples, so state carried between blocks meets a jump at each seam,
    // not an endless sine.
    for (int32_t i = 0; i < kBlockSamples; ++i)
        samples[i] = static_cast<float>(0.8 * std::sin(2.0 * M_PI * frequency * i / kRate));
    return samples;
}

// Law pairs: linear ("Fast" attack, "Slow" release), logarithmic ("Slowest", "Fast"), custom.
void Processor(benchmark::State& state, bool linked, int32_t attackMode, int32_t releaseMode, bool sideChainOn)
{
    // Decaying recursive state can sink into denormal numbers, which many CPUs handle far more
    // slowly, so the mode is set before anything is timed.
    platform::SetFlushDenormalsToZero(true);
    YDynamicsSettings settings;
    settings.Reset();
    settings.sampleRate = kRate;
    settings.attackMode = attackMode;
    settings.releaseMode = releaseMode;
    settings.releaseSeconds = 0.1;
    settings.levelMapping = 2;
    YDynamicsStage stage;
    // Read as a linear amplitude, 0.1 is -20 dB, which with the ratio of 4 gives the same
    // threshold and slope that ScalarCompressor writes out in decibels.
    stage.threshold = 0.1;
    stage.ratio = 4.0;
    // The curve is part of the settings, so it is built after Reset and before Setup receives
    // them.
    BuildDynamicsCurve(&stage, 1, nullptr, settings.firstCurve, 0.0, true);
    YDynamicsProcessor processor;
    processor.InitSideChain(nullptr);
    if (sideChainOn)
    {
        // This dereference relies on the InitSideChain call above, which runs even when the side
        // chain stays unfiltered.
        YSideChain& sideChain = *processor.sideChain;
        sideChain.bs1770Prefiltering = true;
        sideChain.equalizerEnabled = true;
        for (YEqualizerBand* band : sideChain.equalizer.bands.Bands)
        {
            band->Enabled = true;
            band->Y = 4.0;
            band->SyncApplied();
        }
    }
    processor.SetSideChainSampleRate(kRate);
    processor.channelLink = linked ? 1.0 : 0.0;
    // Must cover the sample count given to Process in the timed loop; both use kBlockSamples.
    processor.maximumBlock = kBlockSamples;
    processor.Setup(settings);
    YDynamicsChannelArray channels;
    channels.SetCount(kChannels);
    for (YDynamicsChannel& channel : channels)
    {
        // The channel state is prepared once, after Setup and outside the timed loop, so followers
        // and filters run on from block to block.
        processor.ResetChannelState(channel);
        processor.InitChannelState(channel);
    }
    const std::vector<float> left = Signal(440.0);
    const std::vector<float> right = Signal(660.0);
    std::vector<float> outLeft(kBlockSamples), outRight(kBlockSamples);
    const float* inputs[kChannels] = {left.data(), right.data()};
    float* outputs[kChannels] = {outLeft.data(), outRight.data()};
    for (auto _ : state)
    {
        // Input and output buffers are separate, so each iteration compresses the same source and
        // not its own previous result.
        processor.Process(const_cast<float* const*>(inputs), outputs, nullptr, kBlockSamples, kChannels,
                          channels.Data(), false);
        benchmark::DoNotOptimize(outLeft.data());
        benchmark::ClobberMemory();
    }
    SetRealtimeCounter(state);
}

// The yardstick: per channel, square, one-pole attack/release follower on the power, dB curve
// with a 4:1 slope above -20 dB, gain applied.
void ScalarCompressor(benchmark::State& state)
{
    const std::vector<float> left = Signal(440.0);
    const std::vector<float> right = Signal(660.0);
    std::vector<float> outLeft(kBlockSamples), outRight(kBlockSamples);
    const float* inputs[kChannels] = {left.data(), right.data()};
    float* outputs[kChannels] = {outLeft.data(), outRight.data()};
    // One-pole coefficients for time constants of 1 ms and 100 ms: exp(-1/48) = 0.9794 and
    // exp(-1/4800) = 0.9998. The nearer to 1, the slower the follower.
    const double attack = std::exp(-1.0 / (0.001 * kRate));
    const double release = std::exp(-1.0 / (0.1 * kRate));
    double envelope[kChannels] = {0.0, 0.0};
    for (auto _ : state)
    {
        for (int32_t c = 0; c < kChannels; ++c)
        {
            // The follower runs on a local copy that is stored back after the block, so the
            // envelope continues into the next iteration.
            double e = envelope[c];
            for (int32_t i = 0; i < kBlockSamples; ++i)
            {
                const double x = inputs[c][i];
                const double power = x * x;
                const double k = power > e ? attack : release;
                // Moves the envelope the fraction 1 - k of the way to the new power. From 0 with a
                // power of 0.64 in attack, it reaches 0.64 x 0.0206 = 0.0132 after one sample.
                e = power + k * (e - power);
                // The envelope is a power, hence the factor 10. The small offset keeps the
                // logarithm finite at zero, where the level reads -150 dB; the first sample of
                // each sine is such a zero.
                const double levelDb = 10.0 * std::log10(e + 1e-15);
                // A level of -4 dB lies 16 dB over the threshold and gets 16 x -0.75 = -12 dB, so
                // it leaves at -16 dB, 4 dB over: the 4:1 slope.
                const double gainDb = levelDb > -20.0 ? (levelDb + 20.0) * (0.25 - 1.0) : 0.0;
                outputs[c][i] = static_cast<float>(x * std::pow(10.0, gainDb / 20.0));
            }
            envelope[c] = e;
        }
        benchmark::DoNotOptimize(outLeft.data());
        benchmark::ClobberMemory();
    }
    SetRealtimeCounter(state);
}

// ProcessInput sees the signal before the gain change and ProcessOutput after it, so their order
// around the halving loop matters. That loop is timed too.
void AutomaticGain(benchmark::State& state)
{
    YAGC agc;
    agc.Setup(kChannels, kRate);
    const std::vector<float> left = Signal(440.0);
    const std::vector<float> right = Signal(660.0);
    std::vector<float> outLeft(kBlockSamples), outRight(kBlockSamples);
    const float* inputs[kChannels] = {left.data(), right.data()};
    float* outputs[kChannels] = {outLeft.data(), outRight.data()};
    for (auto _ : state)
    {
        agc.ProcessInput(inputs, kBlockSamples, kChannels);
        for (int32_t i = 0; i < kBlockSamples; ++i)
        {
            // Refilling the outputs from the source each time keeps changes made by ProcessOutput
            // from piling up over the iterations.
            outLeft[i] = 0.5f * left[i];
            outRight[i] = 0.5f * right[i];
        }
        agc.ProcessOutput(outputs, kBlockSamples, kChannels);
        benchmark::DoNotOptimize(outLeft.data());
        benchmark::ClobberMemory();
    }
    SetRealtimeCounter(state);
}

void Merger(benchmark::State& state, int32_t mode)
{
    platform::SetFlushDenormalsToZero(true);
    YSignalMerger merger;
    merger.Setup(kChannels, kRate, mode, SignalMergerMaxDelay(kRate), false);
    std::vector<float> inLeft = Signal(100.0);
    std::vector<float> inRight = Signal(150.0);
    const std::vector<float> sumSource = Signal(1000.0);
    std::vector<float> sumLeft(kBlockSamples), sumRight(kBlockSamples);
    float* inputs[kChannels] = {inLeft.data(), inRight.data()};
    float* sums[kChannels] = {sumLeft.data(), sumRight.data()};
    for (auto _ : state)
    {
        // The sums are both operand and result of the merge, so they are restored before each
        // call; otherwise every iteration would merge into the last one's result. The two copies
        // count towards the time in all modes.
        platform::CopyFloats(sumSource.data(), sumLeft.data(), kBlockSamples);
        platform::CopyFloats(sumSource.data(), sumRight.data(), kBlockSamples);
        merger.Process(inputs, sums, kBlockSamples, 0.5, 0.0, false, 1.0, 0.0, false);
        benchmark::DoNotOptimize(sumLeft.data());
        benchmark::ClobberMemory();
    }
    SetRealtimeCounter(state);
}

// The yardstick: sum = sum + 0.5 x input x sum per sample, in a plain loop.
void PlainProductLoop(benchmark::State& state)
{
    const std::vector<float> inLeft = Signal(100.0);
    const std::vector<float> inRight = Signal(150.0);
    const std::vector<float> sumSource = Signal(1000.0);
    std::vector<float> sumLeft(kBlockSamples), sumRight(kBlockSamples);
    const float* inputs[kChannels] = {inLeft.data(), inRight.data()};
    float* sums[kChannels] = {sumLeft.data(), sumRight.data()};
    for (auto _ : state)
    {
        for (int32_t c = 0; c < kChannels; ++c)
            for (int32_t i = 0; i < kBlockSamples; ++i)
                sums[c][i] = sumSource[i] + 0.5f * inputs[c][i] * sumSource[i];
        benchmark::DoNotOptimize(sumLeft.data());
        benchmark::ClobberMemory();
    }
    SetRealtimeCounter(state);
}

// Registers 2 x 2 x 3 = 12 compressor rows, then six single rows for the yardsticks, the gain
// compensation and the merger modes.
void RegisterAll()
{
    struct Laws
    {
        const char* name;
        int32_t attack;
        int32_t release;
    };
    // Attack and release number their modes separately: 3 is the linear attack in the first row
    // but the logarithmic release in the second.
    const Laws laws[] = {{"linear", 3, 1}, {"log", 0, 3}, {"custom", 6, 6}};
    for (bool sideChainOn : {false, true})
        for (bool linked : {true, false})
            for (const Laws& law : laws)
            {
                const std::string name = std::string("Dynamics48kStereo256/") + (linked ? "linked/" : "independent/") +
                                         law.name + (sideChainOn ? "/side chain K+6 bands" : "");
                // The lambda runs long after this function has returned and its table is gone, so
                // it captures plain copies of the numbers and no reference to the row.
                const int32_t attack = law.attack;
                const int32_t release = law.release;
                benchmark::RegisterBenchmark(name.c_str(),
                                             [linked, attack, release, sideChainOn](benchmark::State& state) {
                                                 Processor(state, linked, attack, release, sideChainOn);
                                             });
            }
    benchmark::RegisterBenchmark("Dynamics48kStereo256/scalar loop", ScalarCompressor);
    benchmark::RegisterBenchmark("AGC48kStereo256", AutomaticGain);
    benchmark::RegisterBenchmark("SignalMerger48kStereo256/mix",
                                 [](benchmark::State& state) { Merger(state, YSignalMerger::kMix); });
    benchmark::RegisterBenchmark("SignalMerger48kStereo256/frequency shift",
                                 [](benchmark::State& state) { Merger(state, YSignalMerger::kFrequencyShift); });
    benchmark::RegisterBenchmark("SignalMerger48kStereo256/convolution depth 1",
                                 [](benchmark::State& state) { Merger(state, YSignalMerger::kConvolution); });
    benchmark::RegisterBenchmark("SignalMerger48kStereo256/plain product loop", PlainProductLoop);
}

// Initialising this constant runs the registration during static initialisation, ahead of main;
// the comma operator discards the void call and yields 0.
const int kRegistered = (RegisterAll(), 0);

} // namespace
} // namespace dynamics_bench
} // namespace corvale
