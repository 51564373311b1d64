#include "gui/standard/edits/YStandardValuePopups.h"

#include "core/containers/YAttachedObject.h"
#include "gui/controls/YListItem.h"
#include "gui/standard/buttons/YParameterControlBinding.h"
#include "gui/standard/lists/YMenuList.h"
#include "gui/standard/buttons/YValueControl.h"
#include "gui/standard/edits/YValueTextEntry.h"
#include "plugin/parameters/YParameter.h"
#include "plugin/properties/YProperty.h"

#include <memory>

namespace corvale
{
namespace
{

// The attachment key of a value control's last menu: "YvMN" as the little-endian value of its
// four letters.
constexpr int32_t kValueMenuKey = int32_t('Y') | int32_t('v') << 8 | int32_t('M') << 16 | int32_t('N') << 24;

enum : int32_t
{
    kContextHelp = 1,
    kContextDefault = 2,
};

// Holds a value control's last menu in its attachment table, so a new menu (or the control's
// end) deletes the previous one.
class YValueMenuHolder final : public YAttachedObject
{
public:
    explicit YValueMenuHolder(YPopupMenu* held) noexcept : menu(held) {}
    ~YValueMenuHolder() override { delete menu; }
    YPopupMenu* menu;
};

// Replaces the control's last menu with a new one and answers it; the new menu is deleted again
// when the table has no room (the exception passes on).
YMenuList* NewValueMenu(YValueControl& control, const char* name)
{
    control.GetAttached().Remove(kValueMenuKey);
    auto menu = std::make_unique<YMenuList>(&control, YString(name));
    auto holder = std::make_unique<YValueMenuHolder>(menu.get());
    control.AttachObject(kValueMenuKey, holder.get());
    holder.release();
    return menu.release();
}

YPoint ToWindowPoint(const YValueControl& control, YPoint point)
{
    return YPoint{point.x + control.windowOrigin.x, point.y + control.windowOrigin.y};
}

} // namespace

bool YStandardValuePopups::EnterValueAsText(YValueControl& control, bool second)
{
    return YValueTextEntry::Run(control, second);
}

YPopupMenu* YStandardValuePopups::GetLastMenu(const YValueControl& control)
{
    auto* holder = dynamic_cast<YValueMenuHolder*>(control.GetAttached().GetObject(kValueMenuKey));
    return holder != nullptr ? holder->menu : nullptr;
}

void YStandardValuePopups::ShowValueMenu(YValueControl& control)
{
    YValueProperty* const shown = control.GetValue();
    const int32_t steps = shown->GetStepCount();
    YMenuList* menu = NewValueMenu(control, "YValueMenu");
    YOwnedItemList& entries = menu->GetMenuItems();
    int32_t currentStep = -1;
    for (int32_t i = 0; i < steps; ++i)
    {
        entries.Add(new YListItem(YSharedCaption(shown->GetStepCaption(i), 0x18), i));
        if (currentStep < 0 && shown->GetStepCaption(i) == shown->GetCaption())
            currentStep = i;
    }
    menu->Actualise();
    // The menu of a value's steps opens on the step the value has.
    menu->openingIndex = currentStep;
    menu->onClosed.Subscribe(&control, [&control, menu](const YControlNotifyPayload&) {
        if (menu->chosenValue < 0 || control.GetValue() == nullptr)
            return;
        control.RunGesture(YValueControl::kGestureBegin);
        control.ValueEdited(control.GetValue()->SetStep(menu->chosenValue));
        control.RunGesture(YValueControl::kGestureEnd);
    });
    menu->ShowPopup(control.GetCursorPos());
}

void YStandardValuePopups::ShowContextMenu(YValueControl& control, YPoint point)
{
    YMenuList* menu = NewValueMenu(control, "YValueContextMenu");
    YOwnedItemList& entries = menu->GetMenuItems();
    entries.Add(new YListItem(YSharedCaption("Help", 0x18), kContextHelp));
    auto* reset = new YListItem(YSharedCaption("Default value", 0x18), kContextDefault);
    entries.Add(reset);
    reset->SetEnabled(control.GetValue() != nullptr || control.GetMaxValue() != nullptr);
    if (YParameter* parameter = GetControlParameter(&control))
    {
        menu->AddSeparator();
        auto* information = new YListItem(YSharedCaption(parameter->GetName(false), 0x18), 0);
        entries.Add(information);
        information->SetEnabled(false);
    }
    menu->Actualise();
    menu->onClosed.Subscribe(&control, [&control, menu](const YControlNotifyPayload&) {
        switch (menu->chosenValue)
        {
        case kContextHelp:
            control.ShowHelpFor(&control);
            break;
        case kContextDefault:
            control.RunGesture(YValueControl::kGestureBegin);
            control.ResetValues();
            control.RunGesture(YValueControl::kGestureEnd);
            break;
        default:
            break;
        }
    });
    menu->ShowPopup(ToWindowPoint(control, point));
}

void InstallStandardValuePopups() noexcept
{
    static YStandardValuePopups popups;
    SetValueControlPopups(&popups);
}

} // namespace corvale
