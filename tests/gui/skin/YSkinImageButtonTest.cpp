/*
 * Checks the control that shows a parameter as a picture, an optional value bar and the
 * parameter's text, drawn in that order. The fixture loads one button from a skin element and sets
 * the parameter's number directly before it paints into a recorder; some tests build further local
 * buttons from their own skin. The tests work out where the bar starts and ends, how opacities
 * multiply and which size variant of a picture is used. The last one renders to a bitmap and
 * compares pixels.
 */
#include "gui/skin/YSkinImageButton.h"

#include "gui/YSkinTestSupport.h"
#include "gui/raster/YDrawerToYBitmap.h"
#include "plugin/parameters/YPropertyParameter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace corvale
{
namespace skin_image_button_test
{

namespace cf = control_flags;
using Calls = std::vector<std::string>;

// A parameter whose display text the test chooses.
class TextParameter : public YNumberParameter
{
public:
    // The text is fixed whatever the number is, so paint tests can move the bar without changing
    // the expected text.
    YString GetValueText() const override { return text; }
    YString text = YString("0.50 s");
};

class YSkinImageButtonTest : public test::YSkinFontTest
{
protected:
    void TearDown() override
    {
        // The font is cleared before the base fixture shuts down; the member button itself is
        // destroyed later.
        button.textStyle.font.Clear();
        test::YSkinFontTest::TearDown();
    }
    void Load(const std::string& attributes)
    {
        // The pictures are registered here, so a test that uses these names without calling Load
        // would not find them.
        images.Add("units", test::PlainPicture(40, 20, 0xFFFF0000u));
        images.Add("units2", test::PlainPicture(20, 10, 0xFF00FF00u));
        images.Add("unitsoff", test::PlainPicture(40, 20, 0xFF0000FFu));
        test::ParseSkin(root, "<skin><units " + attributes + "/></skin>");
        button.LoadSkin(*root.GetFirstSubItem(), images.Source());
    }
    Calls Paint(double value)
    {
        *parameter.property.holder.pointer = value;
        test::YSkinBlendRecorder drawer(60, 30);
        EXPECT_FALSE(button.PaintBackground(drawer));
        return drawer.calls;
    }

    TextParameter parameter;
    test::YSkinTestImages images;
    YXMLNode root;
    YControl window;
    YSkinImageButton button{&window, YString("Units"), &parameter};
};

TEST_F(YSkinImageButtonTest, TheImageAndThePreparedTextShowTheValue)
{
    Load("image='units' color='112233' removeunits='1' fontshift='2,1'");
    EXPECT_EQ(button.controlType, 1);
    EXPECT_EQ(button.GetValue(), parameter.GetProperty());
    EXPECT_EQ(button.size, (YSize{40, 20}));
    // removeunits cuts '0.50 s' to '0.50'; the text box is 0,0,39,19 moved by 2,1.
    EXPECT_EQ(Paint(0.5), (Calls{"BitBlt(0,0,39,19)(0,0)a255b1w40", "Text(2,1,41,20)FF112233/9b1'0.50'"}));
    EXPECT_NE(button.textStyle.font.GetFace(), nullptr);

    // An empty display text draws nothing, not even the image.
    parameter.text = YString();
    EXPECT_EQ(Paint(0.5), Calls{});
}

TEST_F(YSkinImageButtonTest, TheBarColourComesFromTheTextOrItsOwnAttributes)
{
    struct Case
    {
        const char* attributes;
        uint32_t barColor;
    };
    // Without hlcolor the bar takes the text colour at opacity 52 unless hlalpha is set. A colour
    // of its own brings its own alpha, here 0x80, which hlalpha then scales. The bar stays
    // transparent unless hl is on.
    const Case cases[] = {
        {"hl='1' color='102030'", 0x34102030u}, // ((255 + 1) x 52) >> 8 = 52
        {"hl='1' hlalpha='255' color='102030'", 0xFF102030u},
        {"hl='1' hlcolor='A0B0C080' hlalpha='255'", 0x80A0B0C0u},
        {"hl='0' hlcolor='A0B0C0'", 0x00000000u},
        {"", 0x00000000u},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        YXMLNode skin;
        test::ParseSkin(skin, std::string("<skin><units ") + c.attributes + "/></skin>");
        YSkinImageButton plain(&window, YString("Plain"), &parameter);
        plain.LoadSkin(*skin.GetFirstSubItem(), images.Source());
        EXPECT_EQ(plain.barColor, c.barColor);
        EXPECT_EQ(plain.size, (YSize{0, 0}));
        // Local buttons are not covered by TearDown.
        plain.textStyle.font.Clear();
    }
}

TEST_F(YSkinImageButtonTest, TheBarSpansFromTheOriginToTheValueInsideItsInsets)
{
    // Track: left 1 + 2 + 3 = 6, right 59 + 1 - 3 - 2 = 55, top 0 + 1 + 4 = 5, bottom 29 - 4 - 1 = 24.
    Load("size='60,30' hl='1' hlcolor='00FF00' hlcorner='3,4' hlborder='2,1' hloffset='1,0'");
    EXPECT_EQ(button.barCorner, (YPoint{3, 4}));
    EXPECT_EQ(Paint(0.5)[0], "Fill(6,5,30,24)FF00FF00"); // 6 + round(0.5 x 49) = 6 + 24 (ties to even)
    // A value at its bar origin still draws a bar one pixel wide.
    EXPECT_EQ(Paint(0.0)[0], "Fill(6,5,6,24)FF00FF00");
    parameter.property.origin = 0.5;
    // With the origin at 0.5 the bar starts at 6 + 24 = 30 and runs to the track end 55.
    EXPECT_EQ(Paint(1.0)[0], "Fill(30,5,55,24)FF00FF00");
    // Below the origin the ends swap: 6 + round(0.1 x 49) = 11 up to 30.
    EXPECT_EQ(Paint(0.1)[0], "Fill(11,5,30,24)FF00FF00");

    // Without a corner of its own the bar's corner is the image's.
    YXMLNode skin;
    test::ParseSkin(skin, "<skin><units corner='5,6'/></skin>");
    YSkinImageButton other(&window, YString("Other"), &parameter);
    other.LoadSkin(*skin.GetFirstSubItem(), images.Source());
    EXPECT_EQ(other.barCorner, (YPoint{5, 6}));
    other.textStyle.font.Clear();
}

TEST_F(YSkinImageButtonTest, ARoundedBarShowsOnlyThePartOfTheTrackBetweenItsEnds)
{
    Load("size='60,30' hl='1' hlcolor='00FF00' hlround='5'");
    const Calls calls = Paint(0.5);
    ASSERT_GE(calls.size(), 3u);
    // The whole rounded shape is filled and the clip cuts it at round(0.5 x 59) = 30 (29.5 goes to
    // the even 30), so the end at the value stays straight. The clip is then put back for what
    // follows.
    EXPECT_EQ(calls[0], "SetClipRect(0,0,30,29)");
    EXPECT_EQ(calls[1], "FillRoundRectangle(0,0,59,29)5FF00FF00");
    EXPECT_EQ(calls[2], "SetClipRect(0,0,59,29)");
}

TEST_F(YSkinImageButtonTest, ADisabledButtonFadesOrTakesItsDisabledImages)
{
    Load("image='units' hl='1' hlcolor='00FF00' color='102030' disabledalpha='30'");
    button.SetFlag(cf::kEnabled, false);
    // ((255 + 1) x 30) >> 8 = 30 for the image, the bar and the text.
    EXPECT_EQ(Paint(1.0), (Calls{"BitBlt(0,0,39,19)(0,0)a30b1w40", "Fill(0,0,39,19)1E00FF00",
                                 "Text(0,0,39,19)1E102030/9b1'0.50 s'"}));

    YXMLNode skin;
    test::ParseSkin(skin, "<skin><units image='units' imagedisabled='unitsoff' bitmapalpha='128'/></skin>");
    YSkinImageButton withDisabled(&window, YString("Other"), &parameter);
    withDisabled.LoadSkin(*skin.GetFirstSubItem(), images.Source());
    withDisabled.SetFlag(cf::kEnabled, false);
    test::YSkinBlendRecorder drawer;
    withDisabled.PaintBackground(drawer);
    ASSERT_FALSE(drawer.calls.empty());
    // The disabled picture is not faded by the default disabled opacity; what is left is
    // bitmapalpha, ((128 + 1) x 255) >> 8 = 128.
    EXPECT_EQ(drawer.calls[0], "BitBlt(0,0,39,19)(0,0)a128b1w40");
    withDisabled.textStyle.font.Clear();
}

TEST_F(YSkinImageButtonTest, TheCornerDecidesHowTheVariantIsChosen)
{
    // Corner 0: by the control's width, a half-size variant allowed.
    Load("image='units' size='20,10'");
    EXPECT_EQ(Paint(0.5)[0], "BitBlt(0,0,19,9)(0,0)a255b1w20");

    // Corner 10,10 at a display scale of 0.5: the variant for round(40 x 0.5) = 20, half the
    // largest, whose corners are 10 x 20 / 40 = 5 pixels each way.
    images.Add("pad", test::PlainPicture(40, 40, 0xFFFF0000u));
    images.Add("pad2", test::PlainPicture(20, 20, 0xFF00FF00u));
    YXMLNode skin;
    test::ParseSkin(skin, "<skin><units image='pad' corner='10,10' size='40,40'/></skin>");
    YSkinImageButton cornered(&window, YString("Cornered"), &parameter);
    cornered.LoadSkin(*skin.GetFirstSubItem(), images.Source());
    cornered.scaleX = 0.5;
    test::YSkinBlendRecorder drawer;
    cornered.PaintBackground(drawer);
    // The corner blocks are drawn at the layout's scale 0.5 x 40 / 20 = 1: 5 x 5 copies.
    const Calls& calls = drawer.calls;
    // The pieces are searched for by text, since their order among the other calls is not part of
    // the check.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "BitBlt(0,0,4,4)(0,0)a255b1w20"), calls.end());
    // The opposite corner starts at 40 - 5 = 35 in the control and at 20 - 5 = 15 in the picture.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "BitBlt(35,35,39,39)(15,15)a255b1w20"), calls.end());
    cornered.textStyle.font.Clear();
}

TEST_F(YSkinImageButtonTest, TheSoftwareDrawerShowsTheBarAtExactPixels)
{
    Load("size='10,4' hl='1' hlcolor='00FF00' color='00000000'");
    // The target is two pixels wider and taller than the control, so the loop also sees that
    // nothing is drawn outside it.
    YBitmap target = test::PlainPicture(12, 6, 0xFF000000u);
    YDrawerToYBitmap drawer(&target);
    *parameter.property.holder.pointer = 0.5;
    button.PaintBackground(drawer);
    // The bar from x 0 to round(0.5 x 9) = 4, all four rows; the text is transparent.
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 12; ++x)
        {
            SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
            const bool inBar = x <= 4 && y <= 3;
            EXPECT_EQ(target.GetPixels()[y * 12 + x], inBar ? 0xFF00FF00u : 0xFF000000u);
        }
}

} // namespace skin_image_button_test
} // namespace corvale
