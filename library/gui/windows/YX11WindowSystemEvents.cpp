// The X11 window service's loops and events: the message pump, the modal and main loops, and the X
// events of its windows turned into the control base's input records (buttons, keys, the wheel,
// focus changes, exposures, configures, closes, drops and touch contacts).

#include "gui/windows/YX11WindowSystem.h"

#include "core/YErrorReporting.h"
#include "core/YException.h"
#include "core/threads/YScopedLock.h"
#include "gui/opengl/YGPUSettings.h"
#include "gui/windows/YControlEvent.h"
#include "gui/windows/YWindowClient.h"
#include "gui/windows/YWindows.h"
#include "module/YGuiTimer.h"
#include "module/YSharedResources.h"
#include "platform/x11/XWindowControl.h"

#include <algorithm>

namespace corvale
{

namespace
{

namespace p = platform;

} // namespace

int32_t YX11WindowSystem::WaitTimeout() noexcept { return GetMillisecondsToNextGuiTimer(); }

int32_t YX11WindowSystem::DispatchOneMessage()
{
    if (p::RunOnePostedTask())
        return 1;
    p::WindowEvent event;
    if (p::PollWindowEvent(event))
    {
        HandleWindowEvent(event);
        return event.kind == p::WindowEventKind::Exposed ? 2 : 1;
    }
    if (GetMillisecondsToNextGuiTimer() == 0)
    {
        RunGuiTick();
        return 2;
    }
    // Paints come when no input waits: the queue is empty here.
    for (YX11NativeWindow* record : records)
    {
        if (record->HasInvalidArea())
        {
            PaintWindow(*record);
            return 2;
        }
    }
    return 0;
}

void YX11WindowSystem::QueueFollowUpFrames() noexcept
{
    for (YX11NativeWindow* record : records)
    {
        if (record->followUpFrame)
            record->Invalidate(0, 0, 0x7fff, 0x7fff);
        record->followUpFrame = false;
    }
}

void YX11WindowSystem::ProcessPendingMessages(int32_t count)
{
    lastPumpCount = 0;
    if (GetPendingMessagesGate().load() == 0)
        return;
    YMessageLoopGuard guard(*this, YMessageLoopGuard::Mode::Enter);
    // The frames owed since the last pass; what this pass paints first owes its own to the next.
    QueueFollowUpFrames();
    const int32_t limit = count > 0 ? std::min(count, kPumpLimit) : kPumpLimit;
    int32_t run = 0;
    while (lastPumpCount < limit)
    {
        const int32_t kind = DispatchOneMessage();
        if (kind == 0)
            break;
        ++lastPumpCount;
        if (kind != 2)
        {
            run = 0;
            continue;
        }
        if (++run >= kPaintAndTimerRun)
            break;
    }
}

int32_t YX11WindowSystem::RunModalLoop(YWindowClient* control)
{
    while (control->GetModalResult() == 0 && !quitRequested)
    {
        // No host pass comes while a loop of ours runs: owed frames follow at once.
        QueueFollowUpFrames();
        const int32_t woken = wokenModals.IndexOf(control);
        if (woken >= 0)
        {
            wokenModals.RemoveAt(woken);
            break;
        }
        if (DispatchOneMessage() == 0)
            p::WaitForGuiWork(std::max(WaitTimeout(), -1));
    }
    return control->GetModalResult();
}

void YX11WindowSystem::EndModalLoop(YWindowClient* control, int32_t result)
{
    if (control == nullptr || control->GetModalResult() != 0)
        return;
    control->SetModalResult(result);
    // The loop sees the result once it wakes. On the GUI thread it runs the loop's own work and
    // sees the result when that returns: a wake would stay behind in the queue.
    if (Record(control) != nullptr && !p::IsGuiThread())
        p::PostToGuiThread([] {});
}

void YX11WindowSystem::RunMessageLoop()
{
    YMessageLoopGuard guard(*this, YMessageLoopGuard::Mode::Enter);
    while (!quitRequested)
    {
        QueueFollowUpFrames();
        if (DispatchOneMessage() == 0)
            p::WaitForGuiWork(WaitTimeout());
    }
    quitRequested = false;
}

void YX11WindowSystem::Quit()
{
    p::PostToGuiThread([this] { quitRequested = true; });
}

// --- Input ---------------------------------------------------------------------------------------

int32_t YX11WindowSystem::DispatchInput(YWindowClient* window, YControlEvent& input)
{
    if (window == nullptr)
        return 0;
    const bool mouse = input.kind >= YControlEvent::kLeftDown && input.kind <= YControlEvent::kWheel;
    if (mouse)
    {
        if (!window->AcceptsInputUnderModal())
        {
            window->UpdateMouseCursor();
            return 0;
        }
        // A window without the focus takes presses (and anything on a popup) after coming to
        // the front; moves, releases and the wheel only update its cursor.
        const YWindowKind kind = window->GetWindowKind();
        const bool hosted = kind.hosted;
        if (!kind.hasSystemFocus &&
            (GetGPUSettings().enablePluginKeyboardInput.load() || !hosted))
        {
            const bool press = input.kind <= YControlEvent::kMiddleDown ||
                               (input.kind >= YControlEvent::kLeftDoubleClick &&
                                input.kind <= YControlEvent::kMiddleDoubleClick);
            if (!press && !kind.shownAsPopup)
            {
                window->UpdateMouseCursor();
                return 0;
            }
            window->BringToFront();
        }
    }
    return window->DispatchEvent(input);
}

bool YX11WindowSystem::DeliverDroppedFiles(YWindowClient* window, const YStringArray& paths, YPoint point)
{
    return window->AcceptDroppedFilesAt(paths, point);
}

bool YX11WindowSystem::IsInsideClickSuppression() noexcept
{
    YWindows* hub = GetOwner();
    if (hub == nullptr || hub->GetClickSuppressionEnd() == 0)
        return false;
    const uint32_t now = X11Milliseconds();
    if (int32_t(now - hub->GetClickSuppressionEnd()) < 0 && int32_t(now - hub->GetClickSuppressionStart()) >= 0)
        return true;
    hub->SetClickSuppression(hub->GetClickSuppressionStart(), 0);
    return false;
}

int32_t YX11WindowSystem::DispatchMouse(YX11NativeWindow& record, int32_t type, int32_t x, int32_t y,
                                        uint8_t modifiers, int32_t value)
{
    if (!IsMouseInputEnabled())
        return 0;
    // The suppression swallows presses; a release still reaches the control that took its
    // press (the press that closed a popup), or that control would keep the capture.
    const bool release = type >= YControlEvent::kLeftUp && type <= YControlEvent::kMiddleUp;
    if (type != YControlEvent::kMouseMove && !release && IsInsideClickSuppression())
        return 1;
    YControlEvent input;
    record.control->AddressEvent(input);
    input.kind = type;
    input.position = YPoint{x, y};
    input.modifiers = modifiers;
    input.wheel = value;
    return DispatchInput(record.control, input);
}

void YX11WindowSystem::HandleButton(YX11NativeWindow& record, const p::WindowEvent& event)
{
    // X buttons 1, 2, 3 are left, middle, right; the types count left, right, middle.
    static constexpr int32_t kButtonOffsets[4] = {0, 0, 2, 1};
    if (event.button < 1 || event.button > 3)
        return;
    const int32_t offset = kButtonOffsets[event.button];
    const uint8_t modifiers = ModifiersOfState(currentState);
    if (event.kind == p::WindowEventKind::ButtonUp)
    {
        record.doubleClicks.Release(event.button, event.x, event.y);
        DispatchMouse(record, YControlEvent::kLeftUp + offset, event.x, event.y, modifiers, 0);
        return;
    }
    if (record.doubleClicks.Press(event.button, event.x, event.y, event.time))
    {
        if (DispatchMouse(record, YControlEvent::kLeftDoubleClick + offset, event.x, event.y, modifiers, 0) != 0)
            return;
    }
    DispatchMouse(record, YControlEvent::kLeftDown + offset, event.x, event.y, modifiers, 0);
}

void YX11WindowSystem::HandleKey(YX11NativeWindow& record, const p::WindowEvent& event)
{
    if (!IsKeyboardInputEnabled())
        return;
    YControlEvent input;
    record.control->AddressEvent(input);
    input.kind = event.kind == p::WindowEventKind::KeyDown ? YControlEvent::kKeyDown : YControlEvent::kKeyUp;
    input.position = YPoint{event.x, event.y};
    input.modifiers = ModifiersOfState(event.modifiers);
    input.key = event.virtualKey;
    int32_t result = DispatchInput(record.control, input);
    if (event.kind == p::WindowEventKind::KeyDown && event.character != 0)
    {
        YControlEvent character = input;
        character.kind = YControlEvent::kCharacter;
        character.key = 0;
        character.character = uint16_t(event.character);
        result = DispatchInput(record.control, character) != 0 ? 1 : result;
    }
    if (result != 0 || !record.hosted || record.hostParent == 0 ||
        !GetGPUSettings().forwardPluginKeyboardInput.load())
        return;
    // Nobody used the key: the host's own window gets it.
    const p::NativeWindow target = p::GetTopLevelClient(record.hostParent);
    if (target != 0 && target != record.windowHandle)
        p::SendWindowEvent(target, event);
}

void YX11WindowSystem::HandleWindowEvent(const p::WindowEvent& event)
{
    YWindowClient* control = FindControlOfWindow(event.window);
    YX11NativeWindow* record = Record(control);
    if (record == nullptr)
        return;
    // An exposed area waits for the next paint even when the event is refused below.
    if (event.kind == p::WindowEventKind::Exposed)
    {
        TakeFocusAtFirstExposure(*record);
        record->Invalidate(event.x, event.y, event.x + event.width, event.y + event.height);
    }
    // The GUI lock for the whole event, as the timer's tick holds it for a whole tick; the check
    // refuses events while another thread is inside the window system.
    YScopedLock guiHold(YSharedResources::Get().GetGUITimerLock());
    try
    {
        YMessageLoopGuard check(*this, YMessageLoopGuard::Mode::Check);
    }
    catch (const YException&)
    {
        return;
    }
    GuardedCall("YWindowProc (messages)", [&] { HandleGuardedEvent(*record, control, event); });
}

bool YX11WindowSystem::IsCurrentNativeSize(YX11NativeWindow& record, int32_t width, int32_t height)
{
    int32_t x = 0, y = 0, currentWidth = 0, currentHeight = 0;
    YMessageLoopGuard guard(*this, YMessageLoopGuard::Mode::Enter);
    if (!p::GetNativeWindowGeometry(record.windowHandle, x, y, currentWidth, currentHeight))
        return true;
    return currentWidth == width && currentHeight == height;
}

void YX11WindowSystem::HandleGuardedEvent(YX11NativeWindow& native, YWindowClient* control, const p::WindowEvent& event)
{
    YX11NativeWindow* record = &native;
    struct CurrentEvent
    {
        const p::WindowEvent*& slot;
        const p::WindowEvent* previous;
        ~CurrentEvent() { slot = previous; }
    } current{currentEvent, currentEvent};
    if (event.kind >= p::WindowEventKind::ButtonDown && event.kind <= p::WindowEventKind::KeyUp)
    {
        currentEvent = &event;
        // The state of a button event is the one before it: the button itself changes with it.
        currentState = event.modifiers;
        if (event.kind == p::WindowEventKind::ButtonDown && event.button >= 1 && event.button <= 3)
            currentState |= 0x100u << (event.button - 1);
        else if (event.kind == p::WindowEventKind::ButtonUp && event.button >= 1 && event.button <= 3)
            currentState &= ~(0x100u << (event.button - 1));
    }
    switch (event.kind)
    {
    case p::WindowEventKind::ButtonDown:
    case p::WindowEventKind::ButtonUp:
        HandleButton(*record, event);
        break;
    case p::WindowEventKind::Wheel:
        // A notch between two presses makes them no double click, as another button does.
        record->doubleClicks.Reset();
        if (event.wheelSteps != 0)
            DispatchMouse(*record, YControlEvent::kWheel, event.x, event.y, ModifiersOfState(event.modifiers),
                          event.wheelSteps * kWheelNotch);
        break;
    case p::WindowEventKind::Motion:
        record->doubleClicks.Move(event.x, event.y);
        DispatchMouse(*record, YControlEvent::kMouseMove, event.x, event.y, ModifiersOfState(event.modifiers), 0);
        break;
    case p::WindowEventKind::KeyDown:
    case p::WindowEventKind::KeyUp:
        HandleKey(*record, event);
        break;
    case p::WindowEventKind::FocusGained:
    case p::WindowEventKind::FocusLost:
        HandleFocusChange(*record, control, event.kind == p::WindowEventKind::FocusGained);
        break;
    case p::WindowEventKind::Leave:
        if (IsMouseInputEnabled())
            control->MouseLeave();
        break;
    case p::WindowEventKind::Exposed:
        // What the server lost must be drawn again, not only copied from the back buffer: a
        // window painted while it was still unmapped (or never) holds nothing there yet.
        control->AddDirtyRect(YRect{event.x, event.y, event.x + event.width - 1, event.y + event.height - 1});
        break;
    case p::WindowEventKind::Configure:
        // A size the window no longer has is a stale event (one made before our later resizes
        // reached the server): adopting it would ask for that size again, and each answer would
        // undo the next request, a resize ping-pong in which no frame ever reaches the window.
        if ((event.width != record->configuredWidth || event.height != record->configuredHeight) &&
            IsCurrentNativeSize(*record, event.width, event.height))
        {
            record->configuredWidth = event.width;
            record->configuredHeight = event.height;
            const YSize current = control->GetWindowGeometry().size;
            if (current.width != event.width || current.height != event.height)
                control->AdoptNativeSize(YSize{event.width, event.height});
        }
        // The place of a shown window of its own is its client area's on the screen: under a
        // window manager the event's is its place in the manager's frame. One not shown yet
        // stays where the control asked (an older move may be reported meanwhile).
        if (!record->hosted && record->hostParent == 0 && record->shown)
        {
            int32_t x = 0, y = 0, width = 0, height = 0;
            YMessageLoopGuard guard(*this, YMessageLoopGuard::Mode::Enter);
            if (p::GetNativeWindowGeometry(record->windowHandle, x, y, width, height))
                control->StoreNativePosition(YPoint{x, y});
        }
        UpdateScaleFactor(control);
        break;
    case p::WindowEventKind::Close:
        if (control->GetWindowKind().modalLoop)
            p::PostToGuiThread([this, control] { wokenModals.Add(control); });
        else
            control->CancelOwnedWindows();
        break;
    case p::WindowEventKind::Destroyed:
        // Another client destroyed the window (a host destroys its own window with the editor
        // inside): the record holds no window from now on, so that nothing paints into it or
        // names it in a request, and what the window owns goes with it, as when it is closed.
        ForgetDestroyedWindow(*record);
        control->CancelOwnedWindows();
        break;
    case p::WindowEventKind::Drop:
    {
        const YStringArray paths = DecodeDroppedUriList(event.text);
        if (paths.Count() == 0)
            break;
        int32_t screenX = 0, screenY = 0;
        p::WindowPointToScreen(record->windowHandle, 0, 0, screenX, screenY);
        DeliverDroppedFiles(control, paths, YPoint{event.rootX - screenX, event.rootY - screenY});
        break;
    }
    case p::WindowEventKind::TouchDown:
    case p::WindowEventKind::TouchUpdate:
    case p::WindowEventKind::TouchUp:
    {
        YTouchRecord touch;
        touch.kind = event.kind == p::WindowEventKind::TouchDown     ? YTouchRecord::Kind::Down
                     : event.kind == p::WindowEventKind::TouchUpdate ? YTouchRecord::Kind::Update
                                                                     : YTouchRecord::Kind::Up;
        touch.pointer = event.touchId;
        touch.position = YPoint{event.x, event.y};
        touch.milliseconds = event.time;
        HandleTouch(control, touch);
        break;
    }
    default:
        break;
    }
}

int32_t YX11WindowSystem::HandleTouch(YWindowClient* window, const YTouchRecord& record)
{
    YX11NativeWindow* native = Record(window);
    if (native == nullptr)
        return 0;
    return HandleTouchRecord(*native, window, record, *this);
}

YWindowClient* YX11WindowSystem::FindTouchControl(YWindowClient* window, YPoint point)
{
    YWindowClient* control = window->FindClientAt(point);
    return control != nullptr ? control : window;
}

int32_t YX11WindowSystem::SendTouchEvent(YWindowClient* control, YControlEvent& event, bool forward)
{
    // Touch goes straight to the control under the finger, not through the window's dispatcher.
    control->AddressEvent(event);
    return control->ProcessEvent(event, forward);
}

uint8_t YX11WindowSystem::GetTouchKeyState()
{
    uint8_t flags = 0;
    GetInputFlags(flags);
    return flags;
}

double YX11WindowSystem::GetTouchDistanceScale(YWindowClient* window)
{
    // The gesture distances scale as the window's style scales its sizes.
    const double lookScale = window->GetLookScale();
    return lookScale != 0.0 ? lookScale : GetScaleFactor(window);
}

void YX11WindowSystem::WarpToTouch(YWindowClient* window, YPoint point)
{
    window->WarpCursor(point, window->GetCursorPos(), false);
}

bool YX11WindowSystem::IsTouchSuppressed() { return IsInsideClickSuppression(); }

void YX11WindowSystem::SetTouchWarping(bool allowed) { pointerWarpingAllowed = allowed; }

} // namespace corvale
