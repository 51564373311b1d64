// The control base's right-click "Help" menu, driven through the window's dispatch: which
// controls get it, what it holds and what its item does, and the value controls that take their
// right click themselves.
#include "gui/controls/YControl.h"

#include "gui/YControlBehaviourFixture.h"
#include "gui/YFakeFontFace.h"
#include "gui/composition/YGuiPluginDialogs.h"
#include "gui/controls/YControlDialogs.h"
#include "gui/standard/buttons/YKnob.h"
#include "gui/standard/lists/YPopupMenu.h"
#include "gui/standard/buttons/YTracker.h"
#include "plugin/properties/YIntegerProperty.h"
#include "platform/TextConversion.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace corvale
{
namespace control_help_menu_test
{

namespace cf = control_flags;

// The framework's boxes and menu, the information box recorded instead of shown.
class RecordingDialogs : public YGuiControlDialogs
{
public:
    void ShowInformation(YControl*, const YSharedCaption& caption, const YString& title) override
    {
        texts.push_back(platform::Utf16ToUtf8(caption.GetText().ToU16String()));
        EXPECT_EQ(title, "Help");
    }
    std::vector<std::string> texts;
};

// The test window of a started GUI module; every modal run records the menu it shows (its
// item values) and, when told, chooses its first item.
class YControlHelpMenuTest : public test::YControlBehaviourFixture, public YEventSubscriber
{
protected:
    YControlHelpMenuTest() : value(YValueHolder<int32_t>(), 0, 4)
    {
        previousDialogs = SetControlDialogs(&dialogs);
        module.StartGUI(nullptr, new test::YTestStyle(), nullptr);
        font = test::MakeFakeFont();
        style.font = font.get();
        OpenWindow();
        value.SetDefault(1);
        value.Write(3);
        fake->modalScript = [this](YControl* shown) {
            auto* menu = dynamic_cast<YPopupMenu*>(shown);
            ASSERT_NE(menu, nullptr);
            std::vector<intptr_t> values;
            for (int32_t i = 0; i < menu->GetCount(); ++i)
                values.push_back(menu->GetListItem(i)->GetValue());
            menus.push_back(values);
            if (!choose)
                return;
            menu->SelectItem(0, false);
            menu->ActivateCurrent();
        };
    }
    ~YControlHelpMenuTest() override
    {
        UnsubscribeAll();
        CloseWindow();
        SetControlDialogs(previousDialogs);
    }
    // A right press and release at the point, both through the window's dispatch.
    void RightClick(YPoint at, uint8_t modifiers = 0)
    {
        Send(YControlEvent::kRightDown, at, 0, uint8_t(modifiers | YControlEvent::kRightButton));
        Send(YControlEvent::kRightUp, at, 0, modifiers);
    }

    RecordingDialogs dialogs;
    YControlDialogs* previousDialogs = nullptr;
    std::unique_ptr<YFont> font;
    YIntegerProperty value;
    std::vector<std::vector<intptr_t>> menus;
    bool choose = false;
};

TEST_F(YControlHelpMenuTest, AControlWithHelpGetsAOneItemHelpMenuWhoseItemShowsItsHelp)
{
    YControl* control = Child(window, "control", {10, 10, 59, 29});
    control->SetHelp(YString("The control's help"));
    window->LayoutWindow();

    // Closed without a choice: one modal menu of one item (value 2), no help.
    RightClick(YPoint{20, 20});
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0], (std::vector<intptr_t>{2}));
    EXPECT_TRUE(dialogs.texts.empty());
    // The press and the capture are gone with the release.
    EXPECT_FALSE(control->HasFlag(cf::kRightPressed));

    // Choosing the item shows the control's help.
    choose = true;
    RightClick(YPoint{20, 20});
    ASSERT_EQ(menus.size(), 2u);
    ASSERT_EQ(dialogs.texts.size(), 1u);
    EXPECT_NE(dialogs.texts[0].find("The control's help"), std::string::npos);
}

// Installed boxes that answer the help menu themselves: the control base shows the menu only
// through them.
class ChoosingHelpDialogs : public RecordingDialogs
{
public:
    bool ShowHelpMenu(YControl* owner, YPoint point) override
    {
        asked.emplace_back(owner, point);
        return answer;
    }
    std::vector<std::pair<YControl*, YPoint>> asked;
    bool answer = true;
};

TEST_F(YControlHelpMenuTest, TheInstalledDialogsShowTheHelpMenuAndItsAnswerDecidesTheHelp)
{
    ChoosingHelpDialogs choosing;
    SetControlDialogs(&choosing);
    YControl* control = Child(window, "control", {10, 10, 59, 29});
    control->SetHelp(YString("The control's help"));
    window->LayoutWindow();

    for (const bool chosen : {false, true})
    {
        SCOPED_TRACE(chosen);
        choosing.answer = chosen;
        choosing.asked.clear();
        choosing.texts.clear();
        RightClick(YPoint{20, 25});
        // Asked once, for the control at the release point in its window; no menu of the base.
        ASSERT_EQ(choosing.asked.size(), 1u);
        EXPECT_EQ(choosing.asked[0].first, control);
        EXPECT_EQ(choosing.asked[0].second.x, 20);
        EXPECT_EQ(choosing.asked[0].second.y, 25);
        EXPECT_TRUE(menus.empty());
        EXPECT_EQ(choosing.texts.size(), chosen ? 1u : 0u);
    }
    SetControlDialogs(&dialogs);
}

TEST_F(YControlHelpMenuTest, NoMenuWithoutHelpWithARightClickSubscriberOnTheWindowOrWithoutThePress)
{
    YControl* plain = Child(window, "plain", {10, 10, 59, 29});
    YControl* subscribed = Child(window, "subscribed", {70, 10, 119, 29});
    subscribed->SetHelp(YString("Subscribed help"));
    int32_t rightClicks = 0;
    subscribed->onRightClick.Subscribe(this, [&](const YControlClickPayload&) { ++rightClicks; });
    window->SetHelp(YString("Window help"));
    window->LayoutWindow();

    RightClick(YPoint{20, 20});
    RightClick(YPoint{80, 20});
    // The window's own empty area.
    RightClick(YPoint{200, 200});
    EXPECT_TRUE(menus.empty());
    Tick();
    EXPECT_EQ(rightClicks, 1);

    // A release over a control that did not see the press does not reach its handler.
    plain->SetHelp(YString("Plain help"));
    Send(YControlEvent::kRightUp, YPoint{20, 20});
    EXPECT_TRUE(menus.empty());
    RightClick(YPoint{20, 20});
    EXPECT_EQ(menus.size(), 1u);
}

TEST_F(YControlHelpMenuTest, ValueControlsThatTakeTheRightClickOpenNoSecondMenu)
{
    auto* knob = new YKnob(window, YString("Knob"), &value, false);
    knob->position = YPoint{10, 10};
    knob->size = YSize{40, 40};
    knob->SetFlag(cf::kSizePassSetsSize, false);
    knob->SetHelp(YString("Knob help"));
    auto* tracker = new YTracker(window, YString("Tracker"), &value, false, nullptr, false);
    tracker->position = YPoint{100, 10};
    tracker->size = YSize{120, 20};
    tracker->SetFlag(cf::kSizePassSetsSize, false);
    tracker->SetHelp(YString("Tracker help"));
    window->LayoutWindow();

    // Ctrl + right click resets; the release shows nothing more.
    RightClick(YPoint{20, 20}, YControlEvent::kControlKey);
    EXPECT_EQ(value.Get(), 1);
    value.Write(3);
    RightClick(YPoint{110, 15}, YControlEvent::kControlKey);
    EXPECT_EQ(value.Get(), 1);
    EXPECT_TRUE(menus.empty());

    // A plain right click opens the value control's own context menu (a modeless popup, not a
    // modal run) and no "Help" menu on top of it.
    RightClick(YPoint{20, 20});
    EXPECT_TRUE(menus.empty());
    ASSERT_NE(knob->GetLastMenu(), nullptr);
    EXPECT_EQ(knob->GetLastMenu()->GetCount(), 2);

    // The control's next right press starts afresh: a plain static control beside them still
    // gets its menu.
    YControl* plain = Child(window, "plain", {10, 100, 59, 119});
    plain->SetHelp(YString("Plain help"));
    window->LayoutWindow();
    RightClick(YPoint{20, 110});
    EXPECT_EQ(menus.size(), 1u);
}

} // namespace control_help_menu_test
} // namespace corvale
