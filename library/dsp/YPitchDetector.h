#pragma once

#include "dsp/YFFTSpectrum.h"

#include <cstdint>
#include <mutex>

namespace corvale
{

// The pitch detector's analyser and its sizing by sample rate: the frame length follows the rate
// so that a frame always covers about the same time. The tuner and pitch panels own one; the
// set-up path calls SetSampleRate, the analysis thread feeds the analyser under the same lock.
class YPitchDetector
{
public:
    // Frame length at 48 kHz in the normal and the high-resolution setting.
    static constexpr int32_t kFrameAt48k = 4096;
    static constexpr int32_t kHighResolutionFrameAt48k = 16384;

    YPitchDetector() noexcept = default;

    // The power-of-two frame length for a rate: the rate's share of the 48 kHz length, rounded,
    // then the nearer of the next power of two and its half (the larger on a tie). Any thread.
    static int32_t FrameSizeForRate(double rate, bool highResolution) noexcept;

    // Under the lock, for a rate of at least 1: sets the framer up again when the frame length for
    // the rate differs from the current one, sets the spectrum up for the rate every time and
    // clears the analyser's buffers. Lower rates change nothing. Allocates.
    void SetSampleRate(double rate);

    // Chooses the 16,384-sample frame at 48 kHz instead of 4,096; takes effect at SetSampleRate.
    void SetHighResolution(bool enabled) noexcept { highResolution = enabled; }
    bool IsHighResolution() const noexcept { return highResolution; }

    // The lock that serialises set-up against the analysis of frames.
    std::mutex& GetLock() noexcept { return lock; }
    YFFTSpectrumAnalyzer& GetAnalyzer() noexcept { return analyzer; }
    const YFFTSpectrumAnalyzer& GetAnalyzer() const noexcept { return analyzer; }

private:
    std::mutex lock;
    YFFTSpectrumAnalyzer analyzer;
    bool highResolution = false;
};

} // namespace corvale
