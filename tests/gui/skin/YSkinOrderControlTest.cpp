/*
 * Loads order controls from small skin texts and checks their items, colours, flags, refusal
 * messages and recorded drawing calls. The fixture's Load parses into a shared root node, hands
 * the first element to the control and sets the client rectangle; Paint then records the
 * background pass followed by the main pass. Items survive a later load of the same control while
 * its look is read again, so tests that need a new item list build a control of their own.
 */
#include "gui/skin/YSkinOrderControl.h"

#include "gui/YSkinTestSupport.h"
#include "core/YException.h"
#include "dsp/colors/YColor.h"
#include "plugin/parameters/YNumberProperty.h"
#include "plugin/parameters/YToggleParameter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace corvale
{
namespace skin_order_control_test
{

namespace cf = control_flags;
using Calls = std::vector<std::string>;

class YSkinOrderControlTest : public test::YSkinFontTest
{
protected:
    // The control is a member and outlives TearDown, so its font has to be cleared by hand before
    // the base fixture's teardown runs.
    void TearDown() override
    {
        order.textStyle.font.Clear();
        test::YSkinFontTest::TearDown();
    }
    // Loads a skin element with the attributes (and "size" when they give none).
    void Load(const std::string& attributes)
    {
        // The search is for the plain text "size=", so an attribute whose name merely ends in it
        // also suppresses the default size.
        const std::string withSize = attributes.find("size=") == std::string::npos ? " size='62,20'" : "";
        test::ParseSkin(root, "<skin><control type='order'" + withSize + " " + attributes + "/></skin>");
        order.LoadSkin(*root.GetFirstSubItem(), images.Source());
        // Rectangles include their last pixel, so a width of 62 gives a right edge of 61.
        order.clientRect = YRect{0, 0, order.size.width - 1, order.size.height - 1};
    }
    // The message of the exception that loading raises, "" without one.
    std::u16string LoadError(const std::string& attributes)
    {
        try
        {
            Load(attributes);
        }
        catch (const YException& error)
        {
            return error.GetMessage().ToU16String();
        }
        return u"";
    }
    std::vector<std::u16string> Captions()
    {
        std::vector<std::u16string> captions;
        for (int32_t i = 0; i < order.GetItemCount(); ++i)
            captions.push_back(order.GetItem(i).caption.GetText().ToU16String());
        return captions;
    }
    Calls Paint()
    {
        // One recorder serves both passes, so the returned calls keep the order in which they were
        // drawn.
        test::YSkinBlendRecorder drawer;
        EXPECT_TRUE(order.PaintBackground(drawer));
        order.Paint(drawer);
        return drawer.calls;
    }

    YXMLNode root;
    // The window and the value come before the control, which is constructed with pointers to
    // them.
    YControl window;
    YNumberProperty value;
    YSkinOrderControl order{&window, YString("Order"), &value};
    test::YSkinTestImages images;
};

TEST_F(YSkinOrderControlTest, ItemTextsSplitIntoCaptionsWithLineBreaks)
{
    struct Case
    {
        const char* attributes;
        std::vector<std::u16string> captions;
    };
    // A semicolon parts the items and a caret breaks a line inside one; a space breaks it when
    // spaceisnewline is set. The last case has twelve items, the largest count accepted.
    const Case cases[] = {
        {"items='A^B;C'", {u"A\nB", u"C"}},
        {"items='Two words;Third' spaceisnewline='1'", {u"Two\nwords", u"Third"}},
        {"items='Two words;Third'", {u"Two words", u"Third"}},
        {"items='a;b;c;d;e;f;g;h;i;j;k;l'", {u"a", u"b", u"c", u"d", u"e", u"f", u"g", u"h", u"i", u"j", u"k", u"l"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        // A new control for each case, because one that already has items would keep them and
        // ignore the next list. It has no value bound, yet its order must still cover all its
        // items.
        YSkinOrderControl fresh(&window, YString("Fresh"), nullptr);
        test::ParseSkin(root, std::string("<skin><control size='60,20' ") + c.attributes + "/></skin>");
        fresh.LoadSkin(*root.GetFirstSubItem(), nullptr);
        std::vector<std::u16string> captions;
        for (int32_t i = 0; i < fresh.GetItemCount(); ++i)
            captions.push_back(fresh.GetItem(i).caption.GetText().ToU16String());
        EXPECT_EQ(captions, c.captions);
        EXPECT_EQ(fresh.GetOrder().count, int32_t(c.captions.size()));
        EXPECT_EQ(fresh.GetItem(0).caption.Get()->alignment, 24);
        // TearDown clears the font of the fixture's own control, so a local one must do this
        // itself.
        fresh.textStyle.font.Clear();
    }
}

TEST_F(YSkinOrderControlTest, UnusableItemListsAreRefusedAndLeaveNoItems)
{
    struct Case
    {
        const char* attributes;
        const char16_t* message;
    };
    // Accepted counts run from 2 to 12, for texts and for images alike; 0, 1, 13 and a negative
    // count are refused. A colour list must match the number of items, so two colours for three
    // items fail.
    const Case cases[] = {
        {"items='A'", u"Unusable number of items for order control."},
        {"", u"Unusable number of items for order control."},
        {"items='a;b;c;d;e;f;g;h;i;j;k;l;m'", u"Unusable number of items for order control."},
        {"items='A;B;C' itemcolors='FF0000;00FF00'", u"Incorrect number of item colors for order control."},
        {"image='strip'", u"Could not find required attribute (count)."},
        {"image='strip' count='1'", u"Unusable number of items for order control."},
        {"image='strip' count='13'", u"Unusable number of items for order control."},
        {"image='strip' count='-5'", u"Unusable number of items for order control."},
    };
    // The image cases come last: the control keeps an image set once loaded.
    images.Add("strip", test::BandedPicture(10, 5, {0xFFFF0000u, 0xFF00FF00u}));
    // One control can serve all the cases because a refused load leaves it with no items, so the
    // next list is read afresh.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        EXPECT_EQ(LoadError(c.attributes), c.message);
        EXPECT_EQ(order.GetItemCount(), 0);
    }
}

TEST_F(YSkinOrderControlTest, ColoursFromTheListOrFromSpreadHues)
{
    Load("items='A;B;C' itemcolors='FF000080;00FF00;0000FF'");
    // Skin colours carry their alpha last and the stored value carries it first: FF000080 becomes
    // 0x80FF0000. Six digits mean full alpha.
    EXPECT_EQ(order.GetItem(0).color, 0x80FF0000u);
    EXPECT_EQ(order.GetItem(1).color, 0xFF00FF00u);

    YSkinOrderControl hued(&window, YString("Hued"), nullptr);
    test::ParseSkin(root, "<skin><control size='60,20' items='A;B;C'/></skin>");
    hued.LoadSkin(*root.GetFirstSubItem(), nullptr);
    // Without a colour list the hues go down in steps of 47 from 255.
    const int expectedHues[] = {255, 208, 161};
    for (int32_t i = 0; i < 3; ++i)
    {
        uint8_t hue = 0;
        uint8_t saturation = 0;
        uint8_t brightness = 0;
        RGBToHSV(hued.GetItem(i).color, hue, saturation, brightness);
        // The remainder joins the two ends of the hue circle: a hue read back as 0 against 255
        // differs by 255, and 255 % 255 = 0. The tolerance of 1 allows for rounding in the
        // conversion from RGB.
        EXPECT_LE(std::abs(int(hue) - expectedHues[i]) % 255, 1) << i;
        EXPECT_NEAR(saturation, 128, 1);
        EXPECT_NEAR(brightness, 128, 1);
        EXPECT_EQ(hued.GetItem(i).color >> 24, 0xFFu);
    }
    hued.textStyle.font.Clear();
}

TEST_F(YSkinOrderControlTest, VerticalUnlessTheTextIsEmptyOrStartsWithZero)
{
    struct Case
    {
        const char* vertical;
        bool stacked;
    };
    // The first character decides, not the number, so "01" is off and "yes" is on. The same
    // control is loaded five times, which also shows that the flag is cleared again by a later
    // load.
    for (const Case c : {Case{"", false}, Case{"0", false}, Case{"01", false}, Case{"1", true}, Case{"yes", true}})
    {
        Load(std::string("items='A;B' vertical='") + c.vertical + "'");
        EXPECT_EQ((order.orderFlags & YOrderControl::kVertical) != 0, c.stacked) << c.vertical;
    }
    EXPECT_EQ(order.controlType, 1);
}

TEST_F(YSkinOrderControlTest, BoxesFillAtTheBackgroundAlphaAndFadeWhenSwitchedOff)
{
    Load("items='A;B' itemcolors='FF0000;0000FF' round='3' color='FFFFFF'");
    YToggleParameter enable;
    // Entries match items by index, and a null entry leaves its item switched on.
    order.itemEnableParameters = {nullptr, &enable}; // item 1 switched off
    // 62 pixels less one gap of 2: two boxes of 30. The current item (0) is drawn last.
    const Calls calls = Paint();
    // Two calls per item, the box and then its text; the count is asserted before the indexing
    // below.
    ASSERT_EQ(calls.size(), 4u);
    // The digit after the rectangle is the corner size 3, followed by the colour 320000FF. Its
    // alpha of 50 equals ((160 + 1) x 80) >> 8, where 160 is the 0xA0 of the other box, and the
    // text alpha 0x50 equals ((255 + 1) x 80) >> 8.
    EXPECT_EQ(calls[0], "FillRoundRectangle(32,0,61,19)3320000FF");
    // The expected text is 31 characters long, so whatever the recorder writes after the caption
    // is left out of the comparison.
    EXPECT_EQ(calls[1].substr(0, 31), "Text(32,0,61,19)50FFFFFF/9b1'B'");
    EXPECT_EQ(calls[2], "FillRoundRectangle(0,0,29,19)3A0FF0000");
    EXPECT_EQ(calls[3], "Text(0,0,29,19)FFFFFFFF/9b1'A'");

    // A second load keeps the items and re-reads the look.
    Load("items='X;Y;Z' itemcolors='FF0000;0000FF' bgalpha='255' bgalphaselected='0'");
    // Three items with two colours would be refused on a first load. Here the two colours are
    // matched with the two items that were kept.
    EXPECT_EQ(Captions(), (std::vector<std::u16string>{u"A", u"B"}));
    EXPECT_EQ(order.fillStrength[0], 255);
    EXPECT_EQ(order.fillStrength[1], 0);
}

TEST_F(YSkinOrderControlTest, ImageItemsStretchTheirOwnFrameOfTheStrip)
{
    images.Add("strip", test::BandedPicture(10, 5, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu}));
    // Set before loading, so the first paint already uses this order.
    value.SetNormalized(4.0 / 479001599.0); // the order 1, 2, 0
    Load("size='90,10' image='strip' count='3' disabledalpha='40'");
    // Image items take their index as caption, and they stand without a gap, so three of them
    // share 90 pixels as 30 each.
    EXPECT_EQ(Captions(), (std::vector<std::u16string>{u"0", u"1", u"2"}));
    EXPECT_EQ(order.gap, 0);
    EXPECT_EQ(order.GetItem(2).color, 0u);
    // The array maps a place to an item: place 0 holds item 1, so the box at x = 0 shows strip
    // rows 5 to 9.
    EXPECT_EQ(std::vector<int32_t>(order.GetOrder().order, order.GetOrder().order + 3), (std::vector<int32_t>{1, 2, 0}));
    // Item k's frame is rows 5k .. 5k + 4 of the 15-row strip, wherever the item stands.
    EXPECT_EQ(Paint(), (Calls{"StretchBlt(30,0,59,9)(0,10,9,14)a255b1w10", "StretchBlt(60,0,89,9)(0,0,9,4)a255b1w10",
                              "StretchBlt(0,0,29,9)(0,5,9,9)a255b1w10"}));
    order.SetFlag(cf::kEnabled, false);
    // The disabledalpha attribute replaces the alpha of 255 as it stands; position and frame stay
    // the same.
    EXPECT_EQ(Paint()[0], "StretchBlt(30,0,59,9)(0,10,9,14)a40b1w10");
}

} // namespace skin_order_control_test
} // namespace corvale
