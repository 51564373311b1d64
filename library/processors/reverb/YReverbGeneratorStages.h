#pragma once

#include "dsp/YBiquadSection.h"
#include "processors/YChannelDelay.h"
#include "processors/reverb/YReverbGeneratorHead.h"

#include <cstdint>

namespace corvale
{

class YAudioPluginBase;
class YPropertyParameter;

// The stages every reverb generator (early or late) runs on its own signal, and the output stage
// the global signal runs too: the input mix from the generator source and the outputs of the
// generators before it, the sine-modulated short delay of the input, the output stage (panorama,
// widening, predelay, polarity) and the high-pass or low-pass filter. Audio thread, inside the
// block process, on blocks of at most 1,024 samples; no locks; nothing allocates except a
// predelay that must grow for a longer time.
class YReverbGeneratorStages
{
public:
    // Samples per filter design while a cut-off or Q moves across a block.
    static constexpr int32_t kFilterChunk = 32;

    // Writes destination from source and outputs with the input amount x (the input parameter's
    // value, 0 to 2; 0 without one) and the cross amount (0 to 2): x = 0 takes the source alone,
    // 2 the outputs alone, 1 both at -3 dB; cross 0 keeps each pair's channels, 1 feeds each
    // channel the pair's mean, 2 swaps the pair. Answers false, writing nothing, when neither
    // amount acts (x and cross at most 1e-10, or a single channel and x at most 1e-10).
    static bool MixInput(const YPropertyParameter* input, const YPropertyParameter& cross, const float* const* source,
                         const float* const* outputs, float* const* destination, int32_t channelCount,
                         int32_t n) noexcept;

    // Reads the input through the head's per-channel modulation rings at a delay of 3 to
    // 3 + 2 x span x depth samples swinging with a sine of the rate (Hz), by cubic Hermite
    // interpolation; in and out may be the same buffers. offsets holds n doubles. Answers false,
    // with the offsets zeroed and the rings and phase untouched, when span x depth is at most
    // 1e-10.
    static bool Modulate(YReverbGeneratorHead& head, int32_t span, const YPropertyParameter& depth,
                         const YPropertyParameter& rate, double sampleRate, const float* const* in,
                         float* const* out, double* offsets, int32_t channelCount, int32_t n) noexcept;

    // In place on the buffers: with two channels or more the panorama and the power-compensated
    // widening on channels 0 and 1 (both ramping from their previous block's values); the
    // predelay (seconds, rounded to samples; none at 0 or less, which leaves the delays as they
    // are); the polarity inversion. predelays holds one delay per channel.
    static void ProcessOutput(const YAudioPluginBase& plugin, YPropertyParameter& panorama,
                              YPropertyParameter& widening, const YPropertyParameter& predelay, bool invert,
                              YChannelDelay* predelays, float* const* buffers, int32_t channelCount, int32_t n,
                              double sampleRate);

    // In place on the buffers through one second-order section of the type (4 low-pass, 5
    // high-pass) at the cut-off 10^frequency (capped at 0.499 of the rate) and the Q, each channel
    // with its state. When either value moved since the previous block, the change is spread
    // over the block in designs of 32 samples, starting from the old value. design keeps the
    // section of a block whose values stand still for the next such block.
    static void ProcessFilter(YPropertyParameter& frequency, YPropertyParameter& quality, int32_t type,
                              float* const* buffers, int32_t channelCount, int32_t n, double sampleRate,
                              YBiquadState* states, YReverbFilterDesign& design) noexcept;
};

} // namespace corvale
