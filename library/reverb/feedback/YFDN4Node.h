#pragma once

#include "reverb/nodes/YAlgorithmNode.h"
#include "reverb/nodes/YNodeSupport.h"
#include "reverb/feedback/YSplitDelayLine.h"

namespace corvale
{

// "fdn4": a four-line feedback delay network per channel with a fixed orthogonal feedback matrix
// of two entries of +-1/sqrt(2) per row. Line k delays by d[k] samples (delay list) and loses
// g = exp(d[k] K) per pass; the input gains (A list) get unit length, the output gains (B list,
// times sqrt(1 - g^2)) length 2. A leaf without arguments; a channel without lines (never
// assigned, or after Reset) passes its input through. The reverb network nodes drive blocks of
// this class through ReadAndMix and WriteLines. Same threading rules as YAlgorithmNode.
class YFDN4Node : public YAlgorithmNode
{
public:
    YFDN4Node() : YFDN4Node(0.70710677f, false) {}

    void Prepare(const YNodeSettings& settings, YNodeCounters& counters) override;
    void Reset() override;
    int32_t GetLatency(int32_t channel) override;
    void AssignValues(int32_t channel, YNodeValues& values) override;
    // AssignValues for lines whose loops hold more than their delay: line k's feedback gain
    // covers its delay plus extraDelays[k] samples (none for null).
    void AssignLines(int32_t channel, YNodeValues& values, const double* extraDelays);
    void ProcessChannel(int32_t channel, const float* input, float* output, int32_t count) noexcept override;

    // Audio thread, count <= GetChunkLimit(channel). The matrix step in place: turns the four
    // delayed line blocks w into the blocks that enter the lines, reading the input block x.
    virtual void MixLines(int32_t channel, const float* x, float* w0, float* w1, float* w2, float* w3,
                          int32_t count) noexcept;
    // Audio thread, count <= GetChunkLimit(channel). Reads count samples of each line into w, writes
    // (or with accumulate adds) their output sum into output, then runs MixLines.
    void ReadAndMix(int32_t channel, const float* x, float* output, float* w0, float* w1, float* w2, float* w3,
                    int32_t count, bool accumulate) noexcept;
    // Audio thread, count <= GetChunkLimit(channel). Writes count samples into each line.
    void WriteLines(int32_t channel, const float* v0, const float* v1, const float* v2, const float* v3,
                    int32_t count) noexcept;

    // Set-up path: multiplies the channel's input gains by factor.
    void ScaleInputGains(int32_t channel, float factor) noexcept;

    // The longest chunk of a channel: its shortest line and at most 1,024 samples; 0 while the
    // channel has no lines.
    int32_t GetChunkLimit(int32_t channel) const noexcept
    {
        return channel < chunkLimits.Count() ? chunkLimits[channel] : 0;
    }
    int32_t GetLineLength(int32_t channel, int32_t line) const noexcept { return lines[4 * channel + line].GetLength(); }
    float GetInputGain(int32_t channel, int32_t line) const noexcept { return inputGains[4 * channel + line]; }
    float GetOutputGain(int32_t channel, int32_t line) const noexcept { return outputGains[4 * channel + line]; }
    float GetFeedbackGain(int32_t channel, int32_t line) const noexcept { return feedbackGains[4 * channel + line]; }

protected:
    // matrixScale: the matrix entries' magnitude, folded into the feedback gains; linear chooses the
    // output factor 1 - g over sqrt(1 - g^2).
    YFDN4Node(float matrixScale, bool linear) : matrixScale(matrixScale), linear(linear) {}

    // Four per channel, line k of channel c at 4 c + k.
    YArray<YSplitDelayLine, 8> lines;
    YAlignedBuffer<float, 8> inputGains;
    YAlignedBuffer<float, 8> outputGains;
    YAlignedBuffer<float, 8> feedbackGains; // g times the matrix scale
    YArray<int32_t, 2> chunkLimits;

private:
    float matrixScale;
    bool linear;
};

// "fdn4d": the four-line network with a matrix of four entries of +-1/2 per row.
class YFDN4DNode : public YFDN4Node
{
public:
    YFDN4DNode() : YFDN4Node(0.5f, false) {}
    void MixLines(int32_t channel, const float* x, float* w0, float* w1, float* w2, float* w3,
                  int32_t count) noexcept override;

protected:
    YFDN4DNode(float matrixScale, bool linear) : YFDN4Node(matrixScale, linear) {}
};

// "xfdn4": "fdn4" with the output factor 1 - g.
class YXFDN4Node : public YFDN4Node
{
public:
    YXFDN4Node() : YFDN4Node(0.70710677f, true) {}
};

// "xfdn4d": "fdn4d" with the output factor 1 - g.
class YXFDN4DNode : public YFDN4DNode
{
public:
    YXFDN4DNode() : YFDN4DNode(0.5f, true) {}
};

} // namespace corvale
