// Bodies of the curve segment kernels, compiled once per instruction-set level:
// YCurveKernels_SSE2.cpp, _AVX2.cpp and _AVX512.cpp each include their level's lanes and
// YCurveLanes.h and then this file. Every kernel reads the segment's fields as a block of doubles
// (see YEnvelopeSegment.h for the layouts) and writes f(x) for a ramp start + i step or a buffer
// of x values. The SSE2 bodies round after every operation and call the runtime's pow and sin;
// the AVX bodies fuse every a x b + c and map the power and sines kinds through the vector
// approximations of YCurveMath.h. A count of zero or less writes nothing; a buffer kernel's output
// may be its x array. Kernels allocate nothing and may run on the audio thread.

#include "dsp/kernels/shaping/YCurveKernels.h"
#include "dsp/kernels/YVectorKernels.h"
#include "platform/signalkit/SignalKit.h"

namespace corvale::kernels::CORVALE_KERNEL_LEVEL
{

namespace
{

template <class V>
inline V AbsAny(V v)
{
    if constexpr (std::is_arithmetic_v<V>)
        return std::fabs(v);
    else
        return curve::AbsVec(v);
}

// out[i] = f(x[i]) with f computed in C over vectors of the level's width for C; float input is
// widened to double where C is double and the result rounded to the output's type.
template <class C, class IO, class F>
inline void CurveBuffer(IO* out, const IO* x, int32_t count, const F& f)
{
    constexpr int W = std::is_same_v<C, float> ? kCurveFloatWidth : kCurveDoubleWidth;
    using VC = Vec<C, W>;
    using VIO = Vec<IO, W>;
    int32_t i = 0;
    for (; count - i >= W; i += W)
    {
        VC v;
        if constexpr (std::is_same_v<C, IO>)
            v = LoadVec<VC>(x + i);
        else
            v = __builtin_convertvector(LoadVec<VIO>(x + i), VC);
        const VC r = f(v);
        if constexpr (std::is_same_v<C, IO>)
            StoreVec(out + i, r);
        else
            StoreVec(out + i, __builtin_convertvector(r, VIO));
    }
    for (; i < count; ++i)
        out[i] = static_cast<IO>(f(static_cast<C>(x[i])));
}

// out[i] = f(start + i step): the x values are formed in double, lane k of the first vector at
// start + k step and every later vector the one before plus width x step; the values after the
// vectors restart at start + done x step and add step once per value. Where C is float the x
// values are rounded to float before f.
template <class C, class IO, class F>
inline void CurveRamp(IO* out, double start, double step, int32_t count, const F& f)
{
    constexpr int W = std::is_same_v<C, float> ? kCurveFloatWidth : kCurveDoubleWidth;
    constexpr int DW = kCurveDoubleWidth;
    constexpr int kParts = W / DW;
    using VD = Vec<double, DW>;
    using VC = Vec<C, W>;
    using VIO = Vec<IO, W>;
    int32_t done = 0;
    if (count >= W)
    {
        VD lanes[kParts];
        for (int p = 0; p < kParts; ++p)
            lanes[p] = CurveOps::Fma(Splat<VD>(step), curve::Iota<VD>(double(p * DW)), Splat<VD>(start));
        const VD advance = Splat<VD>(W * step);
        for (; count - done >= W; done += W)
        {
            VC xs;
            if constexpr (std::is_same_v<C, double>)
                xs = lanes[0];
            else
            {
                for (int p = 0; p < kParts; ++p)
                {
                    const Vec<float, DW> part = __builtin_convertvector(lanes[p], Vec<float, DW>);
                    std::memcpy(reinterpret_cast<float*>(&xs) + p * DW, &part, sizeof part);
                }
            }
            const VC r = f(xs);
            if constexpr (std::is_same_v<C, IO>)
                StoreVec(out + done, r);
            else
                StoreVec(out + done, __builtin_convertvector(r, VIO));
            for (int p = 0; p < kParts; ++p)
                lanes[p] = lanes[p] + advance;
        }
    }
    double value = done == 0 ? start : CurveOps::Fma(static_cast<double>(done), step, start);
    for (; done < count; ++done)
    {
        out[done] = static_cast<IO>(f(static_cast<C>(value)));
        value += step;
    }
}

// Fill the output with the ramp (or with start when the step is negligible), for the kinds that
// map their ramp in place.
inline void FillCurveRamp(float* out, double start, double step, int32_t count)
{
    if (std::fabs(step) >= 1e-10)
        YVectorKernels::FillRamp(out, count, start, step);
    else
        platform::FillFloats(static_cast<float>(start), out, count);
}
inline void FillCurveRamp(double* out, double start, double step, int32_t count)
{
    if (std::fabs(step) >= 1e-10)
        YVectorKernels::FillRampDouble(out, count, start, step);
    else
        platform::FillDoubles(start, out, count);
}

struct Identity
{
    template <class V>
    V operator()(V x) const
    {
        return x;
    }
};

template <class T>
struct QuadraticCurve
{
    T a, b, c;
    explicit QuadraticCurve(const double* f) : a(T(f[0])), b(T(f[1])), c(T(f[2])) {}
    template <class V>
    V operator()(V x) const
    {
        return CurveOps::Fma(x, CurveOps::Fma(Splat<V>(a), x, Splat<V>(b)), Splat<V>(c));
    }
};

struct BezierCurve
{
    double a, b, c, t0, k, ax, inverseAx;
    explicit BezierCurve(const double* f) : a(f[0]), b(f[1]), c(f[2]), t0(f[4]), k(f[5]), ax(f[6]), inverseAx(f[7]) {}
    template <class V>
    V operator()(V x) const
    {
        const V radicand = CurveOps::Fma(x, Splat<V>(ax), Splat<V>(k));
        // A negative or NaN radicand counts as 0, so s = t0 there.
        const V clamped = Select<V>(radicand > Splat<V>(0.0), radicand, Splat<V>(0.0));
        const V s = CurveOps::Fma(CurveOps::Sqrt(clamped), Splat<V>(inverseAx), Splat<V>(t0));
        return CurveOps::Fma(CurveOps::Fma(Splat<V>(a), s, Splat<V>(b)), s, Splat<V>(c));
    }
};

struct CubicCurve
{
    double a3, a2, a1, a0;
    explicit CubicCurve(const double* f) : a3(f[0]), a2(f[1]), a1(f[2]), a0(f[3]) {}
    template <class V>
    V operator()(V x) const
    {
        return CurveOps::Fma(CurveOps::Fma(CurveOps::Fma(Splat<V>(a3), x, Splat<V>(a2)), x, Splat<V>(a1)), x,
                             Splat<V>(a0));
    }
};

// The quartic in u; QuarticCurve adds the shift to x first.
struct QuarticInU
{
    double a4, a3, a2, a1, a0;
    explicit QuarticInU(const double* f) : a4(f[1]), a3(f[2]), a2(f[3]), a1(f[4]), a0(f[5]) {}
    template <class V>
    V operator()(V u) const
    {
        const V u2 = u * u;
        return CurveOps::Fma(CurveOps::Fma(Splat<V>(a4), u2, CurveOps::Fma(Splat<V>(a3), u, Splat<V>(a2))), u2,
                             CurveOps::Fma(Splat<V>(a1), u, Splat<V>(a0)));
    }
};

struct QuarticCurve
{
    double shift;
    QuarticInU polynomial;
    explicit QuarticCurve(const double* f) : shift(f[0]), polynomial(f) {}
    template <class V>
    V operator()(V x) const
    {
        return polynomial(x + Splat<V>(shift));
    }
};

struct QuarticPairCurve
{
    QuarticCurve first, second;
    double split;
    explicit QuarticPairCurve(const double* f) : first(f), second(f + 6), split(f[12]) {}
    template <class V>
    V operator()(V x) const
    {
        return Select<V>(x < Splat<V>(split), first(x), second(x));
    }
};

template <class T>
struct StairsCurve
{
    T x0, y0, stepsPerUnit, stepHeight;
    explicit StairsCurve(const double* f) : x0(T(f[1])), y0(T(f[2])), stepsPerUnit(T(f[4])), stepHeight(T(f[5])) {}
    template <class V>
    V operator()(V x) const
    {
        const auto index = CurveOps::TruncI32((x - Splat<V>(x0)) * Splat<V>(stepsPerUnit));
        return CurveOps::Fma(IndexValue<V>(index), Splat<V>(stepHeight), Splat<V>(y0));
    }
};

template <class T>
struct PulsesCurve
{
    T x0, levelA, levelB, rate;
    explicit PulsesCurve(const double* f) : x0(T(f[1])), levelA(T(f[2])), levelB(T(f[3])), rate(T(f[5])) {}
    template <class V>
    V operator()(V x) const
    {
        const auto index = CurveOps::TruncI32((x - Splat<V>(x0)) * Splat<V>(rate));
        return Select<V>(IndexIsOdd<V>(index), Splat<V>(levelB), Splat<V>(levelA));
    }
};

template <class T>
struct SawCurve
{
    T x0, base, amplitude, rate;
    explicit SawCurve(const double* f) : x0(T(f[1])), base(T(f[2])), amplitude(T(f[3])), rate(T(f[4])) {}
    template <class V>
    V operator()(V x) const
    {
        const V t = (x - Splat<V>(x0)) * Splat<V>(rate);
        return CurveOps::Fma(t - CurveOps::Floor(t), Splat<V>(amplitude), Splat<V>(base));
    }
};

template <class T>
struct TrianglesCurve
{
    T x0, base, amplitude, rate;
    explicit TrianglesCurve(const double* f) : x0(T(f[1])), base(T(f[2])), amplitude(T(f[3])), rate(T(f[5])) {}
    template <class V>
    V operator()(V x) const
    {
        const V t = (x - Splat<V>(x0)) * Splat<V>(rate);
        const V wave = CurveOps::Fma(Splat<V>(T(2)), t - CurveOps::Floor(t), Splat<V>(T(-1)));
        return CurveOps::Fma(Splat<V>(T(1)) - AbsAny(wave), Splat<V>(amplitude), Splat<V>(base));
    }
};

// The runtime forms of the power and sines kinds: the SSE2 bodies for every value.
inline void PowerCurveRuntime(const double* f, float* out, const float* x, int32_t count)
{
    const float shift = float(f[0]), k = float(f[1]), base = float(f[2]), amplitude = float(f[3]);
    const float e = float(f[4]), inverseE = float(f[5]);
    for (int32_t i = 0; i < count; ++i)
    {
        const float p = std::pow((x[i] + shift) * k, e);
        const float q = 1.0f - p > 0.0f ? 1.0f - p : 0.0f;
        out[i] = CurveOps::Fma(1.0f - std::pow(q, inverseE), amplitude, base);
    }
}
inline void PowerCurveRuntime(const double* f, double* out, const double* x, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
    {
        const double p = std::pow((x[i] + f[0]) * f[1], f[4]);
        const double q = 1.0 - p > 0.0 ? 1.0 - p : 0.0;
        out[i] = CurveOps::Fma(1.0 - std::pow(q, f[5]), f[3], f[2]);
    }
}
inline void SinesCurveRuntime(const double* f, float* out, const float* x, int32_t count)
{
    const float x0 = float(f[1]), middle = float(f[2]), halfAmplitude = float(f[3]), rate = float(f[5]);
    for (int32_t i = 0; i < count; ++i)
        out[i] = CurveOps::Fma(std::sin(CurveOps::Fma(x[i] - x0, rate, -1.5707964f)), halfAmplitude, middle);
}
inline void SinesCurveRuntime(const double* f, double* out, const double* x, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        out[i] = CurveOps::Fma(std::sin(CurveOps::Fma(x[i] - f[1], f[5], -1.5707963267948966)), f[3], f[2]);
}

// One power block of a pair, evaluated with the runtime's double pow.
inline double PowerPairValue(const double* b, double x)
{
    const double p = std::pow((x + b[0]) * b[1], b[4]);
    const double q = 1.0 - p > 0.0 ? 1.0 - p : 0.0;
    return CurveOps::Fma(1.0 - std::pow(q, b[5]), b[3], b[2]);
}

} // namespace

#if defined(__FMA__)
#if defined(__AVX512F__)
#define CORVALE_CURVE_FLOAT_SPLIT 16, 8, 4
#define CORVALE_CURVE_DOUBLE_SPLIT 8, 4, 2
#else
#define CORVALE_CURVE_FLOAT_SPLIT 8, 4
#define CORVALE_CURVE_DOUBLE_SPLIT 4, 2
#endif

void PowerCurveMapF32(const float* block, float* out, const float* x, int32_t count)
{
    const curve::CurvePowerBlockF32 b{block[0], block[1], block[2], block[3], block[4], block[5]};
    curve::PowerCurveMapF32Over<CurveOps, CORVALE_CURVE_FLOAT_SPLIT>(b, out, x, count);
}

void SinesCurveMapF32(const float* block, float* out, const float* x, int32_t count)
{
    const curve::CurveSinesBlockF32 b{block[0], block[1], block[2], block[3]};
    curve::SinesCurveMapF32Over<CurveOps, CORVALE_CURVE_FLOAT_SPLIT>(b, out, x, count);
}

void PowerCurveMapF64(const double* block, double* out, const double* x, int32_t count)
{
    curve::PowerCurveMapF64Over<CurveOps, CORVALE_CURVE_DOUBLE_SPLIT>(block, out, x, count);
}

void SinesCurveMapF64(const double* block, double* out, const double* x, int32_t count)
{
    curve::SinesCurveMapF64Over<CurveOps, CORVALE_CURVE_DOUBLE_SPLIT>(block, out, x, count);
}

#undef CORVALE_CURVE_FLOAT_SPLIT
#undef CORVALE_CURVE_DOUBLE_SPLIT
#endif

namespace
{

inline void PowerCurve(const double* f, float* out, const float* x, int32_t count)
{
#if defined(__FMA__)
    const float block[6] = {float(f[0]), float(f[1]), float(f[2]), float(f[3]), float(f[4]), float(f[5])};
    PowerCurveMapF32(block, out, x, count);
#else
    PowerCurveRuntime(f, out, x, count);
#endif
}
inline void PowerCurve(const double* f, double* out, const double* x, int32_t count)
{
#if defined(__FMA__)
    PowerCurveMapF64(f, out, x, count);
#else
    PowerCurveRuntime(f, out, x, count);
#endif
}
inline void SinesCurve(const double* f, float* out, const float* x, int32_t count)
{
#if defined(__FMA__)
    const float block[4] = {float(f[1]), float(f[5]), float(f[2]), float(f[3])};
    SinesCurveMapF32(block, out, x, count);
#else
    SinesCurveRuntime(f, out, x, count);
#endif
}
inline void SinesCurve(const double* f, double* out, const double* x, int32_t count)
{
#if defined(__FMA__)
    const double block[5] = {f[1], f[2], f[3], f[4], f[5]};
    SinesCurveMapF64(block, out, x, count);
#else
    SinesCurveRuntime(f, out, x, count);
#endif
}

} // namespace

// Linear: fields end, intercept, slope. The ramp runs over y in double.
void SegmentLinearRampF32(const double* f, float* out, double start, double step, int32_t count)
{
    CurveRamp<double>(out, CurveOps::Fma(f[2], start, f[1]), f[2] * step, count, Identity{});
}
void SegmentLinearRampF64(const double* f, double* out, double start, double step, int32_t count)
{
    CurveRamp<double>(out, CurveOps::Fma(f[2], start, f[1]), f[2] * step, count, Identity{});
}
void SegmentLinearBufferF32(const double* f, float* out, const float* x, int32_t count)
{
    YVectorKernels::ScaleThenOffset(out, x, count, static_cast<float>(f[2]), static_cast<float>(f[1]));
}
void SegmentLinearBufferF64(const double* f, double* out, const double* x, int32_t count)
{
    YVectorKernels::ScaleThenOffsetDouble(out, x, count, f[2], f[1]);
}

// Quadratic: a, b, c; the float forms in single precision.
void SegmentQuadraticRampF32(const double* f, float* out, double start, double step, int32_t count)
{
    CurveRamp<float>(out, start, step, count, QuadraticCurve<float>(f));
}
void SegmentQuadraticBufferF32(const double* f, float* out, const float* x, int32_t count)
{
    CurveBuffer<float>(out, x, count, QuadraticCurve<float>(f));
}
void SegmentQuadraticRampF64(const double* f, double* out, double start, double step, int32_t count)
{
    CurveRamp<double>(out, start, step, count, QuadraticCurve<double>(f));
}
void SegmentQuadraticBufferF64(const double* f, double* out, const double* x, int32_t count)
{
    CurveBuffer<double>(out, x, count, QuadraticCurve<double>(f));
}

// Quadratic Bezier: a, b, c, (flag), t0, k, ax, 1/ax; in double.
void SegmentQuadraticBezierRampF32(const double* f, float* out, double start, double step, int32_t count)
{
    CurveRamp<double>(out, start, step, count, BezierCurve(f));
}
void SegmentQuadraticBezierBufferF32(const double* f, float* out, const float* x, int32_t count)
{
    CurveBuffer<double>(out, x, count, BezierCurve(f));
}
void SegmentQuadraticBezierRampF64(const double* f, double* out, double start, double step, int32_t count)
{
    CurveRamp<double>(out, start, step, count, BezierCurve(f));
}
void SegmentQuadraticBezierBufferF64(const double* f, double* out, const double* x, int32_t count)
{
    CurveBuffer<double>(out, x, count, BezierCurve(f));
}

// Cubic: a3, a2, a1, a0 in absolute x; in double.
void SegmentCubicRampF32(const double* f, float* out, double start, double step, int32_t count)
{
    CurveRamp<double>(out, start, step, count, CubicCurve(f));
}
void SegmentCubicBufferF32(const double* f, float* out, const float* x, int32_t count)
{
    CurveBuffer<double>(out, x, count, CubicCurve(f));
}
void SegmentCubicRampF64(const double* f, double* out, double start, double step, int32_t count)
{
    CurveRamp<double>(out, start, step, count, CubicCurve(f));
}
void SegmentCubicBufferF64(const double* f, double* out, const double* x, int32_t count)
{
    CurveBuffer<double>(out, x, count, CubicCurve(f));
}

// Quartic: shift, a4 .. a0; the ramps add the shift to start once and ramp u.
void SegmentQuarticRampF32(const double* f, float* out, double start, double step, int32_t count)
{
    CurveRamp<double>(out, start + f[0], step, count, QuarticInU(f));
}
void SegmentQuarticBufferF32(const double* f, float* out, const float* x, int32_t count)
{
    CurveBuffer<double>(out, x, count, QuarticCurve(f));
}
void SegmentQuarticRampF64(const double* f, double* out, double start, double step, int32_t count)
{
    CurveRamp<double>(out, start + f[0], step, count, QuarticInU(f));
}
void SegmentQuarticBufferF64(const double* f, double* out, const double* x, int32_t count)
{
    CurveBuffer<double>(out, x, count, QuarticCurve(f));
}
void SegmentQuarticPairBufferF32(const double* f, float* out, const float* x, int32_t count)
{
    CurveBuffer<double>(out, x, count, QuarticPairCurve(f));
}
void SegmentQuarticPairBufferF64(const double* f, double* out, const double* x, int32_t count)
{
    CurveBuffer<double>(out, x, count, QuarticPairCurve(f));
}

// Power: shift, k, base, amplitude, e, 1/e. The ramps fill, then map in place.
void SegmentPowerBufferF32(const double* f, float* out, const float* x, int32_t count)
{
    if (count > 0)
        PowerCurve(f, out, x, count);
}
void SegmentPowerRampF32(const double* f, float* out, double start, double step, int32_t count)
{
    if (count <= 0)
        return;
    FillCurveRamp(out, start, step, count);
    PowerCurve(f, out, out, count);
}
void SegmentPowerBufferF64(const double* f, double* out, const double* x, int32_t count)
{
    if (count > 0)
        PowerCurve(f, out, x, count);
}
void SegmentPowerRampF64(const double* f, double* out, double start, double step, int32_t count)
{
    if (count <= 0)
        return;
    FillCurveRamp(out, start, step, count);
    PowerCurve(f, out, out, count);
}
// Power pair: two power blocks and the split; the runtime's double pow for every value.
void SegmentPowerPairBufferF32(const double* f, float* out, const float* x, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
    {
        const double value = x[i];
        out[i] = static_cast<float>(PowerPairValue(value < f[12] ? f : f + 6, value));
    }
}
void SegmentPowerPairBufferF64(const double* f, double* out, const double* x, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
    {
        const double value = x[i];
        out[i] = PowerPairValue(value < f[12] ? f : f + 6, value);
    }
}

// Stairs: end, x0, y0, step width, steps per unit, step height; the ramps fill, then map.
void SegmentStairsBufferF32(const double* f, float* out, const float* x, int32_t count)
{
    CurveBuffer<float>(out, x, count, StairsCurve<float>(f));
}
void SegmentStairsRampF32(const double* f, float* out, double start, double step, int32_t count)
{
    if (count <= 0)
        return;
    FillCurveRamp(out, start, step, count);
    CurveBuffer<float>(out, out, count, StairsCurve<float>(f));
}
void SegmentStairsBufferF64(const double* f, double* out, const double* x, int32_t count)
{
    CurveBuffer<double>(out, x, count, StairsCurve<double>(f));
}
void SegmentStairsRampF64(const double* f, double* out, double start, double step, int32_t count)
{
    if (count <= 0)
        return;
    FillCurveRamp(out, start, step, count);
    CurveBuffer<double>(out, out, count, StairsCurve<double>(f));
}

// Pulses: end, x0, level A, level B, half period, rate.
void SegmentPulsesRampF32(const double* f, float* out, double start, double step, int32_t count)
{
    CurveRamp<float>(out, start, step, count, PulsesCurve<float>(f));
}
void SegmentPulsesBufferF32(const double* f, float* out, const float* x, int32_t count)
{
    CurveBuffer<float>(out, x, count, PulsesCurve<float>(f));
}
void SegmentPulsesRampF64(const double* f, double* out, double start, double step, int32_t count)
{
    CurveRamp<double>(out, start, step, count, PulsesCurve<double>(f));
}
void SegmentPulsesBufferF64(const double* f, double* out, const double* x, int32_t count)
{
    CurveBuffer<double>(out, x, count, PulsesCurve<double>(f));
}

// Saw: end, x0, base, amplitude, rate.
void SegmentSawRampF32(const double* f, float* out, double start, double step, int32_t count)
{
    CurveRamp<float>(out, start, step, count, SawCurve<float>(f));
}
void SegmentSawBufferF32(const double* f, float* out, const float* x, int32_t count)
{
    CurveBuffer<float>(out, x, count, SawCurve<float>(f));
}
void SegmentSawRampF64(const double* f, double* out, double start, double step, int32_t count)
{
    CurveRamp<double>(out, start, step, count, SawCurve<double>(f));
}
void SegmentSawBufferF64(const double* f, double* out, const double* x, int32_t count)
{
    CurveBuffer<double>(out, x, count, SawCurve<double>(f));
}

// Triangles: end, x0, base, amplitude, (unused), rate.
void SegmentTrianglesRampF32(const double* f, float* out, double start, double step, int32_t count)
{
    CurveRamp<float>(out, start, step, count, TrianglesCurve<float>(f));
}
void SegmentTrianglesBufferF32(const double* f, float* out, const float* x, int32_t count)
{
    CurveBuffer<float>(out, x, count, TrianglesCurve<float>(f));
}
void SegmentTrianglesRampF64(const double* f, double* out, double start, double step, int32_t count)
{
    CurveRamp<double>(out, start, step, count, TrianglesCurve<double>(f));
}
void SegmentTrianglesBufferF64(const double* f, double* out, const double* x, int32_t count)
{
    CurveBuffer<double>(out, x, count, TrianglesCurve<double>(f));
}

// Sines: end, x0, middle, half amplitude, (unused), rate. The ramps fill, then map.
void SegmentSinesBufferF32(const double* f, float* out, const float* x, int32_t count)
{
    if (count > 0)
        SinesCurve(f, out, x, count);
}
void SegmentSinesRampF32(const double* f, float* out, double start, double step, int32_t count)
{
    if (count <= 0)
        return;
    FillCurveRamp(out, start, step, count);
    SinesCurve(f, out, out, count);
}
void SegmentSinesBufferF64(const double* f, double* out, const double* x, int32_t count)
{
    if (count > 0)
        SinesCurve(f, out, x, count);
}
void SegmentSinesRampF64(const double* f, double* out, double start, double step, int32_t count)
{
    if (count <= 0)
        return;
    FillCurveRamp(out, start, step, count);
    SinesCurve(f, out, out, count);
}

} // namespace corvale::kernels::CORVALE_KERNEL_LEVEL
