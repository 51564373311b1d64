#include "gui/skin/YSkinSlider.h"

#include "gui/YSkinControlTestSupport.h"
#include "gui/YSkinTestSupport.h"
#include "gui/raster/YDrawerToYBitmap.h"
#include "plugin/parameters/YNumberProperty.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvale
{
namespace skin_slider_test
{

using test::ParseSkin;
using test::PlainPicture;
using test::YSkinRecordingDrawer;

// A slider in a window, bound to a number on 0 .. 1 (or to nothing), with its pictures: a handle
// "h" 20 x 10 (0xFF0000hh), a shadow "s" 20 x 10, a track "bg" 20 x 100 and a highlight "lit"
// 20 x 100, each of one colour, and their disabled twins.
struct SliderRig
{
    explicit SliderRig(bool bound = true) : slider(&window, YString("Slider"), bound ? &value : nullptr, false)
    {
        images.Add("h", PlainPicture(20, 10, 0xFF0000AAu));
        images.Add("hoff", PlainPicture(20, 10, 0xFF0000ABu));
        images.Add("s", PlainPicture(20, 10, 0xFF0000BBu));
        images.Add("bg", PlainPicture(20, 100, 0xFF0000CCu));
        images.Add("lit", PlainPicture(20, 100, 0xFF0000DDu));
        images.Add("hh", PlainPicture(10, 20, 0xFF0000EEu));
    }
    void Load(const std::string& element)
    {
        YXMLNode node;
        ParseSkin(node, element);
        slider.LoadSkin(node, images.Source());
    }
    std::vector<std::string> Paint()
    {
        YSkinRecordingDrawer drawer(slider.size.width, slider.size.height);
        EXPECT_FALSE(slider.PaintBackground(drawer));
        return drawer.calls;
    }

    test::YSkinWindowRoot root;
    test::YSkinCountingWindow window{&root};
    YNumberProperty value;
    test::YSkinTestImages images;
    YSkinSlider slider;
};

std::string RectFText(const YRectF& r)
{
    char text[96];
    std::snprintf(text, sizeof text, "(%.2f,%.2f,%.2f,%.2f)", r.left, r.top, r.right, r.bottom);
    return text;
}

TEST(YSkinSliderTest, HandleRectangleOnStraightTracksAndPaths)
{
    struct Case
    {
        const char* element;
        double position;
        double scale;
        const char* rect;
    };
    const Case cases[] = {
        // Vertical track of 20 x 100 with a handle 10 thick; 0 is at the bottom.
        {"<s image='h' imagebg='bg'/>", 0.0, 1.0, "(0.00,90.00,19.00,99.00)"},
        {"<s image='h' imagebg='bg'/>", 0.5, 1.0, "(0.00,45.00,19.00,54.00)"},
        {"<s image='h' imagebg='bg' border='5'/>", 0.0, 1.0, "(0.00,85.00,19.00,94.00)"},
        {"<s image='h' imagebg='bg' border='5'/>", 1.0, 1.0, "(0.00,5.00,19.00,14.00)"},
        // Horizontal: "size" wider than high.
        {"<s image='hh' size='100,20'/>", 0.5, 1.0, "(45.00,0.00,54.00,19.00)"},
        {"<s image='hh' size='100,20'/>", 0.25, 1.0, "(22.50,0.00,31.50,19.00)"},
        // A path through three points: 0.5 sits on the middle one.
        {"<s image='h' size='100,100' pos0='10,90' pos1='50,50' pos2='90,10'/>", 0.5, 1.0, "(40.00,45.00,60.00,55.00)"},
        {"<s image='h' size='100,100' pos0='10,90' pos1='50,50' pos2='90,10'/>", 0.75, 1.0, "(60.00,25.00,80.00,35.00)"},
        {"<s image='h' size='100,100' pos0='10,90' pos1='50,50' pos2='90,10'/>", 0.5, 2.0, "(80.00,90.00,120.00,110.00)"},
        // "pos0" without "size" is not read.
        {"<s image='h' imagebg='bg' pos0='10,90' pos1='50,50'/>", 0.5, 1.0, "(0.00,45.00,19.00,54.00)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.element);
        SliderRig rig;
        rig.Load(c.element);
        rig.slider.scaleX = rig.slider.scaleY = c.scale;
        rig.value.SetNormalized(c.position);
        EXPECT_EQ(RectFText(rig.slider.GetHandleRect()), c.rect) << c.position;
    }
}

TEST(YSkinSliderTest, SizeDirectionAndDraggingFromTheElement)
{
    struct Case
    {
        const char* element;
        YSize size;
        bool vertical;
        bool horizontalDrag;
    };
    const Case cases[] = {
        {"<s size='40,100'/>", {40, 100}, true, false},
        {"<s size='100,40'/>", {100, 40}, false, false},
        {"<s size='100,40' vertical='1' verticaldragging='0'/>", {100, 40}, true, true},
        {"<s image='h' imagebg='bg'/>", {20, 100}, true, false},
        {"<s image='h' height='70'/>", {20, 70}, true, false},
        {"<s image='hh' vertical='0' width='-x'/>", {0, 20}, false, false},
        {"<s image='hh' vertical='0' width='120px'/>", {120, 20}, false, false},
        {"<s image='h' height='70' verticaldragging='2'/>", {20, 70}, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.element);
        SliderRig rig;
        rig.Load(c.element);
        EXPECT_EQ(rig.slider.size, c.size);
        EXPECT_EQ(rig.slider.vertical, c.vertical);
        EXPECT_EQ((rig.slider.skinFlags & YSkinValueControl::kHorizontalDrag) != 0, c.horizontalDrag);
        EXPECT_NE(rig.slider.skinFlags & YSkinValueControl::kSlider, 0);
    }
}

TEST(YSkinSliderTest, VerticalDraggingZeroMakesHorizontalDragsEditAVerticalSlider)
{
    SliderRig rig;
    rig.Load("<s image='h' imagebg='bg' verticaldragging='0'/>");
    ASSERT_TRUE(rig.slider.vertical);
    rig.slider.BeginDrag(YPoint{10, 50});
    // Vertical movement does nothing; 20 pixels to the right move a slider by 20 x 0.0025.
    rig.slider.ContinueDrag(YPoint{10, 20}, 0);
    EXPECT_EQ(rig.value.GetNormalized(), 0.0);
    rig.slider.ContinueDrag(YPoint{30, 20}, 0);
    EXPECT_NEAR(rig.value.GetNormalized(), 0.05, 1e-9);
    rig.slider.EndDrag(false);
}

TEST(YSkinSliderTest, ReadingErrors)
{
    struct Case
    {
        const char* element;
        const char* error;
    };
    const Case cases[] = {
        {"<s/>", "Slider requires size if there are no images."},
        {"<s imagebg='bg'/>", "Slider requires size if there are no images."},
        {"<s image='h'/>", "Could not find required attribute (height)."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.element);
        SliderRig rig;
        try
        {
            rig.Load(c.element);
            ADD_FAILURE() << "no exception";
        }
        catch (const YException& e)
        {
            EXPECT_EQ(test::ExceptionText(e), c.error);
        }
    }
}

TEST(YSkinSliderTest, PaintsTrackFillHighlightShadowAndHandleInOrder)
{
    SliderRig rig;
    rig.Load("<s image='h' imageshadow='s' imagebg='bg' imagehighlight='lit' color='FF000080' colorbg='00FF00'"
             " bgsmaller='2,0' start='5' shadowalpha='100' highlightalpha='200' bitmapalpha='250' bitmapalphabg='240'/>");
    rig.value.origin = 0.25;
    rig.value.SetNormalized(0.75);
    // Track R = (2, 0, 17, 99), L = 99 - 10 = 89: the fill from 94 - round(66.75) = 27 to
    // 94 - round(22.25) = 72.
    EXPECT_EQ(rig.Paint(), (std::vector<std::string>{
                               "Fill(0,0,19,99)FF00FF00",
                               "StretchBlt(2,0,17,99)(0,0,19,99)a240 FF0000CC",
                               "Fill(2,27,17,72)80FF0000",
                               "SetClipRect(2,27,17,72)",
                               "StretchBlt(2,0,17,99)(0,0,19,99)a188 FF0000DD",
                               "SetClipRect(0,0,19,99)",
                               "StretchBltF(0.00,22.50,19.00,31.50)(0,0,19,9)a98 FF0000BB",
                               "StretchBltF(0.00,22.50,19.00,31.50)(0,0,19,9)a250 FF0000AA",
                           }));
}

TEST(YSkinSliderTest, EdgeValuesAndTheDisabledOpacity)
{
    // Without a bound value the fill runs from 0 to the middle and the handle sits at the start.
    SliderRig unbound(false);
    unbound.Load("<s image='h' imagebg='bg' color='FF0000' subpixel='0'/>");
    EXPECT_EQ(unbound.Paint(), (std::vector<std::string>{
                                   "BitBlt(0,0,19,99)(0,0)a255 FF0000CC",
                                   "Fill(0,49,19,99)FFFF0000",
                                   "StretchBlt(0,90,19,99)(0,0,19,9)a255 FF0000AA",
                               }));

    // At the origin the fill is a one-pixel line and the highlight is not drawn.
    SliderRig atOrigin;
    atOrigin.Load("<s image='h' imagebg='bg' imagehighlight='lit' color='FF0000'/>");
    atOrigin.value.SetNormalized(0.0);
    EXPECT_EQ(atOrigin.Paint(), (std::vector<std::string>{
                                    "BitBlt(0,0,19,99)(0,0)a255 FF0000CC",
                                    "Fill(0,99,19,99)FFFF0000",
                                    "StretchBltF(0.00,90.00,19.00,99.00)(0,0,19,9)a255 FF0000AA",
                                }));

    // Disabled without disabled images: everything at 30; a disabled handle image at 255.
    SliderRig disabled;
    disabled.Load("<s image='h' imagedisabled='hoff' imageshadow='s' imagebg='bg' imagehighlight='lit'"
                  " shadowalpha='255'/>");
    disabled.slider.SetFlag(control_flags::kEnabled, false);
    disabled.value.SetNormalized(1.0);
    EXPECT_EQ(disabled.Paint(), (std::vector<std::string>{
                                    "BitBlt(0,0,19,99)(0,0)a30 FF0000CC",
                                    "SetClipRect(0,0,19,99)",
                                    "BitBlt(0,0,19,99)(0,0)a30 FF0000DD",
                                    "SetClipRect(0,0,19,99)",
                                    "StretchBltF(0.00,0.00,19.00,9.00)(0,0,19,9)a30 FF0000BB",
                                    "StretchBltF(0.00,0.00,19.00,9.00)(0,0,19,9)a255 FF0000AB",
                                }));
}

TEST(YSkinSliderTest, TrackWithCornersTakesTheVariantOfTheScaledSkinWidth)
{
    // "track" is the skin's image, 200 x 40; "track2" its half-size variant.
    SliderRig rig;
    rig.images.Add("track", PlainPicture(200, 40, 0xFF000011u));
    rig.images.Add("track2", PlainPicture(100, 20, 0xFF000022u));
    rig.Load("<s image='h' imagebg='track' vertical='0' bgcorner='8,4' start='10' color='FF0000'/>");
    ASSERT_EQ(rig.slider.size, (YSize{200, 40}));
    // The window at half size: the variant for round(200 x 0.5) is the 100-pixel one, drawn at
    // its own size; the fill's start inset shrinks with it to round(10 x 0.5) = 5.
    rig.slider.scaleX = rig.slider.scaleY = 0.5;
    rig.slider.size = YSize{100, 20};
    rig.value.SetNormalized(0.5);
    const std::vector<std::string> calls = rig.Paint();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0], "BitBlt(0,0,99,19)(0,0)a255 FF000022");
    // L = 99 - 2 x 5: the fill from 5 to 5 + round(44.5) = 49.
    EXPECT_EQ(calls[1], "Fill(5,0,49,19)FFFF0000");
}

// The software drawer at exact pixels: a 4 x 8 vertical slider with a colour fill and a handle
// 4 x 2 at its value, without subpixel drawing.
TEST(YSkinSliderTest, SoftwareDrawerFillsAndPlacesTheHandleAtExactPixels)
{
    SliderRig rig;
    rig.images.Add("small", PlainPicture(4, 2, 0xFF0000FFu));
    rig.Load("<s image='small' size='4,8' color='FF0000' subpixel='0'/>");
    rig.value.SetNormalized(0.5);
    YBitmap target(4, 8);
    target.Fill(0xFF000000u);
    YDrawerToYBitmap drawer(&target);
    rig.slider.PaintBackground(drawer);
    // Fill rows 7 - round(3.5) = 3 to 7; handle bottom 7 - 0.5 x 6 = 4, rows 3 to 4 (rounded).
    for (int32_t y = 0; y < 8; ++y)
    {
        const uint32_t expected = y >= 3 && y <= 4 ? 0xFF0000FFu : y >= 3 ? 0xFFFF0000u : 0xFF000000u;
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(target.GetPixels()[y * 4 + x], expected) << x << "," << y;
    }
}

} // namespace skin_slider_test
} // namespace corvale
