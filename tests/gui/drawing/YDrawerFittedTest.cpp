#include "gui/YRecordingDrawer.h"
#include "gui/YTestStyleAnswers.h"
#include "gui/raster/YDrawerToYBitmap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvale
{
namespace drawer_fitted_test
{

TEST(YDrawerFittedTest, BitmapsShrinkKeepingTheirAspectAndAlign)
{
    YBitmap bitmap(100, 50);
    const YRect whole{0, 0, 99, 49};
    const YRect part{10, 10, 29, 19};
    struct Case
    {
        YRect target;
        YRect source;
        int32_t flags;
        YPoint size;
        YRect drawn;
        const char* call;
    };
    const Case cases[] = {
        // Extents 99 x 49 into 40 x 40: 40 x 19, centred vertically with (40 - 19 + 1) / 2.
        {{0, 0, 40, 40}, whole, 0, {-1, -1}, {0, 11, 40, 30}, "StretchBlt(0,11,40,30)(0,0,99,49)"},
        // A display size of the source's size copies unscaled from the part's corner.
        {{0, 0, 99, 99}, part, 0, {20, 10}, {40, 45, 59, 54}, "BitBlt(40,45,59,54)(10,10)"},
        {{0, 0, 99, 99}, part, 0x02 | 0x10, {20, 10}, {80, 90, 99, 99}, "BitBlt(80,90,99,99)(10,10)"},
        {{0, 0, 99, 99}, part, 0x01 | 0x08, {20, 10}, {0, 0, 19, 9}, "BitBlt(0,0,19,9)(10,10)"},
        // Full width and height stretch.
        {{0, 0, 99, 99}, part, 0x04 | 0x20, {20, 10}, {0, 0, 99, 99}, "StretchBlt(0,0,99,99)(10,10,29,19)"},
        // A display size other than the source's scales the source to it.
        {{0, 0, 99, 99}, part, 0x01 | 0x08, {41, 21}, {0, 0, 40, 20}, "StretchBlt(0,0,40,20)(10,10,29,19)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(test::RectText(c.target) + " flags " + std::to_string(c.flags));
        test::YRecordingDrawer drawer(200, 200);
        const YRect drawn = drawer.DrawBitmapFitted(c.target, bitmap, c.source, c.flags, 255, 1, c.size);
        EXPECT_EQ(test::RectText(drawn), test::RectText(c.drawn));
        ASSERT_EQ(drawer.calls.size(), 1u);
        EXPECT_EQ(drawer.calls[0], c.call);
    }
    // Empty targets and images draw nothing.
    for (const YRect target : {YRect{5, 5, 5, 5}, YRect{0, 0, -1, -1}})
    {
        test::YRecordingDrawer drawer(200, 200);
        EXPECT_EQ(test::RectText(drawer.DrawBitmapFitted(target, bitmap, whole, 0, 255, 1, YPoint{-1, -1})),
                  "(0,0,-1,-1)");
        EXPECT_EQ(test::RectText(drawer.DrawBitmapFitted(YRect{0, 0, 9, 9}, bitmap, whole, 0, 255, 1, YPoint{1, 5})),
                  "(0,0,-1,-1)");
        EXPECT_TRUE(drawer.calls.empty());
    }
}

TEST(YDrawerFittedTest, IconsDrawUnscaledAsMasksAndScaledAsColouredBitmaps)
{
    auto icon = test::MakeSolidMask(20, 10);
    const YRect source{0, 0, 19, 9};
    test::YRecordingDrawer drawer(200, 200);
    // Its own size: the mask itself in the colour.
    EXPECT_EQ(test::RectText(drawer.PaintIcon(YRect{0, 0, 39, 39}, *icon, source, 0, 0xFF112233u, 1, YPoint{-1, -1})),
              "(10,15,29,24)");
    // A smaller target: 19 x 9 into 9 x 9 keeps the aspect, 9 x 4, as a stretched bitmap.
    EXPECT_EQ(test::RectText(drawer.PaintIcon(YRect{0, 0, 9, 9}, *icon, source, 0, 0xFF112233u, 1, YPoint{-1, -1})),
              "(0,3,9,7)");
    const std::vector<std::string> expected = {"AlphaMask(10,15,29,24)(0,0)FF112233",
                                               "StretchBlt(0,3,9,7)(0,0,19,9)"};
    EXPECT_EQ(drawer.calls, expected);

    // Through the software drawer: the scaled icon lands in its rectangle in the colour.
    YBitmap target(12, 12);
    target.Fill(0xFF000000u);
    YDrawerToYBitmap software(&target);
    software.PaintIcon(YRect{0, 0, 9, 9}, *icon, source, 0, 0xFF112233u, 1, YPoint{-1, -1});
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 12; ++x)
        {
            const bool inside = x <= 9 && y >= 3 && y <= 7;
            const uint32_t pixel = target.GetPixels()[x + y * 12];
            // The stretched blend filters and rounds: only where it lands is checked.
            if (inside)
            {
                EXPECT_NE(pixel, 0xFF000000u) << x << "," << y;
            }
            else
            {
                EXPECT_EQ(pixel, 0xFF000000u) << x << "," << y;
            }
        }
}

} // namespace drawer_fitted_test
} // namespace corvale
