#pragma once

#include "core/threads/YCriticalSection.h"
#include "core/strings/YString.h"
#include "dsp/spectral/YFFTSpectrum.h"
#include "dsp/spectral/YPitchDetectionSettings.h"

#include <cstdint>

namespace corvale
{

// The single-pitch analysis of the tuner: an overlapped FFT analyser (overlap 0.8) whose spectrum
// finds the one dominant pitch, named as a note with its deviation. The audio thread pushes
// samples under the lock, only trying it; set-up and GetPitch wait for it on the GUI side.
class YPitchDetector : public YFFTSpectrumAnalyzer
{
public:
    YPitchDetector();

    // The transform size for a rate: round(rate / 48000 x 4096 with high accuracy, x 16384
    // without), then the nearer of the next power of two and its half (the half on a tie).
    static int32_t FrameSizeForRate(double rate, bool highAccuracy) noexcept;
    // The nearer of n's next power of two p (n itself below 3) and p / 2; the half on a tie.
    static int32_t NearerPowerOfTwo(double n) noexcept;

    // Under the lock, for a rate of at least 1 Hz: re-sizes the transform for the rate and the
    // record's accuracy, sets the spectrum up and clears the framer. Allocates.
    void SetSampleRate(double rate);
    // Under the lock: the record's range, stabilisation and mode into the spectrum.
    void ApplySettings();
    // Pushes samples when the lock is free; false when it was busy (the block is left out).
    // Audio thread.
    bool TryPush(const float* samples, int32_t count) noexcept;
    // Under the lock: the latest detected pitch in Hz, its deviation from the nearest note in
    // semitones and the note's name ("A4"); false, with deviation and name untouched, before a
    // pitch was found.
    bool GetPitch(double& frequency, double& deviation, YString& name);

    // The record in force: the embedded one unless pointed elsewhere.
    YPitchDetectionSettings settings;
    YPitchDetectionSettings* settingsPtr = &settings;
    YCriticalSection lock;
};

} // namespace corvale
