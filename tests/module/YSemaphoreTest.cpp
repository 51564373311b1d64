/*
 * Checks how YFastSemaphore and YSemaphore account for their units, with Wait(false) used to show
 * that none is left over. The fast one's count goes below zero by one for each blocked waiter,
 * while the kernel one drops releases beyond its maximum.
 */
#include "ThreadTestHelpers.h"

#include "module/YSemaphore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace corvale
{
namespace
{

using testing_helpers::WaitFor;

TEST(YSemaphoreTest, FastSemaphoreHandsOutReleasedUnitsWithoutBlocking)
{
    YFastSemaphore semaphore;
    EXPECT_FALSE(semaphore.Wait(false));
    EXPECT_EQ(semaphore.GetCount(), 0); // a failed test leaves no phantom waiter behind
    semaphore.Release();
    semaphore.Release();
    EXPECT_EQ(semaphore.GetCount(), 2);
    EXPECT_TRUE(semaphore.Wait(true));
    EXPECT_TRUE(semaphore.Wait(false));
    EXPECT_FALSE(semaphore.Wait(false));
    EXPECT_EQ(semaphore.GetCount(), 0);
}

TEST(YSemaphoreTest, FastSemaphoreWakesEveryBlockedWaiterOnce)
{
    constexpr int kWaiters = 4;
    YFastSemaphore semaphore;
    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < kWaiters; ++i)
    {
        waiters.emplace_back([&] {
            if (semaphore.Wait(true))
                ++woken;
        });
    }
    // At -4 all four waiters are registered, so the four releases below must wake one each and
    // bring the count back to 0.
    ASSERT_TRUE(WaitFor([&] { return semaphore.GetCount() == -kWaiters; }));
    EXPECT_EQ(woken.load(), 0);
    for (int i = 0; i < kWaiters; ++i)
        semaphore.Release();
    for (auto& waiter : waiters)
        waiter.join();
    EXPECT_EQ(woken.load(), kWaiters);
    EXPECT_EQ(semaphore.GetCount(), 0);
    EXPECT_FALSE(semaphore.Wait(false));
}

TEST(YSemaphoreTest, KernelSemaphoreWaitsTestsAndStopsAtItsMaximum)
{
    YSemaphore semaphore(0, 2);
    EXPECT_FALSE(semaphore.Wait(false));
    // Three releases against a maximum of 2 leave two units, so the third wait below fails.
    for (int i = 0; i < 3; ++i)
        semaphore.Release();
    EXPECT_TRUE(semaphore.Wait(true));
    EXPECT_TRUE(semaphore.Wait(false));
    EXPECT_FALSE(semaphore.Wait(false));

    // The release may come before or after this wait starts; the unit is kept, so both orders
    // pass.
    std::thread waiter([&] { EXPECT_TRUE(semaphore.Wait(true)); });
    semaphore.Release();
    waiter.join();
}

} // namespace
} // namespace corvale
