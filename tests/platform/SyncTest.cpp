/*
 * Checks that thread ids tell threads apart and that pausing a thread keeps errno.
 */
#include "platform/Sync.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <thread>

namespace corvale::platform
{

TEST(SyncTest, ThreadIdsAreNonZeroStableAndDistinct)
{
    const uint64_t mine = GetCurrentThreadId();
    EXPECT_NE(mine, 0u);
    EXPECT_EQ(GetCurrentThreadId(), mine);
    uint64_t other = 0;
    // The join comes before other is read, so a plain variable is enough.
    std::thread([&other] { other = GetCurrentThreadId(); }).join();
    EXPECT_NE(other, 0u);
    EXPECT_NE(other, mine);
}

TEST(SyncTest, SleepAndYieldLeaveTheLastErrorAlone)
{
    // Set beforehand so that any change shows, with zero and negative durations included.
    errno = EACCES;
    SleepMilliseconds(1);
    SleepMilliseconds(0);
    SleepMilliseconds(-5);
    YieldThread();
    PauseProcessor();
    EXPECT_EQ(errno, EACCES);
}

} // namespace corvale::platform
