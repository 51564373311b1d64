#pragma once

#include "core/threads/YCriticalSection.h"

#include <cstdint>

namespace corvale
{

// One scratch buffer handed out by the pool: working memory for the length of one call. The
// caller uses data (32-byte aligned, at least the requested bytes) and never writes the other
// fields; the links belong to the pool's free lists and are null while the buffer is handed out.
struct YScratchBuffer
{
    YScratchBuffer* previous = nullptr;
    YScratchBuffer* next = nullptr;
    float* data = nullptr;
    // 0 .. 4 for the size classes, -1 for an oversize buffer, kScratchBufferNotPooled for a record
    // that does not belong to the pool (releasing it does nothing).
    int32_t sizeClass = 0;
    // Bytes of data.
    int32_t size = 0;
};

// The size class of records that wrap memory of their own and are never pooled.
inline constexpr int32_t kScratchBufferNotPooled = 2147483647;
// The size class of buffers above the largest class.
inline constexpr int32_t kScratchBufferOversize = -1;
// Class c holds buffers of 256 x 4^c bytes; requests above the largest use the oversize list.
inline constexpr int32_t kScratchBufferClassCount = 5;
inline constexpr int32_t kScratchBufferSmallestBytes = 256;
inline constexpr int32_t kScratchBufferLargestClassBytes = 65536;

// The process-wide pool of scratch buffers behind AcquireScratchBuffer and ReleaseScratchBuffer.
// Released buffers are kept in free lists (five size classes and one oversize list) and handed
// out again most recently released first, so after the first blocks no request touches the heap.
// Any thread (audio, workers, GUI) may acquire and release: each list has its own lock, held only
// around its list operation. Pools other than Instance() exist for tests.
class YScratchBufferPool
{
public:
    YScratchBufferPool() = default;
    // Frees every buffer held in the lists; buffers handed out at that moment are not freed.
    ~YScratchBufferPool();
    YScratchBufferPool(const YScratchBufferPool&) = delete;
    YScratchBufferPool& operator=(const YScratchBufferPool&) = delete;

    // The pool of the process, built on first use and destroyed at unload.
    static YScratchBufferPool& Instance();

    // A buffer of at least bytes bytes (0 and negative values take the smallest class). The
    // caller owns it until it releases it. Throws std::bad_alloc when memory runs out; the pool
    // is unchanged then.
    YScratchBuffer* Acquire(int32_t bytes);
    // Gives the buffer back to its list and clears the handle; a null handle or a record that
    // does not belong to the pool is left alone.
    void Release(YScratchBuffer*& handle) noexcept;

    // Frees every buffer held in the six lists, each list under its own lock. Buffers handed out
    // at that moment return to the emptied lists when released. Called at module teardown.
    void Purge() noexcept;

    // The number of free buffers in a list: a size class 0 .. 4 or kScratchBufferOversize.
    int32_t GetFreeCount(int32_t sizeClass) const;

    // The size class of a request (kScratchBufferOversize above the largest class).
    static int32_t ClassForBytes(int32_t bytes) noexcept;

private:
    struct YFreeList
    {
        YScratchBuffer* head = nullptr; // most recently released
        YScratchBuffer* tail = nullptr; // least recently released
        int32_t count = 0;
        mutable YCriticalSection lock;
    };

    YFreeList& ListFor(int32_t sizeClass) noexcept;
    static void Unlink(YFreeList& list, YScratchBuffer* buffer) noexcept;
    static void FreeAll(YFreeList& list) noexcept;
    YScratchBuffer* AcquireOversize(int32_t bytes);

    YFreeList classLists[kScratchBufferClassCount];
    YFreeList oversizeList;
};

// A buffer of at least bytes bytes from the process-wide pool (see YScratchBufferPool::Acquire).
YScratchBuffer* AcquireScratchBuffer(int32_t bytes);
// Gives a buffer back to the process-wide pool and clears the handle; null is ignored.
void ReleaseScratchBuffer(YScratchBuffer*& handle) noexcept;

// Holds a scratch buffer of the process-wide pool for one scope and releases it when the scope
// is left, also by an exception. Lives on the stack of the thread that acquired it.
class YScratchBufferGuard
{
public:
    explicit YScratchBufferGuard(int32_t bytes) : buffer(AcquireScratchBuffer(bytes)) {}
    ~YScratchBufferGuard() { ReleaseScratchBuffer(buffer); }
    YScratchBufferGuard(const YScratchBufferGuard&) = delete;
    YScratchBufferGuard& operator=(const YScratchBufferGuard&) = delete;

    YScratchBuffer* Get() const noexcept { return buffer; }
    float* Floats() const noexcept { return buffer->data; }
    int32_t GetSize() const noexcept { return buffer->size; }

private:
    YScratchBuffer* buffer;
};

} // namespace corvale
