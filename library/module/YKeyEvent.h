#pragma once

#include "module/YEvent.h"

#include <cstdint>

namespace corvale
{

// The payload of a control's key shortcut event: the control that received the key, the key
// code, the modifiers (0x10 Ctrl, 0x20 Alt, 0x40 Shift; the three low bits carry mouse buttons
// and are cleared before matching), the key message's extra data and the kind of key message
// (1: a key-down seen first by the window, 0: a key-down the focused controls left unhandled).
struct YKeyEventPayload
{
    YEventQueue* queue = nullptr;
    YEventSubscriber* control = nullptr;
    int32_t keyCode = 0;
    uint8_t modifierFlags = 0;
    uint64_t extraData = 0;
    uint8_t kind = 0;
};

// What one subscription of a key event listens for: a key and kind, and modifiers that must all
// be held (atLeast) or be exactly the ones held.
struct YKeyEventFilter
{
    // The mouse buttons, which take no part in the comparison of a key press.
    static constexpr uint8_t kButtonFlags = 0x07;

    int32_t keyCode = 0;
    uint8_t flagMask = 0;
    bool atLeast = false;
    uint8_t kind = 0;

    static void PreparePayload(YKeyEventPayload& payload) noexcept
    {
        payload.modifierFlags = static_cast<uint8_t>(payload.modifierFlags & ~kButtonFlags);
    }

    // The test on the held modifiers as given (a release compares all 8 bits).
    bool Matches(int32_t key, uint8_t held, uint8_t keyKind) const noexcept
    {
        if (keyKind != kind || key != keyCode)
            return false;
        if (atLeast)
            return (held & flagMask) == flagMask;
        return held == flagMask;
    }
    bool Accepts(const YKeyEventPayload& payload) const noexcept
    {
        return Matches(payload.keyCode, static_cast<uint8_t>(payload.modifierFlags & ~kButtonFlags),
                       payload.kind);
    }
};

// The key shortcut event of a control: each subscription names the key combination and kind it
// listens for, and only the matching ones are called. Same threading as every YEvent.
class YKeyEvent : public YEvent<YKeyEventPayload, YKeyEventFilter>
{
public:
    // Queues the payload, with the mouse buttons cleared from its modifiers, only when a
    // subscription matches its kind, key and modifiers; answers whether it did. Delivery on the
    // queue's run calls every subscription matching the payload, oldest payload first.
    bool ExecuteLaterForKey(YEventQueue* queue, const YKeyEventPayload& payload)
    {
        YKeyEventPayload prepared = payload;
        YKeyEventFilter::PreparePayload(prepared);
        detail::YGlobalSectionHold hold;
        if (!AnyRecord([&prepared](const Record& record) { return record.filter.Accepts(prepared); }))
            return false;
        return YEvent::ExecuteLater(queue, prepared);
    }
    // A key event queues only what a subscription listens for.
    bool ExecuteLater(YEventQueue* queue, const YKeyEventPayload& payload)
    {
        return ExecuteLaterForKey(queue, payload);
    }

    // Whether the release of a key belongs to a subscription of the kind: the key and the held
    // modifiers compared on all 8 bits. Nothing is queued.
    bool MatchesKeyUp(int32_t keyCode, uint8_t modifierFlags, uint8_t kind) const
    {
        return AnyRecord([=](const Record& record)
                         { return record.filter.Matches(keyCode, modifierFlags, kind); });
    }
};

} // namespace corvale
