/*
 * Paints a colour swatch into a small bitmap and compares every pixel, then checks how the
 * clickable switch changes its cursor. The window carries the test style, and the swatch is given
 * its client rectangle directly, with no layout pass.
 */
#include "gui/standard/buttons/YColorSwatch.h"

#include "gui/YTestStyle.h"
#include "gui/controls/YControlDrawerToYBitmap.h"

#include <gtest/gtest.h>

namespace corvale
{
namespace color_swatch_test
{

TEST(YColorSwatchTest, ASwatchFillsItsClientRectangleAndOnlyAClickableOneShowsTheHand)
{
    test::YTestStyle style;
    YControl root;
    root.SetFlag(control_flags::kWindowContainer, true);
    auto* window = new YControl(&root, YString("W"));
    window->windowLook = &style;
    auto* swatch = new YColorSwatch(window, YString("ColorBoxPrevious"), 0xFF336699u);
    swatch->clientRect = YRect{1, 1, 4, 2};
    YBitmap bitmap(6, 4);
    bitmap.Fill(0xFF000000u);
    YControlDrawerToYBitmap drawer(swatch, &bitmap);
    swatch->Paint(drawer);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 6; ++x)
        {
            // The corners are inclusive, so 1,1,4,2 covers 4 x 2 = 8 of the 24 pixels.
            const bool inside = x >= 1 && x <= 4 && y >= 1 && y <= 2;
            EXPECT_EQ(bitmap.GetPixels()[y * 6 + x], inside ? 0xFF336699u : 0xFF000000u) << x << "," << y;
        }

    void* custom = nullptr;
    // Not clickable: exactly the control's cursor.
    const int32_t plain = swatch->GetCursor(YPoint{2, 2}, custom);
    // The qualified call skips the swatch's override and gives the base control's answer to
    // compare with.
    EXPECT_EQ(plain, swatch->YControl::GetCursor(YPoint{2, 2}, custom));
    EXPECT_NE(plain, 4);
    swatch->clickable = true;
    EXPECT_EQ(swatch->GetCursor(YPoint{2, 2}, custom), 4);
    EXPECT_EQ(custom, nullptr);
    delete window;
}

} // namespace color_swatch_test
} // namespace corvale
