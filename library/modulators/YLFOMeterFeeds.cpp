// The modulator's meters: the follower's and the envelope's three items with their level lines,
// set up with the plug-in and fed by the block. Feeding runs on the audio thread and does nothing
// while nobody looks at the meters.
#include "modulators/YLFO.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

namespace
{

template <typename Source>
void CreateSourceMeters(Source& source)
{
    source.levelItem.CreateParts(YString::Literal("Level"), YString::Literal("Level"));
    source.linearItem.CreateParts(YString::Literal("Modulation"), YString::Literal("Modulation"));
    source.historyItem.CreateParts(YString::Literal("Input"), YString::Literal("Input"));
    source.levelItem.Register(source.meters);
    source.linearItem.Register(source.meters);
    source.historyItem.Register(source.meters);
}

// The first channel of the block for the history (the meters show one channel).
int32_t HistoryChannels(const YLFOMeters& meters, const float* const* inputs, int32_t channels) noexcept
{
    return inputs != nullptr ? std::min({meters.GetMaximumChannels(), 1, channels}) : 0;
}

} // namespace

void YAudioPlugin::YLFO::CreateMeters()
{
    CreateSourceMeters(follower);
    CreateSourceMeters(envelope);
    follower.levelMinLine = YLevelValueGraph(YString::Literal("Level Min"), follower.levelMin.property.holder.pointer);
    follower.levelMaxLine = YLevelValueGraph(YString::Literal("Level Max"), follower.levelMax.property.holder.pointer);
    envelope.thresholdOnLine =
        YLevelValueGraph(YString::Literal("Threshold On"), envelope.thresholdOn.property.holder.pointer);
    envelope.thresholdOffLine =
        YLevelValueGraph(YString::Literal("Threshold Off"), envelope.thresholdOff.property.holder.pointer);
}

void YAudioPlugin::YLFO::SetupMeters(double rate)
{
    for (YLFOMeters* meters : {&follower.meters, &envelope.meters})
    {
        meters->lock = plugin != nullptr ? &plugin->GetProcessingLock() : nullptr;
        meters->Setup(1, rate);
        meters->Reset();
    }
}

void YAudioPlugin::YLFO::FeedFollowerMeters(const float* const* inputs, int32_t n, int32_t channels,
                                            double value) noexcept
{
    if (n < 1)
        return;
    follower.levelItem.FeedConstant(0, float(std::sqrt(std::max(followerLevel, 0.0))), n);
    follower.linearItem.FeedConstant(0, float(0.5 * value + 0.5), n);
    follower.historyItem.FeedChannels(inputs, n, HistoryChannels(follower.meters, inputs, channels));
}

void YAudioPlugin::YLFO::FeedEnvelopeLevels(float* levels, int32_t count, int32_t n) noexcept
{
    if (!envelope.levelItem.WantsData())
        return;
    if (levels == nullptr)
    {
        envelope.levelItem.FeedConstant(0, 0.0f, n);
        return;
    }
    for (int32_t i = 0; i < count; ++i)
        levels[i] = std::sqrt(std::max(levels[i], 0.0f));
    envelope.levelItem.Feed(0, levels, count);
}

void YAudioPlugin::YLFO::FeedEnvelopeMeters(const float* const* inputs, int32_t inputLength, int32_t n,
                                            int32_t channels, double value) noexcept
{
    if (n < 1)
        return;
    envelope.linearItem.FeedConstant(0, float(0.5 * value + 0.5), n);
    // The input read is at most what the block (or the feedback buffer that replaced it) holds.
    if (inputLength >= 1)
        envelope.historyItem.FeedChannels(inputs, inputLength, HistoryChannels(envelope.meters, inputs, channels));
}

} // namespace corvale
