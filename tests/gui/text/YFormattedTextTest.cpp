#include "gui/YFakeFontFace.h"
#include "gui/YRecordingDrawer.h"
#include "gui/YTestStyleAnswers.h"
#include "core/YException.h"
#include "gui/raster/YDrawerToYBitmap.h"
#include "gui/text/YFormattedText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvale
{
namespace formatted_text_test
{

// The fonts of the tests' style: every character of the normal font is 5 pixels wide (a blank 3)
// and lines are 10 high; bold characters are 7 wide, italic 6, "large1" 9 wide on 20-pixel lines.
class YFormattedTextTest : public testing::Test
{
protected:
    void SetUp() override
    {
        for (auto* drawer : {&recorder.answers, &answers})
        {
            drawer->fonts[0] = normal.get();
            drawer->fonts[1] = bold.get();
            drawer->fonts[2] = italic.get();
            drawer->fonts[4] = large.get();
            drawer->icons[0] = wideIcon.get();
            drawer->icons[17] = eyeIcon.get();
        }
    }

    int32_t Width(YFormattedText& text)
    {
        int32_t width = 0;
        int32_t height = 0;
        text.GetSize(recorder, 0, width, height);
        return width;
    }

    std::unique_ptr<YFont> normal = test::MakeFakeFont(8, 2, 5, 3);
    std::unique_ptr<YFont> bold = test::MakeFakeFont(8, 2, 7, 3);
    std::unique_ptr<YFont> italic = test::MakeFakeFont(8, 2, 6, 3);
    std::unique_ptr<YFont> large = test::MakeFakeFont(16, 4, 9, 3);
    std::unique_ptr<YAlphaMask> wideIcon = test::MakeSolidMask(16, 8);
    std::unique_ptr<YAlphaMask> eyeIcon = test::MakeSolidMask(12, 12);
    test::YAnsweringDrawer<test::YRecordingDrawer> recorder{200, 100};
    test::YTestStyleAnswers answers;
};

TEST_F(YFormattedTextTest, ParsesRunsBreaksParagraphsAndUnknownTags)
{
    struct Case
    {
        const char* markup;
        int32_t elements;
        int32_t width;
        int32_t height;
    };
    const Case cases[] = {
        {"Hello", 1, 25, 10},
        {"<b>ab</b>cd", 1, 24, 10},
        {"<i>ab</i>", 1, 12, 10},
        {"<size value=large1>ab</size>c", 1, 23, 20},
        {"ab<br>cde", 1, 15, 20},
        {"ab<p>cde", 2, 15, 20},
        // An unknown tag is dropped, its text keeps the surrounding style.
        {"<b><blink>ab</blink></b>", 1, 14, 10},
        // Closing a tag closes the tags opened inside it: "cd" is not bold.
        {"<i><b>ab</i>cd", 1, 24, 10},
        // Tags left open end with the text.
        {"<b>open", 1, 28, 10},
        // Entities are decoded: "a < b".
        {"a &lt; b", 1, 21, 10},
        // Blanks at a line's start are dropped.
        {"   lead", 1, 20, 10},
        {"", 0, 0, 0},
        {"<b></b><p><p>", 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.markup);
        YFormattedText text;
        text.SetText(YString(c.markup));
        EXPECT_EQ(text.GetElementCount(), c.elements);
        EXPECT_EQ(text.GetHeight(recorder, 0), c.height);
        EXPECT_EQ(Width(text), c.width);
    }
}

TEST_F(YFormattedTextTest, MalformedMarkupRaisesAndLeavesTheDocumentEmpty)
{
    for (const char* markup : {"<b", "ok </b x>", "<tr><td width=\"3"})
    {
        SCOPED_TRACE(markup);
        YFormattedText text;
        text.SetText(YString("before"));
        EXPECT_THROW(text.SetText(YString(markup)), YException);
        EXPECT_TRUE(text.IsEmpty());
    }
}

TEST_F(YFormattedTextTest, WrapsAndFindsTheNarrowestWidthForAHeight)
{
    // Words of 10 pixels, blanks of 3: "aa bb cc" is 36 wide on one line.
    YFormattedText text;
    text.SetText(YString("aa bb cc"));
    int32_t used = 0;
    EXPECT_EQ(text.GetHeightForWidth(recorder, 0, 20, &used), 30);
    EXPECT_EQ(used, 10);
    EXPECT_EQ(text.GetHeightForWidth(recorder, 0, 23, &used), 20);
    EXPECT_EQ(used, 23);
    EXPECT_EQ(text.GetMinimumWidth(recorder, 0), 10);
    EXPECT_TRUE(text.CanWrap());
    struct Case
    {
        int32_t height;
        int32_t width;
    };
    for (const Case c : {Case{10, 36}, Case{20, 23}, Case{30, 10}, Case{1000, 10}, Case{5, 36}})
    {
        SCOPED_TRACE(c.height);
        EXPECT_EQ(text.GetWidthForHeight(recorder, 0, c.height), c.width);
    }

    // Single line: no wrapping, the whole line is the minimal width.
    text.SetSingleLine(true);
    EXPECT_FALSE(text.CanWrap());
    EXPECT_EQ(text.GetMinimumWidth(recorder, 0), 36);
    EXPECT_EQ(text.GetHeightForWidth(recorder, 0, 20, &used), 10);

    // A copy has the same elements and setting.
    const YFormattedText copy(text);
    EXPECT_EQ(copy.GetElementCount(), 1);
    EXPECT_TRUE(copy.IsSingleLine());
    text.Clear();
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_EQ(const_cast<YFormattedText&>(copy).GetMinimumWidth(recorder, 0), 36);
}

TEST_F(YFormattedTextTest, AlignsParagraphs)
{
    struct Case
    {
        const char* markup;
        const char* firstGlyph;
    };
    const Case cases[] = {
        {"ab", "AlphaMask(0,0,4,7)(0,0)FFFFFFFF"},
        {"<center>ab</center>", "AlphaMask(20,0,24,7)(0,0)FFFFFFFF"},
        {"<right>ab</right>", "AlphaMask(40,0,44,7)(0,0)FFFFFFFF"},
        // The alignment ends with its tag: the next paragraph is left aligned again.
        {"<right>ab</right>cd", "AlphaMask(40,0,44,7)(0,0)FFFFFFFF"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.markup);
        YFormattedText text;
        text.SetText(YString(c.markup));
        recorder.calls.clear();
        text.DrawInRect(recorder, YRect{0, 0, 49, 29}, 0, 0xFFFFFFFFu);
        ASSERT_FALSE(recorder.calls.empty());
        EXPECT_EQ(recorder.calls.front(), c.firstGlyph);
    }
    YFormattedText text;
    text.SetText(YString("<right>ab</right>cd"));
    recorder.calls.clear();
    text.DrawInRect(recorder, YRect{0, 0, 49, 29}, 0, 0xFFFFFFFFu);
    ASSERT_EQ(recorder.calls.size(), 4u);
    EXPECT_EQ(recorder.calls[2], "AlphaMask(0,10,4,17)(0,0)FFFFFFFF");
}

TEST_F(YFormattedTextTest, ImageTagShowsIconZeroForAnUnknownNameAndNothingWithoutOne)
{
    // Icon 0 is 16 wide, icon 17 ("eye") 12.
    struct Case
    {
        const char* markup;
        int32_t width;
    };
    const Case cases[] = {
        {"<img icon=eye>", 12},
        {"<img icon=EYE>", 12},
        {"<img icon=downthick>", 16},
        {"<img icon=\"\">", 16},
        {"<img>", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.markup);
        YFormattedText text;
        text.SetText(YString(c.markup));
        EXPECT_EQ(Width(text), c.width);
    }
}

TEST_F(YFormattedTextTest, ItemRowPlacesIconCellAndTextCell)
{
    // The list item mark-up: an icon column as wide as the widest standard icon (16) plus its
    // padding, tinted at alpha 50, and a text column taking the rest, both centred vertically in
    // a row that fills the laid-out height.
    YFormattedText text;
    text.SetText(YString("<tr padding=0 cellspaces=0 height=100%><td valign=center width=MaxStdIconSizeX "
                         "fillalpha=50 padding=3><center><img icon=eye align=center valign=center></center></td>"
                         "<td valign=center autosize=1><left><b>Ti</b><p><alpha value=128>de</td></tr>"));
    ASSERT_EQ(text.GetElementCount(), 1);
    // The text column's narrowest: "de" (10; "Ti" in bold is 8).
    EXPECT_EQ(text.GetMinimumWidth(recorder, 0), 22 + 10);
    EXPECT_EQ(text.GetHeightForWidth(recorder, 0, 100, nullptr), 20);
    EXPECT_EQ(text.GetHeight(recorder, 0), 20);

    recorder.calls.clear();
    text.DrawInRect(recorder, YRect{0, 0, 99, 39}, 0, 0xFFFFFFFFu);
    const std::vector<std::string> expected = {
        "Fill(0,0,21,39)32FFFFFF",
        // The icon: centred in the 16-pixel column, the column's content centred in the row.
        "AlphaMask(5,14,16,25)(0,0)FFFFFFFF",
        // "Ti" in bold ('i' is one pixel wide), then "de" at half alpha below it.
        "AlphaMask(22,10,28,17)(0,0)FFFFFFFF",
        "AlphaMask(29,10,29,17)(0,0)FFFFFFFF",
        "AlphaMask(22,20,26,27)(0,0)80FFFFFF",
        "AlphaMask(27,20,31,27)(0,0)80FFFFFF",
    };
    EXPECT_EQ(recorder.calls, expected);
}

TEST_F(YFormattedTextTest, TableCellsTakeGivenPercentAndRemainingWidths)
{
    // A 100-pixel row less its padding (2 each side) and two spacings of 4: 88 pixels for a 30%
    // cell (26, its text at the bottom of the row), a 12-pixel cell and an autosize cell with the
    // rest (50).
    YFormattedText text;
    text.SetText(YString("<tr padding=2 cellspaces=4><td width=30% valign=bottom>a</td><td width=12>b</td>"
                         "<td autosize=1>c<br>d</td></tr>"));
    EXPECT_EQ(text.GetHeightForWidth(recorder, 0, 100, nullptr), 20 + 4);
    recorder.calls.clear();
    text.DrawInRect(recorder, YRect{0, 0, 99, 49}, 0, 0xFFFFFFFFu);
    const std::vector<std::string> expected = {
        "AlphaMask(2,12,6,19)(0,0)FFFFFFFF",
        "AlphaMask(32,2,36,9)(0,0)FFFFFFFF",
        "AlphaMask(48,2,52,9)(0,0)FFFFFFFF",
        "AlphaMask(48,12,52,19)(0,0)FFFFFFFF",
    };
    EXPECT_EQ(recorder.calls, expected);
    // The narrowest row: the percentage cell at its content, the others at theirs.
    EXPECT_EQ(text.GetMinimumWidth(recorder, 0), 4 + 8 + 5 + 12 + 5);
}

TEST_F(YFormattedTextTest, DrawsColouredRunsThroughTheSoftwareDrawer)
{
    YBitmap target(20, 10);
    target.Fill(0xFF000000u);
    test::YAnsweringDrawer<YDrawerToYBitmap> drawer(&target);
    drawer.answers = answers;
    drawer.answers.colors[0] = 0xFFFFFFFFu;
    YFormattedText text;
    text.SetText(YString("<color value=#FF0000>a</color><alpha value=128>b"));
    // A colour without alpha bits is the style's colour 0 (white here).
    text.DrawInRect(drawer, YRect{0, 0, 19, 9}, 0, 0);

    YBitmap reference(20, 10);
    reference.Fill(0xFF000000u);
    YDrawerToYBitmap plain(&reference);
    auto mask = test::MakeSolidMask(5, 8);
    plain.AlphaMask(YRect{5, 0, 9, 7}, *mask, YPoint{0, 0}, 0x80FFFFFFu, 1);

    EXPECT_EQ(target.GetPixels()[2 + 3 * 20], 0xFFFF0000u);
    EXPECT_EQ(target.GetPixels()[7 + 3 * 20], reference.GetPixels()[7 + 3 * 20]);
    EXPECT_NE(target.GetPixels()[7 + 3 * 20], 0xFF000000u);
    EXPECT_EQ(target.GetPixels()[12 + 3 * 20], 0xFF000000u);
    EXPECT_EQ(target.GetPixels()[2 + 9 * 20], 0xFF000000u);
}

// <cred>, <cgreen> and <cblue> draw in the style's colours 2, 3 and 4; <l1> takes the font
// "large1"; a tag set opens its tags by its name and its closing tag closes them, and nothing of
// its definition shows (the help texts' and the overwrite question's mark-up).
TEST_F(YFormattedTextTest, StyleColourTagsLargeFontsAndTagSets)
{
    recorder.answers.colors[0] = 0xFFFFFFFFu;
    recorder.answers.colors[2] = 0xFFFF0000u;
    recorder.answers.colors[3] = 0xFF00FF00u;
    recorder.answers.colors[4] = 0xFF0000FFu;
    YFormattedText text;
    text.SetText(YString("<tagset name=\"name\"><l1><cred></tagset><name>A</name>b<cgreen>c</cgreen><cblue>d"));
    recorder.calls.clear();
    text.DrawInRect(recorder, YRect{0, 0, 99, 49}, 0, 0);
    ASSERT_EQ(recorder.calls.size(), 4u);
    // "A" in "large1" (9 wide) and red, then b, c and d in the normal font (5 wide).
    EXPECT_NE(recorder.calls[0].find("FFFF0000"), std::string::npos) << recorder.calls[0];
    EXPECT_NE(recorder.calls[1].find("FFFFFFFF"), std::string::npos) << recorder.calls[1];
    EXPECT_NE(recorder.calls[2].find("FF00FF00"), std::string::npos) << recorder.calls[2];
    EXPECT_NE(recorder.calls[3].find("FF0000FF"), std::string::npos) << recorder.calls[3];
    EXPECT_EQ(Width(text), 9 + 3 * 5);
}

} // namespace formatted_text_test
} // namespace corvale
