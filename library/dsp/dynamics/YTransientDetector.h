#pragma once

#include "dsp/filters/YMovingAverage.h"

#include <cstdint>

namespace corvale
{

// Measures how fast the windowed RMS of a level signal changes: 0 for a steady level, up to 1 for
// a change of the normaliser or more per sample. Used by the modulator's level follower and by the
// equalizer's band dynamics. Setup and Reset run on the owner's set-up path; the Process
// operations run on the audio thread and neither allocate nor lock.
class YTransientDetector
{
public:
    YTransientDetector();

    // Window length 0.05 s at the given sample rate; both windows cleared.
    void Setup(double sampleRate);
    // Windows for windowSeconds at the rate (the level window at least 0.01 s) with the
    // normaliser of that window; a window whose length stays keeps its history. Set-up path.
    void Setup(double sampleRate, double windowSeconds);
    // Clears both windows and their sums; the lengths stay.
    void Reset() noexcept;

    // out[i] = measure of rises and falls of the mean RMS, times x[i] when weighted. out may be x.
    void ProcessBothWays(const float* x, float* out, int32_t count, bool weighted) noexcept;
    // As ProcessBothWays, but only rises count; a falling or steady level gives 0.
    void ProcessAttacks(const float* x, float* out, int32_t count, bool weighted) noexcept;

    double GetWindowLength() const noexcept { return windowLengthSeconds; }
    double GetSampleRate() const noexcept { return sampleRate; }
    double GetRateFactor() const noexcept { return rateFactor; }
    double GetNormalizer() const noexcept { return normalizer; }
    const YMovingAverage& GetLevelWindow() const noexcept { return levelWindow; }
    const YMovingAverage& GetMeanWindow() const noexcept { return meanWindow; }
    float GetLastRms() const noexcept { return lastRms; }

    // The normaliser for a window length in seconds (0.003914884068869563 for 0.05 s).
    static double NormalizerFor(double windowLengthSeconds) noexcept;

    static constexpr double kWindowLengthSeconds = 0.05;
    // The rate the measure is calibrated at; the rate factor keeps it independent of the rate.
    static constexpr double kReferenceSampleRate = 44100.0;

private:
    template <bool kAttacksOnly>
    void Run(const float* x, float* out, int32_t count, bool weighted) noexcept;

    double windowLengthSeconds = 0.01;
    double sampleRate = 0.0;
    double rateFactor = 0.0;
    double normalizer = 0.0;
    YMovingAverage levelWindow;
    YMovingAverage meanWindow;
    float lastRms = 0.0f;
};

} // namespace corvale
