#pragma once

#include "dsp/filters/YBiquadCascade.h"
#include "dsp/filters/YFIRFilter.h"
#include "dsp/signals/YSignalBlockArrays.h"

#include <cstdint>

namespace corvale
{

// The per-channel part of oversampling: the filter states of both directions and the channel's
// oversampled input and output buffers. Owned by the plug-in base, one per processed channel;
// reset and reserved on the set-up path, used on the audio thread.
class YOversamplerChannel
{
public:
    static constexpr int32_t kIIRSections = 10;

    // Grows both oversampled buffers to hold oversampledCount samples, so that blocks up to that
    // size allocate nothing on the audio thread.
    void Reserve(int32_t oversampledCount);

    float* GetInput() noexcept { return oversampledInput.Data(); }
    float* GetOutput() noexcept { return oversampledOutput.Data(); }

    YFIRFilterState inputFIR;
    YFIRFilterState outputFIR;
    // The input direction's section states, then the output direction's.
    YBiquadState iirStates[2 * kIIRSections];
    YFloatArray oversampledInput;
    YFloatArray oversampledOutput;
};

// Runs a plug-in's processing at 2, 4, 8 or more times the host rate: per block it up-samples
// each input channel into the channel's oversampled input buffer, the plug-in processes the
// oversampled buffers into the oversampled output buffers, and Downsample brings those back to
// the host rate. Two filter families: a linear-phase FIR low-pass by fast convolution (the
// default) and a 20th-order Butterworth IIR low-pass without latency. One per plug-in, owned by
// the plug-in base: Setup, DesignFilters and ResetChannel on the set-up path under the plug-in's
// lock; Upsample, PrepareOutput and Downsample on the audio thread.
class YOversampler
{
public:
    static constexpr int32_t kIIRSections = YOversamplerChannel::kIIRSections;
    // Flag bits: filter on the way down in IIR mode (always set); linear phase (FIR mode).
    static constexpr uint8_t kFlagFilterDown = 1;
    static constexpr uint8_t kFlagLinearPhase = 2;
    // Stop-band attenuation of the Kaiser window that shapes the FIR taps.
    static constexpr double kWindowAttenuationDb = 170.0;
    // The largest factor Setup accepts.
    static constexpr int32_t kMaxFactor = 64;
    // Host samples the IIR filters ring out for.
    static constexpr int32_t kIIRTailSamples = 1024;

    // Factor 1 (inactive) at 44,100 Hz in FIR mode; nothing designed yet.
    YOversampler();

    // Stores rate, factor and filter family and redesigns the filters; returns false and changes
    // nothing when all three are unchanged (rates within 1e-10). A factor below 2 makes the
    // oversampler inactive. Throws YException (code 2) for a rate that is not a positive number or
    // a factor above kMaxFactor, and passes on a failed FIR design, keeping the previous set-up
    // and filters. The owner resets every channel afterwards.
    bool Setup(double sampleRate, int32_t factor, bool linearPhase);
    // Designs the filters of the current set-up (nothing below factor 2).
    void DesignFilters();

    // Returns a channel to silence and lays its FIR states out for the current filter (nothing
    // below factor 2).
    void ResetChannel(YOversamplerChannel& channel) const;

    // The delay of the two filter passes in host samples: (FFT size + taps - 1) / factor in FIR
    // mode, 0 in IIR mode or below factor 2.
    int32_t GetLatency() const noexcept;
    // How long the filters ring out in host samples: taps / factor (FIR), 1024 (IIR), 0 below
    // factor 2.
    int32_t GetTailSamples() const noexcept;

    // Fills the channel's oversampled input buffer with n x factor samples (zero stuffing with
    // gain factor, then the low-pass; the FIR filter skips the products with the zeros) and
    // zeroes its oversampled output buffer. A null input
    // gives silence without advancing the filter state.
    void Upsample(YOversamplerChannel& channel, const float* input, int32_t n);
    // Sizes the oversampled output buffer to n x factor samples and zeroes it (for channels
    // without input).
    void PrepareOutput(YOversamplerChannel& channel, int32_t n);
    // Filters the channel's oversampled output buffer and writes every factor-th sample to the n
    // host samples of output, replacing them or, with add, adding to them. The FIR filter
    // computes only the samples kept and leaves the buffer as it was; the IIR filters run in
    // place over it.
    void Downsample(YOversamplerChannel& channel, float* output, int32_t n, bool add);

    double GetSampleRate() const noexcept { return sampleRate; }
    int32_t GetFactor() const noexcept { return factor; }
    bool IsLinearPhase() const noexcept { return (flags & kFlagLinearPhase) != 0; }
    uint8_t GetFlags() const noexcept { return flags; }
    const YFIRFilter& GetFIRFilter() const noexcept { return fir; }
    const YBiquadCascade<kIIRSections>& GetIIRCascade() const noexcept { return iir; }

    // Q of section index (0-based) in a Butterworth cascade of sectionCount second-order
    // sections (order 2 x sectionCount), largest first.
    static double ButterworthQ(int32_t sectionCount, int32_t index) noexcept;
    // The FIR length before it is made odd for a host rate and factor: the power of two nearest
    // to rate x factor / 187.5 (a tie takes the smaller).
    static int32_t FIRLength(double sampleRate, int32_t factor) noexcept;

private:
    bool IsActive() const noexcept { return factor >= 2; }
    // The oversampled sample count of n host samples, the buffers grown to hold it.
    int32_t PrepareBuffers(YOversamplerChannel& channel, int32_t n);

    YFIRFilter fir;
    YBiquadCascade<kIIRSections> iir;
    double sampleRate = 44100.0;
    int32_t factor = 1;
    uint8_t flags = kFlagFilterDown | kFlagLinearPhase;
};

} // namespace corvale
