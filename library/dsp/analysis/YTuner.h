#pragma once

#include "dsp/spectral/YFFT.h"
#include "dsp/spectral/YFFTPeakSpectrum.h"
#include "dsp/spectral/YPitchDetectionSettings.h"

#include <atomic>
#include <cstdint>

namespace corvale
{

// The polyphonic tuner: an overlapped FFT analysis (overlap 0.875) that looks for up to eight
// target notes at once, each recognised by its fundamental and a fixed number of harmonics among
// the spectrum's peaks, and measures how far each is out of tune. The audio thread pushes samples
// (through the framer's Push); the painter reads deviation and detected, which are atomics; the
// set-up runs apart from the pushes (the owner's lock).
class YTuner : public YFFTFrameBuffer
{
public:
    static constexpr int32_t kTargetCount = 8;
    static constexpr int32_t kMaxPeaks = 256;
    static constexpr int32_t kMaxHarmonics = 12;

    YTuner();

    // targets[i] = base x 2^((note - 69) / 12) for the notes of the record in force; -1 for none.
    void UpdateTargetFrequencies() noexcept;
    // Re-sizes the transform for the rate (16384 points at 48 kHz), sets the framer and the peak
    // spectrum up and clears the framer. Nothing below 1 Hz. Allocates.
    void SetSampleRate(double rate);
    // The analysis of one transformed frame of size points. Audio thread; allocates nothing.
    void Analyse(int32_t size, const float* frame) noexcept;

    double sampleRate = 0.0;
    YFFTPeakSpectrum spectrum;
    std::atomic<double> targets[kTargetCount];
    std::atomic<double> deviation[kTargetCount];
    std::atomic<double> lastDeviation[kTargetCount];
    std::atomic<bool> detected[kTargetCount];
    YPitchDetectionSettings settings;
    YPitchDetectionSettings* settingsPtr = &settings;

protected:
    void ProcessSpectrum(int32_t count, const float* data) override { Analyse(count, data); }
};

} // namespace corvale
