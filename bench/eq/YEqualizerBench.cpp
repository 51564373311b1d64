// Speed of the equalizer: the rebuild of 6 bands with 16 harmonics each as a share of one
// 256-sample block period at 48 kHz; MagnitudeDb and ComplexDivide beside the same products with
// std::complex<double>; and the sections of a 6-band layout run through the cascade kernels
// beside a plain scalar direct-form-I loop (nanoseconds per sample and section, and the ratio).
#include "dsp/filters/YBiquad.h"
#include "dsp/kernels/filters/YCascadeKernels.h"
#include "eq/YBandFilterDesign.h"
#include "eq/YIntegratedEqualizer.h"
#include "platform/signalkit/SignalKit.h"

#include "KernelBenchSupport.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <complex>
#include <cstdint>
#include <random>
#include <vector>

namespace corvale
{
namespace equalizer_bench
{
namespace
{

constexpr double kRate = 48000.0;
constexpr int32_t kBlockSamples = 256;
// 256 / 48000 is about 5.33 ms, the time in which a block has to be finished.
constexpr double kBlockPeriodSeconds = kBlockSamples / kRate;

// The side chain's 6-band layout with every band on. With harmonics, the bands are gain types
// with 16 harmonics a semitone apart (so none stops early); without, one section per band.
void MakeSixBandLayout(YIntegratedEqualizer& equalizer, bool harmonics)
{
    // Setup runs here before the band fields are written, and Process is left to the caller: the
    // sections match this layout only after the caller's next Process.
    equalizer.bandCount = 6;
    equalizer.SetBandCount(false);
    equalizer.Setup(1, kRate);
    for (int32_t i = 0; i < 6; ++i)
    {
        YEqualizerBand& band = *equalizer.bands[i];
        band.Enabled = true;
        if (!harmonics)
        {
            // Y and AppliedY are written together so that they agree from the start. The gains
            // alternate, 4.0 for even bands and -4.0 for odd ones, and the type stays as it was.
            band.AppliedY = band.Y = i % 2 == 0 ? 4.0 : -4.0;
            continue;
        }
        // Six bands over four types gives 0, 1, 2, 3, 0, 1, with Y rising from 3.0 to 8.0.
        band.type = i % 4;
        band.AppliedY = band.Y = 3.0 + i;
        band.Harmonics.Depth = 0.9;
        band.Harmonics.Semitones = 1.0;
    }
}

void EqualizerProcess(benchmark::State& state)
{
    YIntegratedEqualizer equalizer;
    MakeSixBandLayout(equalizer, true);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        equalizer.needsUpdate = true;
        // The exchange clears the flag and returns its old value. As the line above has just set
        // it, the rebuild runs in each iteration, and the cost of the flag handling is part of the
        // measured time.
        if (equalizer.needsUpdate.exchange(false))
            equalizer.Process();
        benchmark::DoNotOptimize(equalizer.sectionCount);
    }
    // Wall time of the whole loop, turned into a percentage below: 1000 rebuilds in 0.0533 s are
    // 53.3 us each, or 1 percent of the 5.33 ms period.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["sections"] = equalizer.sectionCount;
    // Seconds per rebuild against the block period: the percentage of one block a change costs.
    state.counters["percentOfBlock"] = 100.0 * seconds / double(state.iterations()) / kBlockPeriodSeconds;
}
BENCHMARK(EqualizerProcess);

// Both magnitude rows take their design from here, so they evaluate the same sections.
YBandFilterDesign MakeTenShelves()
{
    YBandFilterDesign design;
    design.Design(kDesignLowShelfHO, 6.0, 500.0, kRate, 1.0, 0.0, 0.0);
    return design;
}

void MagnitudeDb(benchmark::State& state)
{
    const YBandFilterDesign design = MakeTenShelves();
    double frequency = 100.0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(design.MagnitudeDb(frequency, kRate));
        // Changing the frequency keeps the compiler from computing one answer and reusing it.
        // Steps of 1 percent from 100 Hz pass 20 kHz after 533 multiplications, at about 20.1 kHz,
        // still below half the sample rate; then the sweep restarts. The std::complex row must
        // step the same way to stay comparable.
        frequency = frequency < 20000.0 ? frequency * 1.01 : 100.0;
    }
}
BENCHMARK(MagnitudeDb);

void MagnitudeDbStdComplex(benchmark::State& state)
{
    const YBandFilterDesign design = MakeTenShelves();
    double frequency = 100.0;
    for (auto _ : state)
    {
        const double w = 2.0 * M_PI * frequency / kRate;
        // The reciprocal of e^(jw) is the one-sample delay at this frequency, and its square is
        // the two-sample delay.
        const std::complex<double> z1 = 1.0 / std::complex<double>(std::cos(w), std::sin(w));
        const std::complex<double> z2 = z1 * z1;
        std::complex<double> h = 1.0;
        for (int32_t i = 0; i < design.GetCount(); ++i)
        {
            const YBiquad& s = design.GetSection(i);
            // The feedback terms are subtracted in the denominator because a1 and a2 are stored
            // with the sign that ScalarDirectFormI adds them with. Changing the sign in one place
            // alone would describe a different filter.
            h *= (s.b0 + s.b1 * z1 + s.b2 * z2) / (1.0 - s.a1 * z1 - s.a2 * z2);
        }
        // The factor turns a natural logarithm into decibels: a magnitude of 2 gives 0.6931 x
        // 8.6859 = 6.02.
        benchmark::DoNotOptimize(std::log(std::abs(h)) * 8.685889638065037);
        frequency = frequency < 20000.0 ? frequency * 1.01 : 100.0;
    }
}
BENCHMARK(MagnitudeDbStdComplex);

constexpr int32_t kDivisions = 256;

struct DivisionInputs
{
    // The fixed seed gives both division rows the same operands.
    DivisionInputs()
    {
        std::mt19937 generator(3);
        std::uniform_real_distribution<double> distribution(-4.0, 4.0);
        for (int32_t i = 0; i < kDivisions; ++i)
        {
            a[i] = {distribution(generator), distribution(generator)};
            // Adding 5.0 moves the divisor's real part from -4..4 to 1..9, so its magnitude is at
            // least 1 and no division comes near zero.
            b[i] = {distribution(generator) + 5.0, distribution(generator)};
        }
    }
    YComplex a[kDivisions];
    YComplex b[kDivisions];
};

void ComplexDivideRow(benchmark::State& state)
{
    const DivisionInputs inputs;
    for (auto _ : state)
    {
        for (int32_t i = 0; i < kDivisions; ++i)
        {
            YComplex value = inputs.a[i];
            // Handing over each quotient stops the compiler from dropping a division whose result
            // is otherwise unused.
            benchmark::DoNotOptimize(ComplexDivide(value, inputs.b[i]));
        }
    }
    // Inverted, the counter is the iteration's time divided by 256: an iteration of 512 ns reads
    // as 2 ns per division.
    state.counters["time/division"] = benchmark::Counter(
        kDivisions, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(ComplexDivideRow)->Name("ComplexDivide");

void ComplexDivideStdComplex(benchmark::State& state)
{
    const DivisionInputs inputs;
    for (auto _ : state)
    {
        for (int32_t i = 0; i < kDivisions; ++i)
        {
            std::complex<double> value =
                std::complex<double>(inputs.a[i].re, inputs.a[i].im) / std::complex<double>(inputs.b[i].re, inputs.b[i].im);
            benchmark::DoNotOptimize(value);
        }
    }
    state.counters["time/division"] = benchmark::Counter(
        kDivisions, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(ComplexDivideStdComplex);

// The sections of the 6-band layout and one channel's state.
struct SixBandSections
{
    SixBandSections()
    {
        MakeSixBandLayout(equalizer, false);
        // Process has to run before the channel state is reset and before sectionCount is read,
        // since it builds the sections that both relate to.
        equalizer.Process();
        equalizer.ResetChannelState(channel);
        std::mt19937 generator(1);
        bench::FillNoise(generator, samples, kBlockSamples);
    }

    YIntegratedEqualizer equalizer;
    YEqualizerChannelState channel;
    alignas(32) float samples[kBlockSamples];
};

// The reference: direct form I per section in plain scalar double arithmetic.
void ScalarDirectFormI(SixBandSections& setup, std::vector<YBiquadState>& states)
{
    // Each section filters the whole block in place before the next one starts, so section 1 reads
    // what section 0 wrote. The vector needs at least sectionCount entries; the index is not
    // checked.
    for (int32_t s = 0; s < setup.equalizer.sectionCount; ++s)
    {
        const YBiquad& section = setup.equalizer.GetSection(s);
        YBiquadState& st = states[s];
        for (int32_t i = 0; i < kBlockSamples; ++i)
        {
            const double x = setup.samples[i];
            const double y = section.b0 * x + section.b1 * st.x1 + section.b2 * st.x2 + section.a1 * st.y1 +
                             section.a2 * st.y2;
            // The older values move first. Storing x in x1 before copying x1 to x2 would lose the
            // previous sample and leave both holding the newest.
            st.x2 = st.x1;
            st.x1 = x;
            st.y2 = st.y1;
            st.y1 = y;
            // The history keeps y in double precision; just the sample passed to the next section
            // is rounded to float.
            setup.samples[i] = float(y);
        }
    }
}

void ReportPerSampleAndSection(benchmark::State& state, int32_t sections)
{
    // One iteration covers 256 samples through all sections: with 6 sections that is 1536 steps,
    // so 1536 ns reads as 1 ns.
    state.counters["time/sample/section"] = benchmark::Counter(
        static_cast<double>(kBlockSamples) * sections,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

double SecondsPerScalarBlock(SixBandSections& setup)
{
    // The states live outside the rounds, so filter history carries on from block to block as in a
    // running stream. The result is the mean wall time over 2000 blocks.
    std::vector<YBiquadState> states(setup.equalizer.sectionCount);
    constexpr int32_t kRounds = 2000;
    const auto start = std::chrono::steady_clock::now();
    for (int32_t round = 0; round < kRounds; ++round)
    {
        ScalarDirectFormI(setup, states);
        benchmark::ClobberMemory();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kRounds;
}

void EqualizerSectionsCascadeKernels(benchmark::State& state)
{
    // Set before the scalar baseline as well as the kernels, so both sides of the ratio run in the
    // same mode. Denormal values in a decaying filter history can slow arithmetic a great deal and
    // would distort the comparison.
    platform::SetFlushDenormalsToZero(true);
    SixBandSections setup;
    const double scalarSeconds = SecondsPerScalarBlock(setup);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        setup.equalizer.FilterBlock(setup.channel, 0, setup.samples, kBlockSamples);
        benchmark::ClobberMemory();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ReportPerSampleAndSection(state, setup.equalizer.sectionCount);
    // Above 1 the kernels are faster: 4 us per scalar block against 1 us per kernel block reads 4.
    // Both times come from the same steady clock.
    state.counters["scalar/kernels"] = scalarSeconds / (seconds / double(state.iterations()));
}
BENCHMARK(EqualizerSectionsCascadeKernels);

void EqualizerSectionsScalarLoop(benchmark::State& state)
{
    platform::SetFlushDenormalsToZero(true);
    SixBandSections setup;
    // Created once before the loop, so allocation is not timed and the history carries over
    // between iterations, as the channel state does in the kernel row.
    std::vector<YBiquadState> states(setup.equalizer.sectionCount);
    for (auto _ : state)
    {
        ScalarDirectFormI(setup, states);
        benchmark::ClobberMemory();
    }
    ReportPerSampleAndSection(state, setup.equalizer.sectionCount);
}
BENCHMARK(EqualizerSectionsScalarLoop);

} // namespace
} // namespace equalizer_bench
} // namespace corvale
