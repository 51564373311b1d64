/*
 * Pins down the name hash and the key type that pairs it with its text. Fixed hash values are
 * checked at compile time and at run time, over the different ways a name can be held. Keys are
 * then compared, first by hash and then by case-folded text, and reassigned to see how the short
 * string inside stores or shares the text.
 */
#include "core/maps/YHashedName.h"

#include <gtest/gtest.h>

using namespace corvale;

// The hash of a literal is a compile-time constant.
static_assert(NameHash("") == 0);
static_assert(NameHash("id") == 0x1B60404D);
static_assert(YHashedName::Constant("value").GetHash() == 0x1E720953);

TEST(YHashedNameTest, NameHashValues)
{
    struct Case
    {
        const char* name;
        uint32_t hash;
    };
    const Case cases[] = {{"", 0},           {"a", 0xCA2E9442},    {"abc", 0xED131F5B}, {"ABC", 0xED131F5B},
                          {"www", 0xD3235A61}, {"id", 0x1B60404D}, {"name", 0xE6E17F14}, {"value", 0x1E720953}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The four ways to a hash must agree, since a key stored from one kind of text is looked
        // up with another.
        EXPECT_EQ(NameHash(c.name), c.hash);
        EXPECT_EQ(NameHash(YString(c.name)), c.hash);
        EXPECT_EQ(NameHash(YString::Literal(c.name)), c.hash);
        EXPECT_EQ(YHashedName(c.name).GetHash(), c.hash);
    }
    // A view's byte 0xE9 and the 16-bit unit U+00E9 hash alike; accents are not folded.
    EXPECT_EQ(NameHash(YString::Literal("\xE9")), NameHash(YString(u"\u00E9")));
    EXPECT_EQ(NameHash("\xE9"), NameHash(YString(u"\u00E9")));
    // Here é and e stay apart, unlike under FoldedNameHash, so only upper and lower case are
    // treated as equal.
    EXPECT_NE(NameHash(YString(u"\u00E9")), NameHash("e"));
}

TEST(YHashedNameTest, KeysCompareByHashThenFoldedText)
{
    const YHashedName literal("Name");
    EXPECT_EQ(literal.GetName().GetMode(), 0);
    YHashedName assigned;
    assigned.Assign(YString(u"NAME"));
    EXPECT_EQ(assigned.GetHash(), literal.GetHash());
    EXPECT_EQ(literal.Compare(assigned), 0);
    EXPECT_TRUE(literal == assigned);

    const YHashedName accented(YString(u"R\u00E9sum\u00E9"));
    const YHashedName plain("Resume");
    EXPECT_NE(accented.GetHash(), plain.GetHash());
    EXPECT_NE(accented.Compare(plain), 0);
    // Different hashes decide by their wrapped difference read as a signed number, so the order is
    // not alphabetical. By this rule hash 0 against 0xCA2E9442 gives 0x35D16BBE, which is positive
    // although 0 is the smaller hash.
    EXPECT_EQ(accented.Compare(plain), static_cast<int32_t>(accented.GetHash() - plain.GetHash()));

    // Equal hashes with different texts are told apart by the text comparison.
    const YHashedName forged(literal.GetHash(), "other");
    EXPECT_NE(forged.Compare(literal), 0);
    const YHashedName precomputed(0xE6E17F14, "name");
    EXPECT_EQ(precomputed.Compare(YHashedName(YShortString(u"NaMe"))), 0);
}

TEST(YHashedNameTest, AssignFollowsTheShortStringCopyRules)
{
    YHashedName key;
    // A key without a name has the hash of the empty text.
    EXPECT_EQ(key.GetHash(), 0u);

    key.Assign(YShortString::Literal("view"));
    EXPECT_EQ(key.GetName().GetMode(), 0);
    EXPECT_EQ(key.GetHash(), NameHash("view"));

    // 30 inline units of a YString need a block of their own in the short string.
    const YString thirty(std::u16string(30, u'n'));
    key.Assign(thirty);
    EXPECT_EQ(key.GetName().GetMode(), 2);
    EXPECT_EQ(key.GetName(), thirty);

    const YString longName(std::u16string(70, u'L'));
    key.Assign(longName);
    // The long text is not copied: key refers to the same units as longName.
    EXPECT_EQ(key.GetName().GetUnits(), longName.GetUnits());
    // Upper and lower case L must hash alike in a long shared text as well.
    EXPECT_EQ(key.GetHash(), NameHash(YString(std::u16string(70, u'l'))));

    key.Assign(YString(u"short"));
    EXPECT_EQ(key.GetName().GetMode(), 1);
    // Taking the short text made key let go of the long block, so longName is its only holder
    // again.
    EXPECT_EQ(longName.GetBlockCount(), 1);
}
