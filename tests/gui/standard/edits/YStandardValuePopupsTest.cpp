#include "gui/standard/edits/YStandardValuePopups.h"

#include "gui/YControlBehaviourFixture.h"
#include "gui/YFakeFontFace.h"
#include "gui/standard/buttons/YValueControl.h"
#include "gui/standard/lists/YMenuList.h"
#include "plugin/properties/YIntegerProperty.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace corvale
{
namespace standard_value_popups_test
{

// A value control over an integer 0 .. 4 (default 1, now 3) in the test window of a started GUI
// module (the gui tests' start-up installs these popups), logging its change ("c") and gesture
// ("0" begin, "3" end) events.
class YStandardValuePopupsTest : public test::YControlBehaviourFixture, public YEventSubscriber
{
protected:
    YStandardValuePopupsTest() : value(YValueHolder<int32_t>(), 0, 4)
    {
        module.StartGUI(nullptr, new test::YTestStyle(), nullptr);
        font = test::MakeFakeFont();
        style.font = font.get();
        OpenWindow();
        value.SetDefault(1);
        value.Write(3);
        control = new YValueControl(window, YString("Value"), &value, false);
        control->onChange.Subscribe(this, [this](const YControlNotifyPayload&) { events += "c"; });
        control->onEditGesture.Subscribe(this, [this](const YControlGesturePayload& payload) {
            events += std::to_string(payload.gesture);
        });
    }
    ~YStandardValuePopupsTest() override
    {
        UnsubscribeAll();
        CloseWindow();
    }
    YMenuList* NewestMenu() { return dynamic_cast<YMenuList*>(control->GetLastMenu()); }
    void RightPress(uint8_t modifiers)
    {
        YControlEvent event = Event(control, YControlEvent::kRightDown, YPoint{5, 5}, 0, modifiers);
        control->HandleEvent(event);
    }
    static void Choose(YMenuList* menu, int32_t index)
    {
        menu->SelectItem(index, false);
        menu->ActivateCurrent();
    }

    std::unique_ptr<YFont> font;
    YIntegerProperty value;
    YValueControl* control = nullptr;
    std::string events;
};

TEST_F(YStandardValuePopupsTest, TheValueMenuListsEveryStepAndAChoiceIsOneGesture)
{
    control->ShowValueMenu();
    YMenuList* menu = NewestMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->GetCount(), 5);
    EXPECT_EQ(menu->GetListItem(4)->caption.GetText(), "4");
    // The current value is the menu's current entry.
    EXPECT_EQ(menu->GetSelection(), 3);
    Choose(menu, 0);
    Tick();
    Tick();
    EXPECT_EQ(value.Get(), 0);
    EXPECT_EQ(events, "0c3");

    // A second menu replaces the first (a new menu: nothing chosen yet, the new value current);
    // closing it without a choice edits nothing.
    control->ShowValueMenu();
    ASSERT_NE(NewestMenu(), nullptr);
    EXPECT_LT(NewestMenu()->chosenValue, 0);
    EXPECT_EQ(NewestMenu()->GetSelection(), 0);
    NewestMenu()->CloseWindow(2);
    Tick();
    Tick();
    EXPECT_EQ(events, "0c3");
}

TEST_F(YStandardValuePopupsTest, NoValueMenuWhenNotAllowedWithoutValueOrForHugeRanges)
{
    control->valueFlags &= ~uint32_t(YValueControl::kValueMenuAllowed);
    control->ShowValueMenu();
    EXPECT_EQ(NewestMenu(), nullptr);
    control->valueFlags |= YValueControl::kValueMenuAllowed;
    value.SetRange(0, 1000000);
    control->ShowValueMenu();
    EXPECT_EQ(NewestMenu(), nullptr);
    auto* empty = new YValueControl(window, YString("Empty"), nullptr, false);
    empty->ShowValueMenu();
    EXPECT_EQ(empty->GetLastMenu(), nullptr);
}

TEST_F(YStandardValuePopupsTest, RightClicksOpenTheContextMenuUnlessCtrlAloneResets)
{
    // Ctrl with another modifier is not the reset: the menu opens and the value stays.
    RightPress(YControlEvent::kControlKey | YControlEvent::kShiftKey);
    YMenuList* menu = NewestMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(value.Get(), 3);
    ASSERT_EQ(menu->GetCount(), 2);
    EXPECT_EQ(menu->GetListItem(0)->caption.GetText(), "Help");
    EXPECT_EQ(menu->GetListItem(1)->caption.GetText(), "Default value");
    EXPECT_TRUE(fake->Window(menu).visible);
    // It opens on no entry: Return now would choose nothing (before, it chose "Help").
    EXPECT_EQ(menu->GetSelection(), -1);
    Choose(menu, 1);
    Tick();
    Tick();
    EXPECT_EQ(value.Get(), 1);
    EXPECT_EQ(events, "0c3");

    // Ctrl alone resets at once, as one gesture, and opens no menu.
    value.Write(4);
    events.clear();
    RightPress(YControlEvent::kControlKey);
    EXPECT_EQ(value.Get(), 1);
    EXPECT_EQ(events, "0c3");
    EXPECT_EQ(NewestMenu(), menu);
}

} // namespace standard_value_popups_test
} // namespace corvale
