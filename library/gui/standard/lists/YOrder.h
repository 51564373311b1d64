#pragma once

#include "core/threads/YLockable.h"

#include <cstdint>

namespace corvale
{

// An order of up to 12 items, kept both as the list of item indices by position and as one
// integer, the permutation's index in a mixed-radix (factorial) numbering, so that a parameter
// can store, automate and recall an order as one normalised value. Every operation holds the
// lock when one is set; the lock must let its holder take it again. Any thread that holds it.
struct YOrder
{
    static constexpr int32_t kMaxCount = 12;
    // 12! - 1: the value scale is the same for every item count.
    static constexpr int32_t kLargestIndex = 479001599;

    // Holds the count to 0 .. 12, sets the index to 0 and decodes, giving 0, 1, ..., count - 1.
    void SetCount(int32_t newCount);
    // Index to order. Any index gives a permutation; a quotient left after the last digit is
    // ignored. Nothing happens with a count of 0.
    void Decode();
    // Order to index. An order that is not a permutation still gives some index.
    void Encode();
    // Moves the entry at one position to another, the entries between shifting toward the gap,
    // then encodes. Positions outside the count change nothing.
    void Move(int32_t fromPosition, int32_t toPosition);

    // The normalised value that carries an index (index / 479001599, held to 0 .. 1) and back
    // (rounded half up).
    static double IndexToValue(int32_t index) noexcept;
    static int32_t ValueToIndex(double value) noexcept;

    int32_t count = 0;
    int32_t index = 0;
    // order[p] is the item shown at position p.
    int32_t order[kMaxCount] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    YLockable* lock = nullptr;
};

} // namespace corvale
