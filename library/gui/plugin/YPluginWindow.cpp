#include "gui/plugin/YPluginWindow.h"

#include "core/YErrorReporting.h"
#include "core/strings/YFormatScanner.h"
#include "core/strings/YFormatter.h"
#include "gui/controls/YListItem.h"
#include "gui/dialogs/YMessageBox.h"
#include "gui/look/YLook.h"
#include "gui/standard/lists/YPopupMenu.h"
#include "gui/opengl/YGPUSettings.h"
#include "gui/windows/YControlEvent.h"
#include "gui/windows/YNativeWindowSystem.h"
#include "gui/windows/YWindows.h"
#include "gui/windows/YGuiModule.h"
#include "io/xml/YXMLNode.h"
#include "module/YGuiTimer.h"
#include "platform/x11/XDisplay.h"
#include "plugin/YAudioPlugin.h"
#include "plugin/YAudioPluginInterface.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

namespace cf = control_flags;

YPluginWindow::YPluginWindow(YControl* parent, const YString& name, YAudioPlugin* owner)
    : YControl(parent, name), plugin(owner), updateTimer(owner)
{
    SetFlag(cf::kEnabled, true);
    // A window frame from the start, as it is once hosted: the size a host asks for before it
    // opens the editor is measured with the borders the opened window has.
    controlType = kFrameKindWindow;
    // F1 (or Ctrl+H) over a control shows its help.
    SetFlag(cf::kHelpKeyEnabled, true);
    if (plugin != nullptr)
        plugin->ApplyHostKeyboardRule();
    updateTimer.StartTimer(kUpdateMilliseconds);
}

YPluginWindow::~YPluginWindow()
{
    updateTimer.StopTimer();
    UnregisterWindow();
}

void YPluginWindow::YUpdateTimer::OnTimer()
{
    if (plugin != nullptr)
        plugin->ProcessUpdateIfShown();
}

void YPluginWindow::OnSizeChanged(const YSize& previous, const YSize& current)
{
    YControl::OnSizeChanged(previous, current);
    if (current == lastSize)
        return;
    lastSize = current;
    if (plugin != nullptr && plugin->GetInterface() != nullptr)
        plugin->GetInterface()->ChangeEditorSize(current.width, current.height);
}

int32_t YPluginWindow::GetKeyState() const
{
    if (!HasNativeWindow())
        return 0;
    return const_cast<YPluginWindow*>(this)->YControl::GetKeyState();
}

void YPluginWindow::PlaceForHost(bool mayFitScreen, bool allowStyleChange)
{
    // A window inside a host's window holds no top-level windows of its own, starts with no
    // layout under way, and leaves Esc to the host: it cannot close the host's window, and a host
    // that closes its editor on Esc must get the key.
    SetFlag(cf::kWindowContainer, false);
    SetFlag(cf::kLayoutRunning, false);
    SetFlag(cf::kCloseOnEscape, false);
    // The stored window state (with the size the window was closed at) is read now instead of at
    // the first layout when the window shows: hosts ask the editor's size before they open it and
    // size their own frame by the answer.
    if (HasFlag(cf::kAutoSaveState) && !HasFlag(cf::kStateLookedFor))
    {
        LoadWindowStateOnce();
        SetFlag(cf::kStateLookedFor, true);
    }
    SetFocus();
    // A window larger than the screen (less room for the host's frame) shrinks the module's
    // style until it fits; the changed style is saved for the next opening. A window that fits
    // by its size (FitToScreen, where its sizes are applied) keeps the style: shrinking it would
    // not shrink a window of a stored size, and would make every later window of the module small.
    if (mayFitScreen && allowStyleChange && !FitsScreenBySize())
        if (YGuiModule* guiModule = GetModule(); guiModule != nullptr && guiModule->GetFitsWindowsToScreen())
            guiModule->EnsureWindowFitsTheScreen(this, true, kScreenMarginX, kScreenMarginY);
    BuildTabOrder();
    YControl::Relayout();
}

void YPluginWindow::DetachFromHost()
{
    HideWindow();
    SetHostWindow(0, 0);
    UnregisterWindow();
    // Shown again by the next opening, in a new native window.
    SetFlag(cf::kVisible, false);
    // A size the host applied ends with its hold on the window: the next opening, in any host,
    // starts from the size the user chose.
    if (HostAppliedSizeIsCurrent())
    {
        hostAppliedSize = YSize{};
        const YSize stored = GetStoredSizePixels();
        SetSize(FitToScreen(YSize{std::max(1, stored.width), std::max(1, stored.height)}));
    }
    hostAppliedSize = YSize{};
}

void YPluginWindow::AdoptNativeSize(YSize newSize)
{
    const bool hosted = HasFlag(cf::kHosted);
    if (!hosted)
    {
        SetWindowSize(newSize);
        return;
    }
    // The host's window is as large as it made it: a window held to its minimum would reach past
    // it, and its lowest and rightmost part would not show.
    adoptingHostSize = true;
    if (newSize.width >= 1 && newSize.height >= 1 && newSize != size)
    {
        size = newSize;
        Relayout();
    }
    adoptingHostSize = false;
    hostAppliedSize = size;
}

bool YPluginWindow::HostAppliedSizeIsCurrent() const
{
    return hostAppliedSize.width > 0 && size == hostAppliedSize && plugin != nullptr && plugin->storedEditorWidth > 0 &&
           plugin->storedEditorHeight > 0;
}

double YPluginWindow::GetSizeScale() const
{
    YLook* look = GetLook();
    const double styleScale = look != nullptr ? look->GetScaleFactor() : 1.0;
    return std::isfinite(styleScale) && styleScale > 0.0 ? styleScale : 1.0;
}

YSize YPluginWindow::GetStoredSizePixels() const
{
    if (plugin == nullptr || plugin->storedEditorWidth < 1 || plugin->storedEditorHeight < 1)
        return YSize{};
    const double scale = GetSizeScale();
    return YSize{std::max(1, int32_t(std::lround(plugin->storedEditorWidth * scale))),
                 std::max(1, int32_t(std::lround(plugin->storedEditorHeight * scale)))};
}

YSize YPluginWindow::FitToScreen(YSize chosen)
{
    YNativeWindowSystem* system = GetWindowSystem();
    if (system == nullptr)
        return chosen;
    YRect area;
    system->GetWindowWorkArea(area, this);
    if (area.IsEmpty())
        return chosen;
    const int32_t roomWidth = std::max(1, area.right - area.left + 1 - kScreenMarginX);
    const int32_t roomHeight = std::max(1, area.bottom - area.top + 1 - kScreenMarginY);
    return YSize{std::min(chosen.width, roomWidth), std::min(chosen.height, roomHeight)};
}

YSize YPluginWindow::GetChosenSizePixels()
{
    const YSize shown = GetEffectiveSize();
    return ShowsStoredSizeFitted(shown) ? GetStoredSizePixels() : shown;
}

bool YPluginWindow::ShowsStoredSizeFitted(YSize laid)
{
    const YSize stored = GetStoredSizePixels();
    return stored.width > 0 && laid != stored && laid == FitToScreen(stored);
}

bool YPluginWindow::TakesHostAppliedSize(YSize laid)
{
    if (adoptingHostSize)
        return true;
    if (hostAppliedSize.width > 0 && laid == hostAppliedSize)
        return true;
    hostAppliedSize = YSize{};
    return false;
}

bool YPluginWindow::SaveWindowState(YXMLNode& element)
{
    const bool wrote = YControl::SaveWindowState(element);
    if (!(HostAppliedSizeIsCurrent() || ShowsStoredSizeFitted(GetEffectiveSize())) ||
        element.FindAttribute("WindowSize") == nullptr)
        return wrote;
    YFormatter formatter("{0},{1}");
    formatter.AddInteger(plugin->storedEditorWidth).AddInteger(plugin->storedEditorHeight);
    element.SetAttribute("WindowSize", YVariant(formatter.GetResult()));
    return wrote;
}

void YPluginWindow::LoadWindowState(YXMLNode& element)
{
    YControl::LoadWindowState(element);
    const YXMLAttribute* saved = element.FindAttribute("WindowSize");
    if (saved == nullptr || plugin == nullptr || !HasFlag(cf::kResizableX) || !HasFlag(cf::kResizableY) ||
        !IsTopLevelWindow())
        return;
    double width = 0.0;
    double height = 0.0;
    ScanNumberPair(saved->GetValue().GetString(), width, height);
    // A damaged or foreign value is left to the base's reading.
    if (!(width >= 1.0 && height >= 1.0 && width <= kLargestStoredSide && height <= kLargestStoredSide))
        return;
    plugin->storedEditorWidth = int32_t(std::lround(width));
    plugin->storedEditorHeight = int32_t(std::lround(height));
    SetWindowSize(FitToScreen(GetStoredSizePixels()));
}

void YPluginWindow::SetChosenSize(YSize newSize)
{
    hostAppliedSize = YSize{};
    if (plugin != nullptr && newSize.width >= 1 && newSize.height >= 1)
    {
        const double scale = GetSizeScale();
        plugin->storedEditorWidth = std::max(1, int32_t(std::lround(newSize.width / scale)));
        plugin->storedEditorHeight = std::max(1, int32_t(std::lround(newSize.height / scale)));
    }
    const YSize shown = FitToScreen(newSize);
    if (shown == size)
        Relayout();
    else
        SetSize(shown);
}

YScreenArea YPluginWindow::GetPrimaryWorkArea() const
{
    YScreenArea area;
    YNativeWindowSystem* system = GetWindowSystem();
    if (system == nullptr)
        return area;
    YRect rect;
    system->GetWorkArea(rect, nullptr);
    if (rect.IsEmpty())
        return area;
    area.left = rect.left;
    area.top = rect.top;
    area.right = rect.right;
    area.bottom = rect.bottom;
    return area;
}

bool YPluginWindow::EmbedInHost(uintptr_t parent)
{
    // Without a window service (no display) there is nothing to embed.
    if (GetWindowSystem() == nullptr || parent == 0)
        return false;
    if (!HasFlag(cf::kNativeWindow))
        InitHostedWindow(0, false);
    SetHostWindow(static_cast<unsigned long>(parent), 0);
    return HasFlag(cf::kNativeWindow);
}

void YPluginWindow::ShowHosted()
{
    LayoutWindow();
    ShowWindow();
}

void YPluginWindow::ResizeNativeWindow(int32_t width, int32_t height)
{
    YNativeWindowSystem* system = GetWindowSystem();
    if (system == nullptr || !HasFlag(cf::kNativeWindow) || width < 1 || height < 1)
        return;
    YRect rect;
    system->GetWindowRectangle(rect, this);
    rect.right = rect.left + width - 1;
    rect.bottom = rect.top + height - 1;
    system->SetWindowRectangle(this, rect);
}

int32_t YPluginWindow::SendKeyEvent(int32_t type, int32_t keyCode, int16_t character)
{
    YControlEvent event;
    event.target = this;
    event.kind = type;
    event.modifiers = uint8_t(GetKeyState());
    event.position = HasNativeWindow() ? GetCursorPos() : YPoint{};
    event.key = keyCode;
    event.character = uint16_t(character);
    return SendEvent(event);
}

YParameter* YPluginWindow::GetParameterAt(int32_t x, int32_t y)
{
    return GetBoundParameter(FindDeepestChildAt(YPoint{x, y}, true));
}

void YPluginWindow::RunGuiPass()
{
    if (YNativeWindowSystem* system = GetWindowSystem())
        system->ProcessPendingMessages(0);
    RunGuiTick();
}

int32_t YPluginWindow::GetEventDescriptor() const
{
    return GetWindowSystem() != nullptr ? platform::GetDisplayDescriptor() : -1;
}

int32_t YPluginWindow::GetTickMilliseconds() const { return std::max(1, GetGuiTimerPeriodMilliseconds()); }

void YPluginWindow::UpdateScale()
{
    if (YNativeWindowSystem* system = GetWindowSystem(); system != nullptr && HasFlag(cf::kNativeWindow))
        system->UpdateScaleFactor(this);
}

void YPluginWindow::ConstrainSize(int32_t& width, int32_t& height)
{
    width = std::clamp(std::max(width, minimalSize.width), 1, std::max(1, maximalSize.width));
    height = std::clamp(std::max(height, minimalSize.height), 1, std::max(1, maximalSize.height));
    // What SetSize keeps of it: a host that applies the answer gets it.
    const YSize adjusted = CutToWorkArea(AdjustDragSize(YSize{width, height}));
    width = adjusted.width;
    height = adjusted.height;
}

void YPluginWindow::SetHostSize(int32_t width, int32_t height)
{
    // The host's frame resized by the user: a chosen size.
    hostAppliedSize = YSize{};
    SetSize(YSize{width, height});
    Invalidate();
}

int32_t YPluginWindow::RunPopupMenu(const YParameterMenuEntries& entries, void* control)
{
    YControl* anchor = control != nullptr ? static_cast<YControl*>(control) : this;
    if (entries.empty() || GetDialogParent(anchor) == nullptr)
        return 0;
    YPopupMenu menu(anchor, YString(kLiteral, "ParameterMenu"));
    for (const YParameterMenuEntry& entry : entries)
    {
        if (entry.IsSeparator())
        {
            menu.AddSeparator();
            continue;
        }
        YSharedCaption caption(entry.caption, 0x18);
        if (entry.icon != 0)
            caption.Edit().SetIcon(entry.icon);
        auto* item = new YListItem(caption, entry.command);
        menu.GetMenuItems().Add(item);
    }
    menu.Actualise();
    const YPoint at = control != nullptr ? YPoint{anchor->windowOrigin.x, anchor->windowOrigin.y + anchor->size.height}
                                         : YPoint{};
    if (menu.ShowModal(at) != 1 || menu.chosenValue < 0)
        return 0;
    return menu.chosenValue;
}

} // namespace corvale
