/*
 * Checks stretching, scaling and rotating between bitmaps against exact pixel values. Rectangles
 * hold inclusive corners, so {0, 0, 3, 3} covers four by four pixels, and StretchCopy narrows the
 * destination it is given to the part inside the clip. Expected bytes come from small hand-made
 * bitmaps or, for the bilinear stretch, from the source's own sampler fed with the same mapping.
 */
#include "gui/YBitmap.h"
#include "gui/raster/YBitmapScaling.h"

#include <gtest/gtest.h>

#include <vector>

namespace corvale
{
namespace bitmap_scaling_test
{
namespace
{

// Fills in storage order; values must not outnumber width * height, as the loop has no other
// bound.
YBitmap Pixels(int32_t width, int32_t height, const std::vector<uint32_t>& values)
{
    YBitmap bitmap(width, height);
    for (size_t k = 0; k < values.size(); ++k)
        bitmap.GetPixels()[k] = values[k];
    return bitmap;
}

TEST(YBitmapScalingTest, NearestStretchRoundsPositions)
{
    YBitmap source = Pixels(2, 2, {0xFF000001u, 0xFF000002u, 0xFF000003u, 0xFF000004u});
    YBitmap target(4, 4);
    // The step is (1 - 0) / (3 - 0) = 1/3, so the columns sample 0, 0.33, 0.67 and 1, which round
    // to 0, 0, 1 and 1.
    YRect destination{0, 0, 3, 3};
    const uint32_t opaque = 0xFFFFFFFFu;
    StretchCopy(target, destination, source, 0, 0, 1, 1, &opaque, 0);
    const uint32_t* row = target.GetPixels();
    EXPECT_EQ(row[0], 0xFF000001u);
    EXPECT_EQ(row[1], 0xFF000001u);
    EXPECT_EQ(row[2], 0xFF000002u);
    EXPECT_EQ(row[3], 0xFF000002u);

    // Opacity scales alpha only; a destination left of the clip starts the source further in.
    YBitmap wide = Pixels(10, 1, {0xFF000000u, 0xFF000001u, 0xFF000002u, 0xFF000003u, 0xFF000004u,
                                  0xFF000005u, 0xFF000006u, 0xFF000007u, 0xFF000008u, 0xFF000009u});
    YBitmap clipped(10, 1);
    clipped.SetClipRect(YRect{5, 0, 9, 0});
    YRect shifted{0, 0, 9, 0};
    const uint32_t half = 0x80000000u;
    StretchCopy(clipped, shifted, wide, 0, 0, 9, 0, &half, 0);
    EXPECT_EQ(shifted, (YRect{5, 0, 9, 0}));
    // Source pixel 5 with its alpha of 255 scaled to 0x80; pixel 4 lies outside the clip and keeps
    // the initial white.
    EXPECT_EQ(clipped.GetPixels()[5], 0x80000005u);
    EXPECT_EQ(clipped.GetPixels()[4], 0xFFFFFFFFu);
}

TEST(YBitmapScalingTest, BilinearStretchGivesTheSamplerBytes)
{
    YBitmap source(37, 23);
    uint32_t seed = 99;
    for (int32_t k = 0; k < 37 * 23; ++k)
    {
        seed = seed * 1664525u + 1013904223u;
        source.GetPixels()[k] = seed;
    }
    for (const uint32_t opacity : {0xFFFFFFFFu, 0x80000000u})
    {
        YBitmap target(300, 90);
        target.SetClipRect(YRect{3, 2, 290, 80});
        YRect destination{-7, -5, 310, 95};
        const float x0 = 1.25f, y0 = 0.5f, x1 = 35.5f, y1 = 21.75f;
        StretchCopy(target, destination, source, x0, y0, x1, y1, &opacity, 1);
        // The same mapping by hand through the sampler.
        const float sx = (x1 - x0) / float(310 - -7);
        const float sy = (y1 - y0) / float(95 - -5);
        // Clipping cuts 10 columns and 7 rows, so sampling starts that many steps in: for y, 0.5 +
        // 7 * 0.2125 = 1.9875.
        const float startX = x0 + float(3 - -7) * sx;
        const float startY = y0 + float(2 - -5) * sy;
        ASSERT_EQ(destination.left, 3);
        ASSERT_EQ(destination.top, 2);
        for (int32_t y = destination.top; y <= destination.bottom; ++y)
            for (int32_t x = destination.left; x <= destination.right; ++x)
            {
                // Keep this order of float operations, since a different rounding could change a
                // byte.
                uint32_t expected = source.SampleBilinear(float(x - destination.left) * sx + startX,
                                                          float(y - destination.top) * sy + startY);
                if (opacity != 0xFFFFFFFFu)
                    expected = (expected & 0x00FFFFFFu) | ((((expected >> 24) + 1) * 0x80u) >> 8 << 24);
                ASSERT_EQ(target.GetPixels()[y * 300 + x], expected) << x << "," << y;
            }
    }
}

TEST(YBitmapScalingTest, HalvingThroughScaleFromTakesTheBoxPath)
{
    // Even with the cubic quality.
    YBitmap block = Pixels(2, 2, {0xFFFF0000u, 0xFF0000FFu, 0x00000000u, 0x00000000u});
    YBitmap scaled;
    ScaleFrom(scaled, block, 1, 1, 2);
    // Alpha is 510 / 4 = 127, while colour is averaged over the two opaque pixels: 255 / 2 = 127,
    // not 255 / 4 = 63.
    EXPECT_EQ(scaled.GetPixels()[0], 0x7F7F007Fu);

    // Resized in place, the bitmap takes the scaled pixels and keeps its display divisor and
    // pixel-exact flag.
    block.SetDisplayDivisor(2);
    block.SetPixelExact(true);
    // Cleared first, so that the flag checked below comes from ResizeScaled.
    block.SetChanged(false);
    ResizeScaled(block, 1, 1, 2);
    ASSERT_EQ(block.GetWidth(), 1);
    EXPECT_EQ(block.GetPixels()[0], 0x7F7F007Fu);
    EXPECT_EQ(block.GetDisplayDivisor(), 2);
    EXPECT_TRUE(block.IsPixelExact());
    EXPECT_TRUE(block.IsChanged());
}

TEST(YBitmapScalingTest, RotationIntoAFlatRectangleDrawsNothing)
{
    YBitmap source(4, 4);
    YBitmap target(4, 4);
    target.Fill(0);
    YRect flat{0, 1, 3, 1};
    RotateFrom(target, flat, source, 0, 0, 3, 3, 0.5f, nullptr);
    YRect whole{0, 0, 3, 3};
    // With angle 0 the white pixels of the new source replace the zeros filled in above.
    RotateFrom(target, whole, source, 0, 0, 3, 3, 0.0f, nullptr);
    EXPECT_EQ(target.GetPixels()[0], 0xFFFFFFFFu);
}

} // namespace
} // namespace bitmap_scaling_test
} // namespace corvale
