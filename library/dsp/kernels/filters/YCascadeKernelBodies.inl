// Bodies of the second-order section kernels and the cascade runners, compiled once per
// instruction-set level: YCascadeKernels_SSE2.cpp, _AVX2.cpp and _AVX512.cpp define
// CORVALE_CASCADE_LEVEL (the namespace) and CORVALE_CASCADE_WIDE (0: the two-sample SSE2 forms;
// 1: four-sample groups through the look-ahead blocks, with fused multiply-adds) and include this
// file. Everything but the kernel bodies has internal linkage, and no code shared with other
// levels is called, so no function compiled for a wider level can stand in for a narrower one.

#include "dsp/kernels/filters/YCascadeKernels.h"
#include "platform/BlockCode.h"

#include <immintrin.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace corvale::kernels::CORVALE_CASCADE_LEVEL
{
namespace
{

constexpr double kLimit = kBiquadOutputLimit;
constexpr double kFlush = kBiquadFlushThreshold;
// Blocks of this many samples and more take the four-sample groups of the wide section kernels.
constexpr int32_t kBlockThreshold = 8;
constexpr int32_t kChunkSamples = 256;
// Shorter blocks take the runners' short-run path (plain sections below 16 samples, pairs below
// 32): the history in registers costs less there than the look-ahead groups of the block path,
// whose four outputs wait for a longer chain. The short runs go eight samples at a time.
constexpr int32_t kShortRunLimit = 16;
constexpr int32_t kPairedShortRunLimit = 32;
constexpr int32_t kShortRun = 8;
// Work buffers keep this many doubles in front of their data for the staged kernel's history.
constexpr int32_t kFrontRoom = 4;

inline int32_t Smaller(int32_t a, int32_t b)
{
    return a < b ? a : b;
}

// The sign bit cleared: one bit operation, no compare on the path of the value.
inline double Absolute(double value)
{
    return std::fabs(value);
}

// The section limit; a NaN becomes 0 so that one bad sample cannot poison the history for good.
// The usual case (in range) is one predicted test beside the recursion, so the limit adds no
// latency to the chain of sections a sample passes through.
inline double Limit(double y)
{
    if (__builtin_expect(Absolute(y) <= kLimit, 1))
        return y;
    if (y > kLimit)
        return kLimit;
    return y < -kLimit ? -kLimit : 0.0;
}

inline double Flush(double value)
{
    return Absolute(value) < kFlush ? 0.0 : value;
}

inline void FlushState(YBiquadState& state)
{
    state.y1 = Flush(state.y1);
    state.x1 = Flush(state.x1);
    state.y2 = Flush(state.y2);
    state.x2 = Flush(state.x2);
}

inline double* AlignedInside(double* storage)
{
    const auto address = reinterpret_cast<uintptr_t>(storage);
    return storage + ((32 - address % 32) % 32) / sizeof(double);
}

inline bool IsAligned32(const void* pointer)
{
    return reinterpret_cast<uintptr_t>(pointer) % 32 == 0;
}

// The plain recurrence of one section for one sample, limited. The history terms are summed
// first, so a sample passing through a cascade waits for one product and one addition per section.
inline double SectionStep(const YBiquadSection& s, YBiquadState& state, double x)
{
    const double history = (s.b1 * state.x1 + s.b2 * state.x2) + (s.a1 * state.y1 + s.a2 * state.y2);
    const double y = Limit(s.b0 * x + history);
    state.x2 = state.x1;
    state.x1 = x;
    state.y2 = state.y1;
    state.y1 = y;
    return y;
}

template <typename In, typename Out>
void PlainRun(const YBiquadSection& s, YBiquadState& state, const In* input, Out* output, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        output[i] = static_cast<Out>(SectionStep(s, state, static_cast<double>(input[i])));
}

void ComputeSectionLookAhead(YBiquadSection& s)
{
    const double a1 = s.a1;
    const double a2 = s.a2;
    const double h1 = a1;
    const double h2 = a1 * h1 + a2;
    const double h3 = a1 * h2 + a2 * h1;
    const double h4 = a1 * h3 + a2 * h2;
    double* block = AlignedInside(s.lookAheadStorage);
    const double rows[24] = {
        a2, a2 * h1, a2 * h2, a2 * h3, // y[n-2]
        h1, h2, h3, h4,                // y[n-1]
        1.0, h1, h2, h3,               // s0
        0.0, 1.0, h1, h2,              // s1
        0.0, 0.0, 1.0, h1,             // s2
        0.0, 0.0, 0.0, 1.0,            // s3
    };
    std::memcpy(block, rows, sizeof rows);
    s.lookAhead = block;
    s.changed = 0;
}

// Each of y[n] .. y[n+3] of the pair recurrence unrolled over four steps, as a combination of
// the twelve values the group starts from: x[n-1] .. x[n-4], x[n] .. x[n+3], y[n-1] .. y[n-4].
void ComputePairLookAhead(YBiquadPair& p)
{
    const double b[5] = {p.b0, p.b1, p.b2, p.b3, p.b4};
    const double a[5] = {0.0, p.a1, p.a2, p.a3, p.a4};
    double outputs[4][12] = {};
    for (int32_t k = 0; k < 4; ++k)
    {
        double* c = outputs[k];
        for (int32_t j = 0; j <= 4; ++j)
        {
            const int32_t m = k - j; // x[n + m]
            c[m >= 0 ? 4 + m : -m - 1] += b[j];
        }
        for (int32_t j = 1; j <= 4; ++j)
        {
            const int32_t m = k - j; // y[n + m]
            if (m >= 0)
            {
                for (int32_t r = 0; r < 12; ++r)
                    c[r] += a[j] * outputs[m][r];
            }
            else
            {
                c[8 - m - 1] += a[j];
            }
        }
    }
    double* block = AlignedInside(p.lookAheadStorage);
    for (int32_t r = 0; r < 12; ++r)
        for (int32_t k = 0; k < 4; ++k)
            block[r * 4 + k] = outputs[k][r];
    p.lookAhead = block;
    p.changed = 0;
}

#if CORVALE_CASCADE_WIDE

inline __m256d Broadcast0(__m256d v)
{
    return _mm256_permute4x64_pd(v, 0x00);
}
inline __m256d Broadcast1(__m256d v)
{
    return _mm256_permute4x64_pd(v, 0x55);
}
inline __m256d Broadcast2(__m256d v)
{
    return _mm256_permute4x64_pd(v, 0xAA);
}
inline __m256d Broadcast3(__m256d v)
{
    return _mm256_permute4x64_pd(v, 0xFF);
}

// The limit on four outputs, NaN lanes becoming 0. The test runs beside the recursion and the
// clamp only when a lane is out of range (rarely), which keeps it off the loop's critical path.
inline __m256d Limit4(__m256d y)
{
    const __m256d magnitude = _mm256_andnot_pd(_mm256_set1_pd(-0.0), y);
    const __m256d inRange = _mm256_cmp_pd(magnitude, _mm256_set1_pd(kLimit), _CMP_LE_OQ);
    if (_mm256_movemask_pd(inRange) == 0xF)
        return y;
    const __m256d ordered = _mm256_cmp_pd(y, y, _CMP_ORD_Q);
    const __m256d clamped = _mm256_min_pd(_mm256_max_pd(y, _mm256_set1_pd(-kLimit)), _mm256_set1_pd(kLimit));
    return _mm256_and_pd(clamped, ordered);
}

inline void EnsureLookAhead(YBiquadSection& s)
{
    if (s.lookAhead == nullptr || s.changed != 0)
        ComputeSectionLookAhead(s);
}

// The section's rows and feed-forward coefficients, loaded once per call.
struct SectionGroups
{
    explicit SectionGroups(const YBiquadSection& s)
        : row0(_mm256_load_pd(s.lookAhead)), row1(_mm256_load_pd(s.lookAhead + 4)),
          row2(_mm256_load_pd(s.lookAhead + 8)), row3(_mm256_load_pd(s.lookAhead + 12)),
          row4(_mm256_load_pd(s.lookAhead + 16)), row5(_mm256_load_pd(s.lookAhead + 20)),
          b0(_mm256_set1_pd(s.b0)), b1(_mm256_set1_pd(s.b1)), b2(_mm256_set1_pd(s.b2))
    {
    }

    // Four outputs from the inputs at x and the output history. previous holds the four inputs
    // before x (only its upper two lanes are read) and becomes x's: the inputs one and two samples
    // back come from shuffles of the two vectors rather than from loads that straddle the stores
    // which just wrote the buffer, which the processor cannot forward and would wait for.
    __m256d Run(const double* x, __m256d& previous, __m256d& y2, __m256d& y1) const
    {
        return RunValues(_mm256_loadu_pd(x), previous, y2, y1);
    }

    // The same from four inputs already in a register.
    [[gnu::always_inline]] __m256d RunValues(__m256d now, __m256d& previous, __m256d& y2, __m256d& y1) const
    {
        const __m256d back2 = _mm256_permute2f128_pd(previous, now, 0x21);
        const __m256d back1 = _mm256_shuffle_pd(back2, now, 0x5);
        previous = now;
        __m256d feed = _mm256_mul_pd(b0, now);
        feed = _mm256_fmadd_pd(b1, back1, feed);
        feed = _mm256_fmadd_pd(b2, back2, feed);
        __m256d inputPart = _mm256_mul_pd(row2, Broadcast0(feed));
        inputPart = _mm256_fmadd_pd(row3, Broadcast1(feed), inputPart);
        inputPart = _mm256_fmadd_pd(row4, Broadcast2(feed), inputPart);
        inputPart = _mm256_fmadd_pd(row5, Broadcast3(feed), inputPart);
        const __m256d older = _mm256_mul_pd(row0, y2);
        const __m256d y = Limit4(_mm256_add_pd(_mm256_fmadd_pd(row1, y1, inputPart), older));
        y2 = Broadcast2(y);
        y1 = Broadcast3(y);
        return y;
    }

    __m256d row0, row1, row2, row3, row4, row5;
    __m256d b0, b1, b2;
};

// The last two inputs of a group (its upper lanes) as the section's input history.
inline void StoreInputHistory(__m256d inputs, YBiquadState& state)
{
    const __m128d upper = _mm256_extractf128_pd(inputs, 1);
    state.x2 = _mm_cvtsd_f64(upper);
    state.x1 = _mm_cvtsd_f64(_mm_unpackhi_pd(upper, upper));
}

// The history after a group, flushed as FlushState would and stored at once: the outputs from
// y1 and y2 (broadcast), the inputs from the group's upper lanes.
inline void StoreFlushedState(__m256d inputs, __m256d y2, __m256d y1, YBiquadState& state)
{
    static_assert(sizeof(YBiquadState) == 4 * sizeof(double), "y1, x1, y2, x2 side by side");
    const __m256d outputs = _mm256_blend_pd(y1, y2, 0x4);                              // y1 y1 y2 y1
    const __m256d history = _mm256_permute4x64_pd(inputs, _MM_SHUFFLE(2, 0, 3, 0));      // .. x1 .. x2
    const __m256d values = _mm256_blend_pd(outputs, history, 0xA);                     // y1 x1 y2 x2
    const __m256d magnitude = _mm256_andnot_pd(_mm256_set1_pd(-0.0), values);
    // Below the threshold becomes 0; a NaN compares false and stays.
    const __m256d tiny = _mm256_cmp_pd(magnitude, _mm256_set1_pd(kFlush), _CMP_LT_OQ);
    _mm256_storeu_pd(reinterpret_cast<double*>(&state), _mm256_andnot_pd(tiny, values));
}

inline void Store4(float* output, __m256d y)
{
    _mm_storeu_ps(output, _mm256_cvtpd_ps(y));
}

// Widens a chunk of input into the work buffer.
inline void Widen(const float* input, double* work, int32_t n)
{
    for (int32_t i = 0; i < n; i += 4)
        _mm256_store_pd(work + i, _mm256_cvtps_pd(_mm_loadu_ps(input + i)));
}
inline void Widen(const double* input, double* work, int32_t n)
{
    for (int32_t i = 0; i < n; i += 4)
        _mm256_store_pd(work + i, _mm256_loadu_pd(input + i));
}

// The wide single-section body: groups of four through the look-ahead block for counts of 8 and
// more, the one to three samples left and shorter blocks sample by sample.
template <typename Sample>
void SectionWide(YBiquadSection& s, YBiquadState& state, const Sample* input, Sample* output, int32_t count)
{
    if (count <= 0)
        return;
    if (count < kBlockThreshold)
    {
        PlainRun(s, state, input, output, count);
        FlushState(state);
        return;
    }
    EnsureLookAhead(s);
    const SectionGroups groups(s);
    const int32_t grouped = count & ~3;

    alignas(32) double work[kChunkSamples];
    alignas(32) double staging[kChunkSamples];
    __m256d previous = _mm256_setr_pd(0.0, 0.0, state.x2, state.x1);
    __m256d y2 = _mm256_set1_pd(state.y2);
    __m256d y1 = _mm256_set1_pd(state.y1);
    for (int32_t start = 0; start < grouped; start += kChunkSamples)
    {
        const int32_t n = Smaller(kChunkSamples, grouped - start);
        Widen(input + start, work, n);
        Sample* out = output + start;
        if constexpr (sizeof(Sample) == sizeof(float))
        {
            for (int32_t i = 0; i < n; i += 4)
                Store4(out + i, groups.Run(work + i, previous, y2, y1));
        }
        else
        {
            double* target = IsAligned32(out) ? out : staging;
            for (int32_t i = 0; i < n; i += 4)
                _mm256_store_pd(target + i, groups.Run(work + i, previous, y2, y1));
            if (target != out)
                std::memcpy(out, staging, sizeof(double) * static_cast<size_t>(n));
        }
    }
    StoreInputHistory(previous, state);
    state.y2 = _mm256_cvtsd_f64(y2);
    state.y1 = _mm256_cvtsd_f64(y1);
    PlainRun(s, state, input + grouped, output + grouped, count - grouped);
    FlushState(state);
}

// Two sections over their own blocks of one length at once, each step for step as SectionWide
// runs it (so each output is the one a call of its own gives): the two recurrences are
// independent, so the processor works on one while the other waits for its last group. The
// inputs are widened as they are read, group by group, and the two histories stay in registers.
void SectionPairWide(YBiquadSection& sa, YBiquadState& stateA, const float* inputA, float* outputA,
                     YBiquadSection& sb, YBiquadState& stateB, const float* inputB, float* outputB, int32_t count)
{
    if (count < kBlockThreshold)
    {
        SectionWide(sa, stateA, inputA, outputA, count);
        SectionWide(sb, stateB, inputB, outputB, count);
        return;
    }
    EnsureLookAhead(sa);
    EnsureLookAhead(sb);
    const SectionGroups groupsA(sa);
    const SectionGroups groupsB(sb);
    const int32_t grouped = count & ~3;
    __m256d previousA = _mm256_setr_pd(0.0, 0.0, stateA.x2, stateA.x1);
    __m256d y2A = _mm256_set1_pd(stateA.y2);
    __m256d y1A = _mm256_set1_pd(stateA.y1);
    __m256d previousB = _mm256_setr_pd(0.0, 0.0, stateB.x2, stateB.x1);
    __m256d y2B = _mm256_set1_pd(stateB.y2);
    __m256d y1B = _mm256_set1_pd(stateB.y1);
    for (int32_t i = 0; i < grouped; i += 4)
    {
        const __m256d nowA = _mm256_cvtps_pd(_mm_loadu_ps(inputA + i));
        const __m256d nowB = _mm256_cvtps_pd(_mm_loadu_ps(inputB + i));
        const __m256d yA = groupsA.RunValues(nowA, previousA, y2A, y1A);
        const __m256d yB = groupsB.RunValues(nowB, previousB, y2B, y1B);
        Store4(outputA + i, yA);
        Store4(outputB + i, yB);
    }
    StoreInputHistory(previousA, stateA);
    stateA.y2 = _mm256_cvtsd_f64(y2A);
    stateA.y1 = _mm256_cvtsd_f64(y1A);
    PlainRun(sa, stateA, inputA + grouped, outputA + grouped, count - grouped);
    FlushState(stateA);
    StoreInputHistory(previousB, stateB);
    stateB.y2 = _mm256_cvtsd_f64(y2B);
    stateB.y1 = _mm256_cvtsd_f64(y1B);
    PlainRun(sb, stateB, inputB + grouped, outputB + grouped, count - grouped);
    FlushState(stateB);
}

#else

// The SSE2 single-section body: two outputs at a time from the history, the second through the
// first's expansion; an odd last sample through the plain recurrence.
template <typename Sample>
void SectionTwoAtATime(YBiquadSection& s, YBiquadState& state, const Sample* input, Sample* output, int32_t count)
{
    if (count <= 0)
        return;
    const double b0 = s.b0, b1 = s.b1, b2 = s.b2, a1 = s.a1, a2 = s.a2;
    const double c1 = b1 + a1 * b0;
    const double c2 = b2 + a1 * b1;
    const double c3 = a1 * a1 + a2;
    double x1 = state.x1, x2 = state.x2, y1 = state.y1, y2 = state.y2;
    int32_t i = 0;
    for (; i + 1 < count; i += 2)
    {
        const double xa = static_cast<double>(input[i]);
        const double xb = static_cast<double>(input[i + 1]);
        const double older = b2 * x2 + a2 * y2;
        const double ya = Limit(b0 * xa + b1 * x1 + a1 * y1 + older);
        const double yb = Limit(b0 * xb + c1 * xa + c2 * x1 + c3 * y1 + a1 * older);
        output[i] = static_cast<Sample>(ya);
        output[i + 1] = static_cast<Sample>(yb);
        x2 = xa;
        x1 = xb;
        y2 = ya;
        y1 = yb;
    }
    state.x1 = x1;
    state.x2 = x2;
    state.y1 = y1;
    state.y2 = y2;
    PlainRun(s, state, input + i, output + i, count - i);
    FlushState(state);
}

#endif

inline void FlushPairState(YBiquadPairState& state)
{
    state.x1 = Flush(state.x1);
    state.x2 = Flush(state.x2);
    state.x3 = Flush(state.x3);
    state.x4 = Flush(state.x4);
    state.y1 = Flush(state.y1);
    state.y2 = Flush(state.y2);
    state.y3 = Flush(state.y3);
    state.y4 = Flush(state.y4);
}

// The pair recurrence over samples in place, limited like the wide groups. The history and the
// coefficients stay in registers (the buffer could alias neither as far as the compiler knows,
// so it would go back to memory after every store), and the last output's term is added last,
// so one sample waits on the one before for a product and an addition only.
void PairPlainRun(const YBiquadPair& p, YBiquadPairState& st, double* buffer, int32_t count)
{
    const double b0 = p.b0, b1 = p.b1, b2 = p.b2, b3 = p.b3, b4 = p.b4;
    const double a1 = p.a1, a2 = p.a2, a3 = p.a3, a4 = p.a4;
    double x1 = st.x1, x2 = st.x2, x3 = st.x3, x4 = st.x4;
    double y1 = st.y1, y2 = st.y2, y3 = st.y3, y4 = st.y4;
    for (int32_t i = 0; i < count; ++i)
    {
        const double x = buffer[i];
        const double inputs = (b0 * x + b1 * x1) + (b2 * x2 + (b3 * x3 + b4 * x4));
        const double older = (a2 * y2 + a3 * y3) + a4 * y4;
        const double y = Limit((inputs + older) + a1 * y1);
        x4 = x3;
        x3 = x2;
        x2 = x1;
        x1 = x;
        y4 = y3;
        y3 = y2;
        y2 = y1;
        y1 = y;
        buffer[i] = y;
    }
    st = YBiquadPairState{x1, x2, x3, x4, y1, y2, y3, y4};
}

} // namespace

// ---- Section kernels ----

void BiquadPrepareLookAhead(YBiquadSection& section)
{
    ComputeSectionLookAhead(section);
}

void BiquadPairPrepareLookAhead(YBiquadPair& pair)
{
    ComputePairLookAhead(pair);
}

void BiquadPairCombine(YBiquadPair& pair, const YBiquadSection& a, const YBiquadSection& b)
{
    pair.b0 = a.b0 * b.b0;
    pair.b1 = a.b0 * b.b1 + a.b1 * b.b0;
    pair.b2 = a.b0 * b.b2 + a.b1 * b.b1 + a.b2 * b.b0;
    pair.b3 = a.b1 * b.b2 + a.b2 * b.b1;
    pair.b4 = a.b2 * b.b2;
    pair.a1 = a.a1 + b.a1;
    pair.a2 = a.a2 + b.a2 - a.a1 * b.a1;
    pair.a3 = -(a.a1 * b.a2 + a.a2 * b.a1);
    pair.a4 = -(a.a2 * b.a2);
    pair.changed = 1;
}

#if CORVALE_CASCADE_WIDE

void BiquadProcessDouble(YBiquadSection& section, YBiquadState& state, const double* input, double* output,
                         int32_t count)
{
    SectionWide(section, state, input, output, count);
}

CORVALE_BLOCK_CODE void BiquadProcessFloat(YBiquadSection& section, YBiquadState& state, const float* input,
                                           float* output, int32_t count)
{
    SectionWide(section, state, input, output, count);
}

CORVALE_BLOCK_CODE void BiquadProcessFloatPair(YBiquadSection& first, YBiquadState& firstState,
                                               const float* firstInput, float* firstOutput,
                                               YBiquadSection& second, YBiquadState& secondState,
                                               const float* secondInput, float* secondOutput, int32_t count)
{
    if (count <= 0)
        return;
    SectionPairWide(first, firstState, firstInput, firstOutput, second, secondState, secondInput, secondOutput,
                    count);
}

void BiquadProcessDoubleStaged(YBiquadSection& section, YBiquadState& state, double* input, double* output,
                               int32_t count)
{
    if (count <= 0)
        return;
    EnsureLookAhead(section);
    const SectionGroups groups(section);
    const int32_t grouped = count & ~3;
    input[-2] = state.x2;
    input[-1] = state.x1;
    __m256d previous = _mm256_setr_pd(0.0, 0.0, state.x2, state.x1);
    __m256d y2 = _mm256_set1_pd(state.y2);
    __m256d y1 = _mm256_set1_pd(state.y1);
    for (int32_t i = 0; i < grouped; i += 4)
        _mm256_store_pd(output + i, groups.Run(input + i, previous, y2, y1));
    if (grouped > 0 && grouped == count)
    {
        StoreFlushedState(previous, y2, y1, state);
        return;
    }
    if (grouped > 0)
    {
        StoreInputHistory(previous, state);
        state.y2 = _mm256_cvtsd_f64(y2);
        state.y1 = _mm256_cvtsd_f64(y1);
    }
    // Not part of the contract, but a count that is no multiple of four still comes out right.
    PlainRun(section, state, input + grouped, output + grouped, count - grouped);
    FlushState(state);
}

double OnePoleProcessFloat(float* output, const float* input, int32_t count, double gain, double feedback,
                           double state)
{
    if (count <= 0)
        return state;
    const double f = feedback;
    const double f2 = f * f;
    const double f3 = f2 * f;
    const double f4 = f3 * f;
    // y[n+k] = f^(k+1) y[n-1] + gain (f^k x[n] + ... + x[n+k])
    const __m256d powers = _mm256_setr_pd(f, f2, f3, f4);
    const __m256d c0 = _mm256_mul_pd(_mm256_set1_pd(gain), _mm256_setr_pd(1.0, f, f2, f3));
    const __m256d c1 = _mm256_mul_pd(_mm256_set1_pd(gain), _mm256_setr_pd(0.0, 1.0, f, f2));
    const __m256d c2 = _mm256_mul_pd(_mm256_set1_pd(gain), _mm256_setr_pd(0.0, 0.0, 1.0, f));
    const __m256d c3 = _mm256_setr_pd(0.0, 0.0, 0.0, gain);
    __m256d y = _mm256_set1_pd(state);
    int32_t i = 0;
    for (; i + 4 <= count; i += 4)
    {
        const __m256d x = _mm256_cvtps_pd(_mm_loadu_ps(input + i));
        __m256d sum = _mm256_mul_pd(c0, Broadcast0(x));
        sum = _mm256_fmadd_pd(c1, Broadcast1(x), sum);
        sum = _mm256_fmadd_pd(c2, Broadcast2(x), sum);
        sum = _mm256_fmadd_pd(c3, Broadcast3(x), sum);
        const __m256d out = _mm256_fmadd_pd(powers, y, sum);
        Store4(output + i, out);
        y = Broadcast3(out);
    }
    double last = _mm256_cvtsd_f64(y);
    if (i + 2 <= count)
    {
        const double xa = input[i];
        const double xb = input[i + 1];
        const double ya = f * last + gain * xa;
        const double yb = f2 * last + f * gain * xa + gain * xb;
        output[i] = static_cast<float>(ya);
        output[i + 1] = static_cast<float>(yb);
        last = yb;
        i += 2;
    }
    if (i < count)
    {
        last = f * last + gain * input[i];
        output[i] = static_cast<float>(last);
    }
    return Flush(last);
}

void BiquadPairProcess(YBiquadPair& pair, YBiquadPairState& st, double* buffer, int32_t count)
{
    if (count <= 0)
        return;
    // Normally prepared with the pair; a pair combined by hand gets its block on first use.
    if (pair.lookAhead == nullptr || pair.changed != 0)
        ComputePairLookAhead(pair);

    const double* block = pair.lookAhead;
    __m256d rows[12];
    for (int32_t r = 0; r < 12; ++r)
        rows[r] = _mm256_load_pd(block + 4 * r);
    // Broadcast history: x[n-1] .. x[n-4] and y[n-1] .. y[n-4].
    __m256d x1 = _mm256_set1_pd(st.x1), x2 = _mm256_set1_pd(st.x2), x3 = _mm256_set1_pd(st.x3),
            x4 = _mm256_set1_pd(st.x4);
    __m256d y1 = _mm256_set1_pd(st.y1), y2 = _mm256_set1_pd(st.y2), y3 = _mm256_set1_pd(st.y3),
            y4 = _mm256_set1_pd(st.y4);
    const int32_t grouped = count & ~3;
    for (int32_t i = 0; i < grouped; i += 4)
    {
        const __m256d x = _mm256_loadu_pd(buffer + i);
        const __m256d n0 = Broadcast0(x), n1 = Broadcast1(x), n2 = Broadcast2(x), n3 = Broadcast3(x);
        __m256d inputs = _mm256_mul_pd(rows[0], x1);
        inputs = _mm256_fmadd_pd(rows[1], x2, inputs);
        inputs = _mm256_fmadd_pd(rows[2], x3, inputs);
        inputs = _mm256_fmadd_pd(rows[3], x4, inputs);
        inputs = _mm256_fmadd_pd(rows[4], n0, inputs);
        inputs = _mm256_fmadd_pd(rows[5], n1, inputs);
        inputs = _mm256_fmadd_pd(rows[6], n2, inputs);
        inputs = _mm256_fmadd_pd(rows[7], n3, inputs);
        // Two short chains over the output history, joined by one addition.
        const __m256d newer = _mm256_fmadd_pd(rows[11], y4, _mm256_fmadd_pd(rows[8], y1, inputs));
        const __m256d older = _mm256_fmadd_pd(rows[9], y2, _mm256_mul_pd(rows[10], y3));
        const __m256d y = Limit4(_mm256_add_pd(newer, older));
        _mm256_storeu_pd(buffer + i, y);
        x4 = n0;
        x3 = n1;
        x2 = n2;
        x1 = n3;
        y4 = Broadcast0(y);
        y3 = Broadcast1(y);
        y2 = Broadcast2(y);
        y1 = Broadcast3(y);
    }
    st.x1 = _mm256_cvtsd_f64(x1);
    st.x2 = _mm256_cvtsd_f64(x2);
    st.x3 = _mm256_cvtsd_f64(x3);
    st.x4 = _mm256_cvtsd_f64(x4);
    st.y1 = _mm256_cvtsd_f64(y1);
    st.y2 = _mm256_cvtsd_f64(y2);
    st.y3 = _mm256_cvtsd_f64(y3);
    st.y4 = _mm256_cvtsd_f64(y4);
    PairPlainRun(pair, st, buffer + grouped, count - grouped);
    FlushPairState(st);
}

#else

void BiquadProcessDouble(YBiquadSection& section, YBiquadState& state, const double* input, double* output,
                         int32_t count)
{
    SectionTwoAtATime(section, state, input, output, count);
}

CORVALE_BLOCK_CODE void BiquadProcessFloat(YBiquadSection& section, YBiquadState& state, const float* input,
                                           float* output, int32_t count)
{
    SectionTwoAtATime(section, state, input, output, count);
}

CORVALE_BLOCK_CODE void BiquadProcessFloatPair(YBiquadSection& first, YBiquadState& firstState,
                                               const float* firstInput, float* firstOutput,
                                               YBiquadSection& second, YBiquadState& secondState,
                                               const float* secondInput, float* secondOutput, int32_t count)
{
    SectionTwoAtATime(first, firstState, firstInput, firstOutput, count);
    SectionTwoAtATime(second, secondState, secondInput, secondOutput, count);
}

// The plain double body: it neither writes before its input nor needs a multiple of four.
void BiquadProcessDoubleStaged(YBiquadSection& section, YBiquadState& state, double* input, double* output,
                               int32_t count)
{
    SectionTwoAtATime(section, state, static_cast<const double*>(input), output, count);
}

double OnePoleProcessFloat(float* output, const float* input, int32_t count, double gain, double feedback,
                           double state)
{
    if (count <= 0)
        return state;
    const double f = feedback;
    const double f2 = f * f;
    const double fg = f * gain;
    double y = state;
    int32_t i = 0;
    for (; i + 1 < count; i += 2)
    {
        const double xa = input[i];
        const double xb = input[i + 1];
        const double ya = f * y + gain * xa;
        y = f2 * y + fg * xa + gain * xb;
        output[i] = static_cast<float>(ya);
        output[i + 1] = static_cast<float>(y);
    }
    if (i < count)
    {
        y = f * y + gain * input[i];
        output[i] = static_cast<float>(y);
    }
    return Flush(y);
}

void BiquadPairProcess(YBiquadPair& pair, YBiquadPairState& state, double* buffer, int32_t count)
{
    if (count <= 0)
        return;
    PairPlainRun(pair, state, buffer, count);
    FlushPairState(state);
}

#endif

void BiquadProcessFloatSaturating(YBiquadSection& s, YBiquadState& state, const float* input, float* output,
                                  int32_t count, double amount)
{
    if (count <= 0)
        return;
    for (int32_t i = 0; i < count; ++i)
    {
        const double x = input[i];
        const double y = Limit(s.b0 * x + s.b1 * state.x1 + s.b2 * state.x2 + s.a1 * state.y1 + s.a2 * state.y2);
        output[i] = static_cast<float>(y);
        // The feedback history carries a soft-clipped copy of the output: tanh-like below 2.65,
        // a slowly rising line above.
        const double t = Absolute(y);
        const double size = t < 2.65 ? 0.9987566805102688 * t +
                                           t * t * (0.04239076087833382 - 0.5168815521901706 * t +
                                                    t * t * (0.3059115174837643 - 0.07531478194505326 * t +
                                                             0.006991251452063807 * t * t))
                                     : 0.016643047382363805 * t + 0.9461024711289657;
        const double saturated = y < 0.0 ? -size : size;
        state.x2 = state.x1;
        state.x1 = x;
        state.y2 = state.y1;
        state.y1 = y + amount * (saturated - y);
    }
    FlushState(state);
}

// ---- Cascade runners ----

namespace
{

// A cascade given as two contiguous arrays.
struct ContiguousChain
{
    YBiquadSection* sections;
    YBiquadState* states;
    YBiquadSection& Section(int32_t i) const { return sections[i]; }
    YBiquadState& State(int32_t i) const { return states[i]; }
};

// A cascade given as two arrays of pointers.
struct IndirectChain
{
    YBiquadSection* const* sections;
    YBiquadState* const* states;
    YBiquadSection& Section(int32_t i) const { return *sections[i]; }
    YBiquadState& State(int32_t i) const { return *states[i]; }
};

// One section from one work buffer into the other.
inline void RunStaged(YBiquadSection& s, YBiquadState& state, double* input, double* output, int32_t count)
{
#if CORVALE_CASCADE_WIDE
    BiquadProcessDoubleStaged(s, state, input, output, count);
#else
    BiquadProcessDouble(s, state, input, output, count);
#endif
}

// n is a multiple of four and work 32-byte aligned (the block path's chunks).
inline void Load(const float* input, double* work, int32_t n)
{
#if CORVALE_CASCADE_WIDE
    Widen(input, work, n);
#else
    for (int32_t i = 0; i < n; ++i)
        work[i] = input[i];
#endif
}
inline void Load(const double* input, double* work, int32_t n)
{
    std::memcpy(work, input, sizeof(double) * static_cast<size_t>(n));
}
inline void StoreChunk(const double* work, float* output, int32_t n)
{
#if CORVALE_CASCADE_WIDE
    for (int32_t i = 0; i < n; i += 4)
        Store4(output + i, _mm256_load_pd(work + i));
#else
    for (int32_t i = 0; i < n; ++i)
        output[i] = static_cast<float>(work[i]);
#endif
}
inline void StoreChunk(const double* work, double* output, int32_t n)
{
    std::memmove(output, work, sizeof(double) * static_cast<size_t>(n));
}

// Aggregate initialisation: no constructor shared with other levels is called.
inline YBiquadPairState GatherPairState(const YBiquadState& first, const YBiquadState& second)
{
    return YBiquadPairState{first.x1, first.x2, second.x1, second.x2, first.y1, first.y2, second.y1, second.y2};
}

inline void ScatterPairState(const YBiquadPairState& pairState, YBiquadState& first, YBiquadState& second)
{
    first.x1 = pairState.x1;
    first.x2 = pairState.x2;
    second.x1 = pairState.x3;
    second.x2 = pairState.x4;
    first.y1 = pairState.y1;
    first.y2 = pairState.y2;
    second.y1 = pairState.y3;
    second.y2 = pairState.y4;
}

// The pair of sections k and k + 1, ready to run: at once when it exists and neither section was
// redesigned, otherwise through YIIRCascade::PreparePairedSections.
template <typename Chain>
[[gnu::always_inline]] inline YBiquadPair* ReadyPair(const Chain& chain, int32_t k)
{
    YBiquadSection& first = chain.Section(k);
    YBiquadSection& second = chain.Section(k + 1);
    if (first.pair != nullptr && (first.changed | second.changed) == 0)
        return first.pair;
    return YIIRCascade::PreparePairedSections(first, second, chain.State(k), chain.State(k + 1));
}

// A length that is a multiple of four, in chunks of at most 256 samples, each chunk through the
// whole chain in double work buffers before the next one is read.
template <typename Sample, typename Chain>
void BlockPath(const Chain& chain, int32_t sectionCount, const Sample* input, Sample* output, int32_t length,
               bool paired)
{
    alignas(32) double storage[2][kFrontRoom + kChunkSamples];
    double* buffers[2] = {storage[0] + kFrontRoom, storage[1] + kFrontRoom};
    for (int32_t start = 0; start < length; start += kChunkSamples)
    {
        const int32_t n = Smaller(kChunkSamples, length - start);
        int32_t current = 0;
        Load(input + start, buffers[current], n);
        int32_t single = 0;
        if (paired && sectionCount >= 2)
        {
            for (int32_t i = 1; i < sectionCount; i += 2)
            {
                YBiquadState& firstState = chain.State(i - 1);
                YBiquadState& secondState = chain.State(i);
                YBiquadPair* pair = ReadyPair(chain, i - 1);
                YBiquadPairState pairState = GatherPairState(firstState, secondState);
                BiquadPairProcess(*pair, pairState, buffers[current], n);
                ScatterPairState(pairState, firstState, secondState);
            }
            single = sectionCount - (sectionCount & 1);
        }
        for (int32_t i = single; i < sectionCount; ++i)
        {
            RunStaged(chain.Section(i), chain.State(i), buffers[current], buffers[current ^ 1], n);
            current ^= 1;
        }
        StoreChunk(buffers[current], output + start, n);
    }
}

// a * b + c, fused where the level has the instruction: the short runs' steps.
[[gnu::always_inline]] inline double MulAdd(double a, double b, double c)
{
#if CORVALE_CASCADE_WIDE
    return __builtin_fma(a, b, c);
#else
    return a * b + c;
#endif
}

// Stores a section's history flushed as FlushState would, two values per operation.
[[gnu::always_inline]] inline void StoreFlushed(YBiquadState& state, double y1, double x1, double y2, double x2)
{
    static_assert(sizeof(YBiquadState) == 4 * sizeof(double), "y1, x1, y2, x2 side by side");
    const __m128d sign = _mm_set1_pd(-0.0);
    const __m128d threshold = _mm_set1_pd(kFlush);
    const __m128d newer = _mm_setr_pd(y1, x1);
    const __m128d older = _mm_setr_pd(y2, x2);
    // Below the threshold becomes 0; a NaN compares false and stays.
    const __m128d tinyNewer = _mm_cmplt_pd(_mm_andnot_pd(sign, newer), threshold);
    const __m128d tinyOlder = _mm_cmplt_pd(_mm_andnot_pd(sign, older), threshold);
    double* target = reinterpret_cast<double*>(&state);
    _mm_storeu_pd(target, _mm_andnot_pd(tinyNewer, newer));
    _mm_storeu_pd(target + 2, _mm_andnot_pd(tinyOlder, older));
}

// One section over a short run of kCount samples in place, the samples and the history in
// registers. Samples go two at a time, the second through the first's expansion (as the SSE2
// body does), so each output waits on the history of the pair before it for one multiply-add
// chain only; an odd last sample takes the plain recurrence. The output's own input term comes
// last, so a sample passing through the cascade waits for one multiply-add per section.
template <int32_t kCount>
[[gnu::always_inline]] inline void SectionShortRun(const YBiquadSection& s, YBiquadState& state,
                                                   double (&samples)[kCount])
{
    const double b0 = s.b0, b1 = s.b1, b2 = s.b2, a1 = s.a1, a2 = s.a2;
    double x1 = state.x1, x2 = state.x2, y1 = state.y1, y2 = state.y2;
    if constexpr (kCount >= 2)
    {
        const double c1 = MulAdd(a1, b0, b1);
        const double c2 = MulAdd(a1, b1, b2);
        const double c3 = MulAdd(a1, a1, a2);
#pragma GCC unroll 8
        for (int32_t i = 0; i + 1 < kCount; i += 2)
        {
            const double xa = samples[i];
            const double xb = samples[i + 1];
            const double older = MulAdd(a2, y2, b2 * x2);
            const double ya = Limit(MulAdd(b0, xa, MulAdd(a1, y1, MulAdd(b1, x1, older))));
            const double yb = Limit(MulAdd(b0, xb, MulAdd(c1, xa, MulAdd(c3, y1, MulAdd(c2, x1, a1 * older)))));
            x2 = xa;
            x1 = xb;
            y2 = ya;
            y1 = yb;
            samples[i] = ya;
            samples[i + 1] = yb;
        }
    }
    if constexpr (kCount % 2 == 1)
    {
        const double x = samples[kCount - 1];
        const double y = Limit(MulAdd(b0, x, MulAdd(a1, y1, MulAdd(a2, y2, MulAdd(b2, x2, b1 * x1)))));
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        samples[kCount - 1] = y;
    }
    StoreFlushed(state, y1, x1, y2, x2);
}

// A pair over a short run of kCount samples in place, limited like the block path (so that a NaN
// cannot stay in the pair's history); samples and history in registers. The pair history lives
// in the two sections' states: inputs x1, x2 in the first, x3, x4 in the second, and likewise the
// outputs.
template <int32_t kCount>
[[gnu::always_inline]] inline void PairShortRun(const YBiquadPair& p, YBiquadState& first, YBiquadState& second,
                                                double (&samples)[kCount])
{
    const double b0 = p.b0, b1 = p.b1, b2 = p.b2, b3 = p.b3, b4 = p.b4;
    const double a1 = p.a1, a2 = p.a2, a3 = p.a3, a4 = p.a4;
    double x1 = first.x1, x2 = first.x2, x3 = second.x1, x4 = second.x2;
    double y1 = first.y1, y2 = first.y2, y3 = second.y1, y4 = second.y2;
#pragma GCC unroll 8
    for (int32_t i = 0; i < kCount; ++i)
    {
        const double x = samples[i];
        const double inputs = MulAdd(b4, x4, MulAdd(b3, x3, MulAdd(b2, x2, b1 * x1)));
        const double older = MulAdd(a2, y2, MulAdd(a4, y4, MulAdd(a3, y3, inputs)));
        const double y = Limit(MulAdd(b0, x, MulAdd(a1, y1, older)));
        x4 = x3;
        x3 = x2;
        x2 = x1;
        x1 = x;
        y4 = y3;
        y3 = y2;
        y2 = y1;
        y1 = y;
        samples[i] = y;
    }
    StoreFlushed(first, y1, x1, y2, x2);
    StoreFlushed(second, y3, x3, y4, x4);
}

// kCount samples (fewer than the block path takes) widened into registers, then each section, or
// pair of sections starting at an even position as in the block path, over all of them in turn.
template <int32_t kCount, typename Sample, typename Chain>
void ShortRunOf(const Chain& chain, int32_t sectionCount, const Sample* input, Sample* output, bool paired)
{
    double samples[kCount];
    for (int32_t i = 0; i < kCount; ++i)
        samples[i] = static_cast<double>(input[i]);
    int32_t k = 0;
    if (paired)
    {
        for (; k + 1 < sectionCount; k += 2)
            PairShortRun(*ReadyPair(chain, k), chain.State(k), chain.State(k + 1), samples);
    }
    for (; k < sectionCount; ++k)
        SectionShortRun(chain.Section(k), chain.State(k), samples);
    for (int32_t i = 0; i < kCount; ++i)
        output[i] = static_cast<Sample>(samples[i]);
}

// The short-run path: runs of eight samples, then one body for the count left, so that the
// samples never go through memory between the sections.
template <typename Sample, typename Chain>
void ShortRun(const Chain& chain, int32_t sectionCount, const Sample* input, Sample* output, int32_t count,
              bool paired)
{
    if (sectionCount < 1)
        return;
    for (; count >= kShortRun; count -= kShortRun, input += kShortRun, output += kShortRun)
        ShortRunOf<kShortRun>(chain, sectionCount, input, output, paired);
    switch (count)
    {
    case 1: ShortRunOf<1>(chain, sectionCount, input, output, paired); break;
    case 2: ShortRunOf<2>(chain, sectionCount, input, output, paired); break;
    case 3: ShortRunOf<3>(chain, sectionCount, input, output, paired); break;
    case 4: ShortRunOf<4>(chain, sectionCount, input, output, paired); break;
    case 5: ShortRunOf<5>(chain, sectionCount, input, output, paired); break;
    case 6: ShortRunOf<6>(chain, sectionCount, input, output, paired); break;
    case 7: ShortRunOf<7>(chain, sectionCount, input, output, paired); break;
    default: break;
    }
}

template <typename Sample, typename Chain>
void RunCascade(const Chain& chain, int32_t sectionCount, const Sample* input, Sample* output, int32_t count,
                bool usePairs)
{
    if (count <= 0)
        return;
    if (sectionCount <= 0)
    {
        if (input != output)
            std::memmove(output, input, sizeof(Sample) * static_cast<size_t>(count));
        return;
    }
    const bool paired = usePairs && chain.Section(0).pairable != 0;
    if (count >= (paired ? kPairedShortRunLimit : kShortRunLimit))
    {
        const int32_t length = count & ~3;
        BlockPath(chain, sectionCount, input, output, length, paired);
        input += length;
        output += length;
        count &= 3;
    }
    ShortRun(chain, sectionCount, input, output, count, paired);
}

} // namespace

void CascadeProcessFloat(YBiquadSection* sections, YBiquadState* states, int32_t sectionCount, const float* input,
                         float* output, int32_t count, bool usePairs)
{
    RunCascade(ContiguousChain{sections, states}, sectionCount, input, output, count, usePairs);
}

void CascadeProcessFloatIndirect(YBiquadSection* const* sections, YBiquadState* const* states, int32_t sectionCount,
                                 const float* input, float* output, int32_t count, bool usePairs)
{
    RunCascade(IndirectChain{sections, states}, sectionCount, input, output, count, usePairs);
}

void CascadeProcessDouble(YBiquadSection* sections, YBiquadState* states, int32_t sectionCount, const double* input,
                          double* output, int32_t count, bool usePairs)
{
    RunCascade(ContiguousChain{sections, states}, sectionCount, input, output, count, usePairs);
}

void CascadeProcessDoubleIndirect(YBiquadSection* const* sections, YBiquadState* const* states,
                                  int32_t sectionCount, const double* input, double* output, int32_t count,
                                  bool usePairs)
{
    RunCascade(IndirectChain{sections, states}, sectionCount, input, output, count, usePairs);
}

} // namespace corvale::kernels::CORVALE_CASCADE_LEVEL
