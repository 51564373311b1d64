#pragma once

#include "core/containers/YArray.h"
#include "dsp/YWaveshaper.h"
#include "reverb/nodes/YAlgorithmNode.h"

namespace corvale
{

// "saturation" (alias "sat"): blends a static saturation curve into every channel by a given or
// random amount and lowers the result by 1.5 dB. One curve and blend for all channels, one curve
// state per channel. Takes no children.
class YSaturationNode : public YAlgorithmNode
{
public:
    YSaturationNode();

    // "amount;kind": the amount as a number (a negative or non-finite one draws the blend at
    // random), the kind as an optional '-' and digits, limited to 0 .. 8.
    void SetArguments(YString text) override;
    void Reset() override;
    // Channel 0 sets the curve and the blend and sizes the states to the channel count.
    void AssignValues(int32_t channel, YNodeValues& values) override;
    void ProcessChannel(int32_t channel, const float* input, float* output, int32_t count) noexcept override;

    int32_t GetKind() const noexcept { return kind; }
    double GetAmount() const noexcept { return amount; }
    const YWaveshaper& GetWaveshaper() const noexcept { return waveshaper; }

private:
    int32_t kind = 0;
    double amount = -1.0;
    YWaveshaper waveshaper;
    YArray<YWaveshaperState, 2> states;
};

} // namespace corvale
