/*
 * Checks a scroll bar through its public calls: position and range setters, keys, wheel, mouse
 * drags, XML definitions and saved state. Tests build their own controls, so they share no state,
 * only the small helpers that parse XML, log change events and make mouse events. The thumb's
 * pixel ends come from ComputeThumb, so a test sets the bar's size and calls it before it reads or
 * drags the thumb, and again once the position has moved. Expected values follow from two rules:
 * the last position is maximum - page + 1, and the thumb is the page scaled onto the pixels
 * between the arrows.
 */
#include "gui/standard/containers/YScrollBar.h"

#include "gui/YTestStyle.h"
#include "core/YException.h"
#include "gui/definitions/YGuiDefinitionTypes.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLNode.h"
#include "io/xml/YXMLReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvale
{
namespace scroll_bar_test
{

void Parse(YXMLNode& root, const std::string& text)
{
    YMemoryStream stream;
    // The stream gets a pointer into text, which outlives it: even a string built from a literal
    // at the call site lives until the call returns.
    stream.AttachBuffer(static_cast<const void*>(text.data()), static_cast<int64_t>(text.size()));
    ParseXML(root, stream);
}

// Counts the bar's change events and what the bar showed while each ran.
struct ChangeLog : YEventSubscriber
{
    explicit ChangeLog(YScrollBar& bar)
    {
        // The callback captures this, so a log must stay where it was built while its bar can
        // still notify. It reads the bar during the event, not afterwards, which is how a test can
        // tell whether a state change came before or after the notification.
        bar.onChange.Subscribe(this, [this](const YControlNotifyPayload& payload) {
            auto* source = static_cast<YScrollBar*>(payload.control);
            positions.push_back(source->GetPosition());
            shownWhileRunning.push_back(source->IsVisible() && source->IsEnabled());
        });
    }
    std::vector<int32_t> positions;
    std::vector<bool> shownWhileRunning;
};

// A style with 16-pixel scroll-bar arrows.
class ArrowStyle : public test::YTestStyle
{
public:
    int32_t GetScrollBarArrowSize(YControl*) override { return 16; }
};

YControlEvent Mouse(int32_t kind, int32_t along, bool horizontal = false)
{
    // The offset across the bar is fixed at 3 pixels, inside the 10 and 12 pixel widths used here,
    // so only the distance along the bar decides what is hit.
    YControlEvent event;
    event.kind = kind;
    event.position = horizontal ? YPoint{along, 3} : YPoint{3, along};
    return event;
}

TEST(YScrollBarTest, SettersClampTheirPositionAndNotifyOnlyOnChange)
{
    YControl root;
    // Range 0 to 99 with a page of 10 puts the last position at 99 - 10 + 1 = 90, the limit that
    // the calls below run into.
    YScrollBar bar(&root, YString("bar"), YScrollBar::kVertical, 0, 99, 0, 10);
    ChangeLog log(bar);
    EXPECT_EQ(bar.controlType, 16);
    EXPECT_EQ(bar.layoutRatio.x, 0);
    EXPECT_EQ(bar.layoutRatio.y, 100);
    EXPECT_FALSE(bar.HasFlag(control_flags::kTabStop));

    EXPECT_TRUE(bar.SetPosition(95, true));
    EXPECT_EQ(bar.GetPosition(), 90);
    // 200 is clamped to 90, where the bar already stands, so the call returns false and logs
    // nothing. The next call does move the bar and returns true, but its false argument keeps it
    // silent.
    EXPECT_FALSE(bar.SetPosition(200, true));
    EXPECT_TRUE(bar.SetPosition(-5, false));
    EXPECT_EQ(bar.GetPosition(), 0);
    EXPECT_EQ(log.positions, std::vector<int32_t>{90});

    bar.PageDown(true);
    bar.PageDown(true);
    EXPECT_EQ(bar.GetPosition(), 20);
    bar.ScrollToEnd(true);
    EXPECT_EQ(bar.GetPosition(), 90);
    bar.PageDown(true); // at the end already: no event
    bar.PageUp(true);
    EXPECT_EQ(bar.GetPosition(), 80);
    bar.ScrollToStart(false);
    EXPECT_EQ(bar.GetPosition(), 0);
    EXPECT_EQ(log.positions, (std::vector<int32_t>{90, 10, 20, 90, 80}));

    // The constructor clamps too, and a horizontal bar stretches across.
    YScrollBar across(&root, YString(), YScrollBar::kHorizontal, 10, 20, 50, 5);
    // The last position is 20 - 5 + 1 = 16, so the requested 50 ends there.
    EXPECT_EQ(across.GetPosition(), 16);
    EXPECT_EQ(across.controlType, 15);
    EXPECT_EQ(across.layoutRatio.x, 100);
    EXPECT_EQ(across.layoutRatio.y, 0);
}

TEST(YScrollBarTest, SetRangeLimitsThePageAndShowsTheBarByItsActivity)
{
    YControl root;
    YScrollBar bar(&root, YString(), YScrollBar::kVertical, 0, 100, 0, 10);
    ChangeLog log(bar);
    // A page of 50 is cut to the 10 units of the range 0 to 9. That leaves 0 as the one possible
    // position, and the bar turns inactive: disabled, yet still visible without kAutoHide. The
    // event is sent although the position is 0 before and after.
    bar.SetRange(0, 9, 7, 50, true);
    EXPECT_EQ(bar.GetPage(), 10);
    EXPECT_EQ(bar.GetPosition(), 0);
    EXPECT_FALSE(bar.IsActive());
    EXPECT_FALSE(bar.IsEnabled());
    EXPECT_TRUE(bar.IsVisible());
    EXPECT_EQ(log.positions.size(), 1u);

    // A page of 0 is raised to 1, so the last position is 99 and 95 is kept.
    bar.SetRange(0, 99, 95, 0, false);
    EXPECT_EQ(bar.GetPage(), 1);
    EXPECT_EQ(bar.GetPosition(), 95);
    EXPECT_TRUE(bar.IsEnabled());
    EXPECT_EQ(log.positions.size(), 1u);

    bar.scrollFlags = YScrollBar::kAutoHide;
    // The maximum lies below the minimum: the position falls back to the minimum, 5, and kAutoHide
    // now hides the inactive bar.
    bar.SetRange(5, 4, 3, 1, false);
    EXPECT_EQ(bar.GetPosition(), 5);
    EXPECT_FALSE(bar.IsVisible());
    // Extreme ranges do not overflow.
    bar.SetRange(INT32_MIN, INT32_MAX, INT32_MAX, INT32_MAX, false);
    EXPECT_EQ(bar.GetPage(), INT32_MAX);
    // INT32_MAX - INT32_MAX + 1 = 1. The range spans 2^32 units, more than 32 bits can count, so
    // the arithmetic behind this and the thumb needs a wider type.
    EXPECT_EQ(bar.GetPosition(), 1);
    EXPECT_TRUE(bar.IsVisible());
    bar.size = YSize{10, 100};
    bar.ComputeThumb(16, 8);
    // The track scale is 100 - 2 x 16 - 1 = 67 pixels. Position 1 lies just past half of the
    // range, so the start is 33.5 rounded to 34, and the page reaches the range's end at 67.
    EXPECT_EQ(bar.GetThumbStart(), 16 + 34);
    EXPECT_EQ(bar.GetThumbEnd(), 16 + 67);
}

TEST(YScrollBarTest, LineStepsWheelAndKeys)
{
    YControl root;
    // The line step matches page / 16 rounded down, but at least 1: 10 gives 1, 40 gives 2 and
    // 1000 gives 62.
    for (const auto& [page, step] : std::vector<std::pair<int32_t, int32_t>>{{10, 1}, {40, 2}, {1000, 62}})
    {
        YScrollBar bar(&root, YString(), YScrollBar::kVertical, 0, 100000, 0, page);
        EXPECT_EQ(bar.GetLineStep(), step) << page;
    }
    struct Case
    {
        int32_t orientation;
        int32_t delta;
        int32_t expected;
    };
    // Page 40 gives a line step of 2; a delta below one notch counts as one.
    for (const Case& c : {Case{YScrollBar::kVertical, 60, 98}, Case{YScrollBar::kVertical, 240, 96},
                          Case{YScrollBar::kVertical, -30, 102}, Case{YScrollBar::kVertical, 0, 100},
                          Case{YScrollBar::kHorizontal, 60, 102}, Case{YScrollBar::kHorizontal, 240, 104},
                          Case{YScrollBar::kVertical, 180, 97}})
    {
        // One notch is 120. A delta of 240 moves two steps of 2, from 100 to 96, and 180 moves 180
        // x 2 / 120 = 3, to 97, so the scaling comes before the division. A horizontal bar turns
        // the sign round: the same 240 leads to 104.
        YScrollBar bar(&root, YString(), c.orientation, 0, 999, 100, 40);
        YControlEvent wheel;
        wheel.kind = YControlEvent::kWheel;
        wheel.wheel = c.delta;
        EXPECT_EQ(bar.HandleEvent(wheel), 1);
        EXPECT_EQ(bar.GetPosition(), c.expected) << c.orientation << " " << c.delta;
    }

    YScrollBar bar(&root, YString(), YScrollBar::kVertical, 0, 999, 100, 40);
    ChangeLog log(bar);
    const auto key = [&bar](int32_t kind, int32_t code) {
        YControlEvent event;
        event.kind = kind;
        event.key = code;
        return bar.HandleEvent(event);
    };
    namespace vk = virtual_keys;
    for (int32_t code : {vk::kPageDown, vk::kPageUp, vk::kDown, vk::kRight, vk::kUp, vk::kLeft, vk::kEnd, vk::kHome})
        EXPECT_EQ(key(YControlEvent::kKeyDown, code), 1);
    EXPECT_EQ(log.positions, (std::vector<int32_t>{140, 100, 102, 104, 102, 100, 960, 0}));
    // A key release is reported as handled too, but does not scroll: the position is still the 0
    // that Home left.
    EXPECT_EQ(key(YControlEvent::kKeyUp, vk::kPageDown), 1);
    EXPECT_EQ(bar.GetPosition(), 0);
}

TEST(YScrollBarTest, EnsureVisibleBringsTheUnitsIntoThePage)
{
    YControl root;
    struct Case
    {
        int32_t position;
        int32_t page;
        int32_t expected;
    };
    // The 8 acts as an exclusive end. From 0 with a page of 4 the bar moves just far enough, to 8
    // - 4 = 4, and shows 4 to 7. From 3 with a page of 10 nothing needs to move. A page of 2
    // cannot hold units 5 to 7, so the first unit wins and the result is 5, not 6.
    for (const Case& c : {Case{10, 4, 5}, Case{0, 4, 4}, Case{3, 10, 3}, Case{0, 2, 5}})
    {
        YScrollBar bar(&root, YString(), YScrollBar::kVertical, 0, 99, c.position, c.page);
        bar.EnsureVisible(5, 8, false);
        EXPECT_EQ(bar.GetPosition(), c.expected) << c.position << " " << c.page;
    }
}

TEST(YScrollBarTest, ThumbGeometryWidensAndStaysInsideTheTrack)
{
    YControl root;
    YScrollBar bar(&root, YString(), YScrollBar::kVertical, 0, 9999, 0, 10);
    bar.size = YSize{12, 200};
    bar.ComputeThumb(16, 8);
    EXPECT_EQ(bar.GetThumbStart(), 16);
    // Ten of 10000 units would cover less than one pixel, so the thumb is widened to the minimum
    // of 8. Both ends are inclusive: 16 to 23 is 8 pixels.
    EXPECT_EQ(bar.GetThumbEnd(), 23);
    // At the end the widened thumb is pushed back below the track's end (16 + 167).
    bar.ScrollToEnd(false);
    bar.ComputeThumb(16, 8);
    EXPECT_EQ(bar.GetThumbEnd(), 183);
    EXPECT_EQ(bar.GetThumbStart(), 176);
    // Half the range in view: 0.5 x 167 = 83.5 rounds to even.
    bar.SetRange(0, 99, 0, 50, false);
    bar.ComputeThumb(16, 8);
    EXPECT_EQ(bar.GetThumbStart(), 16);
    EXPECT_EQ(bar.GetThumbEnd(), 16 + 84);
    // A reversed range shows the whole track.
    YScrollBar reversed(&root, YString(), YScrollBar::kHorizontal, 0, 100, 0, 10);
    reversed.size = YSize{100, 10};
    YXMLNode definition;
    // The reversed range goes in through a definition because LoadDefinition stores its numbers as
    // given, without the limits that SetRange applies.
    Parse(definition, "<scrollbar vertical=\"0\" mmin=\"10\" mmax=\"5\"/>");
    reversed.LoadDefinition(definition);
    reversed.ComputeThumb(0, 0);
    EXPECT_EQ(reversed.GetThumbStart(), 0);
    EXPECT_EQ(reversed.GetThumbEnd(), 99);
}

TEST(YScrollBarTest, MouseOnArrowsTrackAndThumb)
{
    YControl root;
    YScrollBar bar(&root, YString(), YScrollBar::kVertical, 0, 999, 100, 40);
    bar.size = YSize{12, 200};
    ChangeLog log(bar);
    bar.ComputeThumb(16, 8);
    ASSERT_EQ(bar.GetThumbStart(), 16 + 17); // 100 / 1000 x 167 = 16.7
    // Arrows step by a line on the press only; the track pages.
    bar.DragThumb(16, Mouse(YControlEvent::kLeftDown, 5));
    bar.DragThumb(16, Mouse(YControlEvent::kLeftUp, 5));
    bar.DragThumb(16, Mouse(YControlEvent::kLeftDown, 199));
    // The thumb covers pixels 33 to 40, so 150 lies behind it and pages from 100 to 140, while 20
    // lies before it and pages back.
    bar.DragThumb(16, Mouse(YControlEvent::kLeftDown, 150));
    bar.DragThumb(16, Mouse(YControlEvent::kLeftDown, 20));
    EXPECT_EQ(log.positions, (std::vector<int32_t>{98, 100, 140, 100}));

    // A drag: grabbed 3 pixels into the thumb, moved to 100 pixels along the bar.
    log.positions.clear();
    bar.ComputeThumb(16, 8);
    // Position 100 puts the thumb at 33 again, so this press is at 36. The drag has to remember
    // the 3 pixel offset, or the thumb would jump to the pointer on the first move.
    const int32_t grab = bar.GetThumbStart() + 3;
    bar.DragThumb(16, Mouse(YControlEvent::kLeftDown, grab));
    EXPECT_TRUE(bar.IsDragging());
    bar.DragThumb(16, Mouse(YControlEvent::kMouseMove, 100));
    // (100 - (3 + 16)) x 1000 / 168 = 482.1
    EXPECT_EQ(bar.GetPosition(), 482);
    // The drag follows beyond the bar, limited to its ends.
    bar.DragThumb(16, Mouse(YControlEvent::kMouseMove, 5000));
    EXPECT_EQ(bar.GetPosition(), 960);
    bar.DragThumb(16, Mouse(YControlEvent::kLeftUp, 5000));
    EXPECT_FALSE(bar.IsDragging());
    // The release ended the drag, so this move must add no third entry to the log.
    bar.DragThumb(16, Mouse(YControlEvent::kMouseMove, 20));
    EXPECT_EQ(log.positions, (std::vector<int32_t>{482, 960}));
}

TEST(YScrollBarTest, TheStyleTakesTheButtonsAndPicksTheCursor)
{
    // Declared before the controls, so it is destroyed after them: the window keeps a plain
    // pointer to it.
    ArrowStyle style;
    YControl root;
    root.SetFlag(control_flags::kWindowContainer, true);
    YControl window(&root, YString("window"));
    window.windowLook = &style;
    YScrollBar bar(&window, YString(), YScrollBar::kVertical, 0, 999, 100, 40);
    bar.size = YSize{12, 200};
    bar.ComputeThumb(16, 8);
    ASSERT_EQ(bar.GetThumbStart(), 33);
    ASSERT_EQ(bar.GetThumbEnd(), 40);
    void* custom = nullptr;
    struct Case
    {
        int32_t along;
        int32_t cursor;
    };
    // The bar answers 4 over the arrows, 9 over the thumb and 0 over the track. The cases sit on
    // the borders: 33 and 40 both belong to the thumb, 41 no longer does.
    for (const Case& c : {Case{0, 4}, Case{15, 4}, Case{16, 0}, Case{33, 9}, Case{40, 9}, Case{41, 0}, Case{184, 0},
                          Case{185, 4}})
        EXPECT_EQ(bar.GetCursor(YPoint{3, c.along}, custom), c.cursor) << c.along;

    // A press on the lower arrow goes through the style to the bar; a press on the thumb starts
    // a drag, which shows the move cursor anywhere and follows moves while the button is held.
    YControlEvent press = Mouse(YControlEvent::kLeftDown, 195);
    EXPECT_EQ(bar.HandleEvent(press), 1);
    EXPECT_EQ(bar.GetPosition(), 102);
    bar.ComputeThumb(16, 8);
    // The thumb is read afresh because the arrow press moved the bar: 102 / 1000 x 167 = 17.03,
    // which still gives pixel 33.
    press = Mouse(YControlEvent::kLeftDown, bar.GetThumbStart());
    bar.HandleEvent(press);
    EXPECT_TRUE(bar.IsDragging());
    EXPECT_EQ(bar.GetCursor(YPoint{3, 0}, custom), 9);
    YControlEvent move = Mouse(YControlEvent::kMouseMove, 100);
    bar.SetFlag(control_flags::kLeftPressed, true);
    bar.HandleEvent(move);
    // Grabbed at the thumb's first pixel: (100 - (0 + 16)) x 1000 / 168.
    EXPECT_EQ(bar.GetPosition(), 500);
    YControlEvent release = Mouse(YControlEvent::kLeftUp, 100);
    bar.HandleEvent(release);
    EXPECT_FALSE(bar.IsDragging());
}

TEST(YScrollBarTest, ADragOnABarNoLongerThanItsArrowsChangesNothing)
{
    YControl root;
    // 32 pixels with 16-pixel arrows: one pixel between them, holding the thumb, and no track.
    YScrollBar bar(&root, YString(), YScrollBar::kHorizontal, 0, 999, 100, 40);
    bar.size = YSize{32, 10};
    bar.ComputeThumb(16, 0);
    ASSERT_EQ(bar.GetThumbStart(), 16);
    bar.DragThumb(16, Mouse(YControlEvent::kLeftDown, 16, true));
    ASSERT_TRUE(bar.IsDragging());
    // A drag scales by the pixels between the arrows, here 32 - 2 x 16 = 0. Without a check these
    // moves would divide by zero, so the position has to stay at 100.
    for (int32_t along : {0, 31, 500})
        bar.DragThumb(16, Mouse(YControlEvent::kMouseMove, along, true));
    EXPECT_EQ(bar.GetPosition(), 100);

    // A bar that shrinks below its arrows during a drag.
    YScrollBar shrinking(&root, YString(), YScrollBar::kVertical, 0, 999, 100, 40);
    shrinking.size = YSize{10, 200};
    shrinking.ComputeThumb(16, 8);
    shrinking.DragThumb(16, Mouse(YControlEvent::kLeftDown, shrinking.GetThumbStart()));
    shrinking.size = YSize{10, 20};
    // The length between the arrows is now 20 - 32 = -12. Put into the drag formula, (10 - 16) x
    // 1000 / -12 would give 500, a plausible but meaningless position.
    shrinking.DragThumb(16, Mouse(YControlEvent::kMouseMove, 10));
    EXPECT_EQ(shrinking.GetPosition(), 100);
}

TEST(YScrollBarTest, ResetRunsTheChangeEventBeforeDeactivating)
{
    YControl root;
    // The cast gives both list entries the same type, which the braced list needs to compile.
    for (uint8_t flags : {uint8_t(0), YScrollBar::kAutoHide})
    {
        YScrollBar bar(&root, YString(), YScrollBar::kVertical, 0, 999, 500, 40);
        bar.scrollFlags = flags;
        ChangeLog log(bar);
        bar.Reset(true);
        EXPECT_EQ(bar.GetMinimum(), 0);
        EXPECT_EQ(bar.GetMaximum(), 100);
        EXPECT_EQ(bar.GetPage(), 100);
        EXPECT_EQ(bar.GetPosition(), 0);
        // Exactly one event, run while the bar was still visible and enabled. Listeners therefore
        // see the reset values before the bar is disabled or, with kAutoHide, hidden.
        EXPECT_EQ(log.shownWhileRunning, std::vector<bool>{true});
        if (flags == 0)
        {
            EXPECT_FALSE(bar.IsEnabled());
            EXPECT_TRUE(bar.IsVisible());
        }
        else
        {
            EXPECT_FALSE(bar.IsVisible());
        }
    }
}

TEST(YScrollBarTest, DefinitionElementAndWindowState)
{
    YXMLNode definition;
    Parse(definition, "<window><scrollbar id=\"s\" vertical=\"false\" mmin=\"-5\" mmax=\"50\" pagesize=\"80\""
                      " position=\"70\"/><scrollbar id=\"v\"/></window>");
    YControl root;
    root.LoadDefinition(definition);
    ASSERT_EQ(root.GetChildCount(), 2);
    auto* bar = dynamic_cast<YScrollBar*>(root.GetChild(0));
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->IsHorizontal());
    EXPECT_EQ(bar->layoutRatio.x, 100);
    // Stored as given.
    EXPECT_EQ(bar->GetMinimum(), -5);
    EXPECT_EQ(bar->GetMaximum(), 50);
    // The range -5 to 50 holds 56 units, yet the page stays 80 and the position 70: loading a
    // definition does not clamp.
    EXPECT_EQ(bar->GetPage(), 80);
    EXPECT_EQ(bar->GetPosition(), 70);
    auto* plain = dynamic_cast<YScrollBar*>(root.GetChild(1));
    ASSERT_NE(plain, nullptr);
    // Without attributes the bar is vertical, with a maximum of 100 and a page of 10.
    EXPECT_FALSE(plain->IsHorizontal());
    EXPECT_EQ(plain->GetMaximum(), 100);
    EXPECT_EQ(plain->GetPage(), 10);

    // The state round-trips and is applied like SetRange without notifying.
    plain->SetRange(0, 499, 123, 50, false);
    YXMLNode state;
    EXPECT_TRUE(plain->SaveWindowState(state));
    // Starts with other values than the saved ones, so the matches below can come only from the
    // loaded state.
    YScrollBar copy(&root, YString(), YScrollBar::kVertical, 0, 100, 0, 10);
    ChangeLog log(copy);
    copy.LoadWindowState(state);
    EXPECT_EQ(copy.GetMinimum(), 0);
    EXPECT_EQ(copy.GetMaximum(), 499);
    EXPECT_EQ(copy.GetPage(), 50);
    EXPECT_EQ(copy.GetPosition(), 123);
    EXPECT_TRUE(log.positions.empty());

    YXMLNode bad;
    Parse(bad, "<s pagesize=\"-7\" pos=\"99999999999\" mmax=\"abc\"/>");
    // Unusable values end in a valid bar: the page of -7 becomes 1 and the unreadable maximum 0.
    // The range 0 to 0 then allows no position but 0, whatever the oversized number is read as.
    copy.LoadWindowState(bad);
    EXPECT_EQ(copy.GetPage(), 1);
    EXPECT_EQ(copy.GetMaximum(), 0);
    EXPECT_EQ(copy.GetPosition(), 0);
}

} // namespace scroll_bar_test
} // namespace corvale
