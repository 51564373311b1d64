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
    {
        YArray<YControl*>& list = ownerWindow->ownedWindows;
        for (int32_t i = 0; i < list.Count(); ++i)
            if (list[i] == this)
            {
                list.RemoveAt(i);
                break;
            }
    }
}

void YControl::ReleaseCaptureChain()
{
    for (YControl* current = window; current != nullptr;)
    {
        YControl* next = current->capturedChild;
        current->capturedChild = nullptr;
        current = next;
    }
}

void YControl::NotifyNativeStyleChange() {}

YString YControl::GetUserDataFilePath(const YString& fileName) const
{
    return YDataFolders::Process()->GetDataPath_File_User(YString(), fileName, false);
}

bool YControl::IsNativeMaximized()
{
    return false;
}

void YControl::MaximizeNativeWindow() {}

YRect YControl::GetWorkAreaAt(YPoint)
{
    return YRect{};
}

YPoint YControl::GetNativeWindowPosition()
{
    return position;
}

void YControl::MoveNativeWindow()
{
    int32_t expected = 0;
    if (!moveGuard.compare_exchange_strong(expected, 1))
        return;
    moveGuard.store(0);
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
    if (window == nullptr || !window->HasFlag(cf::kLaidOut))
        return;
    if (IsTopLevelWindow())
        LayoutWindow();
    else if (IsVisible())
    {
        Invalidate();
        UpdatePlacementTree();
    }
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
    modalResult = result;
}

} // namespace corvale
