/*
 * Checks how lines are cut to a rectangle and then drawn. The integer and the floating-point
 * clipper move the two end points in place and answer whether anything of the line is left, so the
 * points are compared after a true answer. The last test draws antialiased lines into a coverage
 * mask and a bitmap and reads single pixels back.
 */
#include "gui/bitmaps/YAlphaMask.h"
#include "gui/bitmaps/YLineClipping.h"
#include "gui/raster/YBitmapLineF.h"

#include <gtest/gtest.h>

#include <cstdint>

#include <cmath>

namespace corvale
{
namespace
{

TEST(YLineClippingTest, IntegerClipper)
{
    struct Case
    {
        const char* name;
        YRect rect;
        YPoint a;
        YPoint b;
        bool visible;
        YPoint clippedA;
        YPoint clippedB;
    };
    // Right and bottom edges belong to the rectangle, and the points come back ordered from left
    // to right, so {8, 1} to {2, 3} returns swapped. In "far" the slope is 0.4, which gives 39.6
    // at x = 99, rounded to 40.
    const Case cases[] = {
        {"left of the rectangle", {0, 0, 9, 9}, {-5, 0}, {-1, 9}, false, {}, {}},
        {"past the corner", {0, 0, 9, 9}, {-5, 3}, {3, -5}, false, {}, {}},
        {"right to left", {0, 0, 9, 9}, {8, 1}, {2, 3}, true, {2, 3}, {8, 1}},
        {"crossing horizontally", {0, 0, 9, 9}, {-20, 4}, {30, 4}, true, {0, 4}, {9, 4}},
        {"one column, vertical", {3, 0, 3, 9}, {3, -5}, {3, 50}, true, {3, 0}, {3, 9}},
        // Far coordinates: 40000 x 100000 overflows 32 bits.
        {"far", {0, 0, 99, 99}, {-100000, -40000}, {100000, 40000}, true, {0, 0}, {99, 40}},
        // Spans across the whole 32-bit range: their product overflows 64 bits.
        {"whole range", {0, 0, 99, 99}, {INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX}, true, {0, 0}, {99, 99}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        YPoint a = c.a;
        YPoint b = c.b;
        ASSERT_EQ(ClipLineToRect(c.rect, a, b), c.visible);
        if (c.visible)
        {
            EXPECT_EQ(a, c.clippedA);
            EXPECT_EQ(b, c.clippedB);
        }
    }
}

TEST(YLineClippingTest, DoubleClipperRejectsThinRectanglesAndNaN)
{
    YPointF a{3, -5};
    YPointF b{3, 50};
    // A rectangle of zero width is refused here, while the integer clipper takes the same column
    // as one pixel wide.
    EXPECT_FALSE(ClipLineToRectF(YRectF{3, 0, 3, 9}, a, b));
    a = {std::nan(""), 1};
    b = {5, 5};
    EXPECT_FALSE(ClipLineToRectF(YRectF{0, 0, 9, 9}, a, b));
    a = {-10, 4.5};
    b = {20, 4.5};
    ASSERT_TRUE(ClipLineToRectF(YRectF{0, 0, 9, 9}, a, b));
    EXPECT_EQ(a, (YPointF{0, 4.5}));
    EXPECT_EQ(b, (YPointF{9, 4.5}));
}

TEST(YLineClippingTest, AntialiasedLinesInMasksAndBitmaps)
{
    YAlphaMask mask;
    mask.SetSize(30, 20);
    mask.Fill(0);
    mask.DrawAntialiasedLine(YPointF{10, 10}, YPointF{20, 10}, 255);
    for (int32_t x = 0; x < 30; ++x)
    {
        EXPECT_EQ(mask.GetCoverage()[10 * 30 + x], (x >= 10 && x <= 20) ? 255 : 0) << x;
        EXPECT_EQ(mask.GetCoverage()[11 * 30 + x], 0) << x;
    }
    YAlphaMask dot;
    dot.SetSize(4, 4);
    dot.Fill(0);
    dot.DrawAntialiasedLine(YPointF{1, 1}, YPointF{1, 1}, 255);
    // Index 5 is row 1, column 1 of the 4-wide mask: a line without length still sets its one
    // pixel.
    EXPECT_EQ(dot.GetCoverage()[5], 255);

    // A one-row clip takes no float line: two rows.
    YBitmap bitmap(4, 2);
    bitmap.Fill(0x80102030u);
    // The second pass adds white to channels already raised by the first, so they must stop at FF
    // instead of wrapping, with the alpha of 80 kept.
    for (int pass = 0; pass < 2; ++pass)
        DrawLineF_Add(bitmap, YPointF{0, 0}, YPointF{3, 0}, 0xFFFFFFFFu);
    EXPECT_EQ(bitmap.GetPixels()[2], 0x80FFFFFFu);
}

} // namespace
} // namespace corvale
