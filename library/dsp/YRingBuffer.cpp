/*
 * Keeps a run of recent float values: each push overwrites the slot at the position and moves it
 * on, wrapping at the length. In a full buffer the position thus marks both the next slot to write
 * and the oldest value. Elements are accessed through relaxed atomics, so a single value is read
 * whole, but nothing orders one access against another.
 */
#include "dsp/YRingBuffer.h"

#include <algorithm>
#include <atomic>

namespace corvale
{

namespace
{

// From 3 upwards this rounds up to a power of two, so 5 gives 8; smaller lengths stay as they are.
int32_t StorageFor(int32_t length) noexcept
{
    if (length < 3)
        return length;
    int32_t capacity = 4;
    while (capacity < length)
        capacity <<= 1;
    return capacity;
}

} // namespace

float YRingBuffer::Get(int32_t index) const noexcept
{
    return std::atomic_ref<float>(const_cast<float&>(storage[index])).load(std::memory_order_relaxed);
}

void YRingBuffer::Set(int32_t index, float value) noexcept
{
    std::atomic_ref<float>(storage[index]).store(value, std::memory_order_relaxed);
}

void YRingBuffer::Reserve(int32_t capacity)
{
    // Storage never shrinks here, so a length that is cut and later restored needs no new
    // allocation.
    if (capacity <= storage.Count())
        return;
    YFloatArray grown;
    grown.SetCount(StorageFor(capacity));
    const int32_t n = GetLength();
    for (int32_t i = 0; i < n; ++i)
        grown[i] = Get(i);
    storage = std::move(grown);
}

void YRingBuffer::Clear() noexcept
{
    length.store(0, std::memory_order_relaxed);
    position.store(0, std::memory_order_relaxed);
}

void YRingBuffer::Fill(float value) noexcept
{
    const int32_t n = GetLength();
    for (int32_t i = 0; i < n; ++i)
        Set(i, value);
    SetPosition(0);
}

void YRingBuffer::Push(float value) noexcept
{
    const int32_t n = GetLength();
    if (n <= 0)
        return;
    int32_t p = GetPosition();
    if (p < 0 || p >= n)
        p = 0;
    Set(p, value);
    SetPosition(p + 1 == n ? 0 : p + 1);
}

void YRingBuffer::Reverse(int32_t count) noexcept
{
    for (int32_t i = 0, j = count - 1; i < j; ++i, --j)
    {
        const float a = Get(i);
        Set(i, Get(j));
        Set(j, a);
    }
}

// A negative count turns the other way: -1 with 5 values becomes 4. Rotating 1 2 3 4 5 by 2 passes
// through 2 1 3 4 5 and 2 1 5 4 3 to 3 4 5 1 2.
void YRingBuffer::RotateLeft(int32_t count) noexcept
{
    const int32_t n = GetLength();
    if (n <= 1)
        return;
    count %= n;
    if (count < 0)
        count += n;
    if (count == 0)
        return;
    // Three reversals rotate in place without a second buffer.
    Reverse(count);
    for (int32_t i = count, j = n - 1; i < j; ++i, --j)
    {
        const float a = Get(i);
        Set(i, Get(j));
        Set(j, a);
    }
    Reverse(n);
}

// Copies in storage order, not by age; the oldest value may lie anywhere in the result.
void YRingBuffer::CopyTo(float* destination) const noexcept
{
    const int32_t n = GetLength();
    for (int32_t i = 0; i < n; ++i)
        destination[i] = Get(i);
}

void YRingBuffer::SetLength(int32_t newLength, bool plain, float fill)
{
    newLength = std::max(newLength, 0);
    const int32_t oldLength = GetLength();
    if (newLength == oldLength)
        return;
    Reserve(newLength);
    if (plain)
    {
        for (int32_t i = oldLength; i < newLength; ++i)
            Set(i, fill);
        if (GetPosition() >= newLength)
            SetPosition(0);
        length.store(newLength, std::memory_order_relaxed);
        return;
    }
    // Oldest first, then newest first, so that cutting or extending at the end works on the
    // oldest values; the final reversal puts the newest back at the end.
    RotateLeft(GetPosition());
    SetPosition(0);
    // Cutting 1 2 3 4 5 to 3 values gives 5 4 3 2 1, then 3 4 5. Growing 1 2 3 to 5 puts two fills
    // ahead of the 1, where the next pushes overwrite them first.
    Reverse(oldLength);
    for (int32_t i = oldLength; i < newLength; ++i)
        Set(i, fill);
    Reverse(newLength);
    length.store(newLength, std::memory_order_relaxed);
}

void AppendValue(YFloatArray& values, int32_t count, const float& value)
{
    if (count <= 0)
        return;
    const int32_t first = values.Count();
    // The reference may point into values itself, and SetCount may move that memory.
    const float copy = value;
    values.SetCount(first + count);
    std::fill(values.Data() + first, values.Data() + first + count, copy);
}

} // namespace corvale
