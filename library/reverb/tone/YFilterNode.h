#pragma once

#include "dsp/YBiquadSection.h"
#include "dsp/kernels/filters/YCascadeKernels.h"
#include "reverb/nodes/YAlgorithmNode.h"
#include "reverb/nodes/YNodeSupport.h"

namespace corvale
{

// The base of the filter nodes: one second-order section per channel, run in double precision
// over float blocks; while the active flag is clear the node copies its input. The subclasses
// read their arguments and design each channel's section in AssignValues. A channel without a
// section passes its input through. Section states survive a redesign; Reset zeroes them.
class YBiquadNode : public YAlgorithmNode
{
public:
    void Reset() override;
    void ProcessChannel(int32_t channel, const float* input, float* output, int32_t count) noexcept override;
    void Touch(int32_t samples) const noexcept override;

    // Audio thread. The channel through a from inputA to outputA and through b from inputB to
    // outputB, as a.ProcessChannel and b.ProcessChannel would run them, with the two sections
    // side by side when both run a fixed section (the two recurrences overlap). Each input may be
    // its own output; a's blocks must not overlap b's.
    // Inline: the ring calls it for every pair of its children each chunk.
    static void ProcessChannelPair(YBiquadNode& a, YBiquadNode& b, int32_t channel, const float* inputA,
                                   float* outputA, const float* inputB, float* outputB, int32_t count) noexcept
    {
        if (!a.RunsSectionInline(channel, count) || !b.RunsSectionInline(channel, count))
        {
            a.ProcessChannel(channel, inputA, outputA, count);
            b.ProcessChannel(channel, inputB, outputB, count);
            return;
        }
        YCascadeKernels::BiquadProcessFloatPair(a.sections[channel], a.states[channel], inputA, outputA,
                                                b.sections[channel], b.states[channel], inputB, outputB, count);
    }
    // Audio thread. The channel through node from input to output, as node.ProcessChannel would
    // run it: a fixed section runs here, inline in the ring's chunk, without the node's own call.
    [[gnu::always_inline]] static void ProcessChannelInline(YBiquadNode& node, int32_t channel, const float* input,
                                                            float* output, int32_t count) noexcept
    {
        if (!node.RunsSectionInline(channel, count))
        {
            node.ProcessChannel(channel, input, output, count);
            return;
        }
        YCascadeKernels::RunBiquadSection(node.sections[channel], node.states[channel], input, output, count);
    }
    // Whether ProcessChannel runs the channel's section as designed (not a node that redesigns
    // it while it runs).
    bool RunsFixedSection() const noexcept { return fixedSection; }

    bool IsActive() const noexcept { return active; }
    // Whether ProcessChannel would run the channel's fixed section over count samples, which the
    // inline forms above then run themselves.
    bool RunsSectionInline(int32_t channel, int32_t count) const noexcept
    {
        return fixedSection && active && channel >= 0 && channel < sections.Count() && count > 0;
    }
    int32_t GetSectionCount() const noexcept { return sections.Count(); }
    const YBiquadSection& GetSection(int32_t channel) const noexcept { return sections[channel]; }

protected:
    // Grows the sections and their states to hold channel (new ones pass through, silent past).
    void GrowSections(int32_t channel);
    // Designs the channel's section (YBiquad::SetFilter, valid types only), or makes it a plain
    // pass while the sample rate is not usable.
    void DesignSection(int32_t channel, int32_t type, double gainDb, double frequencyHz, double rate,
                       double quality);

    bool active = true;
    bool fixedSection = true;
    YArray<YBiquadSection, 2> sections;
    YArray<YBiquadState, 2> states;

private:
    // What a fixed section was last designed from, per channel: a design from the same again (a
    // size change assigns every node's values again while the lines stretch) keeps the section.
    struct YSectionDesign
    {
        bool valid = false;
        int32_t type = 0;
        double gainDb = 0.0;
        double frequencyHz = 0.0;
        double rate = 0.0;
        double quality = 0.0;
    };
    YArray<YSectionDesign, 2> designs;

protected:
    double frequency = 0.0; // Hz, or the frequency spread in octaves of the shelving forms
    double q = 0.0;         // Q, or the Q spread in octaves of the shelving forms
};

// "filter": a fixed section of a named type ("frequency;type;Q;gain").
class YFilterNode : public YBiquadNode
{
public:
    YFilterNode();
    void SetArguments(YString text) override;
    void AssignValues(int32_t channel, YNodeValues& values) override;

    int32_t GetFilterType() const noexcept { return filterType; }

private:
    double gainDb = -6.0;
    int32_t filterType = 6;
};

// "filterl" and "filterh": the generator's low or high shelf, each channel's frequency and Q
// spread at random by up to the given octaves ("frequency spread;Q spread").
class YShelfFilterNode : public YBiquadNode
{
public:
    void SetArguments(YString text) override;
    void AssignValues(int32_t channel, YNodeValues& values) override;

protected:
    explicit YShelfFilterNode(bool high) : high(high) {}

private:
    bool high;
};

class YFilterLNode : public YShelfFilterNode
{
public:
    YFilterLNode() : YShelfFilterNode(false) {}
};

class YFilterHNode : public YShelfFilterNode
{
public:
    YFilterHNode() : YShelfFilterNode(true) {}
};

// "filtera": an all-pass at the given frequency or, without arguments, a random one per channel
// ("frequency;Q").
class YFilterANode : public YBiquadNode
{
public:
    YFilterANode();
    void SetArguments(YString text) override;
    void Prepare(const YNodeSettings& settings, YNodeCounters& counters) override;
    // Two samples: a second-order all-pass turns the phase by a full turn across the band.
    double GetLoopDelay(int32_t) override { return active ? 2.0 : 0.0; }
    void AssignValues(int32_t channel, YNodeValues& values) override;
};

// "filteramod": an all-pass whose frequency and Q follow a slow sine per channel, redesigned every
// 32 samples ("frequency depth;Q depth;rate;frequency;Q"; depths in octaves per unit of the sine).
class YFilterAModNode : public YBiquadNode
{
public:
    YFilterAModNode();
    // As the fixed all-pass.
    double GetLoopDelay(int32_t) override { return active ? 2.0 : 0.0; }
    void SetArguments(YString text) override;
    void Prepare(const YNodeSettings& settings, YNodeCounters& counters) override;
    void Reset() override;
    void AssignValues(int32_t channel, YNodeValues& values) override;
    void ProcessChannel(int32_t channel, const float* input, float* output, int32_t count) noexcept override;

    double GetBaseFrequency(int32_t channel) const noexcept { return baseFrequencies[channel]; }
    double GetBaseQ(int32_t channel) const noexcept { return baseQs[channel]; }
    double GetPhase(int32_t channel) const noexcept { return phases[channel]; }
    double GetIncrement(int32_t channel) const noexcept { return increments[channel]; }

    // Samples per redesign.
    static constexpr int32_t kDesignInterval = 32;

private:
    double frequencyDepth = 1.0;
    double qDepth = 0.0;
    double rate = 0.2;
    bool rateGiven = false;
    double sampleRate = 0.0;
    YArray<double, 2> baseFrequencies;
    YArray<double, 2> baseQs;
    YArray<double, 2> phases;
    YArray<double, 2> increments;
};

// A log-uniform random frequency in [20, 20000) Hz from one step of the channel's random source.
double DrawNodeFrequency(YNodeValues& values) noexcept;

} // namespace corvale
