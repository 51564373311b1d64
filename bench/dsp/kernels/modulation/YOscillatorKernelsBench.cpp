// Oscillator and wavetable kernel benchmarks: the reads, the phase ramp and the table
// oscillators per level against a scalar loop of their formula; the shape renderers of types 1 to
// 10 per level against a scalar loop calling the C library; the direct-form convolution at the
// AVX2 and AVX-512 levels against a scalar loop, with its share of the processor's fused
// multiply-add throughput. Every level row reports its speed against the scalar loop and flags
// (slower_than_level_below = 1) a level that does not beat the one below, both timed in the same
// run.
#include "dsp/kernels/convolution/YConvolutionKernels.h"
#include "dsp/kernels/YVectorKernels.h"

#include "KernelBenchSupport.h"
#include "OscillatorBenchSupport.h"

#include <immintrin.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace corvale::bench
{
namespace oscillator_kernels_bench
{
namespace
{

uint32_t FixedPoint(double value)
{
    return static_cast<uint32_t>(static_cast<int64_t>((value - std::trunc(value)) * 4294967295.0));
}

void RegisterReadRows()
{
    using K = YVectorKernels;
    RegisterCompared(
        "Oscillator/WavetableReadLinear", kOscillatorSizes, 3,
        [](OscillatorFixture& f, int32_t n) {
            // The scalar side reads the same fixture phases as the level body, so a row compares
            // two ways of doing equal work.
            for (int32_t i = 0; i < n; ++i)
                f.out[i] = ScalarRead(f.first, f.phase[i]);
        },
        [](OscillatorFixture& f, int32_t level, int32_t n) {
            K::WavetableReadLinear.BodyForLevel(level)(f.Ref(), f.out.data(), f.phase.data(), n);
        });
    RegisterCompared(
        "Oscillator/WavetableReadCubic", kOscillatorSizes, 3,
        [](OscillatorFixture& f, int32_t n) {
            for (int32_t i = 0; i < n; ++i)
                f.out[i] = ScalarCubic(f.first, f.phase[i]);
        },
        [](OscillatorFixture& f, int32_t level, int32_t n) {
            K::WavetableReadCubic.BodyForLevel(level)(f.Ref(), f.out.data(), f.phase.data(), n);
        });
    RegisterCompared(
        "Oscillator/GeneratePhaseRamp", kOscillatorSizes, 3,
        [](OscillatorFixture& f, int32_t n) {
            uint32_t p = FixedPoint(0.1);
            // One cycle spread over the block: for n = 64 the step is 67108863. Unsigned addition
            // wraps at 2^32, which keeps the phase inside one cycle without a branch.
            const uint32_t s = FixedPoint(1.0 / n);
            for (int32_t i = 0; i < n; ++i, p += s)
                f.out[i] = static_cast<float>(p * (1.0 / 4294967295.0));
            // The final phase is handed to the optimiser barrier, as the kernel's return value is
            // below.
            benchmark::DoNotOptimize(p);
        },
        [](OscillatorFixture& f, int32_t level, int32_t n) {
            benchmark::DoNotOptimize(K::GeneratePhaseRamp.BodyForLevel(level)(f.out.data(), 0.1, 1.0 / n, n));
        });
    // Linear and cubic differ only in the read, so one loop registers both. The lambdas copy the
    // flag because it changes with each pass.
    for (const bool cubic : {false, true})
        RegisterCompared(
            cubic ? "Oscillator/OscillateTableCubic" : "Oscillator/OscillateTableLinear", kOscillatorSizes, 3,
            [cubic](OscillatorFixture& f, int32_t n) {
                uint32_t p = FixedPoint(0.1);
                // Three cycles per block, so the phase wraps during the loop. The divisor here is
                // 2^32, not 2^32 - 1 as in the ramp above, so the product stays below 1 until the
                // cast to float, which can still round it up to 1.
                const uint32_t s = FixedPoint(3.0 / n);
                for (int32_t i = 0; i < n; ++i, p += s)
                    f.out[i] = cubic ? ScalarCubic(f.first, static_cast<float>(p * (1.0 / 4294967296.0)))
                                     : ScalarRead(f.first, static_cast<float>(p * (1.0 / 4294967296.0)));
                benchmark::DoNotOptimize(p);
            },
            [cubic](OscillatorFixture& f, int32_t level, int32_t n) {
                const auto& entry = cubic ? K::OscillateTableCubic : K::OscillateTableLinear;
                benchmark::DoNotOptimize(entry.BodyForLevel(level)(f.Ref(), f.out.data(), 0.1, 3.0 / n, n));
            });
}

// Types 1 to 10 one sample at a time with the C library's functions.
float ScalarShape(const float* table, int32_t type, float p, float c)
{
    // Types without a case of their own, type 7 among them, read the table at the unchanged phase.
    float w = p;
    switch (type)
    {
    // Skew: the phase reaches the table's middle at b instead of at 0.5. For c in 0 to 1, b stays
    // within 0.01 to 0.99, so neither division meets zero. With c = 0.25, b is 0.255 and p =
    // 0.1275 reads at 0.25.
    case 1:
    {
        const float b = 0.98f * c + 0.01f;
        w = p <= b ? 0.5f * p / b : 0.5f + 0.5f * (p - b) / (1.0f - b);
        break;
    }
    // Bend by a power whose exponent is 1 at c = 0.5 and 8 at either end. The lower half mirrors
    // the curve: p = 0.5 reads at about 0.004 for c = 1 and at about 0.996 for c = 0.
    case 2:
    {
        const float k = ::exp2f(c >= 0.5f ? 6.0f * c - 3.0f : 3.0f - 6.0f * c);
        w = c >= 0.5f ? ::powf(p, k) : std::fmax(1.0f - ::powf(1.0f - p, k), 0.0f);
        break;
    }
    // The whole table is squeezed into the first v of the cycle, then the position rests at 0.
    // With c = 0.5, v is 0.505, so p = 0.2525 reads at 0.5; c = 1 leaves the phase unchanged.
    case 3:
    {
        const float v = 0.99f * c + 0.01f;
        w = p <= v ? p / v : 0.0f;
        break;
    }
    // These three share one position and part only at the window below. It climbs to 1 + 15c, at
    // most 16 for c up to 1, so ScalarRead receives positions beyond one cycle: c = 0.2 and p =
    // 0.5 give 2.0.
    case 4:
    case 5:
    case 6:
        w = p * (1.0f + 15.0f * c);
        break;
    // Ends at the same 1 + 15c as types 4 to 6 but starts at the plain rate and speeds up through
    // the cycle: c = 0.2 and p = 0.5 give 1.25.
    case 8:
    case 9:
    case 10:
        w = p + 15.0f * c * p * p;
        break;
    default:
        break;
    }
    float value = ScalarRead(table, w);
    // Windows follow the original phase p, not the warped w, so they span one cycle whatever the
    // sweep does. Types 5 and 9 fade over the outer quarters only (0.5 at p = 0.125, 1 from 0.25
    // to 0.75); types 6 and 10 fade over the full cycle. Both reach zero at the ends, where the
    // warped position jumps back.
    if (type == 5 || type == 9)
        value *= (p < 0.25f || p > 0.75f) ? static_cast<float>(0.5 - 0.5 * std::cos(4.0 * M_PI * p)) : 1.0f;
    else if (type == 6 || type == 10)
        value *= static_cast<float>(0.5 - 0.5 * std::cos(2.0 * M_PI * p));
    else if (type == 7)
        value *= ::sinf(6.2831855f * p * (1.0f + 15.0f * c));
    return value;
}

// The array order must match the cases of ScalarShape, since a row pairs both by type number.
// There is no range check: type has to be 1 to 10, as the loop in RegisterShapeRows guarantees.
YKernelEntry<YVectorKernels::ShapeRendererKernel>& RendererOf(int32_t type)
{
    using K = YVectorKernels;
    YKernelEntry<K::ShapeRendererKernel>* const entries[] = {
        &K::RenderShapeSkew,      &K::RenderShapeBend,     &K::RenderShapeCompress,   &K::RenderShapeSync,
        &K::RenderShapeSyncTukey, &K::RenderShapeSyncHann, &K::RenderShapeSyncRing,   &K::RenderShapeSweep,
        &K::RenderShapeSweepTukey, &K::RenderShapeSweepHann};
    return *entries[type - 1];
}

void RegisterShapeRows()
{
    constexpr int32_t kShapeSizes[] = {1024};
    for (int32_t type = 1; type <= 10; ++type)
        RegisterCompared(
            "Oscillator/ShapeType" + std::to_string(type), kShapeSizes, 1,
            [type](OscillatorFixture& f, int32_t n) {
                for (int32_t i = 0; i < n; ++i)
                    f.out[i] = ScalarShape(f.first, type, f.phase[i], f.control[i]);
            },
            [type](OscillatorFixture& f, int32_t level, int32_t n) {
                RendererOf(type).BodyForLevel(level)(f.Ref(), f.out.data(), f.phase.data(), f.control.data(), 0, n,
                                                     false);
            });
}

// ---- The direct-form convolution ----

// Peak fused multiply-add throughput in GFLOP/s (two operations per lane and instruction) of
// 256-bit and 512-bit registers: ten independent chains, long enough to hide the latency.
__attribute__((target("avx2,fma"))) double FusedPeak256(int64_t rounds)
{
    // Each accumulator depends only on its own previous value, so the ten instructions of a round
    // can overlap. With a latency of four cycles and two starts per cycle, eight chains would
    // already keep the units busy.
    __m256 acc[10];
    for (int32_t k = 0; k < 10; ++k)
        acc[k] = _mm256_set1_ps(static_cast<float>(k));
    // x * 0.999 + 0.001 pulls every start value from 0 to 9 towards 1, so long runs neither
    // overflow nor sink into slow denormals.
    const __m256 a = _mm256_set1_ps(0.999f), b = _mm256_set1_ps(0.001f);
    for (int64_t r = 0; r < rounds; ++r)
        for (int32_t k = 0; k < 10; ++k)
            acc[k] = _mm256_fmadd_ps(acc[k], a, b);
    // The returned sum uses all ten chains, which stops the compiler from dropping them.
    float sum = 0.0f;
    for (int32_t k = 0; k < 10; ++k)
        sum += _mm256_cvtss_f32(acc[k]);
    return sum;
}

// The target attribute lets this compile without AVX-512 build flags, so the caller must check the
// processor's level before the call.
__attribute__((target("avx512f"))) double FusedPeak512(int64_t rounds)
{
    __m512 acc[10];
    for (int32_t k = 0; k < 10; ++k)
        acc[k] = _mm512_set1_ps(static_cast<float>(k));
    const __m512 a = _mm512_set1_ps(0.999f), b = _mm512_set1_ps(0.001f);
    for (int64_t r = 0; r < rounds; ++r)
        for (int32_t k = 0; k < 10; ++k)
            acc[k] = _mm512_fmadd_ps(acc[k], a, b);
    float sum = 0.0f;
    for (int32_t k = 0; k < 10; ++k)
        sum += _mm512_cvtss_f32(acc[k]);
    return sum;
}

// GFLOP/s of the widest fused multiply-add the processor runs, measured once.
double PeakGflops()
{
    static const double peak = [] {
    const bool wide = MachineLevel() >= kInstructionSetAVX512;
    constexpr int64_t kRounds = 20000;
    // A sample count of 1 makes the result nanoseconds per call.
    const double ns = NanosecondsPerSample(1, [&] {
        benchmark::DoNotOptimize(wide ? FusedPeak512(kRounds) : FusedPeak256(kRounds));
    });
    // Ten chains, 20,000 rounds, 8 or 16 lanes, two operations each: 3.2 million for 256 bits, 6.4
    // million for 512. Operations per nanosecond are already GFLOP/s.
    const double flops = 10.0 * kRounds * (wide ? 16 : 8) * 2.0;
    return flops / ns;
    }();
    return peak;
}

void RegisterConvolutionRows()
{
    struct Shape
    {
        int32_t outputs;
        int32_t taps;
    };
    // The odd sizes are not multiples of a vector width, so they also time the handling of
    // remainders.
    constexpr Shape kShapes[] = {{128, 64}, {128, 256}, {127, 63}, {127, 255}};
    for (const Shape shape : kShapes)
    {
        const std::string kernel = "Oscillator/ConvolveDirectForm/Taps" + std::to_string(shape.taps);
        const auto run = [shape](benchmark::State& state, int32_t level) {
            // The fixed seed gives each row of a shape the same input and taps.
            std::mt19937 generator(3);
            std::vector<float> history(static_cast<size_t>(shape.taps + shape.outputs));
            std::vector<float> taps(static_cast<size_t>(shape.taps));
            std::vector<float> out(static_cast<size_t>(shape.outputs), 0.0f);
            FillNoise(generator, history.data(), history.size());
            FillNoise(generator, taps.data(), taps.size());
            // Output j reads in[j - i] back to in[-(taps - 1)], so the pointer starts taps values
            // into the history. The lowest read is then history[1] and the highest is its last
            // element.
            const float* in = history.data() + shape.taps;
            const std::function<void()> call = [&] {
                if (level < 0)
                {
                    for (int32_t j = 0; j < shape.outputs; ++j)
                    {
                        // Results are added to what out already holds, so the values carry over
                        // from call to call.
                        float sum = out[j];
                        for (int32_t i = 0; i < shape.taps; ++i)
                            sum += taps[i] * in[j - i];
                        out[j] = sum;
                    }
                }
                else
                    YConvolutionKernels::ConvolveDirectForm.BodyForLevel(level)(in, out.data(), shape.outputs,
                                                                                taps.data(), shape.taps);
            };
            Measure(state, shape.outputs, 8, call);
            // A second timing, apart from the reported one, scaled back from one sample to a whole
            // call. 64 taps by 128 outputs are 16,384 operations, so a call of 163.84 ns would
            // mean 100 GFLOP/s.
            const double ns = NanosecondsPerSample(shape.outputs, call) * shape.outputs;
            const double gflops = 2.0 * shape.taps * shape.outputs / ns;
            state.counters["GFLOPs"] = gflops;
            state.counters["share_of_fma_peak"] = gflops / PeakGflops();
        };
        // Level -1 selects the scalar loop. The callback copies run, and run copies shape, because
        // both locals are gone when the benchmark starts.
        benchmark::RegisterBenchmark(RowName(kernel, "Scalar", shape.outputs).c_str(),
                                     [=](benchmark::State& state) { run(state, -1); });
        for (const auto& [level, name] :
             {std::pair{kInstructionSetAVX2, "AVX2"}, std::pair{kInstructionSetAVX512, "AVX512"}})
            if (RegistersLevel(level))
                benchmark::RegisterBenchmark(RowName(kernel, name, shape.outputs).c_str(),
                                             [=, level = level](benchmark::State& state) { run(state, level); });
    }
}

// The constant exists for its initialiser, which registers the rows during static initialisation.
const bool registered = [] {
    RegisterReadRows();
    RegisterShapeRows();
    RegisterConvolutionRows();
    return true;
}();

} // namespace
} // namespace oscillator_kernels_bench
} // namespace corvale::bench
