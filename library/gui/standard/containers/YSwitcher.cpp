/*
 * Steps a bound value from one choice to the next and can offer a menu of values. The arrows, the
 * wheel and the up and down keys all go through StepChoice, which wraps the change in a gesture,
 * refreshes the control and tells the listeners. The value may be null: steps then do nothing, and
 * HandleEvent decides from the value and the right arrow whether to take a left click itself or
 * pass it to YStatic.
 */
#include "gui/standard/containers/YSwitcher.h"

#include "gui/definitions/YDefinitionLayouts.h"
#include "gui/definitions/YDefinitionValueTypes.h"
#include "gui/standard/buttons/YRepeaterButton.h"
#include "gui/standard/YStandardHelp.h"
#include "gui/standard/buttons/YValueInput.h"
#include "gui/windows/YControlEvent.h"
#include "io/xml/YXMLNode.h"
#include "plugin/properties/YProperty.h"

namespace corvale
{

namespace
{

constexpr int32_t kSwitcherSideRight = 1;

YRepeaterButton* MakeSwitcherArrow(YControl* owner, const char* name, const char* icon)
{
    YSharedCaption caption;
    caption.Edit().SetIcon(definition_names::FindStdIcon(YString(icon)));
    auto* arrow = new YRepeaterButton(owner, YString(name), caption);
    arrow->ShowBackground(false);
    (new YSideLayout(owner, kSwitcherSideRight))->Add(arrow);
    return arrow;
}

void AddSwitcherHelpLine(YXMLNode& help, const char* line) { AddHelpItem(help, YString(line)); }

} // namespace

YSwitcher::YSwitcher(YControl* parent, const YString& name, YValueProperty* boundValue, bool ownsBoundValue,
                     bool arrows)
    : YValueControl(parent, name, boundValue, ownsBoundValue)
{
    controlType = kControlTypeSwitcher;
    SetFlag(control_flags::kTabStop, true);
    // With a ratio of 0 a splitter does not count the switcher as resizable in height.
    layoutRatio.y = 0;
    styleIndexes[0] = 44;
    styleIndexes[1] = 48;
    // Without arrows both pointers stay null, which HasVisibleRightArrow checks for.
    if (!arrows)
        return;
    rightArrow = MakeSwitcherArrow(this, "Right", "righttriangle");
    leftArrow = MakeSwitcherArrow(this, "Left", "lefttriangle");
    rightArrow->onClick.Subscribe(this, [this](const YButtonValuePayload&) { StepChoice(1, false); });
    leftArrow->onClick.Subscribe(this, [this](const YButtonValuePayload&) { StepChoice(-1, false); });
}

YSwitcher::~YSwitcher() = default;

YControl* YSwitcher::CreateFromDefinition(YControl* owner, const YXMLNode& element)
{
    auto* switcher = new YSwitcher(owner, YString(), nullptr, false, true);
    switcher->LoadDefinition(element);
    switcher->UpdateText();
    return switcher;
}

bool YSwitcher::HasVisibleRightArrow() const noexcept { return rightArrow != nullptr && rightArrow->IsVisible(); }

bool YSwitcher::StepChoice(int32_t count, bool fine)
{
    YValueProperty* bound = GetValue();
    if (bound == nullptr || count == 0)
        return false;
    // From here to the end of the gesture there is no return, so begin and end stay paired even
    // when the value did not change.
    RunGesture(kGestureBegin);
    const bool changed = fine ? bound->FineStep(count) : bound->Step(count, 0);
    if (changed)
    {
        // The control is refreshed before the listeners run, so they meet it in its new state.
        Actualise();
        ExecuteOnChange();
    }
    RunGesture(kGestureEnd);
    return changed;
}

int32_t YSwitcher::HandleEvent(YControlEvent& event)
{
    const YPoint local{event.position.x - windowOrigin.x, event.position.y - windowOrigin.y};
    const bool inside = local.x >= clientRect.left && local.x <= clientRect.right && local.y >= clientRect.top &&
                        local.y <= clientRect.bottom;
    const bool hasValue = GetValue() != nullptr;
    const bool menuAllowed = hasValue && (valueFlags & kValueMenuAllowed) != 0;
    switch (event.kind)
    {
    case YControlEvent::kLeftDown:
    case YControlEvent::kLeftDoubleClick:
        // The press is taken here, but the menu opens on release. Without a value and with a
        // visible right arrow, the click goes on to YStatic.
        if (inside && (hasValue || !HasVisibleRightArrow()))
            return 1;
        break;
    case YControlEvent::kLeftUp:
        if (!inside || (!hasValue && HasVisibleRightArrow()))
            break;
        if (menuAllowed)
            ShowValueMenu();
        return 1;
    case YControlEvent::kRightUp:
        if (!inside)
            break;
        // A bound value is handed to ResetToDefault together with the event, a control with only a
        // maximum value resets its values inside a gesture, and one with neither just tells the
        // listeners.
        if (hasValue)
        {
            ResetToDefault(event);
        }
        else if (GetMaxValue() != nullptr)
        {
            RunGesture(kGestureBegin);
            ResetValues();
            RunGesture(kGestureEnd);
        }
        else
        {
            ExecuteOnChange();
        }
        return 1;
    case YControlEvent::kWheel:
    {
        // A wheel turn with ctrl, alt or shift held is left to YStatic.
        if ((event.modifiers & (YControlEvent::kControlKey | YControlEvent::kAltKey | YControlEvent::kShiftKey)) != 0)
            break;
        const int32_t notches = WheelNotches(event.wheel);
        // The wheel takes fine steps, unlike the arrows and keys. A count of 0 changes nothing,
        // but the event still counts as handled.
        StepChoice(notches, true);
        return 1;
    }
    case YControlEvent::kKeyDown:
        switch (event.key)
        {
        case virtual_keys::kEnter:
            if (!hasValue)
                break;
            if (menuAllowed)
                ShowValueMenu();
            return 1;
        case virtual_keys::kUp:
            // Without a value the step does nothing, yet the key is still taken.
            StepChoice(1, false);
            return 1;
        case virtual_keys::kDown:
            StepChoice(-1, false);
            return 1;
        default:
            break;
        }
        break;
    case YControlEvent::kKeyUp:
        // Mirrors the key-down cases, so a key taken on the way down is also taken on release, and
        // Enter without a value passes through both times.
        if ((event.key == virtual_keys::kEnter && hasValue) || event.key == virtual_keys::kUp ||
            event.key == virtual_keys::kDown)
            return 1;
        break;
    default:
        break;
    }
    // Calls YStatic directly, so a HandleEvent of YValueControl would not run.
    return YStatic::HandleEvent(event);
}

int32_t YSwitcher::GetCursor(YPoint point, void*& customCursor)
{
    // The hand shows for any bound value, even when its menu is not allowed.
    if (GetValue() != nullptr)
    {
        customCursor = nullptr;
        return kCursorHand;
    }
    return YStatic::GetCursor(point, customCursor);
}

void YSwitcher::BuildHelp(YXMLNode& help)
{
    YValueControl::BuildHelp(help);
    SetHelpDescription(help, "Switcher",
                       "Switcher is an alternative to a tracker or knob control, but it has a limited set of values.");
    AddSwitcherHelpLine(help, "<control>Left mouse button</control> shows a menu with list of all possible values. "
                              "This function might be unavailable in certain cases when the number of possible values "
                              "is too high.");
    AddSwitcherHelpLine(help, "<control>Right mouse button</control> shows a menu with additional options. Hold "
                              "<control>ctrl/cmd</control> to select the default value.");
    AddSwitcherHelpLine(help, "<control>Up</control> and <control>Down</control> arrow keys, <control>buttons</control> "
                              "in the control and <control>mouse-wheel</control> increase or decrease the value.");
}

} // namespace corvale
