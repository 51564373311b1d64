/*
 * Drives the link between a control and a plug-in parameter in both directions and checks what
 * each side hears. The fixture builds a control over the first parameter's property, and each test
 * calls AttachControl before editing from either end. Edits made on the control show up in the
 * shared log at once, while a parameter's own change refreshes the control only when the global
 * event queue runs. The tests therefore drain that queue before they take a refresh count to
 * compare with. The last tests fill the control's attachment table to see where the parameter's
 * entry goes.
 */
#include "gui/standard/buttons/YParameterControlBinding.h"

#include "gui/plugin/YPluginWindow.h"
#include "gui/standard/buttons/YSkinValueControl.h"
#include "module/YEvent.h"
#include "plugin/parameters/YPropertyParameter.h"

#include <gtest/gtest.h>

#include <vector>

namespace corvale
{
namespace parameter_control_binding_test
{

// A skinned value control that counts its refreshes.
class CountingControl : public YSkinValueControl
{
public:
    using YSkinValueControl::YSkinValueControl;
    void Actualise() override
    {
        // Counts first and then lets the base do the real refresh, so GetValueText still follows
        // the property.
        ++refreshes;
        YSkinValueControl::Actualise();
    }
    int32_t refreshes = 0;
};

// Two parameters outside any plug-in (changes apply at once) logging what they announce: "changed"
// and the gesture codes.
class ParameterControlBindingTest : public testing::Test
{
protected:
    ParameterControlBindingTest()
    {
        for (YNumberParameter* parameter : {&first, &second})
        {
            parameter->property.SetRange(0.0, 1.0);
            // The parameter pointer is captured by value because the loop variable is gone by the
            // time the callback runs.
            parameter->Changed.Subscribe(&listener, [this, parameter](const YParameterEventPayload&) {
                log.push_back(parameter == &first ? "first changed" : "second changed");
            });
            parameter->GestureRequested.Subscribe(&listener, [this](const YParameterGesturePayload& payload) {
                log.push_back("gesture " + std::to_string(payload.gesture));
            });
        }
        control = new CountingControl(&window, YString("Knob"), first.GetProperty(), false);
    }
    // The body runs before any member is destroyed, so refreshes still queued find the control and
    // both parameters alive.
    ~ParameterControlBindingTest() override { GetGlobalEventQueue().ExecutePending(); }

    // Members die in reverse order: the window goes before the parameters, and the listener named
    // in their subscriptions outlives them.
    YEventSubscriber listener;
    YNumberParameter first;
    YNumberParameter second;
    YControl window;
    CountingControl* control = nullptr;
    std::vector<std::string> log;
};

TEST_F(ParameterControlBindingTest, EditsReachTheParameterFramedByItsGesturesAndItsChangesRefreshTheControl)
{
    AttachControl(first, *control);
    EXPECT_EQ(YPluginWindow::GetBoundParameter(control), &first);
    EXPECT_EQ(control->parameter, &first);
    // With the table otherwise empty the key lands at index 2, the third entry, which later tests
    // use as its home.
    EXPECT_EQ(control->GetAttached().Find(YPluginWindow::kParameterKey), 2);

    control->RunGesture(YValueControl::kGestureBegin);
    control->SetNormalizedValue(0.75, false);
    control->RunGesture(YValueControl::kGestureEnd);
    // No queue run comes before this check: gestures and the change are passed on synchronously,
    // with the change between begin (0) and end (3).
    EXPECT_EQ(log, (std::vector<std::string>{"gesture 0", "first changed", "gesture 3"}));
    EXPECT_EQ(first.GetNormalizedValue(), 0.75);

    // A change of the parameter refreshes the control on the next GUI tick, once.
    GetGlobalEventQueue().ExecutePending();
    // Taken after the drain, so refreshes queued by the attach and the edit above are not counted.
    const int32_t before = control->refreshes;
    // Two changes before one queue run must merge into a single refresh, hence before + 1 and not
    // before + 2.
    first.SetNormalizedValue(0.25);
    first.SetNormalizedValue(0.5);
    EXPECT_EQ(control->refreshes, before);
    GetGlobalEventQueue().ExecutePending();
    EXPECT_EQ(control->refreshes, before + 1);
    EXPECT_EQ(control->GetValueText(), first.GetProperty()->GetCaption());
}

TEST_F(ParameterControlBindingTest, WithoutTheFlagsTheParameterOnlyRefreshesTheControl)
{
    // Cleared before the attach; clearing them on a control already attached is not covered here.
    first.Flags &= ~(YParameter::kFollowsControl | YParameter::kForwardsGestures);
    AttachControl(first, *control);
    EXPECT_EQ(YPluginWindow::GetBoundParameter(control), &first);
    control->RunGesture(YValueControl::kGestureBegin);
    control->SetNormalizedValue(0.75, false);
    control->RunGesture(YValueControl::kGestureEnd);
    // The control was edited, yet the parameter announced neither a change nor a gesture. The
    // binding itself is still recorded, as the check above shows.
    EXPECT_TRUE(log.empty());
    GetGlobalEventQueue().ExecutePending();
    const int32_t before = control->refreshes;
    first.SetNormalizedValue(0.25);
    GetGlobalEventQueue().ExecutePending();
    EXPECT_EQ(control->refreshes, before + 1);
}

TEST_F(ParameterControlBindingTest, ASecondParameterTakesTheEntryAndTheSubscriptionsOver)
{
    AttachControl(first, *control);
    AttachControl(first, *control); // again: still one subscription each
    AttachControl(second, *control);
    EXPECT_EQ(YPluginWindow::GetBoundParameter(control), &second);
    // The second parameter replaces the value under the same key, so the entry stays at index 2
    // and no new one is used.
    EXPECT_EQ(control->GetAttached().Find(YPluginWindow::kParameterKey), 2);
    // The fixture bound the control to the first parameter's property, so it is pointed at the
    // second's before the edit.
    control->BindValue(second.GetProperty(), false);
    control->RunGesture(YValueControl::kGestureBegin);
    control->SetNormalizedValue(0.75, false);
    // The gesture text does not say which parameter sent it, but a subscription left on the first
    // would show as a second "gesture 0".
    EXPECT_EQ(log, (std::vector<std::string>{"gesture 0", "second changed"}));

    // The first parameter's changes no longer refresh the control.
    GetGlobalEventQueue().ExecutePending();
    const int32_t before = control->refreshes;
    first.SetNormalizedValue(0.25);
    GetGlobalEventQueue().ExecutePending();
    EXPECT_EQ(control->refreshes, before);
}

TEST_F(ParameterControlBindingTest, ATakenThirdEntryPutsTheParameterInTheNextFreeOne)
{
    // Key 2 has the parameter key's home entry.
    ASSERT_EQ(YControl::AttachmentTable::HomeSlot(2), YControl::AttachmentTable::HomeSlot(YPluginWindow::kParameterKey));
    // Key 2 takes the shared home entry 2 and key 3 takes entry 3, so the search for the parameter
    // key goes on to 4.
    control->AttachValue(2, 7);
    control->AttachValue(3, 8);
    AttachControl(first, *control);
    EXPECT_EQ(control->GetAttached().Find(YPluginWindow::kParameterKey), 4);
    EXPECT_EQ(YPluginWindow::GetBoundParameter(control), &first);
    EXPECT_EQ(control->GetAttached().GetValue(2), 7);
    EXPECT_EQ(control->GetAttached().GetValue(3), 8);
}

TEST_F(ParameterControlBindingTest, AFullTableKeepsItsEntriesAndNoParameterButTheEventsStillFlow)
{
    auto* full = new CountingControl(&window, YString("Full"), second.GetProperty(), false);
    // Keys 100 to 115 are sixteen entries, enough to leave none free for the parameter.
    for (int32_t key = 100; key < 116; ++key)
        full->AttachValue(key, key);
    ASSERT_TRUE(full->GetAttached().IsFull());
    AttachControl(second, *full);
    EXPECT_EQ(YPluginWindow::GetBoundParameter(full), nullptr);
    EXPECT_EQ(full->GetAttached().Find(YPluginWindow::kParameterKey), -1);
    for (int32_t key = 100; key < 116; ++key)
        EXPECT_EQ(full->GetAttached().GetValue(key, -1), key);

    full->RunGesture(YValueControl::kGestureBegin);
    full->SetNormalizedValue(0.75, false);
    // Events travel through subscriptions, not through the table, so they flow although
    // GetBoundParameter finds nothing.
    EXPECT_EQ(log, (std::vector<std::string>{"gesture 0", "second changed"}));
    GetGlobalEventQueue().ExecutePending();
    const int32_t before = full->refreshes;
    second.SetNormalizedValue(0.25);
    GetGlobalEventQueue().ExecutePending();
    EXPECT_EQ(full->refreshes, before + 1);
}

} // namespace parameter_control_binding_test
} // namespace corvale
