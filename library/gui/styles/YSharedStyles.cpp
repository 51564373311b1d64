#include "gui/styles/YSharedStyles.h"

#include "core/YErrorReporting.h"
#include "core/threads/YScopedLock.h"
#include "gui/controls/YControl.h"
#include "gui/drawing/YDrawer.h"
#include "gui/styles/YStyle.h"
#include "gui/styles/YTexturedStyle.h"
#include "gui/windows/YWindows.h"
#include "io/xml/YXMLNode.h"
#include "module/YSharedResources.h"

#include <atomic>

namespace corvale
{

// --- Making styles --------------------------------------------------------------------------------

namespace
{

// The product's style until a caller installs another.
std::atomic<YStyleFactory> styleFactory{&CreateDefaultStyle};

// The styles in use; changed under the windows lock. Initialised before any code runs, so it
// outlives every module (a module kept in a function's static releases its style at exit).
constinit YArray<YStyle*> stylesInUse;

// The hub's windows (every client of its list is a control); none without a hub.
const YArray<YWindowClient*>* HubWindows() noexcept
{
    const YWindows* hub = YWindows::Get();
    return hub != nullptr ? &hub->GetWindows() : nullptr;
}

} // namespace

YStyle* CreateDefaultStyle() { return YTexturedStyle::Create(); }

YStyleFactory SetStyleFactory(YStyleFactory factory) noexcept { return styleFactory.exchange(factory); }

YStyle* CreateNewStyle()
{
    const YStyleFactory factory = styleFactory.load();
    return factory != nullptr ? factory() : nullptr;
}

// --- The shared styles ----------------------------------------------------------------------------

// The windows lock is recursive: FindOrCreateStyle and GetUniqueStyle count styles inside it.

const YArray<YStyle*>& YSharedStyles::GetStyles() noexcept { return stylesInUse; }

void YSharedStyles::AddStyle(YStyle* style)
{
    YScopedLock hold(YSharedResources::Get().GetWindowsLock());
    style->GetReferenceCount().fetch_add(1);
    stylesInUse.Add(style);
}

void YSharedStyles::ReleaseStyle(YStyle* style) noexcept
{
    if (style == nullptr)
        return;
    YCriticalSection& windowsLock = YSharedResources::Get().GetWindowsLock();
    windowsLock.Lock(true, true, false);
    if (style->GetReferenceCount().fetch_sub(1) - 1 <= 0)
    {
        const int32_t index = stylesInUse.IndexOf(style);
        if (index >= 0)
            stylesInUse.RemoveAt(index);
        delete style;
    }
    windowsLock.Unlock(true);
}

YStyle* YSharedStyles::FindOrCreateStyle(YModule* module, YXMLNode& settings)
{
    YScopedLock hold(YSharedResources::Get().GetWindowsLock());
    for (YStyle* style : stylesInUse)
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

YStyle* YSharedStyles::GetUniqueStyle(YStyle* style)
{
    if (const YArray<YWindowClient*>* windows = HubWindows())
        for (YWindowClient* client : *windows)
        {
            YControl* window = YControl::OfClient(client);
            if (window->GetWindowLook() == style)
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

void YSharedStyles::UpdateStyle(YStyle* style)
{
    const YArray<YWindowClient*>* windows = HubWindows();
    if (windows == nullptr)
        return;
    std::atomic<int32_t>& gate = GetPendingMessagesGate();
    gate.fetch_sub(1);
    GuardedCall("YSharedStyles::UpdateStyle", [windows, style] {
        for (YWindowClient* client : *windows)
        {
            YControl* window = YControl::OfClient(client);
            if (window->GetWindowLook() == style)
                window->RefreshLayout();
            else
                window->Relayout();
        }
    });
    gate.fetch_add(1);
}

} // namespace corvale
