#pragma once

#include "dsp/YBiquadSection.h"
#include "reverb/nodes/YAlgorithmNode.h"

#include <cstdint>
#include <vector>

namespace corvale
{

// "freqshift": moves every frequency component of each channel by the same number of hertz
// (single-sideband modulation). A pair of all-pass chains splits the signal into two components in
// quadrature, a sine/cosine oscillator recombines them; shifts above 20 Hz first pass an
// eighth-order low-pass (upwards) or high-pass (downwards) that removes what would fold over. The
// shift is fixed, range x factor, or drawn per channel up to the range. No children. Same threading
// rules as YAlgorithmNode.
class YFreqShiftNode : public YAlgorithmNode
{
public:
    // "range;shift;factor": the range and the shift in Hz (-10000 .. 10000), the factor unlimited.
    void SetArguments(YString text) override;
    void Reset() override;
    void AssignValues(int32_t channel, YNodeValues& values) override;
    void ProcessChannel(int32_t channel, const float* input, float* output, int32_t count) noexcept override;

    // The shift of a channel in Hz, as last assigned.
    double GetShift(int32_t channel) const noexcept { return channels[channel].shift; }
    bool IsAntiAliasing(int32_t channel) const noexcept { return channels[channel].antiAliasing; }
    const YBiquad& GetAntiAliasingFilter(int32_t channel) const noexcept { return channels[channel].filter; }

private:
    struct Channel
    {
        YBiquadState network[8] = {};
        double phase = 0.0;
        double increment = 0.0;
        double shift = 0.0;
        bool antiAliasing = false;
        YBiquadSection filter;
        YBiquadState filterStates[4] = {};
    };

    double range = 1000.0;
    bool shiftGiven = false;
    double shift = 0.0;
    bool factorGiven = false;
    double factor = 0.0;
    YBiquadSection network[8];
    std::vector<Channel> channels;
};

} // namespace corvale
