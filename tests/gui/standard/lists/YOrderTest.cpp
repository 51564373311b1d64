/*
 * Checks that YOrder turns an index into an arrangement of up to twelve items and back without
 * loss. Small counts are tried exhaustively and larger ones by sampling, with Decode filling the
 * entries from the index and Encode computing the index from the entries. Hand-worked orders then
 * pin down the numbering, and the remaining tests cover the 0 to 1 value scale, moves,
 * out-of-range input and nested locking.
 */
#include "gui/standard/lists/YOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace corvale
{
namespace order_test
{

std::vector<int32_t> Positions(const YOrder& order) { return {order.order, order.order + order.count}; }

bool IsPermutation(const YOrder& order)
{
    // Sorting a copy leaves the order under test untouched. A permutation of 0 .. count - 1 must
    // sort to exactly that run, so a repeated or out-of-range entry shows up as a mismatch.
    std::vector<int32_t> sorted = Positions(order);
    std::sort(sorted.begin(), sorted.end());
    for (int32_t i = 0; i < order.count; ++i)
        if (sorted[size_t(i)] != i)
            return false;
    return true;
}

// Fits int32_t up to n = 12 (479001600); 13! would overflow.
int32_t Factorial(int32_t n) { return n <= 1 ? 1 : n * Factorial(n - 1); }

// A re-entrant lock that counts holds and checks they are balanced.
struct CountingLock final : YLockable
{
    bool Lock(bool, bool, bool) override
    {
        ++depth;
        ++holds;
        return true;
    }
    void Unlock(bool) override { --depth; }
    // Falls again on Unlock, so it must end at 0, while holds only grows and so also counts nested
    // acquisitions.
    int depth = 0;
    int holds = 0;
};

TEST(YOrderTest, EveryIndexUpToSevenItemsDecodesToAPermutationThatEncodesBack)
{
    for (int32_t n = 1; n <= 7; ++n)
    {
        YOrder order;
        order.SetCount(n);
        std::vector<std::vector<int32_t>> seen;
        for (int32_t index = 0; index < Factorial(n); ++index)
        {
            order.index = index;
            order.Decode();
            ASSERT_TRUE(IsPermutation(order)) << n << " items, index " << index;
            seen.push_back(Positions(order));
            // Wipes the index so that the comparison below passes only if Encode computes it from
            // the entries.
            order.index = -1;
            order.Encode();
            ASSERT_EQ(order.index, index) << n << " items";
        }
        // std::unique finds only adjacent duplicates, hence the sort. With n! distinct
        // permutations, every possible order is reached.
        std::sort(seen.begin(), seen.end());
        EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end()) << n << " items: two indices share an order";
    }
}

TEST(YOrderTest, SampledIndicesUpToTwelveItemsRoundTrip)
{
    for (int32_t n = 8; n <= 12; ++n)
    {
        YOrder order;
        order.SetCount(n);
        // For 8 and 9 items the stride exceeds the last index, so just the two ends are probed; 12
        // items give 480 steps.
        const int32_t last = Factorial(n) - 1;
        // A stride prime to every radix, plus both ends.
        for (int64_t index = 0; index <= last; index += 1000003)
            for (const int32_t probe : {int32_t(index), int32_t(last - index)})
            {
                order.index = probe;
                order.Decode();
                ASSERT_TRUE(IsPermutation(order)) << n << " items, index " << probe;
                order.Encode();
                ASSERT_EQ(order.index, probe) << n << " items";
            }
    }
}

TEST(YOrderTest, WorkedOrdersAndTheValueScale)
{
    YOrder order;
    order.SetCount(3);
    // The lowest digit picks the first entry among the items left, in ascending order. Index 5 of
    // three items is 2 + 3 * 1: item 2 first, then item 1 out of {0, 1}, then 0.
    const struct
    {
        int32_t index;
        std::vector<int32_t> positions;
    } cases[] = {{0, {0, 1, 2}}, {1, {1, 0, 2}}, {3, {0, 2, 1}}, {5, {2, 1, 0}}};
    for (const auto& c : cases)
    {
        order.index = c.index;
        order.Decode();
        EXPECT_EQ(Positions(order), c.positions) << "index " << c.index;
    }

    // The loop left index 5, which one item cannot have; SetCount must replace it.
    order.SetCount(1);
    EXPECT_EQ(order.index, 0);
    EXPECT_EQ(Positions(order), std::vector<int32_t>({0}));

    order.SetCount(12);
    order.index = YOrder::ValueToIndex(1.0);
    EXPECT_EQ(order.index, 479001599);
    order.Decode();
    EXPECT_EQ(Positions(order), std::vector<int32_t>({11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
    order.index = YOrder::ValueToIndex(0.0);
    order.Decode();
    EXPECT_EQ(Positions(order), std::vector<int32_t>({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));

    // Reading rounds half up; writing holds the quotient to 0 .. 1.
    EXPECT_EQ(YOrder::ValueToIndex(4.4 / 479001599.0), 4);
    EXPECT_EQ(YOrder::ValueToIndex(4.6 / 479001599.0), 5);
    EXPECT_EQ(YOrder::ValueToIndex(2.0), 479001599);
    EXPECT_EQ(YOrder::ValueToIndex(-1.0), 0);
    EXPECT_DOUBLE_EQ(YOrder::IndexToValue(4), 4.0 / 479001599.0);
    EXPECT_DOUBLE_EQ(YOrder::IndexToValue(-5), 0.0);
}

TEST(YOrderTest, MoveShiftsTheEntriesBetweenAndEncodes)
{
    YOrder order;
    order.SetCount(3);
    // Item 0 leaves the front and items 1 and 2 each step down one place. The result {1, 2, 0}
    // encodes as 1 + 3 * 1 = 4.
    order.Move(0, 2);
    EXPECT_EQ(Positions(order), std::vector<int32_t>({1, 2, 0}));
    EXPECT_EQ(order.index, 4);
    order.Move(2, 0);
    EXPECT_EQ(Positions(order), std::vector<int32_t>({0, 1, 2}));
    EXPECT_EQ(order.index, 0);
    // Positions run from 0 to 2 here, so a move with either end outside that range changes
    // nothing.
    order.Move(0, 3);
    order.Move(-1, 1);
    EXPECT_EQ(Positions(order), std::vector<int32_t>({0, 1, 2}));
}

TEST(YOrderTest, CountIsHeldToTwelveAndBrokenOrdersStillDecodeToPermutations)
{
    YOrder order;
    order.SetCount(13);
    EXPECT_EQ(order.count, 12);
    order.SetCount(-4);
    EXPECT_EQ(order.count, 0);
    order.Decode(); // nothing to do
    order.Encode();
    EXPECT_EQ(order.index, 0);

    order.SetCount(12);
    std::fill(order.order, order.order + 12, 99); // no entry is an item
    order.Encode();
    order.Decode();
    EXPECT_TRUE(IsPermutation(order));
    // The remainder of a negative number is negative in C++ (-7 % 12 is -7), so a negative index
    // needs handling before its digits can pick items.
    order.index = -7;
    order.Decode();
    EXPECT_TRUE(IsPermutation(order));
}

TEST(YOrderTest, EveryOperationHoldsTheLockReentrantly)
{
    // Declared before the order so that it outlives it.
    CountingLock lock;
    YOrder order;
    order.lock = &lock;
    order.SetCount(4); // SetCount, then Decode inside it
    EXPECT_EQ(lock.holds, 2);
    order.Move(0, 3); // Move, then Encode inside it
    EXPECT_EQ(lock.holds, 4);
    EXPECT_EQ(lock.depth, 0);
}

} // namespace order_test
} // namespace corvale
