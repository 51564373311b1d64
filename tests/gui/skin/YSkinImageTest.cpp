/*
 * Checks a static picture control: its size, the opacity it draws with, the size variant it picks,
 * and that the mouse goes through it to controls below. The fixture struct builds a fresh control
 * for one attribute text under a skin element that sets the disabled opacity to 30, so cases do
 * not affect one another. Draw calls are compared as recorded strings; the last test renders to a
 * bitmap instead.
 */
#include "gui/skin/YSkinImage.h"

#include "gui/YSkinTestSupport.h"
#include "gui/raster/YDrawerToYBitmap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvale
{
namespace skin_image_test
{

namespace cf = control_flags;
using Calls = std::vector<std::string>;

struct ImageFixture
{
    // The image is the child of the skin element, which is how a case without its own
    // disabledalpha still gets 30.
    explicit ImageFixture(const std::string& attributes)
    {
        images.Add("big", test::PlainPicture(40, 20, 0xFFFF0000u));
        images.Add("big2", test::PlainPicture(20, 10, 0xFF00FF00u));
        images.Add("off", test::PlainPicture(30, 30, 0xFF0000FFu));
        test::ParseSkin(root, "<skin disabledalpha='30'><image " + attributes + "/></skin>");
        image.LoadSkin(*root.GetFirstSubItem(), images.Source());
    }
    Calls Paint()
    {
        test::YSkinBlendRecorder drawer;
        EXPECT_FALSE(image.PaintBackground(drawer));
        return drawer.calls;
    }

    test::YSkinTestImages images;
    YXMLNode root;
    YControl window;
    YSkinImage image{&window, YString("Image")};
};

TEST(YSkinImageTest, ConstructionMakesAStaticThatInputPassesThrough)
{
    YControl window;
    YSkinImage image(&window, YString("Image"));
    EXPECT_EQ(image.controlType, 7);
    EXPECT_FALSE(image.HasFlag(cf::kTabStop));
    EXPECT_TRUE(image.HasFlag(cf::kMouseTransparent));
    EXPECT_FALSE(image.HasFlag(cf::kHoverState) || image.HasFlag(cf::kPressState));

    // A click on the image reaches the control under it.
    YControl below(&window, YString("Below"));
    // Both controls get the same rectangle, so the flag alone decides which one is hit.
    for (YControl* control : {static_cast<YControl*>(&image), &below})
        control->visibleRect = YRect{0, 0, 49, 49};
    EXPECT_EQ(window.FindChildAt(YPoint{10, 10}, true), &below);
}

TEST(YSkinImageTest, SizeAndOpacityFollowTheVariantsAndTheEnabledState)
{
    struct Case
    {
        const char* attributes;
        bool enabled;
        YSize size;
        Calls calls;
    };
    // The size comes from the normal picture and falls back to the disabled one, so a 30 x 30
    // disabled picture is stretched to 40 x 20 when both exist. An enabled control without a
    // normal picture draws nothing. With alpha 128 and disabledalpha 80 the result is ((128 + 1) x
    // 80) >> 8 = 40.
    const Case cases[] = {
        {"image='big'", true, {40, 20}, {"StretchBlt(0,0,39,19)(0,0,39,19)a255b1w40"}},
        // Disabled without a disabled variant: ((255 + 1) x 30) >> 8.
        {"image='big'", false, {40, 20}, {"StretchBlt(0,0,39,19)(0,0,39,19)a30b1w40"}},
        {"image='big' alpha='128'", true, {40, 20}, {"StretchBlt(0,0,39,19)(0,0,39,19)a128b1w40"}},
        // The disabled variant at full opacity: ((128 + 1) x 255) >> 8.
        {"image='big' imagedisabled='off' alpha='128'", false, {40, 20}, {"StretchBlt(0,0,39,19)(0,0,29,29)a128b1w30"}},
        {"image='big' alpha='128' disabledalpha='80'", false, {40, 20}, {"StretchBlt(0,0,39,19)(0,0,39,19)a40b1w40"}},
        {"imagedisabled='off'", true, {30, 30}, {}},
        {"imagedisabled='off'", false, {30, 30}, {"StretchBlt(0,0,29,29)(0,0,29,29)a255b1w30"}},
        // A missing image: 0 x 0 and nothing drawn.
        {"image='nosuch'", true, {0, 0}, {}},
        {"image='nosuch'", false, {0, 0}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.attributes) + (c.enabled ? " enabled" : " disabled"));
        ImageFixture fixture(c.attributes);
        // The state changes after loading, and the size is expected to stay as loaded.
        fixture.image.SetFlag(cf::kEnabled, c.enabled);
        EXPECT_EQ(fixture.image.size, c.size);
        EXPECT_EQ(fixture.Paint(), c.calls);
    }
}

TEST(YSkinImageTest, ASmallerControlDrawsTheBestFittingVariant)
{
    ImageFixture fixture("image='big'");
    fixture.image.SetSize(YSize{20, 10});
    // At 20 wide big2 fits exactly: source and target rectangles are equal.
    EXPECT_EQ(fixture.Paint(), Calls{"StretchBlt(0,0,19,9)(0,0,19,9)a255b1w20"});
    // Between the variants: the larger one, stretched.
    fixture.image.SetSize(YSize{30, 15});
    EXPECT_EQ(fixture.Paint(), Calls{"StretchBlt(0,0,29,14)(0,0,39,19)a255b1w40"});
}

TEST(YSkinImageTest, TheSoftwareDrawerShowsTheImageAtItsOpacity)
{
    ImageFixture fixture("image='big'");
    YBitmap target = test::PlainPicture(48, 24, 0xFF000000u);
    YDrawerToYBitmap drawer(&target);
    fixture.image.PaintBackground(drawer);
    // Pixel (x, y) is at y x 48 + x. The 40 x 20 picture ends at column 39 and row 19; one step
    // further in either direction is still black.
    EXPECT_EQ(target.GetPixels()[0], 0xFFFF0000u);
    EXPECT_EQ(target.GetPixels()[19 * 48 + 39], 0xFFFF0000u);
    EXPECT_EQ(target.GetPixels()[19 * 48 + 40], 0xFF000000u);
    EXPECT_EQ(target.GetPixels()[20 * 48 + 39], 0xFF000000u);

    fixture.image.SetFlag(cf::kEnabled, false);
    YBitmap faded = test::PlainPicture(48, 24, 0xFF000000u);
    YDrawerToYBitmap fadedDrawer(&faded);
    fixture.image.PaintBackground(fadedDrawer);
    // Red at alpha 30 over black.
    const uint32_t pixel = faded.GetPixels()[5 * 48 + 5];
    // Red is 255 x 30 / 255 = 30, with one step allowed for rounding in the blend.
    EXPECT_NEAR(int((pixel >> 16) & 0xFF), 30, 1);
    EXPECT_EQ(pixel & 0xFFFFu, 0u);
}

} // namespace skin_image_test
} // namespace corvale
