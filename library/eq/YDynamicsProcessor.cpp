/*
 * Computes the level envelope that drives the gain stage. SetTimes converts times and modes into
 * coefficients, window lengths and function pointers held by the processor. InitDetectorState or
 * BindDetectorState then hands them to a detector state, which carries the averages, windows and
 * envelope from block to block. DetectLevel takes power values and replaces them with the
 * envelope, passing through averaging, square root, peak hold and the attack and release laws. The
 * settings must therefore be in place before a state is bound, and a state bound before it is run.
 */
#include "eq/YDynamicsProcessor.h"

#include "dsp/kernels/filters/YCascadeKernels.h"
#include "platform/signalkit/SignalKit.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

namespace
{

using F = YDetectorStateFields;

// The follower's log scratch lives on the stack; longer blocks run in pieces of this size.
constexpr int32_t kFollowerChunk = 1024;
// Keeps the logarithm finite for silence: a level of 0 becomes about -34.5.
constexpr float kLogOffset = 1e-15f;
constexpr double kMaxReleaseSpeed = 1e6;
constexpr double kMaxEnvelopeFloor = 1e15;

// Seconds times rate in samples, never negative, never longer than the longest window.
double TimeInSamples(double seconds, double rate) noexcept
{
    const double samples = seconds * rate;
    // Written as a negated comparison so that a NaN also ends up as 0.
    if (!(samples > 0.0))
        return 0.0;
    return std::min(samples, YDynamicsProcessor::kMaxWindowSamples);
}

// The samples of an averaging or hold window: the time at most kMaxWindowSeconds.
double DynamicsWindowSamples(double seconds, double rate) noexcept
{
    return TimeInSamples(std::min(seconds, YDynamicsProcessor::kMaxWindowSeconds), rate);
}

// The exact maximum of the current and the previous (window length - 1) values, over the ring of
// values and a queue of ring indices whose values fall from front to back. The queue's head and
// count are the window's queueLast and queueFirst.
void SlidingMaximum(YPeakHoldWindow& window, float* x, int32_t count) noexcept
{
    // A window of 3 turns 5, 3, 4, 1, 2 into 5, 5, 5, 4, 4. Every sample enters the queue once and
    // leaves it once, so the mean cost does not grow with the window.
    const int32_t length = window.windowLength;
    float* ring = window.values.Data();
    int32_t* queue = window.indices.Data();
    int32_t& head = window.queueLast;
    int32_t& queued = window.queueFirst;
    float& last = window.currentMaximum;
    int32_t position = window.position;
    for (int32_t i = 0; i < count; ++i)
    {
        const float v = x[i];
        const int32_t written = position;
        ring[position] = v;
        position = position + 1 == length ? 0 : position + 1;
        // The newest queue entry is the previous sample, so a smaller value has nothing to remove
        // and the search is skipped.
        if (v >= last)
        {
            // Earlier values that are not larger can no longer become the maximum, since they also
            // leave the window sooner.
            while (queued > 0 && ring[queue[(head + queued - 1) % length]] <= v)
                --queued;
        }
        last = v;
        // The entry written one window ago leaves at the front.
        if (queued > 0 && queue[head] == written)
        {
            head = head + 1 == length ? 0 : head + 1;
            --queued;
        }
        // The expired entry has gone by now, so the ring of length entries has a free slot.
        queue[(head + queued) % length] = written;
        ++queued;
        x[i] = ring[queue[head]];
    }
    window.position = position;
}

} // namespace

YDynamicsProcessor::YDynamicsProcessor() : sideChain(std::make_unique<YSideChain>())
{
    ResetCurves();
}

// Builds no side chain, so such an object is set up with SetupDetector or SetTimes; Setup uses the
// side chain unless bypassed.
YDynamicsProcessor::YDynamicsProcessor(YDetectorOnly)
{
    ResetCurves();
}

void YDynamicsProcessor::SetTimes(const YDynamicsSettings& settings)
{
    // An invalid rate becomes 0, which turns the times into 0 samples and their coefficients into
    // 0.
    const double rate = settings.sampleRate > 0.0 && std::isfinite(settings.sampleRate) ? settings.sampleRate : 0.0;
    sampleRate = rate;
    const double attackSeconds = std::max(settings.attackSeconds, 0.0);
    attackCoefficient = CoefficientFromSamples(TimeInSamples(attackSeconds, rate));
    // The floor is a level; one far beyond full scale would overflow the laws' squares.
    envelopeFloor = std::min(settings.envelopeFloor, kMaxEnvelopeFloor);
    // The shortest release is no shorter than the attack or 1 ms.
    const double minimum = std::max({attackSeconds, 0.001, settings.releaseMinimumSeconds});
    const double release = std::max(settings.releaseSeconds, 0.0);
    releaseTime.minimum = minimum;
    releaseTime.release = release;
    releaseTime.rate = rate;
    releaseTime.threshold = settings.threshold;

    rmsLengthSamples = DynamicsWindowSamples(settings.rmsLengthSeconds, rate);
    trueRms = settings.trueRms;
    averagingOff = std::abs(rmsLengthSamples) < 1e-10;
    if (!averagingOff && !trueRms)
    {
        // The one-pole average replaces the true window when trueRms is off; its two factors add
        // up to 1, so a steady input keeps its level.
        averageFeedback = std::exp(-1.0 / rmsLengthSamples);
        averageInputFactor = 1.0 - averageFeedback;
    }
    const double holdSamples = DynamicsWindowSamples(settings.peakHoldSeconds, rate);
    holdCoefficient = CoefficientFromSamples(holdSamples);
    holdLength = static_cast<int32_t>(std::nearbyint(holdSamples));
    // A sliding window needs a hold of at least 2 samples. A shorter one falls back to the
    // decaying hold in DetectLevel.
    trueHold = holdLength >= 2 && settings.trueHold;
    limitLevel = settings.limitLevel;

    if (settings.attackMode == YDynamicsSettings::kLawCustom ||
        settings.attackMode == YDynamicsSettings::kLawCustomLogarithmic)
        attackShapeEvaluator.Prepare(attackShape, true, false);
    if (settings.releaseMode == YDynamicsSettings::kLawCustom ||
        settings.releaseMode == YDynamicsSettings::kLawCustomLogarithmic)
        releaseShapeEvaluator.Prepare(releaseShape, true, false);
    // The results are ignored: an unknown mode keeps the law chosen before.
    GetAttackLaw(settings.attackMode, attackLaw, attackLogarithmic);
    GetReleaseLaw(settings.releaseMode, releaseLaw, releaseLogarithmic);

    // A speed beyond any musical use is cut so that the release-time steps stay finite.
    const double speed = std::clamp(settings.autoReleaseSpeed, -kMaxReleaseSpeed, kMaxReleaseSpeed);
    // The distance from the threshold to full scale. The lower limit keeps the divisions below
    // finite for a threshold of 1 or more.
    const double aboveThreshold = std::max(1.0 - settings.threshold, 1e-10);
    const bool zeroThreshold = std::abs(settings.threshold) < 1e-10;
    releaseTimeMode = settings.releaseTimeMode;
    switch (static_cast<YReleaseTimeMode>(settings.releaseTimeMode))
    {
    case YReleaseTimeMode::Manual:
        releaseTimeFunction = ReleaseTimeManual;
        releaseCoefficient = CoefficientFromSamples(TimeInSamples(release, rate));
        break;
    case YReleaseTimeMode::Automatic:
    case YReleaseTimeMode::AutomaticFast:
        releaseTimeFunction = settings.releaseTimeMode == 1 ? ReleaseTimeAutomatic : ReleaseTimeAutomaticFast;
        // The automatic modes count in samples, so both limits are converted; the linear modes
        // keep seconds and multiply by the rate later.
        releaseTime.minimum = minimum * rate;
        releaseTime.release = release * rate;
        releaseTime.k0 = -16.0 * speed;
        // The release time is updated once in 16 samples, so the step covers 16 samples of change:
        // a speed of 10 gives 160.
        releaseTime.k1 = 16.0 * speed;
        break;
    case YReleaseTimeMode::Linear1:
        releaseTimeFunction = ReleaseTimeLinear1;
        releaseTime.k0 = 1.0 / aboveThreshold;
        releaseTime.k1 = std::max(0.0, release - minimum);
        break;
    case YReleaseTimeMode::Linear2:
        releaseTimeFunction = zeroThreshold ? ReleaseTimeLinear2AtZero : ReleaseTimeLinear2;
        // Scaled so that full level reaches the release time. With threshold 0.5, minimum 0.1 s
        // and release 1 s, k0 is 1.8, and an envelope of 0.75 gives 0.45 + 0.1 = 0.55 s.
        releaseTime.k0 = (release - minimum) / aboveThreshold;
        break;
    case YReleaseTimeMode::Opto:
        releaseTimeFunction = zeroThreshold ? ReleaseTimeLinear2AtZero : ReleaseTimeLinear2;
        // Opto runs the same function the other way round: the slope is negative and the base is
        // the long release, so louder envelopes release faster.
        releaseTime.k0 = (minimum - release) / aboveThreshold;
        releaseTime.minimum = release;
        break;
    default:
        break;
    }
}

int32_t YDynamicsProcessor::InitDetectorState(YLevelDetector& state)
{
    if (!averagingOff && trueRms)
        state.average.SetLength(rmsLengthSamples);
    // Holding a peak for holdLength samples after it occurred takes a window with one more entry,
    // for the current sample.
    if (trueHold)
        state.peakHold.SetLength(holdLength + 1, false);
    return BindDetectorState(state);
}

// Reserves room for the given times, so that BindDetectorState can later set lengths within it.
// The hold window gets the same extra sample as in InitDetectorState.
void YDynamicsProcessor::ReserveDetectorWindows(YLevelDetector& state, double rate, double rmsLengthSeconds,
                                                double peakHoldSeconds)
{
    if (!(rate > 0.0) || !std::isfinite(rate))
        return;
    // The lengths SetTimes and InitDetectorState give these times.
    state.average.Reserve(DynamicsWindowSamples(rmsLengthSeconds, rate));
    const int32_t hold = static_cast<int32_t>(std::nearbyint(DynamicsWindowSamples(peakHoldSeconds, rate)));
    state.peakHold.Reserve(hold + 1);
}

void YDynamicsProcessor::KeepDetectorSpares(double rate, double rmsLengthSeconds, double peakHoldSeconds)
{
    if (!(rate > 0.0) || !std::isfinite(rate))
        return;
    YMovingAverage::KeepSparesFor(DynamicsWindowSamples(rmsLengthSeconds, rate));
    const int32_t hold = static_cast<int32_t>(std::nearbyint(DynamicsWindowSamples(peakHoldSeconds, rate)));
    YSpareArrays<YFloatArray>::Get().KeepFor(hold + 1);
    YSpareArrays<YInt32Array>::Get().KeepFor(hold + 1);
}

void YDynamicsProcessor::SetDetectorWindowGrowth(YLevelDetector& state, YStorageGrowth growth) noexcept
{
    state.average.SetGrowth(growth);
    state.peakHold.growth = growth;
}

// Hands the processor's values to a state and returns the release-time mode. The state keeps a
// pointer to this processor for the custom laws, so the processor must outlive its use.
int32_t YDynamicsProcessor::BindDetectorState(YLevelDetector& state) noexcept
{
    if (!averagingOff && trueRms)
        state.average.SetLengthWithinReserve(rmsLengthSamples);
    if (trueHold)
        state.peakHold.SetLengthWithinReserve(holdLength + 1);
    state.counter = 0;
    state.processor = this;
    F::AttackCoefficient(state) = attackCoefficient;
    // The automatic modes start from a release time of 0 samples and work up from there. The
    // linear and Opto modes set nothing here and compute their coefficient at the first update.
    if (releaseTimeMode == 1 || releaseTimeMode == 2)
        F::ReleaseSamples(state) = 0.0;
    else if (releaseTimeMode == 0)
        F::ReleaseCoefficient(state) = releaseCoefficient;
    return releaseTimeMode;
}

void YDynamicsProcessor::ResetDetectorState(YLevelDetector& state) noexcept
{
    state.level = YLevelDetector::kNoLevel;
    state.leadingStates[0] = state.leadingStates[1] = 0.0;
    state.counter = 0;
    std::fill(std::begin(state.followerStates), std::end(state.followerStates), 0.0);
    state.average.Reset();
    state.peakHold.position = 0;
    state.peakHold.Reset();
}

// Replaces count power values in x by the envelope. Splitting a signal over several calls
// continues the same run, because the average, envelope and release coefficient are read from the
// state at the start and written back at the end.
void YDynamicsProcessor::DetectLevel(YLevelDetector& state, float* x, int32_t count) noexcept
{
    if (count <= 0)
        return;
    double s = F::Average(state);
    // This hold lets the value fall by holdCoefficient per sample instead of keeping an exact
    // maximum.
    const bool simpleHold = holdLength >= 1 && !trueHold;
    if (averagingOff)
    {
        if (simpleHold)
            for (int32_t i = 0; i < count; ++i)
            {
                s = std::max(s * holdCoefficient, static_cast<double>(x[i]));
                x[i] = static_cast<float>(s);
            }
    }
    else if (trueRms)
    {
        if (simpleHold)
            for (int32_t i = 0; i < count; ++i)
            {
                state.average.Process(x + i, x + i, 1);
                // The 0.0 keeps a slightly negative average from reaching the square root below.
                s = std::max({s * holdCoefficient, 0.0, static_cast<double>(x[i])});
                x[i] = static_cast<float>(s);
            }
        else
            state.average.Process(x, x, count);
    }
    else if (simpleHold)
    {
        platform::MultiplyByConstantInPlace(static_cast<float>(averageInputFactor), x, count);
        for (int32_t i = 0; i < count; ++i)
        {
            // Average and hold share one value, and the slower fall wins: with no input and
            // factors of 0.999 and 0.99, s drops by the 0.999.
            s = std::max(s * holdCoefficient, x[i] + s * averageFeedback);
            x[i] = static_cast<float>(s);
        }
    }
    else
    {
        s = YCascadeKernels::OnePoleSmooth(x, x, count, averageInputFactor, averageFeedback, s);
    }
    F::Average(state) = s;

    // Averaging needs power; the peak hold and the laws work on the amplitude, so the root sits
    // between them.
    platform::SquareRootInPlace(x, count);

    // The exact hold is skipped while the state's window has not been sized.
    if (trueHold && state.peakHold.windowLength > 0 && state.peakHold.indices.Count() >= state.peakHold.windowLength)
        SlidingMaximum(state.peakHold, x, count);

    const bool anyLogarithmic = attackLogarithmic || releaseLogarithmic;
    const double floor = envelopeFloor;
    const bool noFloor = floor <= 1e-5;
    // The limit to 1 applies only without a floor, and a floor up to 1e-5 counts as none.
    const bool clamp = noFloor && limitLevel;
    const double attackCoef = F::AttackCoefficient(state);
    double releaseCoef = F::ReleaseCoefficient(state);
    double e = F::Envelope(state);
    // The log state is rebuilt from the envelope for each call, so it needs no field of its own.
    double logEnvelope = anyLogarithmic ? std::log(e + 1e-15) : 0.0;
    float logs[kFollowerChunk];
    for (int32_t start = 0; start < count; start += kFollowerChunk)
    {
        const int32_t n = std::min(kFollowerChunk, count - start);
        float* block = x + start;
        if (anyLogarithmic)
        {
            for (int32_t i = 0; i < n; ++i)
                logs[i] = block[i] + kLogOffset;
            platform::NaturalLogarithm(logs, logs, n);
        }
        for (int32_t i = 0; i < n; ++i)
        {
            const double target = block[i];
            // An envelope equal to its target takes the release law.
            const bool attacking = e < target;
            const double d = anyLogarithmic ? logs[i] : 0.0;
            double r = attacking ? attackLaw(state, e, target, attackCoef, d, &logEnvelope)
                                 : releaseLaw(state, e, target, releaseCoef, d, &logEnvelope);
            if (clamp)
                r = std::min(r, 1.0);
            e = noFloor || r > floor ? r : floor;
            const bool ranLogarithmic = attacking ? attackLogarithmic : releaseLogarithmic;
            // After a linear law the log state is stale. It is refreshed here so that a
            // logarithmic law on the next sample starts from the true envelope.
            if (!ranLogarithmic && anyLogarithmic)
                logEnvelope = std::log(e + 1e-15);
            // The new coefficient comes from the envelope just computed and takes effect from the
            // next sample on.
            releaseCoef = releaseTimeFunction(releaseTime, state, releaseCoef, e);
            block[i] = static_cast<float>(e);
        }
    }
    F::Envelope(state) = e;
    F::ReleaseCoefficient(state) = releaseCoef;
    F::BlockMaximum(state) = platform::FindMaximum(x, count, nullptr);
}

} // namespace corvale
