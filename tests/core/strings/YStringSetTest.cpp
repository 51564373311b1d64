#include "core/YException.h"
#include "core/strings/YStringSet.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace corvale
{
namespace
{

YString Repeat(char16_t unit, int32_t count)
{
    return YString(std::u16string(static_cast<size_t>(count), unit));
}

TEST(YStringSetTest, LiteralViewsReturnTheirOwnLiteral)
{
    static const char kName[] = "Room size";
    YStringSet set;
    EXPECT_EQ(set.Add(YString::Literal(kName)), kName);
    EXPECT_EQ(set.GetBlockCount(), 0);
}

TEST(YStringSetTest, CopiesAreEightBitAndStayValid)
{
    YStringSet set;
    // Units below 256 are their own byte, higher ones fold through the accent table (U+0101 is
    // a with macron) before losing their high byte (U+4E2D keeps 0x2D).
    const char* first = set.Add(YString(u"Gain \u00E9\u0101\u4E2D"));
    const char* second = set.Add(YString(u"Decay"));
    EXPECT_STREQ(first, "Gain \xE9" "a-");
    EXPECT_STREQ(second, "Decay");
    EXPECT_EQ(second, first + std::strlen(first) + 1);
    // Many more texts: the first ones keep their place and contents.
    for (int i = 0; i < 5000; ++i)
        set.Add(YString(u"Parameter name"));
    EXPECT_STREQ(first, "Gain \xE9" "a-");
    EXPECT_STREQ(second, "Decay");
    EXPECT_GT(set.GetBlockCount(), 1);
}

TEST(YStringSetTest, BlocksFillToTheirSizeAndLongTextsAreRefused)
{
    YStringSet set;
    set.Add(Repeat(u'a', 5000));
    EXPECT_EQ(set.GetBlockCount(), 1);
    set.Add(Repeat(u'b', 5000));
    EXPECT_EQ(set.GetBlockCount(), 2);
    EXPECT_EQ(set.GetUsedBytes(), 5001);

    // 8,191 units and the zero byte fill a fresh block exactly.
    const char* full = set.Add(Repeat(u'c', 8191));
    EXPECT_EQ(set.GetBlockCount(), 3);
    EXPECT_EQ(set.GetUsedBytes(), YStringSet::kBlockBytes);
    EXPECT_EQ(std::strlen(full), 8191u);
    // An empty text needs one byte, so it opens the next block.
    EXPECT_STREQ(set.Add(YString(u"")), "");
    EXPECT_EQ(set.GetBlockCount(), 4);

    try
    {
        set.Add(Repeat(u'd', 8192));
        ADD_FAILURE() << "no exception";
    }
    catch (const YException& error)
    {
        EXPECT_EQ(error.GetMessage(), "YStringSet failure");
    }
    EXPECT_EQ(set.GetBlockCount(), 4);
    EXPECT_EQ(set.GetUsedBytes(), 1);
}

TEST(YStringSetTest, PartsAreStoredAsTheJoinedTextWouldBeOrLeftToAdd)
{
    struct Case
    {
        YString first;
        const char* separator;
        const char* second;
        bool joined;
    };
    const Case cases[] = {
        {YString(u"Reverb"), " - ", "Early - Size", true},
        {YString::Literal("Chain"), " - ", "Bypass", true},
        {YString(u"Gain \u00E9"), "", "x", true},
        {YString(), "", "Width", true},
        // A unit above 255 folds through the accent table, a byte above 127 is no 7-bit byte:
        // both are left to the general path.
        {YString(u"Gain \u0101"), " - ", "x", false},
        {YString(u"Gain"), " - ", "\xE9t\xE9", false},
        {Repeat(u'a', YStringSet::kBlockBytes - 3), " - ", "", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.second);
        YStringSet set;
        YStringSet reference;
        const char* stored = set.AddParts(c.first, c.separator, c.second);
        if (!c.joined)
        {
            EXPECT_EQ(stored, nullptr);
            EXPECT_EQ(set.GetBlockCount(), 0);
            continue;
        }
        YString joined = c.first;
        joined.Append(c.separator);
        joined.Append(YString(c.second).GetRef());
        ASSERT_NE(stored, nullptr);
        EXPECT_STREQ(stored, reference.Add(joined));
        EXPECT_EQ(set.GetUsedBytes(), reference.GetUsedBytes());
        // The next text follows it in the same block.
        EXPECT_EQ(set.Add(YString(u"Next")), stored + std::strlen(stored) + 1);
    }
}

} // namespace
} // namespace corvale
