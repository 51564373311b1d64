#pragma once

#include "core/YException.h"
#include "gui/controls/YControl.h"
#include "gui/windows/YNativeWindowSystem.h"

#include <functional>
#include <map>
#include <set>
#include <vector>

namespace corvale::test
{

// A scripted window service for tests of the GUI hub and of controls: work areas, window
// rectangles with maximise and restore, visibility and the foreground control are what the test
// sets; it counts its initialisations and cursor refreshes and reports its own destruction
// (the hub owns the service it is given).
class YFakeNativeWindowSystem : public YNativeWindowSystem
{
public:
    // The fake's window: its rectangle, and what maximising saved.
    struct FakeWindow
    {
        YRect rectangle{0, 0, 99, 99};
        YRect restoreRectangle;
        bool maximized = false;
        bool visible = false;
    };

    explicit YFakeNativeWindowSystem(bool* destroyedFlag = nullptr) : destroyed(destroyedFlag) {}
    ~YFakeNativeWindowSystem() override
    {
        if (destroyed != nullptr)
            *destroyed = true;
    }

    // The primary work area (slot 5 without a point), and the work area of every window's monitor
    // unless one is set per window.
    YRect primaryWorkArea{0, 0, 1919, 1039};
    std::map<const YControl*, YRect> windowWorkAreas;
    std::map<const YControl*, FakeWindow> fakeWindows;
    YControl* foreground = nullptr;
    // The display scale Initialize takes as the default scale.
    double displayScale = 1.0;
    bool failInitialize = false;
    bool failCreateWindow = false;
    int32_t initializeCalls = 0;
    int32_t foregroundQueries = 0;

    // What the control base's behaviour asks and tells: the service kind, the pointer (in the
    // client coordinates of every window, and on the screen), the modifier flags, the windows it
    // made, the native invalidations, cursors, captures, foreground requests and the drawer a
    // window paints with.
    struct CreatedWindow
    {
        YControl* control = nullptr;
        YString title;
        bool taskBar = false;
        YPoint position;
        YPoint size;
        bool hosted = false;
    };
    struct Invalidation
    {
        YControl* control = nullptr;
        YRect rectangle;
    };
    int32_t kind = kServiceKind;
    YPoint pointer;
    YPoint screenPointer;
    uint8_t inputFlags = 0;
    bool pointerMoves = true;
    std::vector<YPoint> pointerMovesTo;
    std::vector<CreatedWindow> created;
    std::vector<Invalidation> invalidations;
    std::map<const YControl*, platform::NativeWindow> hosts;
    std::vector<std::pair<YControl*, YControl*>> ownerChanges;
    std::vector<YControl*> broughtToFront;
    std::vector<YControl*> minimized;
    std::vector<std::pair<YControl*, int32_t>> modalEnds;
    std::vector<std::pair<YControl*, bool>> captures;
    int32_t cursor = -1;
    YCursorImage* cursorImage = nullptr;
    int32_t cursorResets = 0;
    int32_t trackMouseLeaveCalls = 0;
    int32_t repaintNowCalls = 0;
    std::map<const YControl*, YDrawer*> drawers;

    void GetKind(int32_t& value) override { value = kind; }
    void CreateNativeWindow(YWindowClient* client, const YString& title, bool taskBar, YPoint position, YPoint size,
                            bool hosted) override
    {
        YControl* const control = Of(client);
        if (failCreateWindow)
            throw YException(YString::Literal("Window could not be created."), kErrorGeneral);
        created.push_back(CreatedWindow{control, title, taskBar, position, size, hosted});
        Window(control).rectangle = YRect{position.x, position.y, position.x + size.x - 1, position.y + size.y - 1};
    }
    void EmbedInHostWindow(YWindowClient* control, platform::NativeWindow host) override { hosts[Of(control)] = host; }
    void SetParentWindow(YWindowClient* control, YWindowClient* parent, bool) override { ownerChanges.emplace_back(Of(control), Of(parent)); }
    void BringToForeground(YWindowClient* control) override { broughtToFront.push_back(Of(control)); }
    void Minimize(YWindowClient* control) override { minimized.push_back(Of(control)); }
    void EndModalLoop(YWindowClient* control, int32_t result) override { modalEnds.emplace_back(Of(control), result); }
    // The modal loop runs the test's script; an end asked for meanwhile becomes the result, as
    // the window service's loop ends on it.
    std::function<void(YControl*)> modalScript;
    std::vector<YControl*> modalRuns;
    int32_t RunModalLoop(YWindowClient* client) override
    {
        YControl* const control = Of(client);
        modalRuns.push_back(control);
        const size_t ends = modalEnds.size();
        if (modalScript)
            modalScript(control);
        for (size_t i = ends; i < modalEnds.size(); ++i)
            if (modalEnds[i].first == control && control->modalResult == 0)
                control->modalResult = modalEnds[i].second;
        return control->modalResult;
    }
    void InvalidateArea(YWindowClient* client, const YRect* rectangle) override
    {
        YControl* const control = Of(client);
        invalidations.push_back(Invalidation{control, rectangle != nullptr ? *rectangle : YRect{}});
    }
    void RepaintNow(YWindowClient*) override { ++repaintNowCalls; }
    YDrawer* GetDrawer(YWindowClient* client) override
    {
        YControl* const control = Of(client);
        const auto found = drawers.find(control);
        return found != drawers.end() ? found->second : nullptr;
    }
    void CaptureMouse(YWindowClient* control, bool capture) override { captures.emplace_back(Of(control), capture); }
    void SetMouseCursor(YWindowClient*, YCursorImage* image, int32_t shape) override
    {
        cursorImage = image;
        cursor = shape;
    }
    void Reserved45() override { ++cursorResets; }
    void GetPointerScreenPosition(YPoint& point) override { point = screenPointer; }
    void GetPointerPosition(YPoint& point, YWindowClient*) override { point = pointer; }
    bool SetPointerPosition(YWindowClient*, YPoint point) override
    {
        pointerMovesTo.push_back(point);
        return pointerMoves;
    }
    void TrackMouseLeave(YWindowClient*, bool) override { ++trackMouseLeaveCalls; }
    void GetInputFlags(uint8_t& flags) override { flags = inputFlags; }

    FakeWindow& Window(const YControl* control) { return fakeWindows[control]; }
    // The service is handed clients; the fake keeps them as the controls they are.
    static YControl* Of(YWindowClient* client) noexcept { return YControl::OfClient(client); }

    void Initialize(YWindows* owner) override
    {
        ++initializeCalls;
        if (failInitialize)
            throw YException(YString::Literal("Window class could not be registered."), kErrorGeneral);
        YNativeWindowSystem::Initialize(owner);
        SetDefaultScale(displayScale);
    }
    void GetWorkArea(YRect& area, const YPoint*) override { area = primaryWorkArea; }
    void GetWindowWorkArea(YRect& area, YWindowClient* client) override
    {
        YControl* const control = Of(client);
        const auto found = windowWorkAreas.find(control);
        area = found != windowWorkAreas.end() ? found->second : primaryWorkArea;
    }
    double GetScaleFactor(YWindowClient*) override { return GetDefaultScale(); }
    // The display scale changed after Initialize (a window moved to another monitor).
    using YNativeWindowSystem::SetDefaultScale;
    bool IsVisible(YWindowClient* client) override
    {
        YControl* const control = Of(client);
        const auto found = fakeWindows.find(control);
        return found != fakeWindows.end() && found->second.visible;
    }
    void Show(YWindowClient* control) override { Window(Of(control)).visible = true; }
    void Hide(YWindowClient* control) override { Window(Of(control)).visible = false; }
    void SetWindowRectangle(YWindowClient* control, const YRect& rectangle) override { Window(Of(control)).rectangle = rectangle; }
    void GetWindowRectangle(YRect& rectangle, YWindowClient* control) override { rectangle = Window(Of(control)).rectangle; }
    void SetPosition(YWindowClient* client, YPoint position) override
    {
        YControl* const control = Of(client);
        YRect& rectangle = Window(control).rectangle;
        rectangle.right += position.x - rectangle.left;
        rectangle.bottom += position.y - rectangle.top;
        rectangle.left = position.x;
        rectangle.top = position.y;
    }
    // As the window service maximises: the rectangle saved, the monitor's work area filled.
    void Maximize(YWindowClient* client) override
    {
        YControl* const control = Of(client);
        FakeWindow& window = Window(control);
        if (window.maximized)
            return;
        window.maximized = true;
        window.restoreRectangle = window.rectangle;
        GetWindowWorkArea(window.rectangle, control);
    }
    void Restore(YWindowClient* client) override
    {
        YControl* const control = Of(client);
        FakeWindow& window = Window(control);
        if (!window.maximized)
            return;
        window.maximized = false;
        if (!window.restoreRectangle.IsEmpty())
            window.rectangle = window.restoreRectangle;
    }
    bool IsMaximized(YWindowClient* control) override { return Window(Of(control)).maximized; }
    YWindowClient* GetForegroundControl() override
    {
        ++foregroundQueries;
        return foreground;
    }

private:
    bool* destroyed;
};

} // namespace corvale::test
