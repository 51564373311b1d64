// The steps of the block path that do not depend on what a plug-in does: bypass with its crossfade
// against a latency-aligned dry signal, the pass-through of extra channels, the channel modes
// (left, right, mid, side and their combinations, surround masks), gain compensation, the output
// limiter and the audition of the difference.

#include "dsp/kernels/YVectorKernels.h"
#include "platform/signalkit/SignalKit.h"
#include "plugin/YAudioPlugin.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace corvale
{
namespace
{

// The delayed dry signal of a crossfade and the delayed input of the audition pass through a
// stack buffer in pieces of this many samples.
constexpr int32_t kPieceSamples = 256;
// Channels the stereo modes process (the second is handled by the completion).
constexpr int32_t kStereoModeChannelCounts[] = {2, 1, 1, 1, 1, 2, 2, 1, 1, 1, 1};
constexpr uint8_t kGainReductionDataFlag = 0x20; // plug-in flags
// The fixed input power gain compensation compares with when a plug-in has no input.
constexpr double kPresetInputPower = 0.05;

// Relies on the stereo modes being consecutive values; CompleteChannelModes also uses the mode as
// an index into kStereoModeChannelCounts once this test has passed.
bool IsStereoMode(int32_t mode) noexcept
{
    return mode >= YAudioPlugin::kLeftRight && mode <= YAudioPlugin::kStereoZeroMono;
}

// The modes that process the right (or side) signal in the first slot.
bool ExchangesChannels(int32_t mode) noexcept
{
    return mode == YAudioPlugin::kRight || mode == YAudioPlugin::kStereo ||
           mode == YAudioPlugin::kRightZeroLeft || mode == YAudioPlugin::kStereoZeroMono;
}

// PrepareChannelModes encodes and CompleteChannelModes decodes by this one test, so the two stay
// paired. A mode added to one side alone would leave mid and side in the outputs.
bool CodesMidSide(int32_t mode) noexcept
{
    return mode == YAudioPlugin::kMono || mode == YAudioPlugin::kStereo ||
           mode == YAudioPlugin::kMonoStereo || mode == YAudioPlugin::kMonoZeroStereo ||
           mode == YAudioPlugin::kStereoZeroMono;
}

void CopyChannel(const float* source, float* destination, int32_t n) noexcept
{
    // In-place buffers need no copy. The test recognises identical pointers, not ranges that
    // partly overlap.
    if (source != destination)
        platform::CopyFloats(source, destination, n);
}

} // namespace

// --- Set-up ------------------------------------------------------------------------------------

void YAudioPlugin::SetupOutputLimiter()
{
    // ApplyOutputLimiter tests this copy and not limiterOn, so the switch takes effect together
    // with the coefficients and states made here.
    limiterEnabled = limiterOn;
    if (!limiterEnabled)
        return;
    // At 48000 Hz the release factor is exp(-100 / 48000), about 0.9979 per sample. A rate of zero
    // gives 0, which lets the envelope fall at once and avoids the division.
    limiterCoefficients = YLimiterCoefficients();
    // An instant attack and a release of 10 ms.
    limiterCoefficients.release = std::fabs(0.01 * hostSampleRate) < 1e-10 ? 0.0 : std::exp(-100.0 / hostSampleRate);
    // Cleared before being sized, so that envelopes of the previous set-up are not carried into
    // the new one.
    limiterStates.Clear();
    limiterStates.SetCount(std::max(GetProcessingChannelCount(), 0));
}

void YAudioPlugin::SizeChannelModeBuffers(int32_t maxProcessingBlock, int32_t slots)
{
    // The same modes and the same channel count as in CopyChannelModeInputs. The two conditions
    // must change together, or a block finds no spare buffer and has to take a pooled one.
    const bool copiesInputs = processingChannelCount == 2 && activeChannelMode >= kMono &&
                              activeChannelMode <= kStereoZeroMono && inputBusCount > 0;
    channelModeSpare.Clear();
    // Holds both channels one after the other: a largest block of 512 needs 1024 samples.
    if (copiesInputs)
        channelModeSpare.SetCount(2 * std::max(maxProcessingBlock, 1));
    // PrepareChannelModes does not enlarge these arrays; when they are shorter than its slot count
    // it leaves the block on the given pointers.
    channelModeInputs.assign(size_t(std::max(slots, 0)), nullptr);
    channelModeOutputs.assign(size_t(std::max(slots, 0)), nullptr);
    // The stereo modes other than left and right rewrite or complete a channel of a stereo pair
    // (a single channel has none to complete); a surround mode only moves the channels switched
    // off.
    channelsAsTheyCome = IsStereoMode(activeChannelMode)
                             ? processingChannelCount != 2 || activeChannelMode == kLeftRight
                             : activeChannelMode >= kSurround && !IsAnyProcessingChannelDisabled();
    NoteSurroundGains();
}

void YAudioPlugin::NoteSurroundGains() noexcept
{
    // Worked out once here so that blocks with unit gains skip the gain pass. The tolerance is the
    // one ApplySurroundGains uses per channel, and a gain that is no number counts as 1 in both.
    surroundGainsApply = false;
    for (const double gain : channelGains)
        surroundGainsApply = surroundGainsApply || std::fabs(gain - 1.0) >= 1e-10;
}

// --- Bypass ------------------------------------------------------------------------------------

void YAudioPlugin::StartBypassCrossfade(bool on) noexcept
{
    // A complete fade starts again from 0; a fade still running turns around from the weight it
    // reached, so that the output does not jump.
    bypassState = on;
    // Turned around at 0.3 on the way into the bypass, the processed signal has the weight 0.7;
    // the new position 0.7, now rising out of the bypass, gives it the same weight. A complete 1
    // becomes 0.
    crossfadePosition = 1.0f - std::clamp(crossfadePosition, 0.0f, 1.0f);
}

// Moves the crossfade on by n samples without touching audio, so that a fade does not stand still
// while nothing is processed. The edge comes first, and the advance then starts from the position
// it leaves.
void YAudioPlugin::ProcessBypassEdgeAsleep(int32_t n)
{
    ProcessBypassEdge();
    // A sample rate below 1 gives a step of 1, which completes the fade with the first sample and
    // keeps the division away from zero.
    const double step = hostSampleRate >= 1.0 ? kCrossfadesPerSecond / hostSampleRate : 1.0;
    crossfadePosition = float(std::min(double(crossfadePosition) + step * double(std::max(n, 0)), 1.0));
}

void YAudioPlugin::ProcessBypassTail(float** inputs, float** outputs, int32_t n)
{
    // While bypassed or fading, the outputs are mixed with or replaced by the dry signal. Outside
    // of that they stay as processed and the method just keeps the delay lines fed.
    if (bypassState || crossfadePosition < kCrossfadeComplete)
    {
        ProcessPassThrough(inputs, outputs, n, true);
        return;
    }
    if (dryDelayLines.empty() || inputs == nullptr || n <= 0)
        return;
    // The dry lines only take the input, so that a bypass starting later has it at hand.
    const int32_t pairs = std::min(inputBusCount, outputBusCount);
    for (int32_t bus = 0; bus < pairs; ++bus)
    {
        for (int32_t channel = 0; channel < processingChannelCount; ++channel)
        {
            const int32_t index = bus * processingChannelCount + channel;
            const float* input = inputs[bus * busStride + channel];
            if (index >= int32_t(dryDelayLines.size()) || input == nullptr)
                continue;
            YDelayLine& line = dryDelayLines[index];
            const int32_t length = line.GetLength();
            if (length <= 0)
                continue;
            // Older samples would be overwritten within the same call, so just the newest that fit
            // are written: for a block of 512 and a length of 100, those from 412 on.
            if (n >= length)
                line.WriteBlock(input + (n - length), length);
            else
                line.WriteBlock(input, n);
        }
    }
}

void YAudioPlugin::ProcessPassThrough(float** inputs, float** outputs, int32_t n, bool useDryDelay,
                                      bool boundOutputs)
{
    if (n <= 0 || outputs == nullptr)
        return;
    // Without inputs no bus has a partner, and the loop near the end silences every output bus.
    const int32_t pairs = inputs != nullptr ? std::min(inputBusCount, outputBusCount) : 0;
    const int32_t channels = std::min(processingChannelCount, busStride);
    const bool delayed = useDryDelay && !dryDelayLines.empty();
    // With a complete fade the outputs are replaced by the input whatever bypassState says, so a
    // caller using the dry delay must come here for a bypass or a running fade, as
    // ProcessBypassTail does.
    const bool complete = !useDryDelay || crossfadePosition >= kCrossfadeComplete;
    // A plain copy is bounded on the way; anything else is bounded once it is written.
    const bool boundOnTheWay = boundOutputs && complete && !delayed;
    if (complete)
    {
        for (int32_t bus = 0; bus < pairs; ++bus)
        {
            for (int32_t channel = 0; channel < channels; ++channel)
            {
                const float* input = inputs[bus * busStride + channel];
                float* output = outputs[bus * busStride + channel];
                const int32_t index = bus * processingChannelCount + channel;
                if (output == nullptr)
                    continue;
                // An output without an input keeps its present content and is at most bounded.
                if (input == nullptr)
                {
                    if (boundOnTheWay)
                        YVectorKernels::BoundSamples(output, output, n, kOutputBound);
                    continue;
                }
                // The delay line goes first, so the dry signal keeps the processing's latency; a
                // channel without a line is copied undelayed.
                if (delayed && index < int32_t(dryDelayLines.size()))
                    dryDelayLines[index].Process(input, output, n);
                else if (boundOnTheWay)
                    YVectorKernels::BoundSamples(output, input, n, kOutputBound);
                else
                    CopyChannel(input, output, n);
            }
        }
    }
    else
    {
        // The weight of the processed signal: falling towards the bypass, rising out of it.
        double step = hostSampleRate >= 1.0 ? kCrossfadesPerSecond / hostSampleRate : 1.0;
        double start = crossfadePosition;
        // The position counts the progress of the fade, not a weight. Going into the bypass,
        // position 0.25 means a processed weight of 0.75 that falls by step per sample.
        if (bypassState)
        {
            start = 1.0 - start;
            step = -step;
        }
        // Calculated from the block's length in one step, so rounding from the per-sample
        // additions does not build up from block to block.
        const double end = std::clamp(start + step * double(n), 0.0, 1.0);
        float dry[kPieceSamples];
        // Every channel follows the same weights: a piece's weights are stepped once, then each
        // channel is mixed with them in a loop without a dependency from sample to sample.
        double weights[kPieceSamples];
        double weight = start;
        // A block of 600 samples runs as 256, 256 and 88. The pieces lie outside the channel loops
        // because every channel needs the same weights.
        for (int32_t begin = 0; begin < n; begin += kPieceSamples)
        {
            const int32_t length = std::min(kPieceSamples, n - begin);
            for (int32_t i = 0; i < length; ++i)
            {
                weights[i] = weight;
                // The clamp holds the weight at 0 or 1 when the fade ends inside the block, and
                // the remaining samples are then fully dry or fully processed.
                weight = std::clamp(weight + step, 0.0, 1.0);
            }
            for (int32_t bus = 0; bus < pairs; ++bus)
            {
                for (int32_t channel = 0; channel < channels; ++channel)
                {
                    const float* input = inputs[bus * busStride + channel];
                    float* output = outputs[bus * busStride + channel];
                    const int32_t index = bus * processingChannelCount + channel;
                    if (input == nullptr || output == nullptr)
                        continue;
                    const float* drySamples = input + begin;
                    if (delayed && index < int32_t(dryDelayLines.size()))
                    {
                        // Delayed into the stack buffer and not into the output, which still holds
                        // the processed signal needed for the mix.
                        dryDelayLines[index].Process(input + begin, dry, length);
                        drySamples = dry;
                    }
                    float* processed = output + begin;
                    // Weight 1 keeps the processed sample and weight 0 leaves the dry one:
                    // processed 1.0 and dry 0.5 at weight 0.25 give 0.625.
                    for (int32_t i = 0; i < length; ++i)
                        processed[i] = float((double(processed[i]) - drySamples[i]) * weights[i] + drySamples[i]);
                }
            }
        }
        // Turns the weight back into progress, the reverse of the change at the start. It is
        // stored after the loops, so that no channel starts from an already advanced position.
        crossfadePosition = float(bypassState ? 1.0 - end : end);
    }
    // Output buses beyond the paired ones have no dry signal, so they are silenced instead of
    // keeping old samples.
    for (int32_t bus = pairs; bus < outputBusCount; ++bus)
    {
        for (int32_t channel = 0; channel < channels; ++channel)
        {
            if (float* output = outputs[bus * busStride + channel])
                platform::ZeroFloats(output, n);
        }
    }
    // Delayed and mixed signals are bounded here in one pass, after the silenced buses have been
    // written as well.
    if (boundOutputs && !boundOnTheWay)
        BoundOutputs(outputs, n);
    if (useDryDelay && (options.pluginFlags & kGainReductionDataFlag) != 0 && gainReductionData != nullptr)
        ForwardDisplayData(*this, gainReductionData, n, std::min(options.displayChannelLimit, channelCount));
}

// --- Extra channels, gain compensation, clip and limiter -----------------------------------------

void YAudioPlugin::ProcessExtraChannels(float** inputs, float** outputs, int32_t n)
{
    const int32_t hostChannels = std::min(GetHostChannelCount(), GetBusStride());
    const int32_t extraChannels = hostChannels - processingChannelCount;
    if (extraChannels <= 0 || outputs == nullptr || n <= 0)
        return;
    const int32_t pairs = inputs != nullptr ? std::min(inputBusCount, outputBusCount) : 0;
    for (int32_t bus = 0; bus < outputBusCount; ++bus)
    {
        for (int32_t channel = processingChannelCount; channel < hostChannels; ++channel)
        {
            float* output = outputs[bus * busStride + channel];
            if (output == nullptr)
                continue;
            const float* input = bus < pairs ? inputs[bus * busStride + channel] : nullptr;
            // Covers output buses without an input bus as well as a missing channel pointer; both
            // leave as silence.
            if (input == nullptr)
            {
                platform::ZeroFloats(output, n);
                continue;
            }
            const int32_t index = bus * extraChannels + (channel - processingChannelCount);
            if (index < int32_t(extraChannelDelayLines.size()))
                extraChannelDelayLines[index].Process(input, output, n);
            else
                CopyChannel(input, output, n);
        }
    }
}

// The first half of the compensation: the input's power is taken here and compared in
// ApplyGainCompensation. Both use the same switch and channel count, so the two measurements cover
// the same channels.
void YAudioPlugin::MeasureGainCompensationInput(float** inputs, int32_t n)
{
    if (!agcOn)
        return;
    if (inputBusCount <= 0 || inputs == nullptr)
        gainCompensation.PresetInputPower(kPresetInputPower);
    else
        gainCompensation.ProcessInput(inputs, n, std::min(processingChannelCount, busStride));
}

void YAudioPlugin::ApplyGainCompensation(float** outputs, int32_t n)
{
    if (agcOn && outputs != nullptr && outputBusCount > 0)
        gainCompensation.ProcessOutput(outputs, n, std::min(processingChannelCount, busStride));
}

double YAudioPlugin::GetOutputClipLevel() const
{
    // A negative level means no clipping; ClipOversampledOutput returns on it.
    return (options.editorFlags[4] & kOutputClipValid) != 0 ? outputClipLevel : -1.0;
}

// The level must not be negative. Infinities end at the level, and a sample that is no number
// fails both comparisons and its own equality, so it becomes 0. At level 1, 1.7 gives 1 and -3
// gives -1.
void YAudioPlugin::BoundChannel(float* buffer, int32_t n, float level) noexcept
{
    for (int32_t i = 0; i < n; ++i)
    {
        const float x = buffer[i];
        buffer[i] = x > level ? level : (x < -level ? -level : (x == x ? x : 0.0f));
    }
}

void YAudioPlugin::ClipOversampledOutput(float** outputs, int32_t n)
{
    if (outputs == nullptr || outputBusCount <= 0)
        return;
    const double level = GetOutputClipLevel();
    // Written as a negated comparison so that a level that is no number is refused along with the
    // negative ones. Level 0 is valid and silences the output.
    if (!(level >= 0.0))
        return;
    for (int32_t channel = 0; channel < std::min(processingChannelCount, busStride); ++channel)
    {
        if (float* output = outputs[channel])
            BoundChannel(output, n, float(level));
    }
}

void YAudioPlugin::ApplyOutputLimiter(float** outputs, int32_t n)
{
    if (!limiterEnabled || outputs == nullptr || outputBusCount <= 0)
        return;
    const YLimiterCoefficients c = limiterCoefficients;
    // The short loop below is valid for exactly these values; other coefficients must take the
    // general form.
    const bool peakEnvelope = c.inputWeight == 1.0 && c.powerWeight == 0.0 && c.powerDecay == 0.0 && c.attack == 0.0;
    // Limits the index to the states sized at set-up as well. The pointers run below one bus
    // stride, so the limiter works on the first output bus.
    const int32_t channels = std::min({GetProcessingChannelCount(), GetBusStride(), limiterStates.Count()});
    for (int32_t channel = 0; channel < channels; ++channel)
    {
        float* samples = outputs[channel];
        if (samples == nullptr)
            continue;
        // The state runs in locals during the block and is written back after it; either branch
        // has to do this, or the envelope would start again from the old value.
        double power = limiterStates[channel].power;
        double envelope = limiterStates[channel].envelope;
        if (peakEnvelope)
        {
            // The set-up's coefficients: the square root of the square is the magnitude and an
            // envelope below it jumps to it, with the same results as the general form below.
            for (int32_t i = 0; i < n; ++i)
            {
                double x = samples[i];
                if (!std::isfinite(x))
                {
                    x = 0.0;
                    samples[i] = 0.0f;
                }
                const double r = std::fabs(x);
                // A louder sample sets the envelope at once and a quieter one lets it fall by the
                // release factor: from 1.0 with r = 0.2 and a factor of 0.5 it goes to 0.6.
                envelope = r > envelope ? r : r + (envelope - r) * c.release;
                // The envelope is at least the sample's magnitude here, so the scaled sample
                // cannot exceed the threshold beyond rounding. Below the threshold the sample is
                // left untouched.
                if (envelope >= kLimiterThreshold)
                    samples[i] = float(x * (kLimiterThreshold / envelope));
                // Not used by this loop, but stored so that the state equals what the general form
                // would have left.
                power = x * x;
            }
            limiterStates[channel].power = power;
            limiterStates[channel].envelope = envelope;
            continue;
        }
        for (int32_t i = 0; i < n; ++i)
        {
            double x = samples[i];
            // A sample that is no number would poison the envelope for good: it leaves as silence.
            if (!std::isfinite(x))
            {
                x = 0.0;
                samples[i] = 0.0f;
            }
            // Takes the larger of the old power after its decay and the weighted mix of new and
            // old power, so the decay sets a floor under the fall.
            power = std::max(power * c.powerDecay, x * x * c.inputWeight + power * c.powerWeight);
            const double r = std::sqrt(power);
            // The factor is the share of the old distance that remains: 0 jumps to r, and values
            // near 1 approach it slowly.
            envelope = r + (envelope - r) * (r > envelope ? c.attack : c.release);
            if (envelope >= kLimiterThreshold)
                samples[i] = float(x * (kLimiterThreshold / envelope));
        }
        limiterStates[channel].power = power;
        limiterStates[channel].envelope = envelope;
    }
}

// --- Channel modes -------------------------------------------------------------------------------

bool YAudioPlugin::CopyChannelModeInputs(float** inputs, int32_t n) noexcept
{
    // Copies the first bus because mid/side coding and negation write in place and would change
    // the given inputs. On false the slot arrays keep the given pointers and the mode works in
    // those buffers.
    if (processingChannelCount != 2 || inputBusCount <= 0 || inputs == nullptr || n <= 0 ||
        activeChannelMode < kMono || activeChannelMode > kStereoZeroMono)
        return false;
    if (inputs[0] == nullptr || inputs[1] == nullptr)
        return false;
    float* copy = nullptr;
    // Doubled in 64 bits, since n * 2 could overflow 32 bits for a very long block.
    if (int64_t(n) * 2 <= int64_t(channelModeSpare.Count()))
    {
        copy = channelModeSpare.Data();
    }
    else if (n <= std::numeric_limits<int32_t>::max() / int32_t(2 * sizeof(float)))
    {
        // Only a block longer than set-up was told of gets here.
        ReleaseScratchBuffer(channelModePooled);
        // The method is noexcept, so an exception from the allocation must end here; the block
        // then goes on without a copy.
        try
        {
            channelModePooled = AcquireScratchBuffer(n * int32_t(2 * sizeof(float)));
            copy = channelModePooled->data;
        }
        catch (...)
        {
            channelModePooled = nullptr;
        }
    }
    if (copy == nullptr)
        return false;
    platform::CopyFloats(inputs[0], copy, n);
    platform::CopyFloats(inputs[1], copy + n, n);
    // Kept for CompleteChannelModes, which fills the unprocessed channel of the first bus from
    // them. They hold until that method releases the pooled buffer.
    channelModeCopies[0] = copy;
    channelModeCopies[1] = copy + n;
    return true;
}

bool YAudioPlugin::IsAnyProcessingChannelDisabled() const noexcept
{
    // Channels beyond the end of the enable list are not looked at and so count as enabled, as in
    // the lambda of PrepareChannelModes.
    const int32_t channels =
        std::min({GetProcessingChannelCount(), GetBusStride(), int32_t(channelEnableWorking.Count())});
    for (int32_t channel = 0; channel < channels; ++channel)
        if (channelEnableWorking[channel] == 0)
            return true;
    return false;
}

// Redirects the caller's two array pointers to arrays of its own, in which slots can be exchanged
// or reordered. CompleteChannelModes has to follow for the same block, as it restores the given
// arrays and completes the outputs.
void YAudioPlugin::PrepareChannelModes(float**& inputs, float**& outputs, int32_t n)
{
    channelModeGivenInputs = inputs;
    channelModeGivenOutputs = outputs;
    channelModeCopied = false;
    // Counts at least one bus, and the larger of the two bus counts, so that one slot index serves
    // both inputs and outputs.
    const int32_t slots = busStride * std::max({inputBusCount, outputBusCount, 1});
    if (int32_t(channelModeInputs.size()) < slots || int32_t(channelModeOutputs.size()) < slots || outputs == nullptr)
        return;
    // A stereo mode that processes the channels as they come keeps the given arrays: the block's
    // own copies (ProcessSubBlocks), holding the same pointers the copy below would.
    if (IsStereoMode(activeChannelMode) &&
        (processingChannelCount != 2 || activeChannelMode == kLeftRight || activeChannelMode == kLeft))
        return;
    // So does a surround mode with every channel on (the mode of every child plug-in).
    if (activeChannelMode >= kSurround && !IsAnyProcessingChannelDisabled())
        return;
    for (int32_t slot = 0; slot < slots; ++slot)
    {
        const int32_t bus = slot / busStride;
        channelModeInputs[slot] = inputs != nullptr && bus < inputBusCount ? inputs[slot] : nullptr;
        channelModeOutputs[slot] = bus < outputBusCount ? outputs[slot] : nullptr;
    }
    // The arrays may be longer than this block needs, and pointers left from an earlier block must
    // not remain in the tail.
    std::fill(channelModeInputs.begin() + slots, channelModeInputs.end(), nullptr);
    std::fill(channelModeOutputs.begin() + slots, channelModeOutputs.end(), nullptr);
    // Null inputs stay null, so the processing can still see that there are none.
    if (inputs != nullptr)
        inputs = channelModeInputs.data();
    outputs = channelModeOutputs.data();
    if (n <= 0)
        return;

    if (IsStereoMode(activeChannelMode))
    {
        if (processingChannelCount != 2 || activeChannelMode == kLeftRight || activeChannelMode == kLeft)
            return;
        channelModeCopied = CopyChannelModeInputs(channelModeGivenInputs, n);
        if (channelModeCopied)
        {
            channelModeInputs[0] = channelModeCopies[0];
            channelModeInputs[1] = channelModeCopies[1];
        }
        const bool exchange = ExchangesChannels(activeChannelMode);
        for (int32_t bus = 0; channelModeGivenInputs != nullptr && bus < inputBusCount; ++bus)
        {
            // For the first bus these are the copies when they were made, so the coding below
            // leaves the given buffers alone; further buses are coded in their own buffers.
            float** pair = channelModeInputs.data() + bus * busStride;
            if (pair[0] == nullptr || pair[1] == nullptr)
                continue;
            if (CodesMidSide(activeChannelMode))
                YVectorKernels::MidSideEncode(pair[0], pair[1], pair[0], pair[1], n);
            else if (activeChannelMode == kLeftRightNegated)
                YVectorKernels::NegateInPlace(pair[1], n);
            else if (activeChannelMode == kLeftZeroRight)
                platform::ZeroFloats(pair[1], n);
            // Just the pointers change places, which puts the right or side signal into the first
            // slot without moving samples.
            if (exchange)
                std::swap(pair[0], pair[1]);
            // Has to come after the exchange, when the second slot holds the left signal; before
            // it, the right one would be cleared.
            if (activeChannelMode == kRightZeroLeft)
                platform::ZeroFloats(pair[1], n);
        }
        // The outputs follow the inputs, so that the result for the first slot lands in the right
        // or side channel it came from.
        if (exchange)
        {
            for (int32_t bus = 0; bus < outputBusCount; ++bus)
                std::swap(channelModeOutputs[bus * busStride], channelModeOutputs[bus * busStride + 1]);
        }
        return;
    }
    if (activeChannelMode < kSurround)
        return;

    // Surround and Ambisonics: the enabled channels first, in channel order, per bus; the others
    // pass through now, delayed like the processing.
    const int32_t channels = std::min(processingChannelCount, busStride);
    const auto enabled = [this](int32_t channel) {
        return channel >= channelEnableWorking.Count() || channelEnableWorking[channel] != 0;
    };
    if (!IsAnyProcessingChannelDisabled())
        return;
    float** givenInputs = channelModeGivenInputs;
    float** givenOutputs = channelModeGivenOutputs;
    for (int32_t bus = 0; bus * busStride < slots; ++bus)
    {
        const int32_t base = bus * busStride;
        const bool hasInput = givenInputs != nullptr && bus < inputBusCount;
        const bool hasOutput = bus < outputBusCount;
        // Fills the bus's slots without gaps: with 4 channels and channel 1 switched off, the
        // order becomes 0, 2, 3, 1.
        int32_t next = base;
        // The disabled channels follow the enabled ones, so that no slot is left empty.
        for (int32_t pass = 0; pass < 2; ++pass)
        {
            for (int32_t channel = 0; channel < channels; ++channel)
            {
                if (enabled(channel) != (pass == 0))
                    continue;
                channelModeInputs[next] = hasInput ? givenInputs[base + channel] : nullptr;
                channelModeOutputs[next] = hasOutput ? givenOutputs[base + channel] : nullptr;
                ++next;
            }
        }
        if (!hasOutput)
            continue;
        // These outputs are written before the processing runs, and the last slots of the bus
        // still point to them, so processing that wrote to those slots would replace the
        // passed-through signal.
        for (int32_t channel = 0; channel < channels; ++channel)
        {
            float* output = givenOutputs[base + channel];
            if (enabled(channel) || output == nullptr)
                continue;
            const float* input = hasInput ? givenInputs[base + channel] : nullptr;
            const int32_t index = bus * processingChannelCount + channel;
            if (input == nullptr)
                platform::ZeroFloats(output, n);
            else if (index < int32_t(channelModeDelayLines.size()))
                channelModeDelayLines[index].Process(input, output, n);
            else
                CopyChannel(input, output, n);
        }
    }
}

void YAudioPlugin::CompleteChannelModes(float**& inputs, float**& outputs, int32_t n)
{
    // Restored first, so everything below sees left and right in the host's order and has to ask
    // for the exchanged channel itself.
    inputs = channelModeGivenInputs;
    outputs = channelModeGivenOutputs;
    if (n > 0 && outputs != nullptr && IsStereoMode(activeChannelMode) && processingChannelCount == 2 &&
        activeChannelMode != kLeftRight)
    {
        // The second channel of the processed view: the left (or mid) one in the exchanging modes.
        const int32_t second = ExchangesChannels(activeChannelMode) ? 0 : 1;
        // The zeroing modes leave the unprocessed channel silent; the other modes that process one
        // channel fill it with its own input.
        const bool clearsSecond = activeChannelMode == kMonoZeroStereo || activeChannelMode == kStereoZeroMono;
        const bool fillsSecond = kStereoModeChannelCounts[activeChannelMode] <= 1 && !clearsSecond;
        for (int32_t bus = 0; bus < outputBusCount; ++bus)
        {
            float* left = outputs[bus * busStride];
            float* right = outputs[bus * busStride + 1];
            float* output = outputs[bus * busStride + second];
            if (left == nullptr || right == nullptr)
                continue;
            if (fillsSecond || clearsSecond)
            {
                const float* input = nullptr;
                // The first bus reads its copy, which PrepareChannelModes encoded in place. It
                // therefore holds mid or side in the modes that code them, which is what the
                // decoding below expects.
                if (!clearsSecond && inputs != nullptr && bus < inputBusCount)
                    input = bus == 0 && channelModeCopied ? channelModeCopies[second] : inputs[bus * busStride + second];
                if (input == nullptr)
                    platform::ZeroFloats(output, n);
                else if (bus < int32_t(channelModeDelayLines.size()))
                    channelModeDelayLines[bus].Process(input, output, n);
                else
                    CopyChannel(input, output, n);
                ProcessBypassed(output, n, true);
            }
            // Comes after the second channel is complete, because the decoding needs both. With a
            // cleared side, left and right receive the same signal.
            if (CodesMidSide(activeChannelMode))
                YVectorKernels::MidSideDecode(left, right, left, right, n);
        }
    }
    // Applied after the restoring above, so gain i meets host channel i even when disabled
    // channels had reordered the slots.
    if (n > 0 && outputs != nullptr && activeChannelMode >= kSurround && surroundGainsApply)
        ApplySurroundGains(outputs, n);
    // The copies are valid for one block. The flag must fall before the pooled buffer is gone, or
    // a later block could read the old pointers.
    channelModeCopied = false;
    if (channelModePooled != nullptr)
        ReleaseScratchBuffer(channelModePooled);
}

void YAudioPlugin::ApplySurroundGains(float* const* outputs, int32_t n) noexcept
{
    const int32_t channels = std::min({GetProcessingChannelCount(), GetBusStride(), channelGains.Count()});
    const int32_t stride = GetBusStride();
    for (int32_t bus = 0; bus < outputBusCount; ++bus)
    {
        for (int32_t channel = 0; channel < channels; ++channel)
        {
            const double gain = channelGains[channel];
            float* output = outputs[bus * stride + channel];
            // Channels at unit gain are skipped one by one, since a single differing gain is
            // enough to start this pass.
            if (output != nullptr && std::fabs(gain - 1.0) >= 1e-10)
                platform::MultiplyByConstantInPlace(float(gain), output, n);
        }
    }
}

// Takes the delayed input out of the output, which leaves what the plug-in changed. The delay has
// to match the latency of the processing, or unchanged signal would not cancel.
void YAudioPlugin::ProcessAuditionDifference(float** inputs, float** outputs, int32_t n)
{
    if (!auditionDifference || inputs == nullptr || outputs == nullptr || n <= 0)
        return;
    const int32_t pairs = std::min(inputBusCount, outputBusCount);
    const int32_t channels = std::min(processingChannelCount, busStride);
    float delayed[kPieceSamples];
    for (int32_t bus = 0; bus < pairs; ++bus)
    {
        for (int32_t channel = 0; channel < channels; ++channel)
        {
            const float* input = inputs[bus * busStride + channel];
            float* output = outputs[bus * busStride + channel];
            if (input == nullptr || output == nullptr)
                continue;
            const int32_t index = bus * processingChannelCount + channel;
            // A channel without a delay line is compared with its undelayed input, in one call for
            // the whole block.
            if (index >= int32_t(auditionDelayLines.size()))
            {
                platform::SubtractInPlace(input, output, n);
                continue;
            }
            for (int32_t begin = 0; begin < n; begin += kPieceSamples)
            {
                const int32_t length = std::min(kPieceSamples, n - begin);
                // The stack buffer keeps the given input unchanged and limits the work to 256
                // samples at a time. Running the pieces in order keeps the line's history
                // continuous across them and across blocks.
                auditionDelayLines[index].Process(input + begin, delayed, length);
                platform::SubtractInPlace(delayed, output + begin, length);
            }
        }
    }
}

} // namespace corvale
