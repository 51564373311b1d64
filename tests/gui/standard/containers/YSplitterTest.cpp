#include "gui/standard/containers/YSplitter.h"

#include "gui/YControlBehaviourFixture.h"
#include "gui/YDefinitionTestSupport.h"
#include "core/YException.h"
#include "gui/controls/YControlDrawerToYBitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace corvale
{
namespace splitter_test
{

using E = YControlEvent;
using Size = YSplitter::Size;

// The test style answers a metric with its index: bars between columns are 23 pixels
// ("VSplitterSize", 27 with the padding), between rows 22 (26).
constexpr int32_t kColumnBar = 23;
constexpr int32_t kColumnBarExtent = kColumnBar + 4;
constexpr int32_t kRowBarExtent = 22 + 4;

std::vector<double> Distribute(int32_t available, std::vector<Size> sizes)
{
    YSplitter::DistributeSizes(available, sizes);
    std::vector<double> result;
    for (const Size& size : sizes)
        result.push_back(size.size);
    return result;
}

TEST(YSplitterSizesTest, RatiosBecomePixelsInProportionEachRaisedToItsMinimumFirst)
{
    EXPECT_EQ(Distribute(800, {{100, 1}, {300, 1}}), (std::vector<double>{200, 600}));
    // A ratio below its minimum counts as the minimum.
    EXPECT_EQ(Distribute(800, {{50, 100}, {300, 1}}), (std::vector<double>{200, 600}));
    // Scaled below its minimum, an entry takes the deficit from the others' surplus.
    const std::vector<double> repaired = Distribute(500, {{10, 50}, {1000, 10}});
    EXPECT_DOUBLE_EQ(repaired[0], 50.0);
    EXPECT_NEAR(repaired[1], 1000.0 * 500.0 / 1050.0 - 26.0, 1e-9);
    // A surplus too small to cover the deficit leaves the scaled sizes.
    EXPECT_EQ(Distribute(100, {{100, 80}, {100, 80}}), (std::vector<double>{50, 50}));
    // No space: nothing changes.
    EXPECT_EQ(Distribute(0, {{7, 1}, {9, 1}}), (std::vector<double>{7, 9}));
}

// A window holding a splitter over its whole area with two cells side by side, ratios 100 and
// 300.
class YSplitterTest : public test::YControlBehaviourFixture
{
protected:
    YSplitterTest()
    {
        splitter = new YSplitter(window, YString("Split"), false);
        splitter->position = YPoint{0, 0};
        splitter->size = YSize{400, 300};
        splitter->SetFlag(control_flags::kSizePassSetsSize, false);
        left = Child(splitter, "left", {0, 0, 9, 9});
        right = Child(splitter, "right", {0, 0, 9, 9});
        right->layoutRatio.x = 300;
    }
    void Grid(int32_t columns, int32_t rows)
    {
        splitter->SetGridSize(columns, rows);
        splitter->SetCell(0, 0, left);
        splitter->SetCell(1, 0, right);
        OpenWindow();
    }
    int32_t Cursor(YPoint point)
    {
        void* custom = nullptr;
        return splitter->GetCursor(point, custom);
    }

    YSplitter* splitter = nullptr;
    test::YLoggingControl* left = nullptr;
    test::YLoggingControl* right = nullptr;
};

TEST_F(YSplitterTest, ThePlacementSharesTheWidthLessTheBarAndPaintsTheBar)
{
    Grid(2, 1);
    const double share = 400 - kColumnBarExtent; // 373 pixels for the columns
    EXPECT_DOUBLE_EQ(splitter->GetColumnSize(0).size, share * 100 / 400);
    EXPECT_DOUBLE_EQ(splitter->GetColumnSize(1).size, share * 300 / 400);
    EXPECT_EQ(left->position.x, 0);
    EXPECT_EQ(left->size.width, 93);
    EXPECT_EQ(right->position.x, 93 + kColumnBarExtent);
    EXPECT_EQ(right->size.height, 300);

    YBitmap bitmap(400, 300);
    bitmap.Fill(0xFF000000u);
    YControlDrawerToYBitmap drawer(splitter, &bitmap);
    splitter->Paint(drawer);
    const auto pixel = [&bitmap](int32_t x, int32_t y) { return bitmap.GetPixels()[y * 400 + x]; };
    // The bar from the end of the first column plus the padding, 23 pixels wide, top to bottom.
    EXPECT_EQ(pixel(94, 150), 0xFF000000u);
    EXPECT_EQ(pixel(95, 0), style.colors[1]);
    EXPECT_EQ(pixel(95 + kColumnBar - 1, 299), style.colors[1]);
    EXPECT_EQ(pixel(95 + kColumnBar, 150), 0xFF000000u);
}

TEST_F(YSplitterTest, DraggingABarMovesThePairsBoundaryAndKeepsTheMinimums)
{
    Grid(2, 1);
    EXPECT_EQ(Cursor({100, 50}), YSplitter::kCursorSizeWestEast);
    Send(E::kLeftDown, {100, 50}); // 7 pixels into the bar that starts at 93
    EXPECT_EQ(splitter->GetDraggedColumnBar(), 0);
    Send(E::kMouseMove, {150, 60});
    EXPECT_DOUBLE_EQ(splitter->GetColumnSize(0).size, 143);
    EXPECT_DOUBLE_EQ(splitter->GetColumnSize(1).size, 230);
    EXPECT_EQ(right->position.x, 143 + kColumnBarExtent);
    // Dragged past the other end, the second column keeps its minimum.
    Send(E::kMouseMove, {1000, 60});
    EXPECT_DOUBLE_EQ(splitter->GetColumnSize(1).size, splitter->GetColumnSize(1).minimum);
    Send(E::kLeftUp, {1000, 60});
    EXPECT_EQ(splitter->GetDraggedColumnBar(), -1);
    // A move without the button drags nothing.
    const double kept = splitter->GetColumnSize(0).size;
    Send(E::kMouseMove, {120, 60});
    EXPECT_DOUBLE_EQ(splitter->GetColumnSize(0).size, kept);
}

TEST_F(YSplitterTest, TheCrossingOfTwoBarsDragsBothAndAnEmptyCellIsNoBar)
{
    splitter->SetGridSize(2, 2);
    splitter->SetCell(0, 1, Child(splitter, "below", {0, 0, 9, 9}));
    Grid(2, 2);
    // Rows: 300 - 26 = 274 pixels in two halves; the row bar starts at 137.
    EXPECT_DOUBLE_EQ(splitter->GetRowSize(0).size, 137);
    EXPECT_EQ(splitter->GetCell(1, 1).control, nullptr);
    EXPECT_EQ(splitter->GetCell(1, 1).minimumWidth, 1);
    EXPECT_EQ(Cursor({100, 140}), YSplitter::kCursorSizeBoth);
    EXPECT_EQ(Cursor({300, 140}), YSplitter::kCursorSizeNorthSouth);
    // A press in the empty cell: handled by the splitter, no drag, not on to the window.
    log.clear();
    EXPECT_EQ(Send(E::kLeftDown, {300, 250}), 1);
    EXPECT_EQ(splitter->GetDraggedColumnBar(), -1);
    EXPECT_EQ(splitter->GetDraggedRowBar(), -1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "window:0"), 0);
    Send(E::kLeftUp, {300, 250});

    Send(E::kLeftDown, {100, 140});
    EXPECT_EQ(splitter->GetDraggedColumnBar(), 0);
    EXPECT_EQ(splitter->GetDraggedRowBar(), 0);
    EXPECT_EQ(Cursor({300, 250}), YSplitter::kCursorSizeBoth); // while dragging, wherever
    Send(E::kMouseMove, {110, 100});
    EXPECT_DOUBLE_EQ(splitter->GetColumnSize(0).size, 103);
    EXPECT_DOUBLE_EQ(splitter->GetRowSize(0).size, 97);
    Send(E::kLeftUp, {110, 100});
}

TEST_F(YSplitterTest, CollapsingPostsTheChangeEventForTheNextTick)
{
    Grid(2, 1);
    int32_t changes = 0;
    YEventSubscriber listener;
    splitter->onChange.Subscribe(&listener, [&changes](const YControlNotifyPayload& payload)
                                 { changes += payload.control != nullptr ? 1 : 0; });
    splitter->SetCollapsed(true);
    EXPECT_EQ(changes, 0);
    Tick();
    EXPECT_EQ(changes, 1);
    listener.UnsubscribeAll();
}

TEST_F(YSplitterTest, WindowStateRoundTripsAndTakesOnlyFiniteSizesOfAtLeastZero)
{
    Grid(2, 2);
    splitter->SetColumnSize(0, 120.25);
    splitter->SetRowSize(1, 33.5);
    YXMLNode state("state");
    splitter->SaveWindowState(state);
    for (const char* name : {"row0", "row1", "columns0", "columns1"})
        EXPECT_NE(state.FindAttribute(YHashedName(name)), nullptr) << name;

    YSplitter restored(window, YString("Again"), false);
    restored.SetGridSize(2, 2);
    restored.LoadWindowState(state);
    for (int32_t k = 0; k < 2; ++k)
    {
        EXPECT_DOUBLE_EQ(restored.GetColumnSize(k).size, splitter->GetColumnSize(k).size);
        EXPECT_DOUBLE_EQ(restored.GetRowSize(k).size, splitter->GetRowSize(k).size);
        EXPECT_TRUE(restored.GetColumnSize(k).given);
    }

    // Outside bytes: a size that is not finite or is negative keeps the current one.
    restored.SetColumnSize(0, 10);
    restored.SetColumnSize(1, 20);
    restored.SetRowSize(0, 30);
    YXMLNode bad("state");
    bad.SetAttribute("columns0", YVariant(std::numeric_limits<double>::quiet_NaN()));
    bad.SetAttribute("columns1", YVariant(-5.0));
    bad.SetAttribute("row0", YVariant(std::numeric_limits<double>::infinity()));
    bad.SetAttribute("row1", YVariant(0.0));
    restored.LoadWindowState(bad);
    EXPECT_DOUBLE_EQ(restored.GetColumnSize(0).size, 10);
    EXPECT_DOUBLE_EQ(restored.GetColumnSize(1).size, 20);
    EXPECT_DOUBLE_EQ(restored.GetRowSize(0).size, 30);
    EXPECT_DOUBLE_EQ(restored.GetRowSize(1).size, 0);
}

TEST(YSplitterDefinitionTest, ChildrenFillTheCellsRowByRowAndTheGridIsBounded)
{
    YXMLNode definition;
    test::ParseDefinitionText(definition,
                              "<window><splitter columns=\"2\" rows=\"2\" background=\"1\">"
                              "<control id=\"a\" layoutratiox=\"30\"/><control id=\"b\"/><control id=\"c\"/>"
                              "</splitter></window>");
    YControl root;
    root.LoadDefinition(definition);
    auto* splitter = dynamic_cast<YSplitter*>(root.GetChild(0));
    ASSERT_NE(splitter, nullptr);
    EXPECT_EQ(splitter->controlType, YSplitter::kControlTypeControl);
    EXPECT_EQ(splitter->GetCell(0, 0).control->GetName(), "a");
    EXPECT_EQ(splitter->GetCell(1, 0).control->GetName(), "b");
    EXPECT_EQ(splitter->GetCell(0, 1).control->GetName(), "c");
    EXPECT_EQ(splitter->GetCell(1, 1).control, nullptr);
    EXPECT_DOUBLE_EQ(splitter->GetColumnSize(0).size, 30); // the first control's ratio
    EXPECT_DOUBLE_EQ(splitter->GetColumnSize(1).size, 100);
    splitter->ComputeCellMinimums();
    EXPECT_EQ(splitter->GetCell(1, 1).minimumHeight, 1);

    // Without rows nothing is placed and the minimum size is 0 x 0.
    YXMLNode empty;
    test::ParseDefinitionText(empty, "<window><splitter rows=\"0\"><control/></splitter></window>");
    YControl other;
    other.LoadDefinition(empty);
    auto* none = static_cast<YSplitter*>(other.GetChild(0));
    int32_t width = -1;
    int32_t height = -1;
    none->ComputeOwnSize(width, height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    EXPECT_EQ(none->controlType, YSplitter::kControlTypeNoBackground);

    YXMLNode huge;
    test::ParseDefinitionText(huge, "<window><splitter columns=\"100000\" rows=\"100000\"/></window>");
    YControl third;
    EXPECT_THROW(third.LoadDefinition(huge), YException);
}

} // namespace splitter_test
} // namespace corvale
