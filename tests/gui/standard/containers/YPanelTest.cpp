/*
 * Checks how panels are set up from a definition and when they report collapsing. The first test
 * loads a framed panel and a container from XML and compares their types and flags; the second
 * shows that a change goes through the global event queue and reaches subscribers only when that
 * queue is run.
 */
#include "gui/standard/containers/YPanel.h"

#include "gui/YDefinitionTestSupport.h"

#include <gtest/gtest.h>

#include "module/YEvent.h"

namespace corvale
{
namespace panel_test
{

namespace cf = control_flags;

TEST(YPanelTest, FramedPanelsAndContainersDifferInTypeAndHelp)
{
    YXMLNode definition;
    test::ParseDefinitionText(definition,
                              "<window><panel id=\"p\"><control/></panel><container id=\"c\"/></window>");
    YControl root;
    root.LoadDefinition(definition);
    ASSERT_EQ(root.GetChildCount(), 2);
    auto* framed = dynamic_cast<YPanel*>(root.GetChild(0));
    auto* container = dynamic_cast<YPanel*>(root.GetChild(1));
    ASSERT_TRUE(framed != nullptr && container != nullptr);
    // The nested control belongs to the panel, which is why the root counts only two children.
    EXPECT_EQ(framed->GetChildCount(), 1);
    EXPECT_EQ(framed->controlType, YPanel::kControlTypePanel);
    EXPECT_EQ(container->controlType, YPanel::kControlTypeEmpty);
    for (const YPanel* panel : {static_cast<const YPanel*>(framed), static_cast<const YPanel*>(container)})
    {
        EXPECT_FALSE(panel->HasFlag(cf::kTabStop));
        EXPECT_TRUE(panel->HasFlag(cf::kPassive));
    }
    EXPECT_FALSE(framed->HasFlag(cf::kHelpRoot));
    EXPECT_TRUE(container->HasFlag(cf::kUseParentHelp));
    EXPECT_TRUE(container->HasFlag(cf::kHelpRoot));
}


TEST(YPanelTest, CollapsingAPanelPostsItsChangeEventForTheNextTick)
{
    YControl root;
    auto* panel = new YPanel(&root, YString("Panel"), true);
    YEventSubscriber subscriber;
    int32_t changes = 0;
    panel->onChange.Subscribe(&subscriber, [&](const YControlNotifyPayload& payload) {
        EXPECT_EQ(payload.control, panel);
        ++changes;
    });
    panel->SetCollapsed(true);
    // Nothing has arrived yet: the event waits in the queue until ExecutePending.
    EXPECT_EQ(changes, 0);
    GetGlobalEventQueue().ExecutePending();
    EXPECT_EQ(changes, 1);
    panel->SetCollapsed(false);
    GetGlobalEventQueue().ExecutePending();
    // Expanding reports as well, once per change.
    EXPECT_EQ(changes, 2);
    subscriber.UnsubscribeAll();
}

} // namespace panel_test
} // namespace corvale
