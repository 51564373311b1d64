#include "gui/YBitmap.h"
#include "gui/raster/YBitmapRectangle.h"

#include <gtest/gtest.h>

#include <vector>

namespace corvale
{
namespace
{

YBitmap Pixels(int32_t width, int32_t height, const std::vector<uint32_t>& values)
{
    YBitmap bitmap(width, height);
    for (size_t k = 0; k < values.size(); ++k)
        bitmap.GetPixels()[k] = values[k];
    return bitmap;
}

TEST(YBitmapTransformsTest, HalvingAveragesByAlpha)
{
    YBitmap odd(5, 3);
    YBitmap half;
    half.HalveFrom(odd);
    EXPECT_EQ(half.GetWidth(), 2);
    EXPECT_EQ(half.GetHeight(), 1);
    half.HalveFrom(YBitmap(1, 1));
    EXPECT_TRUE(half.IsEmpty());

    YBitmap block = Pixels(2, 2, {0xFFFF0000u, 0xFF0000FFu, 0x00000000u, 0x00000000u});
    half.HalveFrom(block);
    ASSERT_EQ(half.GetWidth(), 1);
    EXPECT_EQ(half.GetPixels()[0], 0x7F7F007Fu);
}

TEST(YBitmapTransformsTest, QuarterTurnAndVerticalLine)
{
    YBitmap bitmap = Pixels(3, 2, {1, 2, 3, 4, 5, 6});
    bitmap.Rotate90();
    ASSERT_EQ(bitmap.GetWidth(), 2);
    ASSERT_EQ(bitmap.GetHeight(), 3);
    EXPECT_EQ(bitmap.GetPixels()[1], 1u); // top-right is the source's top-left
    EXPECT_EQ(bitmap.GetPixels()[0], 4u);

    YBitmap column = Pixels(1, 2, {0xC8000000u, 0x00000000u});
    column.SetChanged(false);
    const uint32_t color = 0x64FFFFFFu;
    RectangleColumn_Overlay(column, 0, 5, -5, color);
    EXPECT_EQ(column.GetPixels()[0] >> 24, 255u);
    EXPECT_EQ(column.GetPixels()[1], 0x64FFFFFFu);
    EXPECT_FALSE(column.IsChanged());
}

TEST(YBitmapTransformsTest, TransparentPixelsTakeNeighbourColours)
{
    YBitmap clear = Pixels(2, 2, {0, 0x00123456u, 0, 0});
    clear.FillTransparentColors();
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(clear.GetPixels()[k], 0x00FF0000u);

    // A row of three: the opaque red neighbour is written as 254, and the flood goes diagonally.
    YBitmap seeded = Pixels(3, 2, {0xFFFF0000u, 0, 0, 0, 0, 0});
    seeded.FillTransparentColors();
    EXPECT_EQ(seeded.GetPixels()[1], 0x00FE0000u);
    EXPECT_EQ(seeded.GetPixels()[3], 0x00FE0000u);
    EXPECT_EQ(seeded.GetPixels()[4], 0x00FE0000u);
    EXPECT_EQ(seeded.GetPixels()[0], 0xFFFF0000u);
}

} // namespace
} // namespace corvale
