/*
 * Keeps the ring's values in a cell array published through an atomic pointer, so that the writer
 * can replace the array while another thread reads. Larger storage travels in a loop:
 * StageCapacity puts a block in the staged slot, TakeStaged swaps it in through Adopt and leaves
 * the old one in the retired slot, and the next StageCapacity frees that. Both slots are emptied
 * by exchange, so a block has one owner at a time. SetLength reshapes the contents in place with
 * RotateLeft and Reverse.
 */
#include "dsp/delay/YRingBuffer.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <utility>

namespace corvale
{

namespace
{

// Doubling from 4 gives 5 values a block of 8 and 9 values one of 16; lengths 0, 1 and 2 come back
// unchanged.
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

YRingBuffer::~YRingBuffer()
{
    delete staged.exchange(nullptr);
    delete retired.exchange(nullptr);
}

float YRingBuffer::Get(int32_t index) const noexcept
{
    return std::atomic_ref<float>(cells.load(std::memory_order_acquire)[index])
        .load(std::memory_order_relaxed);
}

void YRingBuffer::Set(int32_t index, float value) noexcept
{
    std::atomic_ref<float>(cells.load(std::memory_order_acquire)[index])
        .store(value, std::memory_order_relaxed);
}

// On return block owns the old cells, so the caller decides how long they outlive a reader still
// using them: Reserve lets them go at once, TakeStaged parks them in retired.
void YRingBuffer::Adopt(YFloatArray& block) noexcept
{
    const int32_t n = std::min(GetLength(), block.Count());
    for (int32_t i = 0; i < n; ++i)
        block[i] = Get(i);
    std::swap(storage, block);
    // The cells before the capacity, so that a reader who sees the capacity reads the new cells.
    cells.store(storage.Data(), std::memory_order_release);
    capacity.store(storage.Count(), std::memory_order_release);
}

void YRingBuffer::Reserve(int32_t newCapacity)
{
    if (newCapacity <= GetCapacity())
        return;
    YFloatArray grown;
    grown.SetCount(StorageFor(newCapacity));
    Adopt(grown);
}

void YRingBuffer::StageCapacity(int32_t newCapacity)
{
    delete retired.exchange(nullptr, std::memory_order_acq_rel);
    const int32_t size = StorageFor(newCapacity);
    if (size <= GetCapacity())
        return;
    // Taking the block out first keeps the writer from adopting it while its size is read; a
    // TakeStaged that needs it meanwhile finds null and returns false.
    YFloatArray* waiting = staged.exchange(nullptr, std::memory_order_acq_rel);
    if (waiting != nullptr && waiting->Count() >= size)
    {
        staged.store(waiting, std::memory_order_release);
        return;
    }
    delete waiting;
    auto block = std::make_unique<YFloatArray>();
    block->SetCount(size);
    staged.store(block.release(), std::memory_order_release);
}

bool YRingBuffer::TakeStaged(int32_t count) noexcept
{
    if (count <= GetCapacity())
        return true;
    // The old storage goes back through the one retired slot, so a take waits until the reading
    // thread has freed the last one.
    if (retired.load(std::memory_order_acquire) != nullptr)
        return false;
    YFloatArray* block = staged.exchange(nullptr, std::memory_order_acq_rel);
    if (block == nullptr)
        return false;
    if (block->Count() < count)
    {
        // Staged for a shorter length: it waits for the reading thread to stage more.
        retired.store(block, std::memory_order_release);
        return false;
    }
    Adopt(*block);
    retired.store(block, std::memory_order_release);
    return true;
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
    // SetPosition accepts any value, so a position outside the length restarts at 0 instead of
    // writing outside the ring.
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

void YRingBuffer::RotateLeft(int32_t count) noexcept
{
    const int32_t n = GetLength();
    if (n <= 1)
        return;
    // A negative count rotates right: -1 on 5 values becomes 4 to the left. With count 2, A B C D
    // E turns into B A C D E, then B A E D C, then C D E A B.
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
    // Growing here frees the old cells at once. With a reader running, the writer first needs a
    // TakeStaged for this length that returned true; Reserve then has nothing to do.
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
    // A B C D, oldest first, becomes D C B A. Growing to 6 gives D C B A f f and finally f f A B C
    // D; shrinking to 2 reverses only D C and leaves C D.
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
    // value may refer to an element of values, whose storage SetCount can move, so it is copied
    // before the resize.
    const float copy = value;
    values.SetCount(first + count);
    std::fill(values.Data() + first, values.Data() + first + count, copy);
}

} // namespace corvale
