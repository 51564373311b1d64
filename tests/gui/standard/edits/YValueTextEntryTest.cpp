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

} // namespace value_text_entry_test
} // namespace corvale
