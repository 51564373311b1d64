#pragma once

#include "core/threads/YRealtimeScope.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace corvale::test
{

// Checks that audio-thread code neither allocates nor waits. A checker marks the thread that
// creates it as an audio thread until it is destroyed, and counts that thread's heap allocations
// (every form of operator new, malloc, calloc, realloc and the aligned allocations) and its
// waiting calls on the framework's locks, semaphores and spin waits. Other threads are never
// counted. Create, use and destroy it on one thread:
//
//     YRealtimeChecker checker;
//     for (...) block.Process(...);
//     EXPECT_REALTIME_CLEAN(checker);
class YRealtimeChecker
{
public:
    // Whether waiting calls are seen: they are reported by the library only in builds configured
    // with CORVALE_REALTIME_CHECK (every test build but Release); allocations are always seen.
#if defined(CORVALE_REALTIME_CHECK)
    static constexpr bool kSeesBlockingCalls = true;
#else
    static constexpr bool kSeesBlockingCalls = false;
#endif

    YRealtimeChecker() noexcept;
    ~YRealtimeChecker();
    YRealtimeChecker(const YRealtimeChecker&) = delete;
    YRealtimeChecker& operator=(const YRealtimeChecker&) = delete;

    int64_t GetAllocationCount() const noexcept { return allocations; }
    int64_t GetBlockingCallCount() const noexcept { return blockingCalls; }
    // The size of the largest single allocation counted, for checks that a loader takes no more
    // memory than its data can fill.
    std::size_t GetLargestAllocationBytes() const noexcept { return largestAllocationBytes; }
    bool IsClean() const noexcept { return allocations == 0 && blockingCalls == 0; }

    // Both counts and the first offence with its call stack; allocates, so call it after the
    // checked code (the assertion macro stops counting while it runs).
    std::string Describe() const;

    // Stops counting on the checker's thread while it lives, e.g. for test code that prepares the
    // next call or compares results between checked calls.
    class YPause
    {
    public:
        YPause() noexcept;
        ~YPause();
        YPause(const YPause&) = delete;
        YPause& operator=(const YPause&) = delete;
    };

private:
    static constexpr int32_t kMaxFrames = 40;

    friend struct YRealtimeCheckerAccess;

    // The first allocation or waiting call: what it was and where.
    struct YOffence
    {
        const char* what = nullptr; // the waiting primitive, or null for an allocation
        std::size_t bytes = 0;
        void* frames[kMaxFrames] = {};
        int32_t frameCount = 0;
    };

    void Record(const char* what, std::size_t bytes) noexcept;

    YRealtimeScope scope;
    YRealtimeChecker* outer = nullptr;
    int64_t allocations = 0;
    int64_t blockingCalls = 0;
    std::size_t largestAllocationBytes = 0;
    YOffence first;
};

// Block sizes for an audio-path run: calls sizes from 1 to maximum in a fixed shuffled order, with
// 1, the maximum, odd sizes and sizes spread over the whole range. Build the list before the
// checker.
std::vector<int32_t> RealtimeBlockSizes(int32_t maximum, int32_t calls = 1000);

// The predicate-formatter behind EXPECT_REALTIME_CLEAN.
::testing::AssertionResult RealtimeClean(const char* expression, const YRealtimeChecker& checker);

} // namespace corvale::test

// Expects no allocation and no waiting call on the checker's thread since it was created; the
// failure message gives the counts and the first offending call with its call stack.
#define EXPECT_REALTIME_CLEAN(checker) EXPECT_PRED_FORMAT1(::corvale::test::RealtimeClean, checker)
