/*
 * Checks that a panel parameter joins its owner's list when set up but stays out of the host's
 * table and out of stored state.
 */
#include "plugin/EditorTestSupport.h"
#include "plugin/PluginTestSupport.h"
#include "io/store/YStoreContext.h"
#include "io/xml/YXMLNode.h"
#include "plugin/parameters/YPanelParameter.h"

#include <gtest/gtest.h>

namespace corvale::test
{
namespace
{

TEST(YPanelParameterTest, APanelIsListedWithItsOwnerButNeitherOfferedNorStored)
{
    TestPlugin owner({{"Mix", true}});
    owner.Initialize();
    YPanelParameter panel;
    // A tab other than 0 is set first, so that the 0 found later shows that Setup resets it.
    panel.selectedTab = 3;
    panel.Setup(&owner, YString("ER 1"));
    const auto& owned = owner.GetOwnedParameters();
    ASSERT_GT(owned.Count(), 0);
    // Setup appends, so the panel comes last whatever the owner held before.
    EXPECT_EQ(owned[owned.Count() - 1], &panel);
    EXPECT_EQ(panel.selectedTab, 0);
    EXPECT_TRUE(panel.ShortName.IsEmpty());
    EXPECT_NE(panel.Flags & YParameter::kNotListed, 0u);
    EXPECT_EQ(panel.Flags & YParameter::kStored, 0u);
    // Not in the host's table after a rebuild.
    owner.ClearParameters();
    owner.UpdateParameterList(false);
    for (int32_t i = 0; i < owner.GetParameterCount(); ++i)
        EXPECT_NE(owner.GetParameter(i), &panel);
    // Nothing written, nothing read.
    panel.selectedTab = 2;
    // The tab is 2 by now, so an element without attributes means that Store skips the panel, not
    // that a default was left out.
    YXMLNode element(YString("state"));
    YStoreContext storing(YStoreContext::kStoring, &element);
    panel.Store(storing, false);
    EXPECT_EQ(element.GetAttributeCount(), 0);

    // A short identifier given before stays; without an owner no list grows.
    YPanelParameter named;
    named.ShortName = YTinyString(YString("Dyn"));
    named.Setup(nullptr, YString("Dynamics"));
    EXPECT_EQ(Utf8(YString(named.ShortName)), "Dyn");
    EXPECT_EQ(named.Flags & YParameter::kStored, 0u);
    EXPECT_EQ(named.Owner, nullptr);
}

} // namespace
} // namespace corvale::test
