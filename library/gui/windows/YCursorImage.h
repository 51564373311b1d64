#pragma once

#include "gui/YBitmap.h"

#include <cstdint>
#include <memory>

namespace corvale
{

// A cursor picture as the window services take it; the style's cursor records are the ones there
// are.
class YCursorImage
{
public:
    virtual ~YCursorImage();
};

// One standard cursor of a style: its picture (decoded on first use), hot spot, the alpha below
// which the native cursor is transparent, and eight property slots {key, kind, value} probed
// from the key modulo 8. The style makes and fills it; the window service reads it to make the
// native cursor. GUI thread.
class YStyleCursor : public YCursorImage
{
public:
    static constexpr int32_t kSlots = 8;
    static constexpr int32_t kEmptyKey = -1;
    // The property that names the cursor's index ("Scri").
    static constexpr int32_t kIndexKey = int32_t('S') | int32_t('c') << 8 | int32_t('r') << 16 | int32_t('i') << 24;

    struct Slot
    {
        int32_t key = kEmptyKey;
        int32_t kind = 0;
        int64_t value = 0;
    };

    ~YStyleCursor() override;
    // Empties the slots and deletes the image.
    void Clear() noexcept;
    // Stores a value under the key (replacing one there); false when the table is full.
    bool SetProperty(int32_t key, int32_t kind, int64_t value) noexcept;
    // The slot of the key, or null.
    const Slot* FindProperty(int32_t key) const noexcept;

    std::unique_ptr<YBitmap> image;
    int16_t hotSpotX = 0;
    int16_t hotSpotY = 0;
    uint8_t maskAlphaThreshold = 0;
    Slot slots[kSlots];
};

} // namespace corvale
