/*
 * Checks how a YGraphAreas list is written to an XML node and read back. Save and Load both call
 * the one Store method, and the context built around the node decides the direction: kStoring
 * writes and 0 reads. The tests cover what is left out of the node, what a load replaces and what
 * a missing key turns into.
 */
#include "eq/YGraphAreas.h"

#include "io/store/YStoreContext.h"
#include "io/xml/YXMLNode.h"

#include <gtest/gtest.h>

namespace corvale
{
namespace graph_areas_test
{

YXMLNode* Save(YGraphAreas& areas, YXMLNode& node)
{
    YStoreContext context(YStoreContext::kStoring, &node);
    areas.Store(context);
    return &node;
}

void Load(YGraphAreas& areas, YXMLNode& node)
{
    YStoreContext context(0, &node);
    areas.Store(context);
}

TEST(YGraphAreasTest, DefaultsWriteNothingButTheItemsAndLoadBack)
{
    YGraphAreas empty;
    EXPECT_FALSE(empty.MaximizeRows);
    YXMLNode nothing(u"Areas");
    Save(empty, nothing);
    EXPECT_EQ(nothing.GetAttributeCount(), 0);
    EXPECT_EQ(nothing.GetSubItemCount(), 0);

    YGraphAreas areas;
    YGraphArea& low = areas.AddArea();
    EXPECT_EQ(low.Name, YString("Undefined"));
    EXPECT_EQ(low.Color, 0x64FF0000u);
    low.Name = YString("Low end");
    low.Min.SetNormalized(0.0);
    low.Max.SetNormalized(0.5);
    low.Row = 2;
    low.Height = 3;
    low.Enabled = false;
    low.Color = 0x80112233u;
    areas.AddArea();
    areas.MaximizeRows = true;
    areas.Alpha = 0.25;
    YXMLNode stored(u"Areas");
    Save(areas, stored);
    EXPECT_EQ(stored.GetSubItemCount(), 2);
    EXPECT_EQ(stored.GetAttributeCount(), 2) << "MaximizeRows and Alpha only";

    YGraphAreas loaded;
    // Three areas against two stored ones: appending would leave 5 and overwriting in place 3, so
    // only a full replacement gives 2.
    loaded.AddArea();
    loaded.AddArea();
    loaded.AddArea();
    Load(loaded, stored);
    ASSERT_EQ(loaded.Count(), 2) << "a load replaces the list";
    EXPECT_EQ(loaded[0].Name, YString("Low end"));
    EXPECT_NEAR(loaded[0].Max.GetNormalized(), 0.5, 1e-9);
    EXPECT_EQ(loaded[0].Row, 2);
    EXPECT_EQ(loaded[0].Height, 3);
    EXPECT_FALSE(loaded[0].Enabled);
    EXPECT_EQ(loaded[0].Color, 0x80112233u);
    EXPECT_TRUE(loaded.MaximizeRows);
    EXPECT_DOUBLE_EQ(loaded.Alpha, 0.25);
    // RowHeight was never changed and so has no attribute in the node; the 20 is the default.
    EXPECT_EQ(loaded.RowHeight, 20);
}

TEST(YGraphAreasTest, MissingItemKeysLoadEnabledAndKeepTheirRows)
{
    YXMLNode stored(u"Areas");
    stored.AddSubItem(u"Item");
    YGraphAreas areas;
    // Set beforehand, so that the false after the load shows that a missing key overwrites the old
    // value.
    areas.MaximizeRows = true;
    Load(areas, stored);
    ASSERT_EQ(areas.Count(), 1);
    EXPECT_TRUE(areas[0].Enabled);
    EXPECT_EQ(areas[0].Row, 0);
    EXPECT_EQ(areas[0].Height, 1);
    EXPECT_FALSE(areas.MaximizeRows) << "a missing key reads as off";
}

} // namespace graph_areas_test
} // namespace corvale
