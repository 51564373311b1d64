#include "gui/YControlBehaviourFixture.h"
#include "gui/controls/YButton.h"
#include "gui/standard/edits/YEdit.h"
#include "gui/standard/buttons/YKnob.h"
#include "gui/standard/buttons/YLabel.h"
#include "gui/standard/edits/YValueTextEntry.h"
#include "plugin/parameters/YNumberProperty.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvale
{
namespace value_text_entry_test
{

using test::YControlBehaviourFixture;

class YValueTextEntryTest : public YControlBehaviourFixture, public YEventSubscriber
{
protected:
    YValueTextEntryTest()
    {
        // Popups hang from the started module's root.
        module.StartGUI(nullptr, new test::YTestStyle(), nullptr);
        knob = new YKnob(window, YString("Knob"), &value, false);
        knob->SetMaxValue(&upper, false);
        knob->position = YPoint{10, 10};
        knob->size = YSize{40, 40};
        knob->SetFlag(control_flags::kSizePassSetsSize, false);
        knob->onEditGesture.Subscribe(this, [this](const YControlGesturePayload& p) { gestures.push_back(p.gesture); });
        knob->onChange.Subscribe(this, [this](const YControlNotifyPayload&) { ++changes; });
        OpenWindow();
        // The popup's run: what the test's user types, then Ok or Cancel.
        fake->modalScript = [this](YControl* popup) {
            auto* entry = dynamic_cast<YValueTextEntry*>(popup);
            ASSERT_NE(entry, nullptr);
            shownTitle = entry->GetTitleLabel()->GetCaptionCopy().GetText();
            shownText = entry->GetEdit()->GetText();
            selected = entry->GetEdit()->GetSelectedText();
            entry->GetEdit()->SetText(typed);
            if (accept)
                entry->GetOkButton()->Click();
            else
                entry->CloseWindow(2);
        };
    }
    ~YValueTextEntryTest() override
    {
        fake->modalScript = nullptr;
        UnsubscribeAll();
        CloseWindow();
    }

    YNumberProperty value;
    YNumberProperty upper;
    YKnob* knob = nullptr;
    YString typed;
    bool accept = true;
    YString shownTitle;
    YString shownText;
    YString selected;
    std::vector<int32_t> gestures;
    int changes = 0;
};

TEST_F(YValueTextEntryTest, OkHandsTheTextToTheValueAsOneEdit)
{
    value.SetText(YString("0.5"));
    const YString before = value.GetText();
    typed = YString("0.25");
    // A Shift + left click on the knob opens the entry.
    Send(YControlEvent::kLeftDown, {20, 20}, 0, YControlEvent::kLeftButton | YControlEvent::kShiftKey);
    Send(YControlEvent::kLeftUp, {20, 20}, 0, YControlEvent::kShiftKey);
    ASSERT_EQ(fake->modalRuns.size(), 1u);
    EXPECT_EQ(shownTitle, "Enter new value");
    EXPECT_EQ(shownText, before);
    EXPECT_EQ(selected, shownText);
    EXPECT_DOUBLE_EQ(value.Get(), 0.25);
    EXPECT_EQ(gestures, (std::vector<int32_t>{YValueControl::kGestureBegin, YValueControl::kGestureEnd}));
    EXPECT_EQ(changes, 1);
}

TEST_F(YValueTextEntryTest, CancelLeavesTheValueAndTheUpperValueHasItsOwnTitle)
{
    typed = YString("0.75");
    accept = false;
    EXPECT_FALSE(YValueTextEntry::Run(*knob, false));
    EXPECT_DOUBLE_EQ(value.Get(), 0.0);
    EXPECT_TRUE(gestures.empty());

    accept = true;
    EXPECT_TRUE(YValueTextEntry::Run(*knob, true));
    EXPECT_EQ(shownTitle, "Enter new maximum value");
    EXPECT_DOUBLE_EQ(upper.Get(), 0.75);
    EXPECT_DOUBLE_EQ(value.Get(), 0.0);

    // Text that gives the same value is still one framed edit, without a change.
    gestures.clear();
    EXPECT_FALSE(YValueTextEntry::Run(*knob, true));
    EXPECT_EQ(gestures.size(), 2u);

    // No popup for a value the control does not have.
    knob->SetMaxValue(nullptr, false);
    const size_t runs = fake->modalRuns.size();
    EXPECT_FALSE(YValueTextEntry::Run(*knob, true));
    EXPECT_EQ(fake->modalRuns.size(), runs);
}

// A text the value does not read keeps the entry open over the value untouched: the title says
// what the value takes, the text stays selected for retyping, Ok closes nothing and no edit is
// framed; a text it reads then closes the entry and sets the value.
TEST_F(YValueTextEntryTest, ATextThatIsNoValueIsRefusedAndTheEntryStaysOpen)
{
    YTimeProperty time;
    time.SetRange(0.0, 1.0);
    time.Write(0.08);
    knob->BindValue(&time, false);
    struct Case
    {
        const char* text;
        bool read;
        double seconds;
    };
    const Case cases[] = {{"abc", false, 0.0}, {"", false, 0.0},      {"1e999", false, 0.0}, {"-", false, 0.0},
                          {"NaN", false, 0.0}, {"12 ms", true, 0.012}, {",5", true, 0.0005}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        time.Write(0.08);
        YString refusedTitle;
        bool closedOverRefusal = true;
        fake->modalScript = [&](YControl* popup) {
            auto* entry = dynamic_cast<YValueTextEntry*>(popup);
            ASSERT_NE(entry, nullptr);
            const size_t ends = fake->modalEnds.size();
            entry->GetEdit()->SetText(YString(c.text));
            entry->GetOkButton()->Click();
            if (c.read)
                return;
            closedOverRefusal = fake->modalEnds.size() != ends;
            refusedTitle = entry->GetTitleLabel()->GetCaptionCopy().GetText();
            EXPECT_EQ(entry->GetEdit()->GetText(), YString(c.text));
            EXPECT_EQ(entry->GetEdit()->GetSelectedText(), YString(c.text));
            EXPECT_DOUBLE_EQ(time.Get(), 0.08);
            // Retyped as a value it reads, the entry closes.
            entry->GetEdit()->SetText(YString("80 ms"));
            entry->GetOkButton()->Click();
        };
        const bool changed = YValueTextEntry::Run(*knob, false);
        if (c.read)
        {
            EXPECT_TRUE(changed);
            EXPECT_NEAR(time.Get(), c.seconds, 1e-12);
            continue;
        }
        EXPECT_FALSE(closedOverRefusal) << "Ok closed the entry over a text that is no value";
        EXPECT_EQ(refusedTitle, YValueTextEntry::FormatRefusal(YString("80 ms")));
        EXPECT_EQ(refusedTitle, "Not a value: enter one like 80 ms");
        EXPECT_DOUBLE_EQ(time.Get(), 0.08);
        EXPECT_FALSE(changed);
    }
    // The knob outlives the time.
    knob->BindValue(&value, false);
}

// The entry keeps its size once it shows the hint: a text refused again lays the window out as
// it stands. Before, each refusal made the entry wider (the edit field's minimal size covered its
// keyboard button, which stands at the field's last width).
TEST_F(YValueTextEntryTest, RefusedAgainTheEntryKeepsItsSize)
{
    YTimeProperty time;
    time.SetRange(0.0, 1.0);
    time.Write(0.08);
    knob->BindValue(&time, false);
    std::vector<YSize> sizes;
    fake->modalScript = [&](YControl* popup) {
        auto* entry = dynamic_cast<YValueTextEntry*>(popup);
        ASSERT_NE(entry, nullptr);
        for (int32_t i = 0; i < 5; ++i)
        {
            entry->GetEdit()->SetText(YString("abc"));
            entry->GetOkButton()->Click();
            sizes.push_back(entry->GetEffectiveSize());
        }
        entry->CloseWindow(2);
    };
    YValueTextEntry::Run(*knob, false);
    ASSERT_EQ(sizes.size(), 5u);
    for (const YSize& size : sizes)
    {
        EXPECT_EQ(size.width, sizes.front().width);
        EXPECT_EQ(size.height, sizes.front().height);
    }
    knob->BindValue(&value, false);
}

} // namespace value_text_entry_test
} // namespace corvale
