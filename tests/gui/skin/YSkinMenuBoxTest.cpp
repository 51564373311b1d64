/*
 * Builds a menu box from a one-element skin, sends it synthetic control events and checks the
 * chosen index, the change count, the cursor, the size and the recorded drawing calls. The rig
 * owns the window, the list value and the images that the box works with, so a case loads its
 * element, picks a start choice with SetStep, then sends or paints. SetStep leaves the change
 * count alone, which lets a test choose its start freely. Cases that paint text run on the font
 * fixture; the others need no font.
 */
#include "gui/skin/YSkinMenuBox.h"

#include "gui/YSkinControlTestSupport.h"
#include "gui/YSkinTestSupport.h"
#include "plugin/properties/YListProperty.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvale
{
namespace skin_menu_box_test
{

using test::ParseSkin;
using test::PlainPicture;
using test::YSkinRecordingDrawer;

// Indices matter here: 0 has one separator, 1 has none, 2 has two, and 4 is the last choice, from
// which the wrapping test starts. The length is repeated as the literal 5 in SetOptions, so both
// must change together.
const char* const kChoices[] = {"Halls # Large", "Plain", "Rooms # Small # Bright", "Plates # Steel", "Last"};

// A menu box in a window, bound to a list of five choices; counts change events.
struct MenuRig : YEventSubscriber
{
    // The body runs after all members exist, so the list is filled when the box is already bound
    // to it.
    MenuRig()
    {
        value.SetOptions(kChoices, 5);
        box.onChange.Subscribe(this, [this](const YControlNotifyPayload&) { ++changes; });
    }
    void Load(const std::string& element)
    {
        YXMLNode node;
        ParseSkin(node, element);
        box.LoadSkin(node, images.Source());
    }
    // Returns what HandleEvent reports, so a test can check that an event was taken as well as
    // what it changed.
    int32_t Send(int32_t kind, YPoint at, uint8_t modifiers = 0, int32_t key = 0, int32_t wheel = 0)
    {
        YControlEvent event = test::SkinControlEvent(&box, kind, at, modifiers);
        event.key = key;
        event.wheel = wheel;
        return box.HandleEvent(event);
    }
    // The drawer takes the box's size, so Load has to come first. Each call also checks that
    // PaintBackground returns false.
    std::vector<std::string> Paint()
    {
        YSkinRecordingDrawer drawer(box.size.width, box.size.height);
        EXPECT_FALSE(box.PaintBackground(drawer));
        return drawer.calls;
    }

    // Declaration order matters: the box is constructed with pointers to the window and the value,
    // so both must stand before it, and they are destroyed after it.
    test::YSkinWindowRoot root;
    test::YSkinCountingWindow window{&root};
    YListProperty value;
    test::YSkinTestImages images;
    YSkinMenuBox box{&window, YString("Menu"), &value, false};
    int32_t changes = 0;
};

TEST(YSkinMenuBoxTest, ArrowZonesStepThePreviousAndNextChoice)
{
    struct Case
    {
        const char* element;
        YPoint press;
        int32_t expected;
        int32_t cursor;
    };
    // The presses sit on both sides of each zone edge. With width 200 and zones of 20, x = 19
    // steps back and 20 does not, while 181 steps on and 180 does not. Vertically, with height 30
    // and zones of 5, y = 26 steps back and y = 4 steps on.
    const Case cases[] = {
        {"<m size='200,30' arrowwidth='20'/>", {19, 10}, 1, 4},
        {"<m size='200,30' arrowwidth='20'/>", {20, 10}, 2, 0},
        {"<m size='200,30' arrowwidth='20'/>", {180, 10}, 2, 0},
        {"<m size='200,30' arrowwidth='20'/>", {181, 10}, 3, 4},
        // Vertical zones measured from the bottom replace the horizontal ones.
        {"<m size='200,30' arrowwidth='20' arrowheight='5'/>", {5, 26}, 1, 4},
        {"<m size='200,30' arrowwidth='20' arrowheight='5'/>", {5, 4}, 3, 4},
        {"<m size='200,30' arrowwidth='20' arrowheight='5'/>", {5, 15}, 2, 0},
        // No zones: every press edits.
        {"<m size='200,30'/>", {0, 10}, 2, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.element);
        MenuRig rig;
        rig.Load(c.element);
        rig.value.SetStep(2);
        rig.Send(YControlEvent::kLeftDown, c.press);
        EXPECT_EQ(rig.value.Get(), c.expected) << c.press.x << "," << c.press.y;
        void* custom = nullptr;
        EXPECT_EQ(rig.box.GetCursor(c.press, custom), c.cursor);
    }

    // A step runs the change event; with a modifier held the press is not a step.
    MenuRig rig;
    // This rig starts at choice 0, so one step forward gives 1, and the shifted press must leave
    // that 1 in place.
    rig.Load("<m size='200,30' arrowwidth='20'/>");
    rig.Send(YControlEvent::kLeftDown, YPoint{190, 10});
    EXPECT_EQ(rig.changes, 1);
    rig.Send(YControlEvent::kLeftDown, YPoint{190, 10}, YControlEvent::kShiftKey);
    EXPECT_EQ(rig.value.Get(), 1);
    // At the display scale 2 the zones are 40 pixels wide.
    rig.box.displayScaleX = 2.0;
    // x = 39 lies outside a zone of 20 pixels but inside one of 40, so the step from 1 back to 0
    // shows that the scale is applied.
    rig.Send(YControlEvent::kLeftDown, YPoint{39, 10});
    EXPECT_EQ(rig.value.Get(), 0);
}

TEST(YSkinMenuBoxTest, ClickSwitchingWrapsForwardOnLeftAndBackOnRightPresses)
{
    MenuRig rig;
    rig.Load("<m size='100,20' clickswitch='1'/>");
    // Starting at the last choice makes the first left press wrap from 4 to 0; the right press
    // then wraps back from 0 to 4.
    rig.value.SetStep(4);
    rig.Send(YControlEvent::kLeftDown, YPoint{50, 10});
    EXPECT_EQ(rig.value.Get(), 0);
    rig.Send(YControlEvent::kRightDown, YPoint{50, 10});
    EXPECT_EQ(rig.value.Get(), 4);
    // The release is reported as handled but changes nothing: the final count of 3 comes from the
    // left press, the right press and the double click.
    EXPECT_EQ(rig.Send(YControlEvent::kRightUp, YPoint{50, 10}), 1);
    rig.Send(YControlEvent::kLeftDoubleClick, YPoint{50, 10});
    EXPECT_EQ(rig.value.Get(), 0);
    EXPECT_EQ(rig.changes, 3);
}

TEST(YSkinMenuBoxTest, WheelAndArrowKeysStep)
{
    MenuRig rig;
    rig.Load("<m size='100,20'/>");
    rig.value.SetStep(2);
    struct Step
    {
        int32_t kind;
        int32_t key;
        int32_t wheel;
        int32_t expected;
    };
    // The steps build on one another: 2, 3, 2, 3, 2, 1. The sign of the wheel amount gives the
    // direction and its size does not count, as -30 and -240 both move by one choice.
    const Step steps[] = {
        {YControlEvent::kKeyDown, 38, 0, 3}, {YControlEvent::kKeyDown, 40, 0, 2}, {YControlEvent::kWheel, 0, 120, 3},
        {YControlEvent::kWheel, 0, -30, 2},  {YControlEvent::kWheel, 0, -240, 1},
    };
    for (const Step& s : steps)
    {
        EXPECT_EQ(rig.Send(s.kind, YPoint{}, 0, s.key, s.wheel), 1);
        EXPECT_EQ(rig.value.Get(), s.expected) << s.kind << " " << s.key << " " << s.wheel;
    }
    EXPECT_EQ(rig.changes, 5);
    // At the first choice Down changes nothing and runs no change event.
    rig.value.SetStep(0);
    // Keys stop at the end of the list, unlike click switching, which wraps.
    rig.Send(YControlEvent::kKeyDown, YPoint{}, 0, 40);
    EXPECT_EQ(rig.changes, 5);
    EXPECT_EQ(rig.Send(YControlEvent::kKeyUp, YPoint{}, 0, 38), 1);
}

TEST(YSkinMenuBoxTest, SizeFromTheImageOrTheRequiredSize)
{
    MenuRig withImage;
    // The picture's 60 x 18 must win over the size attribute, which is set to a different value on
    // purpose.
    withImage.images.Add("box", PlainPicture(60, 18, 0xFF123456u));
    withImage.Load("<m image='box' size='10,10'/>");
    EXPECT_EQ(withImage.box.size, (YSize{60, 18}));

    MenuRig sized;
    sized.Load("<m size='70;22'/>");
    EXPECT_EQ(sized.box.size, (YSize{70, 22}));

    MenuRig missing;
    try
    {
        // An image name that the source does not hold gives no size, so the loader falls back to
        // the size attribute and names that one as missing.
        missing.Load("<m image='nothing'/>");
        ADD_FAILURE() << "no exception";
    }
    catch (const YException& e)
    {
        EXPECT_EQ(test::ExceptionText(e), "Could not find required attribute (size).");
    }
}

class YSkinMenuBoxTextTest : public test::YSkinFontTest
{
};

TEST_F(YSkinMenuBoxTextTest, HiddenCategoriesLeaveWhatFollowsTheFirstSeparator)
{
    struct Case
    {
        int32_t choice;
        bool hide;
        const char* text;
    };
    // Hiding drops the text up to the first separator, so choice 2 keeps both later parts. A
    // choice without a separator stays whole, and separators that remain are not drawn.
    const Case cases[] = {
        {0, true, "Large"}, {1, true, "Plain"}, {2, true, "Small Bright"}, {0, false, "Halls Large"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        MenuRig rig;
        rig.Load(c.hide ? "<m size='100,20' hidecategory='1'/>" : "<m size='100,20'/>");
        rig.value.SetStep(c.choice);
        const std::vector<std::string> calls = rig.Paint();
        // Without an image, a background colour or arrows, the text is the one call; the assertion
        // also guards the index below.
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0], std::string("Text(0,0,99,19)FF000000/9 ") + c.text);
    }
}

TEST_F(YSkinMenuBoxTextTest, PaintsImageTextAndArrowsAtTheirAlphas)
{
    MenuRig rig;
    rig.images.Add("box", PlainPicture(100, 20, 0xFF123456u));
    rig.Load("<m image='box' colorbg='00000080' contentcorner='4,0' resize='2' fontshift='1,2' color='FFFFFF'"
             " showarrows='1' arrowcolor='FF0000' arrowfillcolor='00FF0000' arrowx='2' arroww='5' arrowh='3'"
             " bitmapalpha='200'/>");
    // Text columns are 0 + 8 + 1 = 9 and 99 - 8 + 1 = 92, from the inset and the font shift. The
    // left arrow has its tip at x = 2 and its base at 2 + 5 = 7, with rows 9 - 3 and 9 + 3; the
    // right one mirrors it from 99 - 2 = 97.
    rig.value.SetStep(1);
    // The text inset is round(4 x 2) at both sides; the fill colour has alpha 0, so the arrows
    // are outlines only, the left one first.
    EXPECT_EQ(rig.Paint(), (std::vector<std::string>{
                               "Fill(0,0,99,19)80000000",
                               "BitBlt(0,0,99,19)(0,0)a200 FF123456",
                               "Text(9,2,92,21)FFFFFFFF/9 Plain",
                               "Line(2,9)(7,6)",
                               "Line(7,6)(7,12)",
                               "Line(7,12)(2,9)",
                               "Line(97,9)(92,6)",
                               "Line(92,6)(92,12)",
                               "Line(92,12)(97,9)",
                           }));

    // Disabled: the background, the image and the text at the disabled alpha.
    rig.box.SetFlag(control_flags::kEnabled, false);
    const std::vector<std::string> calls = rig.Paint();
    ASSERT_GE(calls.size(), 3u);
    // The disabled alphas follow ((alpha + 1) x 30) >> 8: 0x80 gives 15 (0x0F), 200 gives 23 and
    // 255 gives 30 (0x1E).
    EXPECT_EQ(calls[0], "Fill(0,0,99,19)0F000000");
    EXPECT_EQ(calls[1], "BitBlt(0,0,99,19)(0,0)a23 FF123456");
    EXPECT_EQ(calls[2], "Text(9,2,92,21)1EFFFFFF/9 Plain");
}

} // namespace skin_menu_box_test
} // namespace corvale
