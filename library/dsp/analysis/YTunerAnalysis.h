#pragma once

#include "dsp/spectral/YPitchDetectionSettings.h"
#include "dsp/analysis/YPitchDetector.h"
#include "dsp/analysis/YTuner.h"

#include <atomic>
#include <cstdint>

namespace corvale
{

// The analysis part of a tuner display: its settings record and the single-pitch detector and the
// polyphonic tuner that both read it. The display (GUI side) owns one; the plug-in sets it up and
// feeds it only through this part.
class YTunerAnalysis
{
public:
    YTunerAnalysis();
    YTunerAnalysis(const YTunerAnalysis&) = delete;
    YTunerAnalysis& operator=(const YTunerAnalysis&) = delete;

    // The plug-in's set-up: target frequencies, then both analysers sized for the rate.
    void Setup(double sampleRate);
    // One channel of a display feed: into the detector when TunerEnabled (trying its lock; a busy
    // lock leaves the block out and counts it), into the tuner when ChordpitchEnabled. Audio
    // thread; nothing waits or allocates.
    void Feed(const float* samples, int32_t count) noexcept;

    int64_t GetDroppedBlocks() const noexcept { return droppedBlocks.load(std::memory_order_relaxed); }

    YPitchDetectionSettings settings;
    YPitchDetector detector;
    YTuner tuner;

private:
    std::atomic<int64_t> droppedBlocks{0};
};

} // namespace corvale
