/*
 * Turns the touch and pen contacts of a window into mouse-like events for its controls. A contact
 * first gets a slot in the window's record, which ties its pointer to the control it went down on;
 * its moves and its release then go to that control, wherever the finger is. A press is also
 * compared with the one before it, so that a pair can become a double click or a right press. The
 * record carries this state from call to call.
 */
#include "gui/windows/YTouchInput.h"

#include "core/YErrorReporting.h"
#include "gui/windows/YNativeWindowSystem.h"

#include <cmath>
#include <cstdlib>

namespace corvale
{

namespace
{

// The times are inclusive and the distances exclusive; at a scale of 2 the distances grow to 32
// and 300 pixels.
constexpr uint32_t kTouchDoubleTapMilliseconds = 399;
constexpr uint32_t kTouchTwoFingerMilliseconds = 199;
constexpr double kTouchDoubleTapDistance = 16.0;
constexpr double kTouchTwoFingerDistance = 150.0;

// The slot of the pointer, taking a free one for a new pointer; a full table starts afresh.
int32_t TouchSlotOf(YNativeWindow& record, int64_t pointer)
{
    // The whole table is searched for a known pointer before a free slot is taken: with slots {-1,
    // 7} pointer 7 keeps slot 1, though slot 0 is free.
    for (int32_t i = 0; i < YNativeWindow::kTouchSlots; ++i)
    {
        if (record.touchPointers[i] == pointer)
            return i;
    }
    for (int32_t i = 0; i < YNativeWindow::kTouchSlots; ++i)
    {
        if (record.touchPointers[i] == -1)
        {
            record.touchPointers[i] = pointer;
            return i;
        }
    }
    for (int32_t i = 0; i < YNativeWindow::kTouchSlots; ++i)
    {
        record.touchPointers[i] = -1;
        record.touchControls[i] = nullptr;
    }
    record.touchPointers[0] = pointer;
    return 0;
}

// The button index (0 to 2) of the contact: the first button flag that is set, else the first.
int32_t TouchButtonOf(uint32_t buttons)
{
    if ((buttons & YTouchRecord::kFirstButton) != 0)
        return 0;
    if ((buttons & YTouchRecord::kSecondButton) != 0)
        return 1;
    if ((buttons & YTouchRecord::kThirdButton) != 0)
        return 2;
    return 0;
}

int32_t TouchHandleDown(YNativeWindow& record, YWindowClient* window, int32_t slot, bool single, int32_t button,
                        YControlEvent& event, uint32_t now, YTouchTarget& target)
{
    YWindowClient* control = target.FindTouchControl(window, event.position);
    record.touchControls[slot] = control;
    record.twoFingerPress = false;
    const uint32_t elapsed = uint32_t(std::abs(int64_t(now) - int64_t(record.lastTouchMilliseconds)));
    const double dx = double(event.position.x) - double(record.lastTouchPosition.x);
    const double dy = double(event.position.y) - double(record.lastTouchPosition.y);
    const double distance = std::sqrt(dx * dx + dy * dy);
    int32_t previous = -1;
    // Finds the slot of the previous press's pointer while that finger is still down; -1 means it
    // was lifted, since an up frees its slot. This tells a double tap from a second finger.
    for (int32_t i = 0; i < YNativeWindow::kTouchSlots && record.lastTouchPointer != -1; ++i)
    {
        if (i != slot && record.touchPointers[i] == record.lastTouchPointer)
            previous = i;
    }
    const double scale = target.GetTouchDistanceScale(window);
    // Zero stands for no press to pair with; a recognised gesture sets it, so a third tap starts a
    // new pair.
    const bool recent = record.lastTouchMilliseconds != 0;
    if (recent && elapsed <= kTouchDoubleTapMilliseconds && distance < kTouchDoubleTapDistance * scale &&
        previous < 0)
    {
        event.kind = YControlEvent::kLeftDoubleClick + button;
        record.lastTouchMilliseconds = 0;
        const int32_t result = target.SendTouchEvent(control, event, single);
        if (result != 0)
            return result;
        // A result of 0 means the double click was not handled, so the tap is sent again as a
        // plain press.
        event.kind = YControlEvent::kLeftDown + button;
        return target.SendTouchEvent(control, event, single);
    }
    if (recent && elapsed <= kTouchTwoFingerMilliseconds && distance < kTouchTwoFingerDistance * scale &&
        previous >= 0)
    {
        // The left press is ended before the right one begins. The second finger's slot then loses
        // its control, so its own moves and lift send nothing; the first finger's lift sends the
        // right release, through twoFingerPress.
        event.position = record.lastTouchPosition;
        event.kind = YControlEvent::kLeftUp;
        target.SendTouchEvent(control, event, false);
        record.touchControls[slot] = nullptr;
        record.twoFingerPress = true;
        event.kind = YControlEvent::kRightDown;
        target.SendTouchEvent(control, event, false);
        record.lastTouchMilliseconds = 0;
        return 1;
    }
    record.lastTouchPointer = record.touchPointers[slot];
    record.lastTouchPosition = event.position;
    record.lastTouchMilliseconds = now;
    event.kind = YControlEvent::kLeftDown + button;
    return target.SendTouchEvent(control, event, single);
}

} // namespace

int32_t HandleTouchRecord(YNativeWindow& record, YWindowClient* window, const YTouchRecord& touch, YTouchTarget& target)
{
    if (target.IsTouchSuppressed())
        return 0;
    // Hovering is dropped, yet an up passes even without contact, since it must still free its
    // slot.
    if (touch.kind != YTouchRecord::Kind::Up && !touch.inContact)
        return 0;
    const int32_t slot = TouchSlotOf(record, touch.pointer);
    int32_t occupied = 0;
    // This contact's own slot is counted too, so a lone finger gives 1 even on its up.
    for (const int64_t pointer : record.touchPointers)
        occupied += pointer != -1 ? 1 : 0;
    const bool single = occupied <= 1;
    const int32_t button = TouchButtonOf(touch.buttons);

    // Each event is addressed to the client it is sent to (YTouchTarget::SendTouchEvent).
    YControlEvent event;
    event.position = touch.position;
    event.modifiers = target.GetTouchKeyState();
    event.touch = slot + 1;

    if (touch.kind == YTouchRecord::Kind::Down && single)
        target.WarpToTouch(window, touch.position);
    const char* name = touch.kind == YTouchRecord::Kind::Down     ? "Touch down"
                       : touch.kind == YTouchRecord::Kind::Update ? "Touch move"
                                                                  : "Touch up";
    target.SetTouchWarping(false);
    // The returns inside leave the lambda only, so warping is switched on again below.
    const int32_t result = GuardedCall(name, int32_t(0), [&]() -> int32_t {
        switch (touch.kind)
        {
        case YTouchRecord::Kind::Down:
            return TouchHandleDown(record, window, slot, single, button, event, touch.milliseconds, target);
        case YTouchRecord::Kind::Update:
            if (YWindowClient* control = record.touchControls[slot])
            {
                event.kind = YControlEvent::kMouseMove;
                return target.SendTouchEvent(control, event, single);
            }
            return 0;
        case YTouchRecord::Kind::Up:
            // Slot and control are cleared before the event is sent, so whatever its handler sets
            // off finds the contact gone.
            record.touchPointers[slot] = -1;
            if (YWindowClient* control = record.touchControls[slot])
            {
                event.kind = record.twoFingerPress ? YControlEvent::kRightUp : YControlEvent::kLeftUp + button;
                record.touchControls[slot] = nullptr;
                return target.SendTouchEvent(control, event, single);
            }
            return 0;
        }
        return 0;
    });
    target.SetTouchWarping(true);
    return result;
}

} // namespace corvale
