#pragma once

#include "reverb/feedback/YDelayNode.h"
#include "reverb/nodes/YNodeSupport.h"

namespace corvale
{

// The arguments of a feedback comb ("gain;milliseconds", both optional) and the per-channel
// feedback and output gains drawn from them: the loop gain follows the channel's decay
// coefficient over the loop length with a random sign, scaled by the given gain or an A value.
class YCombArguments
{
public:
    // Reads the gain (limited to -1 .. 1) and, after the first ';', a delay time into delayTime.
    void Read(YString text, YNodeDelayTime& delayTime);
    // One A value when arguments were given with a zero gain.
    void Count(YNodeCounters& counters) const noexcept;
    // Feedback gain g and output gain o for a loop of loopLength samples: two sign draws, and the
    // A value between them when needed. linear chooses o = 1 - |g| over sqrt(1 - g^2).
    void DrawGains(double loopLength, YNodeValues& values, bool linear, float& feedback, float& output) const;

private:
    bool given = false;
    bool nonzeroGain = false;
    float gain = 0.0f;
};

// Where a comb takes its output: the delayed signal (o z^-L / (1 - g z^-L)) or the loop sum
// before the delay (o / (1 - g z^-L)).
enum class YCombTap
{
    Delayed,
    LoopSum,
};

// The leaf feedback combs "comb", "combb", "xcomba" and "xcombb": one delay line per channel
// with the output fed back. A channel without a line length passes its input through.
class YCombNodeBase : public YDelayNode
{
public:
    void SetArguments(YString text) override;
    void Prepare(const YNodeSettings& settings, YNodeCounters& counters) override;
    void AssignValues(int32_t channel, YNodeValues& values) override;
    void ProcessChannel(int32_t channel, const float* input, float* output, int32_t count) noexcept override;

    float GetFeedbackGain(int32_t channel) const noexcept { return feedbackGains[channel]; }
    float GetOutputGain(int32_t channel) const noexcept { return outputGains[channel]; }

protected:
    YCombNodeBase(YCombTap tap, bool linear) : tap(tap), linear(linear) {}

private:
    YCombTap tap;
    bool linear;
    YCombArguments arguments;
    YChannelFloats feedbackGains;
    YChannelFloats outputGains;
};

class YCombNode : public YCombNodeBase
{
public:
    YCombNode() : YCombNodeBase(YCombTap::Delayed, false) {}
};

class YCombBNode : public YCombNodeBase
{
public:
    YCombBNode() : YCombNodeBase(YCombTap::LoopSum, false) {}
};

class YXCombANode : public YCombNodeBase
{
public:
    YXCombANode() : YCombNodeBase(YCombTap::Delayed, true) {}
};

class YXCombBNode : public YCombNodeBase
{
public:
    YXCombBNode() : YCombNodeBase(YCombTap::LoopSum, true) {}
};

// One chunk of a comb's loop. loop holds the signal that returns to the line (the delayed
// samples, after any children) and takes the block to write back; tapped is the signal the
// delayed tap outputs (loop itself in the plain combs). Delayed tap: y = tapped o,
// loop = loop g + x; loop sum: w = loop g + x, loop = w, y = w o. input and output may be the
// same buffer.
void RunCombChunk(YCombTap tap, const float* tapped, float* loop, const float* input, float* output, int32_t count,
                  float feedback, float outputGain) noexcept;

} // namespace corvale
