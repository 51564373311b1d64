#include "gui/skin/YSkinPresetBox.h"

#include "gui/YSkinTestSupport.h"
#include "gui/raster/YDrawerToYBitmap.h"
#include "plugin/YAudioPlugin.h"
#include "plugin/configuration/YPluginDefinition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace corvale
{
namespace skin_preset_box_test
{

// A presets box of 120 x 20 in white on the skin texts' fallback face (DejaVu here), painted by
// the software drawer into a black picture wider than the box.
class YSkinPresetBoxTest : public test::YSkinFontTest
{
protected:
    void TearDown() override
    {
        box.textStyle.font.Clear();
        test::YSkinFontTest::TearDown();
    }
    void Load()
    {
        test::ParseSkin(root, "<skin><control type='presets' size='120,20' color='FFFFFF' fontheight='14'/></skin>");
        box.LoadSkin(*root.GetFirstSubItem(), nullptr);
    }
    YBitmap Paint()
    {
        YBitmap picture = test::PlainPicture(kPictureWidth, 20, 0xFF000000u);
        YDrawerToYBitmap drawer(&picture);
        box.PaintBackground(drawer);
        return picture;
    }
    static bool Lit(const YBitmap& picture, int32_t x, int32_t y)
    {
        return (picture.GetPixels()[x + y * kPictureWidth] & 0xFFu) > 0x80u;
    }

    static constexpr int32_t kPictureWidth = 200;
    YXMLNode root;
    YControl window;
    YAudioPlugin plugin{YPluginCreateInfo{nullptr, YString("BoxTest"), YString::Literal("Reverb")}};
    YPluginDefinition definition;
    YSkinPresetBox box{&window, YString("presets"), plugin, definition};
};

// A name wider than the box keeps its beginning from the box's left edge and ends in an ellipsis
// at its right edge, all inside the box: the last letters' place shows the three low dots, not a
// letter's full height. Before, the centred name ran out of the box at both ends.
TEST_F(YSkinPresetBoxTest, ANameWiderThanTheBoxEndsInAnEllipsisInsideIt)
{
    Load();
    definition.GetCurrentPresetName(YString()) = YString(std::string(120, 'W').c_str());
    const YBitmap picture = Paint();
    ASSERT_NE(box.textStyle.font.GetFace(), nullptr);
    int32_t left = kPictureWidth;
    int32_t right = -1;
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < kPictureWidth; ++x)
            if (Lit(picture, x, y))
            {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    const int32_t letter = box.textStyle.font.GetTextWidth(YString("W"));
    const int32_t ellipsis = box.textStyle.font.GetTextWidth(YString(u"\u2026"));
    ASSERT_GT(ellipsis, 4);
    EXPECT_GE(left, 0);
    EXPECT_LE(left, letter);
    EXPECT_LT(right, 120);
    EXPECT_GE(right, 120 - letter);
    // The rows lit in the first letter's columns and in the right half of the ellipsis.
    const auto litRows = [&](int32_t fromX, int32_t toX) {
        int32_t rows = 0;
        for (int32_t y = 0; y < 20; ++y)
        {
            bool any = false;
            for (int32_t x = fromX; x <= toX; ++x)
                any = any || Lit(picture, x, y);
            rows += any ? 1 : 0;
        }
        return rows;
    };
    const int32_t letterRows = litRows(left, left + letter - 1);
    const int32_t ellipsisRows = litRows(right - ellipsis / 2, right);
    EXPECT_GE(letterRows, 8);
    EXPECT_LE(ellipsisRows * 3, letterRows);

    // A name that fits shows whole, centred.
    definition.GetCurrentPresetName(YString()) = YString("Warm");
    const YBitmap fitting = Paint();
    const int32_t width = box.textStyle.font.GetTextWidth(YString("Warm"));
    for (int32_t x = 0; x < kPictureWidth; ++x)
        for (int32_t y = 0; y < 20; ++y)
            if (Lit(fitting, x, y))
            {
                EXPECT_GE(x, (120 - width) / 2 - 1);
                EXPECT_LE(x, (120 + width) / 2 + 1);
            }
}

} // namespace skin_preset_box_test
} // namespace corvale
