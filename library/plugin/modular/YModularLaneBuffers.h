#pragma once

#include "dsp/signals/YSignalBlockArrays.h"

#include <cstdint>
#include <vector>

namespace corvale
{

// The lane buffers of the modular host: lanes x stride slots in lane order (slot lane x S +
// channel), each a pair of buffers (halves 0 and 1) so that the processors of one row can read a
// lane while others of the row write it. Only the first channels of each lane own buffers. Sized
// on the set-up path; the audio thread only reads the pointers.
class YModularLaneBuffers
{
public:
    // Gives the first ownedSlots slots of every lane both halves of at least length samples (the
    // storage never shrinks, new samples are silent); the other slots of a lane lose theirs.
    void Resize(int32_t lanes, int32_t ownedSlots, int32_t stride, int32_t length);
    // Drops every buffer.
    void Clear() noexcept;
    // Reads the first samples samples of every buffer and changes nothing, for the first block
    // after a set-up to find them cached (see YAudioPlugin::TouchProcessingState). Set-up path.
    void Touch(int32_t samples) const noexcept;

    int32_t GetSlotCount() const noexcept { return int32_t(slots.size()); }
    int32_t GetLength() const noexcept { return length; }
    // The buffer of a slot's half; null for a slot without buffers or outside the store.
    float* GetBuffer(int32_t slot, int32_t half) noexcept
    {
        if (slot < 0 || slot >= int32_t(slots.size()) || half < 0 || half > 1)
            return nullptr;
        YFloatArray& buffer = slots[size_t(slot)].halves[half];
        return buffer.IsEmpty() ? nullptr : buffer.Data();
    }

private:
    struct Slot
    {
        YFloatArray halves[2];
    };
    std::vector<Slot> slots;
    int32_t length = 0;
};

} // namespace corvale
