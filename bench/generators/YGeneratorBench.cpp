// Speed of the signal generator and the ADSR envelope. Update rows render the default shape, the
// shape with every operation (smoothness 1), and harmonics mode with 256 harmonics regenerated
// each time. GeneratorSyncUpdate times the render itself: "fftw_ratio", the render against one
// 8,192-point FFTW r2c plus c2r timed in the same run, and "worst_block_pct", the slowest of 1,000
// Updates as a share of a 64-sample block at 48 kHz (1.333 ms). GeneratorUpdate is what a
// modulator's audio thread does for a commit, rendered by a worker: its slowest block against a
// tenth of that block. StepVoice rows step one voice per 64-sample block in the
// sustain with tremolo and in the release, with "lookup_ratio" against one evaluator lookup.
// BuildEnvelope rebuilds the default curve; the FLAC row encodes and decodes one 8,192-sample
// period as the generator stores its custom sample.
#include "audiofiles/YSampleBuffer.h"
#include "dsp/envelopes/YEnvelopeEvaluator.h"
#include "generators/YADSR.h"
#include "generators/YSignalGenerator.h"
#include "io/streams/YMemoryStream.h"

#include <benchmark/benchmark.h>

#include <fftw3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>

#include <time.h>

namespace corvale
{
namespace generator_bench
{
namespace
{

using Clock = std::chrono::steady_clock;
constexpr double kBlockSeconds = 64.0 / 48000.0;

// Seconds of one 8,192-point r2c and c2r pair, averaged over a few hundred runs.
double FFTWPairSeconds()
{
    const int n = YSignalGenerator::kTableSize;
    float* in = fftwf_alloc_real(static_cast<size_t>(n));
    fftwf_complex* out = fftwf_alloc_complex(static_cast<size_t>(n / 2 + 1));
    fftwf_plan forward = fftwf_plan_dft_r2c_1d(n, in, out, FFTW_MEASURE);
    fftwf_plan inverse = fftwf_plan_dft_c2r_1d(n, out, in, FFTW_MEASURE);
    for (int i = 0; i < n; ++i)
        in[i] = static_cast<float>(std::sin(0.001 * i));
    constexpr int kRuns = 300;
    const auto start = Clock::now();
    for (int run = 0; run < kRuns; ++run)
    {
        fftwf_execute(forward);
        fftwf_execute(inverse);
        in[0] *= 1.0f / n;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count() / kRuns;
    fftwf_destroy_plan(forward);
    fftwf_destroy_plan(inverse);
    fftwf_free(in);
    fftwf_free(out);
    return seconds;
}

void SetUpGenerator(YSignalGenerator& generator, int64_t variant)
{
    generator.Reset(false);
    if (variant == 1)
    {
        YSignalGenerator::ShapeSettings& s = generator.editedShape;
        s.position = 7.5;
        s.envelopeDepth = 0.3;
        s.stepDepth = 0.3;
        s.Phase = 0.2;
        s.Skew = 0.4;
        s.FullSkew = -0.3;
        s.Halve = 0.25;
        for (double& amount : s.harmonics)
            amount = 0.1;
        s.harmonicPhases[1] = 0.3;
        s.smoothness = 1.0;
        s.PostEnable = true;
        s.PostScale = 1.2;
        generator.TransformEnable = true;
        generator.AmplitudeTransformEnable = true;
        generator.Fundamental = 0.8;
    }
    else if (variant == 2)
    {
        generator.mode = YSignalGenerator::kHarmonicsMode;
        generator.HarmonicCount = 256;
    }
    generator.CommitState();
}

// The synchronous Update (the editor of a stand-alone generator, loads): the render itself.
void GeneratorSyncUpdate(benchmark::State& state)
{
    const int64_t variant = state.range(0);
    YSignalGenerator generator;
    SetUpGenerator(generator, variant);
    const double fftw = FFTWPairSeconds();
    double worst = 0.0;
    for (int i = 0; i < 1000; ++i)
    {
        if (variant == 2)
            generator.harmonicsDirty.store(true);
        const auto start = Clock::now();
        generator.Update();
        worst = std::max(worst, std::chrono::duration<double>(Clock::now() - start).count());
    }
    double total = 0.0;
    int64_t runs = 0;
    for (auto _ : state)
    {
        if (variant == 2)
            generator.harmonicsDirty.store(true);
        const auto start = Clock::now();
        generator.Update();
        total += std::chrono::duration<double>(Clock::now() - start).count();
        ++runs;
        benchmark::DoNotOptimize(generator.GetTable());
    }
    state.counters["fftw_ratio"] = runs > 0 ? total / runs / fftw : 0.0;
    state.counters["worst_block_pct"] = 100.0 * worst / kBlockSeconds;
}
BENCHMARK(GeneratorSyncUpdate)->ArgName("default0_allops1_harmonics2")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The calling thread's processor time: what a block costs itself, whether or not a worker shares
// its core.
double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + 1e-9 * double(now.tv_nsec);
}

// A modulator's commit as its block sees it: the commit (the editor's thread, timed apart), then
// blocks a block's time apart asking for the render and swapping the finished table in. The row's
// time is one commit until it landed; "audio_us" is the slowest block's own processor time and
// "audio_pct_of_tenth_block" that against a tenth of a 64-sample block at 48 kHz (133 us), the
// share the audio thread may take, "audio_mean_us" the mean block; "blocks_to_land" the blocks
// until the table landed, "commit_us" the commit on the editor's thread (the snapshot).
void GeneratorUpdate(benchmark::State& state)
{
    const int64_t variant = state.range(0);
    YSignalGenerator generator;
    generator.RenderOnWorker();
    SetUpGenerator(generator, variant);
    generator.UpdateFromBlock(true);
    // A few commits first, so that the worker and the event queue are warm.
    for (int i = 0; i < 5; ++i)
    {
        generator.CommitState();
        while (generator.IsCommitUnrendered())
            generator.UpdateFromBlock(false);
    }
    double worstBlock = 0.0;
    double totalBlock = 0.0;
    double commitSeconds = 0.0;
    int64_t blocks = 0;
    int64_t commits = 0;
    for (auto _ : state)
    {
        if (variant == 2)
            generator.harmonicsDirty.store(true);
        const auto commitStart = Clock::now();
        generator.CommitState();
        const auto landStart = Clock::now();
        commitSeconds += std::chrono::duration<double>(landStart - commitStart).count();
        while (true)
        {
            const double start = ThreadSeconds();
            generator.UpdateFromBlock(false);
            const double spent = ThreadSeconds() - start;
            worstBlock = std::max(worstBlock, spent);
            totalBlock += spent;
            const auto end = Clock::now();
            ++blocks;
            if (!generator.IsCommitUnrendered())
                break;
            while (Clock::now() - end < std::chrono::duration<double>(kBlockSeconds))
            {
            }
        }
        ++commits;
        benchmark::DoNotOptimize(generator.GetTable());
    }
    state.counters["audio_us"] = 1e6 * worstBlock;
    state.counters["audio_pct_of_tenth_block"] = 100.0 * worstBlock / (0.1 * kBlockSeconds);
    state.counters["audio_mean_us"] = blocks > 0 ? 1e6 * totalBlock / double(blocks) : 0.0;
    state.counters["commit_us"] = commits > 0 ? 1e6 * commitSeconds / double(commits) : 0.0;
    state.counters["blocks_to_land"] = commits > 0 ? double(blocks) / double(commits) : 0.0;
}
BENCHMARK(GeneratorUpdate)
    ->ArgName("default0_allops1_harmonics2")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(200);

void ADSRStepVoice(benchmark::State& state)
{
    const bool release = state.range(0) == 1;
    YADSR adsr;
    adsr.SetSampleRate(48000.0);
    adsr.working.Tremolo = 0.3;
    adsr.working.Release = 1000.0; // a release that lasts the whole run
    adsr.TremoloInReleaseStage = true;
    adsr.Update();
    YADSR::Voice voice;
    adsr.ResetVoice(voice);
    adsr.Trigger(voice, 0.0);
    adsr.StepVoice(voice, 10000.0);
    if (release)
    {
        adsr.Release(voice, 0.0);
        adsr.StepVoice(voice, 64.0);
    }
    YEnvelopeEvaluator lookup;
    lookup.Prepare(adsr.GetCurve(), false, true);
    constexpr int kLookups = 100000;
    double sink = 0.0;
    const auto start = Clock::now();
    for (int i = 0; i < kLookups; ++i)
        sink += lookup.GetValue(static_cast<double>(i % 5000));
    const double lookupSeconds = std::chrono::duration<double>(Clock::now() - start).count() / kLookups;
    benchmark::DoNotOptimize(sink);
    for (auto _ : state)
    {
        if (release)
            voice.position = voice.sustainPoint; // stay inside the release
        benchmark::DoNotOptimize(adsr.StepVoice(voice, 64.0));
    }
    const auto stepStart = Clock::now();
    for (int i = 0; i < kLookups; ++i)
    {
        if (release)
            voice.position = voice.sustainPoint;
        sink += adsr.StepVoice(voice, 64.0);
    }
    const double stepSeconds = std::chrono::duration<double>(Clock::now() - stepStart).count() / kLookups;
    benchmark::DoNotOptimize(sink);
    state.counters["lookup_ratio"] = stepSeconds / lookupSeconds;
}
BENCHMARK(ADSRStepVoice)->ArgName("sustain0_release1")->Arg(0)->Arg(1);

void ADSRBuildEnvelope(benchmark::State& state)
{
    YADSR adsr;
    adsr.SetSampleRate(48000.0);
    adsr.Update();
    YADSR::CurveState curveState;
    YEnvelope curve;
    curve.Reserve(16);
    for (auto _ : state)
    {
        adsr.BuildEnvelope(curveState, curve, adsr.working);
        benchmark::DoNotOptimize(curve.GetPointCount());
    }
}
BENCHMARK(ADSRBuildEnvelope);

void FLACRoundTrip(benchmark::State& state)
{
    YSampleBuffer buffer;
    buffer.SetFormat(1, 48000.0, YSignalGenerator::kTableSize, false);
    for (int32_t i = 0; i < YSignalGenerator::kTableSize; ++i)
        buffer.GetChannel(0)[i] = static_cast<float>(std::sin(2.0 * 3.14159265358979 * 3.0 * i / 8192.0));
    for (auto _ : state)
    {
        YMemoryStream stream;
        buffer.WriteFLAC(stream);
        stream.Seek(0, YStream::kSeekFromStart);
        YSampleBuffer loaded;
        loaded.ReadFLAC(stream, YSignalGenerator::kTableSize + 1);
        benchmark::DoNotOptimize(loaded.GetLength());
    }
}
BENCHMARK(FLACRoundTrip)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace generator_bench
} // namespace corvale
