/*
 * Exercises the hash maps keyed by text, by address or integer, and by character code. A key's
 * hash, cut down by a mask, picks one bucket, and a lookup relies on that bucket alone, so hashing
 * and comparing must treat a key alike. The tests follow the bucket array from its creation at the
 * first insertion or by Reserve to its removal by Clear. Counted objects, which report their
 * destruction through a shared counter, show when a map deletes its values and when it leaves them
 * to the caller.
 */
#include "core/maps/YCharCodeMap.h"
#include "core/maps/YHashedName.h"
#include "core/maps/YNameMap.h"
#include "core/maps/YPointerMap.h"
#include "core/maps/YStringMap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

using namespace corvale;

namespace
{

// An owned object that counts its deletions, to check what a map disposes of.
struct Counted
{
    explicit Counted(int* deletions) : deletions(deletions) {}
    // The destructor writes through the pointer, so the test's counter has to outlive the object.
    virtual ~Counted() { ++*deletions; }
    int* deletions;
};

YString NumberedName(int i)
{
    return YString("Name") + YString::FromInteger(i);
}

} // namespace

TEST(YStringMap, NewMapFindsNothingAndHasNoBuckets)
{
    YStringMap map;
    // Find and Remove have to cope with a map whose bucket array does not exist yet.
    EXPECT_EQ(map.Find("anything"), nullptr);
    EXPECT_EQ(map.GetBucketCount(), 0);
    EXPECT_EQ(map.GetBucketCapacity(), 0);
    EXPECT_EQ(map.Count(), 0);
    EXPECT_FALSE(map.Remove("anything"));
}

TEST(YStringMap, FirstInsertionCreates32BucketsAndCopiesTexts)
{
    YStringMap map;
    YString key("Reverb");
    YString value("Hall");
    map.Insert(key, value);
    // Changing the originals after the insertion shows that the map holds texts of its own;
    // otherwise "Reverb" would be missed or the value would read "HallY".
    key.Append("X");
    value.Append("Y");
    EXPECT_EQ(map.GetBucketCount(), 32);
    // The mask is the bucket count less one, so with 32 buckets it keeps the low five bits of a
    // hash.
    EXPECT_EQ(map.GetMask(), 31);
    EXPECT_EQ(map.Count(), 1);
    const YString* found = map.Find("Reverb");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(*found, "Hall");
}

TEST(YStringMap, MatchesKeysIgnoringCaseAndAccents)
{
    struct Case
    {
        std::u16string stored;
        std::u16string looked;
    };
    const Case cases[] = {
        {u"MixedCase", u"MIXEDCASE"},
        {u"mixedcase", u"MixedCase"},
        {u"\u00C9mile", u"emile"}, // Émile
        {u"emile", u"\u00C9MILE"},
        {u"R\u00E9sum\u00E9", u"RESUME"},
        {u"\u01D5ber", u"uber"}, // Ǖ folds through Ü to U
    };
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        SCOPED_TRACE(i);
        const Case& c = cases[i];
        YStringMap map;
        map.Insert(YString(c.stored), YString("value"));
        const YString* found = map.Find(YString(c.looked));
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(*found, "value");
        // Equal text comparison is not enough: if the two spellings hashed to different buckets,
        // the lookup would search the wrong one.
        EXPECT_EQ(map.BucketOf(YString(c.stored)), map.BucketOf(YString(c.looked)));
    }
}

TEST(YStringMap, LiteralViewAndWideTextOfTheSameNameMeet)
{
    YStringMap map;
    // The byte 0xE9 of an 8-bit view is the character é.
    map.Insert(YString::Literal("caf\xE9"), YString("coffee"));
    EXPECT_NE(map.Find(u"CAFE"), nullptr);
    EXPECT_NE(map.Find(u"caf\u00E9"), nullptr);
}

TEST(YStringMap, NameEndsAtAUnitZeroForHashAndComparisonAlike)
{
    YStringMap map;
    // The explicit length of 7 carries the zero and "xyz" into the string. Hash and comparison
    // must both stop at the zero, or "ABC" would miss the entry.
    map.Insert(YString(std::u16string_view(u"abc\0xyz", 7)), YString("v"));
    EXPECT_NE(map.Find("ABC"), nullptr);
}

TEST(YStringMap, DuplicateKeysAreKeptAndRemovedOneAtATime)
{
    YStringMap map;
    map.Insert("key", "first");
    map.Insert("KEY", "second");
    // Insert does not replace an entry with an equal key, so the count rises to 2 and two removals
    // are needed before the key is gone.
    EXPECT_EQ(map.Count(), 2);
    // The later insertion sits before the earlier one, so a lookup finds one of the two.
    ASSERT_NE(map.Find("key"), nullptr);
    EXPECT_TRUE(map.Remove("key"));
    EXPECT_EQ(map.Count(), 1);
    ASSERT_NE(map.Find("key"), nullptr);
    EXPECT_TRUE(map.Remove("key"));
    EXPECT_EQ(map.Find("key"), nullptr);
    EXPECT_FALSE(map.Remove("key"));
    EXPECT_EQ(map.Count(), 0);
}

TEST(YStringMap, ManyKeysAreAllFoundAndBucketsReturnInlineAfterRemoval)
{
    YStringMap map;
    const int n = 1000;
    for (int i = 0; i < n; ++i)
        map.Insert(NumberedName(i), YString::FromInteger(i * 3));
    EXPECT_EQ(map.Count(), n);
    // Insertion does not enlarge the bucket array: 1000 entries still share 32 buckets, about 31
    // in each on average.
    EXPECT_EQ(map.GetBucketCount(), 32);
    for (int i = 0; i < n; ++i)
    {
        const YString* found = map.Find(NumberedName(i));
        ASSERT_NE(found, nullptr) << i;
        ASSERT_EQ(*found, YString::FromInteger(i * 3)) << i;
    }
    EXPECT_EQ(map.Find("Name1000"), nullptr);
    for (int b = 0; b < map.GetBucketCount(); ++b)
    {
        const auto& bucket = map.GetBucket(b);
        // Neighbours are compared from index 1, which also skips empty buckets. Equal keys may
        // stand next to each other, hence "less or equal".
        for (int32_t i = 1; i < bucket.Count(); ++i)
            ASSERT_LE(CompareNoCase(bucket[i - 1].key, bucket[i].key), 0);
    }
    // The names 990 to 999 stay behind, to show that the surviving entries are still found after
    // their buckets have shrunk.
    for (int i = 0; i < n - 10; ++i)
        ASSERT_TRUE(map.Remove(NumberedName(i)));
    EXPECT_EQ(map.Count(), 10);
    for (int b = 0; b < map.GetBucketCount(); ++b)
        EXPECT_LE(map.GetBucket(b).Capacity(), 4);
    for (int i = n - 10; i < n; ++i)
        EXPECT_NE(map.Find(NumberedName(i)), nullptr);
}

TEST(YStringMap, ClearRemovesBucketsAndNextInsertionStartsAgain)
{
    YStringMap map;
    for (int i = 0; i < 50; ++i)
        map.Insert(NumberedName(i), "v");
    // Clear removes the bucket array as well as the entries, so the next insertion has to create
    // 32 buckets anew.
    map.Clear();
    EXPECT_EQ(map.Count(), 0);
    EXPECT_EQ(map.GetBucketCount(), 0);
    EXPECT_EQ(map.GetBucketCapacity(), 0);
    EXPECT_EQ(map.GetMask(), 0);
    EXPECT_EQ(map.Find("Name1"), nullptr);
    map.Insert("again", "v");
    EXPECT_EQ(map.GetBucketCount(), 32);
    EXPECT_NE(map.Find("AGAIN"), nullptr);
}

TEST(FoldedNameHash, AgreesWithNameHashOnAsciiAndFoldsAccents)
{
    for (const char* name : {"", "a", "abc", "ABC", "www", "id", "Name", "value"})
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(FoldedNameHash(YTextRef::FromBytes(name)), NameHash(name));
    }
    // A fixed number is checked too, because two functions that changed in the same way would
    // still agree with each other.
    EXPECT_EQ(FoldedNameHash(YTextRef::FromBytes("abc")), 0xED131F5Bu);
    EXPECT_EQ(FoldedNameHash(YTextRef::FromUnits(u"R\u00E9sum\u00C9")), NameHash("resume"));
    // Characters without an accent-table entry keep their case: Æ and æ stay apart.
    EXPECT_NE(FoldedNameHash(YTextRef::FromUnits(u"\u00C6")), FoldedNameHash(YTextRef::FromUnits(u"\u00E6")));
}

TEST(YNameMap, DisposesOwnedObjectsUnlessKept)
{
    int deletions = 0;
    // These three are held by pointer outside the map because it will let go of them undeleted,
    // leaving the test to delete them.
    Counted* kept = new Counted(&deletions);
    Counted* two = new Counted(&deletions);
    Counted* four = new Counted(&deletions);
    {
        YNameMap<Counted*> map;
        map.Insert("one", new Counted(&deletions));
        map.Insert("two", two);
        map.Insert("three", kept);
        map.Insert("four", four);
        EXPECT_EQ(map.Find("TWO"), two);
        EXPECT_EQ(map.Find("five"), nullptr);

        EXPECT_TRUE(map.Remove("one"));
        EXPECT_EQ(deletions, 1);
        // With true the entry goes but its object lives on, so the counter stays at 1.
        EXPECT_TRUE(map.Remove("three", true));
        EXPECT_EQ(deletions, 1);
        EXPECT_FALSE(map.Remove("three"));
        EXPECT_EQ(map.Count(), 2);

        // A keeping clear hands the objects back to the caller.
        map.Clear(true, true);
        // "two" and "four" were still in the map and have left it alive.
        EXPECT_EQ(deletions, 1);
        EXPECT_EQ(map.Count(), 0);

        map.Insert("again", new Counted(&deletions));
        map.Clear();
        EXPECT_EQ(deletions, 2);
        // Left in the map on purpose, so that the end of the block must delete it and bring the
        // counter to 3.
        map.Insert("last", new Counted(&deletions));
    }
    // The destructor is a clear.
    EXPECT_EQ(deletions, 3);
    // The map released these objects, so deleting them here is the only deletion they get.
    delete kept;
    delete two;
    delete four;
}

TEST(YNameMap, PlainValuesAndBorrowedPointersAreNotDeleted)
{
    YNameMap<int64_t> numbers;
    numbers.Insert("source", 42);
    EXPECT_EQ(numbers.Find("SOURCE"), 42);
    // A missing key yields 0, so Find alone cannot tell it from a stored 0.
    EXPECT_EQ(numbers.Find("other"), 0);

    int deletions = 0;
    // This object lives on the stack, so a map that deleted it would break the program. Both
    // Remove and the map's destructor get the chance.
    Counted borrowed(&deletions);
    {
        YNameMap<Counted*, YKeepMapValues> map;
        map.Insert("borrowed", &borrowed);
        EXPECT_EQ(map.Find("Borrowed"), &borrowed);
        map.Remove("borrowed");
        map.Insert("borrowed", &borrowed);
    }
    EXPECT_EQ(deletions, 0);
}

TEST(YPointerMap, AddressesDifferingAboveBit31ShareABucketAndStayApart)
{
    YPointerMap<int32_t, YKeepMapValues> map;
    // Both addresses have the low 32 bits 0x12345678 and differ only above them.
    const int64_t low = 0x0000000012345678;
    const int64_t high = 0x0000007F12345678;
    map.Insert(low, 1);
    map.Insert(high, 2);
    EXPECT_EQ(map.GetBucketCount(), 32);
    EXPECT_EQ(map.BucketOf(low), map.BucketOf(high));
    // Only the low 32 bits count. Their last five bits are 24, those of the value shifted by 7 are
    // 12, and 24 ^ 12 gives bucket 20.
    EXPECT_EQ(map.BucketOf(low), static_cast<int32_t>((0x12345678u ^ (0x12345678u >> 7)) & 31u));
    EXPECT_EQ(map.Find(low), 1);
    EXPECT_EQ(map.Find(high), 2);
    // The neighbouring address was never inserted, so the result is the default 0.
    EXPECT_EQ(map.Find(int64_t{0x12345679}), 0);
}

TEST(YPointerMap, IntegerKeysPickTheirBucketDirectlyAndOrderSigned)
{
    YPointerMap<int32_t, YKeepMapValues, YIntegerKeys> map;
    // The keys are all multiples of 32, so their low five bits are zero and they meet in bucket 0,
    // negative ones included.
    for (const int64_t key : std::initializer_list<int64_t>{-64, -32, 0, 32, 64, int64_t{1} << 40})
        map.Insert(key, static_cast<int32_t>(key % 1000) + 1);
    // Integer keys are masked without mixing: 37 & 31 is 5.
    EXPECT_EQ(map.BucketOf(37), 5);
    const auto& bucket = map.GetBucket(0);
    ASSERT_EQ(bucket.Count(), 6);
    // The order is signed, with -64 first; an unsigned comparison would put the negative keys
    // last.
    for (int32_t i = 1; i < bucket.Count(); ++i)
        EXPECT_LT(bucket[i - 1].key, bucket[i].key);
    // The remainder takes the sign of the dividend: -32 % 1000 is -32, and adding 1 gives -31.
    EXPECT_EQ(map.Find(int64_t{-32}), -31);
    EXPECT_EQ(map.Find(int64_t{1} << 40), static_cast<int32_t>((int64_t{1} << 40) % 1000) + 1);
}

TEST(YPointerMap, ReserveSetsPowerOfTwoBucketCounts)
{
    struct Case
    {
        int32_t n;
        int32_t buckets;
    };
    // Requests are rounded up to the next power of two, 5 to 8 and 33 to 64, because a mask of
    // count - 1 reaches all buckets only for such counts.
    const Case cases[] = {{1, 1}, {2, 2}, {3, 4}, {4, 4}, {5, 8}, {32, 32}, {33, 64}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.n);
        YPointerMap<int32_t, YKeepMapValues> map;
        map.Reserve(c.n);
        EXPECT_EQ(map.GetBucketCount(), c.buckets);
        EXPECT_EQ(map.GetMask(), c.buckets - 1);
        map.Insert(int64_t{77}, 5);
        // An insertion keeps the reserved count and does not fall back to the usual 32 buckets.
        EXPECT_EQ(map.GetBucketCount(), c.buckets);
        EXPECT_EQ(map.Find(int64_t{77}), 5);
    }
}

TEST(YPointerMap, ReserveOnAFilledMapKeepsEveryEntryFindable)
{
    int deletions = 0;
    YPointerMap<Counted*, YDeleteMapValues, YIntegerKeys> map;
    std::vector<Counted*> objects;
    for (int64_t key = 0; key < 200; ++key)
    {
        objects.push_back(new Counted(&deletions));
        map.Insert(key * 7, objects.back());
    }
    // The counts go up, down and up again. With a single bucket all 200 entries share it, and the
    // last step has to spread them out again.
    for (const int32_t n : {256, 2, 1, 64})
    {
        SCOPED_TRACE(n);
        map.Reserve(n);
        EXPECT_EQ(map.Count(), 200);
        for (int64_t key = 0; key < 200; ++key)
            ASSERT_EQ(map.Find(key * 7), objects[static_cast<size_t>(key)]) << key;
    }
    // Spreading the entries anew only moves the pointers; no object may be deleted on the way.
    EXPECT_EQ(deletions, 0);
    // Reserve(0) acts as a clear: the buckets go and the owned objects are deleted.
    map.Reserve(0);
    EXPECT_EQ(deletions, 200);
    EXPECT_EQ(map.Count(), 0);
    EXPECT_EQ(map.GetBucketCount(), 0);
}

TEST(YPointerMap, AddressFormTakesPointers)
{
    int deletions = 0;
    YPointerMap<Counted*> map;
    static const unsigned char imageBytes[2] = {1, 2};
    map.Insert(imageBytes, new Counted(&deletions));
    ASSERT_NE(map.Find(imageBytes), nullptr);
    // The key is the address itself, not the bytes behind it, so the next byte of the same array
    // is a different key.
    EXPECT_EQ(map.Find(imageBytes + 1), nullptr);
    EXPECT_TRUE(map.Remove(imageBytes));
    EXPECT_EQ(deletions, 1);
}

TEST(YCharCodeMap, MapsCharactersToBytes)
{
    YCharCodeMap map;
    // A miss is -1, which cannot be confused with a stored byte from 0 to 255.
    EXPECT_EQ(map.Find(u'A'), -1);
    // Fills 128 entries, from 0x0480 with byte 0x80 up to 0x04FF with byte 0xFF.
    for (int byte = 0x80; byte < 0x100; ++byte)
        map.Insert(static_cast<uint16_t>(0x0400 + byte), static_cast<uint8_t>(byte));
    // A second character may map to a byte already in use; 0x0480 must still give 0x80 as well.
    map.Insert(0x20AC, 0x80);
    EXPECT_EQ(map.Find(u'\x20AC'), 0x80);
    EXPECT_EQ(map.Find(u'\x04FF'), 0xFF);
    EXPECT_EQ(map.Find(u'\x0480'), 0x80);
    EXPECT_EQ(map.Find(u'\xFFFF'), -1);
    // 0x0400 is only the base of the range; the first mapped character is 0x0480.
    EXPECT_EQ(map.Find(u'\x0400'), -1);
}
