/*
 * Gathers small writes in one block and hands them to a stream in larger pieces. Append fills the
 * block, WriteHeld passes it on and empties it, and both Close and the destructor end in
 * FreeBlock. Stream, block and held count are public state that callers may also work on, so count
 * has to stay between 0 and capacity. Without a block the capacity is 0 and appends go straight to
 * the stream.
 */
#include "io/streams/YStreamWriteBuffer.h"

#include "core/YException.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace corvale
{

namespace
{

constexpr int64_t kMaxCapacity = 0x7FFFFFFF;

YStream& RequireStream(YStream* stream)
{
    if (stream == nullptr)
        throw YException(YString::Literal("Service \"write to stream\" is not implemented."), kErrorNotImplemented);
    return *stream;
}

} // namespace

YStreamWriteBuffer::YStreamWriteBuffer(YStream* target, int64_t blockCapacity) : stream(target)
{
    // The held count is 32-bit.
    if (blockCapacity > kMaxCapacity)
        blockCapacity = kMaxCapacity;
    if (blockCapacity > 0)
    {
        if (static_cast<uint64_t>(blockCapacity) > SIZE_MAX)
            throw std::bad_alloc();
        buffer = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(blockCapacity)));
        if (buffer == nullptr)
            throw std::bad_alloc();
        capacity = blockCapacity;
    }
}

YStreamWriteBuffer::YStreamWriteBuffer(YStream* target, uint8_t* block, int64_t blockCapacity) noexcept
    : stream(target), buffer(block), capacity(block != nullptr && blockCapacity > 0 ? blockCapacity : 0),
      borrowed(true)
{
    if (capacity > kMaxCapacity)
        capacity = kMaxCapacity;
}

YStreamWriteBuffer::~YStreamWriteBuffer()
{
    if (stream != nullptr && count > 0)
    {
        // A destructor cannot report the failure; writers that need to know call Close.
        try
        {
            stream->Write(buffer, count);
        }
        catch (...)
        {
        }
    }
    FreeBlock();
}

void YStreamWriteBuffer::Append(const void* bytes, int64_t byteCount)
{
    if (byteCount < 0)
        throw YException(YString::Literal("Trying to write a block of negative size."));
    // The sum must stay below the capacity: with 1,000 of 1,024 bytes held, 23 more are kept,
    // while 24 go to the stream.
    if (count + byteCount < capacity)
    {
        if (byteCount > 0)
            std::memcpy(buffer + count, bytes, static_cast<size_t>(byteCount));
        count += static_cast<int32_t>(byteCount);
        return;
    }
    // The held bytes are older, so they have to reach the stream before the new ones.
    WriteHeld();
    RequireStream(stream).Write(bytes, byteCount);
}

void YStreamWriteBuffer::WriteHeld()
{
    if (count <= 0)
        return;
    RequireStream(stream).Write(buffer, count);
    // Reset only after Write has returned; when it raises, the bytes are still held.
    count = 0;
}

void YStreamWriteBuffer::Close()
{
    WriteHeld();
    stream = nullptr;
    FreeBlock();
}

void YStreamWriteBuffer::FreeBlock() noexcept
{
    if (!borrowed)
        std::free(buffer);
    buffer = nullptr;
    capacity = 0;
    borrowed = false;
    count = 0;
}

} // namespace corvale
