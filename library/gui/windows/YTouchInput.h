#pragma once

#include "gui/YBitmap.h"
#include "gui/windows/YControlEvent.h"

#include <cstdint>

namespace corvale
{

class YNativeWindow;
class YWindowClient;

// One touch or pen contact message of a window, as the window service reads it from the system.
struct YTouchRecord
{
    enum class Kind
    {
        Down,
        Update,
        Up,
    };
    static constexpr uint32_t kFirstButton = 0x1;
    static constexpr uint32_t kSecondButton = 0x2;
    static constexpr uint32_t kThirdButton = 0x4;

    Kind kind = Kind::Down;
    int64_t pointer = 0;
    // A pen hovering above the screen is not in contact.
    bool inContact = true;
    uint32_t buttons = 0;
    // Client coordinates of the window.
    YPoint position;
    uint32_t milliseconds = 0;
};

// What the touch handler asks of the window service and the control base.
class YTouchTarget
{
public:
    virtual ~YTouchTarget() = default;
    // The innermost control under the point, the window itself when no child is there.
    virtual YWindowClient* FindTouchControl(YWindowClient* window, YPoint point) = 0;
    // Sends the event straight to the control, addressed to it; forward: an unhandled event goes
    // on to the window's dispatcher.
    virtual int32_t SendTouchEvent(YWindowClient* control, YControlEvent& event, bool forward) = 0;
    virtual uint8_t GetTouchKeyState() = 0;
    // The window style's scale of the gesture distances.
    virtual double GetTouchDistanceScale(YWindowClient* window) = 0;
    virtual void WarpToTouch(YWindowClient* window, YPoint point) = 0;
    // Whether the click-suppression interval swallows the message (and closes it when over).
    virtual bool IsTouchSuppressed() = 0;
    // The service's pointer-warping switch, off while a contact is handled.
    virtual void SetTouchWarping(bool allowed) = 0;
};

// Up to 15 contacts per window become mouse-like events for the control under each finger; a
// double tap (within 399 ms and 16 scaled pixels, the first finger lifted) becomes a double click
// and a second finger beside a first one still down (within 199 ms and 150 scaled pixels) a right
// click at the first finger's point. The state lives in the window's record.
int32_t HandleTouchRecord(YNativeWindow& record, YWindowClient* window, const YTouchRecord& touch, YTouchTarget& target);

} // namespace corvale
