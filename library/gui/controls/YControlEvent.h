#pragma once

#include "gui/YBitmap.h"
#include "module/YEvent.h"

#include <cstdint>

namespace corvale
{

class YControl;

// The record that carries input and notifications to controls. Positions are in the client
// coordinates of the top-level window the event is addressed to (for keys: where the pointer
// was when the key was pressed).
struct YControlEvent
{
    // The kinds.
    static constexpr int32_t kLeftDown = 0;
    static constexpr int32_t kRightDown = 1;
    static constexpr int32_t kMiddleDown = 2;
    static constexpr int32_t kLeftUp = 3;
    static constexpr int32_t kRightUp = 4;
    static constexpr int32_t kMiddleUp = 5;
    static constexpr int32_t kLeftDoubleClick = 6;
    static constexpr int32_t kRightDoubleClick = 7;
    static constexpr int32_t kMiddleDoubleClick = 8;
    static constexpr int32_t kMouseMove = 9;
    static constexpr int32_t kWheel = 10;
    static constexpr int32_t kMouseEnter = 11;
    static constexpr int32_t kMouseLeave = 12;
    static constexpr int32_t kKeyDown = 13;
    static constexpr int32_t kKeyUp = 14;
    static constexpr int32_t kCharacter = 15;
    static constexpr int32_t kFocusGained = 16;
    static constexpr int32_t kFocusLost = 17;
    static constexpr int32_t kWindowFocus = 18;
    static constexpr int32_t kHidden = 19;
    static constexpr int32_t kWindowNotification = 21;
    // A pre-dispatch subscriber sets the kind to this to stop the dispatch.
    static constexpr int32_t kStopped = -1;

    // Modifier bits.
    static constexpr uint8_t kLeftButton = 0x01;
    static constexpr uint8_t kMiddleButton = 0x02;
    static constexpr uint8_t kRightButton = 0x04;
    static constexpr uint8_t kButtons = 0x07;
    static constexpr uint8_t kControlKey = 0x10;
    static constexpr uint8_t kAltKey = 0x20;
    static constexpr uint8_t kShiftKey = 0x40;

    YControl* target = nullptr;
    int32_t kind = 0;
    YPoint position;
    uint8_t modifiers = 0;
    int32_t key = 0;
    uint16_t character = 0;
    int32_t wheel = 0;
    // 1-based touch contact; 0 for the mouse.
    int32_t touch = 0;
    // Kind 18: non-zero when the window gained the system focus; kind 21: the sending window.
    uint64_t sender = 0;
    // Kind 18: the other window of the focus change; kind 21: the code (1 chosen, 2 cancelled).
    uint64_t other = 0;

    bool IsMouse() const noexcept { return kind >= kLeftDown && kind <= kMouseLeave; }
    bool IsKey() const noexcept { return kind >= kKeyDown && kind <= kCharacter; }
};

// The virtual key codes of key events that controls handle themselves.
namespace virtual_keys
{
inline constexpr int32_t kEnter = 0x0D;
inline constexpr int32_t kEscape = 0x1B;
inline constexpr int32_t kPageUp = 0x21;
inline constexpr int32_t kPageDown = 0x22;
inline constexpr int32_t kEnd = 0x23;
inline constexpr int32_t kHome = 0x24;
inline constexpr int32_t kLeft = 0x25;
inline constexpr int32_t kUp = 0x26;
inline constexpr int32_t kRight = 0x27;
inline constexpr int32_t kDown = 0x28;
inline constexpr int32_t kDelete = 0x2E;
inline constexpr int32_t kA = 0x41;
} // namespace virtual_keys

// The payload of a control's shortcut event.
struct YControlShortcutPayload
{
    YEventQueue* queue = nullptr;
    YControl* control = nullptr;
    int32_t key = 0;
    uint8_t modifiers = 0;
    YPoint position;
    uint8_t phase = 0;
};

// What one shortcut subscription listens for: the key, the modifiers (exactly these, or with
// atLeast every one of them held) and the phase (1: before the focus control handles the key,
// 0: after it declined).
struct YControlShortcut
{
    int32_t key = 0;
    uint8_t modifiers = 0;
    uint8_t atLeast = 0;
    uint8_t phase = 0;

    static void PreparePayload(YControlShortcutPayload&) noexcept {}

    // maskButtons: the mouse-button bits of the held modifiers take no part (key presses).
    bool Matches(int32_t keyCode, uint8_t held, uint8_t keyPhase, bool maskButtons) const noexcept
    {
        if (keyCode != key || keyPhase != phase)
            return false;
        if (atLeast != 0)
            return (held & modifiers) == modifiers;
        const uint8_t compared = maskButtons ? uint8_t(held & ~YControlEvent::kButtons) : held;
        return compared == modifiers;
    }
    bool Accepts(const YControlShortcutPayload& payload) const noexcept
    {
        return Matches(payload.key, payload.modifiers, payload.phase, true);
    }
};

// The shortcut event of a control: each subscription carries its key combination and phase, and
// only the matching ones are called.
class YControlShortcutEvent : public YEvent<YControlShortcutPayload, YControlShortcut>
{
public:
    // Whether a subscription matches the key in the phase.
    bool Matches(int32_t key, uint8_t modifiers, uint8_t phase, bool maskButtons) const
    {
        return AnyRecord([&](const Record& record) { return record.filter.Matches(key, modifiers, phase, maskButtons); });
    }
    // Queues the payload when a subscription matches it; answers whether one did.
    bool ExecuteLaterForKey(YEventQueue* queue, const YControlShortcutPayload& payload)
    {
        if (!Matches(payload.key, payload.modifiers, payload.phase, true))
            return false;
        ExecuteLater(queue, payload);
        return true;
    }
};

} // namespace corvale
