#include "gui/standard/buttons/YRepeaterButton.h"

#include "gui/YControlBehaviourFixture.h"
#include "module/YGuiTimer.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

#include <vector>

namespace corvale
{
namespace repeater_button_test
{

using E = YControlEvent;

class YRepeaterButtonTest : public test::YControlBehaviourFixture, public YEventSubscriber
{
protected:
    YRepeaterButtonTest()
    {
        button = new YRepeaterButton(window, YString("Up"), YSharedCaption("Up", 0x18));
        button->position = YPoint{10, 10};
        button->size = YSize{40, 20};
        button->SetFlag(control_flags::kSizePassSetsSize, false);
        button->onClick.Subscribe(this, [this](const YButtonValuePayload&)
                                  { clickTimes.push_back(clock.now - start); });
        OpenWindow();
    }
    ~YRepeaterButtonTest() override { UnsubscribeAll(); }

    // Moves the clock a millisecond at a time, running the GUI tick after each.
    void Run(int64_t milliseconds)
    {
        for (int64_t i = 0; i < milliseconds; ++i)
        {
            clock.Advance(1);
            RunGuiTick();
        }
    }

    test::FakeClock clock;
    int64_t start = clock.now;
    YRepeaterButton* button = nullptr;
    std::vector<int64_t> clickTimes;
};

TEST_F(YRepeaterButtonTest, AHeldButtonClicksAtOnceThenAtShrinkingIntervalsDownToFortyMilliseconds)
{
    Send(E::kLeftDown, {20, 20});
    Run(6000);
    // 500, 450, 405, 364, 327, 294, 264, 237, 213, 191, ... each 0.9 of the one before, truncated.
    std::vector<int64_t> expected{0};
    int64_t interval = 500;
    int64_t at = 0;
    while (at + interval <= 6000)
    {
        at += interval;
        expected.push_back(at);
        interval = std::max<int64_t>(40, interval * 9 / 10);
    }
    EXPECT_EQ(clickTimes, expected);
    EXPECT_EQ(button->GetCurrentInterval(), 40);

    // The release stops it without a further click, also none from the release's click event.
    const size_t before = clickTimes.size();
    Send(E::kLeftUp, {20, 20});
    EXPECT_FALSE(button->IsRepeating());
    Tick();
    Run(1000);
    EXPECT_EQ(clickTimes.size(), before);
}

TEST_F(YRepeaterButtonTest, EnterRepeatsWhileHeldAndANewPlacementStops)
{
    button->SetFocus();
    EXPECT_EQ(Send(E::kKeyDown, {}, virtual_keys::kEnter), 1);
    // The key's auto-repeat does not click again or restart the delay.
    Run(300);
    EXPECT_EQ(Send(E::kKeyDown, {}, virtual_keys::kEnter), 1);
    Run(200);
    EXPECT_EQ(clickTimes, (std::vector<int64_t>{0, 500}));
    EXPECT_EQ(Send(E::kKeyUp, {}, virtual_keys::kEnter), 1);
    Run(1000);
    EXPECT_EQ(clickTimes.size(), 2u);

    Send(E::kLeftDown, {20, 20});
    button->ResetPlacement();
    EXPECT_FALSE(button->IsRepeating());
    Run(1000);
    EXPECT_EQ(clickTimes.size(), 3u);
}

TEST_F(YRepeaterButtonTest, AReleaseAwayFromTheButtonStopsItToo)
{
    // The pointer leaves the held button: the release reaches it through the capture.
    Send(E::kLeftDown, {20, 20});
    Run(600);
    Send(E::kMouseMove, {300, 200});
    Send(E::kLeftUp, {300, 200});
    EXPECT_FALSE(button->IsRepeating());
    const size_t before = clickTimes.size();
    EXPECT_EQ(before, 2u);
    Run(1000);
    EXPECT_EQ(clickTimes.size(), before);
    EXPECT_EQ(button->minimumInterval, 40);
    EXPECT_EQ(button->initialDelay, 500);
}

} // namespace repeater_button_test
} // namespace corvale
