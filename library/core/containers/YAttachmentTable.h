#pragma once

#include "core/containers/YAttachedObject.h"

#include <cstdint>

namespace corvale
{

// A small keyed table of data that code hangs on an object (a raster, a control, a cursor image):
// N slots of {key, kind, value}, key -1 marking a free slot. A key's home slot is the exclusive-or
// of its four bytes modulo N; an entry takes the first free slot from there upward with
// wrap-around, and a lookup searches in the same order, at most all N slots. Owned objects
// (kObject) are deleted with their entry. Same thread as the holder; nothing here throws.
template <int32_t N>
class YAttachmentTable
{
    static_assert(N > 0, "An attachment table needs at least one slot.");

public:
    enum : int32_t
    {
        kNothing = 0,
        kValue = 1,
        kObject = 2, // owned YAttachedObject, deleted with the entry
    };
    static constexpr int32_t kSlots = N;
    static constexpr int32_t kFreeKey = -1;

    YAttachmentTable() noexcept = default;
    YAttachmentTable(const YAttachmentTable&) = delete;
    YAttachmentTable& operator=(const YAttachmentTable&) = delete;
    ~YAttachmentTable() { RemoveAll(); }

    static int32_t HomeSlot(int32_t key) noexcept
    {
        const auto k = static_cast<uint32_t>(key);
        const uint32_t folded = (k ^ (k >> 8) ^ (k >> 16) ^ (k >> 24)) & 0xFF;
        return static_cast<int32_t>(folded % static_cast<uint32_t>(N));
    }

    // An existing entry of the same key is replaced (an owned object in it is deleted). Both
    // answer false, changing nothing, when the key is -1 or every slot is taken by another key;
    // AttachObject then leaves the object with the caller.
    bool AttachValue(int32_t key, int64_t value) noexcept
    {
        const int32_t slot = Claim(key);
        if (slot < 0)
            return false;
        slots[slot].kind = kValue;
        slots[slot].value = value;
        return true;
    }
    bool AttachObject(int32_t key, YAttachedObject* object) noexcept
    {
        const int32_t slot = Claim(key);
        if (slot < 0)
            return false;
        slots[slot].kind = kObject;
        slots[slot].object = object;
        return true;
    }

    // The kind of the key's entry, kNothing when there is none.
    int32_t GetKind(int32_t key) const noexcept
    {
        const int32_t slot = Find(key);
        return slot < 0 ? kNothing : slots[slot].kind;
    }
    // The value of a kValue entry, fallback otherwise.
    int64_t GetValue(int32_t key, int64_t fallback = 0) const noexcept
    {
        const int32_t slot = Find(key);
        return slot >= 0 && slots[slot].kind == kValue ? slots[slot].value : fallback;
    }
    // The object of a kObject entry, null otherwise (the table keeps ownership).
    YAttachedObject* GetObject(int32_t key) const noexcept
    {
        const int32_t slot = Find(key);
        return slot >= 0 && slots[slot].kind == kObject ? slots[slot].object : nullptr;
    }
    bool Contains(int32_t key) const noexcept { return Find(key) >= 0; }
    // True when a new key would find no free slot.
    bool IsFull() const noexcept
    {
        for (const Slot& slot : slots)
            if (slot.key == kFreeKey)
                return false;
        return true;
    }
    int32_t GetSlotKey(int32_t slot) const noexcept { return slots[slot].key; }

    // Frees the key's slot (deleting an owned object); false when the key has no entry.
    bool Remove(int32_t key) noexcept
    {
        const int32_t slot = Find(key);
        if (slot < 0)
            return false;
        Free(slots[slot]);
        return true;
    }
    void RemoveAll() noexcept
    {
        for (Slot& slot : slots)
            if (slot.key != kFreeKey)
                Free(slot);
    }

    // The slot that holds the key, -1 when none does.
    int32_t Find(int32_t key) const noexcept
    {
        if (key == kFreeKey)
            return -1;
        const int32_t home = HomeSlot(key);
        for (int32_t i = 0; i < N; ++i)
        {
            const int32_t slot = (home + i) % N;
            if (slots[slot].key == key)
                return slot;
        }
        return -1;
    }

private:
    struct Slot
    {
        int32_t key = kFreeKey;
        int32_t kind = kNothing;
        union
        {
            int64_t value = 0;
            YAttachedObject* object;
        };
    };

    // The key's own slot emptied for reuse, or the first free slot from its home slot on; -1
    // when the key is -1 or the table is full.
    int32_t Claim(int32_t key) noexcept
    {
        if (key == kFreeKey)
            return -1;
        const int32_t existing = Find(key);
        if (existing >= 0)
        {
            Free(slots[existing]);
            slots[existing].key = key;
            return existing;
        }
        const int32_t home = HomeSlot(key);
        for (int32_t i = 0; i < N; ++i)
        {
            const int32_t slot = (home + i) % N;
            if (slots[slot].key == kFreeKey)
            {
                slots[slot].key = key;
                return slot;
            }
        }
        return -1;
    }

    static void Free(Slot& slot) noexcept
    {
        YAttachedObject* owned = slot.kind == kObject ? slot.object : nullptr;
        slot.key = kFreeKey;
        slot.kind = kNothing;
        slot.value = 0;
        delete owned;
    }

    Slot slots[N];
};

} // namespace corvale
