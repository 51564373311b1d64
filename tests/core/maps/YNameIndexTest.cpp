/*
 * Checks an index that finds a name's position in a fixed table, ignoring case and accents.
 * Construction does no indexing; the first Find, or an explicit Build, sets up the slots and the
 * chains that link them. The tests look names up and inspect that inner structure with
 * ExpectWellFormed, which needs a built index and at least one name. The last test lets several
 * threads race for the first lookup.
 */
#include "core/maps/YNameIndex.h"

#include <gtest/gtest.h>
#include <set>
#include <thread>
#include <vector>

namespace corvale
{
namespace
{

// Several names differ only in their last character, so a lookup must tell apart names with a long
// common start.
constexpr const char* kSmoothingNames[] = {"Mode 1", "Mode 2", "Mode 3", "Free 1", "Double 1", "Double 2", "Smooth 1",
                                           "Smooth 2", "Stairs", "Pulses", "Saw", "Triangles", "Sines"};
constexpr const char* kTwoNames[] = {"Mode 1", "Mode 2"};
// constinit demands initialization at compile time, so the index is usable before any start-up
// code runs. Although const, it can still be built later.
constinit const YNameIndex kTwoNameIndex(kTwoNames);

// Every slot holds one name, every name is in one slot, and every chain ends.
void ExpectWellFormed(const YNameIndexBase& index)
{
    ASSERT_TRUE(index.IsBuilt());
    const int32_t n = index.GetCount();
    std::set<int32_t> held;
    for (int32_t s = 0; s < n; ++s)
    {
        held.insert(index.GetSlot(s));
        int32_t steps = 0;
        // Slots run from 0 to n - 1, so the value n is free to mark the end of a chain.
        for (int32_t at = s; at != n; at = index.GetNext(at))
        {
            ASSERT_GE(at, 0);
            ASSERT_LT(at, n);
            // A chain without repeats visits at most n slots. Without this limit, links that form
            // a circle would keep the loop running forever.
            ASSERT_LE(++steps, n) << "chain from slot " << s << " does not end";
        }
    }
    // With n different values, the smallest 0 and the largest n - 1, each name number occurs
    // exactly once.
    EXPECT_EQ(held.size(), static_cast<size_t>(n));
    EXPECT_EQ(*held.begin(), 0);
    EXPECT_EQ(*held.rbegin(), n - 1);
}

TEST(YNameIndexTest, SmoothingTableFindsEveryNameAnyCaseAndAccent)
{
    const YNameIndex index(kSmoothingNames);
    // Must come before the first Find, which builds the index.
    EXPECT_FALSE(index.IsBuilt());
    for (int32_t i = 0; i < 13; ++i)
    {
        SCOPED_TRACE(kSmoothingNames[i]);
        EXPECT_EQ(index.Find(YString::Literal(kSmoothingNames[i])), i);
        EXPECT_EQ(index.Find(YString(kSmoothingNames[i])), i);
    }
    EXPECT_TRUE(index.IsBuilt());
    EXPECT_EQ(index.GetPrefixLength(), 8);
    ExpectWellFormed(index);

    struct Case
    {
        const char16_t* name;
        int32_t expected;
    };
    // "Sine" and "Sines and more" make sure that a matching start is not enough and the whole name
    // is compared. A miss gives -1.
    const Case cases[] = {
        {u"sines", 12},
        {u"SINES", 12},
        {u"Sines", 12},
        {u"S\u00CEN\u00C9S", 12},
        {u"smooth 2", 7},
        {u"D\u00F6uble 2", 5},
        {u"Sines and more", -1},
        {u"Mode 4", -1},
        {u"Sine", -1},
        {u"", -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "case " << (&c - cases));
        EXPECT_EQ(index.Find(YString(c.name)), c.expected);
    }
}

TEST(YNameIndexTest, TwoNameTableSharesSlotZeroAndChainsToSlotOne)
{
    const YNameIndexBase& index = kTwoNameIndex;
    index.Build();
    EXPECT_EQ(index.GetPrefixLength(), 1);
    EXPECT_EQ(index.GetSlot(0), 0);
    // The chain runs from slot 0 to slot 1 and then to 2, the name count, which ends it. Finding
    // "mode 2" depends on this link.
    EXPECT_EQ(index.GetNext(0), 1);
    EXPECT_EQ(index.GetSlot(1), 1);
    EXPECT_EQ(index.GetNext(1), 2);
    EXPECT_EQ(index.Find(YString(u"mode 2")), 1);
    EXPECT_EQ(index.Find(YString(u"MODE 1")), 0);
}

TEST(YNameIndexTest, OddTablesStayWellFormed)
{
    // Of two equal names the first is found, so the empty text gives 0 here.
    static constexpr const char* kEmptyNames[] = {"", ""};
    // The first four names agree in eight characters and differ only in the ninth.
    static constexpr const char* kSameStart[] = {"abcdefgh1", "abcdefgh2", "abcdefgh3", "abcdefgh4", "x"};
    static constexpr const char* kWithEmpty[] = {"One", "", "Three"};
    const YNameIndex empty(kEmptyNames);
    const YNameIndex sameStart(kSameStart);
    const YNameIndex withEmpty(kWithEmpty);

    EXPECT_EQ(empty.Find(YString(u"")), 0);
    EXPECT_EQ(empty.GetPrefixLength(), 1);
    ExpectWellFormed(empty);
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(sameStart.Find(YString(kSameStart[i])), i);
    ExpectWellFormed(sameStart);
    // An empty entry in the table is a name like the others and is found at its position; in the
    // smoothing table, which has none, the empty text is a miss.
    EXPECT_EQ(withEmpty.Find(YString(u"")), 1);
    EXPECT_EQ(withEmpty.Find(YString(u"three")), 2);
    ExpectWellFormed(withEmpty);
}

TEST(YNameIndexTest, ConcurrentFirstLookupsBuildOnce)
{
    const YNameIndex index(kSmoothingNames);
    std::vector<std::thread> threads;
    // -2 is neither a position nor the -1 of a miss, so a result that was never written stands
    // out.
    std::vector<int32_t> results(8, -2);
    // The threads write to separate elements of a vector that no longer grows, so the index is the
    // only thing they contend for.
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] { results[static_cast<size_t>(t)] = index.Find(YString(kSmoothingNames[t])); });
    // The results may be read only after all threads have been joined.
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < 8; ++t)
        EXPECT_EQ(results[static_cast<size_t>(t)], t);
    ExpectWellFormed(index);
}

} // namespace
} // namespace corvale
