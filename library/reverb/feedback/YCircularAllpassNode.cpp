/*
 * Runs the ring processing inherited from the circular comb with its allpass flag set, so chunks
 * go through RunAllpassChunk, using the lengths and gains the base's AssignValues set.
 */
#include "reverb/feedback/YCircularAllpassNode.h"

namespace corvale
{

void YCircularAllpassNode::ProcessChannel(int32_t channel, const float* input, float* output,
                                          int32_t count) noexcept
{
    ProcessRingChannel(true, channel, input, output, count);
}

void YCircularAllpassNode::ProcessChannels(const float* const* inputs, float* const* outputs, int32_t count,
                                           int32_t channelCount) noexcept
{
    ProcessRingChannels(true, inputs, outputs, count, channelCount);
}

} // namespace corvale
