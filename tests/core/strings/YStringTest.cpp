/*
 * Checks how YString and its short and tiny kinds store, copy, share and release text. A string is
 * either a view of an 8-bit literal, inline units inside the object, or a counted heap block, and
 * the tests follow it from one form to another by reading its mode, block size, holder count and
 * unit address. Equal addresses stand for sharing and different ones for a private copy. The
 * generated texts use lengths just below and above the inline limits, so changing a limit or the
 * block size formula means recalculating the numbers here.
 */
#include "core/strings/YString.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace corvale;

namespace
{

// Repeats 26 consecutive units beginning with first, so a lost or shifted unit shows up in a
// comparison. Another first gives a text of the same length with different contents.
std::u16string Units(int32_t count, char16_t first = u'a')
{
    std::u16string text;
    for (int32_t i = 0; i < count; ++i)
        text.push_back(static_cast<char16_t>(first + i % 26));
    return text;
}

// Yields the same letters as Units with its default start. The storage test compares the two, so
// they have to stay in step.
std::string Bytes(int32_t count)
{
    std::string text;
    for (int32_t i = 0; i < count; ++i)
        text.push_back(static_cast<char>('a' + i % 26));
    return text;
}

// Names for the numbers that GetMode returns; they must match the values used by the string class.
enum
{
    kView = 0,
    kInline = 1,
    kHeap = 2,
};

} // namespace

TEST(YStringTest, DefaultIsEmptyLiteralView)
{
    YString text;
    EXPECT_EQ(text.GetLength(), 0);
    EXPECT_EQ(text.GetMode(), kView);
    // Reading at the length gives the terminating zero, even for an empty text.
    EXPECT_EQ(text.GetAt(0), 0);
    EXPECT_EQ(text, "");
}

TEST(YStringTest, StorageModeFollowsLength)
{
    struct Case
    {
        int32_t units;
        int32_t mode;
        int32_t blockSize;
    };
    // The inline limit is 59 units. From 60 on a block is used, and 256 bytes serve up to 123
    // units because 2 * 123 + 10 = 256; one more unit needs 512.
    const Case cases[] = {{0, kInline, 0}, {59, kInline, 0}, {60, kHeap, 256}, {123, kHeap, 256}, {124, kHeap, 512}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.units);
        const std::string bytes = Bytes(c.units);
        const YString fromBytes(bytes.c_str());
        const YString fromUnits(Units(c.units));
        // The list holds pointers because a list of strings would hold copies, and the checks are
        // about the storage of the originals.
        for (const YString* text : {&fromBytes, &fromUnits})
        {
            EXPECT_EQ(text->GetMode(), c.mode);
            EXPECT_EQ(text->GetBlockSize(), c.blockSize);
            EXPECT_EQ(text->GetLength(), c.units);
            EXPECT_EQ(text->ToU16String(), Units(c.units));
            // Owned storage is always zero-terminated.
            EXPECT_EQ(text->GetUnits()[c.units], 0);
        }
    }
}

TEST(YStringTest, BlockSizeIsPowerOfTwoOfTwiceUnitsPlusTen)
{
    // Works out as the next power of two that holds 2 * units + 10 bytes: 0 units need 10 and get
    // 16, 3 need exactly 16, and 4 need 18 and get 32.
    EXPECT_EQ(YStringBlock::SizeFor(0), 16);
    EXPECT_EQ(YStringBlock::SizeFor(3), 16);
    EXPECT_EQ(YStringBlock::SizeFor(4), 32);
    EXPECT_EQ(YStringBlock::SizeFor(11), 32);
    EXPECT_EQ(YStringBlock::SizeFor(30), 128);
    EXPECT_EQ(YStringBlock::SizeFor(60), 256);
    EXPECT_EQ(YStringBlock::SizeFor(123), 256);
    EXPECT_EQ(YStringBlock::SizeFor(124), 512);
}

TEST(YStringTest, LiteralViewCopiesStayViews)
{
    static const char literal[] = "constant text";
    const YString view = YString::Literal(literal);
    EXPECT_EQ(view.GetMode(), kView);
    // Compares addresses, not characters, so an equal copy of the literal would fail here.
    EXPECT_EQ(view.GetLiteral(), literal);
    EXPECT_EQ(view.GetLength(), 13);

    YString copy(view);
    EXPECT_EQ(copy.GetLiteral(), literal);
    YString assigned;
    assigned = view;
    EXPECT_EQ(assigned.GetLiteral(), literal);
    const YShortString shortCopy(view);
    EXPECT_EQ(shortCopy.GetLiteral(), literal);
    const YTinyString tinyCopy(view);
    EXPECT_EQ(tinyCopy.GetLiteral(), literal);

    // A long literal is still only viewed.
    static const char longLiteral[] =
        "a literal that is far longer than the inline area of any of the three string kinds";
    // The kLiteral tag selects viewing. Without it, a char pointer is copied into owned storage.
    YString longView(kLiteral, longLiteral);
    YString longCopy(longView);
    EXPECT_EQ(longCopy.GetLiteral(), longLiteral);
}

TEST(YStringTest, LiteralBytesReadAsLatin1AndWidenOnWrite)
{
    static const char literal[] = "caf\xE9";
    YString view = YString::Literal(literal);
    // The byte has to be widened as an unsigned value; where char is signed, a plain conversion
    // would give U+FFE9 instead.
    EXPECT_EQ(view.GetAt(3), u'\u00E9');
    EXPECT_EQ(view, u"caf\u00E9");
    EXPECT_EQ(view.ToU16String(), u"caf\u00E9");

    view.Append(u"!");
    EXPECT_EQ(view.GetMode(), kInline);
    EXPECT_EQ(view.ToU16String(), u"caf\u00E9!");
    // The literal itself was never written.
    EXPECT_EQ(static_cast<unsigned char>(literal[3]), 0xE9);
    // The terminator is checked because an append in place would have put the exclamation mark
    // here.
    EXPECT_EQ(literal[4], 0);

    // An owned copy of 8-bit text widens the same way.
    const YString owned("\xE9t\xE9");
    EXPECT_EQ(owned, u"\u00E9t\u00E9");
}

TEST(YStringTest, CopyRuleInlinesShortTextsAndSharesLongBlocks)
{
    YString longText(Units(80));
    // For a string, this count is the number of holders of its block, so a fresh one reports 1.
    ASSERT_EQ(longText.GetBlockCount(), 1);

    YString shared(longText);
    EXPECT_EQ(shared.GetMode(), kHeap);
    EXPECT_EQ(shared.GetUnits(), longText.GetUnits());
    EXPECT_EQ(longText.GetBlockCount(), 2);

    // Writing to either copy leaves the other unchanged.
    shared.Append(u"X");
    // The append made shared leave the common block, which also lowers the count of the original
    // back to 1.
    EXPECT_NE(shared.GetUnits(), longText.GetUnits());
    EXPECT_EQ(longText.GetBlockCount(), 1);
    EXPECT_EQ(longText.ToU16String(), Units(80));
    EXPECT_EQ(shared.ToU16String(), Units(80) + u"X");

    // A block shortened to 59 units copies inline.
    YString shortened(Units(80));
    // The count is clipped to the 21 units that remain. The shorter text stays in its block, since
    // deleting does not move it inline.
    shortened.Delete(59, 100);
    EXPECT_EQ(shortened.GetMode(), kHeap);
    const YString inlineCopy(shortened);
    EXPECT_EQ(inlineCopy.GetMode(), kInline);
    EXPECT_EQ(inlineCopy.ToU16String(), Units(59));
    // The inline copy took its own units and is not a holder of the block.
    EXPECT_EQ(shortened.GetBlockCount(), 1);
}

TEST(YStringTest, AssignReleasesAndSelfAssignKeepsText)
{
    YString first(Units(70));
    YString second(Units(90, u'A'));
    YString keep(second);
    EXPECT_EQ(second.GetBlockCount(), 2);

    // Assigning gives up the old block and joins the new one: keep is left alone with the 90-unit
    // text, and first and second now share the 70-unit one.
    second = first;
    EXPECT_EQ(second.GetUnits(), first.GetUnits());
    EXPECT_EQ(first.GetBlockCount(), 2);
    EXPECT_EQ(keep.GetBlockCount(), 1);

    YString& alias = first;
    // Self-assignment has to leave the text and the count as they were; second is still the other
    // holder.
    first = alias;
    EXPECT_EQ(first.ToU16String(), Units(70));
    EXPECT_EQ(first.GetBlockCount(), 2);

    first.AssignLiteral("lit");
    EXPECT_EQ(first.GetMode(), kView);
    // Switching first to a literal gave up its hold, so second remains as the only one.
    EXPECT_EQ(second.GetBlockCount(), 1);

    first.AssignAnsi("ansi");
    EXPECT_EQ(first.GetMode(), kInline);
    EXPECT_EQ(first, "ansi");

    first.AssignWide(u"wide");
    EXPECT_EQ(first, u"wide");
}

TEST(YStringTest, MoveLeavesSourceEmptyView)
{
    YString source(Units(70));
    // Taken before the move, because the source no longer has the block afterwards.
    const char16_t* units = source.GetUnits();
    YString target(std::move(source));
    EXPECT_EQ(target.GetUnits(), units);
    // A count of 1 shows that the block was handed over and not shared with the source.
    EXPECT_EQ(target.GetBlockCount(), 1);
    EXPECT_EQ(source.GetMode(), kView); // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(source.GetLength(), 0);

    YString inlineSource(u"short");
    YString inlineTarget;
    inlineTarget = std::move(inlineSource);
    EXPECT_EQ(inlineTarget, u"short");
    EXPECT_TRUE(inlineSource.IsEmpty()); // NOLINT(bugprone-use-after-move)
}

TEST(YStringTest, ConversionsBetweenKindsUseTargetLimit)
{
    // 30 inline units going into a short string get a block sized for 30 units.
    const YString thirty(Units(30));
    ASSERT_EQ(thirty.GetMode(), kInline);
    const YShortString shortFromInline(thirty);
    EXPECT_EQ(shortFromInline.GetMode(), kHeap);
    // The size follows from the 30 units alone: 2 * 30 + 10 = 70 bytes, rounded up to 128.
    EXPECT_EQ(shortFromInline.GetBlockSize(), 128);
    EXPECT_EQ(shortFromInline.ToU16String(), Units(30));

    // Within the target's limit the text goes inline.
    const YShortString shortInline(YString(Units(23)));
    EXPECT_EQ(shortInline.GetMode(), kInline);
    const YTinyString tinyInline(YString(u"abc"));
    EXPECT_EQ(tinyInline.GetMode(), kInline);
    // The tiny kind holds three units inline, so the fourth forces a block: 2 * 4 + 10 = 18 bytes,
    // rounded up to 32.
    const YTinyString tinyHeap(YString(u"abcd"));
    EXPECT_EQ(tinyHeap.GetMode(), kHeap);
    EXPECT_EQ(tinyHeap.GetBlockSize(), 32);

    // A heap source is shared across the kinds.
    const YString longText(Units(100));
    const YShortString sharedShort(longText);
    const YTinyString sharedTiny(sharedShort);
    EXPECT_EQ(sharedShort.GetUnits(), longText.GetUnits());
    EXPECT_EQ(sharedTiny.GetUnits(), longText.GetUnits());
    // Three strings of three different kinds hold the one block, which requires a block layout
    // common to all kinds.
    EXPECT_EQ(longText.GetBlockCount(), 3);
    const YString back(sharedTiny);
    EXPECT_EQ(longText.GetBlockCount(), 4);

    // A short heap block of a bigger kind comes back inline.
    const YString fromShortHeap(shortFromInline);
    // The limit of the target decides, not the form of the source: 30 units are below 60, so the
    // text leaves its block.
    EXPECT_EQ(fromShortHeap.GetMode(), kInline);
    EXPECT_EQ(fromShortHeap, shortFromInline);

    EXPECT_EQ(sizeof(YTinyString), 16u);
}

TEST(YStringTest, MakePrivateWidensViewsAndUnsharesBlocks)
{
    YString view = YString::Literal("abc");
    view.MakePrivate();
    EXPECT_EQ(view.GetMode(), kInline);
    EXPECT_EQ(view, "abc");

    // The view below keeps only a pointer, so this string has to live at least until MakePrivate
    // has copied the bytes.
    const std::string longBytes = Bytes(70);
    YString longView(kLiteral, longBytes.c_str());
    longView.MakePrivate();
    EXPECT_EQ(longView.GetMode(), kHeap);
    EXPECT_EQ(longView.GetBlockSize(), 256);
    EXPECT_EQ(longView.ToU16String(), Units(70));

    YString original(Units(100));
    YString copy(original);
    copy.MakePrivate();
    EXPECT_NE(copy.GetUnits(), original.GetUnits());
    EXPECT_EQ(original.GetBlockCount(), 1);
    EXPECT_EQ(copy.GetBlockCount(), 1);

    const char16_t* privateUnits = copy.GetUnits();
    copy.MakePrivate();
    // A block with a single holder is already private, so a second call keeps the same units.
    EXPECT_EQ(copy.GetUnits(), privateUnits);
}

TEST(YStringTest, ReserveRules)
{
    // Room 10 on a 5-unit view: inline, same text.
    YString view = YString::Literal("hello");
    view.Reserve(10);
    EXPECT_EQ(view.GetMode(), kInline);
    EXPECT_EQ(view, "hello");

    // A private 70-unit block of 256 bytes has room for 123 units.
    YString block(Units(70));
    const char16_t* units = block.GetUnits();
    block.Reserve(100);
    // The same address proves that no new block was made, since 100 is within the room of 123.
    EXPECT_EQ(block.GetUnits(), units);
    EXPECT_EQ(block.GetBlockSize(), 256);
    block.Reserve(200);
    // Room for 200 needs 2 * 200 + 10 = 410 bytes, rounded up to 512.
    EXPECT_EQ(block.GetBlockSize(), 512);
    EXPECT_EQ(block.ToU16String(), Units(70));
    // Never shrunk.
    block.Reserve(70);
    EXPECT_EQ(block.GetBlockSize(), 512);

    // Inline storage moves into a block from room 60 on.
    YString small(u"abc");
    small.Reserve(59);
    EXPECT_EQ(small.GetMode(), kInline);
    small.Reserve(60);
    EXPECT_EQ(small.GetMode(), kHeap);
    EXPECT_EQ(small.GetBlockSize(), 256);
    EXPECT_EQ(small, u"abc");

    // A shared block is copied before the edit, sized for the text it holds; a short text of a
    // shared tiny block moves inline.
    YString original(Units(80));
    YString sharer(original);
    sharer.Delete(5, 100);
    EXPECT_EQ(sharer.GetMode(), kHeap);
    // Only 5 units remain, yet the copy is sized for the 80 held before the deletion: 170 bytes,
    // rounded up to 256.
    EXPECT_EQ(sharer.GetBlockSize(), 256);
    EXPECT_EQ(original.ToU16String(), Units(80));
    YTinyString tiny(u"abcde");
    YTinyString tinyShare(tiny);
    // Five units exceed the tiny limit of three, so the text lives in a block and the copy shares
    // it.
    ASSERT_EQ(tiny.GetBlockCount(), 2);
    tinyShare.Reserve(3);
    EXPECT_EQ(tinyShare.GetMode(), kHeap);
    tinyShare.MakePrivate();
    EXPECT_EQ(tiny.GetBlockCount(), 1);
    YString sharer2(original);
    sharer2.Reserve(300);
    // The new block is sized for the requested room, not for the 80 units: 2 * 300 + 10 = 610
    // bytes, rounded up to 1024.
    EXPECT_EQ(sharer2.GetBlockSize(), 1024);
    EXPECT_EQ(original.GetBlockCount(), 1);

    // A room below the length keeps the whole text.
    YString longView(kLiteral, "0123456789");
    longView.Reserve(3);
    EXPECT_EQ(longView, "0123456789");

    // The short kind stays inline below room 24.
    YShortString shortText("ab");
    shortText.Reserve(23);
    EXPECT_EQ(shortText.GetMode(), kInline);
    shortText.Reserve(24);
    EXPECT_EQ(shortText.GetMode(), kHeap);
}

TEST(YStringTest, DeleteClipsAndIgnoresInvalidRuns)
{
    struct Case
    {
        int32_t index;
        int32_t count;
        const char16_t* expected;
    };
    // A count that runs past the end is clipped, but a negative index or one at or past the length
    // makes the call do nothing: {-1, 2} does not delete the first unit.
    const Case cases[] = {{-1, 2, u"abcde"}, {3, 100, u"abc"}, {0, 2, u"cde"}, {1, 0, u"abcde"},
                          {5, 1, u"abcde"},  {6, 1, u"abcde"}, {4, 1, u"abcd"}, {0, 5, u""}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.index << "," << c.count);
        YString text = YString::Literal("abcde");
        text.Delete(c.index, c.count);
        EXPECT_EQ(text, c.expected);
        EXPECT_EQ(text.GetAt(text.GetLength()), 0);
    }
    // Nothing to delete leaves a view alone.
    YString view = YString::Literal("abc");
    view.Delete(-1, 1);
    EXPECT_EQ(view.GetMode(), kView);
}

TEST(YStringTest, ReplaceInsertsAtClippedIndex)
{
    struct Case
    {
        int32_t index;
        int32_t count;
        const char* text;
        const char16_t* expected;
    };
    // Unlike Delete, Replace moves an index that is out of range to the nearest end: -4 inserts at
    // the front, and 9 appends to the five units and has nothing to remove.
    const Case cases[] = {
        {1, 2, "XYZ", u"aXYZde"}, {0, 0, "<", u"<abcde"}, {5, 0, ">", u"abcde>"}, {2, 100, "", u"ab"},
        {9, 1, "!", u"abcde!"},   {-4, 0, "^", u"^abcde"}, {0, 5, "\xE9", u"\u00E9"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        YString text = YString::Literal("abcde");
        text.Replace(c.index, c.count, c.text);
        EXPECT_EQ(text, c.expected);
    }

    // Growing past the inline area and replacing with the string's own text.
    YString grown(Units(50));
    // The inserted text lies in the inline area that the call is about to leave, so it has to be
    // kept until it is copied. The 50 units become 100, which no longer fit inline.
    grown.Replace(10, 0, grown.GetRef());
    EXPECT_EQ(grown.ToU16String(), Units(10) + Units(50) + Units(50).substr(10));
}

TEST(YStringTest, AppendGrowsThroughAllModes)
{
    YString text;
    std::u16string expected;
    for (int32_t i = 0; i < 300; ++i)
    {
        text.Append(static_cast<char16_t>(u'a' + i % 26));
        expected.push_back(static_cast<char16_t>(u'a' + i % 26));
    }
    EXPECT_EQ(text.ToU16String(), expected);
    // 300 units need 2 * 300 + 10 = 610 bytes, rounded up to 1024.
    EXPECT_EQ(text.GetBlockSize(), 1024);

    YString view = YString::Literal("ab");
    view.Append("");
    // Appending nothing is not a write, so the view is not widened.
    EXPECT_EQ(view.GetMode(), kView);
    view.Append(YString::Literal("\xE9"));
    EXPECT_EQ(view, u"ab\u00E9");

    // Appending a string to itself.
    YString twice(Units(40));
    // Source and target are the same inline storage, and the 80 resulting units move to a block.
    // The source must stay readable during that move.
    twice.Append(twice);
    EXPECT_EQ(twice.ToU16String(), Units(40) + Units(40));

    // A shared block is not written through.
    YString original(Units(70));
    YString copy(original);
    copy += "tail";
    EXPECT_EQ(original.ToU16String(), Units(70));
    EXPECT_EQ(copy.ToU16String(), Units(70) + u"tail");
}

TEST(YStringTest, MidCopiesOrSharesAsTheCopyRuleSays)
{
    YString longText(Units(100));
    const YString whole = longText.Mid(0, 100);
    // A run that covers the whole text is an ordinary copy, so a long text is shared.
    EXPECT_EQ(whole.GetUnits(), longText.GetUnits());
    const YString beyond = longText.Mid(-5, 1000);
    EXPECT_EQ(beyond.GetUnits(), longText.GetUnits());

    EXPECT_TRUE(longText.Mid(100, 5).IsEmpty());
    EXPECT_TRUE(longText.Mid(2, 0).IsEmpty());
    // A negative index is raised to 0 without shortening the count, so the result has 2 units, not
    // none.
    EXPECT_EQ(longText.Mid(-3, 2).ToU16String(), Units(2));
    EXPECT_EQ(longText.Mid(90, 50).ToU16String(), Units(100).substr(90));
    const YString part = longText.Mid(1, 70);
    EXPECT_EQ(part.GetMode(), kHeap);
    // A part that begins inside the text gets its own block, even though 70 units would be enough
    // for sharing.
    EXPECT_EQ(part.GetBlockCount(), 1);
    EXPECT_EQ(part.ToU16String(), Units(100).substr(1, 70));

    static const char literal[] = "x\xE9y";
    const YString view = YString::Literal(literal);
    EXPECT_EQ(view.Mid(0, 3).GetLiteral(), literal);
    const YString middle = view.Mid(1, 1);
    // A part of a view cannot remain a view here, so its byte is widened into inline units.
    EXPECT_EQ(middle.GetMode(), kInline);
    EXPECT_EQ(middle, u"\u00E9");
}

TEST(YStringTest, EqualityComparesUnitsAcrossStorage)
{
    EXPECT_EQ(YString::Literal("\xE9"), YString(u"\u00E9"));
    EXPECT_NE(YString::Literal("abc"), YString(u"abd"));
    EXPECT_NE(YString::Literal("abc"), YString(u"ab"));
    EXPECT_EQ(YShortString("abc"), YString(u"abc"));
    EXPECT_TRUE(YString(u"x") == "x");
    // The literal on the left checks that the comparison works in both orders.
    EXPECT_TRUE("x" == YString(u"x"));
}

TEST(YStringTest, WritableUnitsAndSetLength)
{
    YString text;
    // Room must be reserved before the pointer is taken, because growing later could move the
    // units and leave the pointer stale.
    text.Reserve(100);
    char16_t* units = text.GetWritableUnits();
    ASSERT_GE(text.GetRoom(), 100);
    for (int32_t i = 0; i < 100; ++i)
        units[i] = static_cast<char16_t>(u'a' + i % 26);
    // Direct writes do not change the length. This call sets it after the units are filled in and
    // puts the zero behind them.
    text.SetLength(100);
    EXPECT_EQ(text.ToU16String(), Units(100));
    EXPECT_EQ(text.GetUnits()[100], 0);

    // A view's wide text is widened first.
    YString view = YString::Literal("ok");
    EXPECT_EQ(std::u16string(view.GetWideText()), u"ok");
    EXPECT_EQ(view.GetMode(), kInline);
}

TEST(YStringTest, SharedBlocksSurviveCopiesOnManyThreads)
{
    // 200 units are above every inline limit, so each copy in the threads has to change the shared
    // holder count.
    const YString original(Units(200));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back([&original] {
            for (int i = 0; i < 2000; ++i)
            {
                YString copy(original);
                // One copy in three is edited and moves to its own block, so the short copy below
                // shares sometimes that block and sometimes the original one.
                if (i % 3 == 0)
                    copy.Append(u"!");
                YShortString shortCopy(copy);
                (void)shortCopy;
            }
        });
    }
    // All threads must have ended before the count is read, and before original, which they hold
    // by reference, goes out of scope.
    for (std::thread& thread : threads)
        thread.join();
    // A lost or doubled count change would leave a number other than 1 once the copies are gone.
    EXPECT_EQ(original.GetBlockCount(), 1);
    EXPECT_EQ(original.ToU16String(), Units(200));
}
