// The lane math of the AVX levels (MapLaneFunction on 1,024 values) against glibc's scalar
// functions and libmvec's eight-lane AVX2 entries, in the same run: nanoseconds per value, the
// ratios to both, and the largest error against glibc in units in the last place.
#include "dsp/kernels/YVectorKernels.h"

#include "KernelBenchSupport.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#pragma GCC push_options
#pragma GCC target("avx2,fma")
extern "C"
{
    __m256 _ZGVdN8v_sinf(__m256);
    __m256 _ZGVdN8v_cosf(__m256);
    __m256 _ZGVdN8v_expf(__m256);
    __m256 _ZGVdN8v_logf(__m256);
    __m256 _ZGVdN8v_tanhf(__m256);
    __m256 _ZGVdN8v_atanf(__m256);
}
#pragma GCC pop_options

namespace corvale::bench
{
namespace lane_math_bench
{
namespace
{

// A multiple of 8, so MapLibmvec covers every value without a remainder loop.
constexpr int32_t kValues = 1024;

using VectorEntry = __m256 (*)(__m256);

struct LaneRow
{
    const char* name;
    YLaneFunction function;
    float (*glibc)(float);
    VectorEntry libmvec;
    float low; // arguments uniform in [low, high]
    float high;
};

// The ranges keep results finite and normal: e^80 is about 5.5e34, below the float maximum of
// 3.4e38, and e^-80 about 1.8e-35, above the smallest normal 1.2e-38. The logarithm starts above
// zero, where it is still finite.
const LaneRow kLaneRows[] = {
    {"Sin", YLaneFunction::Sine, ::sinf, _ZGVdN8v_sinf, -100.0f, 100.0f},
    {"Cos", YLaneFunction::Cosine, ::cosf, _ZGVdN8v_cosf, -100.0f, 100.0f},
    {"Exp", YLaneFunction::Exponential, ::expf, _ZGVdN8v_expf, -80.0f, 80.0f},
    {"Log", YLaneFunction::Logarithm, ::logf, _ZGVdN8v_logf, 1e-6f, 1e6f},
    {"Tanh", YLaneFunction::HyperbolicTangent, ::tanhf, _ZGVdN8v_tanhf, -5.0f, 5.0f},
    {"Atan", YLaneFunction::ArcTangent, ::atanf, _ZGVdN8v_atanf, -20.0f, 20.0f},
};

// The target attribute allows AVX2 intrinsics in a file built for a lower level, so the caller
// must know that the processor has AVX2.
__attribute__((target("avx2,fma"))) void MapLibmvec(VectorEntry entry, const float* in, float* out,
                                                    int32_t count)
{
    // Only whole groups of eight are written: a count of 20 would fill 16 values and leave the
    // last four of out untouched. Loads and stores are unaligned because a vector<float> promises
    // no 32-byte alignment.
    for (int32_t i = 0; i + 8 <= count; i += 8)
        _mm256_storeu_ps(out + i, entry(_mm256_loadu_ps(in + i)));
}

int64_t UlpDistance(float a, float b)
{
    // Also makes +0 and -0, and two equal infinities, count as no error.
    if (a == b)
        return 0;
    // NaN (even against NaN) or an infinity on one side has no meaningful distance, so it returns
    // 1073741824, which stands out in the maximum.
    if (!std::isfinite(a) || !std::isfinite(b))
        return 1 << 30;
    // Turns the sign-and-magnitude bits into integers that rise with the float, so subtracting
    // them counts representable steps. 1.0f (0x3F800000) and its upper neighbour (0x3F800001) are
    // 1 apart; the smallest denormals of either sign map to 1 and -1, so they are 2 apart.
    auto ordered = [](float x)
    {
        int32_t bits;
        std::memcpy(&bits, &x, sizeof bits);
        return bits < 0 ? -static_cast<int64_t>(bits & 0x7FFFFFFF) : static_cast<int64_t>(bits);
    };
    // Needs 64 bits: the largest finite float and its negative are 4278190078 steps apart.
    return std::abs(ordered(a) - ordered(b));
}

void RegisterLaneRows()
{
    for (const LaneRow& row : kLaneRows)
    {
        const std::string kernel = std::string("LaneMath/").append(row.name);
        // Captures by value copy the whole row, so the closure does not depend on the loop that
        // registered it.
        benchmark::RegisterBenchmark(RowName(kernel, "glibc", kValues).c_str(),
                                     [=](benchmark::State& state)
                                     {
                                         std::vector<float> in(kValues), out(kValues);
                                         // The level rows use the same seed and range, so both
                                         // kinds of row work on identical arguments.
                                         std::mt19937 generator(3);
                                         std::uniform_real_distribution<float> distribution(row.low,
                                                                                            row.high);
                                         for (float& x : in)
                                             x = distribution(generator);
                                         // Eight bytes per value: one float read and one written.
                                         Measure(state, kValues, 8,
                                                 [&]
                                                 {
                                                     for (int32_t i = 0; i < kValues; ++i)
                                                         out[i] = row.glibc(in[i]);
                                                 });
                                     });
        // Both pairs deduce const char* for the name, although the literals differ in length; the
        // braced list needs one common type.
        for (const auto& entry :
             {std::pair{kInstructionSetAVX2, "AVX2"}, std::pair{kInstructionSetAVX512, "AVX512"}})
        {
            const auto level = entry.first; // copies: lambdas below capture them
            const auto name = entry.second;
            if (!RegistersLevel(level))
                continue;
            benchmark::RegisterBenchmark(
                RowName(kernel, name, kValues).c_str(),
                [=](benchmark::State& state)
                {
                    std::vector<float> in(kValues), out(kValues), reference(kValues), vector(kValues);
                    std::mt19937 generator(3);
                    std::uniform_real_distribution<float> distribution(row.low, row.high);
                    for (float& x : in)
                        x = distribution(generator);
                    // Fetches this level's body directly, so the row times that level and not
                    // whichever one dispatch would pick.
                    const auto map = YVectorKernels::MapLaneFunction.BodyForLevel(level);
                    Measure(state, kValues, 8,
                            [&] { map(row.function, in.data(), nullptr, out.data(), kValues); });
                    // The ratios come from three timings taken one after another by the same
                    // helper, not from Measure. These calls also fill out, reference and vector,
                    // so the error loop below must come after the first two.
                    const double own = NanosecondsPerSample(
                        kValues, [&] { map(row.function, in.data(), nullptr, out.data(), kValues); });
                    const double glibc = NanosecondsPerSample(kValues,
                                                              [&]
                                                              {
                                                                  for (int32_t i = 0; i < kValues; ++i)
                                                                      reference[i] = row.glibc(in[i]);
                                                              });
                    const double libmvec = NanosecondsPerSample(
                        kValues, [&] { MapLibmvec(row.libmvec, in.data(), vector.data(), kValues); });
                    int64_t worst = 0;
                    for (int32_t i = 0; i < kValues; ++i)
                        worst = std::max(worst, UlpDistance(out[i], reference[i]));
                    state.counters["ns_per_value"] = own;
                    state.counters["glibc_ns"] = glibc;
                    state.counters["libmvec_ns"] = libmvec;
                    // Above 1 means the lane math is faster: 8 ns against 2 ns gives 4.
                    state.counters["speedup_vs_glibc"] = glibc / own;
                    state.counters["speedup_vs_libmvec"] = libmvec / own;
                    state.counters["max_ulp"] = static_cast<double>(worst);
                });
        }
    }
}

// Initialising this constant registers the rows during static initialisation, before main runs the
// benchmarks.
const bool registered = []
{
    RegisterLaneRows();
    return true;
}();

} // namespace
} // namespace lane_math_bench
} // namespace corvale::bench
