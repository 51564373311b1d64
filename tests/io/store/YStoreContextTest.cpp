/*
 * Checks how a store context hands its flags to child contexts, finds document marks through the
 * root, and owns or borrows its XML document.
 */
#include "io/store/YStoreContext.h"

#include "io/YStreamTestHelpers.h"

#include <gtest/gtest.h>

using namespace corvale;

TEST(YStoreContextTest, ChildContextsInheritBitsAndModulatorChildrenStoreWithoutFormatBit)
{
    YXMLNode root(u"Settings");
    YXMLNode* child = root.AddSubItem(u"Band");

    const YStoreContext storing(YStoreContext::kStoring | YStoreContext::kNewFormat, &root);
    EXPECT_EQ(storing.ChildContext(child).flags, YStoreContext::kStoring | YStoreContext::kNewFormat);
    EXPECT_EQ(storing.ChildContext(child).node, child);
    // When storing, a modulator child loses the format bit; when loading, as below, it keeps it.
    EXPECT_EQ(storing.ModulatorChildContext(child).flags, YStoreContext::kStoring);

    // Without kStoring the context is loading. The extra bit 0x80 must not reach the children.
    const YStoreContext loading(YStoreContext::kNewFormat | 0x80, &root);
    EXPECT_TRUE(loading.IsLoading());
    EXPECT_EQ(loading.ChildContext(child).flags, YStoreContext::kNewFormat);
    EXPECT_EQ(loading.ModulatorChildContext(child).flags, YStoreContext::kNewFormat);
}

TEST(YStoreContextTest, PresetMarksAreReadFromTheRoot)
{
    YXMLNode root(u"Preset");
    YXMLNode* leaf = root.AddSubItem(u"A")->AddSubItem(u"B");
    // The context stands two levels down, so the root has to be found by climbing.
    YStoreContext context(0, leaf);
    EXPECT_EQ(context.GetRoot(), &root);
    EXPECT_FALSE(context.IsPresetDocument());

    // The marks are set after the context was built, so they must be looked up on each call.
    root.DocumentFlags = YStoreContext::kPresetMark | YStoreContext::kNestedPresetMark;
    EXPECT_TRUE(context.IsPresetDocument());
    EXPECT_TRUE(context.IsNestedPresetDocument());

    context.SetNewFormat(true);
    EXPECT_TRUE(context.IsNewFormat());
    context.SetNewFormat(false);
    EXPECT_FALSE(context.IsNewFormat());
}

TEST(YStoreContextTest, ContextWithOwnDocumentStoresIntoItsRoot)
{
    YStoreContext context(u"Settings");
    ASSERT_NE(context.node, nullptr);
    EXPECT_TRUE(context.IsStoring());
    EXPECT_EQ(corvale::test::Narrow(context.node->GetName()), "Settings");
    EXPECT_EQ(context.GetOwnedDocument(), context.node);

    // A copy shares the node but not the ownership, so it must not outlive the original.
    const YStoreContext copy = context;
    EXPECT_EQ(copy.node, context.node);
    EXPECT_EQ(copy.GetOwnedDocument(), nullptr);
}
