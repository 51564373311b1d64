#pragma once

#include "dsp/spectral/YSpectralPitchShifter.h"
#include "reverb/nodes/YAlgorithmNode.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace corvale
{

// "pitch": shifts the pitch of each channel in the frequency domain with one spectral pitch
// shifter per channel. The shift is given in semitones or taken from the generator's pitch
// setting; the spectral envelope is carried by an amount and read at a ratio given as a spread in
// semitones or drawn per channel. The frame follows the rate (the size argument is the frame at
// 48 kHz); the shifter's framing delay is not reported. No children; same threading rules as
// YAlgorithmNode.
class YPitchNode : public YAlgorithmNode
{
public:
    // "size;semitones;spread;amount": the frame size at 48 kHz (64 .. 16384, a power of two,
    // default 1024); the shift in semitones (-24 .. 24; a field starting with 'c' keeps the
    // generator's setting); the envelope spread in semitones (-24 .. 24, drawn when absent); the
    // envelope amount (0 .. 1, default 1).
    void SetArguments(YString text) override;
    void Reset() override;
    void AssignValues(int32_t channel, YNodeValues& values) override;
    void ProcessChannel(int32_t channel, const float* input, float* output, int32_t count) noexcept override;

    int32_t GetFrameSizeSetting() const noexcept { return frameSizeSetting; }
    // The frame a channel runs with; 0 while it passes its input through (no usable rate).
    int32_t GetFrameSize(int32_t channel) const noexcept;
    const YSpectralPitchShifter& GetWorker(int32_t channel) const noexcept { return *workers[channel]; }

private:
    std::vector<std::unique_ptr<YSpectralPitchShifter>> workers;
    std::vector<bool> active;
    int32_t frameSizeSetting = 1024;
    bool semitonesGiven = false;
    double semitones = 0.0;
    bool spreadGiven = false;
    double spread = 0.0;
    double envelopeAmount = 1.0;
};

} // namespace corvale
