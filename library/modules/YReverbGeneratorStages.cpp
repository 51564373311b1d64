/*
 * Mixes, modulates, filters and finishes multichannel audio one block per call, in four stages
 * that do not call each other. Whatever must last between blocks lives with the caller: the sine
 * phase and rings in the head, the predelay lines, the biquad states and the last value inside
 * each filter parameter. ProcessFilter overwrites those last values, so a second call in the same
 * block finds the parameters settled and applies no glide. When MixInput or Modulate answers
 * false, it has written no audio to its destination.
 */
#include "modules/YReverbGeneratorStages.h"

#include "dsp/kernels/YCascadeKernels.h"
#include "dsp/kernels/YVectorKernels.h"
#include "plugin/YAudioPluginBase.h"
#include "plugin/parameters/YPropertyParameter.h"
#include "platform/signalkit/SignalKit.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

namespace
{

constexpr double kTwoPi = 6.283185307179586;
// A smaller change than this counts as no movement, so rounding noise does not trigger repeated
// filter designs.
constexpr double kChanged = 1e-10;
constexpr float kHalfRoot = 0.70710677f;

// A processing value with NaN read as the fallback.
double ValueOf(const YPropertyParameter& parameter, double fallback) noexcept
{
    const double value = parameter.GetAppliedValue();
    return std::isnan(value) ? fallback : value;
}

// Where a moving value starts in this block and how far it steps per filter design; the value
// becomes the previous one for the next block.
bool TakeStep(YPropertyParameter& parameter, int32_t n, double& start, double& step) noexcept
{
    const double current = parameter.GetAppliedValue();
    const double last = parameter.GetLastValue();
    // Written as a negated comparison so that NaN also lands here: it counts as settled and never
    // becomes the last value.
    if (!(std::fabs(current - last) >= kChanged))
    {
        start = current;
        step = 0.0;
        return false;
    }
    parameter.SetLastValue(current);
    start = last;
    // With last 2, current 3 and a block of four chunks the step is 0.25: the chunks use 2, 2.25,
    // 2.5 and 2.75, and the next block starts at 3.
    step = (current - last) * double(YReverbGeneratorStages::kFilterChunk) / double(n);
    return true;
}

// The frequency arrives as a base-10 logarithm, so 3 means 1000 Hz, which is also the fallback for
// a non-finite result. The upper limit stays just below half the sample rate, 23952 Hz at 48000.
void Design(YBiquadSection& section, int32_t type, double logFrequency, double quality, double sampleRate)
{
    double frequency = std::pow(10.0, logFrequency);
    if (!std::isfinite(frequency))
        frequency = 1000.0;
    frequency = std::clamp(frequency, 1e-3, 0.499 * sampleRate);
    // A Q of 0 or less has no design; the smallest positive one stands in.
    const double q = std::isfinite(quality) ? std::max(quality, 1e-3) : 0.70710678;
    section.SetFilter(type, 0.0, frequency, sampleRate, q);
}

} // namespace

// Blends source and outputs by the input value and swaps channel pairs by the cross value, both 0
// to 2. With neither in effect the result would equal the source, so it answers false and leaves
// the destination untouched. A null input counts as 0, the source alone; cross alone does nothing
// for a single channel.
bool YReverbGeneratorStages::MixInput(const YPropertyParameter* input, const YPropertyParameter& cross,
                                      const float* const* source, const float* const* outputs,
                                      float* const* destination, int32_t channelCount, int32_t n) noexcept
{
    const float x = input != nullptr ? float(std::clamp(ValueOf(*input, 0.0), 0.0, 2.0)) : 0.0f;
    const float c = float(std::clamp(ValueOf(cross, 0.0), 0.0, 2.0));
    if (!(x > 1e-10f || (channelCount >= 2 && c > 1e-10f)))
        return false;
    const float h = std::fabs(x - 1.0f);
    // m is 1 at both ends and 0.707 in the middle. So x = 0 gives gains 1 and 0, x = 1 gives 0.707
    // for both, and x = 2 gives 0 and 1; x = 0.5 gives about 0.854 and 0.427.
    const float m = kHalfRoot - kHalfRoot * h + h;
    const float sourceGain = m * std::min(2.0f - x, 1.0f);
    const float outputGain = m * std::min(x, 1.0f);
    const float p = std::min(c, 1.0f);
    const float q = std::min(2.0f - c, 1.0f);
    // One of p and q is always 1, so the sum is never 0. c = 0 keeps the channels straight, c = 1
    // gives both sides half of each, and c = 2 exchanges left and right.
    const float crossWeight = p / (p + q);
    const float straightWeight = q / (p + q);
    int32_t channel = 0;
    for (; channel + 1 < channelCount; channel += 2)
    {
        const float* sourceLeft = source[channel];
        const float* sourceRight = source[channel + 1];
        const float* outputLeft = outputs[channel];
        const float* outputRight = outputs[channel + 1];
        float* left = destination[channel];
        float* right = destination[channel + 1];
        for (int32_t k = 0; k < n; ++k)
        {
            // All four samples are read before either is written, so a pair may be mixed in place.
            const float l = sourceLeft[k], r = sourceRight[k];
            const float ol = outputLeft[k], orr = outputRight[k];
            left[k] = sourceGain * (straightWeight * l + crossWeight * r) + outputGain * ol;
            right[k] = sourceGain * (crossWeight * l + straightWeight * r) + outputGain * orr;
        }
    }
    if (channel < channelCount)
    {
        // The last channel of an odd count has no partner to cross with.
        const float* s = source[channel];
        const float* o = outputs[channel];
        float* d = destination[channel];
        for (int32_t k = 0; k < n; ++k)
            d[k] = sourceGain * s[k] + outputGain * o[k];
    }
    return true;
}

// Delays each channel by a sine-swept amount and leaves the sweep in offsets, one value per sample
// shared by all channels. Without any swing it zeroes the offsets and answers false, with neither
// the audio nor the phase touched; an empty block leaves the offsets alone too.
bool YReverbGeneratorStages::Modulate(YReverbGeneratorHead& head, int32_t span, const YPropertyParameter& depth,
                                      const YPropertyParameter& rate, double sampleRate, const float* const* in,
                                      float* const* out, double* offsets, int32_t channelCount, int32_t n) noexcept
{
    if (n <= 0)
        return false;
    const double swing = double(std::max(span, 0)) * std::clamp(ValueOf(depth, 0.0), 0.0, 1.0);
    if (!(swing > 1e-10) || !(sampleRate > 0.0))
    {
        std::fill_n(offsets, n, 0.0);
        return false;
    }
    const double step = ValueOf(rate, 0.0) * kTwoPi / sampleRate;
    const double phase = head.modulationPhase;
    if (std::fabs(step) >= 1e-10 && std::isfinite(step))
    {
        // sin(phase + k step) by a rotation from the block's exact start: two sines and two
        // cosines per block in place of a sine per sample; over a block the rotation drifts by
        // a few units in the last place of a double.
        const double turnCos = std::cos(step);
        const double turnSin = std::sin(step);
        double sine = std::sin(phase);
        double cosine = std::cos(phase);
        for (int32_t k = 0; k < n; ++k)
        {
            // Subtracting 1 keeps the offset between -2 x swing and 0, so the read point sweeps to
            // one side of the base only. A span of 100 at depth 0.5 gives -100 to 0.
            offsets[k] = swing * (sine - 1.0);
            const double nextSine = sine * turnCos + cosine * turnSin;
            cosine = cosine * turnCos - sine * turnSin;
            sine = nextSine;
        }
        head.modulationPhase = std::fmod(phase + double(n) * step, kTwoPi);
    }
    else
    {
        // With a zero or unusable rate the sweep stands still at the stored phase; phase 0 gives
        // an offset of -swing.
        std::fill_n(offsets, n, swing * (std::sin(phase) - 1.0));
        head.modulationPhase = std::fmod(phase, kTwoPi);
    }

    const int32_t channels = std::min(channelCount, head.modulation.Count());
    for (int32_t c = 0; c < channels; ++c)
    {
        YReverbModulationRecord& record = head.modulation[c];
        const int32_t size = record.buffer.GetLength();
        float* ring = record.buffer.GetData();
        const float* x = in[c];
        float* y = out[c];
        // The ring holds at least 2 x span + 5 samples, so the read point stays inside it.
        if (size < 2 * std::max(span, 0) + 5 || (size & (size - 1)) != 0)
        {
            if (x != y)
                platform::CopyFloats(x, y, n);
            continue;
        }
        // The mask wraps indices correctly only because the size was just checked to be a power of
        // two; a channel failing that check passes through undelayed.
        const uint32_t mask = uint32_t(size - 1);
        uint32_t write = uint32_t(record.buffer.GetPosition()) & mask;
        const double base = record.baseReadOffset;
        for (int32_t k = 0; k < n; ++k)
        {
            const double point = offsets[k] + base;
            const int32_t whole = int32_t(point);
            const float f = float(point - double(whole));
            const uint32_t at = uint32_t(size) + write + uint32_t(whole);
            // Four neighbours feed a cubic that passes through y0 at f = 0 and y1 at f = 1. For 0,
            // 1, 2, 3 and f = 0.5 it gives 1.5.
            const float ym1 = ring[(at - 1) & mask];
            const float y0 = ring[at & mask];
            const float y1 = ring[(at + 1) & mask];
            const float y2 = ring[(at + 2) & mask];
            const float sample = x[k];
            y[k] = y0 + f * ((y1 - ym1) * 0.5f +
                             f * (2.0f * y1 + ym1 + (-5.0f * y0 - y2 + f * (y2 - ym1 + 3.0f * (y0 - y1))) * 0.5f));
            // Stored after the reads, since the slot at the write position still holds the oldest
            // sample and may be one of the four.
            ring[write] = sample;
            write = (write + 1) & mask;
        }
        record.buffer.SetPosition(int32_t(write));
    }
    // Channels without a modulation record are passed on unchanged.
    for (int32_t c = channels; c < channelCount; ++c)
        if (in[c] != out[c])
            platform::CopyFloats(in[c], out[c], n);
    return true;
}

void YReverbGeneratorStages::ProcessOutput(const YAudioPluginBase& plugin, YPropertyParameter& panorama,
                                           YPropertyParameter& widening, const YPropertyParameter& predelay,
                                           bool invert, YChannelDelay* predelays, float* const* buffers,
                                           int32_t channelCount, int32_t n, double sampleRate)
{
    if (n <= 0)
        return;
    if (channelCount >= 2)
    {
        YAudioPluginBase::ApplyBalance(panorama, buffers[0], buffers[1], buffers[0], buffers[1], uint32_t(n));
        plugin.ApplyStereoMix(widening, buffers, uint32_t(n), true);
    }
    // Rounded to whole samples: 0.01 s at 48000 gives 480. A result of 0 or less bypasses the
    // delay lines, which then keep their contents; the cap below keeps the integer conversion in
    // range.
    const double samples = std::nearbyint(ValueOf(predelay, 0.0) * sampleRate);
    if (samples > 0.0 && predelays != nullptr)
    {
        const int32_t length = int32_t(std::min(samples, 1e8));
        for (int32_t c = 0; c < channelCount; ++c)
        {
            predelays[c].SetLength(length);
            predelays[c].Process(buffers[c], n);
        }
    }
    if (invert)
        for (int32_t c = 0; c < channelCount; ++c)
            YVectorKernels::NegateInPlace(buffers[c], n);
}

// Filters in place, gliding from the last block's frequency and quality to the current ones. An
// unusable type or sample rate returns before the last values are updated, so the change is still
// seen by a later call.
void YReverbGeneratorStages::ProcessFilter(YPropertyParameter& frequency, YPropertyParameter& quality, int32_t type,
                                           float* const* buffers, int32_t channelCount, int32_t n,
                                           double sampleRate, YBiquadState* states) noexcept
{
    if (n <= 0 || type < 0 || type > 15 || !(sampleRate > 0.0))
        return;
    double frequencyValue = 0.0, frequencyStep = 0.0, qualityValue = 0.0, qualityStep = 0.0;
    const bool frequencyMoves = TakeStep(frequency, n, frequencyValue, frequencyStep);
    // Called on its own line, not inside the condition, so that both parameters always store their
    // new last value.
    const bool qualityMoves = TakeStep(quality, n, qualityValue, qualityStep);
    YBiquadSection section;
    if (!frequencyMoves && !qualityMoves)
    {
        // Settled values need just one design for the whole block.
        Design(section, type, frequencyValue, qualityValue, sampleRate);
        for (int32_t c = 0; c < channelCount; ++c)
            YCascadeKernels::BiquadProcessFloat(section, states[c], buffers[c], buffers[c], n);
        return;
    }
    for (int32_t done = 0; done < n; done += kFilterChunk)
    {
        const int32_t count = std::min(kFilterChunk, n - done);
        Design(section, type, frequencyValue, qualityValue, sampleRate);
        // Advanced after the design, so the first chunk continues with the previous block's value
        // and the filter does not jump. A parameter that did not move has step 0.
        frequencyValue += frequencyStep;
        qualityValue += qualityStep;
        // Every channel gets the same section but its own state, which carries over from chunk to
        // chunk.
        for (int32_t c = 0; c < channelCount; ++c)
            YCascadeKernels::BiquadProcessFloat(section, states[c], buffers[c] + done, buffers[c] + done, count);
    }
}

} // namespace corvale
