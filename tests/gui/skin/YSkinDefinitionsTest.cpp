/*
 * Checks the functions that read single skin attributes: colours, pairs, numbers, flags, texts,
 * the disabled opacity and images, plus the scaling helpers used with them. The colour and pair
 * tests pass a fallback that no listed text yields, which separates a missing attribute from one
 * that is present but empty or unreadable. A missing attribute gives the fallback; a present one
 * is read as far as it goes, even if that leaves zero.
 */
#include "gui/skin/YSkinDefinitions.h"

#include "gui/YSkinTestSupport.h"

#include <gtest/gtest.h>

namespace corvale
{
namespace skin_definitions_test
{

using test::ParseSkin;

TEST(YSkinDefinitionsTest, ColoursReadHexDigitsUpToTheFirstOtherCharacter)
{
    struct Case
    {
        const char* text;
        uint32_t expected;
    };
    // Eight digits carry the alpha last, so FF000080 becomes 0x80FF0000. The shorter texts read as
    // opaque, and 12G456 stops at 12, which lands in the blue byte.
    const Case cases[] = {
        {"FF0000", 0xFFFF0000u},
        {"FF000080", 0x80FF0000u},
        {"#FF0000", 0xFF000000u}, // no digit before the "#": opaque black
        {"00ff00", 0xFF00FF00u},
        {"12G456", 0xFF000012u},
        {"", 0xFF000000u},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        YXMLNode root;
        ParseSkin(root, std::string("<c color='") + c.text + "'/>");
        EXPECT_EQ(ReadSkinColor(root, "color", 0x12345678u), c.expected);
    }
    YXMLNode root;
    ParseSkin(root, "<c/>");
    EXPECT_EQ(ReadSkinColor(root, "color", 0x12345678u), 0x12345678u);
}

TEST(YSkinDefinitionsTest, PairsReadCommaOrSemicolonTexts)
{
    struct Case
    {
        const char* text;
        YPoint expected;
    };
    // A half that is absent or unreadable is 0 and does not take the fallback's 9.
    const Case cases[] = {
        {"12,34", {12, 34}}, {"12;34", {12, 34}}, {"7", {7, 0}},    {"7;8", {7, 8}},
        {"-3,-4", {-3, -4}}, {"a,b", {0, 0}},     {"5,x", {5, 0}}, {"", {0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        YXMLNode root;
        ParseSkin(root, std::string("<c size='") + c.text + "'/>");
        EXPECT_EQ(ReadSkinPair(root, "size", YPoint{9, 9}), c.expected);
        // Attribute names are matched without regard to case.
        EXPECT_EQ(ReadSkinPair(root, "SIZE", YPoint{9, 9}), c.expected);
    }
    YXMLNode root;
    ParseSkin(root, "<c/>");
    EXPECT_EQ(ReadSkinPair(root, "size", YPoint{9, 8}), (YPoint{9, 8}));
}

TEST(YSkinDefinitionsTest, DisabledAlphaComesFromTheElementOrItsEnclosingElement)
{
    YXMLNode root;
    ParseSkin(root, "<skin disabledalpha='80'><a/><b disabledalpha='0'/><c disabledalpha='300'/></skin>");
    EXPECT_EQ(ReadSkinDisabledAlpha(*root.FindSubItem(YTextRef("a"))), 80);
    EXPECT_EQ(ReadSkinDisabledAlpha(*root.FindSubItem(YTextRef("b"))), 0);
    // One byte is kept: 300 - 256 = 44.
    EXPECT_EQ(ReadSkinDisabledAlpha(*root.FindSubItem(YTextRef("c"))), 300 & 0xFF);

    YXMLNode plain;
    ParseSkin(plain, "<skin><a/></skin>");
    // Neither the element nor its parent sets it, so the built-in 30 applies; the root, with no
    // parent, gets the same.
    EXPECT_EQ(ReadSkinDisabledAlpha(*plain.FindSubItem(YTextRef("a"))), 30);
    EXPECT_EQ(ReadSkinDisabledAlpha(plain), 30);
}

TEST(YSkinDefinitionsTest, NumbersAndFlagsFallBackOrReadAsFarAsTheyGo)
{
    YXMLNode root;
    ParseSkin(root, "<c count='12abc' alpha='257' on='2' off='0' scale='1.5x' text='Hi'/>");
    EXPECT_EQ(ReadSkinInt(root, "count", -1), 12);
    EXPECT_EQ(ReadSkinInt(root, "missing", -1), -1);
    EXPECT_EQ(ReadSkinByte(root, "alpha", 0), 1);
    // 2 counts as on, so a flag is not limited to 0 and 1; an explicit 0 beats the fallback true
    // below.
    EXPECT_TRUE(ReadSkinFlag(root, "on"));
    EXPECT_FALSE(ReadSkinFlag(root, "off", true));
    EXPECT_TRUE(ReadSkinFlag(root, "missing", true));
    EXPECT_DOUBLE_EQ(ReadSkinDouble(root, "scale", 0.0), 1.5);
    EXPECT_DOUBLE_EQ(ReadSkinDouble(root, "missing", 2.5), 2.5);
    EXPECT_EQ(ReadSkinText(root, "text"), u"Hi");
    EXPECT_EQ(ReadSkinText(root, "missing", YString("d")), u"d");
}

TEST(YSkinDefinitionsTest, ImagesLoadFromTheSourceWithTheirVariants)
{
    test::YSkinTestImages images;
    images.Add("knob", test::PlainPicture(40, 80, 0xFFFF0000u));
    // The name with a trailing 2 is picked up as the half-size variant, though the skin names just
    // knob.
    images.Add("knob2", test::PlainPicture(20, 40, 0xFF00FF00u));
    YXMLNode root;
    ParseSkin(root, "<c image='knob' other='nothing'/>");

    YBitmapSet set;
    ReadSkinImage(set, root, "image", images.Source());
    ASSERT_EQ(set.GetVariants().size(), 2u);
    EXPECT_EQ(GetSkinSetSize(set), (YSize{40, 80}));
    // The small variant first: a size it fits chooses it.
    EXPECT_EQ(set.SelectForSize(20, false)->GetWidth(), 20);
    EXPECT_EQ(set.SelectForSize(40, false)->GetWidth(), 40);

    YBitmapSet missing;
    // The first call names a picture that is not registered, the second an attribute that is not
    // there; both leave the set empty without an error.
    ReadSkinImage(missing, root, "other", images.Source());
    ReadSkinImage(missing, root, "absent", images.Source());
    EXPECT_TRUE(IsSkinSetEmpty(missing));
    EXPECT_EQ(GetSkinSetSize(missing), (YSize{0, 0}));
}

TEST(YSkinDefinitionsTest, ScaledSizesRoundHalvesToEvenAndAlphasScale)
{
    EXPECT_EQ(ScaleSkinValue(5, 1.5), 8); // 7.5
    EXPECT_EQ(ScaleSkinValue(3, 1.5), 4); // 4.5
    // -4.5 goes to the even -4, so the sign does not change the rule.
    EXPECT_EQ(ScaleSkinValue(-3, 1.5), -4);
    // A result too big for 32 bits stops at the largest int.
    EXPECT_EQ(RoundSkinValue(1e300), 2147483647);
    // The rule ((a + 1) x b) >> 8 gives 30 for 255 and 30, and 128 for 128 and 255, so full
    // opacity changes nothing.
    EXPECT_EQ(ScaleSkinAlpha(255, 30), 30);
    EXPECT_EQ(ScaleSkinAlpha(128, 255), 128);
    EXPECT_EQ(ScaleSkinAlpha(0, 255), 0);
    EXPECT_EQ(ScaleSkinColorAlpha(0xFF102030u, 30), 0x1E102030u);
}

} // namespace skin_definitions_test
} // namespace corvale
