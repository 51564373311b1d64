/*
 * Shifts frequencies by filtering the input into two components in quadrature and recombining them
 * with a rotating sine and cosine. Arguments choose how the shift is found, the set-up pass turns
 * it into a phase step and an optional guard filter for each channel, and processing uses both.
 * The all-pass coefficients are shared by all channels and designed in channel 0's pass, so that
 * pass must come with a usable rate before audio runs. Filter states and oscillator phase belong
 * to the channel and carry over from block to block.
 */
#include "reverb/modulation/YFreqShiftNode.h"

#include "core/strings/YStringArray.h"
#include "dsp/delay/YSignalMerger.h"
#include "dsp/kernels/filters/YCascadeKernels.h"
#include "dsp/kernels/YVectorKernels.h"
#include "platform/signalkit/SignalKit.h"
#include "reverb/nodes/YNodeSupport.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace corvale
{

void YFreqShiftNode::SetArguments(YString text)
{
    YStringArray fields;
    text.Split(u';', fields);
    range = ClampArgument(text.ToDouble(), -10000.0, 10000.0);
    // An empty field counts as not given: "500;;0.25" leaves the shift unset and gives 500 x 0.25
    // = 125 Hz.
    if (fields.Count() > 1 && !fields[1].IsEmpty())
    {
        shift = ClampArgument(fields[1].ToDouble(), -10000.0, 10000.0);
        shiftGiven = true;
    }
    if (fields.Count() > 2 && !fields[2].IsEmpty())
    {
        // Unlimited, but a NaN would reach the oscillator: it reads as 0.
        factor = fields[2].ToDouble();
        // An infinite factor still passes here; the isfinite test in AssignValues stops it.
        factor = std::isnan(factor) ? 0.0 : factor;
        factorGiven = true;
    }
}

void YFreqShiftNode::Reset()
{
    for (Channel& channel : channels)
    {
        std::fill(std::begin(channel.network), std::end(channel.network), YBiquadState{});
        std::fill(std::begin(channel.filterStates), std::end(channel.filterStates), YBiquadState{});
        channel.phase = 0.0;
        // The step is cleared as well, so the oscillator stands still until AssignValues runs
        // again.
        channel.increment = 0.0;
    }
}

void YFreqShiftNode::AssignValues(int32_t channel, YNodeValues& values)
{
    const double rate = values.settings.sampleRate;
    const bool usable = IsUsableSampleRate(rate);
    if (channel == 0 && usable)
        DesignAllpassPair(network, 0, rate);
    if (static_cast<int32_t>(channels.size()) <= channel)
        channels.resize(static_cast<size_t>(channel) + 1);
    // Every set-up pass restarts the filters of all channels; the oscillator phases run on.
    for (Channel& c : channels)
    {
        std::fill(std::begin(c.network), std::end(c.network), YBiquadState{});
        std::fill(std::begin(c.filterStates), std::end(c.filterStates), YBiquadState{});
    }
    Channel& c = channels[static_cast<size_t>(channel)];
    double h;
    // A factor wins over a shift, and a value is drawn only when neither was given.
    if (factorGiven)
        h = range * factor;
    else if (shiftGiven)
        h = shift;
    else
    {
        const double u = values.DrawSignedUnit();
        // The fourth power favours small shifts and copysign restores the direction: u = -0.5 with
        // range 1000 gives -62.5 Hz.
        h = std::copysign(u * u * u * u, u) * range;
    }
    c.shift = h;
    if (!usable || !std::isfinite(h))
    {
        // Without a usable rate (or shift) the channel stands still: the phase stays 0 and only
        // the in-phase chain reaches the output.
        c.increment = 0.0;
        c.antiAliasing = false;
        return;
    }
    double increment = 2.0 * std::numbers::pi * h / rate;
    increment = std::fmod(increment, 2.0 * std::numbers::pi);
    // A downward shift becomes the equivalent positive angle: -100 Hz at 48000 Hz is -0.0131
    // radians, stored as about 6.2701.
    c.increment = increment < 0.0 ? increment + 2.0 * std::numbers::pi : increment;
    c.antiAliasing = std::fabs(h) > 20.0;
    // At 48000 Hz a shift of 5000 puts the low-pass corner at 19000 Hz, since anything higher
    // would pass 24000 Hz and fold. A shift of -5000 puts the high-pass corner at 5000 Hz, below
    // which components would cross 0 Hz.
    if (c.antiAliasing)
    {
        // A shift beyond half the rate would put the corner at or below 0 Hz: the corner is kept
        // above 1 Hz, so the filter stays a valid (if nearly closed) design.
        if (h >= 0.0)
            c.filter.SetFilter(kBiquadLowPass, 0.0, std::max(1.0, std::min(0.499 * rate, 0.5 * rate - h)), rate, 0.7);
        else
            c.filter.SetFilter(kBiquadHighPass, 0.0, std::min(0.499 * rate, -h), rate, 0.7);
    }
}

void YFreqShiftNode::ProcessChannel(int32_t channel, const float* input, float* output, int32_t count) noexcept
{
    if (channel < 0 || channel >= static_cast<int32_t>(channels.size()))
    {
        YAlgorithmNode::ProcessChannel(channel, input, output, count);
        return;
    }
    Channel& c = channels[static_cast<size_t>(channel)];
    alignas(32) double ramp[kNodeBlockSamples];
    alignas(32) float phases[kNodeBlockSamples];
    alignas(32) float sine[kNodeBlockSamples];
    alignas(32) float cosine[kNodeBlockSamples];
    alignas(32) float x[kNodeBlockSamples];
    alignas(32) float q[kNodeBlockSamples];
    ForEachChunk(count, kNodeBlockSamples, [&](int32_t done, int32_t k) {
        YVectorKernels::FillRampDouble(ramp, k, c.phase, c.increment);
        platform::DoublesToFloats(ramp, phases, k);
        platform::SineCosine(phases, sine, cosine, k);
        platform::CopyFloats(input + done, x, k);
        if (c.antiAliasing)
        {
            // The same second-order section runs four times in series, each pass with its own
            // state, which makes the eighth order.
            for (YBiquadState& state : c.filterStates)
                YCascadeKernels::RunBiquadSection(c.filter, state, x, x, k);
        }
        // The odd sections must start from x before the even ones overwrite it in place. The
        // node's network holds the coefficients, the channel's network the states.
        YCascadeKernels::RunBiquadSection(network[1], c.network[1], x, q, k);
        for (int32_t s = 3; s < 8; s += 2)
            YCascadeKernels::RunBiquadSection(network[s], c.network[s], q, q, k);
        for (int32_t s = 0; s < 8; s += 2)
            YCascadeKernels::RunBiquadSection(network[s], c.network[s], x, x, k);
        float* out = output + done;
        for (int32_t i = 0; i < k; ++i)
            out[i] = q[i] * sine[i] + x[i] * cosine[i];
        // Advancing by exactly k steps lets the next chunk continue the sine without a jump, and
        // the wrap keeps the phase small enough for the float conversion.
        c.phase = std::fmod(c.phase + k * c.increment, 2.0 * std::numbers::pi);
    });
}

} // namespace corvale
