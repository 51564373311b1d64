#pragma once

#include "gui/standard/buttons/YSkinValueControl.h"

#include <cstdint>

namespace corvale
{

// The knob of the standard controls (GUI types "knob" and "rotator"): a skinned value control
// with a label, drawn as a square knob with its value text to the right. Made from definitions,
// by CreateKnob and by AddKnob. GUI thread.
class YKnob : public YSkinValueControl
{
public:
    static constexpr uint8_t kKnobLabelled = 0x01;
    // Set by the constructor: the value text may run past its text area (the control's client
    // rectangle). Cleared, the text is clipped to that area.
    static constexpr uint8_t kValueTextOverflow = 0x02;

    YKnob(YControl* parent, const YString& name, YValueProperty* boundValue, bool ownsBoundValue);

    // The value control's attributes, then "label" as the label's text when present.
    void LoadDefinition(const YXMLNode& definition) override;
    // The style's minimum size for the knob's control type ("rotator" or "knob").
    void ComputeOwnSize(int32_t& width, int32_t& height) override;
    // Stretches only horizontally, whatever its layouts say (the layout borders are brought up to
    // date as the base does).
    void GetResizableAxes(uint8_t& axes) override
    {
        ComputeLayoutBorders();
        axes = 1;
    }
    // The skinned lines, then "Knob" and its description.
    void BuildHelp(YXMLNode& help) override;
    // Inside the client rectangle and right of the knob's square (x above the height).
    bool IsOnValueText(YPoint point) override;

    // The value display; without kValueTextOverflow clipped to the client rectangle.
    void Paint(YDrawer& drawer) override;

    // A new reference to the knob's own caption, its label.
    YSharedCaption GetLabel() const override { return label; }
    // The knob's caption member itself: callers replace the label through it.
    YSharedCaption* GetLabelSlot() noexcept { return &label; }

    // The definition creators of "knob" and "rotator" (a knob painted as the "rotator" type in
    // the "large1" font).
    static YControl* CreateFromDefinition(YControl* owner, const YXMLNode& element);
    static YControl* CreateRotatorFromDefinition(YControl* owner, const YXMLNode& element);

    uint8_t knobFlags = kKnobLabelled | kValueTextOverflow;
};

// A knob under the parent labelled with the text (centred).
YKnob* CreateKnob(YControl* parent, const YString& captionText, const YString& name, YValueProperty* boundValue,
                  bool ownsBoundValue);
// A knob under the parent with the label, spanning both columns of the parent's last layout, or of
// a new two-column grid when the parent has none.
YKnob* AddKnob(YControl& parent, const YSharedCaption& knobLabel, const YString& knobName,
               YValueProperty* boundValue, bool ownsBoundValue);
// A knob labelled with the text (CreateKnob), added to the parent's last layout when it has one.
YKnob* AddKnobToLastLayout(YControl& parent, const YString& captionText, const YString& knobName,
                           YValueProperty* boundValue, bool ownsBoundValue);

} // namespace corvale
