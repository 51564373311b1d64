#pragma once

#include "reverb/nodes/YAlgorithmNode.h"

namespace corvale
{

// "level" and "levelc": every channel times one gain, taken from the argument or, for "level in"
// and "level out", from the A or B list (each channel's pass replaces it, so the last channel's
// value applies to all). No latency; a gain within 1e-10 of 1 is a plain copy.
class YLevelNode : public YAlgorithmNode
{
public:
    // "in", "out" (any case), or a level in dB limited to -100 .. 100.
    void SetArguments(YString text) override;
    void Prepare(const YNodeSettings& settings, YNodeCounters& counters) override;
    void AssignValues(int32_t channel, YNodeValues& values) override;
    void ProcessChannel(int32_t channel, const float* input, float* output, int32_t count) noexcept override;

    float GetGain() const noexcept { return gain; }

protected:
    enum class Source
    {
        Argument,
        AList,
        BList,
    };

    float gain = 1.0f;
    Source source = Source::Argument;
};

class YLevelCNode : public YLevelNode
{
public:
    // A linear coefficient limited to -1 .. 1.
    void SetArguments(YString text) override;
};

} // namespace corvale
