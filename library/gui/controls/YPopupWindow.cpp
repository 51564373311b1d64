#include "gui/controls/YPopupWindow.h"

#include "core/YException.h"
#include "gui/windows/YNativeWindowSystem.h"
#include "gui/windows/YWindowsModule.h"

namespace corvale
{

namespace cf = control_flags;

YControl* YPopupWindow::GetPopupParent(YControl* owner)
{
    YWindowsModule* module = owner != nullptr ? owner->GetModule() : nullptr;
    YControl* root = module != nullptr ? module->GetRootControl() : nullptr;
    if (root == nullptr)
        throw YException(YString::Literal("A popup window needs the GUI module's root control."), kErrorGeneral);
    return root;
}

YPopupWindow::YPopupWindow(YControl* owner, const YString& popupName) : YControl(GetPopupParent(owner), popupName)
{
    YControl* const ownerWindowControl =
        owner->HasFlag(cf::kWindowContainer) ? nullptr : owner->GetWindow();
    InitTopLevelWindow(ownerWindowControl, YString(), 0, YPoint{}, YSize{}, false);
    SetFlag(cf::kCloseWhenDeactivated, true);
    SetFlag(cf::kInputWhileInactive, true);
    SetFlag(cf::kMoveToScreenCenter, false);
    SetFlag(cf::kAutoSaveState, false);
    SetFlag(cf::kMovesOnlyByCaption, false);
    captionType = 0;
    if (HasFlag(cf::kLaidOut))
        Relayout();
    controlType = 23;
}

YPopupWindow::~YPopupWindow() = default;

int32_t YPopupWindow::PlaceAtCursor()
{
    ComputeSizes();
    YPoint pointer;
    YNativeWindowSystem* system = GetWindowSystem();
    if (system != nullptr && HasFlag(cf::kNativeWindow))
        system->GetPointerScreenPosition(pointer);
    MoveWindowOnScreen(pointer);
    return ShowModal();
}

} // namespace corvale
