// The attack and release laws and the release-time functions of the dynamics detector.

#include "eq/YDynamicsProcessor.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

namespace
{

using F = YDetectorStateFields;

// Moves the log state by the share k towards d.
double StepLog(double k, double d, double* s) noexcept
{
    *s += std::min(k, 1.0) * (d - *s);
    // The step is made on the log value and handed back as a linear level. Capping k at 1 lets a
    // step land on d but not pass it.
    return std::exp(*s);
}

// The share of a custom law: the curve value squared, never quite 0, so a curve at 0 still moves.
double CustomShare(double c, double m) noexcept
{
    // With c = 0.99 and m = 0.5 the share is 0.01 * 0.25 = 0.0025, a quarter of the step
    // InterpolateLinear would make.
    return std::min((1.0 - c) * (m * m + 1e-10), 1.0);
}

// Counts samples; true on every 16th, when the release time is recomputed.
bool ReleaseTimeDue(YLevelDetector& state) noexcept
{
    state.counter = (state.counter + 1) & 0xFF;
    if (state.counter < 16)
        return false;
    state.counter = 0;
    return true;
}

} // namespace

// Feedback of a one-pole smoother with this time constant: 100 samples give exp(-0.01), about
// 0.990. A time of practically 0 gives 0, which makes the linear law jump to its target and avoids
// the division by zero.
double CoefficientFromSamples(double samples) noexcept
{
    return std::abs(samples) < 1e-10 ? 0.0 : std::exp(-1.0 / samples);
}

double InterpolateLinear(YLevelDetector&, double a, double b, double c, double, double*) noexcept
{
    return b + c * (a - b);
}

// Smooths the square roots and squares the result, so a and b must not be negative. From 0 to 1
// with c = 0.9 the first step gives 0.01, slower than the linear law.
double InterpolateSqrt(YLevelDetector&, double a, double b, double c, double, double*) noexcept
{
    const double root = std::sqrt(b) + c * (std::sqrt(a) - std::sqrt(b));
    return root * root;
}

// Smooths the squares and takes the root: from 0 to 1 with c = 0.9 the first step gives about
// 0.316, but a fall from 1 to 0 gives only 0.949.
double InterpolatePower(YLevelDetector&, double a, double b, double c, double, double*) noexcept
{
    return std::sqrt(b * b + c * (a * a - b * b));
}

// Works on the log state s and the log target d alone, so the caller must keep s in step with the
// envelope.
double InterpolateLog(YLevelDetector&, double, double, double c, double d, double* s) noexcept
{
    *s = d + c * (*s - d);
    return std::exp(*s);
}

// The step grows with the linear distance: b - a = 0.5 makes it 1.4 times 1 - c, and StepLog caps
// it.
double InterpolateLogRising(YLevelDetector&, double a, double b, double c, double d, double* s) noexcept
{
    return StepLog((1.0 - c) * (0.9 - a + b), d, s);
}

double InterpolateLogRisingSteep(YLevelDetector&, double a, double b, double c, double d, double* s) noexcept
{
    return StepLog((1.0 - c) * ((b - a) * 4.0 + 0.9), d, s);
}

double InterpolateLogFalling(YLevelDetector&, double a, double b, double c, double d, double* s) noexcept
{
    return StepLog((1.0 - c) * (a + 0.9 - b), d, s);
}

// The slope is squared: a fall of 0.5 gives 1.75, so 3.06 times 1 - c. Falls below about 0.095 use
// the lower limit 0.9, so 0.81 times.
double InterpolateLogFallingSteep(YLevelDetector&, double a, double b, double c, double d, double* s) noexcept
{
    const double slope = std::max((a - b) * 2.1 + 0.7, 0.9);
    return StepLog((1.0 - c) * slope * slope, d, s);
}

// The attack shape is read at the distance still to go. It is reached through state.processor, so
// BindDetectorState must have run first.
double InterpolateCustomRising(YLevelDetector& state, double a, double b, double c, double, double*) noexcept
{
    const double x = b - a;
    return a + x * CustomShare(c, state.processor->EvaluateAttackShape(x));
}

double InterpolateCustomRisingLog(YLevelDetector& state, double a, double b, double c, double d, double* s) noexcept
{
    return StepLog(CustomShare(c, state.processor->EvaluateAttackShape(b - a)), d, s);
}

double InterpolateCustomFalling(YLevelDetector& state, double a, double b, double c, double, double*) noexcept
{
    const double x = a - b;
    return a - x * CustomShare(c, state.processor->EvaluateReleaseShape(x));
}

double InterpolateCustomFallingLog(YLevelDetector& state, double a, double b, double c, double d,
                                   double* s) noexcept
{
    return StepLog(CustomShare(c, state.processor->EvaluateReleaseShape(a - b)), d, s);
}

namespace
{

struct LawEntry
{
    YDynamicsLaw law;
    bool logarithmic;
};

// The mode number is the index, so the order of entries must stay. The two tables differ: mode 0
// is logarithmic here but the power law for release.
constexpr LawEntry kAttackLaws[] = {
    {InterpolateLog, true},           {InterpolateSqrt, false},           {InterpolateLogRising, true},
    {InterpolateLinear, false},       {InterpolatePower, false},          {InterpolateLogRisingSteep, true},
    {InterpolateCustomRising, false}, {InterpolateCustomRisingLog, true},
};
constexpr LawEntry kReleaseLaws[] = {
    {InterpolatePower, false},         {InterpolateLinear, false},          {InterpolateSqrt, false},
    {InterpolateLog, true},            {InterpolateLogFalling, true},       {InterpolateLogFallingSteep, true},
    {InterpolateCustomFalling, false}, {InterpolateCustomFallingLog, true},
};

// A mode outside 0 to 7 returns false and leaves both outputs as they were.
bool LookUpLaw(const LawEntry (&table)[8], int32_t mode, YDynamicsLaw& law, bool& logarithmic) noexcept
{
    if (mode < 0 || mode >= 8)
        return false;
    law = table[mode].law;
    logarithmic = table[mode].logarithmic;
    return true;
}

} // namespace

bool GetAttackLaw(int32_t mode, YDynamicsLaw& law, bool& logarithmic) noexcept
{
    return LookUpLaw(kAttackLaws, mode, law, logarithmic);
}

bool GetReleaseLaw(int32_t mode, YDynamicsLaw& law, bool& logarithmic) noexcept
{
    return LookUpLaw(kReleaseLaws, mode, law, logarithmic);
}

double ReleaseTimeManual(const YReleaseTimeParameters&, YLevelDetector&, double coefficient, double) noexcept
{
    return coefficient;
}

// Lengthens the release time while the envelope is above the threshold and shortens it below, in
// proportion to the distance. With k1 = 160, an envelope 0.3 above adds 48 samples per update. The
// limits are in samples here, not seconds.
double ReleaseTimeAutomatic(const YReleaseTimeParameters& p, YLevelDetector& state, double coefficient,
                            double envelope) noexcept
{
    if (!ReleaseTimeDue(state))
        return coefficient;
    const double d = envelope - p.threshold;
    double& samples = F::ReleaseSamples(state);
    samples = envelope > p.threshold ? std::min(samples + d * p.k1, p.release)
                                     : std::max(samples - std::abs(d) * p.k1, p.minimum);
    return CoefficientFromSamples(samples);
}

// Uses fixed steps, k1 up and k0 down, however far the envelope is from the threshold.
double ReleaseTimeAutomaticFast(const YReleaseTimeParameters& p, YLevelDetector& state, double coefficient,
                                double envelope) noexcept
{
    if (!ReleaseTimeDue(state))
        return coefficient;
    double& samples = F::ReleaseSamples(state);
    samples = envelope > p.threshold ? std::min(samples + p.k1, p.release) : std::max(samples + p.k0, p.minimum);
    return CoefficientFromSamples(samples);
}

// Derives the time from the current envelope alone. With a threshold of 0.5 and an envelope of
// 0.625, d * k0 is 0.25 and its root 0.5, which is halfway from the minimum to the release time.
double ReleaseTimeLinear1(const YReleaseTimeParameters& p, YLevelDetector& state, double coefficient,
                          double envelope) noexcept
{
    if (!ReleaseTimeDue(state))
        return coefficient;
    const double d = envelope - p.threshold;
    const double above = envelope > p.threshold ? std::sqrt(d * p.k0) * p.k1 : 0.0;
    return CoefficientFromSamples((above + p.minimum) * p.rate);
}

double ReleaseTimeLinear2(const YReleaseTimeParameters& p, YLevelDetector& state, double coefficient,
                          double envelope) noexcept
{
    if (!ReleaseTimeDue(state))
        return coefficient;
    const double d = envelope - p.threshold;
    const double above = envelope > p.threshold ? std::min(d, 1.0) * p.k0 : 0.0;
    // With a negative k0, as Opto sets, a loud envelope could push the time below 0; the 0.0001
    // second limit keeps it positive.
    return CoefficientFromSamples(std::max(above + p.minimum, 0.0001) * p.rate);
}

// Without a threshold the envelope itself, capped at 1, blends between the two times.
double ReleaseTimeLinear2AtZero(const YReleaseTimeParameters& p, YLevelDetector& state, double coefficient,
                                double envelope) noexcept
{
    if (!ReleaseTimeDue(state))
        return coefficient;
    return CoefficientFromSamples((std::min(envelope, 1.0) * p.k0 + p.minimum) * p.rate);
}

} // namespace corvale
