#include "gui/windows/YCursorImage.h"

namespace corvale
{

YCursorImage::~YCursorImage() = default;
YStyleCursor::~YStyleCursor() = default;

void YStyleCursor::Clear() noexcept
{
    for (Slot& slot : slots)
        slot = Slot{};
    image.reset();
}

bool YStyleCursor::SetProperty(int32_t key, int32_t kind, int64_t value) noexcept
{
    if (key == kEmptyKey)
        return false;
    const int32_t home = int32_t(uint32_t(key) % uint32_t(kSlots));
    int32_t freeSlot = -1;
    for (int32_t i = 0; i < kSlots; ++i)
    {
        Slot& slot = slots[(home + i) % kSlots];
        if (slot.key == key)
        {
            slot.kind = kind;
            slot.value = value;
            return true;
        }
        if (slot.key == kEmptyKey && freeSlot < 0)
            freeSlot = (home + i) % kSlots;
    }
    if (freeSlot < 0)
        return false;
    slots[freeSlot] = Slot{key, kind, value};
    return true;
}

const YStyleCursor::Slot* YStyleCursor::FindProperty(int32_t key) const noexcept
{
    if (key == kEmptyKey)
        return nullptr;
    const int32_t home = int32_t(uint32_t(key) % uint32_t(kSlots));
    for (int32_t i = 0; i < kSlots; ++i)
    {
        const Slot& slot = slots[(home + i) % kSlots];
        if (slot.key == key)
            return &slot;
    }
    return nullptr;
}

} // namespace corvale
