/*
 * Checks text search on two levels: a single term that reports where its pattern is found, and a
 * filter that combines terms into a yes or no. In a filter text "|" separates alternatives and "&"
 * separates the terms that must all be found within one alternative. SetText has to come before a
 * search, as it prepares the pattern or the list of alternatives that Find and Matches then use.
 */
#include "core/strings/YSearchFilter.h"

#include <gtest/gtest.h>

namespace corvale
{
namespace
{

YSearchTerm Term(const char16_t* text, bool caseSensitive)
{
    YSearchTerm term;
    term.SetText(YString(text), caseSensitive);
    return term;
}

TEST(YSearchTermTest, FindsFoldedPatternsAtTheirFirstPlace)
{
    struct Case
    {
        const char16_t* pattern;
        bool caseSensitive;
        const char16_t* text;
        int32_t start;
        int32_t expected;
    };
    // Without case sensitivity, accents are folded along with case; with it, both must agree. A
    // negative start counts as 0. An empty pattern is found at the start itself, up to and
    // including the end of the text, so start 3 in "abc" gives 3 and start 4 gives -1.
    const Case cases[] = {
        {u"Resume", false, u"My R\u00C9SUM\u00C9 here", 0, 3},
        {u"r\u00E9sum\u00E9", false, u"resume", 0, 0},
        {u"Resume", true, u"resume", 0, -1},
        {u"Resume", true, u"a Resume", 0, 2},
        {u"resume", true, u"a R\u00E9sum\u00E9", 0, -1},
        {u"", false, u"abc", 0, 0},
        {u"", false, u"abc", 2, 2},
        {u"", false, u"abc", 3, 3},
        {u"", false, u"abc", 4, -1},
        {u"ab", false, u"xxabxxab", 0, 2},
        {u"ab", false, u"xxabxxab", 3, 6},
        {u"ab", false, u"xxabxxab", 7, -1},
        {u"abc", false, u"ab", 0, -1},
        {u"ab", false, u"ab", -4, 0},
        // Characters outside 8 bits are compared by their low byte, as the pattern keeps them.
        {u"\u0431\u0430\u0441", false, u"\u041D\u043E\u0432\u044B\u0439 \u0431\u0430\u0441", 0, 6},
        // The unit after the window decides the shift, also when it repeats in the pattern.
        {u"aab", false, u"aaaab", 0, 2},
        {u"abab", false, u"abacababab", 0, 4},
    };
    for (const Case& c : cases)
    {
        // The patterns are UTF-16 and would not print readably in a narrow message, so the row
        // number identifies the case.
        SCOPED_TRACE(::testing::Message() << "case " << (&c - cases));
        EXPECT_EQ(Term(c.pattern, c.caseSensitive).Find(YString(c.text), c.start), c.expected);
    }
}

TEST(YSearchTermTest, LiteralViewsFoldLikeStoredTexts)
{
    const YSearchTerm term = Term(u"resume", false);
    EXPECT_EQ(term.Find(YString::Literal("The RESUME"), 0), 4);
    EXPECT_EQ(term.Find(YString::Literal("R\xC9SUM\xC9"), 0), 0);
}

TEST(YSearchTermTest, ShiftTableKeepsTheLastOccurrence)
{
    // The letter "a" stands at 0 and 3 in the pattern. In "xabcabca" the unit after the first
    // window is "a"; counting from its last place moves the window by 1 to the match at 1, while
    // counting from the first would move it by 4 and report 4.
    const YSearchTerm term = Term(u"abca", false);
    EXPECT_EQ(term.GetPattern().GetSize(), 4);
    // Searching must not skip a match that begins right after a repeated letter.
    EXPECT_EQ(term.Find(YString(u"xabcabca"), 0), 1);
    EXPECT_EQ(term.Find(YString(u"abcxabca"), 1), 4);
}

TEST(YSearchFilterTest, AlternativesAndTermsMatchAsTyped)
{
    struct Case
    {
        const char16_t* filter;
        const char16_t* text;
        bool matches;
    };
    // Blanks belong to the term, so " bass" needs a blank before the word. An empty term between
    // two "&" is met by any text, but an empty alternative between two "|" must not be, or "x||y"
    // would accept "z".
    const Case cases[] = {
        {u"bass|drum&loop", u"Bass Line", true},
        {u"bass|drum&loop", u"Drum Loop 2", true},
        {u"bass|drum&loop", u"drum fill", false},
        {u"", u"anything", true},
        {u"a&&b", u"ab", true},
        {u"a&&b", u"a", false},
        {u"x||y", u"y", true},
        {u"x||y", u"z", false},
        {u" bass", u"Bass", false},
        {u" bass", u"Deep Bass", true},
        {u"|", u"whatever", true},
        {u"caf\u00E9", u"CAFE", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "case " << (&c - cases));
        YSearchFilter filter;
        filter.SetText(YString(c.filter));
        EXPECT_EQ(filter.Matches(YString(c.text)), c.matches);
    }
}

TEST(YSearchFilterTest, SetTextReplacesAndClearEmpties)
{
    YSearchFilter filter;
    filter.SetText(YString(u"x||y"));
    // The empty middle part is dropped and does not count as an alternative.
    EXPECT_EQ(filter.GetAlternatives().Count(), 2);
    filter.SetText(YString(u"a&&b|c"));
    // Stops the test on a wrong count, because the next lines index both entries.
    ASSERT_EQ(filter.GetAlternatives().Count(), 2);
    // The empty term in "a&&b" is kept, unlike an empty alternative, hence 3 and not 2.
    EXPECT_EQ(filter.GetAlternatives()[0]->Count(), 3);
    EXPECT_EQ(filter.GetAlternatives()[1]->Count(), 1);
    EXPECT_FALSE(filter.Matches(YString(u"zzz")));
    filter.Clear();
    EXPECT_EQ(filter.GetAlternatives().Count(), 0);
    // With no alternatives left the filter accepts every text, including the one it has just
    // refused.
    EXPECT_TRUE(filter.Matches(YString(u"zzz")));
}

} // namespace
} // namespace corvale
