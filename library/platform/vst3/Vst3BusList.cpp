/*
 * Answers questions about buses: a list finds the bus by index, stamps its own media type and
 * direction into the record, and the bus fills in the rest.
 */
#include "platform/vst3/Vst3BusList.h"

#include "platform/vst3/Vst3Text.h"

#include <bit>

namespace corvale::platform::vst3
{

void Bus::GetInfo(BusInfo& info) const
{
    info.channelCount = GetChannelCount();
    CopyToString(name, info.name);
    info.busType = busType;
    info.flags = flags;
}

int32_t AudioBus::GetChannelCount() const
{
    return CountSpeakers(arrangement);
}

Bus* BusList::Get(int32_t index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return buses[static_cast<size_t>(index)].get();
}

AudioBus* BusList::GetAudio(int32_t index) const
{
    // The cast is unchecked: Add accepts any Bus, so audio lists must hold only AudioBus.
    return mediaType == kAudio ? static_cast<AudioBus*>(Get(index)) : nullptr;
}

bool BusList::GetInfo(int32_t index, BusInfo& info) const
{
    const Bus* bus = Get(index);
    if (bus == nullptr)
        return false;
    info.mediaType = mediaType;
    info.direction = direction;
    bus->GetInfo(info);
    return true;
}

int32_t CountSpeakers(SpeakerArrangement arrangement) noexcept
{
    // One set bit per speaker: 0b11 counts 2.
    return std::popcount(arrangement);
}

} // namespace corvale::platform::vst3
