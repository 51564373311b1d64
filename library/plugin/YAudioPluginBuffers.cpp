// The block operations on channel buffers that every plug-in's processing code uses: copies,
// gains with ramps, balance and panorama, crossfades, stereo width and meter ballistics.

#include "dsp/kernels/YVectorKernels.h"
#include "platform/BlockCode.h"
#include "platform/signalkit/SignalKit.h"
#include "plugin/YAudioPluginBase.h"
#include "plugin/parameters/YPropertyParameter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace corvale
{
namespace
{

// Two values, or a value and its neutral setting, count as equal when they are less than this
// apart. It serves for gains, balance positions and per-sample steps alike, so changing it moves
// the point at which several fast paths below take over.
constexpr double kChanged = 1e-10;
// Per-sample gain arrays live on the stack in chunks of this many samples.
constexpr int32_t kScratchSamples = 256;
constexpr double kHalfPi = 1.5707963267948966;

int32_t Count(uint32_t n) noexcept
{
    // The kernels take a signed count, and a plain cast of a value above 2147483647 could turn
    // negative. Such a count is cut to that maximum instead: 3000000000 gives 2147483647.
    return int32_t(std::min<uint32_t>(n, uint32_t(std::numeric_limits<int32_t>::max())));
}

// A NaN on either side makes the comparison false, so it counts as no difference.
bool Differs(double x, double y) noexcept { return std::fabs(x - y) >= kChanged; }

// Whether the gain is settled at exactly 1 (with the scale): in place it leaves every sample as
// it is.
bool IsSettledAtUnity(const YPropertyParameter& gain, double scale) noexcept
{
    // The comparison is exact, and it is made on the product: a gain of 2 with a scale of 0.5
    // qualifies. A gain that is still moving answers false even if it passes through 1, so the
    // caller goes on to ask for its ramp.
    double settled = 0.0;
    return gain.GetSettledGain(settled) && settled * scale == 1.0;
}

// The gain's ramp over n samples: a settled gain answers inline, as GetGainRamp would.
bool AskGainRamp(YPropertyParameter& gain, int32_t n, double& start, double& step, double scale)
{
    // The result says whether the gain moves. The scale is already in start and step on both
    // paths, so callers must not apply it again.
    double settled = 0.0;
    if (gain.GetSettledGain(settled))
    {
        start = settled * scale;
        step = 0.0;
        return false;
    }
    return gain.GetGainRamp(n, start, step, scale);
}

// The balance ramp of a changed balance: from the clamped old position, limited so that the end
// stays in [-1, 1].
void LimitedBalanceRamp(double from, double to, int32_t n, double& start, double& step) noexcept
{
    // With from 0.5, to 1.4 and n 100, the distance 0.9 is cut to the 0.5 left before the edge,
    // which gives a step of 0.005 and an end at exactly 1. The limit must be taken from the
    // clamped start, as the ramp begins there.
    start = std::clamp(from, -1.0, 1.0);
    double distance = to - from;
    if (distance > 0.0)
        distance = std::min(distance, 1.0 - start);
    else
        distance = std::max(distance, -1.0 - start);
    // An empty block divides by 1, so the step stays finite.
    step = distance / double(n > 0 ? n : 1);
}

// The pan-law factor of a law in decibels (6 dB gives 1).
double PanLawFactor(double decibels) noexcept { return std::pow(10.0, (decibels - 6.0) / 20.0); }

// Each side is skipped on its own when it is already in place. The left side is written before the
// right one is read, so the right source must not be the left destination.
void CopyPair(const float* sourceLeft, const float* sourceRight, float* destinationLeft, float* destinationRight,
              int32_t n) noexcept
{
    if (sourceLeft != destinationLeft)
        platform::CopyFloats(sourceLeft, destinationLeft, n);
    if (sourceRight != destinationRight)
        platform::CopyFloats(sourceRight, destinationRight, n);
}

// The balance of a pair with gain 1 and the law's factor (none: factor 1), the balance's ramp over
// the n samples taken already (moves, from, by). The factor is worked out only for a balance away
// from the centre, where it is used.
CORVALE_BLOCK_CODE void BalancePair(bool moves, double from, double by, const YPropertyParameter* lawDecibels,
                                    const float* sourceLeft, const float* sourceRight, float* destinationLeft,
                                    float* destinationRight, int32_t n) noexcept
{
    double law = 1.0;
    bool withLaw = false;
    // Reads the law once for the whole block. At 6 dB the factor is 1 and the kernels without a
    // law serve; at 3 dB it is about 0.708 and the law kernels are needed. A factor within 1e-5 of
    // 1 is treated as no law.
    const auto takeLaw = [&] {
        law = lawDecibels != nullptr ? PanLawFactor(lawDecibels->GetAppliedValue()) : 1.0;
        withLaw = std::fabs(law - 1.0) >= 1e-5;
    };
    if (moves)
    {
        takeLaw();
        // The ramp arrives as a start and a step per sample, so its end is rebuilt here. It can
        // then be limited to [-1, 1] before the kernel sees it.
        double start = 0.0, step = 0.0;
        LimitedBalanceRamp(from, from + by * double(n), n, start, step);
        if (withLaw)
            YVectorKernels::PanStereoLawRamp(destinationLeft, destinationRight, sourceLeft, sourceRight, n, 1.0f,
                                             0.0f, float(start), float(step), float(law), 0.0f, false, nullptr);
        else
            YVectorKernels::PanStereoRamp(destinationLeft, destinationRight, sourceLeft, sourceRight, n, 1.0f, 0.0f,
                                          float(start), float(step), false, nullptr);
        return;
    }
    const double position = std::clamp(from, -1.0, 1.0);
    // std::clamp passes a NaN through, because its comparisons are false for it. The explicit test
    // sends a NaN position to the plain copy, so that it does not reach the samples through the
    // pan gains.
    if (std::fabs(position) < kChanged || std::isnan(position))
    {
        CopyPair(sourceLeft, sourceRight, destinationLeft, destinationRight, n);
        return;
    }
    takeLaw();
    if (withLaw)
        YVectorKernels::PanStereoLaw(destinationLeft, destinationRight, sourceLeft, sourceRight, n, 1.0f,
                                     float(position), float(law), false, nullptr);
    else
        YVectorKernels::PanStereo(destinationLeft, destinationRight, sourceLeft, sourceRight, n, 1.0f,
                                  float(position), false, nullptr);
}

} // namespace

// Channels that share a buffer with their destination are skipped, so a call in place costs
// nothing. Both arrays need an entry for each of the channelCount channels.
void YAudioPluginBase::CopyBuffers(const float* const* source, float* const* destination, uint32_t n) const noexcept
{
    for (int32_t channel = 0; channel < channelCount; ++channel)
        if (source[channel] != destination[channel])
            platform::CopyFloats(source[channel], destination[channel], Count(n));
}

CORVALE_BLOCK_CODE void YAudioPluginBase::ClearBuffers(float* const* buffers, uint32_t n) const noexcept
{
    for (int32_t channel = 0; channel < channelCount; ++channel)
        platform::ZeroFloats(buffers[channel], Count(n));
}

void YAudioPluginBase::ScaleBuffers(float* const* buffers, uint32_t n, float factor) const noexcept
{
    for (int32_t channel = 0; channel < channelCount; ++channel)
        platform::MultiplyByConstantInPlace(factor, buffers[channel], Count(n));
}

// In-place form. Skipping the work is allowed only for a settled gain: a moving one has to reach
// GetGainRamp through the general form, whatever its current value is.
CORVALE_BLOCK_CODE void YAudioPluginBase::ApplyGain(YPropertyParameter& gain, float* const* buffers,
                                                    uint32_t n, double scale) const noexcept
{
    if (!IsSettledAtUnity(gain, scale))
        ApplyGain(gain, buffers, buffers, n, scale, false);
}

namespace
{

// The channels with a gain ramp (start, step) already taken from the parameter: the choice of a
// ramp, a scale or a copy holds for every channel, so it is made once.
void GainChannels(const float* const* source, float* const* destination, int32_t channels, int32_t n,
                  double start, double step, bool add) noexcept
{
    // The tests below use the float values that the kernels will get. Floats next to 1 lie about
    // 6e-8 or more away from it, so the later test against 1 passes over nothing but an exact 1.
    const float g = float(start);
    const float s = float(step);
    // A smaller step is dropped and the start value held. Over 512 samples it would have moved the
    // gain by less than 5.2e-8.
    if (std::fabs(s) >= kChanged)
    {
        for (int32_t channel = 0; channel < channels; ++channel)
        {
            if (add)
                YVectorKernels::AddScaledByRamp(destination[channel], source[channel], n, g, s);
            else
                YVectorKernels::MultiplyByRamp(destination[channel], source[channel], n, g, s);
        }
        return;
    }
    if (add)
    {
        // Adding a signal at gain 0 changes nothing, so the destination keeps what it holds.
        // Without add, a gain of 0 must still go through the multiplication below, which replaces
        // the destination.
        if (std::fabs(g) >= kChanged)
            for (int32_t channel = 0; channel < channels; ++channel)
                YVectorKernels::AddScaled(destination[channel], source[channel], n, g);
        return;
    }
    if (std::fabs(g - 1.0) >= kChanged)
    {
        for (int32_t channel = 0; channel < channels; ++channel)
            platform::MultiplyByConstant(source[channel], g, destination[channel], n);
        return;
    }
    // Unity and settled: only a channel written elsewhere needs its copy.
    for (int32_t channel = 0; channel < channels; ++channel)
        if (source[channel] != destination[channel])
            platform::CopyFloats(source[channel], destination[channel], n);
}

} // namespace

CORVALE_BLOCK_CODE void YAudioPluginBase::ApplyGain(YPropertyParameter& gain, const float* const* source,
                                                    float* const* destination, uint32_t n, double scale,
                                                    bool add) const noexcept
{
    const int32_t count = Count(n);
    double start = 0.0, step = 0.0;
    // The ramp is asked for once, before the loop over channels, so that they all get the same
    // gain at the same sample. The result can be ignored because GainChannels decides from the
    // step.
    AskGainRamp(gain, count, start, step, scale);
    GainChannels(source, destination, channelCount, count, start, step, add);
}

CORVALE_BLOCK_CODE void YAudioPluginBase::ApplyGainToChannel(YPropertyParameter& gain, const float* source,
                                                             float* destination, uint32_t n, double scale,
                                                             bool add) noexcept
{
    // The add flag rules the shortcut out: adding a buffer to itself at unity doubles it, which is
    // not the same as leaving it alone.
    if (source == destination && !add && IsSettledAtUnity(gain, scale))
        return;
    const int32_t count = Count(n);
    double start = 0.0, step = 0.0;
    AskGainRamp(gain, count, start, step, scale);
    // The addresses of the two pointers serve as channel arrays with one entry, so a single
    // channel takes the same choice of kernels as a full set.
    GainChannels(&source, &destination, 1, count, start, step, add);
}

// Multiplies the buffers by the scaled gain raised to the exponent. The scale is inside the power:
// gain 0.5, scale 2 and any exponent give 1.
void YAudioPluginBase::ApplyGainPower(YPropertyParameter& gain, float* const* buffers, uint32_t n, double scale,
                                      double exponent) const noexcept
{
    const int32_t count = Count(n);
    double start = 0.0, step = 0.0;
    const bool ramps = AskGainRamp(gain, count, start, step, scale);
    // This is x to the power of the exponent, for x not below 0. At x = 0 the logarithm is minus
    // infinity, and a positive exponent then gives 0 as expected.
    const auto power = [exponent](double x) { return std::exp(exponent * std::log(x)); };
    if (ramps && std::fabs(step) >= kChanged)
    {
        // Only the two ends are raised to the power, and the gain runs in a straight line between
        // them. From 1 to 0.5 over 100 samples with exponent 2, it runs from 1 to 0.25 in steps of
        // -0.0075, passing 0.625 halfway where the exact square would be 0.5625.
        const double end = start + double(count) * step;
        const double from = power(start);
        const double rampStep = (power(end) - from) / double(count > 0 ? count : 1);
        for (int32_t channel = 0; channel < channelCount; ++channel)
            YVectorKernels::MultiplyByRamp(buffers[channel], buffers[channel], count, from, rampStep);
        return;
    }
    // 1 to any power is 1, and the buffers are processed in place, so there is nothing to write.
    if (!Differs(start, 1.0))
        return;
    const float factor = float(power(start));
    for (int32_t channel = 0; channel < channelCount; ++channel)
        platform::MultiplyByConstantInPlace(factor, buffers[channel], count);
}

CORVALE_BLOCK_CODE void
YAudioPluginBase::ApplyGainAndBalance(YPropertyParameter& gain, YPropertyParameter& balance,
                                      const float* const* source, float* const* destination, uint32_t n,
                                      double scale, double balanceOffset, bool add) const noexcept
{
    // Balance has a meaning for a pair only. Other channel counts get the gain alone, and the
    // balance parameter is not asked for its ramp.
    if (channelCount != 2)
    {
        ApplyGain(gain, source, destination, n, scale, add);
        return;
    }
    const int32_t count = Count(n);
    double from = 0.0, by = 0.0;
    // The balance is taken first because it decides who asks for the gain ramp: this method on the
    // panning paths, ApplyGain on the centred one. Each path asks once, and a second request in
    // the same block must not be added.
    if (balance.TakeValueRamp(count, from, by))
    {
        double gainStart = 0.0, gainStep = 0.0;
        AskGainRamp(gain, count, gainStart, gainStep, scale);
        double start = 0.0, step = 0.0;
        // The offset shifts both ends before the limit is applied. From 0 with 0.01 per sample
        // over 50 samples and an offset of 0.2, the position runs from 0.2 to 0.7. A settled gain
        // fits in as well, with a gain step of 0.
        LimitedBalanceRamp(from + balanceOffset, from + by * double(count) + balanceOffset, count, start, step);
        YVectorKernels::PanStereoRamp(destination[0], destination[1], source[0], source[1], count, float(gainStart),
                                      float(gainStep), float(start), float(step), add, nullptr);
        return;
    }
    const double position = std::clamp(from + balanceOffset, -1.0, 1.0);
    // At the centre the pair needs gain alone. ApplyGain fetches the ramp itself, so the gain must
    // not have been asked for before this point.
    if (std::fabs(position) < kChanged || std::isnan(position))
    {
        ApplyGain(gain, source, destination, n, scale, add);
        return;
    }
    double gainStart = 0.0, gainStep = 0.0;
    // The balance rests here, so only the gain decides: without a ramp the constant kernel will
    // do, otherwise the ramp kernel runs with a balance step of 0.
    if (!AskGainRamp(gain, count, gainStart, gainStep, scale))
        YVectorKernels::PanStereo(destination[0], destination[1], source[0], source[1], count, float(gainStart),
                                  float(position), add, nullptr);
    else
        YVectorKernels::PanStereoRamp(destination[0], destination[1], source[0], source[1], count, float(gainStart),
                                      float(gainStep), float(position), 0.0f, add, nullptr);
}

void YAudioPluginBase::ApplyBalance(YPropertyParameter& balance, const float* sourceLeft, const float* sourceRight,
                                    float* destinationLeft, float* destinationRight, uint32_t n) noexcept
{
    const int32_t count = Count(n);
    double from = 0.0, by = 0.0;
    // The ramp is taken before the shortcut is considered, so the parameter is asked in each
    // block, also in those where nothing is written.
    const bool moves = balance.TakeValueRamp(count, from, by);
    // A pair in place under a balance at rest at the centre (most blocks) stays as it is, as
    // BalancePair would leave it: answered without the call.
    if (!moves && sourceLeft == destinationLeft && sourceRight == destinationRight &&
        std::fabs(std::clamp(from, -1.0, 1.0)) < kChanged)
        return;
    BalancePair(moves, from, by, nullptr, sourceLeft, sourceRight, destinationLeft, destinationRight, count);
}

void YAudioPluginBase::ApplyBalanceWithLaw(YPropertyParameter& balance, YPropertyParameter& law,
                                           const float* sourceLeft, const float* sourceRight, float* destinationLeft,
                                           float* destinationRight, uint32_t n) noexcept
{
    const int32_t count = Count(n);
    double from = 0.0, by = 0.0;
    const bool moves = balance.TakeValueRamp(count, from, by);
    // The law is handed over unread. BalancePair asks for its value only when the balance is away
    // from the centre or moving.
    BalancePair(moves, from, by, &law, sourceLeft, sourceRight, destinationLeft, destinationRight, count);
}

CORVALE_BLOCK_CODE void YAudioPluginBase::ApplyDualPanorama(YPropertyParameter& leftPanorama,
                                                            YPropertyParameter& rightPanorama,
                                                            const float* const* source,
                                                            float* const* destination,
                                                            uint32_t n) const noexcept
{
    const int32_t count = Count(n);
    if (channelCount != 2)
    {
        CopyBuffers(source, destination, n);
        return;
    }
    double leftStart = 0.0, leftStep = 0.0, rightStart = 0.0, rightStep = 0.0;
    // Both ramps are taken in statements of their own. Inside the condition below, a moving left
    // panorama would end the evaluation early and the right one would not be asked in that block.
    const bool leftRamps = leftPanorama.TakeValueRamp(count, leftStart, leftStep);
    const bool rightRamps = rightPanorama.TakeValueRamp(count, rightStart, rightStep);
    // Left input fully left and right input fully right is the pair as it stands, so a copy, or
    // nothing when in place, is enough.
    if (!leftRamps && !rightRamps && leftStart == -1.0 && rightStart == 1.0)
    {
        CopyPair(source[0], source[1], destination[0], destination[1], count);
        return;
    }
    // The left input alone is written first; when it is also the left output, the right input
    // must not yet have been overwritten, so an in-place right channel is kept aside in chunks.
    const float* sourceLeft = source[0];
    const float* sourceRight = source[1];
    float kept[kScratchSamples];
    for (int32_t begin = 0; begin < count; begin += kScratchSamples)
    {
        const int32_t length = std::min(kScratchSamples, count - begin);
        const float* right = sourceRight + begin;
        // The first kernel call writes both outputs, so a right input that shares a buffer with
        // either of them is saved before that call. The buffer holds one chunk, which is why the
        // loop advances by kScratchSamples.
        if (sourceRight == destination[0] || sourceRight == destination[1])
        {
            platform::CopyFloats(right, kept, length);
            right = kept;
        }
        // Each input is panned as a mono signal, passed as both sides of the pair. This call
        // replaces the output and the next one adds to it, so their order is fixed. The position
        // restarts at start + begin * step, which lets the second chunk go on at sample 256 of the
        // ramp.
        YVectorKernels::PanStereoRamp(destination[0] + begin, destination[1] + begin, sourceLeft + begin,
                                      sourceLeft + begin, length, 0.5f, 0.0f,
                                      float(leftStart + double(begin) * leftStep), float(leftStep), false, nullptr);
        YVectorKernels::PanStereoRamp(destination[0] + begin, destination[1] + begin, right, right, length,
                                      0.5f, 0.0f, float(rightStart + double(begin) * rightStep),
                                      float(rightStep), true, nullptr);
    }
}

// The result replaces the processed buffers. A mix of 1 keeps the processed signal and 0 gives the
// dry one.
CORVALE_BLOCK_CODE void YAudioPluginBase::CrossfadeBuffers(YPropertyParameter& mix, const float* const* dry,
                                                           float* const* processed, uint32_t n,
                                                           bool equalPower) const noexcept
{
    const int32_t count = Count(n);
    double start = 0.0, step = 0.0;
    if (mix.TakeValueRamp(count, start, step))
    {
        if (!equalPower)
        {
            // The dry weight starts at 1 - start and moves by the opposite step, so the two
            // weights add up to 1 along the ramp: 0.25 processed goes with 0.75 dry.
            for (int32_t channel = 0; channel < channelCount; ++channel)
                YVectorKernels::WeightedSumRamped(processed[channel], processed[channel], dry[channel], count, start,
                                                  step, 1.0 - start, -step);
            return;
        }
        float angles[kScratchSamples];
        float processedGains[kScratchSamples];
        float dryGains[kScratchSamples];
        // The chunks form the outer loop so that the gains are worked out once and then shared by
        // the channels.
        for (int32_t begin = 0; begin < count; begin += kScratchSamples)
        {
            const int32_t length = std::min(kScratchSamples, count - begin);
            // A mix from 0 to 1 becomes an angle from 0 to a quarter turn, with the sine for the
            // processed signal and the cosine for the dry one. Their squares add up to 1: a mix of
            // 0.5 gives about 0.707 for both. The index counts from the start of the block, so the
            // curve has no jump between chunks.
            for (int32_t i = 0; i < length; ++i)
                angles[i] = float((start + double(begin + i) * step) * kHalfPi);
            platform::SineCosine(angles, processedGains, dryGains, length);
            for (int32_t channel = 0; channel < channelCount; ++channel)
                YVectorKernels::WeightedSumPerSampleInPlace(processed[channel] + begin, dry[channel] + begin, length,
                                                            processedGains, dryGains);
        }
        return;
    }
    // Fully processed is what the buffers already hold. A mix of 0 has no such shortcut, because
    // the dry signal still has to be written over them.
    if (!Differs(start, 1.0))
        return;
    const double processedGain = equalPower ? std::sin(start * kHalfPi) : start;
    const double dryGain = equalPower ? std::cos(start * kHalfPi) : 1.0 - start;
    for (int32_t channel = 0; channel < channelCount; ++channel)
        YVectorKernels::WeightedSumInPlace(processed[channel], dry[channel], count, float(processedGain),
                                           float(dryGain));
}

namespace
{

// The gain of both signals at the midpoint when compensation is on, about the square root of one
// half.
constexpr double kCentreGain = 0.70710677;

// Turns a position u from 0 to 2 into two gains: 0 is the second signal alone, 1 is both together,
// 2 is the first alone. Outside that range one of the gains turns negative.
void BalancedGains(double u, bool compensate, float& firstGain, float& secondGain) noexcept
{
    // The factor is 1 at both ends and falls in a straight line to kCentreGain in the middle. At u
    // = 0.5 it is about 0.854, so the gains are about 0.427 and 0.854 instead of 0.5 and 1.
    const double k = compensate ? kCentreGain + (1.0 - kCentreGain) * std::fabs(u - 1.0) : 1.0;
    firstGain = float(std::min(u, 1.0) * k);
    secondGain = float(std::min(2.0 - u, 1.0) * k);
}

} // namespace

CORVALE_BLOCK_CODE void YAudioPluginBase::CrossfadeBalanced(YPropertyParameter& balance,
                                                            const float* const* first, float* const* second,
                                                            uint32_t n, bool compensate) const noexcept
{
    const int32_t count = Count(n);
    double start = 0.0, step = 0.0;
    if (balance.TakeValueRamp(count, start, step))
    {
        float firstGains[kScratchSamples];
        float secondGains[kScratchSamples];
        for (int32_t begin = 0; begin < count; begin += kScratchSamples)
        {
            const int32_t length = std::min(kScratchSamples, count - begin);
            // The gains have a corner at u = 1, and with compensation they are curved as well, so
            // a start and a step could not describe them. They are worked out for each sample
            // instead.
            for (int32_t i = 0; i < length; ++i)
                BalancedGains(start + double(begin + i) * step, compensate, firstGains[i], secondGains[i]);
            for (int32_t channel = 0; channel < channelCount; ++channel)
                YVectorKernels::WeightedSumPerSampleInPlace(second[channel] + begin, first[channel] + begin, length,
                                                            secondGains, firstGains);
        }
        return;
    }
    // At position 0 the gains are 0 and 1 with or without compensation, so the second buffers
    // already hold the result.
    if (std::fabs(start) < kChanged)
        return;
    float firstGain = 0.0f, secondGain = 0.0f;
    BalancedGains(start, compensate, firstGain, secondGain);
    // The buffer that is written comes first together with its own gain, hence the second signal
    // before the first.
    for (int32_t channel = 0; channel < channelCount; ++channel)
        YVectorKernels::WeightedSumInPlace(second[channel], first[channel], count, secondGain, firstGain);
}

CORVALE_BLOCK_CODE void YAudioPluginBase::ApplyStereoMix(YPropertyParameter& width, float* const* buffers,
                                                         uint32_t n, bool compensate) const noexcept
{
    // Width needs a pair. With more than two channels, the first two are processed and the others
    // stay untouched.
    if (channelCount < 2)
        return;
    const int32_t count = Count(n);
    double start = 0.0, step = 0.0;
    if (width.TakeValueRamp(count, start, step))
    {
        // The parameter is centred on 0 for an unchanged image, while the kernel takes a factor
        // where 1 is unchanged. The start is therefore shifted by 1 and the step stays as it is.
        YVectorKernels::StereoWidthRamp(buffers[0], buffers[1], buffers[0], buffers[1], count, start + 1.0, step,
                                        compensate);
        return;
    }
    if (std::fabs(start) < kChanged)
        return;
    YVectorKernels::StereoWidth(buffers[0], buffers[1], buffers[0], buffers[1], count, float(start + 1.0),
                                compensate);
}

void YAudioPluginBase::SetMeterCoefficients(double sampleRate) noexcept
{
    // A rate of zero, infinity or NaN would spoil the divisions. With both coefficients at 0, the
    // exponential meters drop to the new level after a block with samples, and the linear meter
    // does not fall by itself.
    if (std::fabs(sampleRate) < 1e-10 || !std::isfinite(sampleRate))
    {
        meterDecay = 0.0;
        meterFall = 0.0;
        return;
    }
    // Per-sample values, to be scaled by the block length in the meter methods. The decay falls to
    // about 0.368 in one second, and the linear fall is 40 units per second: at 48000 Hz, a block
    // of 480 samples lowers the meter by 0.4.
    meterDecay = std::exp(-1.0 / sampleRate);
    meterFall = 40.0 / sampleRate;
}

void YAudioPluginBase::SetMeterFalling(YPropertyParameter& meter, double level, uint32_t n) const noexcept
{
    // A higher level shows at once and a lower one lets the old value decay. Raising the decay to
    // the block length makes the fall independent of how time is cut into blocks: two factors for
    // 256 samples equal one for 512.
    meter.WriteMeterValue(std::max(level, meter.GetPropertyValue() * std::pow(meterDecay, double(n))));
}

void YAudioPluginBase::SetMeterLinearFall(YPropertyParameter& meter, double level, uint32_t n) const noexcept
{
    // The fall is subtracted, so it is a constant speed in the unit the meter stores. The level
    // has to come in that same unit.
    meter.WriteMeterValue(std::max(level, meter.GetPropertyValue() - double(n) * meterFall));
}

void YAudioPluginBase::SetMeterReduction(YPropertyParameter& meter, double gain, uint32_t n) const noexcept
{
    // The meter holds decibels while the gain is linear, so the old value is converted first. What
    // decays is the distance to unity: from -6.02 dB the gain is 0.5, and after one second the
    // distance 0.5 has shrunk to about 0.184, which gives a gain of about 0.816 or -1.8 dB.
    const double recovered =
        1.0 - std::pow(meterDecay, double(n)) * (1.0 - std::pow(10.0, meter.GetPropertyValue() / 20.0));
    // The smaller gain wins, so a stronger reduction shows at once and a weaker one waits for the
    // recovery. The floor of 1e-10 keeps the logarithm finite and stops the reading at -200 dB.
    meter.WriteMeterValue(20.0 * std::log10(std::max(std::min(recovered, gain), 1e-10)));
}

} // namespace corvale
