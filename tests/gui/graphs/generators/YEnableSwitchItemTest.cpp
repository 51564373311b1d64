/*
 * Checks a checkable item that switches another control on or off, in two styles. A plain switch
 * disables the linked control, while a quiet one leaves it enabled and sets kSwitchedOff, which
 * affects painting. The tests drive the item through ChangeChecked or through a bound byte that it
 * shares with outside code, then read the effect from the linked control, its twin, its children
 * and the focus. A byte changed from outside takes effect when the item's owner is next placed.
 */
#include "gui/graphs/generators/YEnableSwitchItem.h"

#include "gui/YControlBehaviourFixture.h"

#include <gtest/gtest.h>

namespace corvale
{
namespace enable_switch_item_test
{

namespace cf = control_flags;
using test::YLoggingControl;

class YEnableSwitchItemTest : public test::YControlBehaviourFixture
{
};

TEST_F(YEnableSwitchItemTest, TheValueEnablesTheLinkedControlOrQuietlyMarksItSwitchedOff)
{
    struct Case
    {
        bool quiet;
        bool initial;
    };
    // Covers both styles from both starting values, so each switch is seen going in either
    // direction.
    for (const Case c : {Case{false, false}, Case{false, true}, Case{true, false}, Case{true, true}})
    {
        SCOPED_TRACE(testing::Message() << "quiet " << c.quiet << " initial " << c.initial);
        YLoggingControl* header = Child(window, "header", {0, 0, 99, 9});
        YLoggingControl* panel = Child(window, "panel", {0, 10, 99, 99});
        // Declared before the item, which receives its address and reads and writes it later.
        uint8_t bound = c.initial ? 1 : 0;
        auto* item = new YEnableSwitchItem(header, panel, YSharedCaption(YString("Enable"), 24), c.quiet, &bound);
        header->AddItem(item);
        EXPECT_EQ(item->name, YString("Enable"));
        EXPECT_TRUE(item->IsCheckable());
        EXPECT_EQ(item->order, 10);

        // Applied once at construction.
        const auto expectApplied = [&](bool on) {
            // When off, a plain switch gives a disabled control without the flag, and a quiet one
            // an enabled control with it. When on, both give enabled and unflagged.
            EXPECT_EQ(panel->IsEnabled(), c.quiet || on);
            EXPECT_EQ(panel->HasFlag(cf::kSwitchedOff), c.quiet && !on);
        };
        expectApplied(c.initial);
        // A user's change applies at once and writes the shared flag.
        item->ChangeChecked(!c.initial);
        EXPECT_EQ(bound, c.initial ? 0 : 1);
        expectApplied(!c.initial);
        // A change of the shared flag behind the item's back applies at the owner's next placement.
        bound = c.initial ? 1 : 0;
        // Placing the header, which holds the item, is what makes it read the byte again; the
        // linked panel is not touched directly.
        header->UpdatePlacement();
        expectApplied(c.initial);

        // Removed while bound is still in scope, and before the next case creates controls with
        // the same names.
        delete header;
        delete panel;
    }
}

TEST_F(YEnableSwitchItemTest, AChangeReLaysTheLinkedControlOutAndASwitchWithoutOneDoesNothing)
{
    YLoggingControl* panel = Child(window, "panel", {0, 0, 99, 99});
    // Without a bound byte the switch starts unchecked, so the panel is expected to be disabled
    // once the window opens.
    auto* item = new YEnableSwitchItem(window, panel, YSharedCaption(), false);
    window->AddItem(item);
    auto* lone = new YEnableSwitchItem(window, nullptr, YSharedCaption(), false);
    window->AddItem(lone);
    OpenWindow();
    EXPECT_FALSE(panel->IsEnabled());

    // Cleared by hand so that finding it set afterwards proves a new layout pass; otherwise it
    // could be left over from opening the window.
    panel->SetFlag(cf::kPlacedInPass, false);
    item->ChangeChecked(true);
    EXPECT_TRUE(panel->IsEnabled());
    EXPECT_TRUE(panel->HasFlag(cf::kPlacedInPass)) << "re-laid out";

    // With no linked control the item still keeps its own checked state, and the neighbouring
    // switch's panel must not react.
    lone->ChangeChecked(true);
    EXPECT_TRUE(lone->IsChecked());
    lone->ChangeChecked(false);
    EXPECT_FALSE(lone->IsChecked());
    EXPECT_TRUE(panel->IsEnabled());
}

TEST_F(YEnableSwitchItemTest, OnlyASwitchThatIsNotQuietMovesTheFocusAndSwitchesTheTwin)
{
    for (const bool quiet : {true, false})
    {
        SCOPED_TRACE(testing::Message() << "quiet " << quiet);
        YLoggingControl* panel = Child(window, "panel", {0, 0, 99, 49});
        YLoggingControl* twin = Child(window, "twin", {0, 50, 99, 99});
        // A second tab stop beside the panel, so the focus has another candidate when the panel is
        // disabled.
        YLoggingControl* other = Child(window, "other", {100, 0, 199, 99});
        for (YLoggingControl* control : {panel, other})
            control->SetFlag(cf::kTabStop, true);
        panel->twinControl = twin;
        OpenWindow();
        panel->SetFocus();
        ASSERT_TRUE(panel->IsFocused());

        // Starts on, so the ChangeChecked(false) below is a real change and not a repeat of the
        // current state.
        uint8_t bound = 1;
        YLoggingControl* header = Child(window, "header", {200, 0, 299, 9});
        auto* item = new YEnableSwitchItem(header, panel, YSharedCaption(), quiet, &bound);
        header->AddItem(item);
        item->ChangeChecked(false);
        EXPECT_EQ(panel->HasFlag(cf::kSwitchedOff), quiet);
        EXPECT_EQ(panel->IsFocused(), quiet);
        // The twin follows a plain switch by being disabled. A quiet switch leaves it alone
        // entirely, so it never gets the flag either.
        EXPECT_EQ(twin->IsEnabled(), quiet);
        EXPECT_FALSE(twin->HasFlag(cf::kSwitchedOff));

        for (YLoggingControl* control : {header, panel, twin, other})
            delete control;
    }
}

TEST_F(YEnableSwitchItemTest, AQuietSwitchThatIsOffPaintsTheContentsAsDisabledWhileTheyStayEnabled)
{
    // The panel's own frame carries the switch, so only its contents lose the enabled paint state;
    // a leaf control linked to a switch elsewhere loses it itself.
    YLoggingControl* panel = Child(window, "panel", {0, 0, 99, 49});
    YLoggingControl* inner = Child(panel, "inner", {5, 5, 50, 20});
    YLoggingControl* deeper = Child(inner, "deeper", {1, 1, 10, 10});
    YLoggingControl* leaf = Child(window, "leaf", {0, 50, 99, 99});
    uint8_t panelOn = 1;
    uint8_t leafOn = 1;
    // The panel is both the holder and the target of this switch, whereas the leaf's switch sits
    // on the window; this difference decides whether the target itself is painted as disabled.
    auto* panelSwitch = new YEnableSwitchItem(panel, panel, YSharedCaption(), true, &panelOn);
    panel->AddItem(panelSwitch);
    auto* leafSwitch = new YEnableSwitchItem(window, leaf, YSharedCaption(), true, &leafOn);
    window->AddItem(leafSwitch);
    OpenWindow();
    // Bit 0 of the control state is the enabled state used for painting, which can differ from
    // IsEnabled.
    const auto paintedEnabled = [](YControl* control) { return (control->GetControlState() & 1) != 0; };
    // Off comes first because both bytes start at 1; the second pass then shows that the paint
    // state comes back.
    for (const bool on : {false, true})
    {
        SCOPED_TRACE(testing::Message() << "on " << on);
        panelSwitch->ChangeChecked(on);
        leafSwitch->ChangeChecked(on);
        EXPECT_TRUE(paintedEnabled(panel));
        EXPECT_EQ(paintedEnabled(inner), on);
        // Two levels below the panel, so the paint state must pass down through the tree and not
        // just to direct children.
        EXPECT_EQ(paintedEnabled(deeper), on);
        EXPECT_EQ(paintedEnabled(leaf), on);
        EXPECT_EQ(paintedEnabled(window), true);
        for (YControl* control : {static_cast<YControl*>(panel), static_cast<YControl*>(inner), static_cast<YControl*>(leaf)})
            EXPECT_TRUE(control->IsEnabledInTree());
    }
}

} // namespace enable_switch_item_test
} // namespace corvale
