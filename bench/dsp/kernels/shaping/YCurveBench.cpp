// Speed of envelope evaluation: every curve segment kernel (kind, ramp or buffer, float or double)
// at its SSE2 and AVX2 bodies beside a memcpy of its output, at 64, 512 and 4,096 values; the
// vector power and sine mappings against glibc's scalar powf, sinf, pow, sin and its libmvec AVX2
// entries (the maximum ulp error against the runtime is printed as a counter); and Prepare, when
// nothing changed (against one shared lock and unlock) and when it rebuilds 32 and 256 points.
#include "core/threads/YProcessorInfo.h"
#include "core/threads/YSharedExclusiveLock.h"
#include "dsp/envelopes/YEnvelope.h"
#include "dsp/envelopes/YEnvelopeEvaluator.h"
#include "dsp/kernels/shaping/YCurveKernels.h"
#include "dsp/kernels/YVectorKernels.h"

#include "KernelBenchSupport.h"

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace corvale
{
namespace curve_bench
{
namespace
{

// Sizes must not exceed kMax, the length of the shared arrays, and must be multiples of 8, because
// the libmvec loops below have no tail.
constexpr int32_t kSizes[] = {64, 512, 4096};
constexpr int32_t kMax = 4096;
constexpr double kPi = 3.14159265358979323846;

// Input and output arrays for both precisions, aligned to 64 bytes so that even a 512-bit access
// at the start does not straddle a cache line.
struct Buffers
{
    alignas(64) float x[kMax];
    alignas(64) float out[kMax];
    alignas(64) double xd[kMax];
    alignas(64) double outD[kMax];

    Buffers()
    {
        // x rises from 0.1 to just under 0.9. The double is the widened float, so both precisions
        // see the same positions. The grid spans all 4,096 entries: a row of 64 values covers only
        // 0.1 to about 0.112.
        for (int32_t i = 0; i < kMax; ++i)
            xd[i] = x[i] = 0.1f + 0.8f * float(i) / kMax;
    }
};

// One static instance serves all rows, and each overwrites the outputs of the one before. Anything
// that checks a result must therefore do so right after its own run.
Buffers& Shared()
{
    static Buffers buffers;
    return buffers;
}

using RampF32 = YKernelEntry<YVectorKernels::SegmentRampF32Kernel>;
using RampF64 = YKernelEntry<YVectorKernels::SegmentRampF64Kernel>;
using BufferF32 = YKernelEntry<YVectorKernels::SegmentBufferF32Kernel>;
using BufferF64 = YKernelEntry<YVectorKernels::SegmentBufferF64Kernel>;

// One curve segment kind: its parameters, kept in double for the float kernels too, and its four
// kernel entries. The ramp pointers may be null; the buffer pointers are used unchecked.
struct Kind
{
    const char* name;
    std::vector<double> fields;
    RampF32* rampF32;
    RampF64* rampF64;
    BufferF32* bufferF32;
    BufferF64* bufferF64;
};

std::vector<Kind> Kinds()
{
    using K = YVectorKernels;
    // The two pair kinds have no ramp entries. The numbers of Power are those of powerBlock in
    // RegisterMappings, where the formula is written out; its last two, 2.5 and 0.4, are
    // reciprocals, as are the exponent pairs of PowerPair.
    return {
        {"Linear", {0.9, 0.125, 0.75}, &K::SegmentLinearRampF32, &K::SegmentLinearRampF64, &K::SegmentLinearBufferF32,
         &K::SegmentLinearBufferF64},
        {"Quadratic", {0.7, -0.3, 0.25}, &K::SegmentQuadraticRampF32, &K::SegmentQuadraticRampF64,
         &K::SegmentQuadraticBufferF32, &K::SegmentQuadraticBufferF64},
        {"QuadraticBezier", {-0.8, 1.4, 0.2, 0.0, 1.5, 0.4, -0.4, -2.5}, &K::SegmentQuadraticBezierRampF32,
         &K::SegmentQuadraticBezierRampF64, &K::SegmentQuadraticBezierBufferF32, &K::SegmentQuadraticBezierBufferF64},
        {"Cubic", {0.5, -0.7, 0.3, 0.1}, &K::SegmentCubicRampF32, &K::SegmentCubicRampF64, &K::SegmentCubicBufferF32,
         &K::SegmentCubicBufferF64},
        {"Quartic", {-0.1, 2.0, -1.0, 0.5, 0.3, 0.2}, &K::SegmentQuarticRampF32, &K::SegmentQuarticRampF64,
         &K::SegmentQuarticBufferF32, &K::SegmentQuarticBufferF64},
        {"QuarticPair", {-0.1, 1.0, 0.0, 0.0, 0.5, 0.2, -0.5, -1.0, 0.5, 0.2, 0.1, 0.5, 0.5}, nullptr, nullptr,
         &K::SegmentQuarticPairBufferF32, &K::SegmentQuarticPairBufferF64},
        {"Power", {-0.1, 1.25, 0.2, 0.6, 2.5, 0.4}, &K::SegmentPowerRampF32, &K::SegmentPowerRampF64,
         &K::SegmentPowerBufferF32, &K::SegmentPowerBufferF64},
        {"PowerPair", {-0.1, 2.5, 0.2, 0.3, 1.7, 1 / 1.7, -0.5, 2.5, 0.5, 0.3, 0.6, 1 / 0.6, 0.5}, nullptr, nullptr,
         &K::SegmentPowerPairBufferF32, &K::SegmentPowerPairBufferF64},
        {"Stairs", {0.9, 0.1, 0.2, 0.1, 10.0, 0.075}, &K::SegmentStairsRampF32, &K::SegmentStairsRampF64,
         &K::SegmentStairsBufferF32, &K::SegmentStairsBufferF64},
        {"Pulses", {0.9, 0.1, 0.8, 0.2, 0.05, 20.0}, &K::SegmentPulsesRampF32, &K::SegmentPulsesRampF64,
         &K::SegmentPulsesBufferF32, &K::SegmentPulsesBufferF64},
        {"Saw", {0.9, 0.1, 0.2, 0.6, 5.0}, &K::SegmentSawRampF32, &K::SegmentSawRampF64, &K::SegmentSawBufferF32,
         &K::SegmentSawBufferF64},
        {"Triangles", {0.9, 0.1, 0.2, 0.6, 0.0, 5.6}, &K::SegmentTrianglesRampF32, &K::SegmentTrianglesRampF64,
         &K::SegmentTrianglesBufferF32, &K::SegmentTrianglesBufferF64},
        {"Sines", {0.9, 0.1, 0.5, 0.3, 0.0, (6 * kPi - kPi) / 0.8}, &K::SegmentSinesRampF32, &K::SegmentSinesRampF64,
         &K::SegmentSinesBufferF32, &K::SegmentSinesBufferF64},
    };
}

// Level 0 marks a reference row that is registered without asking RegistersLevel. The callback
// copies count, bytes and call, since it runs after this function has returned.
void Row(const std::string& name, int32_t level, int32_t count, int32_t bytes, std::function<void()> call)
{
    if (level > 0 && !bench::RegistersLevel(level))
        return;
    benchmark::RegisterBenchmark(name.c_str(),
                                 [=](benchmark::State& state) { bench::Measure(state, count, bytes, call); });
}

void RegisterSegmentKernels()
{
    // Static because the registered callbacks keep raw pointers into the fields vectors. A local
    // list would be destroyed on return and leave them dangling.
    static const std::vector<Kind> kinds = Kinds();
    for (const Kind& kind : kinds)
    {
        const double* f = kind.fields.data();
        for (int32_t count : kSizes)
        {
            for (const auto& entry :
                 {std::pair{kInstructionSetSSE2, "SSE2"}, std::pair{kInstructionSetAVX2, "AVX2"}})
            {
                const auto level = entry.first; // copies: lambdas below capture them
                const auto levelName = entry.second;
                // Captures by reference, which works because row is called only within this loop
                // pass; the closures passed to it copy what they need.
                auto row = [&](const char* form, int32_t bytes, std::function<void()> call) {
                    Row(bench::RowName(std::string("Segment") + kind.name + form, levelName, count), level, count,
                        bytes, std::move(call));
                };
                // QuarticPair and PowerPair get buffer rows only.
                if (kind.rampF32 != nullptr)
                {
                    // Bodies are looked up here, at registration, so the lookup is not part of the
                    // timed call. Row still drops levels that are not to run.
                    auto rampF32 = kind.rampF32->BodyForLevel(level);
                    auto rampF64 = kind.rampF64->BodyForLevel(level);
                    // The step of 0.8 / count takes the ramp from 0.1 towards 0.9 at each size,
                    // 0.0125 for 64 values. A ramp reads no input array, so only the 4 or 8 bytes
                    // written per value are counted.
                    row("RampF32", 4, [=] { rampF32(f, Shared().out, 0.1, 0.8 / count, count); });
                    row("RampF64", 8, [=] { rampF64(f, Shared().outD, 0.1, 0.8 / count, count); });
                }
                auto bufferF32 = kind.bufferF32->BodyForLevel(level);
                auto bufferF64 = kind.bufferF64->BodyForLevel(level);
                // Buffer forms read one x and write one result per value, hence twice the bytes of
                // the ramp forms.
                row("BufferF32", 8, [=] { bufferF32(f, Shared().out, Shared().x, count); });
                row("BufferF64", 16, [=] { bufferF64(f, Shared().outD, Shared().xd, count); });
            }
        }
    }
    // A copy of the same output size gives a yardstick for the kernels. Like the ramp rows, it
    // counts the output bytes only.
    for (int32_t count : kSizes)
    {
        Row(bench::RowName("SegmentOutputMemcpyF32", "Reference", count), 0, count, 4,
            [=] { std::memcpy(Shared().out, Shared().x, sizeof(float) * count); });
        Row(bench::RowName("SegmentOutputMemcpyF64", "Reference", count), 0, count, 8,
            [=] { std::memcpy(Shared().outD, Shared().xd, sizeof(double) * count); });
    }
}

// glibc's libmvec AVX2 entries, found at run time so that the product links nothing of it.
struct Libmvec
{
    // Each pointer stays null if the library or that one symbol is missing, so a caller has to
    // test the pointer it is about to use.
    __m256 (*powf8)(__m256, __m256) = nullptr;
    __m256 (*sinf8)(__m256) = nullptr;
    __m256d (*pow4)(__m256d, __m256d) = nullptr;
    __m256d (*sin4)(__m256d) = nullptr;

    Libmvec()
    {
        // The handle is never closed, which keeps the function pointers valid for the rest of the
        // process.
        void* library = dlopen("libmvec.so.1", RTLD_NOW);
        if (library == nullptr)
            return;
        // In the x86 vector function naming scheme, d stands for AVX2, N for unmasked, the digit
        // for the lanes, and each v for one vector argument.
        powf8 = reinterpret_cast<decltype(powf8)>(dlsym(library, "_ZGVdN8vv_powf"));
        sinf8 = reinterpret_cast<decltype(sinf8)>(dlsym(library, "_ZGVdN8v_sinf"));
        pow4 = reinterpret_cast<decltype(pow4)>(dlsym(library, "_ZGVdN4vv_pow"));
        sin4 = reinterpret_cast<decltype(sin4)>(dlsym(library, "_ZGVdN4v_sin"));
    }
};

// The library is loaded on the first call, and later calls return the same pointers.
const Libmvec& Mvec()
{
    static const Libmvec functions;
    return functions;
}


// The mappings' formulas over libmvec's AVX2 power and sine, 8 floats or 4 doubles at a time.
__attribute__((target("avx2,fma"))) void LibmvecPowerF32(int32_t count)
{
    const Libmvec& m = Mvec();
    // Whole vectors only: a remainder would be left unwritten, and the sizes in kSizes leave none.
    // The caller has already checked powf8.
    for (int32_t i = 0; i + 8 <= count; i += 8)
    {
        // Maps x from 0.1 to 0.9 onto 0 to 1. For x = 0.5, u is 0.5, p about 0.177, q about 0.925,
        // and the result about 0.245.
        const __m256 u = _mm256_mul_ps(_mm256_add_ps(_mm256_loadu_ps(Shared().x + i), _mm256_set1_ps(-0.1f)),
                                       _mm256_set1_ps(1.25f));
        const __m256 p = m.powf8(u, _mm256_set1_ps(2.5f));
        // Rounding can push p slightly above 1. Without the clamp, the second power would get a
        // negative base and return NaN.
        const __m256 v = _mm256_max_ps(_mm256_sub_ps(_mm256_set1_ps(1.0f), p), _mm256_setzero_ps());
        const __m256 q = m.powf8(v, _mm256_set1_ps(0.4f));
        _mm256_storeu_ps(Shared().out + i, _mm256_fmadd_ps(_mm256_sub_ps(_mm256_set1_ps(1.0f), q),
                                                           _mm256_set1_ps(0.6f), _mm256_set1_ps(0.2f)));
    }
}

__attribute__((target("avx2,fma"))) void LibmvecSinesF32(int32_t count)
{
    const Libmvec& m = Mvec();
    for (int32_t i = 0; i + 8 <= count; i += 8)
    {
        // The phase starts at -pi/2 for x = 0.1, the sine's minimum, so the output begins at 0.5 -
        // 0.3 = 0.2. Up to x = 0.9 it advances by 18.4 radians, nearly three periods.
        const __m256 w = _mm256_fmadd_ps(_mm256_sub_ps(_mm256_loadu_ps(Shared().x + i), _mm256_set1_ps(0.1f)),
                                         _mm256_set1_ps(23.0f), _mm256_set1_ps(-1.5707964f));
        _mm256_storeu_ps(Shared().out + i, _mm256_fmadd_ps(m.sinf8(w), _mm256_set1_ps(0.3f), _mm256_set1_ps(0.5f)));
    }
}

__attribute__((target("avx2,fma"))) void LibmvecPowerF64(int32_t count)
{
    const Libmvec& m = Mvec();
    // Four lanes instead of eight, with the same rule that count must be a multiple of the lanes.
    for (int32_t i = 0; i + 4 <= count; i += 4)
    {
        const __m256d u = _mm256_mul_pd(_mm256_add_pd(_mm256_loadu_pd(Shared().xd + i), _mm256_set1_pd(-0.1)),
                                        _mm256_set1_pd(1.25));
        const __m256d p = m.pow4(u, _mm256_set1_pd(2.5));
        // The same guard as in the float version against a negative base.
        const __m256d v = _mm256_max_pd(_mm256_sub_pd(_mm256_set1_pd(1.0), p), _mm256_setzero_pd());
        const __m256d q = m.pow4(v, _mm256_set1_pd(0.4));
        _mm256_storeu_pd(Shared().outD + i, _mm256_fmadd_pd(_mm256_sub_pd(_mm256_set1_pd(1.0), q),
                                                            _mm256_set1_pd(0.6), _mm256_set1_pd(0.2)));
    }
}

__attribute__((target("avx2,fma"))) void LibmvecSinesF64(int32_t count)
{
    const Libmvec& m = Mvec();
    for (int32_t i = 0; i + 4 <= count; i += 4)
    {
        // Uses pi/2 in full double precision, matching runtimeSinesD; the float constant would add
        // an error far above one ulp.
        const __m256d w = _mm256_fmadd_pd(_mm256_sub_pd(_mm256_loadu_pd(Shared().xd + i), _mm256_set1_pd(0.1)),
                                          _mm256_set1_pd(23.0), _mm256_set1_pd(-1.5707963267948966));
        _mm256_storeu_pd(Shared().outD + i, _mm256_fmadd_pd(m.sin4(w), _mm256_set1_pd(0.3), _mm256_set1_pd(0.5)));
    }
}

// Distance of a from the reference b, in steps of the spacing of T at b. For b = 1.0f the step is
// 2^-23, so a = 1 + 2^-22 is 2 ulp away.
template <class T>
double UlpDistance(T a, T b)
{
    // Also settles equal infinities and zeros of opposite sign as no error.
    if (a == b)
        return 0.0;
    // A huge finite value makes a stray NaN or infinity show in the counter. A NaN distance would
    // vanish, because std::max(worst, NaN) returns worst.
    if (!std::isfinite(a) || !std::isfinite(b))
        return 1e30;
    const T scale = std::nextafter(std::fabs(b), T(INFINITY)) - std::fabs(b);
    return std::fabs(double(a) - double(b)) / double(scale);
}

// The mappings' rows: a value of x per row computed by the level's routine (or the runtime), and
// the maximum ulp distance from the runtime's own formula as a counter.
void RegisterMappings()
{
    // Static so that the captureless lambdas below can use the blocks and the pointers passed to
    // the routines stay valid when the benchmarks run. The two sine blocks are laid out
    // differently: the frequency 23 is at index 1 in the float block and at index 4 in the double
    // one.
    static const float powerBlock[6] = {-0.1f, 1.25f, 0.2f, 0.6f, 2.5f, 0.4f};
    static const float sinesBlock[4] = {0.1f, 23.0f, 0.5f, 0.3f};
    static const double powerD[6] = {-0.1, 1.25, 0.2, 0.6, 2.5, 0.4};
    static const double sinesD[5] = {0.1, 0.5, 0.3, 0.0, 23.0};
    // Takes an index into the shared input and serves twice: as the scalar row's work and as the
    // reference for the error counter. Float arguments select the float overload of std::pow, so
    // the counter measures distance from powf's result, not from the exact value.
    auto runtimePowerF = [](int32_t i) {
        const float x = Shared().x[i];
        const float p = std::pow((x + powerBlock[0]) * powerBlock[1], powerBlock[4]);
        // Keeps the base of the second power at zero or above, as the vector versions do with max.
        const float q = 1.0f - p > 0.0f ? 1.0f - p : 0.0f;
        return (1.0f - std::pow(q, powerBlock[5])) * powerBlock[3] + powerBlock[2];
    };
    auto runtimeSinesF = [](int32_t i) {
        return std::sin((Shared().x[i] - sinesBlock[0]) * sinesBlock[1] - 1.5707964f) * sinesBlock[3] + sinesBlock[2];
    };
    auto runtimePowerD = [](int32_t i) {
        const double p = std::pow((Shared().xd[i] + powerD[0]) * powerD[1], powerD[4]);
        const double q = 1.0 - p > 0.0 ? 1.0 - p : 0.0;
        return (1.0 - std::pow(q, powerD[5])) * powerD[3] + powerD[2];
    };
    // Reads the double block in its own order: start, centre, amplitude, one value unused here,
    // frequency.
    auto runtimeSinesD = [](int32_t i) {
        return std::sin((Shared().xd[i] - sinesD[0]) * sinesD[4] - 1.5707963267948966) * sinesD[2] + sinesD[1];
    };
    // The four mapping routines of one instruction set. The float and double sine routines take
    // parameter blocks of different layout, so the blocks must not be swapped.
    struct Level
    {
        const char* name;
        int32_t level;
        void (*powerF32)(const float*, float*, const float*, int32_t);
        void (*sinesF32)(const float*, float*, const float*, int32_t);
        void (*powerF64)(const double*, double*, const double*, int32_t);
        void (*sinesF64)(const double*, double*, const double*, int32_t);
    };
    // Static because the callbacks keep a pointer to an element. The routines are named directly
    // instead of through kernel entries, so the RegistersLevel test below is what holds back a
    // level that must not run.
    static const Level levels[] = {
        {"AVX2", kInstructionSetAVX2, kernels::avx2::PowerCurveMapF32, kernels::avx2::SinesCurveMapF32,
         kernels::avx2::PowerCurveMapF64, kernels::avx2::SinesCurveMapF64},
        {"AVX512", kInstructionSetAVX512, kernels::avx512::PowerCurveMapF32, kernels::avx512::SinesCurveMapF32,
         kernels::avx512::PowerCurveMapF64, kernels::avx512::SinesCurveMapF64},
    };
    for (int32_t count : kSizes)
    {
        for (const Level& l : levels)
        {
            if (!bench::RegistersLevel(l.level))
                continue;
            // Registers one row that times call and then evaluates error. It captures by reference
            // and is used only within this pass; the callback it registers copies everything.
            auto mapping = [&](const char* name, int32_t bytes, std::function<void()> call,
                               std::function<double()> error) {
                benchmark::RegisterBenchmark(bench::RowName(name, l.name, count).c_str(),
                                             [=](benchmark::State& state) {
                                                 // The order matters: error reads the shared output
                                                 // that the last timed call left behind, and it runs
                                                 // outside the timing.
                                                 bench::Measure(state, count, bytes, call);
                                                 state.counters["max ulp"] = error();
                                             });
            };
            const Level* p = &l;
            // Eight bytes per value: one float read and one written.
            mapping(
                "PowerCurveMapF32", 8, [=] { p->powerF32(powerBlock, Shared().out, Shared().x, count); },
                [=] {
                    double worst = 0;
                    // Checks exactly the count values this row wrote; entries past them may come
                    // from another row.
                    for (int32_t i = 0; i < count; ++i)
                        worst = std::max(worst, UlpDistance(Shared().out[i], runtimePowerF(i)));
                    return worst;
                });
            mapping(
                "SinesCurveMapF32", 8, [=] { p->sinesF32(sinesBlock, Shared().out, Shared().x, count); },
                [=] {
                    double worst = 0;
                    for (int32_t i = 0; i < count; ++i)
                        worst = std::max(worst, UlpDistance(Shared().out[i], runtimeSinesF(i)));
                    return worst;
                });
            // The double rows use xd and outD, and 16 bytes per value.
            mapping(
                "PowerCurveMapF64", 16, [=] { p->powerF64(powerD, Shared().outD, Shared().xd, count); },
                [=] {
                    double worst = 0;
                    for (int32_t i = 0; i < count; ++i)
                        worst = std::max(worst, UlpDistance(Shared().outD[i], runtimePowerD(i)));
                    return worst;
                });
            mapping(
                "SinesCurveMapF64", 16, [=] { p->sinesF64(sinesD, Shared().outD, Shared().xd, count); },
                [=] {
                    double worst = 0;
                    for (int32_t i = 0; i < count; ++i)
                        worst = std::max(worst, UlpDistance(Shared().outD[i], runtimeSinesD(i)));
                    return worst;
                });
        }
        // Scalar baselines on the same input, registered as level 0 and so independent of the AVX2
        // and AVX-512 checks. They have no error counter, since they compute the reference itself.
        Row(bench::RowName("PowerCurveMapF32", "Powf", count), 0, count, 8, [=] {
            for (int32_t i = 0; i < count; ++i)
                Shared().out[i] = runtimePowerF(i);
        });
        Row(bench::RowName("SinesCurveMapF32", "Sinf", count), 0, count, 8, [=] {
            for (int32_t i = 0; i < count; ++i)
                Shared().out[i] = runtimeSinesF(i);
        });
        Row(bench::RowName("PowerCurveMapF64", "Pow", count), 0, count, 16, [=] {
            for (int32_t i = 0; i < count; ++i)
                Shared().outD[i] = runtimePowerD(i);
        });
        Row(bench::RowName("SinesCurveMapF64", "Sin", count), 0, count, 16, [=] {
            for (int32_t i = 0; i < count; ++i)
                Shared().outD[i] = runtimeSinesD(i);
        });
        // The C library's vector entries are AVX2 code.
        if (!bench::RegistersLevel(kInstructionSetAVX2))
            continue;
        // The libmvec rows come last in the loop body because the continue above skips whatever
        // follows it.
        benchmark::RegisterBenchmark(bench::RowName("PowerCurveMapF32", "Libmvec", count).c_str(),
                                     [=](benchmark::State& state) {
                                         // Tested when the row runs, not at registration, so
                                         // loading the library waits until then. A missing symbol
                                         // makes this row report an error instead of calling a
                                         // null pointer, and the other three rows test their own
                                         // entries.
                                         if (Mvec().powf8 == nullptr)
                                             return state.SkipWithError("no libmvec AVX2 entries");
                                         bench::Measure(state, count, 8, [=] { LibmvecPowerF32(count); });
                                     });
        benchmark::RegisterBenchmark(bench::RowName("SinesCurveMapF32", "Libmvec", count).c_str(),
                                     [=](benchmark::State& state) {
                                         if (Mvec().sinf8 == nullptr)
                                             return state.SkipWithError("no libmvec AVX2 entries");
                                         bench::Measure(state, count, 8, [=] { LibmvecSinesF32(count); });
                                     });
        benchmark::RegisterBenchmark(bench::RowName("PowerCurveMapF64", "Libmvec", count).c_str(),
                                     [=](benchmark::State& state) {
                                         if (Mvec().pow4 == nullptr)
                                             return state.SkipWithError("no libmvec AVX2 entries");
                                         bench::Measure(state, count, 16, [=] { LibmvecPowerF64(count); });
                                     });
        benchmark::RegisterBenchmark(bench::RowName("SinesCurveMapF64", "Libmvec", count).c_str(),
                                     [=](benchmark::State& state) {
                                         if (Mvec().sin4 == nullptr)
                                             return state.SkipWithError("no libmvec AVX2 entries");
                                         bench::Measure(state, count, 16, [=] { LibmvecSinesF64(count); });
                                     });
    }
}

void RegisterPrepare()
{
    benchmark::RegisterBenchmark("EnvelopePrepare/Unchanged", [](benchmark::State& state) {
        // Declared before the envelope that receives its address, so it is destroyed after it.
        YSharedExclusiveLock lock;
        YEnvelope envelope;
        envelope.SetLock(&lock);
        envelope.Reset(0.0, 1.0);
        YEnvelopeEvaluator evaluator;
        // This first call does the initial work outside the timing, so the loop measures only
        // calls that find the envelope unchanged.
        evaluator.Prepare(envelope, false, false);
        for (auto _ : state)
            benchmark::DoNotOptimize(evaluator.Prepare(envelope, false, false));
    });
    // Times the lock pair alone, as the yardstick for the unchanged Prepare. It goes through a
    // YLockable reference, so the cost is that of the interface call.
    benchmark::RegisterBenchmark("EnvelopePrepare/SharedLockUnlock", [](benchmark::State& state) {
        YSharedExclusiveLock lock;
        YLockable& lockable = lock;
        for (auto _ : state)
        {
            benchmark::DoNotOptimize(lockable.Lock(false, false, false));
            lockable.Unlock(false);
        }
    });
    for (int32_t points : {32, 256})
    {
        benchmark::RegisterBenchmark(("EnvelopePrepare/Rebuild/" + std::to_string(points)).c_str(),
                                     [points](benchmark::State& state) {
                                         YEnvelope envelope;
                                         for (int32_t i = 0; i < points; ++i)
                                         {
                                             // Positions run evenly from 0 to 1 inclusive, which
                                             // is why the divisor is points - 1: with 32 points
                                             // the last is 31 / 31. Values cycle through 0, 0.25,
                                             // 0.5, 0.75 and 1.
                                             YEnvelopePoint* point = envelope.AddPoint(
                                                 new YEnvelopePoint(double(i) / (points - 1), (i % 5) / 4.0, 0.3));
                                             // Cycles through types 0 to 12 so that a rebuild
                                             // meets a mix of segments. Every third point also
                                             // gets a nonzero SmoothX1, and as 3 and 13 share no
                                             // factor, the 256-point row combines both settings
                                             // with each type.
                                             point->type = i % 13;
                                             point->SmoothX1 = i % 3 == 0 ? 0.4 : 0.0;
                                         }
                                         // The fields above are written directly on the points
                                         // after AddPoint, so Update follows once all of them are
                                         // set.
                                         envelope.Update();
                                         YEnvelopeEvaluator evaluator;
                                         // Room for all points is requested before the timing
                                         // starts.
                                         evaluator.Reserve(points);
                                         // Passes true as the last argument, where the unchanged
                                         // row passes false, so each iteration measures a rebuild
                                         // although the envelope stays the same.
                                         for (auto _ : state)
                                             benchmark::DoNotOptimize(evaluator.Prepare(envelope, false, true));
                                     });
    }
}

// Runs during static initialisation. The kernel bodies are looked up at this point, while libmvec
// is loaded only when one of its rows runs.
const bool registered = [] {
    RegisterSegmentKernels();
    RegisterMappings();
    RegisterPrepare();
    return true;
}();

} // namespace
} // namespace curve_bench
} // namespace corvale
