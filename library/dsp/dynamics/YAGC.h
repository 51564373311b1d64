#pragma once

#include "core/containers/YArray.h"
#include "dsp/YBiquadSection.h"
#include "dsp/delay/YDelayLine.h"
#include "dsp/filters/YMovingAverage.h"

#include <cstdint>

namespace corvale
{

// Automatic gain compensation: makes a processor's output as loud as its input by scaling the
// output with the square root of the ratio of the two smoothed (K-weighted) powers. The owner
// calls ProcessInput on the unprocessed block and ProcessOutput on the processed one, both on the
// audio thread (no allocation); Setup on its set-up path.
class YAGC
{
public:
    YAGC();

    // Prepares for a rate and channel count and clears every history; returns the warm-up length
    // in samples (two seconds, during which the gain never exceeds 1). With measuring off (an
    // owner whose compensation is switched off) the two loudness windows hold no history: the
    // process's spares are kept for them and Engage takes them when the compensation is switched
    // on, from the spares as growth says (in place offline).
    int32_t Setup(int32_t channels, double rate, bool measuring = true,
                  YStorageGrowth growth = YStorageGrowth::Spares);
    // Gives the loudness windows their length when Setup left them without, cleared as Setup
    // would have them; answers whether they have it (false while no spare is left: the owner
    // leaves the compensation out until one is). Audio thread.
    bool Engage() noexcept;
    // Measures the input block.
    void ProcessInput(const float* const* channels, int32_t n, int32_t channelCount) noexcept;
    // Measures the processed block and scales it in place towards the input's loudness.
    void ProcessOutput(float* const* channels, int32_t n, int32_t channelCount) noexcept;
    // Stands in for the input measurement of an owner without inputs: the next output block is
    // compared with this fixed mean-square input power. Cleared by ProcessInput and Setup.
    void PresetInputPower(double power) noexcept { presetInputPower = power; }

    double GetPreviousGain() const noexcept { return previousGain; }
    int32_t GetWarmUp() const noexcept { return warmUp; }

    // Owner settings, applied at the next Setup.
    int32_t delayLength = 0;
    double windowSeconds = 0.4;
    bool preFilter = true;

    YMovingAverage inputDetector;
    YMovingAverage outputDetector;

    // Blocks are measured in pieces of this many samples on stack buffers.
    static constexpr int32_t kChunkSamples = 1024;

private:
    struct ChannelFilterState
    {
        YBiquadState sections[2];
    };

    // Mean square over the channels of one piece into power, each channel optionally delayed and
    // K-weighted first.
    void MeasurePiece(const float* const* channels, int32_t offset, int32_t n, int32_t channelCount,
                      YArray<ChannelFilterState, 2>& states, bool delayed, float* power) noexcept;

    YBiquadSection sections[2];
    int32_t sectionCount = 2;
    YArray<ChannelFilterState, 2> inputStates;
    YArray<ChannelFilterState, 2> outputStates;
    YArray<YDelayLine> delayLines;
    int32_t warmUp = 0;
    // The loudness windows' length in samples, and whether they have it.
    double windowLength = 1.0;
    bool measured = true;
    double sampleRate = 0.0;
    int32_t channelCount = 0;
    double previousGain = 0.0;
    // Negative while the input is measured.
    double presetInputPower = -1.0;
};

} // namespace corvale
