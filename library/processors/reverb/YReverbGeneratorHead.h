#pragma once

#include "core/containers/YArray.h"
#include "dsp/YBiquadSection.h"
#include "dsp/delay/YDelayBuffer.h"
#include "processors/YChannelDelay.h"

#include <cstdint>
#include <limits>

namespace corvale
{

// The input modulation's state of one channel: a ring of floats with its read offsets.
struct YReverbModulationRecord
{
    YDelayBuffer buffer;
    int32_t a = 0;
    int32_t b = 5;
    uint8_t flag = 0;
    double size = 0.0;
    // Where the modulated read starts behind the write position.
    double baseReadOffset = 0.0;
};

// A generator filter's section as last designed, with what it was designed from (a type of -1:
// nothing yet), so that a block whose cut-off and Q stand still runs it without a new design.
// Written and read by the block processing only.
struct YReverbFilterDesign
{
    YBiquadSection section;
    int32_t type = -1;
    double logFrequency = 0.0;
    double quality = 0.0;
    double sampleRate = 0.0;
};

// The part every reverb generator (early and late) starts with: the active flag, the per-channel
// input-modulation records, the modulation phase, the per-channel filter states, the filters'
// designs and the predelays.
// Setup runs inside the plug-in's set-up (never during a block) and may allocate; the block
// processing reads and writes the state on the audio thread.
class YReverbGeneratorHead
{
public:
    // Sizes every per-channel array to channelCount entries, draws the modulation phase from the
    // seed state (a 48-bit linear congruential step), gives every modulation buffer the smallest
    // power of two at or above 2 x span + 5 samples (8 for span <= 0), and empties the predelays
    // and zeroes the filter states.
    void Setup(int32_t channelCount, int32_t span, uint64_t& seed);
    // Reads the modulation rings, the filter states and the predelays' stretches of samples
    // samples and changes nothing (see YAudioPlugin::TouchProcessingState). Set-up path.
    void Touch(int32_t samples) const noexcept;

    // The next pseudo-random value in [0, 1) from the seed state.
    static double DrawPhase(uint64_t& seed) noexcept;

    // Set by the late generator while it holds a node tree; the early generator leaves it clear.
    uint8_t active = 0;
    YArray<YReverbModulationRecord, 2> modulation;
    double modulationPhase = 0.0;
    // The modulation's turn per sample and its cosine and sine, kept while the rate and the
    // sample rate hold it (NaN: none yet). Audio thread.
    double modulationStep = std::numeric_limits<double>::quiet_NaN();
    double modulationTurnCos = 1.0;
    double modulationTurnSin = 0.0;
    YArray<YBiquadState, 2, YHeapKind::Aligned32> highPassStates;
    YArray<YBiquadState, 2, YHeapKind::Aligned32> lowPassStates;
    YReverbFilterDesign highPassDesign;
    YReverbFilterDesign lowPassDesign;
    YArray<YChannelDelay, 2> predelays;
};

} // namespace corvale
