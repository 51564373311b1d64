#pragma once

#include "core/containers/YArray.h"
#include "dsp/YBiquadSection.h"
#include "dsp/delay/YDelayBuffer.h"
#include "dsp/delay/YDelayLine.h"
#include "dsp/signals/YSignalBlockArrays.h"

#include <cstdint>

namespace corvale
{

// The 90-degree phase-splitting network: eight second-order all-pass sections (type 10, gain 0)
// forming two chains whose outputs stay about 90 degrees apart across the audio band. Sections
// 0, 2, 4, 6 take pairs 1 to 4 of the row and sections 1, 3, 5, 7 pairs 5 to 8 (rows 0 to 3;
// others clamp). From 44,100 Hz up the network is designed at the running rate, its frequencies
// pre-warped from the 44,100 Hz table, so that the split holds from 50 Hz to 18 kHz at 96 kHz too;
// below 44,100 Hz it is designed at 44,100 Hz (its band then scales with the rate). Set-up path.
void DesignAllpassPair(YBiquadSection* sections, int32_t row, double sampleRate);

// The longest modulation delay of a merger at a rate: 10 ms, rounded up.
int32_t SignalMergerMaxDelay(double rate) noexcept;

// Combines one input of the mixer module with the running sum of the inputs before it, in one of
// eight modes (mix, frequency modulation through a modulated delay, its absolute form, ring
// modulation, single-sideband frequency shift, maximum, a windowed product, hard sync), and blends
// the result into the sum by the input's dry/wet value. Setup runs on the owner's set-up path and
// clears the mode's state; Process runs on the audio thread, allocates nothing and keeps its
// scratch on the stack.
class YSignalMerger
{
public:
    enum Mode : int32_t
    {
        kMix = 0,
        kFrequencyModulation = 1,
        kFrequencyModulationAbsolute = 2,
        kRingModulation = 3,
        kFrequencyShift = 4,
        kMaximization = 5,
        kConvolution = 6,
        kSync = 7,
    };
    static constexpr int32_t kModeCount = 8;
    // The most channels one merger serves.
    static constexpr int32_t kMaxChannels = 64;

    // The mode names as the mode parameter shows them.
    static const char* GetModeName(int32_t mode) noexcept;

    // Stores the configuration and sizes and clears the state the mode needs (channels limited to
    // 0 .. kMaxChannels, maxDelay to 0 .. 2^24). Set-up path; allocates only where Reserve has
    // not made room for the mode at this configuration, so that a reserved merger may change
    // mode on the audio thread.
    void Setup(int32_t channels, double rate, int32_t mergeMode, int32_t maxDelay, bool highQuality);
    // Sizes the state of every mode for the configuration and leaves the merger in mode Mix.
    // Set-up path; allocates.
    void Reserve(int32_t channels, double rate, int32_t maxDelay, bool highQuality);
    // Combines input into sum in place, per channel, over n samples; mix and depth step per sample
    // when their ramp flags are set. Audio thread.
    void Process(float* const* input, float* const* sum, int32_t n, double mix, double mixStep, bool mixRamp,
                 double depth, double depthStep, bool depthRamp) noexcept;
    // The blend of source into sum[c][offset ...] for every channel: sum = min(2 - |v|, 1) x sum +
    // clamp(v, -1, 1) x source, so that 0 .. 1 fades the source in and 1 .. 2 fades the sum out.
    void Mix(const float* const* source, float* const* sum, int32_t n, int32_t offset, double value, double step,
             bool ramp) noexcept;

    int32_t GetMode() const noexcept { return mode; }
    int32_t GetChannelCount() const noexcept { return channelCount; }

private:
    // One channel's modulated delay (frequency modulation and sync).
    struct ModulationDelay
    {
        YDelayBuffer ring;
        int32_t lengthMinusTaps = 0;
        int32_t taps = 0;
        bool highQuality = false;
        double length = 0.0;
        double baseOffset = 0.0;
    };
    struct AllpassStates
    {
        YBiquadState sections[8];
    };

    // The merged signal t of the input a and the running sum b for one channel's chunk; the
    // frequency modulation modes clamp a in place.
    void ComputeChunk(int32_t channel, float* a, const float* b, float* t, int32_t n, double depth,
                      double depthStep, bool depthRamp) noexcept;
    void FrequencyModulate(int32_t channel, float* a, const float* b, float* t, int32_t n, double depth,
                           double depthStep, bool depthRamp) noexcept;
    void FrequencyShift(int32_t channel, const float* a, const float* b, float* t, int32_t n) noexcept;
    void Convolve(int32_t channel, const float* a, const float* b, float* t, int32_t n, double depth) noexcept;
    void Sync(int32_t channel, const float* a, const float* b, float* t, int32_t n) noexcept;
    static void MixChannel(const float* source, float* sum, int32_t n, double value, double step,
                           bool ramp) noexcept;

    bool highQualityOption = false;
    int32_t channelCount = 0;
    double sampleRate = 0.0;
    int32_t maximumDelay = 0;
    bool highQuality = false;
    int32_t mode = kMix;
    YArray<ModulationDelay> delays;
    YBiquadSection allpass[8];
    YArray<AllpassStates> sumStates;
    YArray<AllpassStates> inputStates;
    YArray<YDelayLine> inputLines;
    YArray<YDelayLine> sumLines;
    // The longest window the convolution lines were reserved for (depth 1).
    int32_t convolutionCapacity = 0;
    YFloatArray previousSum;
    YFloatArray previousInput;
    YArray<double> syncCounters;
    YArray<double> syncOffsets;
};

} // namespace corvale
