#pragma once

#include "module/YEvent.h"

#include <cstdint>

namespace corvale
{

// The payload of a control's key event: which key, the modifier flags (0x10 Ctrl, 0x20 Alt,
// 0x40 Shift; the three low bits carry mouse buttons and are ignored) and the kind of event
// (key down, key up).
struct YKeyEventPayload
{
    YEventQueue* queue = nullptr;
    int32_t keyCode = 0;
    uint8_t modifierFlags = 0;
    uint8_t kind = 0;
};

// What one subscription of a key event listens for: a key and kind, and modifiers that must all
// be held (mask test on) or be exactly the ones held (mask test off).
struct YKeyEventFilter
{
    // Modifier bits that never take part in the comparison.
    static constexpr uint8_t kIgnoredFlags = 0x07;

    int32_t keyCode = 0;
    uint8_t flagMask = 0;
    bool maskTest = false;
    uint8_t kind = 0;

    static void PreparePayload(YKeyEventPayload& payload) noexcept
    {
        payload.modifierFlags = static_cast<uint8_t>(payload.modifierFlags & ~kIgnoredFlags);
    }

    bool Accepts(const YKeyEventPayload& payload) const noexcept
    {
        if (payload.kind != kind || payload.keyCode != keyCode)
            return false;
        if (maskTest)
            return (payload.modifierFlags & flagMask) == flagMask;
        return payload.modifierFlags == flagMask;
    }
};

// The key event of a control: subscriptions name the key combination they listen for, and only
// the matching ones are called. Same threading as every YEvent.
class YKeyEvent : public YEvent<YKeyEventPayload, YKeyEventFilter>
{
public:
    // Queues the payload only when some subscription listens for its key; answers whether it did.
    bool ExecuteLater(YEventQueue* queue, const YKeyEventPayload& payload)
    {
        detail::YGlobalSectionHold hold;
        if (!HasSubscriberForKey(payload.keyCode))
            return false;
        return YEvent::ExecuteLater(queue, payload);
    }

    bool HasSubscriberForKey(int32_t keyCode) const
    {
        return AnyRecord([keyCode](const Record& record) { return record.filter.keyCode == keyCode; });
    }
};

} // namespace corvale
