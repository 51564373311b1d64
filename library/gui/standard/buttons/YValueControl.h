#pragma once

#include "gui/controls/YStatic.h"

#include <cstdint>
#include <memory>

namespace corvale
{

class YControlTypeRegistry;
class YPopupMenu;
class YValueProperty;

// Where a drag of a value control started: the anchor point (control coordinates) and the
// normalised positions of both values at the press.
struct YValueDragState
{
    YPoint anchor;
    double startValue = 0.0;
    double startUpperValue = 0.0;
};

// The base of the controls that edit a typed value (knobs, trackers, value buttons, switchers):
// the bound value and, for interval controls, the upper value. Either one is owned when the
// control created it (from its definition) or was given it with ownership.
//
// Every edit runs the change event (YControl::onChange) and is framed by the gesture event
// (YControl::onEditGesture): begin (kGestureBegin) at a drag's press or before a single edit, end
// (kGestureEnd) at the release or after it. Parameter bindings follow both. GUI thread.
class YValueControl : public YStatic
{
public:
    // The payloads of the gesture event.
    static constexpr int32_t kGestureBegin = 0;
    static constexpr int32_t kGestureEnd = 3;

    // The value-control flags.
    enum : uint32_t
    {
        kTextEntryAllowed = 0x02,
        kValueMenuAllowed = 0x04,
        // Swaps the two values when the first exceeds the second.
        kInterval = 0x08,
    };

    // Fine units an arrow key moves the value (kFineArrowStep with Ctrl).
    static constexpr int32_t kArrowStep = 10;
    static constexpr int32_t kFineArrowStep = 1;

    // Binds the value (may be null); ownsBoundValue makes the control delete it.
    YValueControl(YControl* parent, const YString& name, YValueProperty* boundValue, bool ownsBoundValue);
    ~YValueControl() override;

    // The common attributes, then the value from the child "value" and the maximum value from
    // the child "maxvalue" (each replacing an owned one).
    void LoadDefinition(const YXMLNode& definition) override;

    // The property the element's "type" names, configured by the element; null when no value
    // type has that name. A missing "type" raises "Could not find required attribute ({0}).".
    static std::unique_ptr<YValueProperty> CreateValue(const YControlTypeRegistry& registry, const YXMLNode& element);

    YValueProperty* GetValue() const noexcept { return value; }
    YValueProperty* GetMaxValue() const noexcept { return maxValue; }
    // The first (second false) or the upper value.
    YValueProperty* GetValue(bool second) const noexcept { return second ? maxValue : value; }
    // Replaces the bound value (an owned one is deleted first).
    void SetValue(YValueProperty* newValue, bool owned);
    void SetMaxValue(YValueProperty* newValue, bool owned);
    // Binds another value object as SetValue does, then rebuilds the value text and repaints.
    void BindValue(YValueProperty* newValue, bool owned);

    // --- Edits (each runs the change event; re-actualises when the value changed) ---------------

    // Sets the first or second value's normalised position, limited to 0 .. 1. Nothing without
    // that value; answers whether it changed.
    bool SetNormalizedValue(double normalized, bool second);
    // Moves the first or second value by steps fine units. Nothing for 0 steps or without that
    // value; answers whether it changed.
    bool StepValue(int32_t steps, bool second);
    // Both values back to their defaults; answers whether one changed.
    bool ResetValues();
    // A right click: with Ctrl alone the values go back to their defaults (answering true),
    // any other right click opens the context menu (answering false).
    bool ResetToDefault(const YControlEvent& event);
    // Runs the change event, with the interval's swap first and Actualise when changed.
    void ValueEdited(bool changed);

    // The tap gesture: the start records a process-wide press time; the apply gives the seconds
    // since the press to the value's SetFromDuration and clears it. Answers whether the value
    // changed (false without a press).
    void StartTap();
    bool ApplyTap(bool second);
    static bool IsTapPending() noexcept;

    // The gesture event, at once.
    void RunGesture(int32_t gesture);

    // The popups below open through the installed YValueControlPopups (RequireValueControlPopups:
    // a YException without them).
    // Opens the text entry of the value (or, with second, of the upper value): a popup titled
    // "Enter new value" or "Enter new maximum value" whose text is applied as one edit.
    virtual void EnterValueAsText(bool second);
    // A menu of every step of the value at the pointer; the chosen step becomes the value (one
    // gesture). Nothing without a value, with the value menu not allowed, or with no steps or
    // more than a thousand.
    virtual void ShowValueMenu();
    // "Help", "Default value" (both values to their defaults, one gesture) and, for a control
    // bound to a parameter, the parameter's name; point in control coordinates.
    virtual void ShowContextMenu(YPoint point);
    // The menu ShowValueMenu or ShowContextMenu made last (kept until the next one), or null.
    YPopupMenu* GetLastMenu() const;
    // Whether a point (control coordinates) lies on the value text; false unless a control
    // overrides it.
    virtual bool IsOnValueText(YPoint point)
    {
        (void)point;
        return false;
    }

    void SetLabel(const YSharedCaption& newLabel);
    // The label of the control kind that shows one (the knob answers its own caption, as a new
    // reference to it); a value control without a label of its own answers a new empty caption.
    virtual YSharedCaption GetLabel() const { return GetDefaultCaption(); }
    // The caption every value control falls back to when its label shows no text: an empty caption
    // of its own (alignment 24).
    YSharedCaption GetDefaultCaption() const { return YSharedCaption(YString(), uint8_t(24)); }
    // The label's text, or the default caption's when the label has none.
    YString GetLabelText() const;
    // Rebuilds the value text from the bound value.
    void UpdateText();
    const YString& GetValueText() const noexcept { return valueText; }

    // Rebuilds the value text and repaints.
    void Actualise() override;
    // The plain value display: the value bar from the value's bar origin to its position, then
    // the value text.
    void Paint(YDrawer& drawer) override;
    int32_t HandleEvent(YControlEvent& event) override;
    // The value controls' own keyboard and mouse editing: arrows, Home and End, the wheel, the
    // Ctrl + right-click reset and the Alt tap. Answers whether it took the event.
    virtual bool HandleInput(YControlEvent& event);

    int16_t valueBarAlpha = 0;
    int16_t valueBarColorize = -1;
    uint32_t valueFlags = kTextEntryAllowed | kValueMenuAllowed;
    int32_t styleIndexes[2] = {0, 0};
    YValueDragState dragState;
    YString valueName;

protected:
    // Told by BindValue that another value is bound, before the control re-actualises.
    virtual void OnValueBound() {}

    YSharedCaption label;
    YString valueText;
    YSharedCaption valueCaption;

private:
    YValueProperty* value = nullptr;
    YValueProperty* maxValue = nullptr;
    bool ownsValue = false;
    bool ownsMaxValue = false;
};

} // namespace corvale
