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

// Lives as long as the process: the thread may still be running when the test has returned.
struct SelfClosingProbe
{
    std::atomic<SystemThread*> self{nullptr};
    std::atomic<bool> closed{false};
};

SelfClosingProbe selfClosing;

int32_t CloseItself(void* argument)
{
    auto* probe = static_cast<SelfClosingProbe*>(argument);
    SystemThread* self = nullptr;
    while ((self = probe->self.load(std::memory_order_acquire)) == nullptr)
        YieldThread();
    const int32_t result = JoinAndCloseThread(self) == 0 ? 7 : 8;
    probe->closed.store(true, std::memory_order_release);
    return result;
}

TEST(ThreadsTest, ThreadClosedFromItsOwnEntryFreesItself)
{
    SystemThread* thread = CreateGatedThread(&CloseItself, &selfClosing);
    ASSERT_NE(thread, nullptr);
    selfClosing.self.store(thread, std::memory_order_release);
    OpenThreadGate(thread);
    // Nothing to join: the leak checker of the sanitizer build reports a record left behind.
    // A loaded machine may start the thread late, so wait for it rather than a fixed time.
    for (int32_t waited = 0; waited < 30000 && !selfClosing.closed.load(std::memory_order_acquire); ++waited)
        SleepMilliseconds(1);
    EXPECT_TRUE(selfClosing.closed.load(std::memory_order_acquire));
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
