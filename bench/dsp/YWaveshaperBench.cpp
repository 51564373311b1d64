// Waveshaper benchmarks: every kind's block functions per level against a processSample loop, the
// anti-aliased functions with the channels of 192 kHz audio one core can shape, and how much
// aliasing the anti-aliasing removes.
#include "dsp/YWaveshaper.h"

#include "KernelBenchSupport.h"

#include <cmath>
#include <complex>
#include <vector>

namespace corvale::bench
{
namespace waveshaper_bench
{
namespace
{

constexpr int32_t kShaperSizes[] = {64, 256, 1024};

// One curve to measure. The kernel choice below derives from it: a threshold above 1e-8 asks for
// the threshold variant, and a kind of 7 or more for the folding one.
struct ShaperRow
{
    int32_t kind;
    double threshold;
    const char* name;
};

// Kinds 0 to 6 clip, 7 and 8 fold; each with and without a threshold.
constexpr ShaperRow kShaperRows[] = {
    {0, 0.0, "Soft1"},  {1, 0.0, "Soft2"},  {2, 0.0, "Soft3"},  {3, 0.0, "Soft4"},     {4, 0.0, "Clip1"},
    {5, 0.0, "Clip2"},  {6, 0.0, "Clip3"},  {7, 0.0, "Folder1"}, {8, 0.0, "Folder2"}, {0, 0.3, "Soft1Threshold"},
    {4, 0.3, "Clip1Threshold"}, {6, 0.3, "Clip3Threshold"}, {8, 0.3, "Folder2Threshold"},
};

// A configured shaper with its running state and buffers of count samples. The fixed seed gives
// rows of the same size identical noise, so their times differ by the code and curve, not by the
// input.
struct ShaperFixture
{
    ShaperFixture(int32_t kind, double threshold, bool antialias, float even, int32_t count)
        : in(count), out(count)
    {
        shaper.SetCurve(kind, threshold, true, antialias);
        shaper.mix = 0.9f;
        shaper.evenHarmonics = even;
        std::mt19937 generator(5);
        FillNoise(generator, in.data(), in.size(), 1.5f);
    }
    YWaveshaper shaper;
    YWaveshaperState state{};
    std::vector<float> in;
    std::vector<float> out;
};

// Registers 13 curves x 2 even settings x 3 sizes = 78 ProcessSample rows, each followed by one
// row for every instruction set that RegistersLevel accepts.
void RegisterShaperRows()
{
    for (const ShaperRow& row : kShaperRows)
        for (const float even : {0.0f, 0.5f})
            for (const int32_t count : kShaperSizes)
            {
                const std::string kernel =
                    std::string("Waveshaper/").append(row.name).append(even > 0.0f ? "/Even" : "/Plain");
                benchmark::RegisterBenchmark(RowName(kernel, "ProcessSample", count).c_str(),
                                             [=](benchmark::State& state) {
                                                 // Built when the row runs, not when it is
                                                 // registered. The lambda holds copies of row, even
                                                 // and count, since it outlives the loops that define
                                                 // them.
                                                 ShaperFixture f(row.kind, row.threshold, false, even, count);
                                                 Measure(state, count, 8, [&] {
                                                     for (int32_t i = 0; i < count; ++i)
                                                         f.out[i] = f.shaper.ProcessSample(&f.state, f.in[i]);
                                                 });
                                             });
                for (const auto& entry :
                     {std::pair{kInstructionSetSSE2, "SSE2"}, std::pair{kInstructionSetAVX2, "AVX2"},
                      std::pair{kInstructionSetAVX512, "AVX512"}})
                {
                    const auto level = entry.first; // copies: lambdas below capture them
                    const auto name = entry.second;
                    if (!RegistersLevel(level))
                        continue;
                    benchmark::RegisterBenchmark(RowName(kernel, name, count).c_str(), [=](benchmark::State& state) {
                        ShaperFixture f(row.kind, row.threshold, false, even, count);
                        // The block function is looked up once, before timing, so the selection
                        // costs nothing in the measured time. Its arguments must describe the
                        // curve the fixture was set to.
                        const auto block = YVectorKernels::SelectWaveshaperKernel.BodyForLevel(level)(
                            false, row.threshold > 1e-8, row.kind >= 7, row.kind);
                        Measure(state, count, 8,
                                [&] { block(f.shaper, &f.state, f.in.data(), f.out.data(), count); });
                        // Only AVX2 rows go on to the comparison; the others end with their own
                        // timing.
                        if (level != kInstructionSetAVX2)
                            return;
                        // The AVX2 body against the SSE2 body in the same run; flagged when slower.
                        const auto sse2 = YVectorKernels::SelectWaveshaperKernel.BodyForLevel(kInstructionSetSSE2)(
                            false, row.threshold > 1e-8, row.kind >= 7, row.kind);
                        const double own = NanosecondsPerSample(
                            count, [&] { block(f.shaper, &f.state, f.in.data(), f.out.data(), count); });
                        const double reference = NanosecondsPerSample(
                            count, [&] { sse2(f.shaper, &f.state, f.in.data(), f.out.data(), count); });
                        // Above 1 means AVX2 is faster: 0.5 ns against 1.0 ns per sample gives a
                        // speedup of 2 and a flag of 0.
                        state.counters["speedup_vs_SSE2"] = reference / own;
                        state.counters["slower_than_SSE2"] = own > reference ? 1.0 : 0.0;
                    });
                }
            }
}

// Anti-aliased kinds 0 to 6: time per sample, and how many 192 kHz channels one core keeps up with.
void RegisterAntialiasedRows()
{
    for (int32_t kind = 0; kind <= 6; ++kind)
    {
        constexpr int32_t count = 1024;
        benchmark::RegisterBenchmark(RowName("Waveshaper/Antialiased/Kind" + std::to_string(kind), "Scalar", count)
                                         .c_str(),
                                     [=](benchmark::State& state) {
                                         ShaperFixture f(kind, 0.0, true, 0.0f, count);
                                         Measure(state, count, 8, [&] {
                                             f.shaper.ProcessBlock(&f.state, f.in.data(), f.out.data(), count);
                                         });
                                         // The counter is the audio time of one block divided by
                                         // the time taken to shape it. 1,024 samples last about
                                         // 5.33 ms at 192 kHz, so a block shaped in 53.3
                                         // microseconds gives about 100 channels.
                                         state.counters["channels192k"] = benchmark::Counter(
                                             static_cast<double>(count) / 192000.0,
                                             benchmark::Counter::kIsIterationInvariantRate);
                                     });
    }
}

// Energy of the partials below the fundamental (DC excluded), in dB relative to the fundamental:
// a 5 kHz sine at 48 kHz, amplitude 4, through each clipping kind without and with anti-aliasing.
double AliasLevel(int32_t kind, bool antialias)
{
    constexpr int32_t kLength = 4800; // 500 periods of 5 kHz: every harmonic falls on a bin
    YWaveshaper shaper;
    shaper.SetCurve(kind, 0.0, true, antialias);
    YWaveshaperState state{};
    std::vector<float> in(kLength), out(kLength);
    for (int32_t i = 0; i < kLength; ++i)
        in[i] = 4.0f * static_cast<float>(std::sin(2.0 * M_PI * 5000.0 * i / 48000.0));
    // Settle the anti-aliasing state over one pass, then measure the second.
    shaper.ProcessBlock(&state, in.data(), out.data(), kLength);
    // The input holds whole periods, so this pass continues the sine without a jump and overwrites
    // the settling output.
    shaper.ProcessBlock(&state, in.data(), out.data(), kLength);
    // Power of one DFT bin, summed directly. Bins are 10 Hz apart, which puts the fundamental at
    // bin 500. It reads out by reference, so it must be called after the second pass.
    auto binPower = [&](int32_t bin) {
        std::complex<double> sum = 0.0;
        for (int32_t i = 0; i < kLength; ++i)
            sum += static_cast<double>(out[i]) * std::polar(1.0, -2.0 * M_PI * bin * i / kLength);
        return std::norm(sum);
    };
    const int32_t fundamental = 500;
    double below = 0.0;
    // True harmonics lie at multiples of bin 500, so a partial found below it has folded back: the
    // ninth harmonic, 45 kHz, lands on 3 kHz, bin 300. Starting at 1 leaves out DC.
    for (int32_t bin = 1; bin < fundamental; ++bin)
        below += binPower(bin);
    // The floor keeps the logarithm finite when nothing was found below. These are powers, hence
    // the factor 10: a thousandth of the fundamental's power reads -30 dB.
    return 10.0 * std::log10(std::max(below, 1e-300) / binPower(fundamental));
}

// These rows report a level, not a speed. The result is the same on every run and each one sums
// 499 bins and the fundamental over 4,800 samples twice, so a single iteration is enough.
void RegisterAliasingRows()
{
    for (int32_t kind = 0; kind <= 6; ++kind)
        benchmark::RegisterBenchmark(("Waveshaper/Aliasing/Kind" + std::to_string(kind)).c_str(),
                                     [=](benchmark::State& state) {
                                         double plain = 0.0, antialiased = 0.0;
                                         for (auto _ : state)
                                         {
                                             plain = AliasLevel(kind, false);
                                             antialiased = AliasLevel(kind, true);
                                         }
                                         state.counters["alias_dB"] = plain;
                                         state.counters["alias_antialiased_dB"] = antialiased;
                                     })
            ->Iterations(1);
}

// Initializing this constant is what registers the rows, since their names and number come from
// loops. It happens during static initialization, and the order of the calls is the order of
// registration.
const bool registered = [] {
    RegisterShaperRows();
    RegisterAntialiasedRows();
    RegisterAliasingRows();
    return true;
}();

} // namespace
} // namespace waveshaper_bench
} // namespace corvale::bench
