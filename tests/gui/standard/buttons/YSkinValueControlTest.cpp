/*
 * Exercises a skinned value control through scripted mouse, wheel and key events and checks the
 * value it leaves in its property. The fixture places the control in a fake window and logs
 * changes and gesture codes in one list, so the tests can check their order as well as their
 * number. Most tests set the property directly, clear the log, send events and then compare both.
 * Drags normally go through the window, which also exercises mouse capture, while keys and wheel
 * events are handed straight to the control. Text entry and the value menu are replaced by
 * counters.
 */
#include "gui/standard/buttons/YSkinValueControl.h"

#include "gui/YControlBehaviourFixture.h"
#include "gui/windows/YControlEvent.h"
#include "io/xml/YXMLNode.h"
#include "plugin/properties/YIntegerProperty.h"
#include "plugin/parameters/YNumberProperty.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvale
{
namespace skin_value_control_test
{

namespace cf = control_flags;
using Ev = YControlEvent;

constexpr int32_t kEscape = 0x1B;
constexpr int32_t kBackspace = 0x08;

// A skinned value control that logs its text-entry and menu hooks and may claim a text area.
class HookedSkinControl : public YSkinValueControl
{
public:
    using YSkinValueControl::YSkinValueControl;
    // Records the flag instead of opening an editor, so the length of the list is the number of
    // times text entry was asked for.
    void EnterValueAsText(bool second) override { entries.push_back(second); }
    void ShowValueMenu() override { ++valueMenus; }
    // The point is relative to the control. With the control at y = 100, a window point at y = 135
    // is 35 down and on the text, while y = 120 is not.
    bool IsOnValueText(YPoint point) override { return textArea && point.y >= 30; }
    std::vector<bool> entries;
    int32_t valueMenus = 0;
    bool textArea = false;
};

// A skinned value control of 40 x 40 at (100, 100) in the scripted window, over a [0, 1] number
// at 0.5, logging changes ("c") and gestures ("0", "3").
class SkinValueControlTest : public test::YControlBehaviourFixture
{
protected:
    SkinValueControlTest()
    {
        // Presses of 20 pixels or so must have room both ways, so the value starts in the middle
        // of its range.
        value.SetDefault(0.5);
        control = new HookedSkinControl(window, YString("Knob"), &value, false);
        // Covers window points from 100 to 140 both ways, so the usual press at (120, 120) hits
        // its centre.
        control->position = YPoint{100, 100};
        control->size = YSize{40, 40};
        control->SetFlag(cf::kSizePassSetsSize, false);
        control->onChange.Subscribe(&listener, [this](const YControlNotifyPayload&) { edits.push_back("c"); });
        control->onEditGesture.Subscribe(&listener, [this](const YControlGesturePayload& payload) {
            edits.push_back(std::to_string(payload.gesture));
        });
        OpenWindow();
    }
    // Closes the window while value, listener and edits still exist, since a control destroyed
    // during a drag still reports the end of its gesture to them.
    ~SkinValueControlTest() override { CloseWindow(); }

    // A press at (120, 120), one move by (dx, dy), the release.
    void DragBy(int32_t dx, int32_t dy, int32_t button = Ev::kLeftDown, uint8_t modifiers = 0)
    {
        Send(button, YPoint{120, 120}, 0, modifiers);
        Send(Ev::kMouseMove, YPoint{120 + dx, 120 + dy}, 0, modifiers);
        // Relies on a button's release code being 3 above its press code, for the left and the
        // middle button alike.
        Send(button + 3, YPoint{120 + dx, 120 + dy}, 0, modifiers);
    }

    // An event handed to the control itself.
    int32_t Direct(int32_t kind, YPoint at = {}, int32_t key = 0)
    {
        // Skips the window's routing, so neither focus nor capture decides who gets the event. A
        // non-zero result means the control handled it.
        YControlEvent event = Event(control, kind, at, key);
        return control->HandleEvent(event);
    }

    YNumberProperty value;
    HookedSkinControl* control = nullptr;
    YEventSubscriber listener;
    std::vector<std::string> edits;
};

TEST(YSkinValueControlConstructionTest, StepIntervalFlagsAndScale)
{
    YControl window;
    YNumberProperty number;
    YIntegerProperty fourSteps;
    fourSteps.SetRange(0, 3);
    YIntegerProperty oneStep;
    oneStep.SetRange(5, 5);
    YIntegerProperty thousandSteps;
    thousandSteps.SetRange(1, 3000);
    struct Case
    {
        YValueProperty* value;
        int32_t interval;
    };
    // The interval fits 1000 divided by the number of values, never below 1: 0 to 3 is four
    // values, so 250, while 3000 values give less than one and end at 1. A missing property, a
    // continuous number and a range of a single value also yield 1.
    for (const Case c : {Case{nullptr, 1}, Case{&number, 1}, Case{&fourSteps, 250}, Case{&oneStep, 1},
                         Case{&thousandSteps, 1}})
    {
        YSkinValueControl control(&window, YString("S"), c.value, false);
        EXPECT_EQ(control.GetStepInterval(), c.interval);
        EXPECT_EQ(control.skinFlags, 0);
        EXPECT_EQ(control.scaleX, 1.0);
        EXPECT_EQ(control.scaleY, 1.0);
        EXPECT_FALSE(control.IsDragging());
    }
}

TEST_F(SkinValueControlTest, ADragMovesByPixelsOverTheScaleInOneGesture)
{
    struct Case
    {
        const char* name;
        uint8_t flags;
        int32_t button;
        uint8_t modifiers;
        int32_t dx;
        int32_t dy;
        double scale;
        double expected;
    };
    // At scale 1 the full range takes 200 pixels, so 20 pixels move 0.1. The slider flag doubles
    // the distance (20 / 400 = 0.05), and Ctrl or the middle button makes it ten times as long (20
    // / 2000 = 0.01). Both together give 40 / 4000 = 0.01, and a display scale of 2 halves the
    // effect. The sideways 7 and the upward 9 in the first and third cases must be ignored, as
    // they lie across the drag direction.
    const Case cases[] = {
        {"up", 0, Ev::kLeftDown, 0, 7, -20, 1.0, 0.6},
        {"down", 0, Ev::kLeftDown, 0, 0, 20, 1.0, 0.4},
        {"right with the horizontal flag", YSkinValueControl::kHorizontalDrag, Ev::kLeftDown, 0, 20, -9, 1.0, 0.6},
        {"left with the horizontal flag", YSkinValueControl::kHorizontalDrag, Ev::kLeftDown, 0, -20, 0, 1.0, 0.4},
        {"slider", YSkinValueControl::kSlider, Ev::kLeftDown, 0, 0, -20, 1.0, 0.55},
        {"Ctrl", 0, Ev::kLeftDown, Ev::kControlKey, 0, -20, 1.0, 0.51},
        {"middle button", 0, Ev::kMiddleDown, 0, 0, -20, 1.0, 0.51},
        {"slider with Ctrl", YSkinValueControl::kSlider, Ev::kLeftDown, Ev::kControlKey, 0, -40, 1.0, 0.51},
        {"display scale 2", 0, Ev::kLeftDown, 0, 0, -20, 2.0, 0.55},
        {"past the end", 0, Ev::kLeftDown, 0, 0, -200, 1.0, 1.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Set and initialised again for every case, so the scale of 2 does not carry over into the
        // case after it.
        fake->displayScale = c.scale;
        fake->Initialize(YWindows::Get());
        control->skinFlags = c.flags;
        // Writing to the property directly restarts each case from the middle; clearing the log
        // afterwards keeps only what the drag reports.
        value.SetNormalized(0.5);
        edits.clear();
        DragBy(c.dx, c.dy, c.button, c.modifiers);
        EXPECT_NEAR(value.GetNormalized(), c.expected, 1e-12);
        EXPECT_EQ(edits, (std::vector<std::string>{"0", "c", "3"}));
        EXPECT_FALSE(control->IsDragging());
    }
}

TEST_F(SkinValueControlTest, ThePointerIsWarpedBackToThePressPointOrTheNextMoveCountsFromWhereItIs)
{
    // Warped: every move counts from the press point.
    Send(Ev::kLeftDown, YPoint{120, 120});
    EXPECT_TRUE(control->IsDragging());
    EXPECT_EQ(window->capturedChild, control);
    // Ten pixels up, worth 0.05. The control then asks for the pointer to be put back at the press
    // point.
    Send(Ev::kMouseMove, YPoint{120, 110});
    ASSERT_FALSE(fake->pointerMovesTo.empty());
    EXPECT_EQ(fake->pointerMovesTo.back(), (YPoint{120, 120}));
    Send(Ev::kMouseMove, YPoint{120, 120}); // the warp's own move changes nothing
    Send(Ev::kMouseMove, YPoint{120, 110});
    // Two moves of ten pixels, each measured from the press point, add up to 0.1.
    EXPECT_NEAR(value.GetNormalized(), 0.6, 1e-12);
    Send(Ev::kLeftUp, YPoint{120, 110});
    EXPECT_EQ(window->capturedChild, nullptr);

    // Not warped: the second move counts from the first.
    fake->pointerMoves = false;
    value.SetNormalized(0.5);
    Send(Ev::kLeftDown, YPoint{120, 120});
    Send(Ev::kMouseMove, YPoint{120, 110});
    // Measured from the previous move this is ten more pixels, giving 0.6 in total. Measured from
    // the press point it would be twenty, and the result would be 0.65.
    Send(Ev::kMouseMove, YPoint{120, 100});
    EXPECT_NEAR(value.GetNormalized(), 0.6, 1e-12);
    Send(Ev::kLeftUp, YPoint{120, 100});
    // Each drag shows exactly two changes, so the move caused by the warp in the first drag was
    // not reported.
    EXPECT_EQ(edits, (std::vector<std::string>{"0", "c", "c", "3", "0", "c", "c", "3"}));
}

TEST_F(SkinValueControlTest, AValueWithStepsMovesInWholeSteps)
{
    YIntegerProperty steps;
    steps.SetRange(0, 4);
    control->BindValue(&steps, false);
    // 0 to 4 is five values, and 1000 / 5 = 200.
    EXPECT_EQ(control->GetStepInterval(), 200);
    struct Case
    {
        int32_t dy;
        int32_t expected;
    };
    // A step is a quarter of the range, 50 pixels: half a step rounds up.
    for (const Case c : {Case{-20, 0}, Case{-30, 1}, Case{-70, 1}, Case{-80, 2}, Case{-400, 4}})
    {
        // Over 50 pixels a step, 20 pixels is 0.4 and stays at 0, 30 is 0.6 and rounds to 1, 70 is
        // 1.4 and gives 1, and 80 is 1.6 and gives 2. 400 pixels would be 8 steps and stops at 4.
        SCOPED_TRACE(c.dy);
        steps.SetNormalized(0.0);
        edits.clear();
        DragBy(0, c.dy);
        EXPECT_EQ(steps.Get(), c.expected);
        // A move that stays inside the first step tells nobody.
        const std::vector<std::string> expected =
            c.expected == 0 ? std::vector<std::string>{"0", "3"} : std::vector<std::string>{"0", "c", "3"};
        EXPECT_EQ(edits, expected);
    }
    // The local property dies with this test while the control lives until the fixture closes, so
    // it must be bound back first.
    control->BindValue(&value, false);
    EXPECT_EQ(control->GetStepInterval(), 1);
}

TEST_F(SkinValueControlTest, EscOrBackspaceDuringADragRestoreTheStartAndEndIt)
{
    for (const int32_t key : {kEscape, kBackspace})
    {
        SCOPED_TRACE(key);
        value.SetNormalized(0.5);
        edits.clear();
        Send(Ev::kLeftDown, YPoint{120, 120});
        Send(Ev::kMouseMove, YPoint{120, 100});
        EXPECT_NEAR(value.GetNormalized(), 0.6, 1e-12);
        EXPECT_NE((Direct(Ev::kKeyDown, {}, key)), 0);
        // Compared exactly: the start value is put back as it was, not reached by undoing the
        // movement.
        EXPECT_EQ(value.GetNormalized(), 0.5);
        EXPECT_FALSE(control->IsDragging());
        EXPECT_EQ(window->capturedChild, nullptr);
        // The release after it and further moves change nothing.
        Send(Ev::kMouseMove, YPoint{120, 90});
        Send(Ev::kLeftUp, YPoint{120, 90});
        EXPECT_EQ(value.GetNormalized(), 0.5);
        // The second change is the restore. The single 3 comes from the key, so the later release
        // does not end the gesture again.
        EXPECT_EQ(edits, (std::vector<std::string>{"0", "c", "c", "3"}));
    }
    // Without a drag they change nothing.
    edits.clear();
    value.SetNormalized(0.25);
    Direct(Ev::kKeyDown, {}, kEscape);
    Direct(Ev::kKeyDown, {}, kBackspace);
    EXPECT_EQ(value.GetNormalized(), 0.25);
    EXPECT_TRUE(edits.empty());
}

TEST_F(SkinValueControlTest, AControlDestroyedDuringADragEndsTheGesture)
{
    Send(Ev::kLeftDown, YPoint{120, 120});
    Send(Ev::kMouseMove, YPoint{120, 100});
    // Deleted while it holds the mouse capture; the pointer is cleared so that nothing in the
    // fixture uses it again.
    delete control;
    control = nullptr;
    EXPECT_EQ(edits, (std::vector<std::string>{"0", "c", "3"}));
    // The window must have dropped its capture, or these events would go to the deleted control.
    Send(Ev::kMouseMove, YPoint{120, 90});
    Send(Ev::kLeftUp, YPoint{120, 90});
    // Destruction ends the gesture but keeps the edit, unlike Esc, which restores the start value.
    EXPECT_NEAR(value.GetNormalized(), 0.6, 1e-12);
}

TEST_F(SkinValueControlTest, CursorsFollowTheDragAndItsDirection)
{
    // Any non-null value will do; it only shows that GetCursor resets the custom cursor to null.
    void* custom = &custom;
    EXPECT_EQ(control->GetCursor(YPoint{120, 120}, custom), YSkinValueControl::kCursorVertical);
    EXPECT_EQ(custom, nullptr);
    control->skinFlags = YSkinValueControl::kHorizontalDrag;
    EXPECT_EQ(control->GetCursor(YPoint{120, 120}, custom), YSkinValueControl::kCursorHorizontal);
    control->textArea = true;
    EXPECT_EQ(control->GetCursor(YPoint{120, 135}, custom), YSkinValueControl::kCursorHand);
    Send(Ev::kLeftDown, YPoint{120, 120});
    // A running drag hides the cursor and takes precedence over the hand, even above the text.
    EXPECT_EQ(control->GetCursor(YPoint{120, 135}, custom), YSkinValueControl::kCursorNone);
    EXPECT_EQ(control->GetCursor(YPoint{120, 120}, custom), YSkinValueControl::kCursorNone);
    Send(Ev::kLeftUp, YPoint{120, 120});
    EXPECT_EQ(control->GetCursor(YPoint{120, 120}, custom), YSkinValueControl::kCursorHorizontal);
}

TEST_F(SkinValueControlTest, WheelNotchesStepFourFineUnitsEachInOneGesture)
{
    struct Case
    {
        int32_t wheel;
        double expected;
    };
    // Fine steps of 0.00025; a part notch counts as one.
    for (const Case c : {Case{120, 0.501}, Case{-240, 0.498}, Case{30, 0.501}, Case{-30, 0.499}})
    {
        // One notch is 120 units and four fine steps, 4 * 0.00025 = 0.001. So -240 moves by
        // -0.002, while 30 and -30 still count as a full notch in their own direction.
        SCOPED_TRACE(c.wheel);
        value.SetNormalized(0.5);
        edits.clear();
        // Built by hand because Direct has no argument for the wheel amount.
        YControlEvent event = Event(control, Ev::kWheel, {120, 120});
        event.wheel = c.wheel;
        EXPECT_NE(control->HandleEvent(event), 0);
        EXPECT_NEAR(value.GetNormalized(), c.expected, 1e-12);
        EXPECT_EQ(edits, (std::vector<std::string>{"0", "c", "3"}));
    }
}

TEST_F(SkinValueControlTest, ShiftClickDoubleClickAndTheTextAreaOpenTheTextEntryOrTheValueMenu)
{
    Send(Ev::kLeftDown, YPoint{120, 120}, 0, Ev::kShiftKey);
    // With Shift the press starts no drag, so the log stays empty right to the end of the test.
    EXPECT_FALSE(control->IsDragging());
    Send(Ev::kLeftUp, YPoint{120, 120}, 0, Ev::kShiftKey);
    EXPECT_EQ(control->entries, (std::vector<bool>{false}));
    EXPECT_NE((Direct(Ev::kLeftDoubleClick, {120, 120})), 0);
    EXPECT_EQ(control->entries.size(), 2u);
    control->textArea = true;
    Send(Ev::kLeftDown, YPoint{120, 135});
    EXPECT_FALSE(control->IsDragging());
    Send(Ev::kLeftUp, YPoint{120, 135});
    EXPECT_EQ(control->entries.size(), 3u);

    // With text entry disallowed the same click falls back to the value menu. A count of 1
    // afterwards also proves that the earlier clicks did not open the menu while text entry was
    // allowed.
    control->valueFlags &= ~YValueControl::kTextEntryAllowed;
    Send(Ev::kLeftDown, YPoint{120, 120}, 0, Ev::kShiftKey);
    Send(Ev::kLeftUp, YPoint{120, 120}, 0, Ev::kShiftKey);
    EXPECT_EQ(control->valueMenus, 1);
    // With both flags cleared the click does nothing, and neither counter moves.
    control->valueFlags &= ~YValueControl::kValueMenuAllowed;
    Send(Ev::kLeftDown, YPoint{120, 120}, 0, Ev::kShiftKey);
    Send(Ev::kLeftUp, YPoint{120, 120}, 0, Ev::kShiftKey);
    EXPECT_EQ(control->valueMenus, 1);
    EXPECT_EQ(control->entries.size(), 3u);
    EXPECT_EQ(value.GetNormalized(), 0.5);
    EXPECT_TRUE(edits.empty());
}

TEST_F(SkinValueControlTest, HelpListsTheGesturesAfterTheBaseHelp)
{
    control->SetHelp(YString("A knob."));
    YXMLNode help(YString("help").GetRef());
    control->BuildHelp(help);
    // The base class's help text stays in the info attribute; the gestures are added as child
    // nodes after it.
    EXPECT_EQ(help.FindAttribute("info")->GetValue().GetString(), YString("A knob."));
    std::vector<YString> lines;
    for (const YXMLNode* item = help.GetFirstSubItem(); item != nullptr; item = item->GetNext())
    {
        EXPECT_EQ(item->GetName(), YString("controlitem"));
        lines.push_back(item->GetValue().GetString());
    }
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], YString("<control>Click and drag using the left mouse button</control> to change the value."));
    EXPECT_EQ(lines[4], YString("<control>Esc or Backspace keys</control> restore the original value when either one is "
                                "pressed during dragging."));
    EXPECT_EQ(lines[6], YString("<control>Alt + press then release</control> measures the time between the press and "
                                "the release and applies it as time/frequency tap. Usable only for certain values of "
                                "course."));
}

} // namespace skin_value_control_test
} // namespace corvale
