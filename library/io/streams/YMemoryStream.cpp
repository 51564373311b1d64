/*
 * Keeps a run of bytes in one block that is either owned, on the C heap, or borrowed from a
 * caller; the position never passes the size, nor the size the capacity. Write asks Grow for room,
 * and Grow also turns borrowed memory into an owned copy. Attach and DetachBuffer pass blocks in
 * and out and use Clear to return to the empty state. The borrowed flag decides whether Clear
 * frees the block, so it must change together with the data pointer.
 */
#include "io/streams/YMemoryStream.h"

#include "core/YException.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace corvale
{

namespace
{

// The capacity for needed bytes: exact at the first allocation, then the smallest power of two
// not below the need, never below the current capacity.
int64_t GrownCapacity(int64_t capacity, int64_t needed) noexcept
{
    if (needed <= capacity)
        return capacity;
    // A first write of 10 bytes gives a capacity of 10; one more byte then needs 11 and gives 16.
    if (capacity == 0)
        return needed;
    // The doubling below must stop here, because shifting past 2^62 would overflow int64_t; a
    // larger need is taken as it is.
    constexpr int64_t kLargestPowerOfTwo = int64_t{1} << 62;
    if (needed > kLargestPowerOfTwo)
        return needed;
    int64_t grown = 1;
    while (grown < needed)
        grown <<= 1;
    return std::max(grown, capacity);
}

void* Reallocate(void* block, int64_t byteCount)
{
    if (static_cast<uint64_t>(byteCount) > SIZE_MAX)
        throw std::bad_alloc();
    // A null block makes this a plain allocation. On failure the old block stays valid, and since
    // callers store the result only on return, the stream is unchanged.
    void* grown = std::realloc(block, static_cast<size_t>(byteCount));
    if (grown == nullptr)
        throw std::bad_alloc();
    return grown;
}

} // namespace

YMemoryStream::~YMemoryStream()
{
    Clear();
}

void YMemoryStream::Grow(int64_t needed)
{
    // For a write that fits into read-only memory this equals the current capacity, and only the
    // move into an owned block matters.
    const int64_t newCapacity = GrownCapacity(capacity, needed);
    if (borrowed)
    {
        // Memory that is not ours is never reallocated or, when given as const, written: the data
        // moves into an owned block first.
        auto* block = static_cast<uint8_t*>(Reallocate(nullptr, newCapacity));
        if (size > 0)
            std::memcpy(block, data, static_cast<size_t>(size));
        data = block;
        borrowed = false;
        readOnly = false;
    }
    else
        data = static_cast<uint8_t*>(Reallocate(data, newCapacity));
    capacity = newCapacity;
}

void YMemoryStream::Write(const void* bytes, int64_t count)
{
    if (count < 0)
        throw YException(YString::Literal("Trying to write a block of negative size."));
    if (count == 0)
        return;
    if (count > std::numeric_limits<int64_t>::max() - position)
        throw std::bad_alloc();
    // Includes the existing size, so a write in the middle keeps the tail: size 10, position 2 and
    // count 3 still need 10.
    const int64_t needed = std::max(size, position + count);
    if (needed > capacity || readOnly)
        Grow(needed);
    std::memmove(data + position, bytes, static_cast<size_t>(count));
    position += count;
    size = std::max(size, position);
}

int64_t YMemoryStream::Read(void* buffer, int64_t count)
{
    if (count < 0)
        throw YException(YString::Literal("Trying to read a block of negative size."));
    count = std::min(count, size - position);
    if (count <= 0)
        return 0;
    std::memcpy(buffer, data + position, static_cast<size_t>(count));
    position += count;
    return count;
}

int32_t YMemoryStream::ReadLine(char* buffer, int64_t capacity)
{
    if (capacity < 0)
        throw YException(YString::Literal("Trying to read a string of negative size."));
    if (capacity == 0)
        return kLineEnded;
    if (position >= size)
    {
        buffer[0] = 0;
        return kLineStreamEnded;
    }
    const int64_t limit = capacity - 1;
    int64_t stored = 0;
    if (stored == limit)
    {
        buffer[0] = 0;
        return kLineBufferFull;
    }
    while (position < size)
    {
        const uint8_t byte = data[position++];
        if (byte == 13)
            continue;
        if (byte == 10)
        {
            buffer[stored] = 0;
            return kLineEnded;
        }
        // The buffer can fill just before the line feed: "ab" and a line feed with capacity 3 give
        // "ab" as full, and the next call gives an empty piece that ends the line.
        buffer[stored++] = static_cast<char>(byte);
        if (stored == limit)
        {
            buffer[stored] = 0;
            return kLineBufferFull;
        }
    }
    buffer[stored] = 0;
    return kLineEnded;
}

int64_t YMemoryStream::Seek(int64_t offset, int32_t origin)
{
    position = ResolveClampedSeek(offset, origin, position, size);
    return position;
}

void YMemoryStream::Attach(uint8_t* bytes, int64_t byteCount, bool writable)
{
    Clear();
    if (bytes == nullptr || byteCount <= 0)
        return;
    data = bytes;
    capacity = byteCount;
    size = byteCount;
    borrowed = true;
    readOnly = !writable;
}

void YMemoryStream::AttachBuffer(void* bytes, int64_t byteCount)
{
    Attach(static_cast<uint8_t*>(bytes), byteCount, true);
}

void YMemoryStream::AttachBuffer(const void* bytes, int64_t byteCount)
{
    Attach(static_cast<uint8_t*>(const_cast<void*>(bytes)), byteCount, false);
}

YBuffer YMemoryStream::DetachBuffer()
{
    YBuffer buffer;
    if (borrowed)
        buffer = YBuffer::Borrow(data, size);
    else
    {
        // Shrinking may throw; the stream still holds its block then, as nothing has been handed
        // over yet.
        if (size > 0 && size < capacity)
            data = static_cast<uint8_t*>(Reallocate(data, size));
        if (size == 0)
        {
            std::free(data);
            data = nullptr;
        }
        buffer = YBuffer::Adopt(data, size);
    }
    // The block now belongs to the record: forget it, then reset as Clear does.
    data = nullptr;
    Clear();
    return buffer;
}

void YMemoryStream::Clear() noexcept
{
    if (!borrowed)
        std::free(data);
    data = nullptr;
    capacity = 0;
    borrowed = false;
    readOnly = false;
    size = 0;
    position = 0;
}

} // namespace corvale
