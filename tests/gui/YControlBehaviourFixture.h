#pragma once

#include "YFakeNativeWindowSystem.h"
#include "YTestStyle.h"
#include "gui/controls/YControl.h"
#include "gui/controls/YWindowPainter.h"
#include "gui/raster/YDrawerToYBitmap.h"
#include "gui/standard/lists/YListControl.h"
#include "gui/windows/YWindows.h"
#include "gui/composition/YWindowsModule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace corvale::test
{

// A control that logs the events its handlers see ("name:kind") into a shared log and can be
// told to handle kinds.
class YLoggingControl : public YControl
{
public:
    YLoggingControl(YControl* parent, const char* controlName, std::vector<std::string>* sharedLog)
        : YControl(parent, YString(controlName)), label(controlName), log(sharedLog)
    {
    }
    int32_t HandleEvent(YControlEvent& event) override
    {
        if (log != nullptr)
            log->push_back(label + ":" + std::to_string(event.kind));
        if (handledKind == event.kind || (handlesPress && event.kind == YControlEvent::kLeftDown))
            return 1;
        return YControl::HandleEvent(event);
    }
    int32_t BeginWindowDrag(YControlEvent& event) override
    {
        if (log != nullptr)
            log->push_back(label + ":drag" + std::to_string(event.kind));
        return baseDrag ? YControl::BeginWindowDrag(event) : dragAnswer;
    }
    int32_t GetCursor(YPoint point, void*& custom) override
    {
        if (cursor == -2)
            return YControl::GetCursor(point, custom);
        custom = nullptr;
        return cursor;
    }

    std::string label;
    std::vector<std::string>* log;
    int32_t handledKind = -100;
    // Takes left presses, as buttons do (a press nobody takes goes on to the window).
    bool handlesPress = false;
    int32_t dragAnswer = 0;
    // Moves and resizes as the base does instead of answering dragAnswer.
    bool baseDrag = false;
    int32_t cursor = -2;
};

// A GUI module with a scripted window service (work area 0..1919 x 0..1039), a test style and a
// top-level window of 400 x 300 that has a (scripted) native window and a painter. OpenWindow lays
// it out.
class YControlBehaviourFixture : public testing::Test
{
protected:
    YControlBehaviourFixture()
    {
        fake = new YFakeNativeWindowSystem();
        YWindows::Get()->EnsureNativeWindowSystem(fake);
        root.SetFlag(control_flags::kWindowContainer, true);
        root.SetModule(&module);
        window = new YLoggingControl(&root, "window", &log);
        window->windowLook = &style;
        window->SetFlag(control_flags::kSkipResizeQuery, true);
        window->SetFlag(control_flags::kAutoSaveState, false);
        window->SetFlag(control_flags::kMoveToScreenCenter, false);
        window->size = YSize{400, 300};
    }
    ~YControlBehaviourFixture() override { CloseWindow(); }
    // Deletes the window; fixtures whose members the window uses call it from their destructor.
    void CloseWindow()
    {
        delete window;
        window = nullptr;
    }

    // Gives the window its native window (full-repaint mode unless partial) and lays it out.
    void OpenWindow(bool partial = false)
    {
        window->SetFlag(control_flags::kNativeWindow, true);
        if (window->windowPainter == nullptr)
            window->windowPainter = new YWindowPainter();
        window->SetFlag(control_flags::kFullRepaint, !partial);
        window->SetFlag(control_flags::kHasSystemFocus, true);
        YWindows::Get()->AddWindow(window);
        window->LayoutWindow();
    }
    YLoggingControl* Child(YControl* parent, const char* name, YRect rect)
    {
        auto* child = new YLoggingControl(parent, name, &log);
        child->position = YPoint{rect.left, rect.top};
        child->size = YSize{rect.right - rect.left + 1, rect.bottom - rect.top + 1};
        child->handlesPress = true;
        // The size pass keeps the given size.
        child->SetFlag(control_flags::kSizePassSetsSize, false);
        return child;
    }
    static YControlEvent Event(YControl* target, int32_t kind, YPoint at = {}, int32_t key = 0, uint8_t modifiers = 0)
    {
        YControlEvent event;
        event.target = target;
        event.kind = kind;
        event.position = at;
        event.key = key;
        event.modifiers = modifiers;
        return event;
    }
    int32_t Send(int32_t kind, YPoint at = {}, int32_t key = 0, uint8_t modifiers = 0)
    {
        YControlEvent event = Event(window, kind, at, key, modifiers);
        return window->DispatchEvent(event);
    }
    void Tick() { YWindows::Get()->OnTimer(); }

    YWindowsModule module;
    YFakeNativeWindowSystem* fake = nullptr;
    YTestStyle style;
    YControl root;
    std::vector<std::string> log;
    YLoggingControl* window = nullptr;
};

// What a list control of whole rows paints below them: the bottom of the rows that fit its client
// area whole (control coordinates), whether a strip lies below it, and whether the list's paint
// left that strip as it was.
struct YWholeRowsStrip
{
    int32_t wholeBottom = 0;
    bool present = false;
    bool untouched = true;
};

inline YWholeRowsStrip PaintBelowWholeRows(YListControl& list)
{
    YWholeRowsStrip strip;
    const YRect client = list.clientRect;
    const int32_t row = std::max(list.rowHeight, 1);
    strip.wholeBottom = client.top + (client.bottom - client.top + 1) / row * row - 1;
    strip.present = strip.wholeBottom < client.bottom;
    constexpr uint32_t kGround = 0xFF123456u;
    YBitmap bitmap;
    bitmap.SetSize(list.size.width, list.size.height);
    bitmap.Fill(kGround);
    YDrawerToYBitmap drawer(&bitmap);
    list.Paint(drawer);
    for (int32_t y = strip.wholeBottom + 1; y <= client.bottom; ++y)
        for (int32_t x = client.left; x <= client.right; ++x)
            strip.untouched = strip.untouched && bitmap.GetPixels()[x + y * bitmap.GetWidth()] == kGround;
    return strip;
}

} // namespace corvale::test
