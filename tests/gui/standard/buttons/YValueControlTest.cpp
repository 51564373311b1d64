/*
 * Checks the value handling that a value control offers by itself: key steps, limiting, intervals,
 * resets, timed taps, label text and the painted bar. The fixture puts a hooked control under a
 * bare parent and Send passes events straight to its handler, so no window has to be opened.
 * Changes and gestures share one log, which shows both what was edited and that the edit was
 * framed. The paint test builds its own small window and reads the bar back from a bitmap.
 */
#include "gui/standard/buttons/YValueControl.h"

#include "gui/YTestStyle.h"
#include "gui/controls/YControlDrawerToYBitmap.h"
#include "gui/windows/YControlEvent.h"
#include "plugin/parameters/YNumberProperty.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace corvale
{
namespace value_control_test
{

// Key codes as the events carry them; the numbers are those of the Windows virtual keys.
constexpr int32_t kUp = 0x26;
constexpr int32_t kDown = 0x28;
constexpr int32_t kLeft = 0x25;
constexpr int32_t kRight = 0x27;
constexpr int32_t kHome = 0x24;
constexpr int32_t kEnd = 0x23;

// A [0, 1] number (default 0.5, fine step 0.00025) that records the durations it is given.
class TapProperty : public YNumberProperty
{
public:
    TapProperty()
    {
        // The tests also take this as the starting value, not just as the target of a reset.
        SetDefault(0.5);
    }
    bool SetFromDuration(double seconds) override
    {
        durations.push_back(seconds);
        // The seconds become the value, so a tap of 0.375 s sets 0.375.
        return SetNormalized(seconds);
    }
    std::vector<double> durations;
};

// A value control whose hooks log what they were asked.
class HookedControl : public YValueControl
{
public:
    using YValueControl::YValueControl;
    // Records the point instead of opening a menu, so a test can check both that it was asked for
    // and where.
    void ShowContextMenu(YPoint point) override { menus.push_back(point); }
    std::vector<YPoint> menus;
};

// A window with a value control over a [0, 1] number at 0.5, logging the change and gesture
// events ("c" for a change, "0"/"3" for the gestures).
class ValueControlTest : public testing::Test
{
protected:
    ValueControlTest()
    {
        // The value is a member of the fixture, so it is passed as not owned.
        control = new HookedControl(&window, YString("Value"), &value, false);
        control->onChange.Subscribe(&listener, [this](const YControlNotifyPayload&) { log.push_back("c"); });
        control->onEditGesture.Subscribe(&listener, [this](const YControlGesturePayload& payload) {
            log.push_back(std::to_string(payload.gesture));
        });
    }
    bool Send(int32_t kind, int32_t key = 0, uint8_t modifiers = 0)
    {
        YControlEvent event;
        event.target = control;
        event.kind = kind;
        event.key = key;
        event.modifiers = modifiers;
        // An arbitrary point that differs from zero, so the menu test can tell that the event's
        // position was passed on.
        event.position = YPoint{3, 4};
        return control->HandleEvent(event) != 0;
    }

    YControl window;
    TapProperty value;
    HookedControl* control = nullptr;
    YEventSubscriber listener;
    std::vector<std::string> log;
};

// A plain arrow moves 10 fine units, 0.5 to 0.5025, and Ctrl cuts that to one, 0.5 to 0.50025. Up
// and Right raise, Down and Left lower. Home and End go to the ends of the range.
TEST_F(ValueControlTest, KeysStepTheValueEachInsideOneGesture)
{
    struct Case
    {
        int32_t key;
        uint8_t modifiers;
        double expected;
    };
    const Case cases[] = {
        {kUp, 0, 0.5025},
        {kRight, 0, 0.5025},
        {kDown, 0, 0.4975},
        {kLeft, 0, 0.4975},
        {kUp, YControlEvent::kControlKey, 0.50025},
        {kDown, YControlEvent::kControlKey, 0.49975},
        {kHome, 0, 0.0},
        {kEnd, 0, 1.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        value.SetNormalized(0.5);
        log.clear();
        EXPECT_TRUE(Send(YControlEvent::kKeyDown, c.key, c.modifiers));
        EXPECT_NEAR(value.GetNormalized(), c.expected, 1e-12);
        EXPECT_EQ(log, (std::vector<std::string>{"0", "c", "3"}));
    }
    // Other keys go on to the base.
    log.clear();
    EXPECT_FALSE(Send(YControlEvent::kKeyDown, 'A'));
    EXPECT_TRUE(log.empty());
}

TEST_F(ValueControlTest, NormalizedSetsAndStepsLimitRunTheChangeEventAndRebuildTheText)
{
    // Taken at 0.5, before the first set, so the comparison below proves that the cached text
    // followed the value.
    const YString before = control->GetValueText();
    // 1.5 is limited to 1.0. NaN, which compares false with both limits, ends at 0.0 rather than
    // being stored.
    EXPECT_TRUE(control->SetNormalizedValue(1.5, false));
    EXPECT_EQ(value.GetNormalized(), 1.0);
    EXPECT_NE(control->GetValueText(), before);
    EXPECT_TRUE(control->SetNormalizedValue(std::numeric_limits<double>::quiet_NaN(), false));
    EXPECT_EQ(value.GetNormalized(), 0.0);
    // Unchanged: the change event still runs.
    log.clear();
    // -1.0 is limited to 0.0, where the value already is, hence the false result.
    EXPECT_FALSE(control->SetNormalizedValue(-1.0, false));
    EXPECT_EQ(log, (std::vector<std::string>{"c"}));

    // No steps, or no upper value: nothing at all.
    log.clear();
    // The flag picks the upper value, which this control does not have yet. Unlike an unchanged
    // set, these calls do not even run the change event.
    EXPECT_FALSE(control->StepValue(0, false));
    EXPECT_FALSE(control->StepValue(4, true));
    EXPECT_FALSE(control->SetNormalizedValue(0.5, true));
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(control->StepValue(4, false));
    // The step starts from the 0.0 left above: 4 x 0.00025 = 0.001.
    EXPECT_NEAR(value.GetNormalized(), 0.001, 1e-12);
}

TEST_F(ValueControlTest, AnIntervalSwapsItsValuesAndBindingReplacesAnOwnedValue)
{
    auto* upper = new TapProperty;
    // True hands the object over to the control, so the test does not delete it.
    control->SetMaxValue(upper, true);
    control->valueFlags |= YValueControl::kInterval;
    // Set on the number itself, so the pair is out of order for now: 0.5 below, 0.25 above. The
    // control puts it right at its next set: 0.75 for the lower value exceeds 0.25, so the two
    // change places.
    upper->SetNormalized(0.25);
    EXPECT_TRUE(control->SetNormalizedValue(0.75, false));
    EXPECT_EQ(value.GetNormalized(), 0.25);
    EXPECT_EQ(upper->GetNormalized(), 0.75);
    // Shift moves the upper value.
    EXPECT_TRUE(Send(YControlEvent::kKeyDown, kEnd, YControlEvent::kShiftKey));
    EXPECT_EQ(upper->GetNormalized(), 1.0);
    EXPECT_EQ(value.GetNormalized(), 0.25);

    auto* other = new TapProperty;
    other->SetNormalized(0.125);
    control->BindValue(other, true);
    EXPECT_EQ(control->GetValue(), other);
    // The text is rebuilt from the newly bound value and the upper value that stayed, joined by a
    // dash.
    EXPECT_EQ(control->GetValueText(), other->GetCaption() + YString(" - ") + upper->GetCaption());
}

TEST_F(ValueControlTest, CtrlRightClickAloneResetsBothValuesOtherRightClicksOpenTheMenu)
{
    auto* upper = new TapProperty;
    upper->SetNormalized(0.9);
    control->SetMaxValue(upper, true);
    value.SetNormalized(0.1);
    // Shift next to Ctrl is enough to turn the reset into a menu request.
    EXPECT_TRUE(Send(YControlEvent::kRightDown, 0, YControlEvent::kControlKey | YControlEvent::kShiftKey));
    EXPECT_TRUE(Send(YControlEvent::kRightDown));
    ASSERT_EQ(control->menus.size(), 2u);
    EXPECT_EQ(control->menus[0], (YPoint{3, 4}));
    EXPECT_EQ(value.GetNormalized(), 0.1);
    EXPECT_TRUE(log.empty());

    // The right button's own bit does not count as a further modifier. Both values go back to 0.5
    // under a single change event, and the upper one does so although kInterval is not set here.
    EXPECT_TRUE(Send(YControlEvent::kRightDown, 0, YControlEvent::kControlKey | YControlEvent::kRightButton));
    EXPECT_EQ(value.GetNormalized(), 0.5);
    EXPECT_EQ(upper->GetNormalized(), 0.5);
    EXPECT_EQ(log, (std::vector<std::string>{"0", "c", "3"}));
    EXPECT_EQ(control->menus.size(), 2u);
}

TEST_F(ValueControlTest, AnAltTapGivesTheSecondsBetweenPressAndRelease)
{
    test::FakeClock clock;
    EXPECT_TRUE(Send(YControlEvent::kLeftDown, 0, YControlEvent::kAltKey));
    // Static, so the pending press is shared by all value controls and must be used up by the
    // release.
    EXPECT_TRUE(YValueControl::IsTapPending());
    clock.Advance(375);
    EXPECT_TRUE(Send(YControlEvent::kLeftUp, 0, YControlEvent::kAltKey));
    ASSERT_EQ(value.durations.size(), 1u);
    EXPECT_DOUBLE_EQ(value.durations[0], 0.375);
    EXPECT_EQ(log, (std::vector<std::string>{"0", "c", "3"}));
    // The press is used up; a release alone is no tap, and a plain press no tap start.
    EXPECT_FALSE(YValueControl::IsTapPending());
    EXPECT_FALSE(Send(YControlEvent::kLeftUp, 0, YControlEvent::kAltKey));
    EXPECT_FALSE(Send(YControlEvent::kLeftDown));
    EXPECT_EQ(value.durations.size(), 1u);
}

// The test style with the value-bar metrics off, so that the bar takes colour 1 unchanged.
TEST_F(ValueControlTest, TheLabelTextFallsBackToTheEmptyDefaultCaption)
{
    // Without a label there is still a caption object, with empty text, so its alignment can be
    // read without a null check.
    const YSharedCaption plain = control->GetDefaultCaption();
    ASSERT_NE(plain.Get(), nullptr);
    EXPECT_TRUE(plain.GetText().IsEmpty());
    EXPECT_EQ(plain.Get()->alignment, 24);
    EXPECT_TRUE(control->GetLabelText().IsEmpty());
    control->SetLabel(YSharedCaption("Drive", uint8_t(24)));
    EXPECT_EQ(control->GetLabelText(), "Drive");
}

class PlainValueStyle : public test::YTestStyle
{
public:
    int32_t GetMetric(int32_t index) override
    {
        // The two bar metrics are 0; the others answer with their own index.
        return index == kMetricValueButtonAlpha || index == kMetricValueButtonColorize ? 0 : index;
    }
};

// The bar lies between the origin and the value, in columns of a 40 pixel control: origin 0.75 is
// column 30, so 0.25 fills 10 to 29 and 1.0 fills 30 to 39.
TEST(YValueControlPaintTest, TheBarRunsFromTheBarOriginToTheValue)
{
    PlainValueStyle style;
    style.colors[1] = 0xFFFFFFFFu;
    YControl root;
    root.SetFlag(control_flags::kWindowContainer, true);
    auto* window = new YControl(&root, YString("W"));
    window->windowLook = &style;
    YNumberProperty value;
    value.origin = 0.75;
    auto* control = new YValueControl(window, YString("V"), &value, false);
    control->size = YSize{40, 3};
    struct Case
    {
        double position;
        int32_t from;
        int32_t to; // exclusive
    };
    // Bars from the origin (column 30) up or down to the value; none at the origin itself.
    for (const Case c : {Case{0.25, 10, 30}, Case{1.0, 30, 40}, Case{0.75, 0, 0}, Case{0.0, 0, 30}})
    {
        SCOPED_TRACE(c.position);
        value.SetNormalized(c.position);
        YBitmap bitmap(40, 3);
        // Opaque black under a white bar, so a pixel outside the bar must keep exactly this
        // colour.
        bitmap.Fill(0xFF000000u);
        YControlDrawerToYBitmap drawer(control, &bitmap);
        control->Paint(drawer);
        for (int32_t x = 0; x < 40; ++x)
            EXPECT_EQ(bitmap.GetPixels()[40 + x], x >= c.from && x < c.to ? 0xFFFFFFFFu : 0xFF000000u) << x;
    }
    // The control's alpha setting takes the bar to half.
    control->valueBarAlpha = 128;
    value.SetNormalized(0.0);
    YBitmap bitmap(40, 3);
    bitmap.Fill(0xFF000000u);
    YControlDrawerToYBitmap drawer(control, &bitmap);
    control->Paint(drawer);
    // Row 1, column 5: inside the bar, which runs from 0 to 29 for the value 0.0. White at alpha
    // 128 over black gives about 128.
    const uint32_t half = bitmap.GetPixels()[40 + 5];
    EXPECT_NEAR(int32_t(half & 0xFF), 128, 2);
    // Deleted while the style and the value, both locals declared earlier, still exist.
    delete window;
}

} // namespace value_control_test
} // namespace corvale
