/*
 * Checks a button built on the knob: how it splits its picture into a released and a pressed
 * frame, when it reports a click, and which image, caption and colour it paints in each state. The
 * fixture registers pictures by name, loads a button from a one-element skin and paints it into a
 * recorder that returns the draw calls as strings, so expectations are exact call texts. One
 * button has no value and takes its on state from the pressed flag; the other is bound to a
 * number.
 */
#include "gui/skin/YSkinButton.h"

#include "gui/YSkinTestSupport.h"
#include "core/YException.h"
#include "plugin/parameters/YNumberProperty.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvale
{
namespace skin_button_test
{

namespace cf = control_flags;
using Calls = std::vector<std::string>;

// Collects the click positions. The handler captures it by reference, so queued events must be
// executed while it is still alive.
struct Clicks : YEventSubscriber
{
    std::vector<YPoint> points;
};

class YSkinButtonTest : public test::YSkinFontTest
{
protected:
    void SetUp() override
    {
        test::YSkinFontTest::SetUp();
        images.Add("button", test::BandedPicture(40, 40, {0xFF101010u, 0xFF202020u}));
        images.Add("off", test::PlainPicture(30, 20, 0xFF0000FFu));
        images.Add("on", test::PlainPicture(30, 20, 0xFF00FF00u));
        images.Add("gone", test::PlainPicture(30, 20, 0xFF808080u));
    }
    void TearDown() override
    {
        // The members outlive this method, so their fonts are let go by hand before the base
        // fixture shuts down.
        for (YSkinButton* b : {&button, &valued})
            b->textStyle.font.Clear();
        test::YSkinFontTest::TearDown();
    }
    // Parsing again has to replace what root held: one test loads both buttons through it, and the
    // second must not get the first one's font shift.
    void Load(YSkinButton& target, const std::string& attributes)
    {
        test::ParseSkin(root, "<skin><control " + attributes + "/></skin>");
        target.LoadSkin(*root.GetFirstSubItem(), images.Source());
    }
    // Coordinates in the recorded calls are inclusive, so a 60 x 30 control reads as 0,0,59,29.
    static Calls Paint(YSkinButton& target)
    {
        test::YSkinBlendRecorder drawer(60, 30);
        target.PaintBackground(drawer);
        return drawer.calls;
    }
    // The on state without a value: the pressed state.
    static void Press(YSkinButton& target, bool pressed) { target.SetFlag(cf::kDragPressed, pressed); }

    test::YSkinTestImages images;
    YXMLNode root;
    // The window is declared before both buttons, and the number before the button bound to it,
    // because members are constructed in this order.
    YControl window;
    YSkinButton button{&window, YString("Button"), nullptr, false};
    YNumberProperty number;
    YSkinButton valued{&window, YString("Valued"), &number, false};
};

TEST_F(YSkinButtonTest, TwoFramesOfTheImageUnlessTheHeightSaysOtherwise)
{
    EXPECT_FALSE(button.squareFrames);
    Load(button, "image='button'");
    EXPECT_EQ(button.size, (YSize{40, 40}));
    // The two 40-row bands make an 80-row picture, and 80 / 2 gives the frame height 40.
    EXPECT_EQ(button.frameHeight, 40);
    EXPECT_EQ(button.frameCount, 2);

    YSkinButton sized(&window, YString("Sized"), nullptr, false);
    Load(sized, "image='button' height='40'");
    EXPECT_EQ(sized.size, (YSize{40, 40}));
    EXPECT_EQ(sized.frameCount, 2);

    // The knob's errors stay.
    YSkinButton odd(&window, YString("Odd"), nullptr, false);
    // 80 rows do not divide by 30, so no whole number of frames fits.
    EXPECT_THROW(Load(odd, "image='button' height='30'"), YException);
    YSkinButton empty(&window, YString("Empty"), nullptr, false);
    EXPECT_THROW(Load(empty, "image='nosuch'"), YException);
}

TEST_F(YSkinButtonTest, OneClickOnTheReleaseAndNoDragging)
{
    Load(button, "image='button'");
    // Events arrive in window coordinates; the origin is subtracted to get the position the click
    // reports.
    button.windowOrigin = YPoint{100, 50};
    Clicks clicks;
    button.onClick.Subscribe(&clicks, [&clicks](const YControlClickPayload& payload) {
        EXPECT_NE(payload.control, nullptr);
        clicks.points.push_back(payload.position);
    });
    YControlEvent press;
    press.kind = YControlEvent::kLeftDown;
    press.position = YPoint{110, 60};
    EXPECT_NE(button.HandleEvent(press), 0);
    GetGlobalEventQueue().ExecutePending();
    EXPECT_TRUE(clicks.points.empty());
    EXPECT_FALSE(button.IsDragging());

    YControlEvent release = press;
    release.kind = YControlEvent::kLeftUp;
    release.position = YPoint{112, 65};
    EXPECT_NE(button.HandleEvent(release), 0);
    EXPECT_TRUE(clicks.points.empty()); // delivered on the GUI timer
    GetGlobalEventQueue().ExecutePending();
    ASSERT_EQ(clicks.points.size(), 1u);
    // 112 - 100 = 12 and 65 - 50 = 15: the release point counts, not the press point, which would
    // give 10,10.
    EXPECT_EQ(clicks.points[0], (YPoint{12, 15}));

    void* custom = nullptr;
    EXPECT_EQ(button.GetCursor(YPoint{1, 1}, custom), 4);
}

TEST_F(YSkinButtonTest, ACaptionIsDrawnInTheColourOfItsState)
{
    // The knob reads the text block with units inside; the presets element sets it otherwise.
    Load(button, "size='60,30' unitsinside='1' color='102030' fontshift='2,3'");
    button.caption = YString("Presets");
    button.onCaption = YString("Open");
    button.onColor = 0xFFA0B0C0u;
    // The text box is the control's 0,0,59,29 moved by the font shift 2,3, and six colour digits
    // read as opaque.
    EXPECT_EQ(Paint(button), Calls{"Text(2,3,61,32)FF102030/9b1'Presets'"});
    Press(button, true);
    EXPECT_EQ(Paint(button), Calls{"Text(2,3,61,32)FFA0B0C0/9b1'Open'"});
    button.onCaption = YString();
    // An empty on caption falls back to the normal caption but keeps the on colour.
    EXPECT_EQ(Paint(button), Calls{"Text(2,3,61,32)FFA0B0C0/9b1'Presets'"});

    // With a value the on state is a position of one half or more.
    Load(valued, "size='60,30'");
    valued.caption = YString("Off");
    valued.onCaption = YString("On");
    *number.holder.pointer = 0.49;
    EXPECT_EQ(Paint(valued), Calls{"Text(0,0,59,29)FF000000/9b1'Off'"});
    *number.holder.pointer = 0.5;
    EXPECT_EQ(Paint(valued), Calls{"Text(0,0,59,29)FFFFFFFF/9b1'On'"});
}

TEST_F(YSkinButtonTest, StateImagesAndTheDisabledImagesOfTheKnob)
{
    Load(button, "size='30,20' imagedisabled='gone' disabledalpha='64'");
    button.caption = YString("Go");
    button.offImages.Load(YString("off"), images.Source(), YImageAdjustment(), YString());
    button.onImages.Load(YString("on"), images.Source(), YImageAdjustment(), YString());
    const auto first = [](const Calls& calls) { return calls.empty() ? std::string() : calls.front(); };
    EXPECT_EQ(first(Paint(button)), "BitBlt(0,0,29,19)(0,0)a255b1w30");
    EXPECT_EQ(Paint(button).size(), 2u);

    // Disabled: the knob's disabled images in both states, at full opacity; the text faded
    // ((255 + 1) x 64) >> 8 = 64.
    button.SetFlag(cf::kEnabled, false);
    for (bool pressed : {false, true})
    {
        SCOPED_TRACE(pressed);
        Press(button, pressed);
        const Calls calls = Paint(button);
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[0], "BitBlt(0,0,29,19)(0,0)a255b1w30");
        // 0x40 is 64; the colour still follows the pressed state while the button is disabled.
        EXPECT_EQ(calls[1], std::string("Text(0,0,29,19)") + (pressed ? "40FFFFFF" : "40000000") + "/9b1'Go'");
    }

    // Without disabled images the state's images at the disabled opacity.
    YSkinButton plain(&window, YString("Plain"), nullptr, false);
    Load(plain, "size='30,20' disabledalpha='64'");
    plain.caption = YString("Go");
    plain.onImages.Load(YString("on"), images.Source(), YImageAdjustment(), YString());
    plain.SetFlag(cf::kEnabled, false);
    Press(plain, true);
    EXPECT_EQ(first(Paint(plain)), "BitBlt(0,0,29,19)(0,0)a64b1w30");
    Press(plain, false);
    // The released state has no image here, so the caption is the first call.
    EXPECT_EQ(first(Paint(plain)), "Text(0,0,29,19)40000000/9b1'Go'");
    // TearDown does not reach this local button.
    plain.textStyle.font.Clear();
}

TEST_F(YSkinButtonTest, WithoutACaptionTheKnobShowsThePressedFrame)
{
    Load(button, "image='button'");
    const Calls released = Paint(button);
    Press(button, true);
    const Calls pressed = Paint(button);
    ASSERT_FALSE(released.empty());
    ASSERT_FALSE(pressed.empty());
    EXPECT_NE(released, pressed);
    EXPECT_NE(released.front().find("(0,0)"), std::string::npos);
    // The source y is the frame index times the frame height: 1 x 40.
    EXPECT_NE(pressed.front().find("(0,40)"), std::string::npos);
}

} // namespace skin_button_test
} // namespace corvale
