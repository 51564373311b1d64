#pragma once

#include "core/containers/YArray.h"
#include "core/strings/YStringArray.h"
#include "dsp/filters/YIIRCrossover.h"
#include "reverb/nodes/YSerialNode.h"

#include <cstdint>
#include <memory>

namespace corvale
{

// "crossover": splits its input into as many frequency bands as it has children (at most 32; band 0
// lowest) with the IIR crossover, runs each band through its child and sums the processed bands.
// The slope picks complementary first-order splits (6 dB/octave), a second-order Linkwitz-Riley
// split (12) or squared Butterworth splits of 24 to 120 dB/octave; crossover frequencies not given
// are spread on a log scale up to 20 kHz. The bands are filtered in double precision. Same
// threading rules as YAlgorithmNode: the design and the per-channel filter states and buffers are
// made in AssignValues, processing allocates nothing.
class YCrossoverNode : public YSerialNode
{
public:
    static constexpr int32_t kMaxBands = YIIRCrossover::kMaxBands;

    YCrossoverNode();

    // "slope;f1;f2;...": the slope in dB per octave (an integer, 6 to 120), then up to 32 crossover
    // frequencies in Hz, each limited to 20 .. 20000, used in the order given.
    void SetArguments(YString text) override;
    void Reset() override;
    double GetPowerGain() override { return 1.0; }
    int32_t GetLatency(int32_t) override { return 0; }
    void AssignValues(int32_t channel, YNodeValues& values) override;
    void ProcessChannel(int32_t channel, const float* input, float* output, int32_t count) noexcept override;
    void ProcessChannels(const float* const* inputs, float* const* outputs, int32_t count,
                         int32_t channelCount) noexcept override;

    int32_t GetSlope() const noexcept { return slope; }
    // The crossover frequency at index (Hz; -1 while unset).
    double GetFrequency(int32_t index) const noexcept { return frequencies[index]; }
    const YIIRCrossover& GetDesign() const noexcept { return design; }

protected:
    // The number of bands that run: the children, at most 32.
    int32_t BandCount() const noexcept;
    // Fills in the automatic frequencies and designs the band filters for the band count, the
    // value set's sample rate and the slope index; answers false (nothing designed) without a
    // usable sample rate.
    bool DesignCrossover(YNodeValues& values, int32_t slopeIndex);
    // The slope from the start of the text, limited to lowest .. 120, and the text's
    // ';'-separated fields.
    void ReadSlope(const YString& text, int32_t lowest, YStringArray& fields);
    // The crossover frequencies from fields[first] on, empty fields skipped.
    void ReadFrequencies(const YStringArray& fields, int32_t first);
    // How many channels, from channel 0 on, have their band states; the others pass through.
    virtual int32_t ReadyChannels() const noexcept;
    // Band v of one channel's chunk (k samples, at most a node block) from the input.
    virtual void ExtractBand(int32_t channel, int32_t band, const float* input, float* output, int32_t k) noexcept;

    int32_t slope = 24;
    double frequencies[kMaxBands];
    YIIRCrossover design;
    bool designed = false;
    YJointBlocks jointBlocks;

private:
    YArray<std::unique_ptr<YIIRCrossoverState>> states;
};

} // namespace corvale
