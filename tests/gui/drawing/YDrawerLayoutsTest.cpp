/*
 * Tests the composite drawing routines of the drawer by the primitive calls they break down into.
 * A recording drawer keeps each primitive as a line of text with its rectangles, and the tests
 * compare those lines, their number and sometimes their order. Rectangles include their right and
 * bottom edges, so (0,0,31,31) is 32 pixels wide. Where one drawer serves several steps, calls is
 * cleared before a step that counts or indexes the lines.
 */
#include "gui/YRecordingDrawer.h"
#include "core/YException.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace corvale
{
namespace
{

using test::YRecordingDrawer;

// A recording drawer whose FillRectangleGradient runs the shared gradient routine, so the
// software gradient's column fills can be read back.
class YGradientDrawer : public YRecordingDrawer
{
public:
    using YRecordingDrawer::YRecordingDrawer;
    void FillRectangleGradient(const YRect& r, const uint32_t& a, const uint32_t& b, int32_t dir, int32_t mode) override
    {
        // The gradient is built from plain fills, which the base class records, so each strip
        // becomes a "Fill" line.
        FillGradient(r, a, b, dir, mode);
    }
};

size_t CountPrefix(const std::vector<std::string>& calls, const char* prefix)
{
    // rfind with position 0 can match only at the start, which makes it a starts-with test. The
    // prefix "Fill(" includes the bracket so that "FillCircle" is not counted with it.
    return size_t(std::count_if(calls.begin(), calls.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
}

TEST(YDrawerLayoutsTest, NinePartLayouts)
{
    YBitmap bitmap(32, 32);
    YRecordingDrawer drawer(400, 400);
    EXPECT_EQ(drawer.PaintBitmapLayout(YRect{0, 0, 31, 31}, bitmap, YRect{0, 0, 31, 31}, 8, 8, 0, 0, 0, 255, 1, 1.0), 1.0);
    // At scale 1 with source and target the same size, the nine parts collapse into one copy.
    ASSERT_EQ(drawer.calls.size(), 1u);
    EXPECT_EQ(drawer.calls[0], "BitBlt(0,0,31,31)(0,0)");

    drawer.calls.clear();
    EXPECT_EQ(drawer.PaintBitmapLayout(YRect{0, 0, 31, 31}, bitmap, YRect{0, 0, 31, 31}, 8, 8, 0, 0, 0, 255, 1, 0.5), 0.5);
    EXPECT_EQ(drawer.calls.size(), 9u);
    // Scaled corners: the 8 x 8 corner stretched into 4 x 4.
    EXPECT_NE(std::find(drawer.calls.begin(), drawer.calls.end(), "StretchBlt(0,0,3,3)(0,0,7,7)"), drawer.calls.end());

    // 81 < 2 x 50: the scale becomes 80 / 100 and the corner is 40 wide.
    YBitmap wide(200, 200);
    drawer.calls.clear();
    EXPECT_DOUBLE_EQ(
        drawer.PaintBitmapLayout(YRect{0, 0, 80, 300}, wide, YRect{0, 0, 199, 199}, 50, 50, 0, 0, 0, 255, 1, 1.0), 0.8);
    EXPECT_NE(std::find(drawer.calls.begin(), drawer.calls.end(), "StretchBlt(0,0,39,39)(0,0,49,49)"),
              drawer.calls.end());

    // A corner of 30 on a bitmap 41 wide is limited to 20 (unscaled corners are copied).
    YBitmap narrow(41, 41);
    drawer.calls.clear();
    drawer.PaintBitmapLayout(YRect{0, 0, 99, 99}, narrow, YRect{0, 0, 40, 40}, 30, 30, 0, 0, 0, 255, 1, 1.0);
    // Half of 41 rounds down to 20, so the first corner covers 0 to 19 and the opposite one starts
    // at 41 - 20 = 21 in the source. The indexes 2 and 5 depend on the order in which the parts
    // are drawn.
    EXPECT_EQ(drawer.calls[2], "BitBlt(0,0,19,19)(0,0)");
    EXPECT_EQ(drawer.calls[5], "BitBlt(80,80,99,99)(21,21)");
}

TEST(YDrawerLayoutsTest, PartFlagsAndPlacements)
{
    YBitmap bitmap(10, 8);
    YRecordingDrawer drawer;
    // Placement 5 draws nothing, 8 is rejected with an exception and 3 repeats the bitmap as a
    // pattern.
    drawer.PaintBitmapPart(YRect{0, 0, 9, 9}, bitmap, YRect{0, 0, 9, 7}, 5, 255, 1);
    EXPECT_TRUE(drawer.calls.empty());
    EXPECT_THROW(drawer.PaintBitmapPart(YRect{0, 0, 9, 9}, bitmap, YRect{0, 0, 9, 7}, 8, 255, 1), YException);
    drawer.PaintBitmapPart(YRect{0, 0, 9, 9}, bitmap, YRect{0, 0, 9, 7}, 3, 255, 1);
    EXPECT_EQ(drawer.calls.back(), "PatBlt(0,0,9,9)(0,0,9,7)");

    drawer.StretchBitmapCentered(YPoint{10, 10}, bitmap, 5, 4, 255, 1);
    // The left edge is 10 - 5 / 2 = 8 in whole numbers and the right one 8 + 5 - 1 = 12. The
    // height of 4 gives 8 to 11 in the same way.
    EXPECT_EQ(drawer.calls.back(), "StretchBlt(8,8,12,11)(0,0,9,7)");

    // Fitted to a width of 20: 16 rows of bitmap, the rest filled with the colour at alpha/2.
    drawer.calls.clear();
    drawer.PaintBitmapFitWidth(YRect{0, 0, 19, 29}, bitmap, 0, 0xFF112233u, 128, 1);
    ASSERT_EQ(drawer.calls.size(), 2u);
    // Width 10 doubled to 20 takes the 8 rows to 16, rows 0 to 15, and the fill starts directly
    // below at row 16.
    EXPECT_EQ(drawer.calls[0], "StretchBlt(0,0,19,15)(0,0,9,7)");
    EXPECT_EQ(drawer.calls[1], "Fill(0,16,19,29)80112233");
}

TEST(YDrawerLayoutsTest, SoftwareGradientEndsExactly)
{
    YGradientDrawer drawer(20, 5);
    drawer.FillRectangleGradient(YRect{0, 0, 10, 4}, 0xFF000000u, 0xFFFFFFFFu, 1, 1);
    // Columns 0 to 10 each get a fill of their own, and the last one must reach the end colour
    // exactly.
    ASSERT_EQ(drawer.calls.size(), 11u);
    EXPECT_EQ(drawer.calls[0], "Fill(0,0,0,4)FF000000");
    EXPECT_EQ(drawer.calls[10], "Fill(10,0,10,4)FFFFFFFF");
    EXPECT_EQ(drawer.calls[5], "Fill(5,0,5,4)FE7E7E7E"); // t = 127: (255 x 127) >> 8 = 126
    drawer.calls.clear();
    // The right edge lies left of the left edge, so the rectangle is empty.
    drawer.FillRectangleGradient(YRect{5, 5, 0, 0}, 0xFF000000u, 0xFFFFFFFFu, 1, 1);
    EXPECT_TRUE(drawer.calls.empty());
    // Clipped to the clip rectangle.
    drawer.clip = YRect{0, 0, 19, 1};
    drawer.FillRectangleGradient(YRect{0, 0, 3, 4}, 0xFF000000u, 0xFFFFFFFFu, 2, 1);
    // Direction 2 steps down the rows: of the five rows 0 to 4 the clip leaves only 0 and 1.
    EXPECT_EQ(drawer.calls.size(), 2u);
}

TEST(YDrawerLayoutsTest, StyleFrames)
{
    struct Case
    {
        const char* name;
        YStyleFrame frame;
        std::vector<std::string> prefixes; // the calls, by their operation
    };
    const YRect r{0, 0, 19, 9};
    // The expected numbers follow from r being 20 x 10. A border of 4 leaves 4 to 15 by 4 to 5 for
    // the fill. The left side alone, 2 wide, covers columns 0 and 1 and leaves out two rows at the
    // top and two at the bottom.
    const Case cases[] = {
        {"nothing visible", {r, 1, 1, 1, 0, 0, 0, 0, 0, 0}, {}},
        {"fill only covers the whole rectangle", {r, 1, 1, 3, 0, 0, 0xFF000000u, 0xFF000000u, 0, 0}, {"Fill(0,0,19,9)"}},
        {"one-pixel outline", {r, 1, 1, 1, 0, 0xFF000000u, 0, 0, 0, 2}, {"Rectangle(0,0,19,9)"}},
        {"chamfered thin outline", {r, 1, 1, 1, 4, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0, 9},
         {"FillPolygon(0,4)(0,5)(4,9)(15,9)(19,5)(19,4)(15,0)(4,0)", "PolyLine"}},
        {"chamfer no wider than the border: fill only", {r, 1, 1, 4, 4, 0xFF000000u, 0xFF00FF00u, 0xFF00FF00u, 0, 9},
         {"Fill(4,4,15,5)"}},
        {"left side only", {r, 1, 1, 2, 0, 0xFF000000u, 0, 0, 0, 3}, {"Fill(0,2,1,7)"}},
        {"rounded", {r, 1, 1, 1, 3, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0, 1},
         {"FillRoundRectangle(0,0,19,9)3", "RoundRectangle(0,0,19,9)3"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        YRecordingDrawer drawer;
        drawer.PaintStyleFrame(c.frame);
        // The counts must agree before the loop indexes both lists. An empty prefix list therefore
        // checks that nothing at all was drawn.
        ASSERT_EQ(drawer.calls.size(), c.prefixes.size());
        for (size_t i = 0; i < c.prefixes.size(); ++i)
            EXPECT_EQ(drawer.calls[i].rfind(c.prefixes[i], 0), 0u) << drawer.calls[i];
    }

    // Quarter-disc corners: four clipped circles, then the sides; the clip comes back.
    YRecordingDrawer drawer(100, 50);
    drawer.PaintStyleFrame(YStyleFrame{r, 1, 1, 3, 0, 0xFF000000u, 0, 0, 0, 2});
    EXPECT_EQ(CountPrefix(drawer.calls, "FillCircle"), 4u);
    // The corners narrow the clip while they are drawn. If it were not put back to the full 100 x
    // 50, later drawing on the same drawer would be cut off.
    EXPECT_EQ(drawer.clip, (YRect{0, 0, 99, 49}));
    EXPECT_EQ(CountPrefix(drawer.calls, "Fill("), 4u);
}

} // namespace
} // namespace corvale
