#pragma once

#include <cstdint>
#include <new>

namespace corvale
{

class YAudioPlugin;

// The memory a plug-in builds for one voice in storage its caller provides (CreateVoiceRecord):
// everything the plug-in needs to process that voice apart from its other voices. This base is
// also the default sub-record of a processor whose plug-in keeps no voice data of its own.
class YVoiceRecord
{
public:
    YVoiceRecord() = default;
    YVoiceRecord(const YVoiceRecord&) = delete;
    YVoiceRecord& operator=(const YVoiceRecord&) = delete;

    // Destroys the record in place; frees its memory only when asked (a record made with new).
    virtual void Destroy(bool freeMemory) noexcept
    {
        if (freeMemory)
            delete this;
        else
            this->~YVoiceRecord();
    }
    // A refresh of the voice's data; nothing here.
    virtual void Refresh() {}

    intptr_t reserved[2] = {0, 0};
    // The plug-in whose record this is.
    YAudioPlugin* owner = nullptr;
    // Set while the plug-in plays the voice (StartVoice accepted it); the voice operations test it.
    uint8_t active = 0;

protected:
    virtual ~YVoiceRecord() = default;
};

// A voice record made of one sub-record per processor of a processor host, laid out in one block:
// this header, a table of 32-bit offsets (one per processor, each the distance in bytes from the
// start of the table to that processor's sub-record) and the sub-records. It is stamped with the
// host's layout generation when built; a record whose stamp differs from the host's current
// generation is stale and is never handed to processors.
class YCompositeVoiceRecord : public YVoiceRecord
{
public:
    // Destroys every sub-record in place, in table order.
    void Destroy(bool freeMemory) noexcept override
    {
        for (int32_t i = 0; i < count; ++i)
            GetSubRecord(i)->Destroy(false);
        YVoiceRecord::Destroy(freeMemory);
    }
    void Refresh() override
    {
        for (int32_t i = 0; i < count; ++i)
            GetSubRecord(i)->Refresh();
    }

    YVoiceRecord* GetSubRecord(int32_t index) const noexcept
    {
        return std::launder(reinterpret_cast<YVoiceRecord*>(reinterpret_cast<char*>(offsets) + offsets[index]));
    }

    int32_t generation = 0;
    int32_t count = 0;
    int32_t* offsets = nullptr;
};

} // namespace corvale
