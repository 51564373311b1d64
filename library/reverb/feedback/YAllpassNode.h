#pragma once

#include "dsp/kernels/YVectorKernels.h"
#include "reverb/feedback/YDelayNode.h"
#include "reverb/nodes/YNodeSupport.h"

namespace corvale
{

// The coefficient argument of the allpasses ("coefficient;milliseconds") and the per-channel
// coefficient: the given coefficient or an A value scaled by 2/3; no random sign.
class YAllpassArguments
{
public:
    void Read(YString text, YNodeDelayTime& delayTime);
    // One A value when no nonzero coefficient was given.
    void Count(YNodeCounters& counters) const noexcept;
    float DrawGain(YNodeValues& values) const noexcept;

private:
    bool gainGiven = false;
    float gain = 0.0f;
};

// One chunk of a Schroeder allpass whose line loses g: with d the line's delayed samples times g,
// h = x - a d, y = a h + d, and the line takes h in place of its samples. input and output may be
// the same buffer.
void RunAllpassChunk(float* line, const float* input, float* output, int32_t count, float coefficient,
                     float lineDecay) noexcept;

// "allpass": (a + g z^-L) / (1 + a g z^-L) per channel, g = exp(L K) the decay of the line's L
// samples: the allpass's impulse response with each sample n scaled by exp(n K), so that its echoes
// fall at the set decay rate at every frequency. Reports no latency. A channel without a line
// length passes its input through.
class YAllpassNode final : public YDelayNode
{
public:
    void SetArguments(YString text) override;
    void Prepare(const YNodeSettings& settings, YNodeCounters& counters) override;
    int32_t GetLatency(int32_t channel) override;
    // None: the allpass loses what its delay takes of the decay itself, at every frequency alike.
    double GetLoopDelay(int32_t channel) override;
    void AssignValues(int32_t channel, YNodeValues& values) override;
    void ProcessChannel(int32_t channel, const float* input, float* output, int32_t count) noexcept override;
    void Touch(int32_t samples) const noexcept override;

    // ProcessChannel for the rings, which run their children many times a block in chunks of 1 to
    // kNodeBlockSamples samples: a chunk that lies on one straight stretch of the line (the usual
    // case) runs the kernel here, inlined into the ring without a call of its own; any other goes
    // through ProcessChannel. Both run the same kernel on the same samples. A straight stretch of
    // such a chunk lies within the line, so ProcessChannel's tests of the length (none, or shorter
    // than the chunk) are met by it.
    [[gnu::always_inline]] void ProcessChunkInline(int32_t channel, const float* input, float* output,
                                                   int32_t count) noexcept
    {
        if (channel < coefficients.Count() && channel < lines.Count())
        {
            if (float* const delayed = lines[channel].TakeStraightStretch(count))
            {
                YVectorKernels::AllpassLine(delayed, input, output, count, coefficients[channel],
                                            lineDecays[channel]);
                return;
            }
        }
        YAllpassNode::ProcessChannel(channel, input, output, count);
    }

    float GetCoefficient(int32_t channel) const noexcept { return coefficients[channel]; }
    float GetLineDecay(int32_t channel) const noexcept { return lineDecays[channel]; }

private:
    YAllpassArguments arguments;
    YChannelFloats coefficients;
    YChannelFloats lineDecays;
};

// "allpassn": the allpass with children in series on the delayed signal inside the loop, which
// decays as the plain allpass's line does, by g = exp(L K) over the line and the children's loop
// delays.
class YAllpassNNode : public YSplitDelayNode
{
public:
    bool AddChild(std::unique_ptr<YAlgorithmNode>& child) override;
    void SetArguments(YString text) override;
    void Prepare(const YNodeSettings& settings, YNodeCounters& counters) override;
    void Reset() override;
    int32_t GetLatency(int32_t channel) override;
    // None, as the plain allpass: its inner loop (the line and the children's loop delays)
    // decays itself.
    double GetLoopDelay(int32_t channel) override;
    void AssignValues(int32_t channel, YNodeValues& values) override;
    void ProcessChannel(int32_t channel, const float* input, float* output, int32_t count) noexcept override;
    void ProcessChannels(const float* const* inputs, float* const* outputs, int32_t count,
                         int32_t channelCount) noexcept override;
    void Touch(int32_t samples) const noexcept override;

    float GetCoefficient(int32_t channel) const noexcept { return coefficients[channel]; }
    float GetLineDecay(int32_t channel) const noexcept { return lineDecays[channel]; }

private:
    YAllpassArguments arguments;
    YChannelFloats coefficients;
    YChannelFloats lineDecays;
    YNodeChildren children;
    YJointBlocks jointBlocks;
};

} // namespace corvale
