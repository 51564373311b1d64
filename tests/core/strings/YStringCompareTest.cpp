/*
 * Checks the accent table, the folding of single units through it, and the comparisons that build
 * on that folding: without case, without accents only, and in natural number order. In the
 * function suffixes W goes with a char16_t argument and A with a char argument, left operand
 * first. Many checks expect the exact difference of the two deciding units, not just its sign, so
 * a change of folding direction or return value shows up here.
 */
#include "core/strings/YAccentTable.h"
#include "core/strings/YString.h"

#include <gtest/gtest.h>

using namespace corvale;

TEST(YStringCompareTest, AccentTableHasItsRowsInOrder)
{
    ASSERT_EQ(kAccentFoldTableSize, 988);
    EXPECT_EQ(AccentFoldTable[0].code, 0x00C0);
    EXPECT_EQ(AccentFoldTable[0].base, 0x0041);
    EXPECT_EQ(AccentFoldTable[987].code, 0xFB4E);
    EXPECT_EQ(AccentFoldTable[987].base, 0x05E4);
    // Strictly rising codes also rule out duplicate rows.
    for (int32_t i = 1; i < kAccentFoldTableSize; ++i)
        ASSERT_LT(AccentFoldTable[i - 1].code, AccentFoldTable[i].code) << i;

    // Entries per block for a few blocks: Latin-1 Supplement, Greek Extended, Hiragana.
    auto countIn = [](int32_t first, int32_t last) {
        int32_t count = 0;
        for (const YAccentFoldEntry& entry : AccentFoldTable)
            count += entry.code >= first && entry.code <= last;
        return count;
    };
    EXPECT_EQ(countIn(0x0080, 0x00FF), 53);
    EXPECT_EQ(countIn(0x1F00, 0x1FFF), 209);
    EXPECT_EQ(countIn(0x3040, 0x309F), 27);
    // Hangul syllables have no rows, which matches 0xAC01 coming back unchanged in the next test.
    EXPECT_EQ(countIn(0xAC00, 0xD7A3), 0);
}

TEST(YStringCompareTest, RemoveAccentFoldsThroughTheTable)
{
    struct Case
    {
        char16_t unit;
        char16_t base;
    };
    // A unit without a row is returned as it is, like 0x00C6 or 0xFFFF. One with several marks
    // goes to its plain letter in one step: 0x01D5 gives 0x0055, the letter U.
    const Case cases[] = {
        {0x00E9, 0x0065}, {0x00C6, 0x00C6}, {0x00BF, 0x00BF}, {0x0041, 0x0041}, {0xFFFF, 0xFFFF},
        {0xFB4E, 0x05E4}, {0x00C0, 0x0041}, {0x00C7, 0x0043}, {0x01D5, 0x0055}, {0x0385, 0x00A8},
        {0x0386, 0x0391}, {0x0401, 0x0415}, {0x0419, 0x0418}, {0x1E9B, 0x017F}, {0x2260, 0x003D},
        {0x2204, 0x2203}, {0x304C, 0x304B}, {0x212B, 0x212B}, {0x0344, 0x0344}, {0xAC01, 0xAC01},
        {0x00D8, 0x00D8}, {0x0131, 0x0131},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RemoveAccent(c.unit), c.base) << std::hex << static_cast<int>(c.unit);
}

TEST(YStringCompareTest, NoCaseFoldsAccentsThenAsciiCase)
{
    EXPECT_EQ(CompareNoCase_WW(u"R\u00E9sum\u00E9", u"RESUME"), 0);
    EXPECT_EQ(CompareNoCase_WW(u"abc", u"abd"), -1);
    // The end of a text counts as unit 0, so the result is 0 - 'c' = -99, and 99 with the operands
    // exchanged.
    EXPECT_EQ(CompareNoCase_WW(u"ab", u"abc"), -99);
    EXPECT_EQ(CompareNoCase_WW(u"abc", u"ab"), 99);
    // Neither unit has an accent to remove and case folding covers ASCII letters only, so the raw
    // difference 0xC6 - 0xE6 = -32 remains.
    EXPECT_EQ(CompareNoCase_WW(u"\u00C6", u"\u00E6"), -32);
    EXPECT_EQ(CompareNoCase_WW(u"abcX", u"ABCY", 3), 0);
    // A length of 0 compares nothing and gives equality; it does not mean the whole text.
    EXPECT_EQ(CompareNoCase_WW(u"abcX", u"ABCY", 0), 0);
    // '[' (0x5B) and '_' (0x5F) lie between the capitals and the small letters. They sort before
    // letters because case is folded to lower: 'A' becomes 0x61. Folding to upper would reverse
    // both results.
    EXPECT_LT(CompareNoCase_WW(u"[", u"A"), 0);
    EXPECT_LT(CompareNoCase_WW(u"_", u"a"), 0);
    // Cyrillic capitals have no folding.
    EXPECT_NE(CompareNoCase_WW(u"\u0416", u"\u0436"), 0);

    // Bytes above 0x7F are read as Latin-1, so 0xE9 is the accented e.
    EXPECT_EQ(CompareNoCase_AA("\xE9", "E"), 0);
    EXPECT_EQ(CompareNoCase_AW("\xE9", u"\u00E9"), 0);
    EXPECT_EQ(CompareNoCase_WA(u"\u00C9TAT", "\xE9tat"), 0);
    EXPECT_EQ(CompareNoCase_AA("ab", "abc"), -99);
    EXPECT_EQ(CompareNoCase_AA(nullptr, ""), 0);
}

TEST(YStringCompareTest, NoAccentKeepsCase)
{
    EXPECT_EQ(CompareNoAccent_WW(u"\u00E9", u"e"), 0);
    EXPECT_EQ(CompareNoAccent_WW(u"E", u"e"), -32);
    EXPECT_EQ(CompareNoAccent_AW("\xC9", u"E"), 0);
    // Both accents go but case stays, leaving 'e' - 'E' = 32.
    EXPECT_EQ(CompareNoAccent_WA(u"\u00E9", "\xC9"), 32);
    EXPECT_EQ(CompareNoAccent_AA("abc", "abd", 2), 0);
}

TEST(YStringCompareTest, NaturalOrderComparesNumbersByValueAtWordStarts)
{
    struct Case
    {
        const char16_t* first;
        const char16_t* second;
        int32_t expected;
    };
    // Digits count as a number at the start of a word: "Track 9" is below "Track 10" because 9 <
    // 10. After a letter they compare unit by unit, so "Track10" against "Track9" gives '1' - '9'
    // = -8. Leading zeros do not count, and "10" against "10 a" gives 0 - 32, the end against the
    // blank.
    const Case cases[] = {
        {u"Track 9", u"Track 10", -1},
        {u"Track10", u"Track9", -8},
        {u"10", u"10 a", -32},
        {u"10a", u"10", 1},
        {u"007", u"7", 0},
        {u"2 b", u"2 a", 1},
        {u"a 2 x", u"A 2 X", 0},
        {u"", u"", 0},
        {u"a", u"", 'a'},
        {u"-1", u"1", -1},
        {u"Preset 2 Hall", u"preset 12 hall", -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(YString(c.first).ToU16String().size());
        EXPECT_EQ(CompareNatural_WW(c.first, c.second), c.expected);
        EXPECT_EQ(CompareNatural(YString(c.first), YString(c.second)), c.expected);
    }
    EXPECT_EQ(CompareNatural_AA("Track 9", "Track 10"), -1);
    EXPECT_EQ(CompareNatural_AW("Track10", u"Track9"), -8);
    EXPECT_EQ(CompareNatural_WA(u"\u00C9t\u00E9 2", "ete 10"), -1);
    EXPECT_EQ(CompareNatural(YString::Literal("x 5"), YString(u"x 5")), 0);
    EXPECT_EQ(CompareNatural_WW(u"ab1", u"ab2", 2), 0);
}

TEST(YStringCompareTest, StringRunsCompareFromIndexes)
{
    const YString haystack(u"xxABC");
    EXPECT_EQ(haystack.CompareNoCase(2, YString(u"abc"), 0, 3), 0);
    EXPECT_EQ(haystack.CompareNoCase(2, YString::Literal("abd"), 0, 3), 'c' - 'd');
    // The count of 10 reaches past both texts. The haystack ends after "ABC", so its end, 0, meets
    // the 'd'.
    EXPECT_EQ(haystack.CompareNoCase(2, YString(u"abcd"), 0, 10), -'d');
    EXPECT_EQ(haystack.CompareNoCase(0, YString(u"zz"), 0, 0), 0);
    EXPECT_EQ(haystack.CompareNoAccent(2, YString(u"\u00C1BC"), 0, 3), 0);
    EXPECT_EQ(haystack.CompareNoAccent(2, YString(u"abc"), 0, 3), 'A' - 'a');
    EXPECT_EQ(YString::Literal("\xE9t\xE9").CompareNoCase(1, YString(u"T\u00C9"), 0, 5), 0);

    EXPECT_EQ(CompareNoCase(YString(u"Name"), YString::Literal("NAME")), 0);
    EXPECT_EQ(CompareNoCase(YString(u"ab"), YString(u"abc")), -'c');
    EXPECT_EQ(CompareNoAccent(YShortString(u"\u00E9"), "e"), 0);
}

TEST(YStringCompareTest, RemoveAccentsFoldsEveryUnit)
{
    YString text(u"R\u00E9sum\u00E9 \u00C6 \u01D5");
    text.RemoveAccents();
    EXPECT_EQ(text, u"Resume \u00C6 U");

    YString view = YString::Literal("abc");
    view.RemoveAccents();
    EXPECT_EQ(view, "abc");

    // At 81 units the text lives in a shared block, so folding the copy must first give it a block
    // of its own; otherwise shared would lose its accent too.
    YString shared(u"\u00E9" + std::u16string(80, u'x'));
    YString copy(shared);
    copy.RemoveAccents();
    EXPECT_EQ(copy.GetAt(0), u'e');
    EXPECT_EQ(shared.GetAt(0), u'\u00E9');
}
