/*
 * Drives a tracker with synthetic mouse, wheel and key events and checks the values it writes, the
 * order of its change and gesture events, its cursor and its help text. The fixture installs the
 * style and defaults, then each test that sends events calls Make once, which builds the tracker,
 * subscribes the log and opens the window. At goes through the window's dispatch, so a drag keeps
 * receiving moves that lie outside the tracker; Key and Wheel call the tracker's own handler.
 * Edits land as strings in one shared log, which tests clear before the steps they want to judge.
 */
#include "gui/standard/buttons/YTracker.h"

#include "gui/YControlBehaviourFixture.h"
#include "gui/opengl/YGPUSettings.h"
#include "gui/windows/YControlEvent.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLNode.h"
#include "io/xml/YXMLReader.h"
#include "plugin/parameters/YNumberProperty.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvale
{
namespace tracker_test
{

namespace cf = control_flags;
using Ev = YControlEvent;
using virtual_keys::kEscape;
using virtual_keys::kBackspace;
using virtual_keys::kHome;
using virtual_keys::kEnd;
using virtual_keys::kLeft;
using virtual_keys::kUp;

// One fine unit of a [0, 1] number.
constexpr double kFine = 0.00025;

// The stream is attached to the characters of text and parsed before the function returns, so the
// string outlives the reads even when the caller passes a literal.
void Parse(YXMLNode& root, const std::string& text)
{
    YMemoryStream stream;
    stream.AttachBuffer(static_cast<const void*>(text.data()), static_cast<int64_t>(text.size()));
    ParseXML(root, stream);
}

// The test style with the value text in the right 40 pixels of a tracker.
class TrackerStyle : public test::YTestStyle
{
public:
    YRect& GetTrackerRect(YRect& rect, YControl* control) override
    {
        // Rectangles are inclusive, hence 39 for 40 columns. With the tracker at x 100 and 201
        // wide, the text covers window x 261 to 300, or local x 161 to 200: presses at local 170
        // and 180 hit it, presses at 20 do not.
        return rect = YRect{control->clientRect.right - 39, control->clientRect.top, control->clientRect.right,
                            control->clientRect.bottom};
    }
};

// A [0, 1] number that records the durations it is given.
class TapNumber : public YNumberProperty
{
public:
    bool SetFromDuration(double seconds) override
    {
        durations.push_back(seconds);
        // The seconds double as the new normalized value, so a tap of 0.5 s sets 0.5.
        return SetNormalized(seconds);
    }
    std::vector<double> durations;
};

// A tracker that logs its text-entry and context-menu hooks.
class HookedTracker : public YTracker
{
public:
    using YTracker::YTracker;
    // Takes the place of the real text entry, so no editor opens; the logged flag is false for the
    // lower value and true for the upper one.
    void EnterValueAsText(bool second) override { entries.push_back(second); }
    void ShowContextMenu(YPoint) override { ++menus; }
    std::vector<bool> entries;
    int32_t menus = 0;
};

// A tracker of 201 x 20 at (100, 100) (track fraction = local x / 200), over [0, 1] numbers at
// 0.5 (and, as an interval, an upper value at 0.75), logging changes ("c") and gestures ("0",
// "3").
class TrackerTest : public test::YControlBehaviourFixture
{
protected:
    TrackerTest()
    {
        // The style is in place before Make creates the tracker. The tests rely on SetDefault
        // moving the current value too: the text-entry test expects 0.5 and 0.75 without setting
        // them.
        window->windowLook = &trackerStyle;
        value.SetDefault(0.5);
        upper.SetDefault(0.75);
    }
    ~TrackerTest() override
    {
        // The GPU settings are shared and outlive the fixture; a flag left on would stop the
        // pointer from being put back in later tests.
        GetGPUSettings().tabletMode = false;
        CloseWindow();
    }

    // Until this runs tracker is null, so it comes before Key, Wheel or a look at the tracker.
    // Passing upper makes the tracker an interval, a null pointer a plain one. Both numbers stay
    // members of the fixture.
    void Make(bool interval)
    {
        tracker = new HookedTracker(window, YString("Tracker"), &value, false, interval ? &upper : nullptr, false);
        tracker->position = YPoint{100, 100};
        // 201 pixels make 200 steps, so local x 50 is exactly 0.25. The flag below is cleared
        // before OpenWindow because the tests count on this size surviving the layout.
        tracker->size = YSize{201, 20};
        tracker->SetFlag(cf::kSizePassSetsSize, false);
        tracker->onChange.Subscribe(&listener, [this](const YControlNotifyPayload&) { edits.push_back("c"); });
        tracker->onEditGesture.Subscribe(&listener, [this](const YControlGesturePayload& payload) {
            // The gesture number becomes its own entry: 0 opens an edit and 3 closes it, so one
            // complete edit reads 0, c, 3.
            edits.push_back(std::to_string(payload.gesture));
        });
        OpenWindow();
    }

    // An event at a point of the tracker (local coordinates) through the window's dispatch.
    int32_t At(int32_t kind, int32_t x, int32_t y = 10, uint8_t modifiers = 0, int32_t touch = 0)
    {
        YControlEvent event = Event(window, kind, YPoint{100 + x, 100 + y}, 0, modifiers);
        event.touch = touch;
        return window->DispatchEvent(event);
    }
    int32_t Key(int32_t kind, int32_t key, uint8_t modifiers = 0)
    {
        // Calling the handler directly leaves focus and hit testing out, and the result tells
        // whether the key was taken.
        YControlEvent event = Event(tracker, kind, YPoint{150, 110}, key, modifiers);
        return tracker->HandleEvent(event);
    }
    int32_t Wheel(int32_t delta, uint8_t modifiers = 0)
    {
        YControlEvent event = Event(tracker, Ev::kWheel, YPoint{150, 110}, 0, modifiers);
        event.wheel = delta;
        return tracker->HandleEvent(event);
    }

    TrackerStyle trackerStyle;
    YNumberProperty value;
    YNumberProperty upper;
    HookedTracker* tracker = nullptr;
    YEventSubscriber listener;
    std::vector<std::string> edits;
};

TEST_F(TrackerTest, ConstructionSettingsAndTheDefinitionElement)
{
    Make(false);
    EXPECT_EQ(tracker->controlType, 11);
    EXPECT_EQ(tracker->layoutRatio.y, 0);
    EXPECT_EQ(tracker->styleIndexes[0], 45);
    EXPECT_EQ(tracker->styleIndexes[1], 49);
    EXPECT_EQ(tracker->dragFlags, 0);
    EXPECT_FALSE(tracker->IsInterval());

    YXMLNode definition;
    Parse(definition, "<window><tracker><value type=\"int\" max=\"10\" value=\"3\"/>"
                      "<maxvalue type=\"int\" max=\"10\" value=\"7\"/></tracker></window>");
    // Loading into a bare owner shows that the tracker element creates the child by itself; the
    // maxvalue element is what turns that child into an interval.
    YControl owner(window, YString("Owner"));
    owner.LoadDefinition(definition);
    ASSERT_EQ(owner.GetChildCount(), 1);
    auto* made = dynamic_cast<YTracker*>(owner.GetChild(0));
    // The cast gives null for another control type, so the test has to stop here before made is
    // used.
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsInterval());
    EXPECT_EQ(made->GetValue()->GetStoredText(), "3");
    EXPECT_EQ(made->GetMaxValue()->GetStoredText(), "7");
}

// A left press jumps to the pointer: 50 / 200 = 0.25, then 150 / 200 = 0.75. Local x 400 would be
// 2.0 and is limited to 1.0. The release at the same point adds no change, so the three c entries
// are the press and the two moves.
TEST_F(TrackerTest, ALeftDragSetsTheTrackFractionFromPressToReleaseInOneGesture)
{
    Make(false);
    At(Ev::kLeftDown, 50);
    EXPECT_DOUBLE_EQ(value.GetNormalized(), 0.25);
    EXPECT_EQ(tracker->dragFlags, YTracker::kAbsoluteDrag);
    At(Ev::kMouseMove, 150);
    EXPECT_DOUBLE_EQ(value.GetNormalized(), 0.75);
    At(Ev::kMouseMove, 400);
    EXPECT_DOUBLE_EQ(value.GetNormalized(), 1.0);
    At(Ev::kLeftUp, 400);
    EXPECT_EQ(tracker->dragFlags, 0);
    EXPECT_EQ(edits, (std::vector<std::string>{"0", "c", "c", "c", "3"}));
    // A move after the release is no drag.
    At(Ev::kMouseMove, 20);
    EXPECT_DOUBLE_EQ(value.GetNormalized(), 1.0);
}

// One pixel up is worth 4 fine units, so 10 pixels are 40 units or 0.01. With the pointer put back
// after each move, both are measured from the press: 10 + 20 pixels = 120 units, 0.5 to 0.53.
// Otherwise the second move adds just the 10 pixels since the first: 80 units, 0.52. A display
// scale of 2 halves the travel to 60 units, 0.515.
TEST_F(TrackerTest, AFineDragStepsFourFineUnitsPerPixelAndHoldsThePointerUnlessItCannot)
{
    Make(false);
    struct Case
    {
        const char* name;
        int32_t button;
        uint8_t modifiers;
        double scale;
        bool tablet;
        int32_t touch;
        // The value after moves to 10 and then 20 pixels above the press point.
        double expected;
        // Whether the pointer is expected back at the press point after each move.
        bool warped;
    };
    const Case cases[] = {
        // Warped: both moves count from the press point (40 + 80 units).
        {"Ctrl + left", Ev::kLeftDown, Ev::kControlKey, 1.0, false, 0, 0.5 + 120 * kFine, true},
        {"middle button", Ev::kMiddleDown, 0, 1.0, false, 0, 0.5 + 120 * kFine, true},
        {"display scale 2", Ev::kMiddleDown, 0, 2.0, false, 0, 0.5 + 60 * kFine, true},
        // Not warped: the second move counts from the first (40 + 40 units).
        {"TabletMode", Ev::kLeftDown, Ev::kControlKey, 1.0, true, 0, 0.5 + 80 * kFine, false},
        {"touch", Ev::kMiddleDown, 0, 1.0, false, 1, 0.5 + 80 * kFine, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The scale is written before Initialize, which runs again for each case. The log of
        // pointer moves is cleared after it, so it holds just those of the drag.
        fake->displayScale = c.scale;
        fake->Initialize(YWindows::Get());
        GetGPUSettings().tabletMode = c.tablet;
        fake->pointerMovesTo.clear();
        value.SetNormalized(0.5);
        edits.clear();
        At(c.button, 60, 10, c.modifiers, c.touch);
        EXPECT_EQ(tracker->dragFlags, YTracker::kFineDrag);
        // The press does not move the value.
        EXPECT_DOUBLE_EQ(value.GetNormalized(), 0.5);
        // Local y 0 and -10 lie 10 and 20 pixels above the press at y 10. The second point is
        // already outside the tracker and reaches it because a drag is running.
        At(Ev::kMouseMove, 60, 0, c.modifiers, c.touch);
        At(Ev::kMouseMove, 60, -10, c.modifiers, c.touch);
        EXPECT_NEAR(value.GetNormalized(), c.expected, 1e-12);
        if (c.warped)
        {
            // One entry for each move, and the target is the press point in window coordinates:
            // 100 + 60 and 100 + 10.
            ASSERT_EQ(fake->pointerMovesTo.size(), 2u);
            EXPECT_EQ(fake->pointerMovesTo.back(), (YPoint{160, 110}));
        }
        else
        {
            EXPECT_TRUE(fake->pointerMovesTo.empty());
        }
        void* custom = nullptr;
        // The pointer is hidden in all these fine drags, also for touch and TabletMode, where it
        // is not put back.
        EXPECT_EQ(tracker->GetCursor(YPoint{160, 110}, custom), YTracker::kCursorNone);
        // A release kind lies 3 above its press kind, so one table column serves both events.
        At(c.button + 3, 60, -10, c.modifiers, c.touch);
        EXPECT_EQ(tracker->dragFlags, 0);
        EXPECT_EQ(edits, (std::vector<std::string>{"0", "c", "c", "3"}));
    }
}

// One notch is a delta of 120, so 240 gives 8 units. 60 is less than a notch yet counts as a whole
// one, 4 units. A delta of 0 is handled but edits nothing. With Shift or Ctrl the tracker declines
// the event.
TEST_F(TrackerTest, TheWheelStepsFourFineUnitsPerNotchInAGestureEach)
{
    Make(false);
    struct Case
    {
        int32_t delta;
        uint8_t modifiers;
        int32_t handled;
        int32_t units;
    };
    const Case cases[] = {{240, 0, 1, 8}, {60, 0, 1, 4}, {-60, 0, 1, -4}, {-360, 0, 1, -12}, {0, 0, 1, 0},
                          {120, Ev::kShiftKey, 0, 0}, {120, Ev::kControlKey, 0, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.delta);
        value.SetNormalized(0.5);
        edits.clear();
        EXPECT_EQ(Wheel(c.delta, c.modifiers), c.handled);
        EXPECT_NEAR(value.GetNormalized(), 0.5 + c.units * kFine, 1e-12);
        const std::vector<std::string> framed{"0", "c", "3"};
        // Zero units must leave the log empty, without even a 0, 3 pair around nothing.
        EXPECT_EQ(edits, c.units != 0 ? framed : std::vector<std::string>{});
    }
}

// An arrow is 10 fine units, 0.5 to 0.4975, and Ctrl cuts it to one, 0.5 to 0.50025. End without
// Alt takes the lower value to 1.0, above the upper value's 0.75, and the two are neither limited
// nor exchanged.
TEST_F(TrackerTest, KeysStepOrSetTheValueAndWithAltTheUpperLimit)
{
    Make(true);
    struct Case
    {
        int32_t key;
        uint8_t modifiers;
        double lower;
        double upper;
    };
    const Case cases[] = {
        {kEnd, 0, 1.0, 0.75},
        {kHome, 0, 0.0, 0.75},
        {kLeft, 0, 0.5 - 10 * kFine, 0.75},
        {kUp, Ev::kControlKey, 0.5 + kFine, 0.75},
        {kEnd, Ev::kAltKey, 0.5, 1.0},
        {kLeft, Ev::kAltKey | Ev::kControlKey, 0.5, 0.75 - kFine},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        value.SetNormalized(0.5);
        upper.SetNormalized(0.75);
        edits.clear();
        EXPECT_EQ(Key(Ev::kKeyDown, c.key, c.modifiers), 1);
        EXPECT_NEAR(value.GetNormalized(), c.lower, 1e-12);
        EXPECT_NEAR(upper.GetNormalized(), c.upper, 1e-12);
        EXPECT_EQ(edits, (std::vector<std::string>{"0", "c", "3"}));
        // Their releases never reach the control base.
        EXPECT_EQ(Key(Ev::kKeyUp, c.key, c.modifiers), 1);
    }
    // Other keys, and Esc while idle, go to the control base and edit nothing.
    edits.clear();
    EXPECT_EQ(Key(Ev::kKeyDown, 'A'), 0);
    // The result is left unchecked, as it is the base's own answer; what counts is that nothing
    // was edited.
    Key(Ev::kKeyDown, kEscape);
    Key(Ev::kKeyUp, kEscape);
    EXPECT_TRUE(edits.empty());
    EXPECT_DOUBLE_EQ(value.GetNormalized(), 0.5);
}

TEST_F(TrackerTest, EscOrBackspaceDuringADragRestoreOnlyTheDraggedValueAsItsPressFoundIt)
{
    Make(true);
    // The two values start apart, so restoring the wrong one would show.
    value.SetNormalized(0.25);
    upper.SetNormalized(0.75);
    // A left drag: the lower value goes back; the upper one is untouched.
    At(Ev::kLeftDown, 100);
    // The press had set 0.5 and this move sets 120 / 200 = 0.6. Esc goes back to 0.25, the value
    // before the press, not to what the press itself set.
    At(Ev::kMouseMove, 120);
    EXPECT_EQ(Key(Ev::kKeyDown, kEscape), 1);
    EXPECT_DOUBLE_EQ(value.GetNormalized(), 0.25);
    EXPECT_DOUBLE_EQ(upper.GetNormalized(), 0.75);
    EXPECT_TRUE(tracker->IsDragging());
    // The restore undoes the edit but does not end the drag: the next move sets 90 / 200 = 0.45 as
    // usual.
    At(Ev::kMouseMove, 90);
    EXPECT_DOUBLE_EQ(value.GetNormalized(), 0.45);
    At(Ev::kLeftUp, 90);

    // A right drag of the upper limit: the right press saved both, and the key restores the
    // upper value to its own saved place (not the lower one's).
    edits.clear();
    At(Ev::kRightDown, 120);
    EXPECT_DOUBLE_EQ(upper.GetNormalized(), 0.6);
    At(Ev::kMouseMove, 130);
    EXPECT_EQ(Key(Ev::kKeyDown, kBackspace), 1);
    EXPECT_DOUBLE_EQ(upper.GetNormalized(), 0.75);
    EXPECT_DOUBLE_EQ(value.GetNormalized(), 0.45);
    At(Ev::kRightUp, 130);
    // The changes are the press (0.6), the move (0.65) and the restore (0.75), which runs inside
    // the gesture the press opened.
    EXPECT_EQ(edits, (std::vector<std::string>{"0", "c", "c", "c", "3"}));

    // Alt during a fine drag steps and restores the upper value; the middle press saved it.
    upper.SetNormalized(0.6);
    // The press carries no Alt, so which value a fine drag steers is decided by the modifiers of
    // the later move and key, not by the press.
    At(Ev::kMiddleDown, 50);
    At(Ev::kMouseMove, 50, 0, Ev::kAltKey);
    EXPECT_NEAR(upper.GetNormalized(), 0.6 + 40 * kFine, 1e-12);
    EXPECT_EQ(Key(Ev::kKeyDown, kEscape, Ev::kAltKey), 1);
    EXPECT_DOUBLE_EQ(upper.GetNormalized(), 0.6);
    EXPECT_DOUBLE_EQ(value.GetNormalized(), 0.45);
    // During a fine drag the key's release is swallowed.
    EXPECT_EQ(Key(Ev::kKeyUp, kEscape), 1);
    At(Ev::kMiddleUp, 50);
}

TEST_F(TrackerTest, ShiftOrTheValueTextOpenTheTextEntryOnReleaseWithoutMovingTheValue)
{
    Make(true);
    struct Case
    {
        const char* name;
        int32_t press;
        uint8_t modifiers;
        int32_t x;
        bool second;
    };
    // At local x 20 it is Shift that asks for the entry; 170 and 180 lie in the text area, which
    // starts at 161, and need no modifier.
    const Case cases[] = {
        {"Shift + left", Ev::kLeftDown, Ev::kShiftKey, 20, false},
        {"left on the text", Ev::kLeftDown, 0, 180, false},
        {"Shift + right", Ev::kRightDown, Ev::kShiftKey, 20, true},
        {"right on the text", Ev::kRightDown, 0, 170, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        tracker->entries.clear();
        edits.clear();
        // The press alone starts no drag and calls no hook; the entry waits for the release.
        At(c.press, c.x, 10, c.modifiers);
        EXPECT_EQ(tracker->dragFlags, 0);
        EXPECT_TRUE(tracker->entries.empty());
        At(c.press + 3, c.x, 10, c.modifiers);
        EXPECT_EQ(tracker->entries, std::vector<bool>{c.second});
        EXPECT_DOUBLE_EQ(value.GetNormalized(), 0.5);
        EXPECT_DOUBLE_EQ(upper.GetNormalized(), 0.75);
        EXPECT_TRUE(edits.empty());
    }
    // Double clicks enter the values too.
    tracker->entries.clear();
    At(Ev::kLeftDoubleClick, 20);
    At(Ev::kLeftUp, 20);
    At(Ev::kRightDoubleClick, 20);
    At(Ev::kRightUp, 20);
    EXPECT_EQ(tracker->entries, (std::vector<bool>{false, true}));

    // Without text entry Shift + left press drags as any other.
    tracker->valueFlags &= ~YValueControl::kTextEntryAllowed;
    tracker->entries.clear();
    At(Ev::kLeftDown, 20, 10, Ev::kShiftKey);
    At(Ev::kLeftUp, 20, 10, Ev::kShiftKey);
    // 20 / 200 = 0.1: with the flag gone, Shift no longer diverts the press and the value jumps to
    // the pointer.
    EXPECT_DOUBLE_EQ(value.GetNormalized(), 0.1);
    EXPECT_TRUE(tracker->entries.empty());
}

TEST_F(TrackerTest, AnAltPressThenReleaseAppliesTheTapInOneGesture)
{
    // Time moves only by Advance, so the 500 ms between press and release are exact and need no
    // waiting.
    test::FakeClock clock;
    TapNumber tapped;
    value.SetNormalized(0.9);
    Make(false);
    // The tap needs a number that records durations, so it replaces the fixture's value; false
    // leaves it owned by the test, where it lives on the stack.
    tracker->BindValue(&tapped, false);
    At(Ev::kLeftDown, 20, 10, Ev::kAltKey);
    EXPECT_EQ(tracker->dragFlags, 0);
    clock.Advance(500);
    // Cleared between press and release, so the log below shows that the whole gesture belongs to
    // the release.
    edits.clear();
    At(Ev::kLeftUp, 20, 10, Ev::kAltKey);
    ASSERT_EQ(tapped.durations.size(), 1u);
    EXPECT_DOUBLE_EQ(tapped.durations[0], 0.5);
    EXPECT_EQ(edits, (std::vector<std::string>{"0", "c", "3"}));
}

// Plain means without an upper value; in an interval the right button drags the upper limit
// instead. With Ctrl the menu count stays at 1, so the reset replaces the menu, and the value goes
// from 0.1 to its default of 0.5.
TEST_F(TrackerTest, ARightClickOnAPlainTrackerOpensTheMenuOrWithCtrlResets)
{
    Make(false);
    value.SetNormalized(0.1);
    At(Ev::kRightDown, 20);
    At(Ev::kRightUp, 20);
    EXPECT_EQ(tracker->menus, 1);
    EXPECT_DOUBLE_EQ(value.GetNormalized(), 0.1);
    edits.clear();
    At(Ev::kRightDown, 20, 10, Ev::kControlKey);
    At(Ev::kRightUp, 20, 10, Ev::kControlKey);
    EXPECT_EQ(tracker->menus, 1);
    EXPECT_DOUBLE_EQ(value.GetNormalized(), 0.5);
    EXPECT_EQ(edits, (std::vector<std::string>{"0", "c", "3"}));
}

TEST_F(TrackerTest, TheCursorShowsTheTextEntryAndTheDrag)
{
    Make(false);
    void* custom = nullptr;
    // The points are window coordinates: 280 lies in the text area (261 to 300), 120 on the track.
    EXPECT_EQ(tracker->GetCursor(YPoint{280, 110}, custom), YTracker::kCursorHand);
    const int32_t plain = tracker->GetCursor(YPoint{120, 110}, custom);
    EXPECT_NE(plain, YTracker::kCursorHand);
    // GetCursor is given no event, so Shift has to come from the platform's input state, which the
    // fake supplies.
    fake->inputFlags = Ev::kShiftKey;
    EXPECT_EQ(tracker->GetCursor(YPoint{120, 110}, custom), YTracker::kCursorHand);
    fake->inputFlags = 0;
    At(Ev::kLeftDown, 20);
    EXPECT_EQ(tracker->GetCursor(YPoint{120, 110}, custom), YTracker::kCursorArrow);
    At(Ev::kLeftUp, 20);
    tracker->valueFlags &= ~YValueControl::kTextEntryAllowed;
    EXPECT_EQ(tracker->GetCursor(YPoint{280, 110}, custom), plain);
}

// Turning text entry off removes one line from the plain help (7 to 6) and two from the interval
// help (8 to 6).
TEST_F(TrackerTest, TheHelpListsThePlainOrTheIntervalGestures)
{
    struct Case
    {
        bool interval;
        bool textEntry;
        const char* name;
        size_t lines;
        const char* firstLine;
    };
    const Case cases[] = {
        {false, true, "Tracker", 7, "<control>Click and drag using the left mouse button</control> to change the value."},
        {false, false, "Tracker", 6, "<control>Click and drag using the left mouse button</control> to change the value."},
        {true, true, "Interval tracker", 8,
         "<control>Click and drag using the left mouse button</control> to change the bottom limit."},
        {true, false, "Interval tracker", 6,
         "<control>Click and drag using the left mouse button</control> to change the bottom limit."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.lines);
        YControl root;
        // The help needs neither a window nor events, so a bare parent is enough. The tracker is
        // declared after root and so destroyed first, while its parent still exists.
        YTracker help(&root, YString("T"), &value, false, c.interval ? &upper : nullptr, false);
        if (!c.textEntry)
            help.valueFlags &= ~YValueControl::kTextEntryAllowed;
        YXMLNode node;
        help.BuildHelp(node);
        EXPECT_EQ(node.GetAttributeString("controlname", YString()), c.name);
        EXPECT_EQ(node.GetAttributeString("control", YString()).Left(24), "Slider is an alternative");
        std::vector<YString> lines;
        for (const YXMLNode* item = node.GetFirstSubItem(); item != nullptr; item = item->GetNext())
            lines.push_back(item->GetValue().GetString());
        // Asserted, because lines[0] and lines.back() below need a filled list.
        ASSERT_EQ(lines.size(), c.lines);
        EXPECT_EQ(lines[0], c.firstLine);
        EXPECT_EQ(lines.back().Left(43), "<control>Alt + press then release</control>");
    }
}

} // namespace tracker_test
} // namespace corvale
