#include "core/memory/YScratchBufferPool.h"

#include "core/threads/YScopedLock.h"

#include <memory>
#include <new>

namespace corvale
{

namespace
{

constexpr std::align_val_t kScratchAlignment{32};

float* AllocateBlock(int32_t bytes)
{
    return static_cast<float*>(::operator new(static_cast<size_t>(bytes), kScratchAlignment));
}

void FreeBlock(float* block) noexcept
{
    if (block != nullptr)
        ::operator delete(block, kScratchAlignment);
}

// A record with a block of its own; nothing is left behind when either allocation fails.
YScratchBuffer* NewBuffer(int32_t sizeClass, int32_t bytes)
{
    auto buffer = std::make_unique<YScratchBuffer>();
    buffer->data = AllocateBlock(bytes);
    buffer->sizeClass = sizeClass;
    buffer->size = bytes;
    return buffer.release();
}

} // namespace

YScratchBufferPool::~YScratchBufferPool()
{
    Purge();
}

YScratchBufferPool& YScratchBufferPool::Instance()
{
    static YScratchBufferPool pool;
    return pool;
}

int32_t YScratchBufferPool::ClassForBytes(int32_t bytes) noexcept
{
    if (bytes > kScratchBufferLargestClassBytes)
        return kScratchBufferOversize;
    int32_t sizeClass = 0;
    for (int32_t classBytes = kScratchBufferSmallestBytes; classBytes < bytes; classBytes *= 4)
        ++sizeClass;
    return sizeClass;
}

YScratchBufferPool::YFreeList& YScratchBufferPool::ListFor(int32_t sizeClass) noexcept
{
    return sizeClass < 0 ? oversizeList : classLists[sizeClass];
}

void YScratchBufferPool::Unlink(YFreeList& list, YScratchBuffer* buffer) noexcept
{
    if (buffer->previous != nullptr)
        buffer->previous->next = buffer->next;
    else
        list.head = buffer->next;
    if (buffer->next != nullptr)
        buffer->next->previous = buffer->previous;
    else
        list.tail = buffer->previous;
    buffer->previous = nullptr;
    buffer->next = nullptr;
    --list.count;
}

YScratchBuffer* YScratchBufferPool::Acquire(int32_t bytes)
{
    const int32_t sizeClass = ClassForBytes(bytes);
    if (sizeClass == kScratchBufferOversize)
        return AcquireOversize(bytes);

    YFreeList& list = classLists[sizeClass];
    YScopedLock hold(list.lock);
    if (YScratchBuffer* buffer = list.head)
    {
        Unlink(list, buffer);
        return buffer;
    }
    return NewBuffer(sizeClass, kScratchBufferSmallestBytes << (2 * sizeClass));
}

YScratchBuffer* YScratchBufferPool::AcquireOversize(int32_t bytes)
{
    YFreeList& list = oversizeList;
    YScopedLock hold(list.lock);
    if (list.head == nullptr)
        return NewBuffer(kScratchBufferOversize, bytes);

    // The first buffer large enough, most recently released first; failing that the largest one
    // (the first of equals) grows, so the list never holds more buffers than were used at once.
    YScratchBuffer* taken = nullptr;
    YScratchBuffer* largest = list.head;
    for (YScratchBuffer* buffer = list.head; buffer != nullptr; buffer = buffer->next)
    {
        if (buffer->size >= bytes)
        {
            taken = buffer;
            break;
        }
        if (buffer->size > largest->size)
            largest = buffer;
    }
    if (taken == nullptr)
    {
        // The new block comes first, so a failure leaves the old one in the list.
        float* block = AllocateBlock(bytes);
        FreeBlock(largest->data);
        largest->data = block;
        largest->size = bytes;
        taken = largest;
    }
    Unlink(list, taken);
    return taken;
}

void YScratchBufferPool::Release(YScratchBuffer*& handle) noexcept
{
    YScratchBuffer* buffer = handle;
    if (buffer == nullptr || buffer->sizeClass == kScratchBufferNotPooled)
        return;
    // A second release through the same handle cannot link the buffer twice.
    handle = nullptr;

    YFreeList& list = ListFor(buffer->sizeClass);
    YScopedLock hold(list.lock);
    buffer->previous = nullptr;
    buffer->next = list.head;
    if (list.head != nullptr)
        list.head->previous = buffer;
    else
        list.tail = buffer;
    list.head = buffer;
    ++list.count;
}

void YScratchBufferPool::FreeAll(YFreeList& list) noexcept
{
    YScopedLock hold(list.lock);
    YScratchBuffer* buffer = list.head;
    while (buffer != nullptr)
    {
        YScratchBuffer* next = buffer->next;
        FreeBlock(buffer->data);
        delete buffer;
        buffer = next;
    }
    list.head = nullptr;
    list.tail = nullptr;
    list.count = 0;
}

void YScratchBufferPool::Purge() noexcept
{
    for (YFreeList& list : classLists)
        FreeAll(list);
    FreeAll(oversizeList);
}

int32_t YScratchBufferPool::GetFreeCount(int32_t sizeClass) const
{
    const YFreeList& list = sizeClass < 0 ? oversizeList : classLists[sizeClass];
    YScopedLock hold(list.lock);
    return list.count;
}

YScratchBuffer* AcquireScratchBuffer(int32_t bytes)
{
    return YScratchBufferPool::Instance().Acquire(bytes);
}

void ReleaseScratchBuffer(YScratchBuffer*& handle) noexcept
{
    YScratchBufferPool::Instance().Release(handle);
}

} // namespace corvale
