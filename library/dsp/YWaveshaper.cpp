/*
 * Shapes samples either by a plain path, which evaluates a curve on the magnitude and restores the
 * sign, or by an anti-aliased path, which divides the change of the curve's antiderivative by the
 * change of its input. SetCurve derives the gains, then Configure picks the member functions for
 * the curve family and works out the output scale. Both paths end in MixSample, which adds the
 * even term and blends in the dry input. The ramp methods overwrite mix and evenHarmonics as they
 * run, so one object cannot serve two threads at once.
 */
#include "dsp/YWaveshaper.h"

#include "platform/signalkit/SignalKit.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

// A function-local static is ready whenever it is first asked for, even while other static objects
// are still being constructed.
std::atomic<bool>& SaturationAntialiasing()
{
    static std::atomic<bool> enabled{true};
    return enabled;
}

namespace
{

// Shaping variants of the non-anti-aliased paths.
enum Variant
{
    kClip = 0,
    kFold = 1,
    kThreshold = 2,
    kThresholdFold = 3,
};

// The curve family a kind runs: the folders 7 and 8 share the curves of 1 and 6.
constexpr int32_t kFamilyOfKind[9] = {0, 1, 2, 3, 4, 5, 6, 1, 6};

// The gain pair (k0, k1) of each family, applied to (1/(1 - threshold), 1 - threshold).
constexpr float kPreFactor[7] = {1.5707964f, 1.1941919f, 1.0f, 1.0f, 3.1415927f, 3.0f, 6.2831855f};
// Together with the pre factors these give every curve a slope of 1 at zero before normalisation,
// so it joins the linear part below a threshold without a kink. Family 2 needs 0.5 because its
// parabola alone starts with slope 2.
constexpr float kPostFactor[7] = {0.63661975f, 0.83738637f, 0.5f, 1.0f, 0.31830987f, 0.33333334f, 0.15915494f};

// Triangle fold of period 2: 0 to 1 over [0, 1], back to 0 over [1, 2], and so on. Worked in
// float throughout, so magnitudes beyond the integer range fold too.
inline float Fold(float v)
{
    const float n = std::floor(v);
    const float r = v - n;
    // Halving and flooring tells odd from even without a cast to integer. For v = 1.25, n is 1 and
    // r is 0.25, so the result is 0.75.
    const bool odd = std::floor(n * 0.5f) * 2.0f != n;
    return odd ? 1.0f - r : r;
}

// One anti-aliasing step of a family: the input in the family's domain, its antiderivative of the
// curve clipped at |x| = 1, and the continuation slope beyond full scale, which bounds every
// divided difference of the clipped curve.
struct AntiderivativePoint
{
    double v;
    double integral;
};

template <int family>
constexpr double kContinuationSlope = family == 0   ? 1.0
                                      : family == 1 ? 0.7248232177119183
                                      : family == 2 ? 1.0
                                      : family == 3 ? 0.5
                                      : family == 4 ? 0.99627207622075
                                      : family == 5 ? 1.0
                                                    : 1.4129651365067377;

// The integral is even in x and, but for rounding, 0 at x = 0, so a zeroed state stands for
// silence. The constants in the beyond branches make both branches meet at |x| = 1: family 2 gives
// 1 - 1/3 from either side. A jump there would reach AntialiasStep as a false slope.
template <int family>
AntiderivativePoint Antiderivative(float input)
{
    // Double precision matters because AntialiasStep subtracts two nearly equal integrals and
    // divides by a small step.
    const double x = input;
    const bool beyond = std::fabs(x) > 1.0;
    if constexpr (family == 0)
    {
        const double b = x * 1.5707963267948966;
        return {b, beyond ? std::fabs(b) - 0.5707963267948966 : 1.0 - std::cos(b)};
    }
    else if constexpr (family == 1)
    {
        const double y = x * 1.1941918983186133;
        const double a = std::fabs(y);
        return {y, beyond ? 0.7248232177119183 * a - 0.31394781631824953 : y * y * (0.5 - 0.05 * a - 0.0375 * y * y)};
    }
    else if constexpr (family == 2)
    {
        const double a = std::fabs(x);
        return {x, beyond ? a - 0.33333333333333326 : (a * -0.3333333333333333) * (x * x) + x * x};
    }
    else if constexpr (family == 3)
    {
        return {x, beyond ? 0.5 * std::fabs(x) - 0.15342640972002736 : 0.5 * std::log(x * x + 1.0)};
    }
    else if constexpr (family == 4)
    {
        const double b = x * 3.141592653589793;
        const double a = std::fabs(b);
        // cosh grows exponentially, but it is evaluated only for a up to pi; larger inputs take
        // the linear branch.
        return {b, beyond ? a * 0.99627207622075 + -0.6795698613736127 : std::log(std::cosh(a))};
    }
    else if constexpr (family == 5)
    {
        const double b = 3.0 * x;
        const double b2 = b * b;
        // The constant -4.394449155 cancels log(27) * 4/3, which the logarithm leaves at b = 0.
        return {b, beyond ? std::fabs(b) - 0.651607518834374
                          : (b2 * 0.05555555555555555 - 4.394449155) + std::log(b2 * 9.0 + 27.0) * 1.3333333333333333};
    }
    else
    {
        const double y = x * 6.283185307179586;
        const double a = std::fabs(y);
        return {y, beyond ? 1.4129651365067377 * a - 1.8503844667068492 : std::atan(a) * a - 0.5 * std::log(y * y + 1.0)};
    }
}

// Advances the state by one sample and returns the slope: the mean of the clipped curve over the
// step. A step of 1e-10 or less keeps the last slope. The quotient is held within the family's
// continuation slope: a state left by another kind (its input in another domain) would otherwise
// give an unbounded quotient, while the true mean never leaves that bound. NaN passes.
template <int family>
double AntialiasStep(YWaveshaperState& state, float x)
{
    const AntiderivativePoint point = Antiderivative<family>(x);
    const double dv = point.v - state.lastInput;
    // Family 2 from a zeroed state: x = 1 gives (2/3 - 0) / 1 = 0.667, x = 2 then gives (5/3 -
    // 2/3) / 1 = 1, and a repeated 2 has dv = 0 and keeps the 1.
    if (std::fabs(dv) > 1e-10)
    {
        double slope = (point.integral - state.lastIntegral) / dv;
        constexpr double bound = kContinuationSlope<family>;
        if (slope > bound)
            slope = bound;
        else if (slope < -bound)
            slope = -bound;
        state.lastSlope = slope;
    }
    // Input and integral move on together even when the slope is kept, since the next quotient
    // needs the integral taken at exactly the stored input.
    state.lastInput = point.v;
    state.lastIntegral = point.integral;
    return state.lastSlope;
}

inline float MixSample(float x, float s, float mix, float even)
{
    const float m = std::min(std::fabs(s), std::fabs(s - x));
    return x + mix * ((s - x) + even * m * m);
}

template <int family>
void AntialiasedBlockFunction(const YWaveshaper& shaper, YWaveshaperState* state, const float* in, float* out,
                              int32_t count)
{
    if (count <= 0)
        return;
    // The loop works on a local copy that is written back once at the end. Without a state the
    // block starts from silence and its history is dropped.
    YWaveshaperState local{};
    if (state != nullptr)
        local = *state;
    const float scale = shaper.outputScale;
    const float mix = shaper.mix;
    const float even = shaper.evenHarmonics;
    for (int32_t i = 0; i < count; ++i)
    {
        const float x = in[i];
        const float s = static_cast<float>(AntialiasStep<family>(local, x)) * scale;
        out[i] = MixSample(x, s, mix, even);
    }
    if (state != nullptr)
        *state = local;
}

} // namespace

// Families 1 and 2 are not odd functions and have their intended shape only for e >= 0, which is
// why Shape passes magnitudes and restores the sign afterwards.
template <int family>
float YWaveshaper::Curve(float e) const
{
    const float p = preGain;
    const float q = postGain;
    if constexpr (family == 0)
        return q * std::sin(p * e);
    else if constexpr (family == 1)
    {
        const float v = p * e;
        const float v2 = v * v;
        return q * (v - (0.15f * v2 * v + 0.15f * v2));
    }
    else if constexpr (family == 2)
    {
        const float d = e * p - 1.0f;
        return (1.0f - d * d) * q;
    }
    else if constexpr (family == 3)
    {
        const float v = p * e;
        // The numerator is e rather than v, so postGain plays no part. At e = 1 - threshold, v is
        // 1 and the result is half of e.
        return e / (1.0f + v * v);
    }
    else if constexpr (family == 4)
        return q * std::tanh(p * e);
    else if constexpr (family == 5)
    {
        const float v = p * e;
        const float v2 = v * v;
        return ((v2 + 27.0f) * (v * q)) / (v2 * 9.0f + 27.0f);
    }
    else
        return q * std::atan(p * e);
}

// The shaped value of one sample, as the block functions' single-sample tails compute it: the
// folds apply only above full scale, where they change the value.
template <int family, int variant>
float YWaveshaper::Shape(float x) const
{
    const float u = std::fabs(x);
    const float t = threshold;
    float magnitude;
    if constexpr (variant == kClip)
        magnitude = u >= 1.0f ? saturationLevel : outputScale * Curve<family>(u);
    else if constexpr (variant == kFold)
        magnitude = outputScale * Curve<family>(u > 1.0f ? Fold(u) : u);
    else if constexpr (variant == kThreshold)
    {
        // The curve sees only the excess over t and is lifted by t, so both pieces meet there.
        // With t = 0.5, an input of 0.75 gives the curve 0.25.
        if (u < t)
            magnitude = outputScale * u;
        else if (u >= 1.0f)
            magnitude = saturationLevel;
        else
            magnitude = outputScale * (t + Curve<family>(u - t));
    }
    else
    {
        if (u < t)
            magnitude = outputScale * u;
        else
        {
            // Only the excess is folded, so the magnitude does not fold back below the threshold.
            // With t = 0.5 and foldGain 2, u = 1.25 gives Fold(1.5) = 0.5 and e = 0.25.
            const float e = u > 1.0f ? Fold((u - t) * foldGain) * (1.0f - t) : u - t;
            magnitude = outputScale * (t + Curve<family>(e));
        }
    }
    return std::copysign(magnitude, x);
}

float YWaveshaper::Mix(float x, float s) const
{
    return MixSample(x, s, mix, evenHarmonics);
}

template <int family, int variant>
float YWaveshaper::ShapeSample(YWaveshaperState*, float x)
{
    return Mix(x, Shape<family, variant>(x));
}

template <int family, int variant>
void YWaveshaper::ShapeBlock(YWaveshaperState*, const float* in, float* out, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        out[i] = Mix(in[i], Shape<family, variant>(in[i]));
}

template <int family>
float YWaveshaper::AntialiasedSample(YWaveshaperState* state, float x)
{
    // Without a state every call measures from silence, so the slope is the mean of the curve
    // between 0 and x.
    YWaveshaperState local{};
    YWaveshaperState& s = state != nullptr ? *state : local;
    return Mix(x, static_cast<float>(AntialiasStep<family>(s, x)) * outputScale);
}

// The slope contains neither postGain nor outputScale, so its level can differ from that of
// PlainCurveSample, whose curve includes postGain where the family uses it.
template <int family>
float YWaveshaper::AntialiasedCurveSample(YWaveshaperState* state, float x)
{
    YWaveshaperState local{};
    return static_cast<float>(AntialiasStep<family>(state != nullptr ? *state : local, x));
}

template <int family>
float YWaveshaper::PlainCurveSample(YWaveshaperState*, float x)
{
    return Curve<family>(x);
}

template <int family>
void YWaveshaper::AntialiasedBlockOperation(YWaveshaperState* state, const float* in, float* out, int32_t count)
{
    AntialiasedBlockFunction<family>(*this, state, in, out, count);
}

float YWaveshaper::PassSample(YWaveshaperState*, float x)
{
    return x;
}

void YWaveshaper::PassBlock(YWaveshaperState* state, const float* in, float* out, int32_t count)
{
    PassThroughBlock(*this, state, in, out, count);
}

void YWaveshaper::PassThroughBlock(const YWaveshaper&, YWaveshaperState*, const float* in, float* out, int32_t count)
{
    if (count > 0 && in != out)
        platform::CopyFloats(in, out, count);
}

YWaveshaperBlockFunction* YWaveshaper::AntialiasedBlock(int32_t kind)
{
    static YWaveshaperBlockFunction* const functions[7] = {
        AntialiasedBlockFunction<0>, AntialiasedBlockFunction<1>, AntialiasedBlockFunction<2>,
        AntialiasedBlockFunction<3>, AntialiasedBlockFunction<4>, AntialiasedBlockFunction<5>,
        AntialiasedBlockFunction<6>};
    // The range check has to come before the lookup, as the family table has entries for kinds 0
    // to 8 only.
    if (kind < 0 || kind > 8)
        return nullptr;
    return functions[kFamilyOfKind[kind]];
}

void YWaveshaper::ProcessRamped(YWaveshaperState* state, const float* in, float* out, int32_t count, double start,
                                double step)
{
    if (std::fabs(step) >= 1e-10)
    {
        // Each sample uses the value before the step is added: start 0, step 0.25 and 4 samples
        // give 0, 0.25, 0.5 and 0.75. mix is left at 0.75, so a continuing ramp must pass 1 as its
        // next start.
        double value = start;
        for (int32_t i = 0; i < count; ++i)
        {
            mix = static_cast<float>(value);
            value += step;
            out[i] = (this->*processSample)(state, in[i]);
        }
        return;
    }
    mix = static_cast<float>(start);
    blockKernel(*this, state, in, out, count);
}

void YWaveshaper::ProcessChannelsRamped(YWaveshaperState* states, const float* const* inputs, float* const* outputs,
                                        int32_t count, int32_t channels, uint8_t perSample, double mixStart,
                                        double mixStep, double gainStart, double gainStep, double evenStart,
                                        double evenStep)
{
    if (perSample != 0 && count >= 1 && channels >= 1)
    {
        for (int32_t channel = 0; channel < channels; ++channel)
        {
            const float* in = inputs[channel];
            float* out = outputs[channel];
            // mix and evenHarmonics are shared by all channels, so each channel restarts its own
            // running values. Carrying them over would start the second channel where the first
            // one ended.
            double mixValue = mixStart, evenValue = evenStart, gain = gainStart;
            for (int32_t i = 0; i < count; ++i)
            {
                mix = static_cast<float>(mixValue);
                mixValue += mixStep;
                evenHarmonics = static_cast<float>(evenValue);
                evenValue += evenStep;
                // The gain is applied ahead of the shaper, so the dry share of the mix carries it
                // too.
                const float x = static_cast<float>(gain * in[i]);
                out[i] = (this->*processSample)(&states[channel], x);
                gain += gainStep;
            }
        }
        return;
    }
    mix = static_cast<float>(mixStart);
    evenHarmonics = static_cast<float>(evenStart);
    for (int32_t channel = 0; channel < channels; ++channel)
    {
        const float* in = inputs[channel];
        float* out = outputs[channel];
        if (count > 0)
        {
            if (std::fabs(gainStep) >= 1e-10)
                YVectorKernels::MultiplyByRamp(out, in, count, gainStart, gainStep);
            else if (std::fabs(gainStart - 1.0) >= 1e-10)
            {
                if (in == out)
                    platform::MultiplyByConstantInPlace(static_cast<float>(gainStart), out, count);
                else
                    platform::MultiplyByConstant(in, static_cast<float>(gainStart), out, count);
            }
            else if (in != out)
                platform::CopyFloats(in, out, count);
        }
        // The signal with its gain already stands in out, so the kernel must be able to work in
        // place. An output buffer must not serve as the input of a later channel, because it is
        // overwritten before that channel is read.
        blockKernel(*this, &states[channel], out, out, count);
    }
}

YWaveshaper::YWaveshaper()
{
    // The field defaults, kind -1 and antialiased true, differ from this request, so SetCurve does
    // not return early and the function pointers get set.
    SetCurve(0, 0.0, true, false);
}

template <int family>
void YWaveshaper::Configure(bool thresholded, bool folded)
{
    if (antialiased)
    {
        processSample = &YWaveshaper::AntialiasedSample<family>;
        curveSample = &YWaveshaper::AntialiasedCurveSample<family>;
        processBlock = &YWaveshaper::AntialiasedBlockOperation<family>;
    }
    else
    {
        curveSample = &YWaveshaper::PlainCurveSample<family>;
        if (thresholded && folded)
        {
            processSample = &YWaveshaper::ShapeSample<family, kThresholdFold>;
            processBlock = &YWaveshaper::ShapeBlock<family, kThresholdFold>;
        }
        else if (thresholded)
        {
            processSample = &YWaveshaper::ShapeSample<family, kThreshold>;
            processBlock = &YWaveshaper::ShapeBlock<family, kThreshold>;
        }
        else if (folded)
        {
            processSample = &YWaveshaper::ShapeSample<family, kFold>;
            processBlock = &YWaveshaper::ShapeBlock<family, kFold>;
        }
        else
        {
            processSample = &YWaveshaper::ShapeSample<family, kClip>;
            processBlock = &YWaveshaper::ShapeBlock<family, kClip>;
        }
    }
    // Normalisation: the curve at full scale.
    fullScaleValue = 1.0f;
    outputScale = 1.0f;
    saturationLevel = 1.0f;
    // Curve reads preGain and postGain, so SetCurve must have finished both, family factors
    // included, before it calls Configure.
    const float r = Curve<family>(1.0f - threshold);
    fullScaleValue = r;
    if (normalized)
    {
        // Brings the output at full scale to 1, linear part included. Family 3 without a threshold
        // has r = 0.5 and gets a scale of 2; with a threshold of 0.5, r is 0.25 and the scale 1 /
        // 0.75.
        outputScale = 1.0f / (threshold + r);
        // The anti-aliased slope lacks postGain while r contains it, so it is put back here. For
        // family 0, r is 0.6366 and the scale becomes 0.6366 / 0.6366 = 1.
        if (antialiased)
            outputScale *= postGain;
    }
    else
        saturationLevel = r;
}

void YWaveshaper::SetCurve(int32_t newKind, double newThreshold, bool normalize, bool antialias)
{
    // Negative and NaN thresholds count as none, in the gains and in the normalisation alike.
    if (!(newThreshold > 0.0))
        newThreshold = 0.0;
    const bool thresholded = newThreshold > 1e-8;
    // The antiderivatives describe a curve that clips at full scale and has no linear region, so
    // folders and thresholds have to use the plain path.
    const bool grant = antialias && SaturationAntialiasing().load(std::memory_order_relaxed) && newKind < 7 &&
                       !thresholded;
    // The comparison below uses the rounded value. A threshold of 0.1 changes by about 1.5e-9 when
    // stored as float, which exceeds the 1e-10 tolerance and would force a new set-up on every
    // call.
    const float storedThreshold = static_cast<float>(newThreshold);
    // This compares what was granted, not what was asked for, so a change of the global switch
    // takes effect at the next call even with the same arguments.
    if (newKind == kind && grant == antialiased && normalize == normalized &&
        std::fabs(static_cast<double>(threshold) - static_cast<double>(storedThreshold)) < 1e-10)
        return;

    kind = newKind;
    threshold = storedThreshold;
    antialiased = grant;
    normalized = normalize;

    if (thresholded)
    {
        // The gains stretch the range from the threshold to 1 over the whole curve and shrink its
        // height to match: 0.5 gives preGain 2 and postGain 0.5 before the family factors. The
        // special case near 1 avoids dividing by zero.
        const float g = static_cast<float>(newThreshold >= 0.9999999999 ? 1.0 : 1.0 / (1.0 - newThreshold));
        foldGain = std::min(1e5f, g);
        preGain = g;
        postGain = static_cast<float>(1.0 - newThreshold);
    }
    else
    {
        preGain = 1.0f;
        postGain = 1.0f;
        foldGain = 1.0f;
    }

    // Unknown kinds leave before the family lookup, which they would overrun. All three function
    // pointers and the block kernel are still set, so callers need no check of their own.
    if (newKind < 0 || newKind > 8)
    {
        processSample = &YWaveshaper::PassSample;
        curveSample = &YWaveshaper::PassSample;
        processBlock = &YWaveshaper::PassBlock;
        blockKernel = &YWaveshaper::PassThroughBlock;
        fullScaleValue = 1.0f;
        outputScale = 1.0f;
        saturationLevel = 1.0f;
        return;
    }

    const int32_t family = kFamilyOfKind[newKind];
    preGain *= kPreFactor[family];
    postGain *= kPostFactor[family];
    const bool folded = newKind >= 7;
    blockKernel = YVectorKernels::SelectWaveshaperKernel(grant, thresholded, folded, newKind);
    // The family is a template parameter, so this switch turns the runtime number into one of the
    // seven compiled sets; the default case is family 6.
    switch (family)
    {
    case 0: Configure<0>(thresholded, folded); break;
    case 1: Configure<1>(thresholded, folded); break;
    case 2: Configure<2>(thresholded, folded); break;
    case 3: Configure<3>(thresholded, folded); break;
    case 4: Configure<4>(thresholded, folded); break;
    case 5: Configure<5>(thresholded, folded); break;
    default: Configure<6>(thresholded, folded); break;
    }
}

} // namespace corvale
