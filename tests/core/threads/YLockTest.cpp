#include "core/threads/YCriticalSection.h"
#include "core/YException.h"
#include "core/threads/YGlobalCriticalSection.h"
#include "core/threads/YScopedLock.h"
#include "core/threads/YSharedExclusiveLock.h"
#include "core/threads/YTicketLock.h"
#include "support/YRealtimeChecker.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace corvale
{
namespace
{

// Only a guard against hangs: nothing here is expected to take more than a blink.
constexpr auto kGenerousWait = std::chrono::seconds(30);
// Time given to a thread that must stay blocked, before checking that it still is.
constexpr auto kBlockedGrace = std::chrono::milliseconds(50);

// Waits for a result that must come; a deadlock ends the test run instead of hanging it.
template <typename T>
T Await(std::future<T>& result)
{
    if (result.wait_for(kGenerousWait) != std::future_status::ready)
    {
        std::fprintf(stderr, "A lock operation did not finish; the test would hang.\n");
        std::abort();
    }
    return result.get();
}

template <typename T>
bool StillBlocked(std::future<T>& result)
{
    return result.wait_for(kBlockedGrace) == std::future_status::timeout;
}

// A thread of its own that runs the steps it is given one after the other, so that a test can
// take and give back holds on a particular thread.
class StepThread
{
public:
    StepThread() : thread([this] { Loop(); }) {}
    ~StepThread()
    {
        {
            std::lock_guard<std::mutex> hold(mutex);
            stopping = true;
        }
        wake.notify_one();
        thread.join();
    }

    std::future<bool> Start(std::function<bool()> step)
    {
        std::packaged_task<bool()> task(std::move(step));
        std::future<bool> result = task.get_future();
        {
            std::lock_guard<std::mutex> hold(mutex);
            steps.push_back(std::move(task));
        }
        wake.notify_one();
        return result;
    }

    bool Run(std::function<bool()> step)
    {
        std::future<bool> result = Start(std::move(step));
        return Await(result);
    }

    // One attempt that does not wait; a hold it gets is given back at once.
    bool TryLock(YLockable& lock, bool exclusive)
    {
        return Run([&lock, exclusive] {
            const bool taken = lock.Lock(false, exclusive, false);
            if (taken)
                lock.Unlock(exclusive);
            return taken;
        });
    }

    bool Lock(YLockable& lock, bool wait, bool exclusive)
    {
        return Run([&lock, wait, exclusive] { return lock.Lock(wait, exclusive, false); });
    }

    void Unlock(YLockable& lock, bool exclusive)
    {
        Run([&lock, exclusive] {
            lock.Unlock(exclusive);
            return true;
        });
    }

private:
    void Loop()
    {
        for (;;)
        {
            std::packaged_task<bool()> task;
            {
                std::unique_lock<std::mutex> hold(mutex);
                wake.wait(hold, [this] { return stopping || !steps.empty(); });
                if (steps.empty())
                    return;
                task = std::move(steps.front());
                steps.pop_front();
            }
            task();
        }
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::packaged_task<bool()>> steps;
    bool stopping = false;
    std::thread thread;
};

class MockLockable : public YLockable
{
public:
    MOCK_METHOD(bool, Lock, (bool wait, bool exclusive, bool spin), (override));
    MOCK_METHOD(void, Unlock, (bool exclusive), (override));
};

// ---- YCriticalSection and YScopedLock ------------------------------------------------------

TEST(YCriticalSectionTest, IsRecursiveAndShutsOutOtherThreadsUntilFullyLeft)
{
    YCriticalSection section;
    StepThread other;
    EXPECT_TRUE(section.Lock(false, true, false));
    EXPECT_TRUE(section.Lock(true, true, false));
    EXPECT_FALSE(other.TryLock(section, true));
    section.Unlock(true);
    EXPECT_FALSE(other.TryLock(section, false));
    section.Unlock(true);
    EXPECT_TRUE(other.TryLock(section, true));
}

TEST(YCriticalSectionTest, APassLetsItsThreadThroughWhileAnotherHoldsAndShutsOutNobodyElse)
{
    YCriticalSection section;
    StepThread holder;
    StepThread passing;
    StepThread other;
    ASSERT_TRUE(holder.Lock(section, true, true));
    // The pass holder's holds, waiting or not, succeed at once and give nothing back.
    EXPECT_TRUE(passing.Run([&section] {
        section.GrantPass();
        const bool tried = section.Lock(false, true, false);
        const bool waited = section.Lock(true, true, false);
        section.Unlock(true);
        section.Unlock(true);
        return tried && waited;
    }));
    EXPECT_FALSE(other.TryLock(section, true));
    holder.Unlock(section, true);
    // The pass took nothing: another thread gets in, and the pass holder passes again meanwhile.
    ASSERT_TRUE(other.Lock(section, true, true));
    EXPECT_TRUE(passing.TryLock(section, true));
    other.Unlock(section, true);
    // Once revoked, the thread takes the section as everyone does.
    EXPECT_TRUE(passing.Run([&section] {
        section.RevokePass();
        return true;
    }));
    ASSERT_TRUE(holder.Lock(section, true, true));
    EXPECT_FALSE(passing.TryLock(section, true));
    holder.Unlock(section, true);
    EXPECT_TRUE(passing.TryLock(section, true));
}

// ---- YTicketLock ---------------------------------------------------------------------------

TEST(YTicketLockTest, IsRecursiveAndShutsOutOtherThreadsUntilFullyLeft)
{
    YTicketLock lock;
    StepThread other;
    EXPECT_EQ(lock.CountQueued(), 0u);
    EXPECT_TRUE(lock.Lock(false, true, false));
    EXPECT_TRUE(lock.Lock(true, true, false));
    EXPECT_TRUE(lock.Lock(false, true, false));
    EXPECT_FALSE(other.TryLock(lock, true));
    // One holder, however often it holds; a refused attempt leaves nothing in the queue.
    EXPECT_EQ(lock.CountQueued(), 1u);
    lock.Unlock(true);
    lock.Unlock(true);
    EXPECT_FALSE(other.TryLock(lock, true));
    lock.Unlock(true);
    EXPECT_EQ(lock.CountQueued(), 0u);
    EXPECT_TRUE(other.TryLock(lock, true));
    // A waiting hold of another thread keeps this one out until it is given back.
    ASSERT_TRUE(other.Lock(lock, true, true));
    EXPECT_FALSE(lock.Lock(false, true, false));
    other.Unlock(lock, true);
    EXPECT_TRUE(lock.Lock(false, true, false));
    lock.Unlock(true);
}

// Waiters enter in the order they came, and a holder that gives the lock back and asks again at
// once queues behind them: an unfair lock lets it straight back in.
TEST(YTicketLockTest, WaitersEnterInTheOrderTheyCameAndAReturningHolderQueuesBehindThem)
{
    YTicketLock lock;
    std::vector<int> entered;
    std::vector<std::unique_ptr<StepThread>> waiters;
    std::vector<std::future<bool>> done;
    ASSERT_TRUE(lock.Lock(true, true, false));
    for (int i = 0; i < 3; ++i)
    {
        waiters.push_back(std::make_unique<StepThread>());
        done.push_back(waiters.back()->Start([&lock, &entered, i] {
            lock.Lock(true, true, false);
            entered.push_back(i);
            lock.Unlock(true);
            return true;
        }));
        // Each waiter has drawn its ticket before the next one comes.
        while (lock.CountQueued() < uint32_t(i + 2))
            std::this_thread::yield();
    }
    EXPECT_EQ(lock.CountQueued(), 4u);
    lock.Unlock(true);
    ASSERT_TRUE(lock.Lock(true, true, false));
    // Back in: every waiter has been in and out meanwhile, first come first.
    EXPECT_EQ(entered, (std::vector<int>{0, 1, 2}));
    lock.Unlock(true);
    for (std::future<bool>& result : done)
        EXPECT_TRUE(Await(result));
}

TEST(YTicketLockTest, HoldsExcludeEachOtherUnderLoad)
{
    constexpr int kThreads = 4;
    constexpr int kRounds = 3000;
    YTicketLock lock;
    // A plain value: only the lock keeps it consistent.
    int64_t count = 0;
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRounds; ++i)
            {
                // Every other round only tries; a busy lock skips it.
                if ((i + t) % 2 == 0 ? !lock.Lock(false, true, false) : !lock.Lock(true, true, false))
                    continue;
                if (inside.fetch_add(1) != 0)
                    ++overlaps;
                lock.Lock(true, true, false);
                ++count;
                lock.Unlock(true);
                inside.fetch_sub(1);
                lock.Unlock(true);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_GE(count, int64_t(kThreads) * kRounds / 2);
    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_TRUE(lock.Lock(false, true, false));
    lock.Unlock(true);
}

TEST(YScopedLockTest, ThrowsWhenAnotherThreadHoldsTheLockAndNotWaiting)
{
    YCriticalSection section;
    StepThread holder;
    ASSERT_TRUE(holder.Lock(section, true, true));
    try
    {
        YScopedLock hold(section, false, true);
        FAIL() << "the busy lock was reported as acquired";
    }
    catch (const YException& e)
    {
        EXPECT_TRUE(e.GetMessage() == "Could not acquire lock.");
        EXPECT_EQ(e.GetCode(), 0);
    }
    holder.Unlock(section, true);
    // Nothing was left held by the failed attempt.
    EXPECT_TRUE(holder.TryLock(section, true));
}

TEST(YScopedLockTest, WaitingBlocksUntilTheHolderLeaves)
{
    YCriticalSection section;
    StepThread holder;
    StepThread waiter;
    ASSERT_TRUE(holder.Lock(section, true, true));
    std::atomic<bool> inside{false};
    std::future<bool> entered = waiter.Start([&] {
        YScopedLock hold(section, true, true);
        inside = true;
        return true;
    });
    EXPECT_TRUE(StillBlocked(entered));
    EXPECT_FALSE(inside.load());
    holder.Unlock(section, true);
    EXPECT_TRUE(Await(entered));
    EXPECT_TRUE(inside.load());
    // The scoped lock gave its hold back when it went out of scope.
    EXPECT_TRUE(holder.TryLock(section, true));
}

TEST(YScopedLockTest, PassesItsFlagsAndUnlocksTheSameKindOfHold)
{
    for (const bool exclusive : {false, true})
    {
        SCOPED_TRACE(exclusive);
        testing::StrictMock<MockLockable> lock;
        testing::InSequence order;
        EXPECT_CALL(lock, Lock(false, exclusive, false)).WillOnce(testing::Return(true));
        EXPECT_CALL(lock, Unlock(exclusive));
        YScopedLock hold(lock, false, exclusive);
    }
}

TEST(YScopedLockTest, FailedLockIsNeverUnlockedAndNullLockHoldsNothing)
{
    testing::StrictMock<MockLockable> lock;
    EXPECT_CALL(lock, Lock(false, true, false)).WillOnce(testing::Return(false));
    EXPECT_THROW(YScopedLock(lock, false, true), YException);

    YScopedLock nothing(nullptr);
    YScopedLock nothingEither(static_cast<YLockable*>(nullptr), false, false);
}

// ---- The global critical section -----------------------------------------------------------

class GlobalCriticalSectionTest : public testing::Test
{
protected:
    void SetUp() override { wasActive = IsGlobalCriticalSectionActive(); }
    void TearDown() override { SetGlobalCriticalSectionActive(wasActive); }

    bool OtherThreadCanEnter() { return other.TryLock(GetGlobalCriticalSection(), true); }

    bool wasActive = false;
    StepThread other;
};

TEST_F(GlobalCriticalSectionTest, DoesNothingWhileInactive)
{
    SetGlobalCriticalSectionActive(false);
    EnterGlobalCriticalSection();
    EXPECT_TRUE(OtherThreadCanEnter());
    LeaveGlobalCriticalSection();
    EXPECT_TRUE(OtherThreadCanEnter());
}

TEST_F(GlobalCriticalSectionTest, GuardsWhileActiveAndNests)
{
    SetGlobalCriticalSectionActive(true);
    EnterGlobalCriticalSection();
    EnterGlobalCriticalSection();
    EXPECT_FALSE(OtherThreadCanEnter());
    LeaveGlobalCriticalSection();
    EXPECT_FALSE(OtherThreadCanEnter());
    LeaveGlobalCriticalSection();
    EXPECT_TRUE(OtherThreadCanEnter());
}

TEST_F(GlobalCriticalSectionTest, SwitchingBetweenEnterAndLeaveKeepsHoldsBalanced)
{
    // Entered while active, switched off before leaving: the leave still gives the section back.
    SetGlobalCriticalSectionActive(true);
    EnterGlobalCriticalSection();
    SetGlobalCriticalSectionActive(false);
    LeaveGlobalCriticalSection();
    EXPECT_TRUE(OtherThreadCanEnter());

    // Entered while inactive, switched on before leaving: the leave does not give back the hold
    // another thread has meanwhile taken.
    EnterGlobalCriticalSection();
    SetGlobalCriticalSectionActive(true);
    ASSERT_TRUE(other.Lock(GetGlobalCriticalSection(), true, true));
    LeaveGlobalCriticalSection();
    EXPECT_FALSE(GetGlobalCriticalSection().Lock(false, true, false));
    other.Unlock(GetGlobalCriticalSection(), true);
}

// ---- YSharedExclusiveLock ------------------------------------------------------------------

TEST(YSharedExclusiveLockTest, ExclusiveHolderMayLockAgainAndReadAndMustGiveBackEveryHold)
{
    YSharedExclusiveLock lock;
    StepThread other;
    EXPECT_TRUE(lock.Lock(false, true, false));
    EXPECT_TRUE(lock.Lock(false, true, false));
    EXPECT_TRUE(lock.Lock(true, false, false));
    EXPECT_FALSE(other.TryLock(lock, false));
    EXPECT_FALSE(other.TryLock(lock, true));

    lock.Unlock(true);
    EXPECT_FALSE(other.TryLock(lock, false));
    lock.Unlock(true);
    // Still a reader: others may read along but not write.
    EXPECT_TRUE(other.TryLock(lock, false));
    EXPECT_FALSE(other.TryLock(lock, true));
    lock.Unlock(false);
    EXPECT_TRUE(other.TryLock(lock, true));
}

TEST(YSharedExclusiveLockTest, SoleReaderMayBecomeWriterButNotWhileAnotherReads)
{
    YSharedExclusiveLock lock;
    StepThread second;
    StepThread third;
    ASSERT_TRUE(lock.Lock(true, false, false));
    EXPECT_TRUE(lock.Lock(false, true, false));
    lock.Unlock(true);

    ASSERT_TRUE(second.Lock(lock, true, false));
    EXPECT_FALSE(lock.Lock(false, true, false));

    // A waiting upgrade goes through once every other reader has left.
    std::future<bool> upgraded = third.Start([&] { return lock.Lock(true, false, false) && lock.Lock(true, true, false); });
    EXPECT_TRUE(StillBlocked(upgraded));
    lock.Unlock(false);
    EXPECT_TRUE(StillBlocked(upgraded));
    second.Unlock(lock, false);
    EXPECT_TRUE(Await(upgraded));
    EXPECT_FALSE(second.TryLock(lock, false));
    third.Unlock(lock, true);
    EXPECT_FALSE(second.TryLock(lock, true));
    third.Unlock(lock, false);
    EXPECT_TRUE(second.TryLock(lock, true));
}

TEST(YSharedExclusiveLockTest, WaitingWriterHoldsBackNewReadersOnlyPartly)
{
    YSharedExclusiveLock lock;
    StepThread writer;
    StepThread newReader;
    ASSERT_TRUE(lock.Lock(true, false, false));
    std::future<bool> written = writer.Start([&] { return lock.Lock(true, true, false); });

    // Once the writer waits, a new reader's attempt without waiting fails...
    const auto deadline = std::chrono::steady_clock::now() + kGenerousWait;
    while (newReader.TryLock(lock, false))
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the writer never started waiting";
    EXPECT_TRUE(StillBlocked(written));
    // ...while a thread that already reads is never held back.
    EXPECT_TRUE(lock.Lock(false, false, false));
    // A waiting reader gives way to the writer for only half of its probes, so it gets in.
    EXPECT_TRUE(newReader.Lock(lock, true, false));
    EXPECT_TRUE(StillBlocked(written));

    lock.Unlock(false);
    lock.Unlock(false);
    EXPECT_TRUE(StillBlocked(written));
    newReader.Unlock(lock, false);
    EXPECT_TRUE(Await(written));
    EXPECT_FALSE(lock.Lock(false, false, false));
    writer.Unlock(lock, true);
    EXPECT_TRUE(lock.Lock(false, true, false));
    lock.Unlock(true);
}

TEST(YSharedExclusiveLockTest, UnlockWithoutASharedHoldChangesNothing)
{
    YSharedExclusiveLock lock;
    StepThread other;
    ASSERT_TRUE(lock.Lock(true, false, false));
    other.Unlock(lock, false);
    EXPECT_FALSE(other.TryLock(lock, true));
    lock.Unlock(false);
    lock.Unlock(false);
    EXPECT_TRUE(other.TryLock(lock, true));
}

TEST(YSharedExclusiveLockTest, ScopedSharedHoldIsGivenBackAsShared)
{
    YSharedExclusiveLock lock;
    StepThread other;
    {
        YScopedLock hold(lock, true, false);
        EXPECT_TRUE(other.TryLock(lock, false));
        EXPECT_FALSE(other.TryLock(lock, true));
    }
    EXPECT_TRUE(other.TryLock(lock, true));
}

TEST(YSharedExclusiveLockTest, ManyReadersAtOnceKeepTheWriterOutUntilTheLastLeaves)
{
    // More readers than the reader list keeps inline.
    constexpr int kReaders = 40;
    YSharedExclusiveLock lock;
    std::vector<std::unique_ptr<StepThread>> readers;
    for (int i = 0; i < kReaders; ++i)
    {
        readers.push_back(std::make_unique<StepThread>());
        ASSERT_TRUE(readers.back()->Lock(lock, false, false));
        ASSERT_TRUE(readers.back()->Lock(lock, false, false));
    }
    for (int i = 0; i < kReaders; ++i)
    {
        EXPECT_FALSE(lock.Lock(false, true, false));
        readers[i]->Unlock(lock, false);
        EXPECT_FALSE(lock.Lock(false, true, false));
        readers[i]->Unlock(lock, false);
    }
    EXPECT_TRUE(lock.Lock(false, true, false));
    lock.Unlock(true);
}

TEST(YSharedExclusiveLockTest, WritersExcludeEveryoneUnderLoad)
{
    constexpr int kWriters = 4;
    constexpr int kReaders = 4;
    constexpr int kRounds = 3000;
    YSharedExclusiveLock lock;
    // Plain values: only the lock keeps them consistent.
    int64_t first = 0;
    int64_t second = 0;
    std::atomic<int> tornReads{0};
    std::atomic<int> writersInside{0};
    std::atomic<int> overlaps{0};

    std::vector<std::thread> threads;
    for (int w = 0; w < kWriters; ++w)
    {
        threads.emplace_back([&, w] {
            for (int i = 0; i < kRounds; ++i)
            {
                const bool spin = (i + w) % 2 == 0;
                lock.Lock(true, true, spin);
                if (writersInside.fetch_add(1) != 0)
                    ++overlaps;
                ++first;
                // Recursion and reading under the exclusive hold.
                lock.Lock(true, true, spin);
                lock.Lock(true, false, spin);
                ++second;
                lock.Unlock(false);
                lock.Unlock(true);
                writersInside.fetch_sub(1);
                lock.Unlock(true);
            }
        });
    }
    for (int r = 0; r < kReaders; ++r)
    {
        threads.emplace_back([&, r] {
            for (int i = 0; i < kRounds; ++i)
            {
                lock.Lock(true, false, r % 2 == 0);
                lock.Lock(true, false, false);
                if (writersInside.load() != 0 || first != second)
                    ++tornReads;
                lock.Unlock(false);
                lock.Unlock(false);
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(first, int64_t(kWriters) * kRounds);
    EXPECT_EQ(second, first);
    EXPECT_EQ(tornReads.load(), 0);
    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_TRUE(lock.Lock(false, true, false));
    lock.Unlock(true);
}

// The try forms and the unlock never wait, not even while other threads take and give back
// shared and exclusive holds as fast as they can; a thread that holds the lock exclusively always
// gets a further shared or exclusive hold at once.
TEST(YSharedExclusiveLockTest, TriesAndUnlocksNeverWaitWhileOtherThreadsChurn)
{
    YSharedExclusiveLock lock;
    std::atomic<bool> stop{false};
    // Set when the churn has left no try a chance (a loaded machine): the churners stand back, so
    // that both kinds of hold are taken at least once.
    std::atomic<bool> standBack{false};
    std::vector<std::thread> churners;
    for (int t = 0; t < 3; ++t)
    {
        churners.emplace_back([&lock, &stop, &standBack, t] {
            while (!stop.load(std::memory_order_relaxed))
            {
                if (standBack.load(std::memory_order_relaxed))
                {
                    std::this_thread::yield();
                    continue;
                }
                const bool exclusive = t == 0;
                lock.Lock(true, exclusive, t == 1);
                lock.Unlock(exclusive);
            }
        });
    }
    int sharedTaken = 0;
    int exclusiveTaken = 0;
    int ownerRefused = 0;
    {
        test::YRealtimeChecker checker;
        for (int i = 0; i < 200000 || sharedTaken == 0 || exclusiveTaken == 0; ++i)
        {
            if (i == 200000)
                standBack = true;
            const bool exclusive = i % 2 == 0;
            if (!lock.Lock(false, exclusive, false))
                continue;
            if (exclusive)
            {
                ++exclusiveTaken;
                ownerRefused += lock.Lock(false, false, false) ? 0 : 1;
                ownerRefused += lock.Lock(false, true, false) ? 0 : 1;
                lock.Unlock(true);
                lock.Unlock(false);
            }
            else
            {
                ++sharedTaken;
            }
            lock.Unlock(exclusive);
        }
        EXPECT_REALTIME_CLEAN(checker);
    }
    stop = true;
    for (std::thread& churner : churners)
        churner.join();
    EXPECT_GT(sharedTaken, 0);
    EXPECT_GT(exclusiveTaken, 0);
    EXPECT_EQ(ownerRefused, 0);
    EXPECT_TRUE(lock.Lock(false, true, false));
    lock.Unlock(true);
}

} // namespace
} // namespace corvale
