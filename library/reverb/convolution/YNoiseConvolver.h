#pragma once

#include "reverb/convolution/YCrossfadeConvolver.h"

#include <cstdint>

namespace corvale
{

// The response parameters of a generated noise impulse response.
struct YNoiseResponseSettings
{
    double sampleRate = 0.0; // generation rate
    int32_t length = -1; // samples; -1 until the first build
    double shape = 0.0; // envelope exponent, base-4 logarithm
    double lowPassFrequency = 20000.0; // end of the low-pass sweep
    double lowPassQ = 0.4;
    double lowPassCurve = 0.0; // sweep curve, base-10 logarithm of the time exponent
    double highPassFrequency = 20.0; // end of the high-pass sweep
    double highPassQ = 0.4;
    double highPassCurve = 0.0;
    uint32_t seed = 0;
};

// A mono crossfading convolver whose response is noise under a decay envelope that falls by
// 60 dB over its length, normalised, then darkened and thinned over time by a low-pass and a
// high-pass whose corners sweep from the edges of the audio band to the end frequencies.
class YNoiseConvolver : public YCrossfadeConvolver
{
public:
    // The parameters the next rebuild uses; set on the set-up path, copied when a rebuild starts.
    YNoiseResponseSettings parameters;

    // Stops and joins a rebuild before this part, which the rebuild uses, is gone.
    ~YNoiseConvolver() override { StopRebuild(); }

    // Fills response with the generated response of settings (length samples; nothing for a
    // length below 1).
    static void GenerateResponse(const YNoiseResponseSettings& settings, float* response);

    // The settings of the response the current or next bank was last built from.
    const YNoiseResponseSettings& GetBuiltSettings() const noexcept { return built; }

protected:
    void ProcessBank(YConvolutionBank& bank, const float* const* inputs, float* const* outputs, int32_t count,
                     int32_t channels) noexcept override;
    void Rebuild(YConvolutionBank& bank) override;
    void TakeRebuildSnapshot() override { snapshot = parameters; }
    // Builds the snapshot's response into the bank's first filter.
    virtual void BuildImpulseResponse(YConvolutionBank& bank);

private:
    YNoiseResponseSettings snapshot;
    YNoiseResponseSettings built;
};

} // namespace corvale
