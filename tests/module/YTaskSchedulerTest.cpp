#include "ThreadTestHelpers.h"

#include "core/YException.h"
#include "core/threads/YProcessorInfo.h"
#include "module/YTaskScheduler.h"
#include "platform/Sync.h"

#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

namespace corvale
{
namespace
{

using testing_helpers::WaitFor;

// The order in which tasks ran, shared by the workers.
class RunLog
{
public:
    void Add(int id)
    {
        std::lock_guard<std::mutex> hold(mutex);
        ids.push_back(id);
    }
    std::vector<int> Get() const
    {
        std::lock_guard<std::mutex> hold(mutex);
        return ids;
    }
    size_t Count() const { return Get().size(); }

private:
    mutable std::mutex mutex;
    std::vector<int> ids;
};

// Holds a task's Execute until the test opens it (bounded, so a fault cannot hang the run).
class Gate
{
public:
    void Open()
    {
        std::lock_guard<std::mutex> hold(mutex);
        open = true;
        changed.notify_all();
    }
    void Pass()
    {
        std::unique_lock<std::mutex> hold(mutex);
        changed.wait_for(hold, std::chrono::seconds(20), [this] { return open; });
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
};

// A task that logs its id, optionally waits at a gate, and can be made not ready.
class LoggingTask : public YTask
{
public:
    LoggingTask(RunLog& log, int id, Gate* gate = nullptr) : log(log), id(id), gate(gate) {}

    void Execute(YTaskScheduler&, YThread&) override
    {
        log.Add(id);
        ++runs;
        started = true;
        if (gate != nullptr)
            gate->Pass();
    }
    bool IsReady() override { return ready.load(); }

    RunLog& log;
    const int id;
    Gate* gate;
    std::atomic<int> runs{0};
    std::atomic<bool> started{false};
    std::atomic<bool> ready{true};
};

bool IsIdle(const YTask& task)
{
    return task.GetState() == YTask::kStateIdle;
}

TEST(YTaskSchedulerTest, TasksRunByPriorityThenInTheOrderAdded)
{
    RunLog log;
    Gate gate;
    LoggingTask blocker(log, 0, &gate);
    LoggingTask a(log, 1), b(log, 2), c(log, 3), d(log, 4), e(log, 5), f(log, 6);
    // Declared after the tasks: it is destroyed first, so no queued task outlives its storage.
    YTaskScheduler scheduler;
    scheduler.SetThreadCount(1);
    ASSERT_TRUE(scheduler.AddTask(&blocker, 0, false));
    ASSERT_TRUE(WaitFor([&] { return blocker.started.load(); }));

    EXPECT_TRUE(scheduler.AddTask(&a, 2, false));
    EXPECT_TRUE(scheduler.AddTask(&b, 2, false));
    EXPECT_TRUE(scheduler.AddTask(&e, 0, false));
    EXPECT_TRUE(scheduler.AddTask(&c, 2, false));
    EXPECT_TRUE(scheduler.AddTask(&d, 4, false));
    EXPECT_TRUE(scheduler.AddTask(&f, 3, false));
    // A queued task added again stays where it is.
    EXPECT_FALSE(scheduler.AddTask(&a, 4, true));
    EXPECT_EQ(a.GetState(), YTask::kStateQueued);
    EXPECT_EQ(scheduler.GetQueuedCount(), 6);

    gate.Open();
    ASSERT_TRUE(WaitFor([&] { return log.Count() == 7 && IsIdle(e); }));
    EXPECT_EQ(log.Get(), (std::vector<int>{0, 4, 6, 1, 2, 3, 5}));
    EXPECT_EQ(scheduler.GetQueuedCount(), 0);
}

TEST(YTaskSchedulerTest, RunningTaskAddedAgainRunsOnceMoreAtFollowUpPriority)
{
    RunLog log;
    Gate first;
    Gate second;
    LoggingTask task(log, 1, &first);
    LoggingTask blocker(log, 9, &second), low(log, 10), high(log, 30);
    YTaskScheduler scheduler;
    scheduler.SetThreadCount(1);
    ASSERT_TRUE(scheduler.AddTask(&task, 4, false));
    ASSERT_TRUE(WaitFor([&] { return task.started.load(); }));
    EXPECT_EQ(task.GetState(), YTask::kStateRunning);
    EXPECT_FALSE(scheduler.AddTask(&task, 4, false));
    EXPECT_TRUE(scheduler.AddTask(&task, 4, true));
    EXPECT_TRUE(scheduler.AddTask(&task, 4, true)); // already marked: nothing changes
    EXPECT_EQ(task.GetFollowUp(), &task);

    // Hold the re-queued run back until the queue around it is set up.
    task.ready = false;
    first.Open();
    ASSERT_TRUE(WaitFor([&] { return task.GetState() == YTask::kStateQueued; }));
    EXPECT_FALSE(scheduler.AddTask(&task, 4, true));
    EXPECT_EQ(task.GetFollowUp(), nullptr);

    ASSERT_TRUE(scheduler.AddTask(&blocker, 4, false));
    ASSERT_TRUE(WaitFor([&] { return blocker.started.load(); }));
    scheduler.AddTask(&low, 1, false);
    scheduler.AddTask(&high, 3, false);
    task.ready = true;
    second.Open();
    ASSERT_TRUE(WaitFor([&] { return log.Count() == 5 && IsIdle(low) && IsIdle(task); }));
    EXPECT_EQ(log.Get(), (std::vector<int>{1, 9, 30, 1, 10}));
    EXPECT_EQ(task.runs.load(), 2);
}

TEST(YTaskSchedulerTest, TaskThatIsNotReadyNeitherBlocksOthersNorStalls)
{
    RunLog log;
    LoggingTask waiting(log, 1), sameQueue(log, 2), lower(log, 3);
    YTaskScheduler scheduler;
    scheduler.SetThreadCount(1);
    waiting.ready = false;
    scheduler.AddTask(&waiting, 3, false);
    scheduler.AddTask(&sameQueue, 3, false);
    scheduler.AddTask(&lower, 0, false);
    ASSERT_TRUE(WaitFor([&] { return IsIdle(sameQueue) && IsIdle(lower); }));
    EXPECT_EQ(log.Get(), (std::vector<int>{2, 3}));
    EXPECT_EQ(waiting.GetState(), YTask::kStateQueued);

    // Becoming ready is noticed without another task being added.
    waiting.ready = true;
    ASSERT_TRUE(WaitFor([&] { return waiting.runs.load() == 1 && IsIdle(waiting); }));
}

TEST(YTaskSchedulerTest, FollowUpRunsAfterItsTaskAndOnlyOneCanBeSet)
{
    RunLog log;
    Gate gate;
    LoggingTask first(log, 1, &gate), next(log, 2), other(log, 3);
    YTaskScheduler scheduler;
    scheduler.SetThreadCount(1);
    first.SetFollowUp(&next);
    first.SetFollowUp(&next);
    try
    {
        first.SetFollowUp(&other);
        ADD_FAILURE() << "a second follow-up was accepted";
    }
    catch (const YException& exception)
    {
        EXPECT_TRUE(exception.GetMessage() == "Next task already set.");
    }
    EXPECT_EQ(first.GetFollowUp(), &next);

    ASSERT_TRUE(scheduler.AddTask(&first, 0, false));
    ASSERT_TRUE(WaitFor([&] { return first.started.load(); }));
    // Asking the running task to run again collides with its follow-up; the lock is given back.
    EXPECT_THROW(scheduler.AddTask(&first, 0, true), YException);
    EXPECT_TRUE(scheduler.AddTask(&other, 0, false));
    gate.Open();
    ASSERT_TRUE(WaitFor([&] { return log.Count() == 3 && IsIdle(next) && IsIdle(other); }));
    // The follow-up goes to queue 2, ahead of the task waiting in queue 0.
    EXPECT_EQ(log.Get(), (std::vector<int>{1, 2, 3}));
}

// A task that keeps working until it is asked to cancel.
class CooperativeTask : public YTask
{
public:
    void Execute(YTaskScheduler&, YThread&) override
    {
        ++runs;
        started = true;
        WaitFor([this] { return IsCancelRequested(); });
    }
    std::atomic<int> runs{0};
    std::atomic<bool> started{false};
};

TEST(YTaskSchedulerTest, CancelTakesQueuedTasksOffAndWaitsForRunningOnesToEnd)
{
    RunLog log;
    Gate gate;
    LoggingTask blocker(log, 1, &gate), other(log, 9);
    CooperativeTask cooperative;
    LoggingTask queued(log, 2), followUp(log, 3);
    YTaskScheduler scheduler;
    scheduler.SetThreadCount(2);
    ASSERT_TRUE(scheduler.AddTask(&blocker, 4, false));
    ASSERT_TRUE(WaitFor([&] { return blocker.started.load(); }));
    ASSERT_TRUE(scheduler.AddTask(&cooperative, 4, false));
    ASSERT_TRUE(WaitFor([&] { return cooperative.started.load(); }));

    // Both workers are busy: a queued task is taken off at once and its follow-up dropped.
    queued.SetFollowUp(&followUp);
    ASSERT_TRUE(scheduler.AddTask(&queued, 2, false));
    EXPECT_TRUE(scheduler.CancelTask(&queued, 0));
    EXPECT_TRUE(IsIdle(queued));
    EXPECT_EQ(queued.GetFollowUp(), nullptr);
    EXPECT_FALSE(scheduler.CancelTask(&queued, 5)); // idle: nothing to cancel

    // A running task that watches the flag ends, without the run it was asked to repeat.
    EXPECT_TRUE(scheduler.AddTask(&cooperative, 4, true));
    EXPECT_TRUE(scheduler.CancelTask(&cooperative, INT_MAX));
    EXPECT_TRUE(IsIdle(cooperative));

    // One that does not watch it outlasts a few tries: the answer is false, never a premature true.
    EXPECT_TRUE(scheduler.AddTask(&blocker, 4, true));
    EXPECT_FALSE(scheduler.CancelTask(&blocker, 3));
    EXPECT_FALSE(scheduler.CancelTask(&blocker, 0));
    EXPECT_EQ(blocker.GetState(), YTask::kStateRunning);
    gate.Open();
    ASSERT_TRUE(scheduler.AddTask(&other, 0, false));
    ASSERT_TRUE(WaitFor([&] { return IsIdle(blocker) && IsIdle(other); }));
    EXPECT_EQ(blocker.runs.load(), 1);
    EXPECT_EQ(cooperative.runs.load(), 1);
    EXPECT_EQ(queued.runs.load() + followUp.runs.load(), 0);
}

// A task whose Execute throws what it is given.
class ThrowingTask : public YTask
{
public:
    void Execute(YTaskScheduler&, YThread&) override
    {
        ++runs;
        if (message != nullptr)
            throw YException(YString(message));
        throw std::runtime_error("unexpected");
    }
    const char* message = nullptr;
    std::atomic<int> runs{0};
};

TEST(YTaskSchedulerTest, ExecuteFailuresAreCollectedOrLoggedAndTheWorkerGoesOn)
{
    RunLog log;
    ThrowingTask failing;
    ThrowingTask unexpected;
    LoggingTask after(log, 1);
    YTaskScheduler scheduler;
    scheduler.SetThreadCount(1);
    for (const char* message : {"First failure.", "Second failure."})
    {
        failing.message = message;
        const int before = failing.runs.load();
        ASSERT_TRUE(scheduler.AddTask(&failing, 2, false));
        ASSERT_TRUE(WaitFor([&] { return failing.runs.load() == before + 1 && IsIdle(failing); }));
    }
    EXPECT_TRUE(failing.GetErrorText() == "First failure.\nSecond failure.");

    ASSERT_TRUE(scheduler.AddTask(&unexpected, 2, false));
    ASSERT_TRUE(scheduler.AddTask(&after, 2, false));
    ASSERT_TRUE(WaitFor([&] { return IsIdle(unexpected) && IsIdle(after) && after.runs.load() == 1; }));
    EXPECT_EQ(unexpected.runs.load(), 1);
    EXPECT_TRUE(unexpected.GetErrorText().IsEmpty());
    EXPECT_EQ(scheduler.GetThreadCount(), 1);
}

TEST(YTaskSchedulerTest, DefaultPoolIsTheLargerOfEightAndTheHardwareThreads)
{
    struct Case
    {
        int32_t hardwareThreads;
        int32_t workers;
    };
    const Case cases[] = {{4, 8}, {8, 8}, {16, 16}};
    struct RestoreCount
    {
        ~RestoreCount() { SetHardwareThreadCountForTesting(0); }
    } restore;
    RunLog log;
    LoggingTask task(log, 1);
    YTaskScheduler scheduler;
    EXPECT_EQ(scheduler.GetThreadCount(), 0);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.hardwareThreads);
        SetHardwareThreadCountForTesting(c.hardwareThreads);
        scheduler.SetThreadCount(-1);
        EXPECT_EQ(scheduler.GetThreadCount(), c.workers);
        scheduler.SetThreadCount(-1);
        EXPECT_EQ(scheduler.GetThreadCount(), c.workers);
    }
    SetHardwareThreadCountForTesting(0);
    scheduler.SetThreadCount(-1);
    EXPECT_EQ(scheduler.GetThreadCount(), std::max(8, GetHardwareThreadCount()));

    // The new pool serves tasks; stopping it leaves tasks queued for the next one.
    ASSERT_TRUE(scheduler.AddTask(&task, 2, false));
    task.WaitUntilIdle();
    scheduler.StopThreads();
    EXPECT_EQ(scheduler.GetThreadCount(), 0);
    ASSERT_TRUE(scheduler.AddTask(&task, 2, false));
    EXPECT_EQ(task.GetState(), YTask::kStateQueued);
    scheduler.SetThreadCount(2);
    ASSERT_TRUE(WaitFor([&] { return task.runs.load() == 2 && IsIdle(task); }));
}

TEST(YTaskSchedulerTest, WaitUntilIdleReturnsOnceALongTaskEnds)
{
    RunLog log;
    Gate gate;
    LoggingTask task(log, 1, &gate);
    YTaskScheduler scheduler;
    scheduler.SetThreadCount(1);
    task.WaitUntilIdle(); // idle already
    ASSERT_TRUE(scheduler.AddTask(&task, 2, false));
    ASSERT_TRUE(WaitFor([&] { return task.started.load(); }));
    // Long enough that the waiter has stopped spinning and blocks.
    std::thread opener([&gate] {
        platform::SleepMilliseconds(30);
        gate.Open();
    });
    task.WaitUntilIdle();
    EXPECT_TRUE(IsIdle(task));
    EXPECT_EQ(task.runs.load(), 1);
    opener.join();
}

TEST(YTaskSchedulerTest, DestroyedSchedulerLeavesItsQueuedTasksIdle)
{
    RunLog log;
    LoggingTask task(log, 1);
    {
        YTaskScheduler scheduler;
        ASSERT_TRUE(scheduler.AddTask(&task, 7, false)); // priority brought into range
        EXPECT_EQ(task.GetState(), YTask::kStateQueued);
    }
    EXPECT_TRUE(IsIdle(task));
    task.WaitUntilIdle();
    EXPECT_EQ(task.runs.load(), 0);
    YTaskScheduler other;
    EXPECT_TRUE(other.AddTask(&task, -3, false));
    EXPECT_FALSE(other.AddTask(nullptr, 2, false));
    EXPECT_FALSE(other.CancelTask(nullptr, 1));
}

// A task that counts its runs and notes any run that overlaps another run of itself.
class CountingTask : public YTask
{
public:
    void Execute(YTaskScheduler&, YThread&) override
    {
        if (inside.fetch_add(1) != 0)
            overlaps.fetch_add(1);
        runs.fetch_add(1);
        inside.fetch_sub(1);
    }
    std::atomic<int> runs{0};
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
};

TEST(YTaskSchedulerTest, AddTaskNeitherAllocatesNorWaitsWhileWorkersRun)
{
    constexpr int kTaskCount = 64;
    CountingTask tasks[kTaskCount];
    YTaskScheduler scheduler;
    scheduler.SetThreadCount(8);
    int added = 0;
    {
        test::YRealtimeChecker checker;
        for (int i = 0; i < 5000; ++i)
            added += scheduler.AddTask(&tasks[i % kTaskCount], i % YTaskScheduler::kPriorityCount, i % 3 == 0) ? 1 : 0;
        EXPECT_REALTIME_CLEAN(checker);
    }
    EXPECT_GT(added, 0);
    ASSERT_TRUE(WaitFor([&] { return scheduler.GetQueuedCount() == 0; }));
    for (CountingTask& task : tasks)
        task.WaitUntilIdle();
}

TEST(YTaskSchedulerTest, TaskStillBeingHandedOverIsCountedCancelledAndQueuedOnce)
{
    RunLog log;
    LoggingTask shared(log, 1), cancelled(log, 2), later(log, 3);
    // No workers: added tasks stay in the hand-off until a locked call moves them.
    YTaskScheduler scheduler;

    // Many threads add the same idle task at once: exactly one queues it.
    std::atomic<int> accepted{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> adders;
    for (int i = 0; i < 8; ++i)
    {
        adders.emplace_back([&] {
            while (!go.load())
                std::this_thread::yield();
            accepted += scheduler.AddTask(&shared, 2, true) ? 1 : 0;
        });
    }
    go = true;
    for (std::thread& adder : adders)
        adder.join();
    EXPECT_EQ(accepted.load(), 1);

    ASSERT_TRUE(scheduler.AddTask(&cancelled, 3, false));
    ASSERT_TRUE(scheduler.AddTask(&later, 2, false));
    EXPECT_EQ(scheduler.GetQueuedCount(), 3);
    EXPECT_TRUE(scheduler.CancelTask(&cancelled, 0));
    EXPECT_TRUE(IsIdle(cancelled));
    EXPECT_EQ(scheduler.GetQueuedCount(), 2);

    scheduler.SetThreadCount(1);
    ASSERT_TRUE(WaitFor([&] { return log.Count() == 2 && IsIdle(shared) && IsIdle(later); }));
    EXPECT_EQ(log.Get(), (std::vector<int>{1, 3}));
}

TEST(YTaskSchedulerTest, ProducersWorkersAndCancellersAtOnceLoseNoTask)
{
    // Also run under ThreadSanitizer: the hand-off, the state changes and the queues are shared by
    // every thread here.
    constexpr int kTaskCount = 24;
    constexpr int kProducers = 4;
    constexpr int kCancellers = 2;
    constexpr int kAddsPerProducer = 4000;
    CountingTask tasks[kTaskCount];
    YTaskScheduler scheduler;
    YTaskScheduler other;
    scheduler.SetThreadCount(6);
    other.SetThreadCount(2);
    std::atomic<bool> producing{true};
    std::vector<std::thread> producers;
    std::vector<std::thread> cancellers;
    for (int p = 0; p < kProducers; ++p)
    {
        producers.emplace_back([&, p] {
            std::minstd_rand random(static_cast<unsigned>(p + 1));
            for (int i = 0; i < kAddsPerProducer; ++i)
            {
                CountingTask& task = tasks[random() % kTaskCount];
                YTaskScheduler& target = random() % 8 == 0 ? other : scheduler;
                target.AddTask(&task, static_cast<int32_t>(random() % 5), random() % 2 == 0);
            }
        });
    }
    for (int c = 0; c < kCancellers; ++c)
    {
        cancellers.emplace_back([&, c] {
            std::minstd_rand random(static_cast<unsigned>(100 + c));
            while (producing.load())
            {
                CountingTask& task = tasks[random() % kTaskCount];
                (random() % 2 == 0 ? scheduler : other).CancelTask(&task, static_cast<int32_t>(random() % 2));
            }
        });
    }
    for (std::thread& producer : producers)
        producer.join();
    producing = false;
    for (std::thread& canceller : cancellers)
        canceller.join();

    // Everything settles: no task is left queued in no queue, none ran twice at once.
    ASSERT_TRUE(WaitFor([&] { return scheduler.GetQueuedCount() == 0 && other.GetQueuedCount() == 0; }));
    for (CountingTask& task : tasks)
    {
        task.WaitUntilIdle();
        EXPECT_EQ(task.overlaps.load(), 0);
    }
    // And every task can still be queued and run.
    int before[kTaskCount];
    for (int i = 0; i < kTaskCount; ++i)
    {
        before[i] = tasks[i].runs.load();
        EXPECT_TRUE(scheduler.AddTask(&tasks[i], i % 5, false));
    }
    for (int i = 0; i < kTaskCount; ++i)
    {
        ASSERT_TRUE(WaitFor([&] { return tasks[i].runs.load() == before[i] + 1; }));
        tasks[i].WaitUntilIdle();
    }
}

TEST(YTaskSchedulerTest, CancelsThroughAnotherSchedulerNeverTakeATaskQueuedHere)
{
    // Also run under ThreadSanitizer: a scheduler asked to cancel a task reads which scheduler
    // holds it while that one queues, takes and unlinks it under its own lock only.
    CountingTask task;
    YTaskScheduler home;
    YTaskScheduler elsewhere;
    home.SetThreadCount(1);
    std::atomic<bool> adding{true};
    std::atomic<int> takenElsewhere{0};
    std::vector<std::thread> cancellers;
    for (int c = 0; c < 2; ++c)
    {
        cancellers.emplace_back([&] {
            while (adding.load())
                takenElsewhere += elsewhere.CancelTask(&task, 0) ? 1 : 0;
        });
    }
    constexpr int kRounds = 4000;
    int added = 0;
    for (int round = 0; round < kRounds; ++round)
    {
        added += home.AddTask(&task, round % YTaskScheduler::kPriorityCount, false) ? 1 : 0;
        task.WaitUntilIdle();
    }
    adding = false;
    for (std::thread& canceller : cancellers)
        canceller.join();
    EXPECT_EQ(added, kRounds);
    EXPECT_EQ(takenElsewhere.load(), 0);
    EXPECT_EQ(home.GetQueuedCount(), 0);
    EXPECT_EQ(elsewhere.GetQueuedCount(), 0);
    EXPECT_EQ(task.overlaps.load(), 0);
}

TEST(YTaskSchedulerTest, DescriptionIsTheAddressInUpperCaseHexadecimal)
{
    RunLog log;
    LoggingTask task(log, 1);
    char expected[32];
    std::snprintf(expected, sizeof(expected), "%llX",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(&task)));
    EXPECT_TRUE(task.GetDescription() == expected) << expected;
}

} // namespace
} // namespace corvale
