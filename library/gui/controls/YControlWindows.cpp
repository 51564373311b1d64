// The control base's side of top-level windows: showing, hiding and closing, the least window
// layout, collapsing, enabling and visibility, and the calls into the windows object and the
// native window service.

#include "gui/controls/YControl.h"

#include "gui/controls/YWindowPainter.h"
#include "gui/drawing/YDrawer.h"
#include "gui/windows/YNativeWindowSystem.h"
#include "gui/windows/YWindows.h"
#include "gui/windows/YWindowsModule.h"
#include "module/YDataFolders.h"

#include <algorithm>

namespace corvale
{

namespace cf = control_flags;

namespace
{

// The active window service, null before the hub made one ready.
YNativeWindowSystem* ActiveSystem() noexcept
{
    YWindows* hub = YWindows::Get();
    return hub != nullptr ? hub->GetNativeWindowSystem() : nullptr;
}

// Rounds a window extent up to the hub's size step when that is 2 or more.
int32_t RoundToSizeStep(int32_t extent) noexcept
{
    YWindows* hub = YWindows::Get();
    const int32_t step = hub != nullptr ? hub->GetWindowSizeStep() : 1;
    if (step < 2 || extent <= 0)
        return extent;
    const int64_t rounded = (int64_t(extent) + step - 1) / step * step;
    return rounded > YControl::kUnlimited ? extent : static_cast<int32_t>(rounded);
}

} // namespace

YStyle* YControl::GetModuleDefaultStyle(const YWindowsModule* guiModule)
{
    return guiModule != nullptr ? guiModule->GetStyle() : nullptr;
}

bool YControl::IsNativeVisible()
{
    YWindows* hub = YWindows::Get();
    if (window == nullptr || !window->HasFlag(cf::kNativeWindow) || hub == nullptr ||
        hub->GetNativeWindowSystem() == nullptr)
        return false;
    return hub->GetNativeWindowSystem()->IsVisible(window);
}

void YControl::UnregisterWindow()
{
    if (!HasFlag(cf::kNativeWindow))
        return;
    SetFlag(cf::kNativeWindow, false);
    YWindows* hub = YWindows::Get();
    if (hub != nullptr)
    {
        hub->RemoveFromWindowList(this);
        if (YNativeWindowSystem* system = hub->GetNativeWindowSystem())
            system->DestroyNativeWindow(this);
    }
    if (ownerWindow != nullptr)
        RemoveFrom(ownerWindow->ownedWindows, this);
}

void YControl::ReleaseCaptureChain()
{
    for (YControl* current = window; current != nullptr;)
    {
        YControl* next = current->capturedChild;
        current->capturedChild = nullptr;
        current = next;
    }
    YNativeWindowSystem* system = ActiveSystem();
    if (system != nullptr && window != nullptr && window->HasFlag(cf::kNativeWindow))
        system->CaptureMouse(window, false);
}

void YControl::NotifyNativeStyleChange()
{
    if (YNativeWindowSystem* system = ActiveSystem())
        system->Reserved13();
}

YString YControl::GetUserDataFilePath(const YString& fileName) const
{
    if (module != nullptr)
        return static_cast<const YModule*>(module)->GetDataPath_File_User(fileName, false);
    return YDataFolders::Process()->GetDataPath_File_User(YString(), fileName, false);
}

bool YControl::IsNativeMaximized()
{
    YNativeWindowSystem* system = ActiveSystem();
    return system != nullptr && window != nullptr && window->HasFlag(cf::kNativeWindow) &&
           system->IsMaximized(window);
}

void YControl::MaximizeNativeWindow()
{
    if (YNativeWindowSystem* system = ActiveSystem())
        system->Maximize(this);
}

YRect YControl::GetWorkAreaAt(YPoint point)
{
    YRect area;
    if (YNativeWindowSystem* system = ActiveSystem())
        system->GetWorkArea(area, &point);
    return area;
}

YPoint YControl::GetNativeWindowPosition()
{
    YNativeWindowSystem* system = ActiveSystem();
    if (system == nullptr || !HasFlag(cf::kNativeWindow))
        return position;
    YRect rectangle;
    system->GetWindowRectangle(rectangle, this);
    return rectangle.IsEmpty() ? position : YPoint{rectangle.left, rectangle.top};
}

void YControl::MoveNativeWindow()
{
    int32_t expected = 0;
    if (!moveGuard.compare_exchange_strong(expected, 1))
        return; // a move that triggers another move drops the second
    struct Release
    {
        std::atomic<int32_t>& guard;
        ~Release() { guard.store(0); }
    } release{moveGuard};
    YNativeWindowSystem* system = ActiveSystem();
    if (system == nullptr || !IsTopLevelWindow() || !HasFlag(cf::kNativeWindow))
        return;
    const YSize shown = GetEffectiveSize();
    const int32_t width = RoundToSizeStep(std::max(shown.width, 1));
    const int32_t height = RoundToSizeStep(std::max(shown.height, 1));
    system->SetWindowRectangle(this, YRect{position.x, position.y, position.x + width - 1, position.y + height - 1});
}

void YControl::Invalidate() {}

void YControl::FlushInvalidRect() {}

void YControl::UpdateMouseCursor() {}

void YControl::UpdatePlacement() {}

void YControl::UpdatePlacementTree()
{
    if (window == nullptr || !window->HasFlag(cf::kLaidOut))
        return;
    UpdatePlacement();
    for (YControl* child : children)
        if (child->IsVisible())
            child->UpdatePlacementTree();
}

void YControl::LayoutWindow()
{
    if (!IsTopLevelWindow() || HasFlag(cf::kLayoutRunning))
        return;
    SetFlag(cf::kLayoutRunning, true);
    if (HasFlag(cf::kAutoSaveState) && !HasFlag(cf::kStateLookedFor))
    {
        SetFlag(cf::kStateLookedFor, true);
        LoadStateFile();
    }
    BuildTabOrder();
    ComputeSizes();
    SetFlag(cf::kSizesCurrent, true);
    SetFlag(cf::kLaidOut, true);
    MoveNativeWindow();
    UpdatePlacementTree();
    Invalidate();
    SetFlag(cf::kLayoutRunning, false);
}

void YControl::SetSize(YSize newSize)
{
    if (newSize == size)
        return;
    size = newSize;
    if (IsTopLevelWindow())
    {
        if (HasFlag(cf::kLaidOut))
            LayoutWindow();
        if (HasFlag(cf::kNativeWindow) && HasFlag(cf::kLaidOut))
            MoveNativeWindow();
    }
    else if (window != nullptr && window->HasFlag(cf::kLaidOut))
    {
        Invalidate();
    }
}

void YControl::SetWindowSize(YSize newSize)
{
    if (newSize.width < 1 || newSize.height < 1)
    {
        size = minimalSize;
    }
    else
    {
        if (newSize == size)
            return;
        if (!IsCollapsed())
            size = YSize{std::max(newSize.width, minimalSize.width), std::max(newSize.height, minimalSize.height)};
    }
    Relayout();
}

void YControl::SetCollapsed(bool value)
{
    SetCollapsed(YCollapseRecord{uint8_t(value ? 1 : 0), &collapsed.value, 1});
}

// Applies a collapse record to one control: share another cell, assign a value, or go back to
// the own cell. True when something changed.
static bool ApplyCollapseRecord(YCollapseRecord& state, const YCollapseRecord& record, uint8_t* ownCell,
                                const uint8_t* recordOwnCell)
{
    if (record.cell != recordOwnCell)
    {
        state.set = 1;
        if (state.cell == record.cell)
            return false;
        state.cell = record.cell;
        return true;
    }
    if (record.set != 0)
    {
        state.set = 1;
        if (*state.cell == record.value)
            return false;
        *state.cell = record.value;
        return true;
    }
    if (state.cell == ownCell)
        return false;
    state.cell = ownCell;
    return true;
}

void YControl::SetCollapsed(const YCollapseRecord& record)
{
    const bool changed = ApplyCollapseRecord(collapsed, record, &collapsed.value, &collapsed.value);
    OnCollapsedChanged(record);
    for (YControl* other = collapseNext; other != nullptr && other != this; other = other->collapseNext)
    {
        YCollapseRecord forwarded = record;
        if (record.cell == &collapsed.value)
            forwarded.cell = &other->collapsed.value;
        ApplyCollapseRecord(other->collapsed, forwarded, &other->collapsed.value, &other->collapsed.value);
    }
    if (!changed || window == nullptr || !window->HasFlag(cf::kLaidOut))
        return;
    window->SetFlag(cf::kSizesCurrent, false);
    window->LayoutWindow();
}

void YControl::SetEnabled(bool enabled)
{
    if (IsEnabled() == enabled)
        return;
    SetFlag(cf::kEnabled, enabled);
    Invalidate();
    if (twinControl != nullptr)
        twinControl->SetEnabled(enabled);
}

bool YControl::SetVisible(bool visible)
{
    if (IsVisible() == visible || (visible && !HasFlag(cf::kMayBeShown)))
        return false;
    SetFlag(cf::kVisible, visible);
    if (twinControl != nullptr && twinControl->IsVisible() != visible)
        twinControl->SetFlag(cf::kVisible, visible);
    if (window == nullptr || !window->HasFlag(cf::kLaidOut))
        return true;
    if (parent == nullptr)
        Invalidate();
    else if (parent->clientControl == this)
        parent->Relayout();
    else if (parent == window)
        window->LayoutWindow();
    else if (parent->IsVisible())
    {
        parent->Invalidate();
        parent->UpdatePlacementTree();
    }
    return true;
}

void YControl::MouseLeave()
{
    if (IsTopLevelWindow() && HasFlag(cf::kNativeWindow))
        if (YNativeWindowSystem* system = ActiveSystem())
            system->TrackMouseLeave(this, false);
    if (hoveredChild != nullptr)
    {
        YControl* child = hoveredChild;
        hoveredChild = nullptr;
        child->MouseLeave();
    }
    SetFlag(cf::kHovered, false);
    capturedChild = nullptr;
    if (parent != nullptr && parent->hoveredChild == this)
        parent->hoveredChild = nullptr;
}

void YControl::HideWindowTree()
{
    for (int32_t i = ownedWindows.Count() - 1; i >= 0; --i)
        if (i < ownedWindows.Count())
            ownedWindows[i]->HideWindowTree();
    if (IsVisible())
    {
        HideWindow();
        SetFlag(cf::kShown, false);
        YWindows* hub = YWindows::Get();
        if (hub != nullptr && hub->GetQuitWhenHidden() && !hub->IsAnyWindowVisible())
            if (YNativeWindowSystem* system = ActiveSystem())
                system->Quit();
    }
    PostClosedEvent();
}

void YControl::CancelOwnedWindows()
{
    for (int32_t i = ownedWindows.Count() - 1; i >= 0; --i)
        if (i < ownedWindows.Count())
            ownedWindows[i]->CancelOwnedWindows();
    if (HasFlag(cf::kModalLoop) && !HasFlag(cf::kShownAsPopup))
    {
        if (HasFlag(cf::kNativeWindow))
            PostNativeClose(2);
    }
    else if (HasFlag(cf::kModalLoop))
    {
        if (HasFlag(cf::kNativeWindow))
        {
            modalResult = 2;
            HideWindowTree();
        }
    }
    else
    {
        HideWindowTree();
    }
}

void YControl::PostNativeClose(int32_t result)
{
    if (YNativeWindowSystem* system = ActiveSystem())
        system->EndModalLoop(this, result);
}

} // namespace corvale
