/*
 * Measures a task scheduler with three kinds of row: delay until a queued task starts, throughput
 * of batches of short tasks, and the producer's cost per queueing call. The first two also run on
 * a plain mutex-and-condition-variable pool with the same worker count and the same job, so those
 * rows compare the hand-off and not the work. A job stamps its start time, does a little
 * arithmetic and then reports completion. The benchmark thread reads the stamp or waits for
 * completion before it queues the same job again.
 */
#include "module/YTaskScheduler.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace corvale
{
namespace task_scheduler_bench
{
namespace
{

constexpr int32_t kWorkers = 4;

int64_t NowNanoseconds()
{
    // The producer and the workers read the same monotonic clock, so a stamp taken on one thread
    // can be subtracted from one taken on another.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A small amount of arithmetic standing in for a short FFT stage.
uint32_t SmallWork(uint32_t seed)
{
    for (int i = 0; i < 64; ++i)
        seed = seed * 1664525u + 1013904223u;
    return seed;
}

// The work item of both pools: notes when it started and counts completions.
struct Job
{
    // Zero means not started yet; the latency loops reset it and spin until it changes.
    std::atomic<int64_t> startedAt{0};
    // Stays null for jobs inside a JobTask, whose completion is awaited through WaitUntilIdle
    // instead.
    std::atomic<int32_t>* remaining = nullptr;
    uint32_t result = 0;

    void Run()
    {
        // Stamped before the work, so the measured latency leaves the arithmetic out.
        startedAt.store(NowNanoseconds(), std::memory_order_release);
        // A plain read and write, so one job must not run on two threads at once.
        result = SmallWork(result + 1);
        // Comes last because a count of zero lets the waiting thread resubmit or destroy the job;
        // nothing of the job may be touched afterwards.
        if (remaining != nullptr)
            remaining->fetch_sub(1, std::memory_order_acq_rel);
    }
};

class JobTask : public YTask
{
public:
    void Execute(YTaskScheduler&, YThread&) override { job.Run(); }
    Job job;
};

// The yardstick: a plain pool of threads around one mutex, condition variable and deque.
class ConditionVariablePool
{
public:
    explicit ConditionVariablePool(int threadCount)
    {
        for (int i = 0; i < threadCount; ++i)
            threads.emplace_back([this] { Work(); });
    }
    ~ConditionVariablePool()
    {
        {
            // Setting the flag under the mutex keeps a worker from missing the wake-up between
            // testing its condition and going to sleep.
            std::lock_guard<std::mutex> hold(mutex);
            stopping = true;
        }
        wake.notify_all();
        for (auto& thread : threads)
            thread.join();
    }
    // Only the pointer is queued, so the caller keeps the job alive until it has run.
    void Submit(Job* job)
    {
        {
            std::lock_guard<std::mutex> hold(mutex);
            jobs.push_back(job);
        }
        // Notifying after the unlock spares the woken worker from blocking on a mutex still held
        // here.
        wake.notify_one();
    }

private:
    void Work()
    {
        for (;;)
        {
            Job* job = nullptr;
            {
                std::unique_lock<std::mutex> hold(mutex);
                wake.wait(hold, [this] { return stopping || !jobs.empty(); });
                // Waking with an empty queue means the pool is stopping; jobs still queued at that
                // point are run before the threads exit.
                if (jobs.empty())
                    return;
                job = jobs.front();
                jobs.pop_front();
            }
            // Runs outside the lock, so other workers can take jobs meanwhile.
            job->Run();
        }
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Job*> jobs;
    bool stopping = false;
    std::vector<std::thread> threads;
};

// Time from queueing a task to the start of its Execute on an idle pool.
void BM_TaskScheduler_DispatchLatency(benchmark::State& state)
{
    YTaskScheduler scheduler;
    scheduler.SetThreadCount(kWorkers);
    JobTask task;
    for (auto _ : state)
    {
        task.job.startedAt.store(0);
        // Taken before AddTask, so the cost of the call counts towards the latency.
        const int64_t queuedAt = NowNanoseconds();
        scheduler.AddTask(&task, 4, false);
        int64_t startedAt = 0;
        while ((startedAt = task.job.startedAt.load(std::memory_order_acquire)) == 0)
        {
        }
        // The worker's own stamp ends the interval, so a delay in this loop noticing it adds
        // nothing: 1,500 ns between the stamps is reported as 1.5e-6 s.
        state.SetIterationTime(static_cast<double>(startedAt - queuedAt) * 1e-9);
        // The stamp appears before Execute has returned, so the task must become idle before the
        // next pass resets and queues it again.
        task.WaitUntilIdle();
    }
}
BENCHMARK(BM_TaskScheduler_DispatchLatency)->UseManualTime();

void BM_ConditionVariablePool_DispatchLatency(benchmark::State& state)
{
    ConditionVariablePool pool(kWorkers);
    Job job;
    std::atomic<int32_t> remaining{0};
    job.remaining = &remaining;
    for (auto _ : state)
    {
        job.startedAt.store(0);
        // Set before Submit, since the worker may decrement it before Submit even returns.
        remaining.store(1);
        const int64_t queuedAt = NowNanoseconds();
        pool.Submit(&job);
        int64_t startedAt = 0;
        while ((startedAt = job.startedAt.load(std::memory_order_acquire)) == 0)
        {
        }
        state.SetIterationTime(static_cast<double>(startedAt - queuedAt) * 1e-9);
        while (remaining.load(std::memory_order_acquire) != 0)
        {
        }
    }
}
BENCHMARK(BM_ConditionVariablePool_DispatchLatency)->UseManualTime();

// Batches of short tasks queued at once and waited for.
void BM_TaskScheduler_Throughput(benchmark::State& state)
{
    const auto count = static_cast<size_t>(state.range(0));
    YTaskScheduler scheduler;
    scheduler.SetThreadCount(kWorkers);
    std::vector<std::unique_ptr<JobTask>> tasks;
    for (size_t i = 0; i < count; ++i)
        tasks.push_back(std::make_unique<JobTask>());
    for (auto _ : state)
    {
        for (auto& task : tasks)
            scheduler.AddTask(task.get(), 2, false);
        for (auto& task : tasks)
            task->WaitUntilIdle();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(count));
}
BENCHMARK(BM_TaskScheduler_Throughput)->Arg(16)->Arg(256);

void BM_ConditionVariablePool_Throughput(benchmark::State& state)
{
    const auto count = static_cast<size_t>(state.range(0));
    ConditionVariablePool pool(kWorkers);
    std::vector<std::unique_ptr<Job>> jobs;
    std::atomic<int32_t> remaining{0};
    for (size_t i = 0; i < count; ++i)
    {
        jobs.push_back(std::make_unique<Job>());
        jobs.back()->remaining = &remaining;
    }
    for (auto _ : state)
    {
        // The full count is stored before the first Submit; raising it job by job could let it
        // touch zero while jobs are still to be queued.
        remaining.store(static_cast<int32_t>(count));
        for (auto& job : jobs)
            pool.Submit(job.get());
        while (remaining.load(std::memory_order_acquire) != 0)
            std::this_thread::yield();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(count));
}
BENCHMARK(BM_ConditionVariablePool_Throughput)->Arg(16)->Arg(256);

// The producer's cost per AddTask while 8 workers run the short tasks it queues: 100,000 calls
// per iteration, each timed alone; the counters give the mean and the worst call. Arg 0 is the
// lock-free hand-off of AddTask, arg 1 the waiting path under the scheduler's lock
// (AddTaskLocked), which the workers hold while they look for a task.
void BM_TaskScheduler_AddTaskWhileBusy(benchmark::State& state)
{
    constexpr int32_t kBusyWorkers = 8;
    constexpr int32_t kCalls = 100000;
    constexpr size_t kTaskCount = 1024;
    const bool locked = state.range(0) != 0;
    YTaskScheduler scheduler;
    scheduler.SetThreadCount(kBusyWorkers);
    std::vector<std::unique_ptr<JobTask>> tasks;
    for (size_t i = 0; i < kTaskCount; ++i)
        tasks.push_back(std::make_unique<JobTask>());
    int64_t totalNanoseconds = 0;
    int64_t worstNanoseconds = 0;
    int64_t calls = 0;
    for (auto _ : state)
    {
        int64_t iterationNanoseconds = 0;
        for (int32_t i = 0; i < kCalls; ++i)
        {
            // Call 1,024 comes back to task 0 whether or not it has finished, so a call can meet a
            // task that is still queued or running.
            YTask* task = tasks[static_cast<size_t>(i) % kTaskCount].get();
            const int32_t priority = i % YTaskScheduler::kPriorityCount;
            const int64_t start = NowNanoseconds();
            const bool added = locked ? scheduler.AddTaskLocked(task, priority, false)
                                      : scheduler.AddTask(task, priority, false);
            // Includes the cost of reading the clock, on both paths alike.
            const int64_t elapsed = NowNanoseconds() - start;
            benchmark::DoNotOptimize(added);
            iterationNanoseconds += elapsed;
            worstNanoseconds = std::max(worstNanoseconds, elapsed);
        }
        totalNanoseconds += iterationNanoseconds;
        calls += kCalls;
        // Only the sum of the timed calls is reported, which leaves out picking the task and
        // updating the totals.
        state.SetIterationTime(static_cast<double>(iterationNanoseconds) * 1e-9);
    }
    // The tasks are destroyed before the scheduler, being declared after it, so none may still be
    // in use when the function returns.
    for (auto& task : tasks)
        task->WaitUntilIdle();
    state.counters["mean_ns"] = static_cast<double>(totalNanoseconds) / static_cast<double>(std::max<int64_t>(calls, 1));
    state.counters["worst_ns"] = static_cast<double>(worstNanoseconds);
    state.SetItemsProcessed(calls);
}
// Three fixed iterations give 300,000 timed calls per row.
BENCHMARK(BM_TaskScheduler_AddTaskWhileBusy)->ArgName("locked")->Arg(0)->Arg(1)->UseManualTime()->Iterations(3);

} // namespace
} // namespace task_scheduler_bench
} // namespace corvale
