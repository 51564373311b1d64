/*
 * Implements four small nodes: a gain moved by a sine, a pan between two channels, a
 * multiplication by the children's output, and a noise source. The two sine-driven nodes share one
 * argument reader, which supplies given or drawn rates and depths during set-up, and one ramp
 * function, which turns a stored phase into sine values during processing. They advance that phase
 * once at the end of a call, so successive blocks join up. The multiplying node runs its children
 * into blocks of its own, which its set-up pass must have reserved.
 */
#include "reverb/modulation/YModulationNode.h"

#include "core/numbers/YRandomGenerator.h"
#include "platform/signalkit/SignalKit.h"

#include <cmath>

namespace corvale
{

namespace
{

constexpr double kTwoPi = 6.283185307179586;

} // namespace

void YModulationArguments::Read(YString text)
{
    depth = ClampArgument(text.ToDouble(), 0.0, 1.0);
    // Any call to Read marks the depth as given, so a depth is drawn only for a node whose
    // arguments were not read.
    depthGiven = true;
    // A true result ends the reading with the rate not given, so DrawIncrement will draw one.
    if (text.DeleteThroughSemicolon())
        return;
    rate = ClampArgument(text.ToDouble(), 0.00001, 20000.0);
    rateGiven = true;
}

double YModulationArguments::DrawIncrement(YNodeValues& values) const
{
    double hz = rate;
    if (!rateGiven)
    {
        const double w = values.DrawUnit();
        // Squaring favours slow rates: w = 0.5 gives 2.6 Hz, and the result stays between 0.1 and
        // 10.1 Hz.
        hz = 0.1 + 10.0 * w * w;
    }
    return PhaseIncrement(hz, values.settings.sampleRate);
}

float YModulationArguments::DrawDepth(YNodeValues& values) const
{
    return static_cast<float>(depthGiven ? depth : values.DrawUnit());
}

void FillSineRamp(double phase, double increment, float* sines, int32_t count) noexcept
{
    // Each argument is computed from the start phase in double and narrowed last, so rounding does
    // not build up along the block.
    for (int32_t i = 0; i < count; ++i)
        sines[i] = static_cast<float>(phase + i * increment);
    platform::Sine(sines, sines, count);
}

// --- YTremoloNode --------------------------------------------------------------------------------

void YTremoloNode::SetArguments(YString text)
{
    arguments.Read(text);
}

void YTremoloNode::Reset()
{
    for (int32_t c = 0; c < phases.Count(); ++c)
        phases[c] = 0.0;
}

void YTremoloNode::AssignValues(int32_t channel, YNodeValues& values)
{
    const double increment = arguments.DrawIncrement(values);
    GrowForChannel(phases, channel);
    GrowForChannel(increments, channel);
    increments[channel] = increment;
    // The depth is overwritten at every channel's pass, so when it is drawn, the channel assigned
    // last decides it for the whole node. The rate is drawn before it.
    depth = arguments.DrawDepth(values);
}

void YTremoloNode::ProcessChannel(int32_t channel, const float* input, float* output, int32_t count) noexcept
{
    if (channel < 0 || channel >= increments.Count())
    {
        YAlgorithmNode::ProcessChannel(channel, input, output, count);
        return;
    }
    const double phase = phases[channel];
    const double increment = increments[channel];
    // With depth 0.4 the gain is (s + 1) x 0.2 + 0.6, which runs from 0.6 at s = -1 to 1 at s = 1.
    const float halfDepth = 0.5f * depth;
    const float floor = 1.0f - depth;
    alignas(32) float sines[kNodeBlockSamples];
    ForEachChunk(count, kNodeBlockSamples, [&](int32_t done, int32_t k) {
        // The start phase stays fixed during the call, and done x increment moves it to the
        // chunk's first sample.
        FillSineRamp(phase + done * increment, increment, sines, k);
        for (int32_t i = 0; i < k; ++i)
            output[done + i] = ((sines[i] + 1.0f) * halfDepth + floor) * input[done + i];
    });
    phases[channel] = std::fmod(phase + count * increment, kTwoPi);
}

// --- YAutopanNode --------------------------------------------------------------------------------

void YAutopanNode::SetArguments(YString text)
{
    arguments.Read(text);
}

void YAutopanNode::Prepare(const YNodeSettings& settings, YNodeCounters&)
{
    // Panning needs both channels in the same call, hence the joint path.
    if (settings.channelCount > 1)
        jointChannels = true;
}

void YAutopanNode::Reset()
{
    phase = 0.0;
}

void YAutopanNode::AssignValues(int32_t channel, YNodeValues& values)
{
    // One sine serves the whole node, so the other channels' passes must not draw values or
    // replace the rate and depth.
    if (channel != 0)
        return;
    increment = arguments.DrawIncrement(values);
    depth = arguments.DrawDepth(values);
}

void YAutopanNode::ProcessChannels(const float* const* inputs, float* const* outputs, int32_t count,
                                   int32_t channelCount) noexcept
{
    for (int32_t c = 0; c < channelCount; ++c)
    {
        // This completes a lone channel 0 and the channels from 2 up; the loop below writes
        // channels 0 and 1 when both exist. Nothing is copied in place.
        if ((c != 1 || channelCount < 2) && inputs[c] != outputs[c] && count > 0)
            platform::CopyFloats(inputs[c], outputs[c], count);
    }
    if (channelCount < 2)
        return;
    const float* left = inputs[0];
    const float* right = inputs[1];
    float* outLeft = outputs[0];
    float* outRight = outputs[1];
    alignas(32) float sines[kNodeBlockSamples];
    ForEachChunk(count, kNodeBlockSamples, [&](int32_t done, int32_t k) {
        FillSineRamp(phase + done * increment, increment, sines, k);
        for (int32_t i = done; i < done + k; ++i)
        {
            // Channel 0 is written first; its input may be its output, so both are read first.
            const float h = sines[i - done] * depth;
            const float l = left[i];
            const float r = right[i];
            // What one side loses the other gains, so the sum of both is kept. With h = 0.25, l =
            // 0.8 and r = 0.2 the outputs are 0.6 and 0.4.
            if (h >= 0.0f)
            {
                outLeft[i] = (1.0f - h) * l;
                outRight[i] = r + h * l;
            }
            else
            {
                // Here h is negative, so subtracting h x r adds to the left: h = -0.25 with the
                // same samples gives 0.85 and 0.15.
                outLeft[i] = l - h * r;
                outRight[i] = (1.0f + h) * r;
            }
        }
    });
    phase = std::fmod(phase + count * increment, kTwoPi);
}

// --- YMulNode ------------------------------------------------------------------------------------

void YMulNode::SetArguments(YString text)
{
    amount = static_cast<float>(ClampArgument(static_cast<float>(text.ToDouble()), 0.0, 1.0));
}

void YMulNode::AssignValues(int32_t channel, YNodeValues& values)
{
    YSerialNode::AssignValues(channel, values);
    // The joint path needs a block for each channel up to this one, while the separate path reuses
    // channel 0's.
    modulators.Reserve(jointChannels ? channel : 0, 1);
}

void YMulNode::ProcessChannel(int32_t channel, const float* input, float* output, int32_t count) noexcept
{
    // No reserved block means AssignValues has not run yet, and Blocks(0)[0] below would have
    // nothing to point to.
    if (modulators.GetChannelCount() == 0)
    {
        YAlgorithmNode::ProcessChannel(channel, input, output, count);
        return;
    }
    const float b = amount;
    const float c = 1.0f - amount;
    float* block = modulators.Blocks(0)[0];
    ForEachChunk(count, kNodeBlockSamples, [&](int32_t done, int32_t k) {
        // The children write to the separate block, so the input is still intact for the product
        // when output is the same buffer. They run even at amount 0, which keeps their states
        // moving.
        YSerialNode::ProcessChannel(channel, input + done, block, k);
        // With amount 0.25, a modulator of 0.5 and an input of 0.8 give (0.125 + 0.75) x 0.8 =
        // 0.7.
        for (int32_t i = 0; i < k; ++i)
            output[done + i] = (block[i] * b + c) * input[done + i];
    });
}

void YMulNode::ProcessChannels(const float* const* inputs, float* const* outputs, int32_t count,
                               int32_t channelCount) noexcept
{
    if (!jointChannels)
    {
        YAlgorithmNode::ProcessChannels(inputs, outputs, count, channelCount);
        return;
    }
    const int32_t served =
        ServeJointChannels(modulators.GetChannelCount(), inputs, outputs, count, channelCount);
    if (served == 0)
        return;
    const float b = amount;
    const float c = 1.0f - amount;
    // The modulators always go to the node's own blocks, so that in place and out of place run alike.
    float* const* blocks = modulators.Blocks(0);
    const float** offsetInputs = modulators.Inputs();
    ForEachChunk(count, kNodeBlockSamples, [&](int32_t done, int32_t k) {
        // The children take no offset, so the pointers are moved to the chunk's start before each
        // call.
        for (int32_t ch = 0; ch < served; ++ch)
            offsetInputs[ch] = inputs[ch] + done;
        YSerialNode::ProcessChannels(offsetInputs, blocks, k, served);
        for (int32_t ch = 0; ch < served; ++ch)
        {
            const float* in = inputs[ch] + done;
            float* out = outputs[ch] + done;
            for (int32_t i = 0; i < k; ++i)
                out[i] = (blocks[ch][i] * b + c) * in[i];
        }
    });
}

// --- YNoiseNode ----------------------------------------------------------------------------------

YNoiseNode::YNoiseNode(YNodeClock clock) : seed((clock ? clock() : 0) & YRandomGenerator::kStateMask), state(seed) {}

void YNoiseNode::Reset()
{
    YAlgorithmNode::Reset();
    // Going back to the seed makes the node repeat the same noise from its first value.
    state = seed;
}

void YNoiseNode::ProcessChannel(int32_t, const float*, float* output, int32_t count) noexcept
{
    // The state is shared by the channels: with blocks of 64, channel 0 takes the first 64 values
    // and channel 1 the next 64, so the order and size of calls decide who gets which.
    for (int32_t i = 0; i < count; ++i)
        output[i] = static_cast<float>(NodeUnitValue(state));
}

} // namespace corvale
