#include "modulators/YLFODetector.h"

#include "plugin/YAudioPlugin.h"

#include <algorithm>

namespace corvale
{

YLFODetector::YLFODetector(YAudioPlugin& plugin)
{
    Init(nullptr);
    // The band-pass in front of the level follows the modulator's edges; it stays off while both
    // sit at their limits.
    enabled = true;
    settings.Reset();
    Bind(plugin);
}

YLFODetector::~YLFODetector() { levelState.Free(); }

void YLFODetector::Bind(YAudioPlugin& plugin)
{
    const double rate = plugin.GetProcessingSampleRate();
    levelEngine.ResetDetectorState(levelState);
    // Windows reserved for another rate say nothing about this one.
    if (rate != settings.sampleRate)
        reservedRmsSeconds = reservedHoldSeconds = 0.0;
    settings.sampleRate = rate;
    pluginLock = &plugin.GetProcessingLock();
    SetLock(pluginLock);
    lastLowEdge = lastHighEdge = lastLowQ = lastHighQ = -1.0;
    SetSampleRate(rate);
    const int32_t channels = std::max(plugin.GetProcessingChannelCount(), 0);
    ResizeChannels(channels);
    for (int32_t i = 0; i < channelStates.Count(); ++i)
        ResetState(channelStates[i]);
    transients.Setup(rate, YTransientDetector::kWindowLengthSeconds);
    transients.Reset();
    // Blocks up to the largest the plug-in cuts, over as many channels as the side chain or the
    // main input may bring.
    blockCapacity = std::max({plugin.GetMaxBlockSize(), plugin.GetHostMaxBlockSize(), 1});
    scratchChannels = std::max(channels, 1);
    if (levels.Count() < blockCapacity)
        levels.SetCount(blockCapacity);
    const int32_t scratchCount = (scratchChannels + 1) * blockCapacity;
    if (scratch.Count() < scratchCount)
        scratch.SetCount(scratchCount);
}

void YLFODetector::ResizeChannels(int32_t count)
{
    count = std::max(count, 0);
    // Removed states free their owned buffers with them.
    channelStates.SetCount(count);
}

void YLFODetector::ReserveFor(double rmsLengthSeconds, double holdSeconds, int32_t delaySamples)
{
    rmsLengthSeconds = std::max(rmsLengthSeconds, 0.0);
    holdSeconds = std::max(holdSeconds, 0.0);
    YDynamicsProcessor::ReserveDetectorWindows(levelState, settings.sampleRate, rmsLengthSeconds, holdSeconds);
    reservedRmsSeconds = std::max(reservedRmsSeconds, rmsLengthSeconds);
    reservedHoldSeconds = std::max(reservedHoldSeconds, holdSeconds);
    delaySamples = std::max(delaySamples, 1);
    if (delaySamples > reservedDelay)
    {
        delay.Reserve(delaySamples);
        reservedDelay = delaySamples;
    }
}

bool YLFODetector::ApplySettings(int32_t delaySamples) noexcept
{
    // Custom laws prepare their curves, which may take memory: the set-up path does that.
    auto custom = [](int32_t law) {
        return law == YDynamicsSettings::kLawCustom || law == YDynamicsSettings::kLawCustomLogarithmic;
    };
    if (custom(settings.attackMode) || custom(settings.releaseMode))
        return false;
    levelEngine.SetTimes(settings);
    levelEngine.BindDetectorState(levelState);
    bool fits = settings.rmsLengthSeconds <= reservedRmsSeconds && settings.peakHoldSeconds <= reservedHoldSeconds;
    if (std::max(delaySamples, 1) > reservedDelay)
    {
        fits = false;
        delaySamples = reservedDelay;
    }
    delay.ResetLength(delaySamples);
    SetupListenFilters(settings.sampleRate);
    return fits;
}

} // namespace corvale
