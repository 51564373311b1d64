/*
 * Delays a channel by a sine-swung number of samples, which bends its pitch up and down.
 * SetArguments fixes depth and rate, AssignValues turns them into one channel's ring length, read
 * centre and phase step, and ProcessChannel reads four taps and stores one input sample per step.
 * Write position and phase carry over from block to block.
 */
#include "reverb/modulation/YVibratoNode.h"

#include "platform/signalkit/SignalKit.h"

#include <bit>
#include <cmath>

namespace corvale
{

namespace
{

constexpr double kTwoPi = 6.283185307179586;

} // namespace

void YVibratoNode::SetArguments(YString text)
{
    depthSeconds = ClampArgument(text.ToDouble() * 0.001, 1e-5, 0.01);
    bool hasSemicolon = false;
    for (int32_t i = 0; i < text.GetLength() && !hasSemicolon; ++i)
        hasSemicolon = text[i] == u';';
    // Returning here leaves rateGiven false, which makes AssignValues draw a rate per channel.
    if (!hasSemicolon || text.DeleteThroughSemicolon())
        return;
    rate = ClampArgument(text.ToDouble(), 1e-5, 20000.0);
    rateGiven = true;
}

void YVibratoNode::Reset()
{
    for (int32_t c = 0; c < channels.Count(); ++c)
    {
        // The ring keeps its storage for the same length again: a resume allocates nothing.
        channels[c].ring.Clear();
        channels[c].phase = 0.0;
    }
}

int32_t YVibratoNode::GetLatency(int32_t channel)
{
    return channel >= 0 && channel < channels.Count() ? channels[channel].depth : 0;
}

void YVibratoNode::AssignValues(int32_t channel, YNodeValues& values)
{
    const double sampleRate = values.settings.sampleRate;
    GrowForChannel(channels, channel);
    Channel& state = channels[channel];
    const int32_t depth = RoundSamples(sampleRate * depthSeconds);
    // A depth of at least 1 makes the smallest ring 8 samples, the length ProcessChannel tests
    // for.
    state.depth = depth > 1 ? depth : 1;
    // The smallest power of two above 2L + 4 (at least 2L + 5), so every tap is a mask.
    const int32_t length = static_cast<int32_t>(std::bit_ceil(static_cast<uint32_t>(2 * state.depth + 5)));
    if (state.ring.SetLength(length))
        platform::ZeroFloats(state.ring.GetData(), length);
    // The offset read at the sine's peak, 3 samples behind the write position; the furthest tap
    // ahead is then the newest stored sample. With L = 48 the ring is 128 long and the offset runs
    // from 125 down to 29.
    state.centre = length - 3;
    double channelRate = rate;
    if (!rateGiven)
    {
        const double u = values.DrawUnit();
        // Squaring leans the draw towards slow rates: u = 0.5 gives 0.35 Hz.
        channelRate = u * u + 0.1;
    }
    state.increment = PhaseIncrement(channelRate, sampleRate);
}

void YVibratoNode::ProcessChannel(int32_t channel, const float* input, float* output, int32_t count) noexcept
{
    if (channel < 0 || channel >= channels.Count() || channels[channel].ring.GetLength() < 8)
    {
        YAlgorithmNode::ProcessChannel(channel, input, output, count);
        return;
    }
    Channel& state = channels[channel];
    float* ring = state.ring.GetData();
    const int32_t length = state.ring.GetLength();
    const int32_t mask = length - 1;
    const double depth = state.depth;
    const double centre = state.centre;
    const double phase = state.phase;
    const double increment = state.increment;
    int32_t w = state.ring.GetPosition();
    alignas(32) float modulation[kNodeBlockSamples];
    ForEachChunk(count, kNodeBlockSamples, [&](int32_t done, int32_t k) {
        // Computed from the block's start instead of by repeated addition, so rounding errors do
        // not build up.
        for (int32_t j = 0; j < k; ++j)
            modulation[j] = static_cast<float>(phase + (done + j) * increment);
        platform::Sine(modulation, modulation, k);
        for (int32_t j = 0; j < k; ++j)
        {
            const double l = static_cast<double>(modulation[j] - 1.0f) * depth + centre;
            // The offset stays at 2 or more, so the cast rounds down and f is the fraction between
            // p1 and p2.
            const int32_t i = static_cast<int32_t>(l);
            const float f = static_cast<float>(l - i);
            const int32_t b = length + w + i;
            const float p0 = ring[(b - 1) & mask];
            const float p1 = ring[b & mask];
            const float p2 = ring[(b + 1) & mask];
            const float p3 = ring[(b + 2) & mask];
            // Taken before the output is written, because both may be the same buffer.
            const float x = input[done + j];
            output[done + j] =
                ((2.0f * p2 + p0 + (-5.0f * p1 - p3 + (p3 - p0 + 3.0f * (p1 - p2)) * f) * 0.5f) * f +
                 (p2 - p0) * 0.5f) *
                    f +
                p1;
            ring[w] = x;
            w = (w + 1) & mask;
        }
    });
    state.ring.SetPosition(w);
    // Wrapping keeps the phase small enough for the float conversion above to stay precise.
    state.phase = std::fmod(phase + count * increment, kTwoPi);
}

} // namespace corvale
