#include "io/xml/YXMLEntities.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace corvale
{
namespace
{

std::u16string Wide(const YString& text)
{
    return text.ToU16String();
}

TEST(YXMLEntitiesTest, EncodeReplacesTheSixCharactersWithAndWithoutLookup)
{
    struct Case
    {
        const char16_t* in;
        const char16_t* out;
    };
    const Case cases[] = {
        {u"a&b<c>d'e\"f\ng", u"a&amp;b&lt;c&gt;d&apos;e&quot;f&#10;g"},
        {u"&lt;", u"&amp;lt;"}, // the ampersand first: references are never escaped twice
        {u"plain text", u"plain text"},
        {u"tab\tand\rreturn", u"tab\tand\rreturn"},
        {u"", u""},
        {u"\u00e4\u20ac<\U0001F600>", u"\u00e4\u20ac&lt;\U0001F600&gt;"},
        {u"\u013c", u"\u013c"}, // 0x13C: its low byte is "<", but it is not "<"
    };
    YXMLEntityTable plain;
    YXMLEntityTable fast;
    fast.BuildLookup();
    ASSERT_TRUE(fast.HasLookup());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(std::u16string(c.in)));
        EXPECT_EQ(Wide(plain.Encode(YString(c.in))), c.out);
        EXPECT_EQ(Wide(fast.Encode(YString(c.in))), c.out);
        EXPECT_EQ(Wide(EncodeXMLEntities(YString(c.in))), c.out);
    }
    // An 8-bit literal view is read as well.
    EXPECT_EQ(Wide(fast.Encode(YString::Literal("x<y"))), u"x&lt;y");
    EXPECT_EQ(Wide(plain.Encode(YString::Literal("x<y"))), u"x&lt;y");
}

TEST(YXMLEntitiesTest, EncodesLongTextsAcrossTheGatheringBlock)
{
    std::u16string source;
    std::u16string expected;
    for (int i = 0; i < 3000; ++i)
    {
        source += (i % 7 == 0) ? u'&' : static_cast<char16_t>(u'a' + i % 26);
        expected +=
            (i % 7 == 0) ? std::u16string(u"&amp;") : std::u16string(1, static_cast<char16_t>(u'a' + i % 26));
    }
    YXMLEntityTable table;
    table.BuildLookup();
    EXPECT_EQ(Wide(table.Encode(YString(source))), expected);
    table.ReleaseLookup();
    EXPECT_EQ(Wide(table.Encode(YString(source))), expected);
}

TEST(YXMLEntitiesTest, DecodeNeedsNameAndSemicolon)
{
    struct Case
    {
        const char16_t* in;
        const char16_t* out;
    };
    const Case cases[] = {
        {u"a&amp;b&lt;c&gt;d&apos;e&quot;f&#10;g", u"a&b<c>d'e\"f\ng"},
        {u"&amp;lt;", u"&lt;"}, // a decoded ampersand starts no new reference
        {u"&LT;&Amp;&QUOT;", u"<&\""},
        {u"&\u00c1mp;", u"&"}, // names are matched with accents folded
        {u"&unknown; stays", u"&unknown; stays"},
        {u"&ampx", u"&ampx"}, // no semicolon: not a reference, nothing is lost
        {u"&amp", u"&amp"},
        {u"&lt ;", u"&lt ;"},
        {u"&#100;", u"&#100;"}, // only the line feed's numeric reference is known
        {u"&#x41;&#65;", u"&#x41;&#65;"},
        {u"end&", u"end&"},
        {u"&&amp;&", u"&&&"},
        {u"no references", u"no references"},
        {u"\u20ac&lt;\u00e4", u"\u20ac<\u00e4"},
    };
    YXMLEntityTable table;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(std::u16string(c.in)));
        EXPECT_EQ(Wide(table.Decode(YString(c.in))), c.out);
    }
    EXPECT_EQ(Wide(table.Decode(YString::Literal("1 &lt; 2"))), u"1 < 2");
}

TEST(YXMLEntitiesTest, DecodeUndoesEncodeForAnyText)
{
    std::mt19937 random(7);
    const char16_t alphabet[] = u"&<>'\"\n\r\t ;#10aAlmpqtuos\u00e4\u20ac";
    YXMLEntityTable table;
    table.BuildLookup();
    for (int round = 0; round < 500; ++round)
    {
        std::u16string text;
        const int length = static_cast<int>(random() % 40);
        for (int i = 0; i < length; ++i)
            text += alphabet[random() % (sizeof(alphabet) / sizeof(alphabet[0]) - 1)];
        SCOPED_TRACE(testing::PrintToString(text));
        EXPECT_EQ(Wide(table.Decode(table.Encode(YString(text)))), text);
    }
}

TEST(YXMLEntitiesTest, EntityListIsFixed)
{
    const YXMLEntity* list = GetXMLEntityList();
    const char* names[kXMLEntityCount] = {"amp", "lt", "gt", "apos", "quot", "#10"};
    const uint8_t characters[kXMLEntityCount] = {38, 60, 62, 39, 34, 10};
    for (int i = 0; i < kXMLEntityCount; ++i)
    {
        EXPECT_STREQ(list[i].name, names[i]);
        EXPECT_EQ(list[i].character, characters[i]);
    }
    YXMLEntityTable::DestroyShared();
    EXPECT_EQ(Wide(EncodeXMLEntities(YString(u"<"))), u"&lt;");
}

} // namespace
} // namespace corvale
