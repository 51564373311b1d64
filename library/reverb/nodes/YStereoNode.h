#pragma once

#include "reverb/nodes/YAlgorithmNode.h"

namespace corvale
{

// The base of the nodes that work across channels ("swap", "mono", "lrtoms", "mstolr",
// "widening"): they ask for all channels at once when the generator has more than one, and a
// single channel passes through unchanged.
class YStereoNode : public YAlgorithmNode
{
public:
    void Prepare(const YNodeSettings& settings, YNodeCounters& counters) override;
};

// "swap": exchanges channels 0 and 1, 2 and 3 ...; an unpaired last channel is copied.
class YSwapNode : public YStereoNode
{
public:
    void ProcessChannels(const float* const* inputs, float* const* outputs, int32_t count,
                         int32_t channelCount) noexcept override;
};

// "mono": every channel becomes the mean of all channels.
class YMonoNode : public YStereoNode
{
public:
    void ProcessChannels(const float* const* inputs, float* const* outputs, int32_t count,
                         int32_t channelCount) noexcept override;
};

// "lrtoms": channels 0 and 1 from left/right to mid (L + R) / 2 and side (L - R) / 2; further
// channels pass through.
class YLRToMSNode : public YStereoNode
{
public:
    void ProcessChannels(const float* const* inputs, float* const* outputs, int32_t count,
                         int32_t channelCount) noexcept override;
};

// "mstolr": channels 0 and 1 from mid/side to left M + S and right M - S; further channels pass
// through.
class YMSToLRNode : public YStereoNode
{
public:
    void ProcessChannels(const float* const* inputs, float* const* outputs, int32_t count,
                         int32_t channelCount) noexcept override;
};

// "widening": scales the side signal of channels 0 and 1 by the width d with power compensation
// (d = 1 leaves the pair, 0 makes it mono, above 1 widens). The argument a in [-1, 4] gives
// d = a + 1; without one each pass draws d = u^3 + 1 for a signed unit value u (the last
// channel's draw stays). Further channels pass through.
class YWideningNode : public YStereoNode
{
public:
    void SetArguments(YString text) override;
    void AssignValues(int32_t channel, YNodeValues& values) override;
    void ProcessChannels(const float* const* inputs, float* const* outputs, int32_t count,
                         int32_t channelCount) noexcept override;

    float GetWidth() const noexcept { return width; }

private:
    bool widthGiven = false;
    float width = 0.0f;
};

} // namespace corvale
