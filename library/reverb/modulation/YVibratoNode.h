#pragma once

#include "dsp/delay/YDelayBuffer.h"
#include "reverb/nodes/YAlgorithmNode.h"
#include "reverb/nodes/YNodeSupport.h"

namespace corvale
{

// "vibrato": a delay that swings sinusoidally between 3 and 3 + 2L samples (L = depth x rate),
// read from a power-of-two ring with four-point Catmull-Rom interpolation. Arguments "depth ms"
// or "depth ms;rate Hz"; without a rate every channel draws its own between 0.1 and 1.1 Hz. A
// channel without a ring passes its input through.
class YVibratoNode : public YAlgorithmNode
{
public:
    void SetArguments(YString text) override;
    void Reset() override;
    // The depth L in samples (the delay's mean is L + 3).
    int32_t GetLatency(int32_t channel) override;
    void AssignValues(int32_t channel, YNodeValues& values) override;
    void ProcessChannel(int32_t channel, const float* input, float* output, int32_t count) noexcept override;

    double GetDepthSeconds() const noexcept { return depthSeconds; }
    double GetRate() const noexcept { return rate; }
    bool IsRateGiven() const noexcept { return rateGiven; }
    int32_t GetRingLength(int32_t channel) const noexcept { return channels[channel].ring.GetLength(); }
    double GetCentreOffset(int32_t channel) const noexcept { return channels[channel].centre; }
    double GetIncrement(int32_t channel) const noexcept { return channels[channel].increment; }
    double GetPhase(int32_t channel) const noexcept { return channels[channel].phase; }

private:
    struct Channel
    {
        YDelayBuffer ring;
        double centre = 0.0;    // the read offset at the sine's zero: ring length - 3
        int32_t depth = 0;      // L in samples
        double phase = 0.0;     // radians
        double increment = 0.0; // radians per sample
    };

    bool rateGiven = false;
    double rate = 0.0;
    double depthSeconds = 0.001;
    YArray<Channel, 2> channels;
};

} // namespace corvale
