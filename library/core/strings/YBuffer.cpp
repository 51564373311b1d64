#include "core/strings/YBuffer.h"

#include "core/YException.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace corvale
{

namespace
{

uint8_t* AllocateBytes(int64_t byteCount)
{
    if (byteCount <= 0)
        return nullptr;
    if (static_cast<uint64_t>(byteCount) > SIZE_MAX)
        throw std::bad_alloc();
    auto* block = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(byteCount)));
    if (block == nullptr)
        throw std::bad_alloc();
    return block;
}

} // namespace

YBuffer::YBuffer(int64_t byteCount)
{
    if (byteCount < 0)
        throw YException(YString::Literal("Invalid buffer size."), kErrorInvalidArgument);
    data = AllocateBytes(byteCount);
    size = byteCount;
}

YBuffer::YBuffer(const YBuffer& other) : YBuffer(other.size > 0 ? other.size : 0)
{
    if (size > 0)
        std::memcpy(data, other.data, static_cast<size_t>(size));
}

YBuffer::YBuffer(YBuffer&& other) noexcept : data(other.data), size(other.size), borrowed(other.borrowed)
{
    other.data = nullptr;
    other.size = 0;
    other.borrowed = false;
}

YBuffer& YBuffer::operator=(const YBuffer& other)
{
    if (this != &other)
    {
        YBuffer copy(other);
        *this = std::move(copy);
    }
    return *this;
}

YBuffer& YBuffer::operator=(YBuffer&& other) noexcept
{
    if (this != &other)
    {
        Clear();
        data = other.data;
        size = other.size;
        borrowed = other.borrowed;
        other.data = nullptr;
        other.size = 0;
        other.borrowed = false;
    }
    return *this;
}

YBuffer::~YBuffer()
{
    Clear();
}

YBuffer YBuffer::Adopt(void* block, int64_t byteCount) noexcept
{
    YBuffer buffer;
    buffer.data = static_cast<uint8_t*>(block);
    buffer.size = block != nullptr && byteCount > 0 ? byteCount : 0;
    return buffer;
}

YBuffer YBuffer::Borrow(const void* bytes, int64_t byteCount) noexcept
{
    YBuffer buffer;
    buffer.Attach(bytes, byteCount);
    return buffer;
}

void YBuffer::Clear() noexcept
{
    if (!borrowed)
        std::free(data);
    data = nullptr;
    size = 0;
    borrowed = false;
}

void YBuffer::Attach(const void* bytes, int64_t byteCount) noexcept
{
    Clear();
    data = static_cast<uint8_t*>(const_cast<void*>(bytes));
    size = bytes != nullptr && byteCount > 0 ? byteCount : 0;
    borrowed = true;
}

void YBuffer::Resize(int64_t byteCount)
{
    if (byteCount < 0)
        throw YException(YString::Literal("Invalid buffer size."), kErrorInvalidArgument);
    if (byteCount == 0)
    {
        Clear();
        return;
    }
    if (borrowed)
    {
        uint8_t* block = AllocateBytes(byteCount);
        if (size > 0)
            std::memcpy(block, data, static_cast<size_t>(size < byteCount ? size : byteCount));
        data = block;
        borrowed = false;
    }
    else
    {
        if (static_cast<uint64_t>(byteCount) > SIZE_MAX)
            throw std::bad_alloc();
        void* block = std::realloc(data, static_cast<size_t>(byteCount));
        if (block == nullptr)
            throw std::bad_alloc();
        data = static_cast<uint8_t*>(block);
    }
    size = byteCount;
}

uint8_t* YBuffer::Release() noexcept
{
    uint8_t* block = data;
    data = nullptr;
    size = 0;
    borrowed = false;
    return block;
}

int64_t YBuffer::GetStringLength(int64_t offset) const
{
    if (offset < 0 || offset >= size)
        throw YException(YString::Literal("Invalid buffer GetStringLength call."));
    const void* zero = std::memchr(data + offset, 0, static_cast<size_t>(size - offset));
    if (zero == nullptr)
        throw YException(YString::Literal("Not a terminated string for GetStringLength."));
    return static_cast<const uint8_t*>(zero) - (data + offset);
}

void YBuffer::CheckRange(int64_t offset, int64_t length) const
{
    // Written so that no sum can overflow.
    if (offset < 0 || length < 0 || offset > size || length > size - offset)
        throw YException(YString::Literal("Data range not available."));
}

} // namespace corvale
