/*
 * Loads small XML definitions into a root control and checks how the resulting layouts place and
 * measure its children. Loaded parses the text into an XML node and lets the root build itself
 * from it; the tests then reach layouts and children by index, in the order the definition wrote
 * them. PlaceControls takes the free rectangle, sets position and size on the layout's controls
 * and returns what is left, which is the input for the next layout. MeasurePreferred adds into a
 * measure that several layouts can share. Rectangles include both edges, so a right edge of left -
 * 1 means nothing is left.
 */
#include "gui/definitions/YDefinitionLayouts.h"

#include "core/YException.h"
#include "gui/controls/YControl.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLNode.h"
#include "io/xml/YXMLReader.h"

#include <gtest/gtest.h>

#include <string>

namespace corvale
{
namespace definition_layouts_test
{

// A root control (no style: spacing comes from "layoutspace" alone, no scaling) loaded from a
// definition's text.
struct Loaded
{
    // An exception from parsing or loading leaves through this constructor, and the tests for
    // wrong definitions rely on that.
    explicit Loaded(const std::string& text)
    {
        YMemoryStream stream;
        // The stream gets a pointer into text, which stays alive for the whole constructor, even
        // when the caller passed a temporary.
        stream.AttachBuffer(static_cast<const void*>(text.data()), static_cast<int64_t>(text.size()));
        ParseXML(definition, stream);
        root.LoadDefinition(definition);
    }
    YLayout* Layout(int32_t index) const { return root.GetLayouts()[index]; }
    YControl* Child(int32_t index) const { return root.GetChild(index); }

    // Declared before root, so it is destroyed after it.
    YXMLNode definition;
    YControl root;
};

// Turns position and size into an inclusive rectangle: 50 wide at x 0 gives right 49, and a
// control of width 0 gives right = left - 1.
YRect Placed(const YControl* control)
{
    return YRect{control->position.x, control->position.y, control->position.x + control->size.width - 1,
                 control->position.y + control->size.height - 1};
}

// A plain control grows only to its minimum along a line; a minimum of kUnlimited lifts that cap.
void Uncapped(YControl* control) { control->minimalSize.height = YControl::kUnlimited; }

// Compares edge by edge, so a failure names the edge that is off.
void ExpectRect(const YRect& actual, const YRect& expected)
{
    EXPECT_EQ(actual.left, expected.left);
    EXPECT_EQ(actual.top, expected.top);
    EXPECT_EQ(actual.right, expected.right);
    EXPECT_EQ(actual.bottom, expected.bottom);
}

// Controls written inside a layout element still become children of the root; the layout only
// lists them. Child indices therefore run through the whole text: a 0, b 1, free 2, c 3, d 4.
TEST(YDefinitionLayoutsTest, LayoutElementsGroupTheOwnersControls)
{
    Loaded panel("<panel><left><control id=\"a\"/><control id=\"b\"/></left><control id=\"free\"/>"
                 "<top><control id=\"c\" clientlayout=\"1\"/><control id=\"d\"/></top></panel>");
    ASSERT_EQ(panel.root.GetLayouts().Count(), 2);
    ASSERT_EQ(panel.root.GetChildCount(), 5);
    const YArray<YControl*>& left = panel.Layout(0)->GetControls();
    ASSERT_EQ(left.Count(), 2);
    EXPECT_EQ(left[0]->GetName(), "a");
    EXPECT_EQ(left[1]->GetName(), "b");
    // A control written outside the layout elements belongs to none.
    EXPECT_EQ(panel.Child(2)->GetOwnerLayout(), nullptr);
    // The client control is not added to the layout it was written in.
    EXPECT_EQ(panel.root.GetClientControl(), panel.Child(3));
    ASSERT_EQ(panel.Layout(1)->GetControls().Count(), 1);
    EXPECT_EQ(panel.Layout(1)->GetControls()[0]->GetName(), "d");
    EXPECT_NE(dynamic_cast<YSideLayout*>(panel.Layout(1)), nullptr);
    EXPECT_EQ(dynamic_cast<YSideLayout*>(panel.Layout(1))->side, 2);
}

// The length of the band is split by layoutratioy: of 400 rows, ratios 100 and 300 give 100 and
// 300, so the second control starts at row 100. Across the band the width stays 50, and the rest
// starts at x 50.
TEST(YDefinitionLayoutsTest, SideBandsShareTheirLineByRatio)
{
    Loaded bands("<w><left><control sizex=\"50\" layoutratioy=\"100\"/><control sizex=\"50\" layoutratioy=\"300\"/>"
                 "</left></w>");
    Uncapped(bands.Child(0));
    Uncapped(bands.Child(1));
    const YRect rest = bands.Layout(0)->PlaceControls(&bands.root, YRect{0, 0, 199, 399});
    ExpectRect(Placed(bands.Child(0)), YRect{0, 0, 49, 99});
    ExpectRect(Placed(bands.Child(1)), YRect{0, 100, 49, 399});
    ExpectRect(rest, YRect{50, 0, 199, 399});

    Loaded three("<w><vertical><control/><control/><control/></vertical></w>");
    for (int32_t i = 0; i < 3; ++i)
        Uncapped(three.Child(i));
    // 100 rows do not divide by three: the shares are 33, 33 and 34, with the odd row going to the
    // last control, so the stack fills its area without a gap. It hands back an empty rectangle,
    // as it takes all the space.
    const YRect none = three.Layout(0)->PlaceControls(&three.root, YRect{0, 0, 9, 99});
    EXPECT_EQ(three.Child(0)->size.height, 33);
    EXPECT_EQ(three.Child(1)->size.height, 33);
    EXPECT_EQ(three.Child(2)->size.height, 34);
    EXPECT_EQ(three.Child(2)->position.y, 66);
    ExpectRect(none, YRect{0, 0, -1, -1});
    // A stack without controls leaves nothing either.
    Loaded empty("<w><horizontal/></w>");
    ExpectRect(empty.Layout(0)->PlaceControls(&empty.root, YRect{0, 0, 9, 9}), YRect{0, 0, -1, -1});
}

// Each band takes its width plus its spacing, 50 + 4 = 54. The second control thus starts at x 54
// and the rest at 108.
TEST(YDefinitionLayoutsTest, TwoLeftBandsWithSpacing)
{
    Loaded bands("<w><left layoutspace=\"4\"><control sizex=\"50\" layoutratiox=\"0\"/></left>"
                 "<left layoutspace=\"4\"><control sizex=\"50\" layoutratiox=\"0\"/></left></w>");
    YRect rest{0, 0, 299, 99};
    rest = bands.Layout(0)->PlaceControls(&bands.root, rest);
    // The second band must get the rectangle the first returned; given the full one it would land
    // on top of it.
    rest = bands.Layout(1)->PlaceControls(&bands.root, rest);
    EXPECT_EQ(bands.Child(1)->position.x, 54);
    EXPECT_EQ(rest.left, 108);
    // One measure collects both bands: usedX grows by 54 with each, and gapLeft keeps only the
    // spacing of the last one.
    YLayoutMeasure measure;
    bands.Layout(0)->MeasurePreferred(&bands.root, measure);
    bands.Layout(1)->MeasurePreferred(&bands.root, measure);
    // The owner drops the last gap: 108 - 4.
    EXPECT_EQ(measure.usedX, 108);
    EXPECT_EQ(measure.gapLeft, 4);
    EXPECT_EQ(measure.usedX - measure.gapLeft, 104);
}

TEST(YDefinitionLayoutsTest, OverlayAndOccupyBorder)
{
    Loaded pages("<w><overlay><control id=\"1\" sizex=\"10\" sizey=\"10\"/><control id=\"2\" sizex=\"80\" sizey=\"25\" "
                 "layoutratiox=\"0\" layoutratioy=\"0\" visible=\"0\"/><control id=\"3\"/></overlay></w>");
    // The first page gets the whole 50x50 area and nothing is left for layouts after it.
    ExpectRect(pages.Layout(0)->PlaceControls(&pages.root, YRect{0, 0, 49, 49}), YRect{0, 0, -1, -1});
    ExpectRect(Placed(pages.Child(0)), YRect{0, 0, 49, 49});
    EXPECT_EQ(pages.Child(2)->size.width, 0); // further pages are not placed
    // Pages lie over each other, so the measure takes the largest page and not the sum: widths 10
    // and 80 give 80, heights 10 and 25 give 25.
    YLayoutMeasure measure;
    pages.Layout(0)->MeasurePreferred(&pages.root, measure);
    // Hidden pages are measured too.
    EXPECT_EQ(measure.restX, 80);
    EXPECT_EQ(measure.restY, 25);

    Loaded border("<w><occupyborder x1=\"4\" y1=\"4\" x2=\"4\" y2=\"4\"><control/></occupyborder></w>");
    YLayout* layout = border.Layout(0);
    // A control written inside this element is not listed by the layout, which only reserves the
    // margins.
    EXPECT_TRUE(layout->GetControls().IsEmpty());
    ExpectRect(layout->PlaceControls(&border.root, YRect{0, 0, 99, 99}), YRect{4, 4, 95, 95});
    // Six columns cannot hold two margins of 4: the right edge would be 5 - 4 = 1, left of the
    // left edge at 4. It is held at 4, which leaves one column.
    ExpectRect(layout->PlaceControls(&border.root, YRect{0, 0, 5, 99}), YRect{4, 4, 4, 95});
}

// The right strip takes columns 184 to 199 and the bottom strip rows 84 to 99. Neither runs into
// the 16x16 square where they meet, so the strips are 84 high and 184 wide. Target names match in
// either case, as "Right" shows.
TEST(YDefinitionLayoutsTest, CornerStripsAndCells)
{
    const std::string strips = "<control target=\"Right\" sizex=\"16\" layoutratiox=\"0\"/>"
                               "<control target=\"bottom\" sizey=\"16\" layoutratioy=\"0\"/>";
    Loaded bars("<w><corner>" + strips + "</corner></w>");
    const YRect inner = bars.Layout(0)->PlaceControls(&bars.root, YRect{0, 0, 199, 99});
    ExpectRect(Placed(bars.Child(0)), YRect{184, 0, 199, 83});
    EXPECT_EQ(bars.Child(1)->position.x, 0);
    EXPECT_EQ(bars.Child(1)->size.width, 184);
    EXPECT_EQ(bars.Child(1)->position.y, 84);
    ExpectRect(inner, YRect{0, 0, 183, 83});

    Loaded filled("<w><corner>" + strips + "<control target=\"corner3\" sizex=\"16\" sizey=\"16\"/></corner></w>");
    // The minimum is set by hand because this test places the layout without calling ComputeSizes.
    filled.root.GetChild(2)->minimalSize = YSize{16, 16};
    filled.Layout(0)->PlaceControls(&filled.root, YRect{0, 0, 199, 99});
    // corner3 is the square at the bottom right that both strips leave free.
    ExpectRect(Placed(filled.Child(2)), YRect{184, 84, 199, 99});

    Loaded empty("<w><corner/></w>");
    // Without strips the corner layout returns its area untouched, whereas an empty stack returns
    // nothing.
    ExpectRect(empty.Layout(0)->PlaceControls(&empty.root, YRect{0, 0, 9, 9}), YRect{0, 0, 9, 9});

    // Entry i of messages belongs to entry i here: a missing target and an unknown target fail
    // with different texts.
    const char* const wrong[] = {"<w><corner><control/></corner></w>", "<w><corner><control target=\"middle\"/></corner></w>"};
    const char* const messages[] = {"Could not find required attribute (target).", "Invalid target for corner layout."};
    for (int i = 0; i < 2; ++i)
    {
        try
        {
            Loaded bad(wrong[i]);
            ADD_FAILURE() << "no exception";
        }
        catch (const YException& error)
        {
            EXPECT_EQ(error.GetMessage(), messages[i]);
        }
    }
}

// Cells fill row by row and GetCell takes the row first, so with two columns the fifth control
// lands in row 2, column 0.
TEST(YDefinitionLayoutsTest, GridCellsSpansAndWidths)
{
    Loaded five("<w><grid columns=\"2\"><control/><control/><control/><control/><control/></grid></w>");
    auto* grid = dynamic_cast<YGridLayout*>(five.Layout(0));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetCell(0, 0), five.Child(0));
    EXPECT_EQ(grid->GetCell(0, 1), five.Child(1));
    EXPECT_EQ(grid->GetCell(1, 1), five.Child(3));
    EXPECT_EQ(grid->GetCell(2, 0), five.Child(4));

    Loaded spans("<w><grid columns=\"2\"><control sizex=\"60\" sizey=\"10\" layoutratiox=\"0\"/>"
                 "<control sizex=\"40\" sizey=\"10\" layoutratiox=\"0\"/>"
                 "<control hspan=\"2\" sizex=\"130\" sizey=\"10\" layoutratiox=\"0\"/><control sizex=\"10\" sizey=\"10\" layoutratiox=\"0\"/></grid></w>");
    auto* spanned = dynamic_cast<YGridLayout*>(spans.Layout(0));
    EXPECT_EQ(spanned->GetCell(1, 0), spans.Child(2));
    // The second cell of a span answers null, and the control after it moves on to the next row.
    EXPECT_EQ(spanned->GetCell(1, 1), nullptr);
    EXPECT_EQ(spanned->GetCell(2, 0), spans.Child(3));
    spans.Child(2)->minimalSize.width = 130;
    YLayoutMeasure measure;
    spanned->MeasurePreferred(&spans.root, measure);
    // The columns want 60 + 40 = 100, but the spanning control needs 130. Measuring scales both
    // columns by 1.3, to 78 and 52.
    EXPECT_EQ(measure.restX, 130); // 78 + 52
    const YRect rest = spanned->PlaceControls(&spans.root, YRect{0, 0, 299, 99});
    // Placing shares the missing 30 equally instead, 15 for each column, so the columns differ
    // from the measured ones while the total stays 130.
    EXPECT_EQ(spans.Child(1)->position.x, 75); // 60 + 15, the second column 40 + 15
    EXPECT_EQ(spans.Child(2)->size.width, 130);
    // Three rows of 10 without spacing.
    EXPECT_EQ(rest.top, 30);

    // A column count of 0 is raised to 1, while 1025 is refused with an exception.
    Loaded narrow("<w><grid columns=\"0\"><control/><control/></grid></w>");
    EXPECT_EQ(dynamic_cast<YGridLayout*>(narrow.Layout(0))->GetColumns(), 1);
    EXPECT_THROW(Loaded wide("<w><grid columns=\"1025\"/></w>"), YException);
}

// Added in plain 32 bits, two borders of 2147483647 would wrap to -2. The checks therefore ask
// only that no size is negative, not for exact numbers.
TEST(YDefinitionLayoutsTest, ExtentsNearTheLimitsAreHeldThere)
{
    Loaded huge("<w><occupyborder y1=\"2147483647\" y2=\"2147483647\"/><top>"
                "<control minclientsizey=\"2147483647\" layoutratioy=\"0\"/></top>"
                "<vertical><control layoutratioy=\"2147483647\" minclientsizey=\"2147483647\"/>"
                "<control layoutratioy=\"2147483647\"/></vertical></w>");
    // Fills in the minimal sizes before the layouts are placed by hand.
    huge.root.ComputeSizes();
    EXPECT_GE(huge.root.minimalSize.height, 0);
    EXPECT_GE(huge.root.size.height, 0);
    YRect rest{0, 0, 99, 99};
    for (YLayout* layout : huge.root.GetLayouts())
        rest = layout->PlaceControls(&huge.root, rest);
    for (YControl* child : huge.root.GetChildren())
        EXPECT_GE(child->size.height, 0);
}

} // namespace definition_layouts_test
} // namespace corvale
