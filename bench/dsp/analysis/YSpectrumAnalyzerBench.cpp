// Cost of the analysis behind the editor's spectrum and tuner displays. The feed rows give one
// second of stereo (mixed, in blocks of 512) at 48, 96 and 192 kHz with the four statistics on, in
// the plain and the five-level analysis, as the share of one core it takes ("realtime_%", printed
// with an "s" suffix because it is an inverted rate); the label gives the FFT's share of that time
// and the analyzer's transform against FFTW's real-to-complex transform of the same size. The
// render rows draw one display curve from one level and from five; the bank rows smooth a curve
// through the analyzer's default single filter and a graded bank down to a tenth of its width (the
// wide kernels by FFT) against the same filters direct;
// the tuner row is one analysed frame of a six-string chord at 48 kHz against its hop's duration.
#include "dsp/analysis/YSpectrumAnalyzer.h"
#include "dsp/analysis/YTuner.h"

#include "KernelBenchSupport.h"
#include "RatioBenchSupport.h"

#include <benchmark/benchmark.h>

#include <fftw3.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace corvale
{
namespace spectrum_analyzer_bench
{
namespace
{

constexpr int32_t kBlock = 512;

std::unique_ptr<YSpectrumAnalyzer> MakeAnalyzer(double rate, bool super)
{
    auto analyzer = std::make_unique<YSpectrumAnalyzer>();
    analyzer->SuperResolution = super;
    for (bool& enabled : analyzer->CurveEnabled)
        enabled = true;
    analyzer->Setup(rate, true);
    analyzer->ViewCount = 1;
    return analyzer;
}

// Nanoseconds of one forward transform of n points: the analyzer's and FFTW's r2c.
void TransformTimes(int32_t n, double& ours, double& fftw)
{
    std::mt19937 generator(4);
    std::vector<float> source(static_cast<size_t>(n));
    bench::FillNoise(generator, source.data(), source.size());
    YFFT fft(false);
    fft.SetSize(n);
    std::vector<float> work(source);
    ours = bench::TimedNanoseconds([&] {
        std::copy(source.begin(), source.end(), work.begin());
        fft.Forward(work.data());
    }, 200);
    float* input = fftwf_alloc_real(static_cast<size_t>(n));
    fftwf_complex* output = fftwf_alloc_complex(static_cast<size_t>(n / 2 + 1));
    fftwf_plan plan = fftwf_plan_dft_r2c_1d(n, input, output, FFTW_MEASURE);
    fftw = bench::TimedNanoseconds([&] {
        std::copy(source.begin(), source.end(), input);
        fftwf_execute(plan);
    }, 200);
    fftwf_destroy_plan(plan);
    fftwf_free(output);
    fftwf_free(input);
}

void AnalyzerFeedSecond(benchmark::State& state, bool super)
{
    platform::SetFlushDenormalsToZero(true);
    const double rate = static_cast<double>(state.range(0));
    std::unique_ptr<YSpectrumAnalyzer> analyzer = MakeAnalyzer(rate, super);
    const int32_t length = static_cast<int32_t>(rate);
    std::mt19937 generator(7);
    std::vector<float> left(static_cast<size_t>(length)), right(static_cast<size_t>(length));
    bench::FillNoise(generator, left.data(), left.size(), 0.5f);
    bench::FillNoise(generator, right.data(), right.size(), 0.5f);
    for (auto _ : state)
    {
        for (int32_t start = 0; start + kBlock <= length; start += kBlock)
        {
            const float* channels[2] = {left.data() + start, right.data() + start};
            analyzer->Feed(channels, kBlock, 2);
        }
        benchmark::ClobberMemory();
    }
    state.counters["realtime_%"] = benchmark::Counter(static_cast<double>(state.iterations()) / 100.0,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // Frames per second of every level, and the time of their transforms.
    const int32_t n = analyzer->FFTSize;
    const double hop = n - analyzer->GetSource(0).KeptSamples;
    double frames = analyzer->SampleRate / hop;
    if (super)
        frames *= 1.0 + 0.5 + 0.25 + 0.125 + 0.0625;
    double ours = 0.0;
    double fftw = 0.0;
    TransformTimes(n, ours, fftw);
    const double feedNanoseconds = bench::TimedNanoseconds([&] {
        for (int32_t start = 0; start + kBlock <= length; start += kBlock)
        {
            const float* channels[2] = {left.data() + start, right.data() + start};
            analyzer->Feed(channels, kBlock, 2);
        }
    }, 3);
    char label[160];
    std::snprintf(label, sizeof label, "N=%d, FFT %.0f%% of the feed, %s", n, 100.0 * frames * ours / feedNanoseconds,
                  bench::RatioLabel(ours, fftw, "FFTW r2c").c_str());
    state.SetLabel(label);
}

void AnalyzerFeed(benchmark::State& state)
{
    AnalyzerFeedSecond(state, false);
}

void AnalyzerFeedSuperResolution(benchmark::State& state)
{
    AnalyzerFeedSecond(state, true);
}

void AnalyzerRenderCurve(benchmark::State& state)
{
    const bool super = state.range(0) == 5;
    std::unique_ptr<YSpectrumAnalyzer> analyzer = MakeAnalyzer(48000.0, super);
    std::mt19937 generator(9);
    std::vector<float> noise(48000);
    bench::FillNoise(generator, noise.data(), noise.size(), 0.5f);
    const float* channels[1] = {noise.data()};
    analyzer->Feed(channels, static_cast<int32_t>(noise.size()), 1);
    std::vector<float> curve(1024);
    for (auto _ : state)
    {
        analyzer->RenderCurve(analyzer->GetSource(0), curve.data(), 0, 0.0);
        benchmark::DoNotOptimize(curve.data());
    }
    state.SetLabel(super ? "five levels" : "one level");
}

void AnalyzerSmoothingBank(benchmark::State& state)
{
    YSmoothingBank bank;
    // The analyzer's default width, 0.05 of 1,024 points, down to a fraction of it (1: its default
    // MinSmoothness, one filter; 0.1: a graded bank).
    const double fraction = 1.0 / static_cast<double>(state.range(0));
    bank.SetWidths(fraction * 51.2, 51.2);
    std::mt19937 generator(11);
    std::vector<float> curve(1024), out(1024);
    bench::FillNoise(generator, curve.data(), curve.size());
    for (auto _ : state)
    {
        bank.Apply(curve.data(), out.data(), 1024);
        benchmark::DoNotOptimize(out.data());
    }
    const double banked = bench::TimedNanoseconds([&] { bank.Apply(curve.data(), out.data(), 1024); }, 200);
    const double direct = bench::TimedNanoseconds([&] {
        for (int32_t i = 0; i < bank.GetFilterCount(); ++i)
            bank.GetFilter(i).ApplyExtended(curve.data(), out.data(), 1024, false);
    }, 200);
    char label[96];
    std::snprintf(label, sizeof label, "%d filters, %s", bank.GetFilterCount(),
                  bench::RatioLabel(banked, direct, "the direct path").c_str());
    state.SetLabel(label);
}

void TunerAnalyseChord(benchmark::State& state)
{
    YTuner tuner;
    tuner.SetSampleRate(48000.0);
    const int32_t n = tuner.GetSize();
    const int32_t hop = tuner.GetHop();
    std::vector<float> chord(static_cast<size_t>(n + hop), 0.0f);
    for (const int32_t note : {40, 45, 50, 55, 59, 64})
    {
        const double f = 440.0 * std::exp2((note - 69) / 12.0);
        for (int32_t i = 0; i < n + hop; ++i)
            for (int32_t h = 1; h <= 4; ++h)
                chord[static_cast<size_t>(i)] += float(0.1 / h * std::sin(6.283185307179586 * f * h * i / 48000.0));
    }
    // Two consecutive frames, windowed and transformed as the framer hands them over: the second
    // one's frequencies come from the phase advance since the first.
    YFFT fft(false);
    fft.SetSize(n);
    const float* window = tuner.GetWindow().Data();
    std::vector<float> first(static_cast<size_t>(n)), second(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
    {
        first[static_cast<size_t>(i)] = chord[static_cast<size_t>(i)] * window[i];
        second[static_cast<size_t>(i)] = chord[static_cast<size_t>(i + hop)] * window[i];
    }
    fft.Forward(first.data());
    fft.Forward(second.data());
    for (auto _ : state)
    {
        tuner.Analyse(n, first.data());
        tuner.Analyse(n, second.data());
        benchmark::DoNotOptimize(tuner.deviation);
    }
    state.counters["realtime_%"] = benchmark::Counter(static_cast<double>(state.iterations()) * 2.0 * hop /
                                                          48000.0 / 100.0,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    int32_t found = 0;
    for (const auto& detected : tuner.detected)
        found += detected ? 1 : 0;
    state.SetLabel(std::to_string(found) + " of 6 strings found");
}

BENCHMARK(AnalyzerFeed)->Arg(48000)->Arg(96000)->Arg(192000)->Unit(benchmark::kMillisecond);
BENCHMARK(AnalyzerFeedSuperResolution)->Arg(48000)->Arg(96000)->Arg(192000)->Unit(benchmark::kMillisecond);
BENCHMARK(AnalyzerRenderCurve)->Arg(1)->Arg(5)->Unit(benchmark::kMicrosecond);
BENCHMARK(AnalyzerSmoothingBank)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);
BENCHMARK(TunerAnalyseChord)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace spectrum_analyzer_bench
} // namespace corvale
