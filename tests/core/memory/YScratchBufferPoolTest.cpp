#include "core/memory/YScratchBufferPool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace corvale
{
namespace
{

bool IsAligned32(const void* block)
{
    return reinterpret_cast<std::uintptr_t>(block) % 32 == 0;
}

TEST(YScratchBufferPoolTest, RequestsTakeTheSmallestClassThatHoldsThem)
{
    struct Case
    {
        int32_t bytes;
        int32_t sizeClass;
        int32_t size;
    };
    const Case cases[] = {
        {-5, 0, 256},  {0, 0, 256},      {1, 0, 256},      {256, 0, 256},         {257, 1, 1024},
        {1024, 1, 1024}, {1025, 2, 4096}, {16385, 4, 65536}, {65536, 4, 65536}, {65537, -1, 65537},
    };
    YScratchBufferPool pool;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bytes);
        YScratchBuffer* buffer = pool.Acquire(c.bytes);
        EXPECT_EQ(buffer->sizeClass, c.sizeClass);
        EXPECT_EQ(buffer->size, c.size);
        EXPECT_TRUE(IsAligned32(buffer->data));
        EXPECT_EQ(buffer->previous, nullptr);
        EXPECT_EQ(buffer->next, nullptr);
        // The whole buffer is usable.
        std::memset(buffer->data, 0x5A, static_cast<size_t>(buffer->size));
        pool.Release(buffer);
        EXPECT_EQ(buffer, nullptr);
    }
}

TEST(YScratchBufferPoolTest, TheMostRecentlyReleasedBufferComesBackFirst)
{
    YScratchBufferPool pool;
    YScratchBuffer* a = pool.Acquire(1000);
    YScratchBuffer* b = pool.Acquire(1000);
    YScratchBuffer* const firstA = a;
    YScratchBuffer* const firstB = b;
    pool.Release(a);
    pool.Release(b);
    EXPECT_EQ(pool.GetFreeCount(1), 2);

    YScratchBuffer* again = pool.Acquire(600);
    EXPECT_EQ(again, firstB);
    EXPECT_EQ(pool.GetFreeCount(1), 1);
    YScratchBuffer* next = pool.Acquire(1024);
    EXPECT_EQ(next, firstA);
    EXPECT_EQ(pool.GetFreeCount(1), 0);
    // Other classes are untouched.
    EXPECT_EQ(pool.GetFreeCount(0), 0);
    pool.Release(again);
    pool.Release(next);
}

TEST(YScratchBufferPoolTest, OversizeRequestsReuseTheFirstLargeEnoughBufferOrGrowTheLargest)
{
    YScratchBufferPool pool;
    YScratchBuffer* large = pool.Acquire(200000);
    YScratchBuffer* small = pool.Acquire(100000);
    YScratchBuffer* const largeRecord = large;
    YScratchBuffer* const smallRecord = small;
    pool.Release(large);
    pool.Release(small); // now the head
    EXPECT_EQ(pool.GetFreeCount(kScratchBufferOversize), 2);

    YScratchBuffer* fits = pool.Acquire(150000);
    EXPECT_EQ(fits, largeRecord);
    EXPECT_EQ(fits->size, 200000);
    pool.Release(fits);

    // Nothing holds 300,000 bytes: the largest buffer grows to exactly that, the other stays.
    YScratchBuffer* grown = pool.Acquire(300000);
    EXPECT_EQ(grown, largeRecord);
    EXPECT_EQ(grown->size, 300000);
    EXPECT_EQ(grown->sizeClass, kScratchBufferOversize);
    EXPECT_TRUE(IsAligned32(grown->data));
    std::memset(grown->data, 0, 300000);
    EXPECT_EQ(pool.GetFreeCount(kScratchBufferOversize), 1);

    // The head is taken when it is large enough.
    YScratchBuffer* head = pool.Acquire(70000);
    EXPECT_EQ(head, smallRecord);
    EXPECT_EQ(head->size, 100000);
    pool.Release(grown);
    pool.Release(head);
    EXPECT_EQ(pool.GetFreeCount(kScratchBufferOversize), 2);
}

TEST(YScratchBufferPoolTest, NullHandlesAndForeignRecordsAreIgnoredOnRelease)
{
    YScratchBufferPool pool;
    YScratchBuffer* none = nullptr;
    pool.Release(none);
    ReleaseScratchBuffer(none);

    float own[4] = {};
    YScratchBuffer foreign;
    foreign.data = own;
    foreign.sizeClass = kScratchBufferNotPooled;
    foreign.size = sizeof own;
    YScratchBuffer* handle = &foreign;
    pool.Release(handle);
    EXPECT_EQ(handle, &foreign);
    EXPECT_EQ(foreign.next, nullptr);
    for (int32_t sizeClass = -1; sizeClass < kScratchBufferClassCount; ++sizeClass)
        EXPECT_EQ(pool.GetFreeCount(sizeClass), 0);
}

TEST(YScratchBufferPoolTest, PurgeEmptiesEveryListAndLaterReleasesStillReturn)
{
    YScratchBufferPool pool;
    YScratchBuffer* kept = pool.Acquire(100);
    std::vector<YScratchBuffer*> buffers = {pool.Acquire(100), pool.Acquire(5000), pool.Acquire(70000)};
    for (YScratchBuffer*& buffer : buffers)
        pool.Release(buffer);
    EXPECT_EQ(pool.GetFreeCount(0), 1);

    pool.Purge();
    for (int32_t sizeClass = -1; sizeClass < kScratchBufferClassCount; ++sizeClass)
        EXPECT_EQ(pool.GetFreeCount(sizeClass), 0);

    // A buffer handed out during the purge survives it and goes back to the emptied list.
    kept->data[0] = 1.0f;
    pool.Release(kept);
    EXPECT_EQ(pool.GetFreeCount(0), 1);
    YScratchBuffer* again = pool.Acquire(10);
    EXPECT_EQ(pool.GetFreeCount(0), 0);
    pool.Release(again);
}

TEST(YScratchBufferPoolTest, GuardReturnsTheBufferToTheProcessPoolAlsoOnException)
{
    YScratchBuffer* seen = nullptr;
    try
    {
        YScratchBufferGuard guard(3000);
        seen = guard.Get();
        EXPECT_EQ(guard.GetSize(), 4096);
        guard.Floats()[1023] = 2.0f;
        throw 1;
    }
    catch (int)
    {
    }
    // The released buffer is the head of its class list again.
    YScratchBuffer* next = AcquireScratchBuffer(4000);
    EXPECT_EQ(next, seen);
    ReleaseScratchBuffer(next);
}

TEST(YScratchBufferPoolTest, ThreadsAcquireAndReleaseConcurrently)
{
    YScratchBufferPool pool;
    std::vector<std::thread> threads;
    for (int32_t t = 0; t < 4; ++t)
    {
        threads.emplace_back([&pool, t] {
            for (int32_t i = 0; i < 2000; ++i)
            {
                YScratchBuffer* a = pool.Acquire(100 + (i % 3) * 1000);
                YScratchBuffer* b = pool.Acquire(70000 + t * 1000);
                a->data[0] = static_cast<float>(i);
                b->data[0] = static_cast<float>(t);
                pool.Release(b);
                pool.Release(a);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // No list holds more buffers than were out of it at once: each thread holds at most one buffer
    // of any one class (the small ones cycle through several classes) and one oversize buffer.
    for (int32_t sizeClass = -1; sizeClass < kScratchBufferClassCount; ++sizeClass)
        EXPECT_LE(pool.GetFreeCount(sizeClass), 4) << "class " << sizeClass;
    EXPECT_LE(pool.GetFreeCount(kScratchBufferOversize), 4);
}

} // namespace
} // namespace corvale
