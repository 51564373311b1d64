/*
 * Loads a skin text control from a one-element skin, then checks its fields and what it draws.
 * Load parses the element into the shared node tree and passes its first child to LoadSkin; Paint
 * records one background pass as strings that can be compared exactly. The software drawer test
 * uses a bitmap instead and counts lit pixels, because glyph shapes depend on the face that was
 * found.
 */
#include "gui/skin/YSkinText.h"

#include "gui/YSkinTestSupport.h"
#include "gui/raster/YDrawerToYBitmap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvale
{
namespace skin_text_test
{

namespace cf = control_flags;
using Calls = std::vector<std::string>;

class YSkinTextTest : public test::YSkinFontTest
{
protected:
    // The font's face goes before the font library closes.
    void TearDown() override
    {
        text.textStyle.font.Clear();
        test::YSkinFontTest::TearDown();
    }
    void Load(const std::string& attributes)
    {
        test::ParseSkin(root, "<skin><control type='text' size='60,20' " + attributes + "/></skin>");
        text.LoadSkin(*root.GetFirstSubItem(), nullptr);
    }
    Calls Paint()
    {
        test::YSkinBlendRecorder drawer;
        EXPECT_FALSE(text.PaintBackground(drawer));
        return drawer.calls;
    }

    YXMLNode root;
    YControl window;
    YSkinText text{&window, YString("Text")};
};

TEST_F(YSkinTextTest, TheTextIsPreparedOnceAndDrawnInTheBlocksStyle)
{
    // The colour is written as RRGGBBAA, so 11223380 is recorded as 80112233 with the alpha first.
    // The caret becomes the line break and '.5' is dropped from 2.5.
    Load("text='Room # size^2.5 s' uppercase='1' removedecimals='1' color='11223380' fontshift='3,-2'"
         " fontlayout='left' disabledalpha='100'");
    EXPECT_EQ(text.size, (YSize{60, 20}));
    EXPECT_EQ(text.text, u"ROOM SIZE\n2 S");
    EXPECT_EQ(text.controlType, 1);
    EXPECT_TRUE(text.HasFlag(cf::kMouseTransparent));
    // The rectangle has inclusive corners: 0,0,59,19 moved by 3,-2 gives 3,-2,62,17.
    EXPECT_EQ(Paint(), Calls{"Text(3,-2,62,17)80112233/8b1'ROOM SIZE|2 S'"});
    // The font fell back to a face of the system, so the text shows.
    EXPECT_NE(text.textStyle.font.GetFace(), nullptr);

    // Scaled shift (1.5 x 3 = 4.5 to 4, 2 x -2) and the disabled alpha ((0x80 + 1) x 100) >> 8.
    text.SetDisplayScale(1.5, 2.0);
    text.SetFlag(cf::kEnabled, false);
    EXPECT_EQ(Paint(), Calls{"Text(4,-4,63,15)32112233/8b1'ROOM SIZE|2 S'"});
}

TEST_F(YSkinTextTest, AnEmptyTextDrawsNothing)
{
    Load("text=''");
    EXPECT_EQ(Paint(), Calls{});
    Load("");
    EXPECT_EQ(Paint(), Calls{});
    // The face is still null after two loads and two paints, so an empty text gets by without a
    // font.
    EXPECT_EQ(text.textStyle.font.GetFace(), nullptr);
}

TEST_F(YSkinTextTest, TheSoftwareDrawerShowsTheTextInsideTheControl)
{
    Load("text='W' color='FFFFFF' fontheight='16'");
    YBitmap target = test::PlainPicture(80, 30, 0xFF000000u);
    YDrawerToYBitmap drawer(&target);
    text.PaintBackground(drawer);
    int32_t lit = 0;
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 80; ++x)
        {
            const uint32_t pixel = target.GetPixels()[y * 80 + x];
            // The alpha is masked off because the black background is opaque and would otherwise
            // count as lit.
            if ((pixel & 0xFFFFFFu) == 0)
                continue;
            ++lit;
            // Centred in the 60 x 20 control.
            EXPECT_TRUE(x > 15 && x < 45 && y < 20) << x << "," << y;
        }
    EXPECT_GT(lit, 10);
}

TEST_F(YSkinTextTest, AMissingSizeIsReported)
{
    YXMLNode skin;
    test::ParseSkin(skin, "<skin><control text='x'/></skin>");
    test::ExpectMissingSkinAttribute([&] { text.LoadSkin(*skin.GetFirstSubItem(), nullptr); }, "size");
}

} // namespace skin_text_test
} // namespace corvale
