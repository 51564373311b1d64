#pragma once

#include "core/YArray.h"
#include "dsp/YDelayLine.h"
#include "reverb/YAlgorithmNode.h"
#include "reverb/YSplitDelayLine.h"

namespace corvale
{

// The delay of a delay-line node: a time from the argument (milliseconds, at most 60 s) or, when
// none was usable, one entry of each channel's delay list.
class YNodeDelayTime
{
public:
    void Read(const YString& text);
    void Count(YNodeCounters& counters) const noexcept;
    // The channel's length in samples: the time at 48 kHz or the settings' rate, or the next delay.
    int32_t Take(YNodeValues& values) const noexcept;

    bool IsFixed() const noexcept { return fixed; }
    float GetSeconds() const noexcept { return seconds; }

private:
    bool fixed = false;
    float seconds = -1.0f;
};

// "delay": delays each channel by its own line length. Leaves refuse children. A channel that has
// no line length (never assigned, or after Reset) passes its input through.
class YDelayNode : public YAlgorithmNode
{
public:
    // A time in milliseconds.
    void SetArguments(YString text) override;
    void Prepare(const YNodeSettings& settings, YNodeCounters& counters) override;
    void Reset() override;
    int32_t GetLatency(int32_t channel) override;
    void AssignValues(int32_t channel, YNodeValues& values) override;
    void ProcessChannel(int32_t channel, const float* input, float* output, int32_t count) noexcept override;

    const YDelayLine* GetLine(int32_t channel) const noexcept
    {
        return channel < lines.Count() ? &lines[channel] : nullptr;
    }

protected:
    // The ring length of a channel, 0 when it has none.
    int32_t LineLength(int32_t channel) const noexcept
    {
        return channel < lines.Count() ? lines[channel].GetLength() : 0;
    }

    YNodeDelayTime delayTime;
    YArray<YDelayLine, 2> lines;
};

// The base of the nodes that run their children inside a feedback loop: one YSplitDelayLine per
// channel, set up like YDelayNode's lines; the subclasses process.
class YSplitDelayNode : public YAlgorithmNode
{
public:
    void SetArguments(YString text) override;
    void Prepare(const YNodeSettings& settings, YNodeCounters& counters) override;
    void Reset() override;
    int32_t GetLatency(int32_t channel) override;
    void AssignValues(int32_t channel, YNodeValues& values) override;

    int32_t LineLength(int32_t channel) const noexcept
    {
        return channel < lines.Count() ? lines[channel].GetLength() : 0;
    }

protected:
    YNodeDelayTime delayTime;
    YArray<YSplitDelayLine, 2> lines;
};

} // namespace corvale
