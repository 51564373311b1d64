#include "gui/windows/YWindows.h"

#include "core/YErrorReporting.h"
#include "core/threads/YScopedLock.h"
#include "gui/controls/YControl.h"
#include "gui/drawing/YDrawer.h"
#include "gui/styles/YStyle.h"
#include "io/xml/YXMLNode.h"
#include "module/YSharedResources.h"

namespace corvale
{

// --- The style a control is shown in --------------------------------------------------------------

YLook* GetLookOfStyle(YStyle* style) noexcept { return style; }

YStyle* YControl::GetEffectiveStyle() const
{
    YStyle* style = GetStyle();
    return style != nullptr ? style->GetStyleForWindow(window) : nullptr;
}

// --- The hub's shared styles ----------------------------------------------------------------------

// The windows lock is recursive: FindOrCreateStyle and GetUniqueStyle count styles inside it.

void YWindows::AddStyle(YStyle* style)
{
    YScopedLock hold(YSharedResources::Get().GetWindowsLock());
    style->GetReferenceCount().fetch_add(1);
    styles.Add(style);
}

void YWindows::ReleaseStyle(YStyle* style) noexcept
{
    if (style == nullptr)
        return;
    YCriticalSection& windowsLock = YSharedResources::Get().GetWindowsLock();
    windowsLock.Lock(true, true, false);
    if (style->GetReferenceCount().fetch_sub(1) - 1 <= 0)
    {
        const int32_t index = styles.IndexOf(style);
        if (index >= 0)
            styles.RemoveAt(index);
        delete style;
    }
    windowsLock.Unlock(true);
}

YStyle* YWindows::FindOrCreateStyle(YWindowsModule* module, YXMLNode& settings)
{
    YScopedLock hold(YSharedResources::Get().GetWindowsLock());
    for (YStyle* style : styles)
    {
        if (style->MatchesSettings(settings))
        {
            style->GetReferenceCount().fetch_add(1);
            return style;
        }
    }
    YStyle* style = CreateNewStyle();
    if (style == nullptr)
        return nullptr;
    AddStyle(style);
    try
    {
        style->SetModule(module);
        style->ApplySettings(settings);
        style->Load(module);
    }
    catch (const YException&)
    {
        ReleaseStyle(style);
        throw;
    }
    return style;
}

YStyle* YWindows::GetUniqueStyle(YStyle* style)
{
    // Every client of the hub's list is a control.
    for (YWindowClient* client : windows)
    {
        auto* window = static_cast<YControl*>(client);
        if (window->GetStyle() == style)
            window->PrepareStyleChange();
    }
    YScopedLock hold(YSharedResources::Get().GetWindowsLock());
    if (style->GetReferenceCount().load() < 2)
        return style;
    YStyle* copy = style->Clone();
    AddStyle(copy);
    style->GetReferenceCount().fetch_sub(1);
    try
    {
        YXMLNode settings(YTextRef("StyleConfiguration"));
        style->StoreSettings(settings);
        copy->SetModule(style->GetModule());
        copy->ApplySettings(settings);
        copy->Load(style->GetModule());
    }
    catch (const YException&)
    {
        // The caller keeps its reference on the shared style.
        style->GetReferenceCount().fetch_add(1);
        ReleaseStyle(copy);
        throw;
    }
    return copy;
}

void YWindows::UpdateStyle(YStyle* style)
{
    std::atomic<int32_t>& gate = GetPendingMessagesGate();
    gate.fetch_sub(1);
    GuardedCall("YWindows::UpdateStyle", [this, style] {
        for (YWindowClient* client : windows)
        {
            auto* window = static_cast<YControl*>(client);
            if (window->GetStyle() == style)
                window->RefreshLayout();
            else
                window->Relayout();
        }
    });
    gate.fetch_add(1);
}

} // namespace corvale
