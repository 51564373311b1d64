/*
 * Drives a skin XY pad through loading, geometry, linking and painting, with plain coloured
 * pictures as its images. Load replaces the pad and gives it a client rectangle, Paint renders it
 * into a bitmap of the pad's size, and At reads single pixels back. The two number properties
 * outlast the replaced pads, so a value set in one step still holds after the next Load. Painting
 * also updates the pad's geometry, so tests of the inset must call Paint before they read the pad
 * rectangle.
 */
#include "gui/skin/YSkinXYPad.h"

#include "gui/YSkinTestSupport.h"
#include "core/YException.h"
#include "gui/controls/YControlDrawerToYBitmap.h"
#include "gui/standard/buttons/YSkinValueControl.h"
#include "plugin/parameters/YNumberProperty.h"

#include <gtest/gtest.h>

#include <string>

namespace corvale
{
namespace skin_xy_pad_test
{

constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kGreen = 0xFF00FF00u;

// A skin XY pad over two [0, 1] numbers at 0.5, with a 60 x 60 red background and an 11 x 11
// green handle in its image source (and a 31 x 31 handle "big").
class SkinXYPadTest : public testing::Test
{
protected:
    SkinXYPadTest()
    {
        first.SetNormalized(0.5);
        second.SetNormalized(0.5);
        images.Add("bg", test::PlainPicture(60, 60, kRed));
        images.Add("handle", test::PlainPicture(11, 11, kGreen));
        images.Add("big", test::PlainPicture(31, 31, kGreen));
        pad = new YSkinXYPad(&root, YString("Pad"), &first, &second);
    }

    // A new pad reads the element (a skin control reads its element once).
    void Load(const std::string& attributes)
    {
        delete pad;
        pad = new YSkinXYPad(&root, YString("Pad"), &first, &second);
        YXMLNode skin;
        test::ParseSkin(skin, "<skin><control " + attributes + "/></skin>");
        pad->LoadSkin(*skin.GetFirstSubItem(), images.Source());
        // No layout pass runs here, so the client rectangle is set by hand. Its corners are
        // inclusive: a width of 60 gives 0..59.
        pad->clientRect = YRect{0, 0, pad->size.width - 1, pad->size.height - 1};
    }
    void Paint()
    {
        // The bitmap follows the size of the loaded pad, and the opaque black fill removes what an
        // earlier Paint left.
        bitmap.SetSize(pad->size.width, pad->size.height);
        bitmap.Fill(0xFF000000u);
        YControlDrawerToYBitmap drawer(pad, &bitmap);
        pad->Paint(drawer);
    }
    // Takes pad coordinates and reads the last painted bitmap, so it needs a Paint first. There is
    // no range check.
    uint32_t At(int32_t x, int32_t y) const { return bitmap.GetPixels()[y * bitmap.GetWidth() + x]; }

    YControl root;
    YNumberProperty first;
    YNumberProperty second;
    test::YSkinTestImages images;
    YSkinXYPad* pad = nullptr;
    YBitmap bitmap;
};

TEST_F(SkinXYPadTest, ConstructionAndTheSkinAttributes)
{
    EXPECT_EQ(pad->controlType, 1);
    EXPECT_EQ(pad->GetBankCount(), 4);
    EXPECT_EQ(pad->valueFlags, 0u);
    EXPECT_EQ(pad->GetValue(), &first);
    EXPECT_EQ(pad->GetMaxValue(), &second);

    // Only the image and the size are given, so the checks below pin the defaults. The handle size
    // comes from the 11 x 11 picture.
    Load("image='handle' size='60,60'");
    EXPECT_EQ(pad->size, (YSize{60, 60}));
    EXPECT_EQ(pad->handleSize, (YPoint{11, 11}));
    EXPECT_EQ(pad->disabledAlpha, 30);
    EXPECT_EQ(pad->lineColor, 0xFF000000u);
    EXPECT_EQ(pad->backgroundColor, 0u);
    EXPECT_TRUE(pad->coloredLines);
    EXPECT_FALSE(pad->paintLines);
    EXPECT_EQ(pad->resize, 1.0);
    EXPECT_EQ(pad->bitmapAlpha, 255);

    // Every value differs from its default, so an attribute that is not read shows up. A colour of
    // six digits becomes opaque, and 0000FF80 turns into 0x800000FF because the alpha is written
    // last in the skin. The single number in handlesize sets both dimensions.
    Load("image='handle' imagebg='bg' size='40,30' corner='4,5' border='2,3' handlesize='7' colorbg='102030'"
         " colorlines='0000FF80' resize='1.5' resizebg='2' circle='1' coloredlines='0' paintlines='1'"
         " bitmapalpha='100' bitmapalphabg='90' disabledalpha='60'");
    EXPECT_EQ(pad->size, (YSize{40, 30}));
    EXPECT_EQ(pad->corner, (YPoint{4, 5}));
    EXPECT_EQ(pad->border, (YPoint{2, 3}));
    EXPECT_EQ(pad->handleSize, (YPoint{7, 7}));
    EXPECT_EQ(pad->backgroundColor, 0xFF102030u);
    EXPECT_EQ(pad->lineColor, 0x800000FFu);
    EXPECT_EQ(pad->resize, 1.5);
    EXPECT_EQ(pad->resizeBackground, 2.0);
    // Masked, because other layout bits may be set as well.
    EXPECT_EQ(pad->layoutFlags & YXYPad::kCircle, YXYPad::kCircle);
    EXPECT_FALSE(pad->coloredLines);
    EXPECT_TRUE(pad->paintLines);
    EXPECT_EQ(pad->bitmapAlpha, 100);
    EXPECT_EQ(pad->backgroundBitmapAlpha, 90);
    EXPECT_EQ(pad->disabledAlpha, 60);
    EXPECT_FALSE(pad->backgroundImages.GetVariants().empty());
}

TEST_F(SkinXYPadTest, AMissingHandleImageOrSizeIsRefused)
{
    struct Case
    {
        const char* attributes;
        const char* message;
    };
    // An image attribute that is absent and one that names an unknown picture give the same
    // message. The last row has a valid handle, so loading gets as far as the missing size.
    const Case cases[] = {
        {"imagebg='bg' size='60,60'", "No images are available for an XY pad."},
        {"image='nosuch' size='60,60'", "No images are available for an XY pad."},
        {"image='handle'", "Could not find required attribute (size)."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        YSkinXYPad fresh(&root, YString("Fresh"), &first, &second);
        YXMLNode skin;
        test::ParseSkin(skin, std::string("<skin><control ") + c.attributes + "/></skin>");
        try
        {
            fresh.LoadSkin(*skin.GetFirstSubItem(), images.Source());
            // Reached only when LoadSkin returns normally; without it a pad that accepted the bad
            // skin would pass.
            ADD_FAILURE() << "no exception";
        }
        catch (const YException& error)
        {
            EXPECT_EQ(error.GetMessage(), c.message);
        }
    }
}

TEST_F(SkinXYPadTest, ThePadAreaIsInsetByHalfTheHandleAndTheBorder)
{
    struct Case
    {
        const char* attributes;
        double scale;
        int32_t inset;
    };
    // The inset is half the handle, rounded up, plus the border. 31 gives 16, and 9 with border 2
    // gives 5 + 2 = 7. In the last row the border scales to 2 x 2 = 4, and the handle to 11 x 2
    // (resize) x 2 (scale) = 44, half of which is 22.
    const Case cases[] = {
        {"image='big' size='100,100'", 1.0, 16},
        {"image='big' size='100,100' handlesize='0'", 1.0, 0},
        {"image='handle' size='100,100' handlesize='9' border='2,2'", 1.0, 7},
        {"image='handle' size='100,100' border='2,2' resize='2'", 2.0, 4 + 22},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        Load(c.attributes);
        // The scale has to be set after Load, which makes a new pad.
        pad->scaleX = c.scale;
        pad->scaleY = c.scale;
        // Events before the first paint see the whole rectangle.
        EXPECT_EQ(pad->GetPadRect(), (YRect{0, 0, 99, 99}));
        Paint();
        EXPECT_EQ(pad->GetPadRect(), (YRect{c.inset, c.inset, 99 - c.inset, 99 - c.inset}));
    }
    // With the 31-pixel handle the handle's centre stops 16 pixels from the edges.
    Load("image='big' size='100,100'");
    pad->scaleX = pad->scaleY = 1.0;
    Paint();
    // The first value runs left to right and the second bottom to top, so 0 and 1 put the handle
    // in the top left corner of the pad area.
    first.SetNormalized(0.0);
    second.SetNormalized(1.0);
    EXPECT_EQ(pad->GetHandlePosition(), (YPointF{16.0, 16.0}));
}

TEST_F(SkinXYPadTest, SetModeIgnoresFourBanksAndMakesOtherCountsCircular)
{
    Load("image='handle' size='60,60' circle='1'");
    // Four is the count the pad already has. The call leaves the circle flag from the skin and the
    // default display flags as they were.
    pad->SetMode(4);
    EXPECT_EQ(pad->GetBankCount(), 4);
    EXPECT_EQ(pad->layoutFlags & YXYPad::kCircle, YXYPad::kCircle);
    EXPECT_EQ(pad->displayFlags, YXYPad::kDefaultDisplayFlags);
    pad->SetMode(5);
    EXPECT_EQ(pad->GetBankCount(), 5);
    EXPECT_EQ(pad->layoutFlags & YXYPad::kCircle, YXYPad::kCircle);
    EXPECT_EQ(pad->displayFlags & YXYPad::kCornerCaptions, YXYPad::kCornerCaptions);
}

// A knob that follows the pad, and one that follows that knob: whichever of a linked pair goes
// first unlinks the other, so that neither keeps a pointer to a deleted sibling.
TEST_F(SkinXYPadTest, AFollowerAndTheElementItFollowsUnlinkWhicheverGoesFirst)
{
    YNumberProperty value;
    // Sets both ends of the link, as the destructors under test have to clear the pointer held by
    // the other side.
    auto follow = [&](YControl* leader, YSkinFollowedElement* asLeader) {
        auto* knob = new YSkinValueControl(&root, YString("Knob"), &value, false);
        knob->followed = leader;
        asLeader->follower = knob;
        return knob;
    };
    // Builds a chain in which the middle knob is both a follower of the pad and the leader of the
    // next knob. Deleting from the end checks that a follower clears its leader's pointer.
    YSkinValueControl* knob = follow(pad, pad);
    YSkinValueControl* next = follow(knob, knob);
    delete next;
    EXPECT_EQ(knob->follower, nullptr);
    delete knob;
    EXPECT_EQ(pad->follower, nullptr);

    knob = follow(pad, pad);
    next = follow(knob, knob);
    // Now the leader goes first. The next knob stays alive and must lose its pointer, while the
    // pad is free to take the new follower made below.
    delete knob;
    EXPECT_EQ(next->followed, nullptr);
    knob = follow(pad, pad);
    delete pad;
    // Cleared so that the fixture holds no pointer to the deleted pad.
    pad = nullptr;
    EXPECT_EQ(knob->followed, nullptr);
    delete knob;
    delete next;
}

TEST_F(SkinXYPadTest, TheBackgroundAndTheHandleArePaintedAndTheLinesOnlyWhenAsked)
{
    // 60 x 60, handle 11: inset 6, pad 6..53 (48 wide), so the handle's centre is at 6 + 24 = 30.
    Load("image='handle' imagebg='bg' size='60,60' colorlines='0000FF'");
    Paint();
    // The 11-pixel handle centred on 30 covers 25..35, so 24 and 36 are the first background
    // pixels on either side of it. The point 12,12 lies on the diagonal where a line would run,
    // and it stays red because lines are off by default.
    EXPECT_EQ(At(30, 30), kGreen);
    EXPECT_EQ(At(25, 25), kGreen);
    EXPECT_EQ(At(24, 24), kRed);
    EXPECT_EQ(At(36, 36), kRed);
    EXPECT_EQ(At(12, 12), kRed);
    EXPECT_EQ(At(2, 57), kRed);

    // Circle and "paintlines": the banks' lines run from the corners of the pad area to the
    // handle, in the line colour, under the handle.
    Load("image='handle' imagebg='bg' size='60,60' colorlines='0000FF' circle='1' paintlines='1' coloredlines='0'");
    Paint();
    EXPECT_EQ(At(30, 30), kGreen);
    // The point 12,12 is on the line from the pad's corner at 6,6 to the handle's centre at 30,30.
    // Full blue and no red show that the line covers the red background there.
    EXPECT_EQ(At(12, 12) & 0xFFu, 0xFFu);
    EXPECT_EQ((At(12, 12) >> 16) & 0xFFu, 0u);

    // A background colour fills under the image at its alpha.
    Load("image='handle' size='60,60' colorbg='FFFFFF80'");
    Paint();
    // White at alpha 0x80 over the black fill gives about 128 in each channel; the tolerance
    // allows for rounding in the blend.
    EXPECT_NEAR(int32_t(At(2, 2) & 0xFF), 128, 2);
}

} // namespace skin_xy_pad_test
} // namespace corvale
