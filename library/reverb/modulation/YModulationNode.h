#pragma once

#include "reverb/nodes/YAlgorithmNode.h"
#include "reverb/nodes/YNodeSupport.h"
#include "reverb/nodes/YSerialNode.h"

namespace corvale
{

// The depth and rate arguments of "tremolo" and "autopan" ("depth" or "depth;rate Hz") and the
// values drawn in their place: rate 0.1 + 10 w^2 Hz and depth w for unit values w.
class YModulationArguments
{
public:
    void Read(YString text);
    // The phase increment in radians per sample: the given rate or a drawn one.
    double DrawIncrement(YNodeValues& values) const;
    // The given depth or a drawn one.
    float DrawDepth(YNodeValues& values) const;

private:
    bool rateGiven = false;
    bool depthGiven = false;
    double rate = 0.2;
    double depth = 0.5;
};

// Fills sines[i] = sin(phase + i x increment) in float (the arguments in double) for count <=
// kNodeBlockSamples samples.
void FillSineRamp(double phase, double increment, float* sines, int32_t count) noexcept;

// "tremolo": each channel times a gain that moves between 1 - D and 1 along a sine of the
// channel's own rate; the depth D is node-wide. A channel without values passes through.
class YTremoloNode : public YAlgorithmNode
{
public:
    void SetArguments(YString text) override;
    void Reset() override;
    void AssignValues(int32_t channel, YNodeValues& values) override;
    void ProcessChannel(int32_t channel, const float* input, float* output, int32_t count) noexcept override;

    float GetDepth() const noexcept { return depth; }
    double GetPhase(int32_t channel) const noexcept { return phases[channel]; }
    double GetIncrement(int32_t channel) const noexcept { return increments[channel]; }

private:
    YModulationArguments arguments;
    float depth = 0.0f;
    YArray<double, 2> phases;
    YArray<double, 2> increments;
};

// "autopan": moves energy between channels 0 and 1 along one sine (the rate and depth taken at
// channel 0's pass); further channels pass through, a single channel too.
class YAutopanNode : public YAlgorithmNode
{
public:
    void SetArguments(YString text) override;
    void Prepare(const YNodeSettings& settings, YNodeCounters& counters) override;
    void Reset() override;
    void AssignValues(int32_t channel, YNodeValues& values) override;
    void ProcessChannels(const float* const* inputs, float* const* outputs, int32_t count,
                         int32_t channelCount) noexcept override;

    float GetDepth() const noexcept { return depth; }
    double GetPhase() const noexcept { return phase; }
    double GetIncrement() const noexcept { return increment; }

private:
    YModulationArguments arguments;
    float depth = 0.0f;
    double phase = 0.0;
    double increment = 0.0;
};

// "mul": the input times its children's output (run in series on the input), blended by the
// amount b: out = (modulator x b + 1 - b) x in. Without children the modulator is the input.
class YMulNode : public YSerialNode
{
public:
    // The amount, limited to 0 .. 1.
    void SetArguments(YString text) override;
    void AssignValues(int32_t channel, YNodeValues& values) override;
    void ProcessChannel(int32_t channel, const float* input, float* output, int32_t count) noexcept override;
    void ProcessChannels(const float* const* inputs, float* const* outputs, int32_t count,
                         int32_t channelCount) noexcept override;

    float GetAmount() const noexcept { return amount; }

private:
    float amount = 1.0f;
    // One modulator block per channel (the per-channel path uses channel 0's).
    YJointBlocks modulators;
};

// "noise": uniform noise in [0, 1) in place of its input, from a random state of its own seeded
// from the clock at creation (one sequence across calls and channels; Reset starts it again). The
// default clock is a fixed seed, so that every instance makes the same noise.
class YNoiseNode : public YAlgorithmNode
{
public:
    explicit YNoiseNode(YNodeClock clock = &NodeFixedSeedClock);
    void Reset() override;
    void ProcessChannel(int32_t channel, const float* input, float* output, int32_t count) noexcept override;

private:
    uint64_t seed;
    uint64_t state;
};

} // namespace corvale
