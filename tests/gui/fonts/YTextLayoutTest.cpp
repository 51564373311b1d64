#include "gui/YFakeFontFace.h"
#include "gui/fonts/YTextLayout.h"

#include <gtest/gtest.h>

#include <cstdint>

#include <string>
#include <vector>

namespace corvale
{
namespace
{

struct PlacedGlyph
{
    int32_t x;
    int32_t y;
    bool operator==(const PlacedGlyph&) const = default;
};

// Lays the text out and answers the top-left corner of every glyph mask handed out.
std::vector<PlacedGlyph> Place(YFont& font, const char* text, YRect rect, int32_t flags)
{
    const YString string(text);
    YTextSource source(string, &font);
    YTextLayout layout;
    layout.Start(rect, source, flags);
    std::vector<PlacedGlyph> placed;
    YTextGlyph glyph;
    while (layout.NextGlyph(glyph))
        if (glyph.mask != nullptr)
            placed.push_back({glyph.glyphX, glyph.glyphY});
    return placed;
}

TEST(YTextLayoutTest, WrapsAtBlanksAndCutsLongWords)
{
    // Every character and blank is 5 pixels wide, lines are 10 pixels high, glyphs 8 high.
    auto font = test::MakeFakeFont(8, 2, 5, 5);
    struct Case
    {
        const char* text;
        int32_t width;
        std::vector<PlacedGlyph> expected;
    };
    const Case cases[] = {
        // The blank is consumed by the first line but neither drawn nor counted.
        {"ab cd", 20, {{0, 0}, {5, 0}, {0, 10}, {5, 10}}},
        // A word wider than the rectangle is cut at the character that overflows.
        {"abcdef", 12, {{0, 0}, {5, 0}, {0, 10}, {5, 10}, {0, 20}, {5, 20}}},
        // Two newlines make an empty line; a trailing newline makes none.
        {"a\n\nb\n", 50, {{0, 0}, {0, 20}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Place(*font, c.text, YRect{0, 0, c.width - 1, 99}, 0), c.expected);
    }
    const YString text("a\n\nb\n");
    YTextSource source(text, font.get());
    YTextLayout layout;
    layout.Start(YRect{0, 0, 49, 99}, source, 0);
    EXPECT_EQ(layout.GetLineCount(), 3);
    EXPECT_EQ(layout.GetTotalHeight(), 30);
}

TEST(YTextLayoutTest, AlignsLinesAndTheBlock)
{
    auto font = test::MakeFakeFont(8, 2, 5, 5);
    struct Case
    {
        int32_t flags;
        YRect rect;
        PlacedGlyph first;
    };
    const Case cases[] = {
        {kTextCentre, {0, 0, 14, 99}, {3, 0}}, // 5 spare: (5 + 1) / 2
        {kTextRight, {0, 0, 14, 99}, {5, 0}},
        {kTextCentreVertically, {0, 0, 14, 14}, {0, 2}}, // 5 spare rows: 2 down
        {kTextBottom, {0, 0, 14, 14}, {0, 5}},
        {kTextBottom | kTextCentreVertically, {0, 0, 14, 14}, {0, 2}},
        // Text higher than the rectangle starts at the top.
        {kTextBottom, {0, 0, 14, 5}, {0, 0}},
        {kTextCentre, {0, 0, 4, 99}, {0, 0}}, // "ab" wraps: each line 5 wide in 5
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.flags);
        const auto placed = Place(*font, "ab", c.rect, c.flags);
        ASSERT_FALSE(placed.empty());
        EXPECT_EQ(placed[0], c.first);
    }
    // A single line wider than the rectangle overflows on both sides when centred.
    EXPECT_EQ(Place(*font, "abc", YRect{0, 0, 4, 9}, kTextCentre | kTextSingleLine)[0], (PlacedGlyph{-5, 0}));
}

// Rectangles at the int32 limits follow the same rules as small ones, without wrapping around.
TEST(YTextLayoutTest, RectanglesAtTheInt32LimitsAlignWithoutOverflow)
{
    constexpr int32_t kMax = INT32_MAX;
    constexpr int32_t kMin = INT32_MIN;
    auto font = test::MakeFakeFont(8, 2, 5, 5);
    struct Case
    {
        const char* name;
        YRect rect;
        int32_t flags;
        std::vector<PlacedGlyph> expected;
    };
    const Case cases[] = {
        // 2^32 - 10 spare columns and rows: centred on 0.
        {"whole range centred", {kMin, kMin, kMax, kMax}, kTextCentre | kTextCentreVertically, {{-5, -5}, {0, -5}}},
        {"whole range at the bottom right", {kMin, kMin, kMax, kMax}, kTextRight | kTextBottom | kTextSingleLine,
         {{kMax - 9, kMax - 9}, {kMax - 4, kMax - 9}}},
        {"last columns", {kMax - 9, 0, kMax, 99}, kTextRight, {{kMax - 9, 0}, {kMax - 4, 0}}},
        {"first columns", {kMin, 0, kMin + 9, 99}, 0, {{kMin, 0}, {kMin + 5, 0}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Place(*font, "ab", c.rect, c.flags), c.expected);
    }
    const YString text("ab cd");
    YTextSource source(text, font.get());
    int32_t used = -1;
    EXPECT_EQ(YFont::GetWrappedTextSize(source, kMin, &used, 0), 0);
    EXPECT_EQ(used, 0);
    EXPECT_EQ(YFont::GetWrappedTextSize(source, kMax, &used, 0), 10);
    EXPECT_EQ(used, 25);
}

TEST(YTextLayoutTest, JustifiesInnerLinesOnly)
{
    auto font = test::MakeFakeFont(8, 2, 5, 5);
    // "aaaa bbbb " consumes 10 items 45 pixels wide in 54: one extra pixel after every item.
    const auto placed = Place(*font, "aaaa bbbb cc", YRect{0, 0, 53, 99}, kTextJustify);
    ASSERT_EQ(placed.size(), 10u);
    const std::vector<int32_t> firstLine = {0, 6, 12, 18, 30, 36, 42, 48};
    for (size_t i = 0; i < firstLine.size(); ++i)
        EXPECT_EQ(placed[i].x, firstLine[i]) << i;
    // The last line is not stretched.
    EXPECT_EQ(placed[8], (PlacedGlyph{0, 10}));
    EXPECT_EQ(placed[9], (PlacedGlyph{5, 10}));

    // Spare pixels that do not divide evenly go to the blanks, the last taking the rest.
    auto narrow = test::MakeFakeFont(8, 2, 5, 5);
    const auto spread = Place(*narrow, "a b c d", YRect{0, 0, 29, 99}, kTextJustify);
    // Line 1 "a b c " (6 items, 25 wide in 30): extra 1, remainder 0.
    ASSERT_GE(spread.size(), 3u);
    EXPECT_EQ(spread[1].x, 12);
}

TEST(YTextLayoutTest, SingleLineStopsAtTheNewlineAndDropsATrailingBlank)
{
    auto font = test::MakeFakeFont(8, 2, 5, 5);
    EXPECT_EQ(Place(*font, "ab\ncd", YRect{0, 0, 99, 99}, kTextSingleLine).size(), 2u);
    const YString text("ab ");
    YTextSource source(text, font.get());
    YTextLayout layout;
    layout.Start(YRect{0, 0, 99, 99}, source, kTextSingleLine);
    int32_t items = 0;
    YTextGlyph glyph;
    while (layout.NextGlyph(glyph))
        ++items;
    EXPECT_EQ(items, 2);
}

TEST(YTextLayoutTest, UpperCaseFontsMeasureLowerCaseAsCapitals)
{
    auto font = test::MakeFakeFont(8, 2, 5, 3);
    EXPECT_EQ(font->GetTextWidth(YString("ii")), 2); // 'i' is one pixel wide, 'I' five
    font->upperCase = true;
    EXPECT_EQ(font->GetTextWidth(YString("ii")), 10);
    int32_t width = 0;
    int32_t height = 0;
    font->GetTextExtent(YString("ii"), width, height);
    EXPECT_EQ(width, 10);
    EXPECT_EQ(height, 10);
}

TEST(YTextLayoutTest, WidthForHeightSearchesBetweenWordAndLine)
{
    auto font = test::MakeFakeFont(8, 2, 5, 5);
    const YString text("aa bb cc");
    YTextSource source(text, font.get());
    EXPECT_EQ(YTextLayout::GetLongestWordWidth(source), 10);
    EXPECT_EQ(YTextLayout::GetWidthForHeight(source, 10, 0), 40);
    EXPECT_EQ(YTextLayout::GetWidthForHeight(source, 5, 0), 40);
    EXPECT_LE(YTextLayout::GetWidthForHeight(source, 30, 0), 11);
    EXPECT_EQ(YTextLayout::GetMinimumWidth(source, kTextSingleLine), 40);
    int32_t used = 0;
    EXPECT_EQ(YFont::GetWrappedTextSize(source, 25, &used, 0), 20);
    EXPECT_EQ(used, 25);
}

TEST(YTextLayoutTest, LineMeasuresOfPlainText)
{
    auto font = test::MakeFakeFont(8, 2, 5, 5);
    int32_t used = 0;
    EXPECT_EQ(font->GetFittingLength(YString("ab cd"), 20, used), 3);
    EXPECT_EQ(used, 10);
    EXPECT_EQ(font->GetFittingLength(YString("abcd"), 10, used), 2);
    EXPECT_EQ(used, 10);
    EXPECT_EQ(font->GetFittingLength(YString("ab\ncd"), 100, used), 3);
    EXPECT_EQ(used, 10);
    int32_t start = 0;
    EXPECT_EQ(font->GetCharIndexAtX(YString("abc"), 7, start), 1);
    EXPECT_EQ(start, 5);
    EXPECT_EQ(font->GetCharIndexAtX(YString("abc"), 99, start), 3);
    EXPECT_EQ(start, 15);
}

TEST(YTextLayoutTest, RenderTextTurnsTheTextByAQuarter)
{
    auto font = test::MakeFakeFont(10, 2, 5, 3);
    YAlphaMask turned;
    // A blank then "a": 8 x 12 upright, the "a" in columns 3 to 7.
    font->RenderText(YString(" a"), turned, true);
    ASSERT_EQ(turned.GetWidth(), 12);
    ASSERT_EQ(turned.GetHeight(), 8);
    // Counter-clockwise the first character (the blank) is at the bottom.
    EXPECT_EQ(turned.GetCoverage()[2 * 12 + 0], 255);
    EXPECT_EQ(turned.GetCoverage()[6 * 12 + 0], 0);
    font->RenderText(YString(" a"), turned, false);
    EXPECT_EQ(turned.GetCoverage()[1 * 12 + 11], 0);
    EXPECT_EQ(turned.GetCoverage()[6 * 12 + 11], 255);

    // Metrics no text can have (a damaged font) render nothing instead of allocating without bound.
    auto huge = test::MakeFakeFont(20000, 2, 100000, 3);
    huge->RenderText(YString("abcdefghijklmnopqrst"), turned, true);
    EXPECT_TRUE(turned.IsEmpty());
}

} // namespace
} // namespace corvale
