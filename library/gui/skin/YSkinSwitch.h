#pragma once

#include "gui/skin/YSkinKnob.h"
#include "gui/windows/YTimer.h"

#include <cstdint>
#include <vector>

namespace corvale
{

// A click area of a switch: the state index it selects and its rectangle in skin pixels
// (inclusive), relative to the control.
struct YSkinSwitchItem
{
    double value = 0.0;
    YRect rect;
};

// The skin window's switch or selector: a knob with N states that steps through them by clicks
// instead of drags (one state: an on/off toggle). It draws as the knob, one filmstrip frame per
// state, or one rounded rectangle per state with "rectenable". Clicks can be limited to named
// rectangles ("item" children) or to the image's opaque pixels; a click elsewhere goes to the
// control behind. GUI thread.
class YSkinSwitch : public YSkinKnob
{
public:
    YSkinSwitch(YControl* parent, const YString& name, YValueProperty* boundValue, bool ownsBoundValue);
    ~YSkinSwitch() override;

    // Without "rectenable" the knob's drawing; with it the state rectangles, answering false.
    bool PaintBackground(YDrawer& drawer) override;
    int32_t HandleEvent(YControlEvent& event) override;
    // -1 where the switch is not clickable, the link cursor on its click areas.
    int32_t GetCursor(YPoint point, void*& customCursor) override;

    // The knob's reading, then the switch's attributes and "item" children. Raises the knob's
    // errors and, for an item without "value", "pos" or "size", the missing attribute's error.
    void LoadSkin(YXMLNode& node, YImageMap* imageSource) override;

    // Whether a point (control coordinates) takes clicks: always without a minimum click alpha,
    // a state image or rectangles; else when the image's pixel there (second frame of a strip)
    // is at least that opaque.
    bool IsClickableAt(YPoint point);

    // The number of states (the knob's frame count).
    int32_t GetStateCount() const noexcept { return frameCount; }

    // With "blend" a new state fades in: the shown position moves towards the value's on the
    // animation timer, a quarter of a state per tick, and the pictures cross-fade on the way.
    // Momentary switches and single-state switches change at once.
    static constexpr int32_t kAnimationMilliseconds = 25;
    static constexpr double kAnimationStatesPerTick = 0.25;
    // The base's text, then the fade towards the value's new position (see above).
    void Actualise() override;
    // The shown position while a fade runs, else the knob's.
    double GetPaintPosition() override;
    bool IsAnimating() const noexcept { return animationTimer.IsTimerRunning(); }

    bool clickSwitching = true;
    // The value shows a state that the click's command sets (the A and B letters over the active
    // slot): the mouse is taken as by a switch without a value, whose left click runs the click
    // event and whose right click the base takes (the "Help" menu), and no gesture edits the value.
    bool stateByCommand = false;
    bool arrows = false;
    bool verticalStates = false;
    bool rectanglesEnabled = false;
    uint32_t rectangleColors[2] = {0xFFFFFFFFu, 0xFFFFFFFFu};
    uint8_t rectangleFillAlphas[2] = {1, 1};
    int32_t rectangleRadius = 0;
    uint8_t stateAlphas[2] = {255, 255};
    uint8_t minimumClickAlpha = 0;
    // Read for the skin; no drawing uses it.
    uint32_t pressedColor = 0xFFFFFFFFu;
    int32_t spacing = 0;
    std::vector<YSkinSwitchItem> items;
    // Run at once when a click leaves the value above 0.5; the payload's value is 1.
    YEvent<YControlNotifyPayload> onSwitchedOn;
    // Run at once by every press of a momentary switch (which shows its pressed state instead of
    // a value and leaves its value alone); the payload's value is 1.
    YEvent<YControlNotifyPayload> onClick;

private:
    void PaintRectangles(YDrawer& drawer);
    // The point in skin pixels and the first item that contains it (null when none does).
    const YSkinSwitchItem* FindItemAt(YPoint point) const;
    // The press and release of a momentary switch.
    int32_t HandleMomentaryEvent(YControlEvent& event);
    // A press that the switch does not take goes to the sibling behind it, else to the base.
    int32_t PassPressOn(YControlEvent& event);
    // Stores a new normalised value, runs the change event and, above 0.5, the switched-on event.
    void ApplyClick(double normalized);
    int32_t CurrentState() const;
    void StepState(int32_t steps);
    void ResetByCtrlClick();
    void OnAnimationTick();

    // The position the pictures showed last (below 0: none yet); the animation state.
    double shownPosition = -1.0;
    // Declared last, so that it stops before anything its tick uses goes.
    YTimer animationTimer;
};

} // namespace corvale
