#pragma once

#include "dsp/kernels/YVectorKernels.h"

#include <algorithm>
#include <cstdint>

namespace corvale
{

// One piece of a compiled envelope (YEnvelopeEvaluator): a function of x serving the x values
// below its end, down to the previous segment's end. The value at one x comes from GetValue;
// runs of values come from the curve kernels of the kernel table, which read the segment's fields
// as one block of doubles. Segments are built in place in the evaluator's equal slots and are
// read-only afterwards, so any number of threads may evaluate one at once; the block operations
// allocate nothing and may run on the audio thread.
//
// The fields follow end in p[], in the order each kind lists. Kinds whose kernels read the block
// from end on (linear, stairs, pulses, saw, triangles, sines) hand &end to the kernel, the others
// p. Every kind owns nothing and is copied as plain bytes.
class YEnvelopeSegment
{
public:
    static constexpr int32_t kFieldCount = 13;

    explicit YEnvelopeSegment(double endX) : end(endX) {}

    virtual double GetValue(double x) const = 0;
    virtual void RenderRamp(float* out, double start, double step, int32_t count) const = 0;
    virtual void RenderRamp(double* out, double start, double step, int32_t count) const = 0;
    virtual void RenderBuffer(float* out, const float* x, int32_t count) const = 0;
    virtual void RenderBuffer(double* out, const double* x, int32_t count) const = 0;
    // The slope arriving at x from the left and leaving it to the right; by default the difference
    // quotient of GetValue over 1e-10.
    virtual double GetLeftDerivative(double x) const;
    virtual double GetRightDerivative(double x) const;

    double end;
    double p[kFieldCount] = {};

protected:
    YEnvelopeSegment(const YEnvelopeSegment&) = default;
    YEnvelopeSegment& operator=(const YEnvelopeSegment&) = default;
    ~YEnvelopeSegment() = default;
};

// The render operations of a kind with kernels: the four entries and whether the kernel reads
// the block from end on.
template <auto& rampF32, auto& rampF64, auto& bufferF32, auto& bufferF64, bool fromEnd>
class YKernelSegment : public YEnvelopeSegment
{
public:
    using YEnvelopeSegment::YEnvelopeSegment;

    void RenderRamp(float* out, double start, double step, int32_t count) const override
    {
        rampF32(Fields(), out, start, step, count);
    }
    void RenderRamp(double* out, double start, double step, int32_t count) const override
    {
        rampF64(Fields(), out, start, step, count);
    }
    void RenderBuffer(float* out, const float* x, int32_t count) const override
    {
        bufferF32(Fields(), out, x, count);
    }
    void RenderBuffer(double* out, const double* x, int32_t count) const override
    {
        bufferF64(Fields(), out, x, count);
    }

protected:
    const double* Fields() const { return fromEnd ? &end : p; }
};

// A level: before the first point, after the last, and for flat or zero-width pieces.
// p: level.
class YConstantSegment final : public YEnvelopeSegment
{
public:
    YConstantSegment(double endX, double level);
    double GetValue(double x) const override;
    void RenderRamp(float* out, double start, double step, int32_t count) const override;
    void RenderRamp(double* out, double start, double step, int32_t count) const override;
    void RenderBuffer(float* out, const float* x, int32_t count) const override;
    void RenderBuffer(double* out, const double* x, int32_t count) const override;
    double GetLeftDerivative(double x) const override;
    double GetRightDerivative(double x) const override;
};

// p: intercept, slope.
class YLinearSegment final
    : public YKernelSegment<YVectorKernels::SegmentLinearRampF32, YVectorKernels::SegmentLinearRampF64,
                            YVectorKernels::SegmentLinearBufferF32, YVectorKernels::SegmentLinearBufferF64, true>
{
public:
    YLinearSegment(double endX, double intercept, double slope);
    double GetValue(double x) const override;
    double GetLeftDerivative(double x) const override;
    double GetRightDerivative(double x) const override;
};

// p: a, b, c in absolute x.
class YQuadraticSegment final
    : public YKernelSegment<YVectorKernels::SegmentQuadraticRampF32, YVectorKernels::SegmentQuadraticRampF64,
                            YVectorKernels::SegmentQuadraticBufferF32, YVectorKernels::SegmentQuadraticBufferF64,
                            false>
{
public:
    YQuadraticSegment(double endX, double a, double b, double c);
    double GetValue(double x) const override;
    double GetLeftDerivative(double x) const override;
    double GetRightDerivative(double x) const override;
};

// p: offset (minus the start x), c4, c3, c2, c1, c0 of u = x + offset.
class YQuarticSegment final
    : public YKernelSegment<YVectorKernels::SegmentQuarticRampF32, YVectorKernels::SegmentQuarticRampF64,
                            YVectorKernels::SegmentQuarticBufferF32, YVectorKernels::SegmentQuarticBufferF64, false>
{
public:
    // piece: offset, c4, c3, c2, c1, c0.
    YQuarticSegment(double endX, const double (&piece)[6]);
    double GetValue(double x) const override;
    double GetLeftDerivative(double x) const override;
    double GetRightDerivative(double x) const override;

    static double Evaluate(const double* piece, double x);
};

// p: offset, scale, base, range, exponent, inverse exponent.
class YPowerSegment final
    : public YKernelSegment<YVectorKernels::SegmentPowerRampF32, YVectorKernels::SegmentPowerRampF64,
                            YVectorKernels::SegmentPowerBufferF32, YVectorKernels::SegmentPowerBufferF64, false>
{
public:
    YPowerSegment(double endX, const double (&piece)[6]);
    double GetValue(double x) const override;

    static double Evaluate(const double* piece, double x);
};

// The two-piece kinds. p: first piece (6), second piece (6), breakX; the first piece serves
// x < breakX. A ramp is cut at breakX and each part goes through the one-piece ramp kernel; a
// buffer goes through the pair kernel, which chooses the piece per value.
template <auto& rampF32, auto& rampF64, auto& bufferF32, auto& bufferF64, double (*evaluate)(const double*, double)>
class YPairSegment : public YEnvelopeSegment
{
public:
    YPairSegment(double endX, const double (&first)[6], const double (&second)[6], double breakX);
    double GetValue(double x) const override { return evaluate(x < p[12] ? p : p + 6, x); }
    void RenderRamp(float* out, double start, double step, int32_t count) const override
    {
        RenderPairRamp(out, start, step, count, rampF32);
    }
    void RenderRamp(double* out, double start, double step, int32_t count) const override
    {
        RenderPairRamp(out, start, step, count, rampF64);
    }
    void RenderBuffer(float* out, const float* x, int32_t count) const override { bufferF32(p, out, x, count); }
    void RenderBuffer(double* out, const double* x, int32_t count) const override { bufferF64(p, out, x, count); }

private:
    template <class Out, class Kernel>
    void RenderPairRamp(Out* out, double start, double step, int32_t count, const Kernel& kernel) const;
};

class YQuarticPairSegment final
    : public YPairSegment<YVectorKernels::SegmentQuarticRampF32, YVectorKernels::SegmentQuarticRampF64,
                          YVectorKernels::SegmentQuarticPairBufferF32, YVectorKernels::SegmentQuarticPairBufferF64,
                          YQuarticSegment::Evaluate>
{
public:
    using YPairSegment::YPairSegment;
};

class YPowerPairSegment final
    : public YPairSegment<YVectorKernels::SegmentPowerRampF32, YVectorKernels::SegmentPowerRampF64,
                          YVectorKernels::SegmentPowerPairBufferF32, YVectorKernels::SegmentPowerPairBufferF64,
                          YPowerSegment::Evaluate>
{
public:
    using YPairSegment::YPairSegment;
};

// p: a, b, c, linear flag (1 or 0), tOffset, radicandOffset, radicandScale, rootScale. With the
// flag set a, b, c apply to x directly; otherwise to s = sqrt(x radicandScale + radicandOffset)
// rootScale + tOffset, the radicand clamped at 0 so that rounding at the segment's start cannot
// give NaN.
class YQuadraticBezierSegment final : public YEnvelopeSegment
{
public:
    YQuadraticBezierSegment(double endX, double a, double b, double c, bool linear, double tOffset,
                            double radicandOffset, double radicandScale, double rootScale);
    double GetValue(double x) const override;
    void RenderRamp(float* out, double start, double step, int32_t count) const override;
    void RenderRamp(double* out, double start, double step, int32_t count) const override;
    void RenderBuffer(float* out, const float* x, int32_t count) const override;
    void RenderBuffer(double* out, const double* x, int32_t count) const override;

    bool IsLinear() const { return p[3] != 0.0; }
};

// p: a3, a2, a1, a0 in absolute x.
class YCubicSegment final
    : public YKernelSegment<YVectorKernels::SegmentCubicRampF32, YVectorKernels::SegmentCubicRampF64,
                            YVectorKernels::SegmentCubicBufferF32, YVectorKernels::SegmentCubicBufferF64, false>
{
public:
    YCubicSegment(double endX, double a3, double a2, double a1, double a0);
    double GetValue(double x) const override;
    double GetLeftDerivative(double x) const override;
    double GetRightDerivative(double x) const override;
};

// p: x0, y0, stepWidth, inverseStepWidth (steps per unit of x), stepHeight.
class YStairsSegment final
    : public YKernelSegment<YVectorKernels::SegmentStairsRampF32, YVectorKernels::SegmentStairsRampF64,
                            YVectorKernels::SegmentStairsBufferF32, YVectorKernels::SegmentStairsBufferF64, true>
{
public:
    YStairsSegment(double endX, double x0, double y0, double stepWidth, double stepsPerUnit, double stepHeight);
    double GetValue(double x) const override;
    double GetLeftDerivative(double x) const override;
    double GetRightDerivative(double x) const override;
};

// p: x0, firstLevel, secondLevel, halfPeriod, inverseHalfPeriod (rate).
class YPulsesSegment final
    : public YKernelSegment<YVectorKernels::SegmentPulsesRampF32, YVectorKernels::SegmentPulsesRampF64,
                            YVectorKernels::SegmentPulsesBufferF32, YVectorKernels::SegmentPulsesBufferF64, true>
{
public:
    YPulsesSegment(double endX, double x0, double firstLevel, double secondLevel, double halfPeriod, double rate);
    double GetValue(double x) const override;
    double GetLeftDerivative(double x) const override;
    double GetRightDerivative(double x) const override;
};

// p: x0, startLevel, amplitude, rate (teeth per unit of x).
class YSawSegment final
    : public YKernelSegment<YVectorKernels::SegmentSawRampF32, YVectorKernels::SegmentSawRampF64,
                            YVectorKernels::SegmentSawBufferF32, YVectorKernels::SegmentSawBufferF64, true>
{
public:
    YSawSegment(double endX, double x0, double startLevel, double amplitude, double rate);
    double GetValue(double x) const override;
};

// p: x0, startLevel, amplitude, (unused), rate.
class YTrianglesSegment final
    : public YKernelSegment<YVectorKernels::SegmentTrianglesRampF32, YVectorKernels::SegmentTrianglesRampF64,
                            YVectorKernels::SegmentTrianglesBufferF32, YVectorKernels::SegmentTrianglesBufferF64,
                            true>
{
public:
    YTrianglesSegment(double endX, double x0, double startLevel, double amplitude, double rate);
    double GetValue(double x) const override;
};

// p: x0, middle, halfAmplitude, (unused), rate (radians per unit of x).
class YSinesSegment final
    : public YKernelSegment<YVectorKernels::SegmentSinesRampF32, YVectorKernels::SegmentSinesRampF64,
                            YVectorKernels::SegmentSinesBufferF32, YVectorKernels::SegmentSinesBufferF64, true>
{
public:
    YSinesSegment(double endX, double x0, double middle, double halfAmplitude, double rate);
    double GetValue(double x) const override;
};

template <auto& rampF32, auto& rampF64, auto& bufferF32, auto& bufferF64, double (*evaluate)(const double*, double)>
YPairSegment<rampF32, rampF64, bufferF32, bufferF64, evaluate>::YPairSegment(double endX, const double (&first)[6],
                                                                             const double (&second)[6], double breakX)
    : YEnvelopeSegment(endX)
{
    for (int32_t i = 0; i < 6; ++i)
    {
        p[i] = first[i];
        p[6 + i] = second[i];
    }
    p[12] = breakX;
}

// The values up to breakX (a ramp point on breakX included) from the first piece, the rest from
// the second. A ramp that cannot reach breakX (a zero step) stays on the first piece; a backward
// ramp gives the first piece at most the value at start.
template <auto& rampF32, auto& rampF64, auto& bufferF32, auto& bufferF64, double (*evaluate)(const double*, double)>
template <class Out, class Kernel>
void YPairSegment<rampF32, rampF64, bufferF32, bufferF64, evaluate>::RenderPairRamp(Out* out, double start,
                                                                                    double step, int32_t count,
                                                                                    const Kernel& kernel) const
{
    if (count <= 0)
        return;
    const double breakX = p[12];
    if (start < breakX)
    {
        const double quotient = (breakX - start) / step;
        int32_t first = count;
        if (!(quotient >= double(count)))
            first = quotient > -1.0 ? std::min(count, int32_t(quotient) + 1) : 0;
        kernel(p, out, start, step, first);
        out += first;
        count -= first;
        start = start + first * step;
    }
    kernel(p + 6, out, start, step, count);
}

// One slot of the evaluator's segment array: room for any kind, 32-byte aligned for the kernels.
struct alignas(32) YEnvelopeSegmentSlot
{
    unsigned char bytes[128];

    YEnvelopeSegment& Get() { return *reinterpret_cast<YEnvelopeSegment*>(bytes); }
    const YEnvelopeSegment& Get() const { return *reinterpret_cast<const YEnvelopeSegment*>(bytes); }
};

static_assert(sizeof(YEnvelopeSegment) == 8 + 8 * (1 + YEnvelopeSegment::kFieldCount),
              "The kernels read end and the fields as one block of doubles.");
static_assert(sizeof(YQuarticPairSegment) <= sizeof(YEnvelopeSegmentSlot));

} // namespace corvale
