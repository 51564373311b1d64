/*
 * Checks the string array: growth, removal, joining, insertion, stable sorting and match scoring.
 * Make builds an array from UTF-16 literals and Texts turns one back into standard strings, so
 * whole arrays can be compared exactly. Strings too long for inline storage share a counted block,
 * and several checks read that count to see whether an operation copied, moved or released a
 * string.
 */
#include "core/YException.h"
#include "core/strings/YStringArray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace corvale;

namespace
{

// Adds one by one from an empty array, so the capacity follows the doubling rule: two texts give
// 2, five give 8. Later checks rely on this.
YStringArray Make(std::initializer_list<const char16_t*> texts)
{
    YStringArray array;
    for (const char16_t* text : texts)
        array.Add(YString(text));
    return array;
}

std::vector<std::u16string> Texts(const YStringArray& array)
{
    std::vector<std::u16string> result;
    for (const YString& text : array)
        result.push_back(text.ToU16String());
    return result;
}

} // namespace

TEST(YStringArrayTest, AddDoublesCapacityAndCopiesByTheCopyRule)
{
    YStringArray array;
    // The capacity after each of the first five adds: it doubles when the array is full, so the
    // third add goes from 2 to 4 and the fourth needs no growth.
    const int32_t expected[] = {1, 2, 4, 4, 8};
    for (int32_t i = 0; i < 5; ++i)
    {
        array.Add(YString::Literal("x"));
        EXPECT_EQ(array.Capacity(), expected[i]);
    }
    static const char literal[] = "view";
    array.Add(YString::Literal(literal));
    // The same address comes back, so a literal view is stored as a view and its characters are
    // not copied.
    EXPECT_EQ(array[5].GetLiteral(), literal);
    const YString longText(std::u16string(80, u'z'));
    array.Add(longText);
    // The copy in the array points to the same units, and the count of 2 stands for longText and
    // array[6].
    EXPECT_EQ(array[6].GetUnits(), longText.GetUnits());
    EXPECT_EQ(longText.GetBlockCount(), 2);

    // Growing moves the strings bytewise: the shared block keeps its count.
    for (int32_t i = 0; i < 40; ++i)
        array.Add(YString(u"inline text"));
    EXPECT_EQ(longText.GetBlockCount(), 2);
    EXPECT_EQ(array[6], longText);

    const YStringArray copy(array);
    // The array holds 5 + 1 + 1 + 40 = 47 strings, for which doubling gives 64.
    EXPECT_EQ(copy.Capacity(), 64);
    EXPECT_EQ(longText.GetBlockCount(), 3);
    const YStringArray small(Make({u"a", u"b"}));
    const YStringArray smallCopy(small);
    EXPECT_EQ(smallCopy.Capacity(), 2);
    // The braces matter: with parentheses this line would declare a function instead of an array.
    const YStringArray emptyCopy{YStringArray()};
    EXPECT_EQ(emptyCopy.Capacity(), 0);
}

TEST(YStringArrayTest, RemoveAtChecksIndexKeepsAndShrinks)
{
    YStringArray array = Make({u"a", u"b", u"c", u"d", u"e"});
    try
    {
        // Index 5 equals the count and is the first one out of range.
        array.RemoveAt(5);
        FAIL() << "no exception";
    }
    catch (const YException& error)
    {
        EXPECT_EQ(error.GetMessage(), "Index out of range.");
    }
    EXPECT_THROW(array.RemoveAt(-1), YException);
    EXPECT_EQ(array.Count(), 5);

    // With the last argument true the capacity follows the count down: four strings are left, and
    // 8 becomes 4.
    array.RemoveAt(1, false, true);
    EXPECT_EQ(Texts(array), (std::vector<std::u16string>{u"a", u"c", u"d", u"e"}));
    EXPECT_EQ(array.Capacity(), 4);

    // With keep the caller has taken the string over: its block is not released.
    YStringArray owned;
    owned.Add(YString(std::u16string(100, u'k')));
    YString taken;
    static_assert(sizeof(taken) == sizeof(YString));
    // After the byte copy two objects refer to one block that was counted once. RemoveAt must then
    // drop its element without releasing it, or the block would be freed while taken still uses
    // it. taken was empty, so overwriting its bytes loses nothing.
    std::memcpy(static_cast<void*>(&taken), static_cast<const void*>(&owned[0]), sizeof(YString));
    owned.RemoveAt(0, true, true);
    EXPECT_EQ(owned.Capacity(), 0);
    EXPECT_EQ(taken.GetBlockCount(), 1);
    EXPECT_EQ(taken, std::u16string(100, u'k'));

    while (array.Count() > 0)
        array.RemoveAt(array.Count() - 1, false, true);
    EXPECT_EQ(array.Capacity(), 0);
    EXPECT_EQ(array.Data(), nullptr);
}

TEST(YStringArrayTest, JoinKeepsEveryUnit)
{
    EXPECT_EQ(Make({u"a", u"b", u"c"}).Join(u", "), u"a, b, c");
    EXPECT_EQ(Make({u"only"}).Join(u", "), u"only");
    EXPECT_EQ(YStringArray().Join(u", "), u"");
    EXPECT_EQ(Make({u"Low", u"Cut"}).Concatenate(), u"LowCut");

    const char16_t withZero[] = {u'a', 0, u'b'};
    YStringArray zeros;
    // The explicit length of 3 carries the text past the zero in the middle, where a
    // null-terminated constructor would stop.
    zeros.Add(YString(std::u16string_view(withZero, 3)));
    zeros.Add(YString::Literal("\xE9"));
    EXPECT_EQ(zeros.Join(u"/").ToU16String(), std::u16string(u"a\0b/\u00E9", 5));

    YStringArray many;
    std::u16string expected;
    for (int32_t i = 0; i < 100; ++i)
    {
        const YString word = YString::FromInteger(i, 10, 3, u'0');
        many.Add(word);
        if (i > 0)
            expected += u";";
        expected += word.ToU16String();
    }
    EXPECT_EQ(many.Join(u";").ToU16String(), expected);
}

TEST(YStringArrayTest, InsertAtAndInsertSorted)
{
    YStringArray array = Make({u"a", u"c"});
    EXPECT_EQ(array.InsertAt(1, YString(u"b")), 1);
    // Positions outside the array are clamped: -5 becomes 0, and 99 becomes the count, 4 at that
    // point.
    EXPECT_EQ(array.InsertAt(-5, YString(u"0")), 0);
    EXPECT_EQ(array.InsertAt(99, YString(u"z")), 4);
    EXPECT_EQ(Texts(array), (std::vector<std::u16string>{u"0", u"a", u"b", u"c", u"z"}));

    YStringArray sorted = Make({u"Alpha", u"Beta", u"Gamma"});
    EXPECT_EQ(sorted.InsertSorted(YString(u"beta")), 1);
    EXPECT_EQ(sorted[1], u"beta");
    EXPECT_EQ(sorted.InsertSorted(YString(u"zeta")), 4);

    // Beyond seven entries the position is found by binary search.
    YStringArray large;
    // Every second letter from a to y, 13 strings, which puts "e" at index 2.
    for (char16_t c = u'a'; c <= u'z'; c += 2)
        large.Add(YString(std::u16string(1, c)));
    // The search stops at the equal "e" and inserts before it.
    EXPECT_EQ(large.InsertSorted(YString(u"\u00C9")), 2);
    EXPECT_EQ(large[2], u"\u00C9");
    EXPECT_EQ(large[3], u"e");
    const int32_t last = large.InsertSorted(YString(u"zz"));
    EXPECT_EQ(last, large.Count() - 1);
}

TEST(YStringArrayTest, SortIsStable)
{
    YStringArray array = Make({u"b", u"A", u"a", u"B"});
    array.SortNoCase();
    EXPECT_EQ(Texts(array), (std::vector<std::u16string>{u"A", u"a", u"b", u"B"}));

    // Swapped operands sort downwards, and case counts in this comparison. Small letters have
    // higher codes than capitals, so the result is b, a, B, A.
    array.Sort([](const YString& left, const YString& right) { return CompareNoAccent(right, left); });
    EXPECT_EQ(Texts(array), (std::vector<std::u16string>{u"b", u"a", u"B", u"A"}));

    // 2000 strings of 128 bytes need a scratch area on the heap.
    YStringArray large;
    std::vector<std::pair<std::u16string, int>> reference;
    for (int i = 0; i < 2000; ++i)
    {
        // The keys repeat every 97 strings, which gives many ties, and each third string gets 70
        // more units so that long and short strings are mixed. The number after "#" is the
        // original index; the comparer cuts it off, so it shows whether equal keys kept their
        // order.
        std::u16string text = YString::FromInteger((i * 7919) % 97).ToU16String();
        if (i % 3 == 0)
            text += std::u16string(70, u'x');
        large.Add(YString(text + u"#" + YString::FromInteger(i).ToU16String()));
        reference.emplace_back(text, i);
    }
    large.Sort([](const YString& left, const YString& right) {
        const int32_t leftEnd = left.FindNoCase(u"#");
        const int32_t rightEnd = right.FindNoCase(u"#");
        return CompareNoCase(left.Mid(0, leftEnd), right.Mid(0, rightEnd));
    });
    std::stable_sort(reference.begin(), reference.end(),
                     [](const auto& a, const auto& b) { return CompareNoCase(YString(a.first), YString(b.first)) < 0; });
    for (int i = 0; i < 2000; ++i)
    {
        const std::u16string expected =
            reference[i].first + u"#" + YString::FromInteger(reference[i].second).ToU16String();
        ASSERT_EQ(large[i].ToU16String(), expected) << i;
    }
}

TEST(YStringArrayTest, MatchScore)
{
    struct Case
    {
        // The lists refer to arrays that live as long as cases does, so a Case must not be kept
        // beyond it.
        std::initializer_list<const char16_t*> a;
        std::initializer_list<const char16_t*> b;
        int32_t score;
    };
    // A run of one matching word scores 128 squared, 16384, and a run of two 256 squared, 65536,
    // so neighbouring matches count for more than separate ones. 2147483647, the largest int32_t,
    // is the score of identical lists.
    const Case cases[] = {
        {{u"Low", u"Cut"}, {u"Low", u"Cut"}, 2147483647},
        {{u"Low", u"Gain"}, {u"Low", u"Cut", u"Freq"}, 16384},
        {{u"Lo"}, {u"Low", u"Cut"}, 2},
        {{}, {u"a", u"b", u"c"}, 2147483644},
        {{u"low"}, {u"Low", u"Cut"}, 16384},
        // A run of two (256 squared) and, later, a run of one for "Cut" alone.
        {{u"High", u"Cut", u"Freq"}, {u"high", u"cut"}, 65536 + 16384},
        {{u"R\u00E9sum\u00E9"}, {u"Resume", u"x"}, 2147483646},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Make(c.a).MatchScore(Make(c.b)), c.score);
    }
}
