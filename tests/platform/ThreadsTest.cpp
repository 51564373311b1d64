#include "platform/ProcessorId.h"
#include "platform/Sync.h"
#include "platform/Threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>

namespace corvale::platform
{
namespace
{

struct GateProbe
{
    std::atomic<bool> entered{false};
    std::atomic<uint64_t> threadId{0};
};

int32_t EnterProbe(void* argument)
{
    auto* probe = static_cast<GateProbe*>(argument);
    probe->threadId = GetCurrentThreadId();
    probe->entered = true;
    return 42;
}

TEST(ThreadsTest, GatedThreadRunsOnlyAfterItsGateOpensAndHandsBackItsExitCode)
{
    GateProbe probe;
    SystemThread* thread = CreateGatedThread(&EnterProbe, &probe);
    ASSERT_NE(thread, nullptr);
    // The thread exists and can be given a priority, but its entry has not run.
    EXPECT_NE(SetThreadPriority(thread, 2), ThreadPriorityResult::Failed);
    SleepMilliseconds(5);
    EXPECT_FALSE(probe.entered.load());
    OpenThreadGate(thread);
    OpenThreadGate(thread); // opening twice is harmless
    EXPECT_EQ(JoinAndCloseThread(thread), 42);
    EXPECT_TRUE(probe.entered.load());
    EXPECT_NE(probe.threadId.load(), GetCurrentThreadId());
}

TEST(ThreadsTest, PriorityLevelsAreBestEffortAndOnlyBadLevelsFail)
{
    EXPECT_EQ(CreateGatedThread(nullptr, nullptr), nullptr);
    GateProbe probe;
    SystemThread* thread = CreateGatedThread(&EnterProbe, &probe);
    ASSERT_NE(thread, nullptr);
    // Raising may be refused for want of a privilege; that is never a failure.
    for (int32_t level = 0; level <= 6; ++level)
    {
        SCOPED_TRACE(level);
        EXPECT_NE(SetThreadPriority(thread, level), ThreadPriorityResult::Failed);
    }
    EXPECT_EQ(SetThreadPriority(thread, -1), ThreadPriorityResult::Failed);
    EXPECT_EQ(SetThreadPriority(thread, 7), ThreadPriorityResult::Failed);
    EXPECT_EQ(SetThreadPriority(nullptr, 3), ThreadPriorityResult::Failed);
    OpenThreadGate(thread);
    JoinAndCloseThread(thread);

    const int32_t expected[] = {19, 10, 5, 0, -5, -10, -20};
    for (int32_t level = 0; level <= 6; ++level)
        EXPECT_EQ(GetNiceValueForPriority(level), expected[level]);
}

int32_t CloseItself(void* argument)
{
    auto** self = static_cast<SystemThread**>(argument);
    while (__atomic_load_n(self, __ATOMIC_ACQUIRE) == nullptr)
        YieldThread();
    return JoinAndCloseThread(*self) == 0 ? 7 : 8;
}

TEST(ThreadsTest, ThreadClosedFromItsOwnEntryFreesItself)
{
    SystemThread* self = nullptr;
    SystemThread* thread = CreateGatedThread(&CloseItself, &self);
    ASSERT_NE(thread, nullptr);
    __atomic_store_n(&self, thread, __ATOMIC_RELEASE);
    OpenThreadGate(thread);
    // Nothing to join: the leak checker of the sanitizer build reports a record left behind.
    SleepMilliseconds(20);
}

TEST(ThreadsTest, SemaphoreCountsUnitsUpToItsMaximum)
{
    Semaphore semaphore(1, 2);
    EXPECT_EQ(semaphore.GetCount(), 1);
    EXPECT_TRUE(semaphore.Release());
    EXPECT_FALSE(semaphore.Release()); // at the maximum
    EXPECT_EQ(semaphore.GetCount(), 2);
    EXPECT_TRUE(semaphore.TryWait());
    EXPECT_TRUE(semaphore.Wait());
    EXPECT_FALSE(semaphore.TryWait());
    EXPECT_EQ(semaphore.GetCount(), 0);

    std::atomic<int32_t> taken{0};
    std::thread waiter([&] {
        for (int i = 0; i < 3; ++i)
        {
            if (semaphore.Wait())
                ++taken;
        }
    });
    for (int i = 0; i < 3; ++i)
    {
        while (!semaphore.Release())
            YieldThread();
    }
    waiter.join();
    EXPECT_EQ(taken.load(), 3);
}

TEST(ThreadsTest, ProcessorReadsAnswerOnThisMachine)
{
    EXPECT_GE(GetHardwareThreadCount(), 1);
#if defined(__x86_64__)
    const ProcessorIdRegisters leaf0 = ReadProcessorId(0, 0);
    EXPECT_GE(leaf0.eax, 1u);
    const ProcessorIdRegisters leaf1 = ReadProcessorId(1, 0);
    EXPECT_NE(leaf1.edx & (1u << 26), 0u); // SSE2 on every x86-64 processor
    if ((leaf1.ecx & (1u << 27)) != 0)
    {
        EXPECT_NE(ReadExtendedControlRegister0() & 0x3, 0u); // x87 and SSE states
    }
#endif
}

} // namespace
} // namespace corvale::platform
