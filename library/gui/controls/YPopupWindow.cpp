/*
 * Turns a control into a modal menu window that hangs from the GUI module's root control.
 * GetPopupParent runs first, as an argument of the base constructor, so an owner without a module
 * raises before the control is built. InitPopupWindow then sets up the window, and PlaceAtCursor
 * sizes, moves and shows it.
 */
#include "gui/controls/YPopupWindow.h"

#include "core/YException.h"
#include "gui/windows/YNativeWindowSystem.h"
#include "gui/windows/YGuiModule.h"

namespace corvale
{

namespace cf = control_flags;

YControl* YPopupWindow::GetPopupParent(YControl* owner)
{
    YGuiModule* module = owner != nullptr ? owner->GetModule() : nullptr;
    YControl* root = module != nullptr ? module->GetRootControl() : nullptr;
    if (root == nullptr)
        throw YException(YString::Literal("A popup window needs the GUI module's root control."), kErrorGeneral);
    return root;
}

void YPopupWindow::InitPopupWindow(YControl& popup, YControl* owner)
{
    // An owner that is a window container gives no owner window; any other gives the window it
    // sits in. The owner must not be null here.
    YControl* const ownerWindowControl =
        owner->HasFlag(cf::kWindowContainer) ? nullptr : owner->GetWindow();
    // A menu from the start: the window service makes its native window override-redirect.
    popup.controlType = 23;
    popup.InitTopLevelWindow(ownerWindowControl, YString(), 0, YPoint{}, YSize{}, false);
    popup.SetFlag(cf::kCloseWhenDeactivated, true);
    popup.SetFlag(cf::kInputWhileInactive, true);
    popup.SetFlag(cf::kMoveToScreenCenter, false);
    popup.SetFlag(cf::kAutoSaveState, false);
    popup.SetFlag(cf::kMovesOnlyByCaption, false);
    popup.captionType = 0;
    // The flags and caption type change after the window was set up, so a popup that is already
    // laid out needs a new pass.
    if (popup.HasFlag(cf::kLaidOut))
        popup.Relayout();
    popup.controlType = 23;
}

YPopupWindow::YPopupWindow(YControl* owner, const YString& popupName) : YControl(GetPopupParent(owner), popupName)
{
    InitPopupWindow(*this, owner);
}

YPopupWindow::~YPopupWindow() = default;

int32_t YPopupWindow::PlaceAtCursor()
{
    // The sizes come first, so that the move works with the popup's current extent.
    ComputeSizes();
    YPoint pointer;
    YNativeWindowSystem* system = GetWindowSystem();
    if (system != nullptr && HasFlag(cf::kNativeWindow))
        system->GetPointerScreenPosition(pointer);
    MoveWindowOnScreen(pointer);
    return ShowModal();
}

} // namespace corvale
