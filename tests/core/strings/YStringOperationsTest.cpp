/*
 * Checks the editing and searching operations of YString by comparing the full result, and often
 * the returned count or index, with hand-written expectations. The larger tests walk a table and
 * build a fresh string for each row, so one row cannot influence the next. Cleaning, filtering and
 * replacing change the string in place, whereas splitting appends to a YStringArray that the
 * caller passes in, which is then turned into standard strings for comparison. Some checks look at
 * storage instead of text: an edit has to leave literals and other holders of a shared block as
 * they were.
 */
#include "core/strings/YString.h"
#include "core/strings/YStringArray.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace corvale;

namespace
{

// Converts the array to standard strings so that one comparison covers the number, order and text
// of the pieces, empty ones included.
std::vector<std::u16string> Pieces(const YStringArray& array)
{
    std::vector<std::u16string> result;
    for (const YString& text : array)
        result.push_back(text.ToU16String());
    return result;
}

} // namespace

TEST(YStringOperationsTest, FindNoCaseForwardAndBackward)
{
    const YString text(u"abcB");
    // The second argument is the index where the search begins: from 0 the b at 1 is found, from 2
    // the B at 3. A start beyond the four units gives -1.
    EXPECT_EQ(text.FindNoCase(u"B", 0), 1);
    EXPECT_EQ(text.FindNoCase(u"B", 2), 3);
    EXPECT_EQ(text.FindNoCase(u"B", 5), -1);
    EXPECT_EQ(text.FindNoCase(u"cb", 0), 2);
    EXPECT_EQ(text.FindNoCase(u"abcbx", 0), -1);
    // Accented letters are not folded, so the two cases of the same letter count as different.
    EXPECT_EQ(YString(u"\u00E9").FindNoCase(u"\u00C9", 0), -1);
    EXPECT_EQ(YString::Literal("Hello World").FindNoCase(YString::Literal("WORLD"), 0), 6);

    const YString repeated(u"abXab");
    // A start far beyond the end is accepted and searches the whole text.
    EXPECT_EQ(repeated.ReverseFindNoCase(u"ab", 2147483647), 3);
    // The start limits where a match may begin, not where it ends: with 2, the match at 3 is out
    // of reach and the one at 0 is found.
    EXPECT_EQ(repeated.ReverseFindNoCase(u"AB", 2), 0);
    EXPECT_EQ(repeated.ReverseFindNoCase(u"x", 1), -1);
    EXPECT_EQ(repeated.ReverseFindNoCase(u"abXabX", 2147483647), -1);
    EXPECT_EQ(YString::Literal("a.b.c").ReverseFindNoCase(u".", 2147483647), 3);
}

TEST(YStringOperationsTest, CaseAndCleaning)
{
    struct Case
    {
        const char16_t* input;
        // A pointer to member lets one loop run every operation that takes no argument and returns
        // nothing.
        void (YString::*operation)();
        const char16_t* expected;
    };
    // The case edits leave accented letters as they are. RemoveWhitespace also drops the control
    // unit U+0001, while RemoveControlCharacters keeps tab, newline and U+007F but drops the
    // carriage return.
    const Case cases[] = {
        {u"MiXeD \u00C9", &YString::MakeLower, u"mixed \u00C9"},
        {u"MiXeD 2.5 ms \u00E9\u00FF{}", &YString::MakeUpper, u"MIXED 2.5 MS \u00E9\u00FF{}"},
        {u"\t  x ", &YString::TrimLeft, u"x "},
        {u"\t  x ", &YString::TrimRight, u"\t  x"},
        {u"   ", &YString::TrimLeft, u""},
        {u"   ", &YString::TrimRight, u""},
        {u" a\tb\nc\u0001 ", &YString::RemoveWhitespace, u"abc"},
        {u"a\tb\r\nc\u0001\u001F\u007F", &YString::RemoveControlCharacters, u"a\tb\nc\u007F"},
        {u"Lo-Cut 2 (dB)", &YString::KeepAlphanumeric, u"LoCut2dB"},
        {u"\u00DCn\u00EFcode", &YString::KeepAlphanumeric, u"ncode"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(YString(c.input).GetLength());
        YString text(c.input);
        (text.*c.operation)();
        EXPECT_EQ(text, c.expected);
    }

    // Edits never reach other holders of a shared block or the literal of a view.
    const YString original(std::u16string(70, u'A'));
    // With 70 units the text is too long for inline storage, so this copy shares the block of the
    // original until the first edit.
    YString copy(original);
    copy.MakeLower();
    EXPECT_EQ(copy, std::u16string(70, u'a'));
    EXPECT_EQ(original, std::u16string(70, u'A'));
    static const char literal[] = "  Trim";
    YString view = YString::Literal(literal);
    view.TrimLeft();
    view.MakeLower();
    EXPECT_EQ(view, "trim");
    EXPECT_STREQ(literal, "  Trim");
    YString upperView = YString::Literal(literal);
    upperView.MakeUpper();
    EXPECT_EQ(upperView, "  TRIM");
    EXPECT_STREQ(literal, "  Trim");
    YString upperCopy(original);
    upperCopy.MakeLower();
    upperCopy.MakeUpper();
    EXPECT_EQ(upperCopy, original);
    // Both edited copies have moved to blocks of their own, which leaves the original as the only
    // holder.
    EXPECT_EQ(original.GetBlockCount(), 1);
}

TEST(YStringOperationsTest, CharacterFilters)
{
    YString integer(u"-12.5e3");
    // Units that the filter rejects are removed and the rest close up: the point and the e go, the
    // minus and the digits stay.
    integer.Filter(kIntegerFilter);
    EXPECT_EQ(integer, "-1253");
    YString decimal(u"1,5 dB");
    decimal.Filter(kFloatFilter);
    // The comma passes the float filter just as the point does.
    EXPECT_EQ(decimal, "1,5");
    YString any(u"a b\u00E9");
    any.Filter(kAnyCharacterFilter);
    EXPECT_EQ(any, u"a b\u00E9");

    EXPECT_FALSE(kAlphanumericFilter.Accept(u'\u00E9'));
    EXPECT_FALSE(kAlphanumericFilter.Accept(u'_'));
    EXPECT_FALSE(kAlphanumericFilter.Accept(u' '));
    EXPECT_TRUE(kAlphanumericFilter.Accept(u'z'));
    EXPECT_TRUE(kFloatFilter.Accept(u'.'));
    EXPECT_FALSE(kIntegerFilter.Accept(u'+'));

    const YCharacterFilter* filters[] = {&kAnyCharacterFilter, &kAlphanumericFilter, &kIntegerFilter, &kFloatFilter};
    // Runs parallel to the filter list: groups[i] belongs to filters[i], so a new filter needs its
    // value at the same position and a higher loop bound.
    const uint8_t groups[] = {23, 3, 2, 6};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(filters[i]->GetKeyGroups(), groups[i]);
}

TEST(YStringOperationsTest, ReplaceCharAndReplaceAll)
{
    YString empty = YString::Literal("");
    EXPECT_EQ(empty.ReplaceChar(u'a', u'b'), 0);
    // An edit that finds nothing leaves a literal view a view instead of making an owned copy.
    EXPECT_EQ(empty.GetMode(), 0);

    YString path(u"a\\b\\c");
    EXPECT_EQ(path.ReplaceChar(u'\\', u'/'), 2);
    EXPECT_EQ(path, u"a/b/c");
    YShortString key(u"x.y.z");
    EXPECT_EQ(key.ReplaceChar(u'.', u'_'), 2);
    EXPECT_EQ(key, u"x_y_z");

    YString text(u"banAna");
    // Matching ignores case, so the A counts too and the total is 3. Inserted text is not searched
    // again, otherwise each new a would be replaced in turn.
    EXPECT_EQ(text.ReplaceAll(u'a', u"aa"), 3);
    EXPECT_EQ(text, u"baanaanaa");
    YString lines(u"a b c");
    EXPECT_EQ(lines.ReplaceAll(u' ', YString::Literal("\r\n")), 2);
    EXPECT_EQ(lines, u"a\r\nb\r\nc");
    YString none(u"xyz");
    EXPECT_EQ(none.ReplaceAll(u'q', u"Q"), 0);
    EXPECT_EQ(none, u"xyz");
    YString removed(u"a-b-c");
    EXPECT_EQ(removed.ReplaceAll(u'-', u""), 2);
    EXPECT_EQ(removed, u"abc");

    // Each listed character in turn, all occurrences, with the total count.
    YString words(u"a b/c d");
    // Two spaces and one slash make the total of 3.
    EXPECT_EQ(words.ReplaceAnyOf(YString(u" /"), YTextRef::FromBytes("\n")), 3);
    EXPECT_EQ(words, u"a\nb\nc\nd");
    YString unchanged(u"abc");
    EXPECT_EQ(unchanged.ReplaceAnyOf(YString(), YTextRef::FromBytes("-")), 0);
    EXPECT_EQ(unchanged, u"abc");
    // The list may be the string itself.
    YString self(u"xyx");
    // The list must keep its original units while the string shrinks. The first x removes two
    // units, y removes one and the second x finds nothing, which gives 3.
    EXPECT_EQ(self.ReplaceAnyOf(self, YTextRef::FromBytes("")), 3);
    EXPECT_EQ(self, u"");
}

TEST(YStringOperationsTest, SplitRules)
{
    struct Case
    {
        const char16_t* text;
        std::vector<std::u16string> pieces;
    };
    // A separator ends a piece instead of standing between two, so nothing follows a final one:
    // "a;" gives one piece, "a;;" gives "a" and an empty one, and an empty text gives none.
    const Case cases[] = {
        {u"a;;b", {u"a", u"", u"b"}}, {u"a;", {u"a"}},     {u"a;;", {u"a", u""}}, {u";a", {u"", u"a"}},
        {u";", {u""}},                {u"", {}},            {u"abc", {u"abc"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(YString(c.text).GetLength());
        YStringArray pieces;
        YString(c.text).Split(u';', pieces);
        EXPECT_EQ(Pieces(pieces), c.pieces);
    }

    // Pieces are appended; a whole long text stays shared.
    YStringArray pieces;
    pieces.Add(YString(u"first"));
    const YString longText(std::u16string(90, u'x'));
    longText.Split(u';', pieces);
    ASSERT_EQ(pieces.Count(), 2);
    // Equal addresses prove that the piece holds the same block, not an equal copy.
    EXPECT_EQ(pieces[1].GetUnits(), longText.GetUnits());

    YStringArray words;
    YString(u"Low  Cut\tx").SplitAtWhitespace(words);
    // Each whitespace unit separates on its own, so two spaces in a row leave an empty piece
    // between the words.
    EXPECT_EQ(Pieces(words), (std::vector<std::u16string>{u"Low", u"", u"Cut", u"x"}));
}

TEST(YStringOperationsTest, AbbreviateShortensWordsEvenly)
{
    struct Case
    {
        const char16_t* text;
        int32_t maxLength;
        const char16_t* expected;
    };
    // A text that fits is returned unchanged. Otherwise the words are capitalized and joined, and
    // if that is still too long, each is cut to an equal share: three words in 8 units get 8 / 3 =
    // 2 each, so "EaReLe" uses only 6. With more words than units, the first words give one letter
    // each.
    const Case cases[] = {
        {u"Dry Wet Mix", 6, u"DrWeMi"},
        {u"low cut", 5, u"LoCu"},
        {u"Frequency", 4, u"Freq"},
        {u"a b c d e f", 3, u"ABC"},
        {u"short", 10, u"short"},
        {u"early reflections", 16, u"EarlyReflections"},
        {u"Pre Delay Time", 8, u"PrDeTi"},
        {u"Room  Size", 8, u"RoomSize"},
        {u"abc", 0, u""},
        {u"Dry Wet Mix", 9, u"DryWetMix"},
        {u"Early Reflections Level", 8, u"EaReLe"},
        {u"Master Bypass", 6, u"MasByp"},
        {u"Master Bypass", 3, u"MB"},
        // A separator that does not follow a word is an empty word: it takes no room.
        {u"  dry\t wet level", 8, u"DrWeLe"},
        {u"a b c", 2, u"AB"},
        {u"   ", 1, u""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(YString(c.text).GetLength());
        EXPECT_EQ(YString(c.text).Abbreviate(c.maxLength), c.expected);
    }
}

TEST(YStringOperations, DeleteThroughSemicolonDropsTheFirstField)
{
    struct Case
    {
        const char* input;
        const char* expected;
        // Expected return value. It is true when nothing follows the semicolon and also when there
        // is no semicolon, in which case the text stays whole.
        bool empty;
    };
    const Case cases[] = {
        {"0.5;30", "30", false}, {"0.5;", "", true}, {";x;y", "x;y", false},
        {"no field", "no field", true}, {"", "", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.input);
        YString text(c.input);
        EXPECT_EQ(text.DeleteThroughSemicolon(), c.empty);
        EXPECT_EQ(text, c.expected);
    }
}

TEST(YStringOperations, CapitalizeWritesNamesWithOneCapital)
{
    struct Case
    {
        const char* input;
        const char* expected;
    };
    // Outer whitespace is dropped before the first unit is picked, so a blank text becomes empty.
    // A first unit without case, as in "-ROOM", still takes the first place, and no letter is
    // raised.
    const Case cases[] = {
        {"HALL", "Hall"}, {"hall", "Hall"}, {"Hall", "Hall"}, {"  big Hall \t", "Big Hall"}, {"hALL ROOM", "Hall room"},
        {"a1B", "A1b"},   {"x", "X"},       {"   ", ""},      {"-ROOM", "-room"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(YString::Capitalize(YString(c.input)), YString(c.expected)) << c.input;
}
