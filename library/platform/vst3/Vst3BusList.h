#pragma once

#include "platform/vst3/Vst3Interfaces.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace corvale::platform::vst3
{

// One bus of a VST3 component: its name, type, flags and the active switch the host sets.
class Bus
{
public:
    Bus(std::u16string name, BusType busType, uint32_t flags)
        : name(std::move(name)), busType(busType), flags(flags), active((flags & kDefaultActive) != 0)
    {
    }
    virtual ~Bus() = default;

    // Fills the channel count, name, type and flags (the caller sets media type and direction).
    virtual void GetInfo(BusInfo& info) const;

    const std::u16string& GetName() const { return name; }
    BusType GetBusType() const { return busType; }
    bool IsActive() const { return active; }
    void SetActive(bool state) { active = state; }

protected:
    virtual int32_t GetChannelCount() const = 0;

private:
    std::u16string name;
    BusType busType;
    uint32_t flags;
    bool active;
};

// An audio bus: its channels are the speakers of its arrangement.
class AudioBus final : public Bus
{
public:
    AudioBus(std::u16string name, BusType busType, uint32_t flags, SpeakerArrangement arrangement)
        : Bus(std::move(name), busType, flags), arrangement(arrangement)
    {
    }
    SpeakerArrangement GetArrangement() const { return arrangement; }
    void SetArrangement(SpeakerArrangement value) { arrangement = value; }

protected:
    int32_t GetChannelCount() const override;

private:
    SpeakerArrangement arrangement;
};

// An event (MIDI) bus with a channel count.
class EventBus final : public Bus
{
public:
    EventBus(std::u16string name, BusType busType, uint32_t flags, int32_t channelCount)
        : Bus(std::move(name), busType, flags), channelCount(channelCount)
    {
    }

protected:
    int32_t GetChannelCount() const override { return channelCount; }

private:
    int32_t channelCount;
};

// The buses of one media type and direction, in the order the host numbers them. Built on the
// host's set-up thread; never touched by the audio path.
class BusList
{
public:
    BusList(MediaType mediaType, BusDirection direction) : mediaType(mediaType), direction(direction) {}

    MediaType GetMediaType() const { return mediaType; }
    BusDirection GetDirection() const { return direction; }
    int32_t GetCount() const { return static_cast<int32_t>(buses.size()); }
    // The bus at index, or null.
    Bus* Get(int32_t index) const;
    // The audio bus at index, or null (also for a list of event buses).
    AudioBus* GetAudio(int32_t index) const;
    void Add(std::unique_ptr<Bus> bus) { buses.push_back(std::move(bus)); }
    void Clear() { buses.clear(); }
    // Fills a host's bus record: media type and direction of the list, the rest from the bus.
    // Answers false when there is no such bus.
    bool GetInfo(int32_t index, BusInfo& info) const;

private:
    MediaType mediaType;
    BusDirection direction;
    std::vector<std::unique_ptr<Bus>> buses;
};

// The number of speakers (channels) of an arrangement.
int32_t CountSpeakers(SpeakerArrangement arrangement) noexcept;

} // namespace corvale::platform::vst3
