#pragma once

#include "platform/SharedLibrary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#if defined(__has_include)
#if __has_include(<sanitizer/allocator_interface.h>) && defined(__SANITIZE_ADDRESS__)
#include <sanitizer/allocator_interface.h>
#define CORVALE_LOADER_HEAP_MEASURED 1
#endif
#endif

// What the tests of the shipped objects loaded from their files share: the output check of a block
// and the check that loading and unloading leaves nothing behind.
namespace corvale::test
{

// The bytes the process has allocated, -1 where the heap cannot be measured.
inline int64_t HeapBytes()
{
#ifdef CORVALE_LOADER_HEAP_MEASURED
    return int64_t(__sanitizer_get_current_allocated_bytes());
#else
    return -1;
#endif
}

// Whether the first n samples of each channel are finite and not subnormal.
inline bool SamplesAreClean(const std::vector<float>* channels, int32_t channelCount, int32_t n)
{
    for (int32_t c = 0; c < channelCount; ++c)
    {
        for (int32_t i = 0; i < n; ++i)
        {
            const int kind = std::fpclassify(channels[c][size_t(i)]);
            if (kind == FP_NAN || kind == FP_INFINITE || kind == FP_SUBNORMAL)
                return false;
        }
    }
    return true;
}

// The cycles after the first. A cycle takes seconds under ThreadSanitizer, whose races between the
// loader, the message thread and the unload show within a few cycles; the leak checks run the
// hundred in the other builds.
#if defined(__SANITIZE_THREAD__)
inline constexpr int32_t kRepeatedLoadCycles = 10;
#else
inline constexpr int32_t kRepeatedLoadCycles = 100;
#endif

// Runs a load, use and unload cycle kRepeatedLoadCycles times after a first one (which may leave what the
// process keeps for good, the runtime's own caches) and expects the threads and open files as
// they were and, where it can be measured, the heap grown by less than 256 KiB.
template <typename Cycle>
void ExpectRepeatedLoadsLeaveNothingBehind(const Cycle& cycle)
{
    cycle();
    const int32_t threads = platform::CountThreads();
    const int32_t descriptors = platform::CountOpenFileDescriptors();
    const int64_t heap = HeapBytes();
    for (int32_t i = 0; i < kRepeatedLoadCycles && !::testing::Test::HasFatalFailure(); ++i)
        cycle();
    EXPECT_EQ(platform::CountThreads(), threads);
    EXPECT_EQ(platform::CountOpenFileDescriptors(), descriptors);
    if (heap >= 0)
    {
        EXPECT_LT(HeapBytes() - heap, 256 * 1024) << "heap growth over 100 loads";
    }
}

} // namespace corvale::test
