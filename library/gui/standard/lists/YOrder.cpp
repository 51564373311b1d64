/*
 * Converts between an order of items and a single integer, and moves entries within that order.
 * Decode takes mixed-radix digits off the index, each picking one of the items still left, and
 * Encode finds the same digits again from the order. Both must treat position 0 as the lowest
 * digit, or a stored index would recall another order.
 */
#include "gui/standard/lists/YOrder.h"

#include "core/threads/YScopedLock.h"

#include <algorithm>
#include <cmath>

namespace corvale
{

namespace
{

int32_t HeldOrderCount(int32_t count) noexcept { return std::clamp(count, 0, YOrder::kMaxCount); }

} // namespace

void YOrder::SetCount(int32_t newCount)
{
    YScopedLock hold(lock);
    count = HeldOrderCount(newCount);
    index = 0;
    Decode();
}

// With 3 items, index 3 gives the digits 0 and 1: position 0 takes item 0, position 1 takes the
// second of {1, 2}, and the one item left fills position 2, so the order is 0, 2, 1.
void YOrder::Decode()
{
    YScopedLock hold(lock);
    const int32_t n = HeldOrderCount(count);
    if (n == 0)
        return;
    int32_t available[kMaxCount];
    for (int32_t i = 0; i < n; ++i)
        available[i] = i;
    // Unsigned, so that any stored index (a negative one too) reads as digits.
    uint32_t rest = static_cast<uint32_t>(index);
    int32_t left = n;
    for (int32_t p = 0; p < n - 1; ++p)
    {
        const uint32_t radix = static_cast<uint32_t>(n - p);
        const int32_t pick = static_cast<int32_t>(rest % radix);
        order[p] = available[pick];
        std::copy(available + pick + 1, available + left, available + pick);
        --left;
        rest /= radix;
    }
    order[n - 1] = available[0];
}

void YOrder::Encode()
{
    YScopedLock hold(lock);
    const int32_t n = HeldOrderCount(count);
    int32_t available[kMaxCount];
    int32_t digit[kMaxCount] = {};
    for (int32_t i = 0; i < n; ++i)
        available[i] = i;
    int32_t left = n;
    for (int32_t p = 0; p < n; ++p)
    {
        int32_t* found = std::find(available, available + left, order[p]);
        digit[p] = static_cast<int32_t>(found - available);
        // A repeated or out-of-range entry is not found: its digit is then the number of items
        // left, and none is removed.
        if (found != available + left)
        {
            std::copy(found + 1, available + left, available + digit[p]);
            --left;
        }
    }
    // A broken order can give digits one above their radix; the sum then wraps instead of
    // overflowing, and decoding still gives a permutation.
    uint32_t a = 0;
    // The highest digit goes in first, so 0, 2, 1 gives 1 * 3 + 0 = 3. The last position has no
    // choice left and adds no digit.
    for (int32_t k = n - 2; k >= 0; --k)
        a = a * static_cast<uint32_t>(n - k) + static_cast<uint32_t>(digit[k]);
    index = static_cast<int32_t>(a);
}

void YOrder::Move(int32_t fromPosition, int32_t toPosition)
{
    YScopedLock hold(lock);
    const int32_t n = HeldOrderCount(count);
    if (fromPosition < 0 || fromPosition >= n || toPosition < 0 || toPosition >= n)
        return;
    const int32_t moved = order[fromPosition];
    // The ranges overlap, so the copy direction follows the move: Move(0, 2) turns 0, 1, 2, 3 into
    // 1, 2, 0, 3.
    if (fromPosition < toPosition)
        std::copy(order + fromPosition + 1, order + toPosition + 1, order + fromPosition);
    else
        std::copy_backward(order + toPosition, order + fromPosition, order + fromPosition + 1);
    order[toPosition] = moved;
    Encode();
}

double YOrder::IndexToValue(int32_t index) noexcept
{
    return std::clamp(static_cast<double>(index) / kLargestIndex, 0.0, 1.0);
}

int32_t YOrder::ValueToIndex(double value) noexcept
{
    if (!(value > 0.0)) // NaN too
        return 0;
    return static_cast<int32_t>(std::min(value, 1.0) * kLargestIndex + 0.5);
}

} // namespace corvale
