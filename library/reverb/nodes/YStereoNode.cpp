/*
 * Exchanges, averages or converts whole channels, in place or between separate buffers. Prepare
 * asks for joint processing as soon as there is more than one channel, because the result of a
 * channel depends on another one. Each ProcessChannels therefore orders its reads ahead of the
 * writes that would destroy them, and copies the channels it does not change.
 */
#include "reverb/nodes/YStereoNode.h"

#include "dsp/kernels/YVectorKernels.h"
#include "platform/signalkit/SignalKit.h"
#include "reverb/nodes/YNodeSupport.h"

namespace corvale
{

namespace
{

// Copies the channels from `first` on whose output is not their input.
void CopyChannelsFrom(int32_t first, const float* const* inputs, float* const* outputs, int32_t count,
                      int32_t channelCount) noexcept
{
    for (int32_t c = first; c < channelCount; ++c)
    {
        if (inputs[c] != outputs[c] && count > 0)
            platform::CopyFloats(inputs[c], outputs[c], count);
    }
}

// Converts channels 0 and 1 with a mid/side kernel and passes the others through.
void ConvertPair(YKernelEntry<YVectorKernels::MidSideKernel>& kernel, const float* const* inputs,
                 float* const* outputs, int32_t count, int32_t channelCount) noexcept
{
    if (channelCount < 2)
    {
        CopyChannelsFrom(0, inputs, outputs, count, channelCount);
        return;
    }
    // Both inputs go into one call because each output depends on both; converting in place one
    // channel at a time would overwrite channel 0 before channel 1 is worked out.
    kernel(outputs[0], outputs[1], inputs[0], inputs[1], count);
    CopyChannelsFrom(2, inputs, outputs, count, channelCount);
}

} // namespace

void YStereoNode::Prepare(const YNodeSettings& settings, YNodeCounters&)
{
    if (settings.channelCount > 1)
        jointChannels = true;
}

void YSwapNode::ProcessChannels(const float* const* inputs, float* const* outputs, int32_t count,
                                int32_t channelCount) noexcept
{
    if (count <= 0)
        return;
    int32_t c = 0;
    // With 5 channels the pairs are 0-1 and 2-3, and c ends at 4, the channel copied below.
    for (; c + 1 < channelCount; c += 2)
    {
        // In place, two plain copies would leave the same signal in both channels. Only channel c
        // is tested, so a caller must pass both channels of a pair in place or neither.
        if (inputs[c] == outputs[c])
            YVectorKernels::Swap(outputs[c], outputs[c + 1], count);
        else
        {
            platform::CopyFloats(inputs[c + 1], outputs[c], count);
            platform::CopyFloats(inputs[c], outputs[c + 1], count);
        }
    }
    CopyChannelsFrom(c, inputs, outputs, count, channelCount);
}

void YMonoNode::ProcessChannels(const float* const* inputs, float* const* outputs, int32_t count,
                                int32_t channelCount) noexcept
{
    if (channelCount < 2)
    {
        CopyChannelsFrom(0, inputs, outputs, count, channelCount);
        return;
    }
    if (count <= 0)
        return;
    // The sum builds up in output 0, so that buffer must not be the input of a later channel.
    float* mean = outputs[0];
    if (inputs[0] != mean)
        platform::CopyFloats(inputs[0], mean, count);
    for (int32_t c = 1; c < channelCount; ++c)
        platform::AddInPlace(inputs[c], mean, count);
    // Two channels at 1.0 and 0.5 sum to 1.5 and become 0.75.
    platform::MultiplyByConstantInPlace(1.0f / static_cast<float>(channelCount), mean, count);
    // A loop of its own, because in place outputs[c] is still an input until the sum is complete.
    for (int32_t c = 1; c < channelCount; ++c)
        platform::CopyFloats(mean, outputs[c], count);
}

void YLRToMSNode::ProcessChannels(const float* const* inputs, float* const* outputs, int32_t count,
                                  int32_t channelCount) noexcept
{
    ConvertPair(YVectorKernels::MidSideEncode, inputs, outputs, count, channelCount);
}

void YMSToLRNode::ProcessChannels(const float* const* inputs, float* const* outputs, int32_t count,
                                  int32_t channelCount) noexcept
{
    // Undoes the encoding: left 1.0 and right 0.5 become mid 0.75 and side 0.25, which give 1.0
    // and 0.5 again.
    ConvertPair(YVectorKernels::MidSideDecode, inputs, outputs, count, channelCount);
}

void YWideningNode::SetArguments(YString text)
{
    // Clamped before 1 is added, so the width lies between 0 and 5: "0.5" gives 1.5 and "-3" gives
    // 0.
    width = static_cast<float>(ClampArgument(static_cast<float>(text.ToDouble()), -1.0, 4.0)) + 1.0f;
    widthGiven = true;
}

void YWideningNode::AssignValues(int32_t, YNodeValues& values)
{
    // A given width draws nothing, so adding or removing the argument changes the random state
    // that later nodes draw from.
    if (widthGiven)
        return;
    const double u = values.DrawSignedUnit();
    // The cube keeps the sign but pulls draws towards a width of 1: u = 0.5 gives 1.125 and u =
    // -0.5 gives 0.875.
    width = static_cast<float>(u * u * u + 1.0);
}

void YWideningNode::ProcessChannels(const float* const* inputs, float* const* outputs, int32_t count,
                                    int32_t channelCount) noexcept
{
    // Copying first lets the width kernel work in place on the outputs, and already settles the
    // single channel and the channels from 2 on.
    CopyChannelsFrom(0, inputs, outputs, count, channelCount);
    if (channelCount < 2)
        return;
    YVectorKernels::StereoWidth(outputs[0], outputs[1], outputs[0], outputs[1], count, width, true);
}

} // namespace corvale
