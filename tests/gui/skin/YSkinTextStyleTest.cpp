#include "gui/skin/YSkinTextStyle.h"

#include "gui/YSkinTestSupport.h"

#include <gtest/gtest.h>

namespace corvale
{
namespace skin_text_style_test
{

using test::ParseSkin;

// The text block of the first child of a skin root written as XML.
struct LoadedStyle
{
    explicit LoadedStyle(const std::string& xml)
    {
        ParseSkin(root, xml);
        style.Load(*root.GetFirstSubItem());
    }
    YXMLNode root;
    YSkinTextStyle style;
};

TEST(YSkinTextStyleTest, AnElementWithoutAttributesKeepsTheInitialValues)
{
    LoadedStyle loaded("<skin><text/></skin>");
    const YSkinTextStyle& s = loaded.style;
    EXPECT_EQ(s.fontName, u"Roboto");
    EXPECT_EQ(s.spaceCharacters, u" ");
    EXPECT_DOUBLE_EQ(s.fontHeight, 20.0);
    EXPECT_DOUBLE_EQ(s.fontWidth, 0.0);
    EXPECT_FALSE(s.bold || s.italic || s.upperCase || s.removeUnits || s.removeDecimals || s.spaceIsNewLine);
    EXPECT_EQ(s.textColor, 0xFF000000u);
    EXPECT_EQ(s.layout, 9);
    EXPECT_EQ(s.textShift, (YPoint{0, 0}));
    EXPECT_EQ(s.disabledAlpha, 30);
    EXPECT_EQ(s.font.GetFace(), nullptr);
}

TEST(YSkinTextStyleTest, AttributesFillEveryField)
{
    LoadedStyle loaded("<skin><text font='DejaVu Sans' fontheight='14.5' fontwidth='6' fontbold='1' fontitalic='256'"
                       " fontspacebetweenchars='0.5' fontverticalshift='-2' fontverticalspace='3' fontshift='4;-5'"
                       " uppercase='1' removeunits='1' removedecimals='1' spaceisnewline='1' spacechars=' /'"
                       " color='FF000080' disabledalpha='77'/></skin>");
    const YSkinTextStyle& s = loaded.style;
    EXPECT_EQ(s.fontName, u"DejaVu Sans");
    EXPECT_DOUBLE_EQ(s.fontHeight, 14.5);
    EXPECT_DOUBLE_EQ(s.fontWidth, 6.0);
    EXPECT_TRUE(s.bold);
    EXPECT_FALSE(s.italic); // 256 has a low byte of 0
    EXPECT_DOUBLE_EQ(s.letterSpacing, 0.5);
    EXPECT_EQ(s.verticalShift, -2);
    EXPECT_EQ(s.verticalSpace, 3);
    EXPECT_EQ(s.textShift, (YPoint{4, -5}));
    EXPECT_TRUE(s.upperCase && s.removeUnits && s.removeDecimals && s.spaceIsNewLine);
    EXPECT_EQ(s.spaceCharacters, u" /");
    EXPECT_EQ(s.textColor, 0x80FF0000u);
    EXPECT_EQ(s.disabledAlpha, 77);
}

TEST(YSkinTextStyleTest, LayoutNamesInAnyCase)
{
    const std::pair<const char*, int> cases[] = {{"right", 10}, {"LEFT", 8}, {"Center", 9},
                                                 {"Middle", 9}, {"", 9},     {"Righty", 9}};
    for (const auto& [name, flags] : cases)
    {
        SCOPED_TRACE(name);
        LoadedStyle loaded(std::string("<skin><text fontlayout='") + name + "'/></skin>");
        EXPECT_EQ(loaded.style.layout, flags);
    }
}

TEST(YSkinTextStyleTest, AFontTemplateFillsWhatTheElementLeavesOut)
{
    YXMLNode root;
    ParseSkin(root, "<skin disabledalpha='90'>"
                    "<fontA fontheight='14' fontbold='1' fontverticalshift='-3x' fontshift='2,3' fontlayout='Right'"
                    " color='00FF00' disabledalpha='60'/>"
                    "<text fonttemplate='a'/>"
                    "<text fonttemplate='A' fontheight='11' fontbold='0' disabledalpha='5'/>"
                    "<text fonttemplate='B' disabledalpha='5'/>"
                    "<fontC fontheight='oops'/><text fonttemplate='C'/>"
                    "</skin>");
    YXMLNode* first = root.FindSubItem(YTextRef("text"));
    YXMLNode* second = first->GetNext();
    YXMLNode* third = second->GetNext();
    YXMLNode* fourth = third->GetNext()->GetNext();

    YSkinTextStyle fromTemplate;
    fromTemplate.Load(*first);
    EXPECT_DOUBLE_EQ(fromTemplate.fontHeight, 14.0);
    EXPECT_TRUE(fromTemplate.bold);
    EXPECT_EQ(fromTemplate.verticalShift, -3);
    EXPECT_EQ(fromTemplate.textShift, (YPoint{2, 3}));
    EXPECT_EQ(fromTemplate.layout, 10);
    EXPECT_EQ(fromTemplate.textColor, 0xFF00FF00u);
    EXPECT_EQ(fromTemplate.disabledAlpha, 60);

    // Own attributes win, even when they equal the defaults; with a template the control's own
    // "disabledalpha" is not consulted.
    YSkinTextStyle own;
    own.Load(*second);
    EXPECT_DOUBLE_EQ(own.fontHeight, 11.0);
    EXPECT_FALSE(own.bold);
    EXPECT_EQ(own.disabledAlpha, 60);

    // A template name without an element: the control's own values and its enclosing element's.
    YSkinTextStyle noTemplate;
    noTemplate.Load(*third);
    EXPECT_DOUBLE_EQ(noTemplate.fontHeight, 20.0);
    EXPECT_EQ(noTemplate.disabledAlpha, 5);

    YSkinTextStyle unreadable;
    unreadable.Load(*fourth);
    EXPECT_DOUBLE_EQ(unreadable.fontHeight, 0.0);
}

TEST(YSkinTextStyleTest, PreparedTextsFollowTheFlags)
{
    struct Case
    {
        bool upper, spaceLines, units, decimals;
        const char16_t* spaces;
        const char16_t* input;
        const char16_t* expected;
    };
    const Case cases[] = {
        {false, false, false, false, u" ", u"Room # Size^2", u"Room Size\n2"},
        {true, false, false, false, u" ", u"m\u00e9ter 2.5 ms", u"M\u00e9TER 2.5 MS"},
        {false, false, true, true, u" ", u"12.5 ms", u"12"},
        {false, false, true, false, u" ", u"2.50 s", u"2.50"},
        {false, false, false, true, u" ", u"2.50 s", u"2 s"},
        {false, false, false, true, u" ", u"-3.7", u"-3"},
        {false, false, false, true, u" ", u"100", u"100"},
        {false, true, false, false, u" /", u"a b/c", u"a\nb\nc"},
        {false, false, true, false, u" ", u"dry", u"dry"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(YString(c.input).ToU16String().size());
        YSkinTextStyle style;
        style.upperCase = c.upper;
        style.spaceIsNewLine = c.spaceLines;
        style.removeUnits = c.units;
        style.removeDecimals = c.decimals;
        style.spaceCharacters = YString(c.spaces);
        EXPECT_EQ(style.PrepareText(YString(c.input)), c.expected);
    }
}

using YSkinTextStyleFontTest = test::YSkinFontTest;

TEST_F(YSkinTextStyleFontTest, TheFontIsSelectedOncePerScaleWithScaledSpacing)
{
    YSkinTextStyle style;
    style.fontName = YString("DejaVu Sans");
    style.fontHeight = 10.0;
    style.letterSpacing = 0.3;
    style.verticalShift = 3;
    style.verticalSpace = 5;
    style.UpdateFont(1.0, 1.0);
    YFontFace* first = style.font.GetFace();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(style.font.letterSpacing, 19); // round(0.3 x 64 = 19.2)
    EXPECT_EQ(style.font.verticalShift, 3);

    EXPECT_DOUBLE_EQ(first->GetSize(), 10.0);

    // The same scale keeps the face even when the fields changed meanwhile: a face selected
    // anew would have the new height.
    style.fontHeight = 30.0;
    style.UpdateFont(1.0, 1.0);
    ASSERT_NE(style.font.GetFace(), nullptr);
    EXPECT_DOUBLE_EQ(style.font.GetFace()->GetSize(), 10.0);

    style.UpdateFont(2.0, 1.5);
    EXPECT_DOUBLE_EQ(style.lastScaleX, 2.0);
    EXPECT_DOUBLE_EQ(style.lastScaleY, 1.5);
    EXPECT_DOUBLE_EQ(style.font.GetFace()->GetSize(), 45.0);
    EXPECT_EQ(style.font.letterSpacing, 38); // round(float(0.6) x 64 = 38.4)
    EXPECT_EQ(style.font.verticalShift, 4); // round(4.5), ties to even
    EXPECT_EQ(style.font.extraLineSpacing, 8); // round(7.5)
}

TEST_F(YSkinTextStyleFontTest, AMissingFamilyFallsBackDownToTheFirstSystemFont)
{
    EnsureSystemFontsScanned();
    ASSERT_FALSE(GetSystemFontList().empty());
    // Neither the named family nor "Roboto" nor the other default faces are in the test's font
    // list: the text still gets the first system font instead of failing every paint.
    YSkinTextStyle style;
    style.fontName = YString("No Such Family");
    EXPECT_NO_THROW(style.UpdateFont(1.0, 1.0));
    ASSERT_NE(style.font.GetFace(), nullptr);
    EXPECT_EQ(style.font.GetFace()->Face, GetSystemFontList().front()->Face);

    // A new scale selects the fallback face at the new size, not the face of the old one.
    EXPECT_DOUBLE_EQ(style.font.GetFace()->GetSize(), 20.0);
    EXPECT_NO_THROW(style.UpdateFont(2.0, 2.0));
    ASSERT_NE(style.font.GetFace(), nullptr);
    EXPECT_DOUBLE_EQ(style.font.GetFace()->GetSize(), 40.0);

    YSkinTextStyle plain;
    EXPECT_NO_THROW(plain.UpdateFont(1.0, 1.0));
    EXPECT_NE(plain.font.GetFace(), nullptr);
}

} // namespace skin_text_style_test
} // namespace corvale
