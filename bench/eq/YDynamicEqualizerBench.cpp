// The dynamic equalizer: the reverb's pair of 5-band equalizers as a share of real time, one
// dynamic stage against the same stage static, and the longest rebuild against a block period.

#include "dsp/kernels/YVectorKernels.h"
#include "eq/YIntegratedEqualizer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace dynamic_equalizer_bench
{

using namespace corvale;

namespace
{

constexpr double kRate = 48000.0;

// A 32-bit linear congruential generator; the unsigned arithmetic wraps modulo 2^32, which the
// language defines. A new instance starts from the same state, so each run of a benchmark fills
// its buffers with the same samples.
struct Noise
{
    float Next()
    {
        state = state * 1664525u + 1013904223u;
        // Read as signed and divided by 2^31, the state spans about -1 to 1, and the 0.5 halves
        // that. The first call turns 22222 into 3643240405, which reads as -651726891 and gives
        // about -0.152.
        return 0.5f * float(int32_t(state) * (1.0 / 2147483648.0));
    }
    uint32_t state = 22222u;
};

// A stereo dynamic equalizer whose five bands all move with their fully linked detectors.
std::unique_ptr<YIntegratedEqualizer> MakeFiveBandEqualizer()
{
    auto eq = std::make_unique<YIntegratedEqualizer>(YEqualizerConfiguration::Dynamic);
    eq->bandCount = 5;
    // The count is set before the bands are reached through their pointers, and Setup and Process
    // follow once the fields are written, so the rebuild works from the finished settings.
    eq->SetBandCount(false);
    static constexpr int32_t kTypes[] = {kDynamicLowShelfHO, kDynamicPeak, kDynamicPeakAnalog, kDynamicPeak,
                                         kDynamicHighShelfHO};
    for (int32_t i = 0; i < 5; ++i)
    {
        YEqualizerBand& band = *eq->bands[i];
        band.Enabled = true;
        band.type = kTypes[i];
        band.X = 2.0 + 0.5 * i;
        // Y and Depth get opposite signs in each band: band 0 has 3.0 and -6.0, band 1 has -2.0
        // and 4.0. No Depth here is zero, the value MakeOneStage uses for its static stage.
        band.Y = i % 2 == 0 ? 3.0 : -2.0;
        band.Dynamics.Depth = i % 2 == 0 ? -6.0 : 4.0;
        band.Dynamics.Threshold = 0.1;
    }
    eq->Setup(2, kRate);
    eq->Process();
    return eq;
}

void SetRealtimeCounter(benchmark::State& state, int32_t block)
{
    // The library multiplies the value by the iterations, divides by the elapsed time and inverts
    // the result, leaving time per iteration over one hundredth of a block period. For 256 samples
    // the period is 5.33 ms and the value 53.3 us, so an iteration of 106.7 us reads as 2 percent.
    // The block passed in must be the length processed per iteration.
    state.counters["realtime%"] = benchmark::Counter(block / kRate / 100.0, benchmark::Counter::kIsIterationInvariantRate |
                                                                               benchmark::Counter::kInvert);
}

void BM_DynamicEqualizerPair(benchmark::State& state)
{
    const int32_t block = int32_t(state.range(0));
    auto stereo = MakeFiveBandEqualizer();
    auto midSide = MakeFiveBandEqualizer();
    std::vector<float> left(block), right(block);
    Noise noise;
    for (int32_t i = 0; i < block; ++i)
    {
        left[i] = noise.Next();
        right[i] = noise.Next();
    }
    float* channels[] = {left.data(), right.data()};
    for (auto _ : state)
    {
        stereo->ProcessBlock(channels, nullptr, channels, block, 2);
        // The second equalizer works on mid and side in the same two buffers. The decode after it
        // must stay, or the next iteration would hand mid and side to the stereo equalizer as left
        // and right.
        YVectorKernels::MidSideEncode(left.data(), right.data(), left.data(), right.data(), block);
        midSide->ProcessBlock(channels, nullptr, channels, block, 2);
        YVectorKernels::MidSideDecode(left.data(), right.data(), left.data(), right.data(), block);
        benchmark::DoNotOptimize(left.data());
    }
    SetRealtimeCounter(state, block);
}
BENCHMARK(BM_DynamicEqualizerPair)->Arg(64)->Arg(256)->Arg(1024);

// One peak band, stereo, 256-sample blocks: dynamic (coefficients per sample) or static.
std::unique_ptr<YIntegratedEqualizer> MakeOneStage(bool dynamic)
{
    auto eq = std::make_unique<YIntegratedEqualizer>(YEqualizerConfiguration::Dynamic);
    eq->bandCount = 1;
    eq->SetBandCount(false);
    YEqualizerBand& band = *eq->bands[0];
    band.Enabled = true;
    band.type = kDynamicPeak;
    band.X = 3.0;
    band.Y = 3.0;
    // Depth is the one setting that differs between the two variants; both use the Dynamic
    // configuration and the same band type, so their times compare the stage alone.
    band.Dynamics.Depth = dynamic ? -6.0 : 0.0;
    eq->Setup(2, kRate);
    eq->Process();
    return eq;
}

// Returns the mean wall time of one stereo block, filtered in place. The total is divided by
// blocks, so blocks must be above zero.
double SecondsPerBlock(YIntegratedEqualizer& eq, float* const* channels, int32_t block, int32_t blocks)
{
    const auto start = std::chrono::steady_clock::now();
    for (int32_t i = 0; i < blocks; ++i)
        eq.ProcessBlock(channels, nullptr, channels, block, 2);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / blocks;
}

void BM_DynamicEqualizerStage(benchmark::State& state)
{
    constexpr int32_t kBlock = 256;
    const bool dynamic = state.range(0) != 0;
    auto eq = MakeOneStage(dynamic);
    std::vector<float> left(kBlock), right(kBlock);
    Noise noise;
    for (int32_t i = 0; i < kBlock; ++i)
        left[i] = right[i] = noise.Next();
    float* channels[] = {left.data(), right.data()};
    auto staticEq = MakeOneStage(false);
    // The static baseline uses its own equalizer and runs before the clock below starts, so its
    // 4000 blocks (1,024,000 samples per channel) stay out of the measured time.
    const double staticSeconds = SecondsPerBlock(*staticEq, channels, kBlock, 4000);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        eq->ProcessBlock(channels, nullptr, channels, kBlock, 2);
        benchmark::DoNotOptimize(left.data());
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Time per block over the baseline's: 1000 iterations in 0.02 s are 20 us each, and against a
    // static 10 us that reads 2. The row with argument 0 compares static with static, so it should
    // lie near 1 and shows how noisy the ratio is.
    state.counters["xStatic"] = seconds / double(state.iterations()) / staticSeconds;
    SetRealtimeCounter(state, kBlock);
}
BENCHMARK(BM_DynamicEqualizerStage)->ArgName("dynamic")->Arg(0)->Arg(1);

// Five bands of 17 stages each (the fundamental and 16 harmonics), every stage dynamic, rebuilt.
void BM_DynamicEqualizerWorstRebuild(benchmark::State& state)
{
    auto eq = std::make_unique<YIntegratedEqualizer>(YEqualizerConfiguration::Dynamic);
    eq->bandCount = 5;
    eq->SetBandCount(false);
    for (int32_t i = 0; i < 5; ++i)
    {
        YEqualizerBand& band = *eq->bands[i];
        band.Enabled = true;
        band.type = kDynamicBandShelfHO;
        band.X = 1.5 + 0.1 * i;
        band.Y = 6.0;
        band.Width = 0.55;
        band.Harmonics.Depth = 0.99;
        band.Harmonics.Semitones = 2.0;
        band.Dynamics.Depth = -9.0;
        band.Dynamics.LinkChannels = 0.5;
        band.Dynamics.Mode = kDetectorFilteredCompensated;
    }
    eq->Setup(2, kRate);
    eq->Process();
    // Read after the first rebuild and reported below, so the output shows whether the layout
    // reached the intended 5 x 17 = 85 stages.
    const int32_t stages = eq->sectionCount;
    for (auto _ : state)
    {
        eq->Process();
        benchmark::DoNotOptimize(eq->sectionCount);
    }
    state.counters["stages"] = stages;
    // The rebuild's time as a share of one 256-sample block at 48 kHz.
    state.counters["block%"] = benchmark::Counter(256.0 / kRate / 100.0, benchmark::Counter::kIsIterationInvariantRate |
                                                                             benchmark::Counter::kInvert);
}
BENCHMARK(BM_DynamicEqualizerWorstRebuild);

} // namespace

} // namespace dynamic_equalizer_bench
