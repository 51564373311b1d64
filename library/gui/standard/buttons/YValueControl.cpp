/*
 * Binds one or two values to a control and turns keys, clicks and taps into edits of them.
 * HandleInput picks the value and the step, wraps the edit in a begin and an end gesture, and
 * calls an edit method; these finish in ValueEdited, which orders an interval's values, refreshes
 * the text and runs the change event. Painting reads the values afresh but takes the text from a
 * cached caption, so a changed value needs Actualise before the display is right. Menus and text
 * entry are handed to the installed popups.
 */
#include "gui/standard/buttons/YValueControl.h"

#include "core/maps/YHashedName.h"
#include "core/threads/YScopedLock.h"
#include "gui/definitions/YDefinitionValueTypes.h"
#include "gui/definitions/YGuiDefinitionTypes.h"
#include "gui/drawing/YDrawer.h"
#include "gui/fonts/YTextLayout.h"
#include "gui/look/YLook.h"
#include "gui/standard/buttons/YValueControlPopups.h"
#include "gui/windows/YControlEvent.h"
#include "io/xml/YXMLNode.h"
#include "platform/MonotonicClock.h"
#include "plugin/properties/YProperty.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace corvale
{

namespace
{

// The press time of the tap gesture in milliseconds; -1 while none is pending. Process-wide: a
// tap may start on one control and end on another.
std::atomic<int64_t> tapPressMilliseconds{-1};

// Windows virtual keys as the window service reports them.
constexpr int32_t kKeyEnd = 0x23;
constexpr int32_t kKeyHome = 0x24;
constexpr int32_t kKeyLeft = 0x25;
constexpr int32_t kKeyUp = 0x26;
constexpr int32_t kKeyRight = 0x27;
constexpr int32_t kKeyDown = 0x28;
// Labels are centred both ways on one line.
constexpr uint8_t kLabelAlignment = 0x19;

} // namespace

// Ownership is recorded only for a non-null value, so the owning flag never stands beside a null
// pointer.
YValueControl::YValueControl(YControl* parent, const YString& name, YValueProperty* boundValue, bool ownsBoundValue)
    : YStatic(parent, name, YSharedCaption()), value(boundValue), ownsValue(ownsBoundValue && boundValue != nullptr)
{
    // Builds the value caption now, even without a value, so that Paint has one to draw.
    UpdateText();
}

YValueControl::~YValueControl()
{
    // Replacing each value with null deletes the owned ones and leaves those that belong to
    // someone else alone.
    SetValue(nullptr, false);
    SetMaxValue(nullptr, false);
}

void YValueControl::SetValue(YValueProperty* newValue, bool owned)
{
    // Giving the same pointer again must not delete the object about to be kept; such a call
    // changes only who owns it.
    if (ownsValue && value != newValue)
        delete value;
    value = newValue;
    ownsValue = owned && newValue != nullptr;
}

void YValueControl::SetMaxValue(YValueProperty* newValue, bool owned)
{
    if (ownsMaxValue && maxValue != newValue)
        delete maxValue;
    maxValue = newValue;
    ownsMaxValue = owned && newValue != nullptr;
}

std::unique_ptr<YValueProperty> YValueControl::CreateValue(const YControlTypeRegistry& registry, const YXMLNode& element)
{
    const YString typeName = element.GetRequiredAttribute(YHashedName("type")).GetString();
    // An unknown type name and a registered type that is not a value type factory both end as null
    // here, because dynamic_cast of a null pointer is null.
    const auto* factory = dynamic_cast<const YValueTypeFactory*>(registry.FindValueType(typeName.GetRef()));
    if (factory == nullptr)
        return nullptr;
    return factory->CreateProperty(element);
}

void YValueControl::LoadDefinition(const YXMLNode& definition)
{
    YStatic::LoadDefinition(definition);
    // Owned values of an earlier definition go; a value given by the owner stays bound unless
    // the definition describes one. The first element of each name counts.
    if (ownsValue)
        SetValue(nullptr, false);
    if (ownsMaxValue)
        SetMaxValue(nullptr, false);
    const YControlTypeRegistry& registry = EnsureGuiDefinitionRegistry();
    const YXMLNode* valueElement = nullptr;
    const YXMLNode* maxValueElement = nullptr;
    for (const YXMLNode* child = definition.GetFirstSubItem(); child != nullptr; child = child->GetNext())
    {
        if (valueElement == nullptr && CompareNoCase(child->GetName(), YString(kLiteral, "value")) == 0)
            valueElement = child;
        else if (maxValueElement == nullptr && CompareNoCase(child->GetName(), YString(kLiteral, "maxvalue")) == 0)
            maxValueElement = child;
    }
    // The control takes over the created property. When the element's type is unknown, release
    // gives null, so the element still unbinds whatever value was there.
    if (valueElement != nullptr)
        SetValue(CreateValue(registry, *valueElement).release(), true);
    if (maxValueElement != nullptr)
        SetMaxValue(CreateValue(registry, *maxValueElement).release(), true);
}

void YValueControl::BindValue(YValueProperty* newValue, bool owned)
{
    // The order matters: OnValueBound already sees the new value, and the text is rebuilt only
    // after an override has reacted to it.
    SetValue(newValue, owned);
    OnValueBound();
    Actualise();
}

// --- Edits -------------------------------------------------------------------------------------------

void YValueControl::ValueEdited(bool changed)
{
    // Keeps the first value at or below the upper one in interval controls. If the first is
    // dragged to 0.7 while the upper is 0.4, they end as 0.4 and 0.7. Equal positions are left
    // alone.
    if (changed && (valueFlags & kInterval) != 0 && value != nullptr && maxValue != nullptr &&
        value->GetNormalized() > maxValue->GetNormalized())
    {
        // Saved first, because the next line overwrites this position.
        const double first = value->GetNormalized();
        value->SetNormalized(maxValue->GetNormalized());
        maxValue->SetNormalized(first);
    }
    // Refreshes before the change event, so its handlers find the swapped values and the new text.
    if (changed)
        Actualise();
    // Runs even when nothing changed; callers that want no event have to return before
    // ValueEdited.
    ExecuteOnChange();
}

bool YValueControl::SetNormalizedValue(double normalized, bool second)
{
    YValueProperty* target = GetValue(second);
    if (target == nullptr)
        return false;
    // NaN goes to 0 like any position below the range.
    const double limited = normalized > 0.0 ? std::min(normalized, 1.0) : 0.0;
    // The limited position is what gets stored: 1.7 becomes 1.0 and -0.2 becomes 0.0.
    const bool changed = target->SetNormalized(limited);
    ValueEdited(changed);
    return changed;
}

bool YValueControl::StepValue(int32_t steps, bool second)
{
    YValueProperty* target = GetValue(second);
    // Leaves before ValueEdited, so a step of 0 runs no change event.
    if (steps == 0 || target == nullptr)
        return false;
    const bool changed = target->FineStep(steps);
    ValueEdited(changed);
    return changed;
}

bool YValueControl::ResetValues()
{
    if (value == nullptr && maxValue == nullptr)
        return false;
    bool changed = false;
    // The reset stands left of the || so that it is always called; with the operands swapped, a
    // change in the first value would skip the reset of the upper one.
    if (value != nullptr)
        changed = value->ResetToDefault() || changed;
    if (maxValue != nullptr)
        changed = maxValue->ResetToDefault() || changed;
    // One call covers both values, so a reset of an interval runs a single change event.
    ValueEdited(changed);
    return changed;
}

bool YValueControl::ResetToDefault(const YControlEvent& event)
{
    // The right click is the value control's own: its release opens no "Help" menu of the base.
    SetFlag(control_flags::kRightClickTaken, true);
    // Only these three keys are compared, and Ctrl must be the sole one held: Ctrl + Shift opens
    // the menu, while other modifier bits make no difference.
    const uint8_t keys = uint8_t(event.modifiers & (YControlEvent::kControlKey | YControlEvent::kAltKey | YControlEvent::kShiftKey));
    if (keys != YControlEvent::kControlKey)
    {
        // The event's point is the window's; the menu takes the control's.
        ShowContextMenu(YPoint{event.position.x - windowOrigin.x, event.position.y - windowOrigin.y});
        return false;
    }
    RunGesture(kGestureBegin);
    ResetValues();
    RunGesture(kGestureEnd);
    return true;
}

void YValueControl::StartTap() { tapPressMilliseconds.store(platform::GetMonotonicMilliseconds()); }

bool YValueControl::IsTapPending() noexcept { return tapPressMilliseconds.load() >= 0; }

bool YValueControl::ApplyTap(bool second)
{
    // Reads and clears the press in one atomic step, so a press is applied at most once. It is
    // used up even when this control lacks the asked value.
    const int64_t pressed = tapPressMilliseconds.exchange(-1);
    YValueProperty* target = GetValue(second);
    if (pressed < 0 || target == nullptr)
        return false;
    // Milliseconds to seconds: a release 1500 ms after the press passes 1.5.
    const double seconds = double(platform::GetMonotonicMilliseconds() - pressed) / 1000.0;
    const bool changed = target->SetFromDuration(seconds);
    ValueEdited(changed);
    return changed;
}

void YValueControl::RunGesture(int32_t gesture)
{
    onEditGesture.ExecuteImmediately(YControlGesturePayload{nullptr, this, gesture});
}

// --- Text and painting ---------------------------------------------------------------------------

YString YValueControl::GetLabelText() const
{
    YString text = label.GetText();
    return text.IsEmpty() ? GetDefaultCaption().GetText() : text;
}

void YValueControl::SetLabel(const YSharedCaption& newLabel)
{
    {
        // The lock covers the change of label and its alignment; the repaint is requested after it
        // is released.
        YScopedLock hold(captionLock);
        // Sharing the given handle drops the old label (its last handle destroys it).
        label = newLabel;
        OnCaptionChanged(label);
        // The label's caption becomes this control's own: centred both ways on one line.
        label.Edit().alignment = kLabelAlignment;
    }
    Invalidate();
}

void YValueControl::UpdateText()
{
    YString text = value != nullptr ? value->GetCaption() : YString();
    if (maxValue != nullptr)
    {
        // An interval reads as both captions in one text, such as "20 - 80".
        text.Append(" - ");
        text.Append(maxValue->GetCaption().GetRef());
    }
    // Unchanged text keeps its caption. The null check lets the first call through, when an empty
    // text would already equal the initial valueText.
    if (text == valueText && valueCaption.Get() != nullptr)
        return;
    valueText = text;
    valueCaption = YSharedCaption(valueText, uint8_t(kTextCentre | kTextCentreVertically | kTextSingleLine));
}

void YValueControl::Actualise()
{
    UpdateText();
    Invalidate();
}

void YValueControl::Paint(YDrawer& drawer)
{
    const YSize shown = GetEffectiveSize();
    if (value != nullptr && shown.width > 0 && shown.height > 0)
    {
        // An interval shows the span between its two values, a single value the span from its
        // bar origin.
        const double from = maxValue != nullptr ? value->GetNormalized() : value->GetOriginNormalized();
        const double to = maxValue != nullptr ? maxValue->GetNormalized() : value->GetNormalized();
        const auto column = [&](double position) {
            const double limited = position > 0.0 ? std::min(position, 1.0) : 0.0;
            return int32_t(std::lround(limited * shown.width));
        };
        // Sorting the ends lets the bar grow either way from its origin. At width 200, origin 0.5
        // and value 0.25 give columns 100 and 50, so the bar runs from 50 to 99.
        const int32_t left = column(std::min(from, to));
        const int32_t right = column(std::max(from, to));
        // Ends that round to the same column draw no bar.
        if (right > left)
        {
            uint32_t color = 0;
            if (YLook* look = GetLook())
                look->ComputeValueColor(color, this, valueBarColorize, valueBarAlpha);
            drawer.FillRectangle(YRect{left, 0, right - 1, shown.height - 1}, color, 1);
        }
    }
    // Drawn after the bar so the text stays on top, and also when no value is bound.
    valueCaption.Draw(drawer, YRect{0, 0, shown.width - 1, shown.height - 1});
}

// --- Input ---------------------------------------------------------------------------------------------

int32_t YValueControl::HandleEvent(YControlEvent& event)
{
    // The control's own editing comes first; the base sees only the events it declines.
    if (HandleInput(event))
        return 1;
    return YStatic::HandleEvent(event);
}

bool YValueControl::HandleInput(YControlEvent& event)
{
    // Ctrl cuts an arrow key's step from 10 fine units to 1.
    const bool fine = (event.modifiers & YControlEvent::kControlKey) != 0;
    // Shift moves the upper value of an interval.
    const bool second = (event.modifiers & YControlEvent::kShiftKey) != 0 && maxValue != nullptr;
    // Wraps a single edit in its own gesture, so handlers see begin, change, end in that order.
    const auto framed = [this](auto&& edit) {
        RunGesture(kGestureBegin);
        edit();
        RunGesture(kGestureEnd);
    };
    switch (event.kind)
    {
    case YControlEvent::kKeyDown:
    {
        const int32_t step = fine ? kFineArrowStep : kArrowStep;
        switch (event.key)
        {
        case kKeyUp:
        case kKeyRight:
            framed([&] { StepValue(step, second); });
            return true;
        case kKeyDown:
        case kKeyLeft:
            framed([&] { StepValue(-step, second); });
            return true;
        case kKeyHome:
            framed([&] { SetNormalizedValue(0.0, second); });
            return true;
        case kKeyEnd:
            framed([&] { SetNormalizedValue(1.0, second); });
            return true;
        default:
            return false;
        }
    }
    case YControlEvent::kRightDown:
        // Taken either way: the reset, or the context menu.
        ResetToDefault(event);
        return true;
    // A press without Alt is declined and goes on to the base. With Alt it only records the time;
    // the gesture opens at the release.
    case YControlEvent::kLeftDown:
        if ((event.modifiers & YControlEvent::kAltKey) == 0)
            return false;
        StartTap();
        return true;
    case YControlEvent::kLeftUp:
        // Without a pending press the release is declined, so no empty gesture is run.
        if ((event.modifiers & YControlEvent::kAltKey) == 0 || !IsTapPending())
            return false;
        framed([&] { ApplyTap(second); });
        return true;
    default:
        return false;
    }
}

void YValueControl::EnterValueAsText(bool second) { RequireValueControlPopups().EnterValueAsText(*this, second); }

void YValueControl::ShowValueMenu()
{
    YValueProperty* const shown = GetValue();
    if (shown == nullptr || (valueFlags & kValueMenuAllowed) == 0)
        return;
    // Values of more steps than this offer no menu of them (a 32-bit range would ask for
    // billions of entries).
    constexpr int32_t kMaxValueMenuSteps = 1000;
    const int32_t steps = shown->GetStepCount();
    // Both limits count: 1 and 1000 steps get a menu, 0 and 1001 do not.
    if (steps <= 0 || steps > kMaxValueMenuSteps)
        return;
    RequireValueControlPopups().ShowValueMenu(*this);
}

void YValueControl::ShowContextMenu(YPoint point) { RequireValueControlPopups().ShowContextMenu(*this, point); }

YPopupMenu* YValueControl::GetLastMenu() const
{
    // Asks without requiring, so that a query before any popups are installed answers null instead
    // of raising.
    YValueControlPopups* popups = GetValueControlPopups();
    return popups != nullptr ? popups->GetLastMenu(*this) : nullptr;
}

} // namespace corvale
