/*
 * Runs the single-pitch detector and the polyphonic tuner from one shared settings record and
 * hands each incoming block to whichever of them is enabled.
 */
#include "dsp/analysis/YTunerAnalysis.h"

namespace corvale
{

YTunerAnalysis::YTunerAnalysis()
{
    detector.settingsPtr = &settings;
    tuner.settingsPtr = &settings;
    // The tuner's own constructor used its private record, so the targets are computed again from
    // the shared one.
    tuner.UpdateTargetFrequencies();
}

void YTunerAnalysis::Setup(double sampleRate)
{
    tuner.UpdateTargetFrequencies();
    detector.SetSampleRate(sampleRate);
    tuner.SetSampleRate(sampleRate);
}

void YTunerAnalysis::Feed(const float* samples, int32_t count) noexcept
{
    if (samples == nullptr || count <= 0)
        return;
    if (settings.TunerEnabled.load(std::memory_order_relaxed) && !detector.TryPush(samples, count))
        droppedBlocks.fetch_add(1, std::memory_order_relaxed);
    if (settings.ChordpitchEnabled.load(std::memory_order_relaxed))
        tuner.Push(samples, count);
}

} // namespace corvale
