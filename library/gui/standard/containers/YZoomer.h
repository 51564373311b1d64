#pragma once

#include "gui/controls/YButton.h"
#include "gui/controls/YControl.h"
#include "gui/standard/buttons/YBoundValue.h"

#include <cstdint>

namespace corvale
{

class YScrollBar;

// The payload of a zoomer's zoom-in and zoom-out requests.
struct YZoomerPayload
{
    YEventQueue* queue = nullptr;
    YControl* zoomer = nullptr;
    int64_t value = 0;
};

// Shows and edits the visible window (a position and a size in real numbers) of an enlargeable
// view inside its total range: a scroll bar ("ScrollBar") with up to four buttons beside it, to
// zoom to the default ("ZoomDefault"), out ("ZoomOut"), in ("ZoomIn") and to lock the zoom
// ("ZoomLock"). The position, the size and the lock are the zoomer's own or variables it shares
// with the view it drives. The scroll bar counts in 2^30 units over the range. GUI thread.
class YZoomer : public YControl
{
public:
    // The buttons of the constructor's bit set.
    enum : uint32_t
    {
        kZoomInButton = 1,
        kZoomOutButton = 2,
        kDefaultButton = 4,
        kLockButton = 8,
        kAllButtons = 15,
    };
    static constexpr int32_t kBarUnits = 1073741823; // 2^30 - 1
    static constexpr uint8_t kCustomZoom = 0x01;

    // orientation 1: a horizontal bar, anything else a vertical one. The window starts as the
    // whole range, the lock off.
    YZoomer(YControl* parent, const YString& name, int32_t orientation, double minimum, double maximum,
            uint32_t buttons, double minimumSize);
    ~YZoomer() override;

    // The "zoomer" element: range 0 .. 1, minimum size 0.1, the whole range shown; the element
    // gives the numbers and the zoomer builds its bar and all four buttons.
    static YControl* CreateFromDefinition(YControl* owner, const YXMLNode& element);

    // The control attributes, then "vertical" (absent: vertical), "mmin", "mmax", "minpagesize",
    // "pagesize" and "position"; builds the bar and the buttons when there are none yet.
    void LoadDefinition(const YXMLNode& definition) override;
    void BuildHelp(YXMLNode& help) override;
    // The control's state, then "mmin", "mmax", "pos" and "pagesize".
    bool SaveWindowState(YXMLNode& element) override;
    // Numbers that are missing or not finite keep the current ones.
    void LoadWindowState(YXMLNode& element) override;

    // Stores the range and the window and shows them.
    void SetView(double newMinimum, double newMaximum, double newPosition, double newSize, bool notify);
    // Normalises the window (the size within the minimum size .. the range, the window inside the
    // range) and shows it on the bar and the buttons; notify runs the change event and repaints
    // the linked control.
    void Update(bool notify);
    // About the window's centre; nothing while locked unless forced.
    void ZoomIn(bool notify, bool force);
    void ZoomOut(bool notify, bool force);
    // About a value of the range (with custom zoom only the request runs).
    void ZoomInAt(double value, bool notify, bool force);
    void ZoomOutAt(double value, bool notify, bool force);
    // Moves the bar by line steps (negative: forward).
    void Scroll(int32_t steps, bool notify);
    // Shares the lock with the referenced variable, or copies a start value into the lock in use,
    // or goes back to the own lock; the lock button's switched state follows the same lock.
    void BindLock(const YBoolReference& reference, bool notify);
    // Takes the position and the size over from bound values (the view's variables, given
    // values or the own storage again) and shows the window.
    void BindView(const YBoundValue<double>& newPosition, const YBoundValue<double>& newSize, bool notify);
    // Take the window's position or size from a bound value: a given value of its own is written
    // into the storage in use (updating only when it changed), an empty one goes back to the own
    // storage, a bound one re-points the zoomer to its variable; every re-pointing updates.
    void SetPosition(const YBoundValue<double>& value, bool notify);
    void SetSize(const YBoundValue<double>& value, bool notify);
    // Adds one button against the right (horizontal) or bottom edge, showing the standard icon;
    // with a switch value it is switchable over it.
    YButton* AddButton(bool horizontal, const YString& buttonName, int32_t icon,
                       void (YZoomer::*onClick)(const YButtonValuePayload&), bool* switchValue);

    double GetMinimum() const noexcept { return minimum; }
    double GetMaximum() const noexcept { return maximum; }
    double GetPosition() const noexcept { return position.Get(); }
    double GetSize() const noexcept { return pageSize.Get(); }
    bool IsLocked() const noexcept { return *lock; }
    YScrollBar* GetScrollBar() const noexcept { return scrollBar; }
    YButton* GetZoomInButton() const noexcept { return zoomInButton; }
    YButton* GetZoomOutButton() const noexcept { return zoomOutButton; }
    YButton* GetDefaultButton() const noexcept { return defaultButton; }
    YButton* GetLockButton() const noexcept { return lockButton; }

    double minimumSize = 0.0;
    double zoomFactor = 0.8;
    uint8_t zoomFlags = 0;
    // Repainted after every notified change.
    YControl* linkedControl = nullptr;
    // With custom zoom: asked for the new size (set it through the bound size).
    YEvent<YZoomerPayload> onZoomIn;
    YEvent<YZoomerPayload> onZoomOut;

private:
    // The definition creator's zoomer: no children yet.
    YZoomer(YControl* parent, const YString& name);

    void CreateChildren(bool horizontal, uint32_t buttons);
    double GetRange() const noexcept { return maximum - minimum; }
    void ZoomAboutCentre(bool in);
    void OnBarChanged(const YControlNotifyPayload& payload);
    void OnDefaultClick(const YButtonValuePayload& payload);
    void OnZoomInClick(const YButtonValuePayload& payload);
    void OnZoomOutClick(const YButtonValuePayload& payload);
    void OnLockClick(const YButtonValuePayload& payload);

    YScrollBar* scrollBar = nullptr;
    YButton* zoomInButton = nullptr;
    YButton* zoomOutButton = nullptr;
    YButton* defaultButton = nullptr;
    YButton* lockButton = nullptr;
    double minimum = 0.0;
    double maximum = 1.0;
    YBoundValue<double> position{0.0};
    YBoundValue<double> pageSize{1.0};
    bool ownLock = false;
    bool* lock = &ownLock;
};

} // namespace corvale
