#pragma once

#include "plugin/properties/YProperty.h"

#include <cstdint>
#include <memory>

namespace corvale
{

// Eight tagged slots for objects that other subsystems hang on a parameter or a plug-in (a
// modulation link, a controller's entry). An owned object is deleted when its slot is cleared or
// the slots are destroyed. The slots are made with the first object set: most holders never get
// one. Same thread as the holder.
class YAttachmentSlots
{
public:
    static constexpr int32_t kSlotCount = 8;

    YAttachmentSlots() = default;
    YAttachmentSlots(const YAttachmentSlots&) = delete;
    YAttachmentSlots& operator=(const YAttachmentSlots&) = delete;
    ~YAttachmentSlots()
    {
        if (slots == nullptr)
            return;
        for (int32_t slot = 0; slot < kSlotCount; ++slot)
            Clear(slot);
    }

    // Replaces the slot's content (a slot outside the eight is ignored).
    void Set(int32_t slot, int32_t tag, YAttachedObject* object, bool owned)
    {
        if (slot < 0 || slot >= kSlotCount)
            return;
        Clear(slot);
        if (slots == nullptr)
            slots = std::make_unique<Slot[]>(kSlotCount);
        slots[slot] = {tag, owned ? kOwnedKind : 0u, object};
    }
    // Empties the slot: tag -1, no object; an owned object is deleted.
    void Clear(int32_t slot)
    {
        if (slot < 0 || slot >= kSlotCount || slots == nullptr)
            return;
        Slot& entry = slots[slot];
        if (entry.storageKind == kOwnedKind)
            delete entry.object;
        entry = Slot();
    }
    int32_t GetTag(int32_t slot) const noexcept { return slots != nullptr ? slots[slot].tag : -1; }
    YAttachedObject* Get(int32_t slot) const noexcept { return slots != nullptr ? slots[slot].object : nullptr; }

private:
    static constexpr uint32_t kOwnedKind = 2;

    struct Slot
    {
        int32_t tag = -1;
        uint32_t storageKind = 0;
        YAttachedObject* object = nullptr;
    };
    std::unique_ptr<Slot[]> slots;
};

} // namespace corvale
