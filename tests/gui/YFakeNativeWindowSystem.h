#pragma once

#include "core/YException.h"
#include "gui/windows/YNativeWindowSystem.h"

#include <map>
#include <set>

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
    int32_t initializeCalls = 0;
    int32_t foregroundQueries = 0;

    FakeWindow& Window(const YControl* control) { return fakeWindows[control]; }

    void Initialize(YWindows* owner) override
    {
        ++initializeCalls;
        if (failInitialize)
            throw YException(YString::Literal("Window class could not be registered."), kErrorGeneral);
        YNativeWindowSystem::Initialize(owner);
        SetDefaultScale(displayScale);
    }
    void GetWorkArea(YRect& area, const YPoint*) override { area = primaryWorkArea; }
    void GetWindowWorkArea(YRect& area, YControl* control) override
    {
        const auto found = windowWorkAreas.find(control);
        area = found != windowWorkAreas.end() ? found->second : primaryWorkArea;
    }
    double GetScaleFactor(YControl*) override { return GetDefaultScale(); }
    bool IsVisible(YControl* control) override
    {
        const auto found = fakeWindows.find(control);
        return found != fakeWindows.end() && found->second.visible;
    }
    void Show(YControl* control) override { Window(control).visible = true; }
    void Hide(YControl* control) override { Window(control).visible = false; }
    void SetWindowRectangle(YControl* control, const YRect& rectangle) override { Window(control).rectangle = rectangle; }
    void GetWindowRectangle(YRect& rectangle, YControl* control) override { rectangle = Window(control).rectangle; }
    void SetPosition(YControl* control, YPoint position) override
    {
        YRect& rectangle = Window(control).rectangle;
        rectangle.right += position.x - rectangle.left;
        rectangle.bottom += position.y - rectangle.top;
        rectangle.left = position.x;
        rectangle.top = position.y;
    }
    // As the window service maximises: the rectangle saved, the monitor's work area filled.
    void Maximize(YControl* control) override
    {
        FakeWindow& window = Window(control);
        if (window.maximized)
            return;
        window.maximized = true;
        window.restoreRectangle = window.rectangle;
        GetWindowWorkArea(window.rectangle, control);
    }
    void Restore(YControl* control) override
    {
        FakeWindow& window = Window(control);
        if (!window.maximized)
            return;
        window.maximized = false;
        if (!window.restoreRectangle.IsEmpty())
            window.rectangle = window.restoreRectangle;
    }
    bool IsMaximized(YControl* control) override { return Window(control).maximized; }
    YControl* GetForegroundControl() override
    {
        ++foregroundQueries;
        return foreground;
    }

private:
    bool* destroyed;
};

} // namespace corvale::test
