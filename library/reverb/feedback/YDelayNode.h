#pragma once

#include "core/containers/YArray.h"
#include "dsp/delay/YDelayLine.h"
#include "reverb/nodes/YAlgorithmBudget.h"
#include "reverb/nodes/YAlgorithmNode.h"
#include "reverb/nodes/YNodeSupport.h"
#include "reverb/feedback/YSplitDelayLine.h"

#include <type_traits>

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

// What the delay-line nodes share: the delay time and one line per channel (room for two inside
// the node), set up from the time or the delay list in AssignValues and cleared by Reset. Line is
// YDelayLine or YSplitDelayLine.
template <typename Line>
class YLineNode : public YAlgorithmNode
{
public:
    // A time in milliseconds.
    void SetArguments(YString text) override { delayTime.Read(text); }
    void Prepare(const YNodeSettings&, YNodeCounters& counters) override { delayTime.Count(counters); }
    void Reset() override
    {
        // A line keeps its storage for the same size again (see YSplitDelayLine::Clear and
        // YDelayLine::Clear): a resume allocates nothing and zeroes only what was written.
        for (Line& line : lines)
            line.Clear();
    }
    int32_t GetLatency(int32_t channel) override { return LineLength(channel); }
    void Touch(int32_t samples) const noexcept override
    {
        platform::TouchBytes(this, sizeof(YLineNode));
        platform::TouchElements(lines);
        for (const Line& line : lines)
            line.Touch(samples);
    }
    void AssignValues(int32_t channel, YNodeValues& values) override
    {
        GrowForChannel(lines, channel);
        const int32_t length = delayTime.Take(values);
        // Charged before the line grows, for the storage it takes (a split line charges itself;
        // the plain one cannot).
        if constexpr (!std::is_same_v<Line, YSplitDelayLine>)
            if (length > lines[channel].GetLength())
                ChargeAlgorithmStorage(YSplitDelayLine::StorageBytesFor(length) -
                                       YSplitDelayLine::StorageBytesFor(lines[channel].GetLength()));
        lines[channel].SetLength(length);
    }

    // The channel's line length, 0 when it has none.
    int32_t LineLength(int32_t channel) const noexcept
    {
        return channel < lines.Count() ? lines[channel].GetLength() : 0;
    }
    const Line* GetLine(int32_t channel) const noexcept { return channel < lines.Count() ? &lines[channel] : nullptr; }

protected:
    YNodeDelayTime delayTime;
    YArray<Line, 2> lines;
};

// "delay": delays each channel by its own line length. A channel that has no line length (never
// assigned, or after Reset) passes its input through.
class YDelayNode : public YLineNode<YDelayLine>
{
public:
    void ProcessChannel(int32_t channel, const float* input, float* output, int32_t count) noexcept override;
};

// The base of the nodes that run their children inside a feedback loop over split delay lines;
// the subclasses process.
class YSplitDelayNode : public YLineNode<YSplitDelayLine>
{
};

} // namespace corvale
