#pragma once

#include "core/containers/YArray.h"
#include "core/threads/YCriticalSection.h"
#include "module/YSemaphore.h"
#include "module/YTask.h"
#include "module/YThread.h"

#include <atomic>
#include <cstdint>

namespace corvale
{

// Runs tasks on a pool of worker threads. Tasks wait in five priority queues, 0 (lowest) to 4
// (highest); an idle worker takes the oldest ready task of the highest non-empty queue. The
// shared-resource manager owns the process's schedulers; the convolution engine, the waveform
// renderer and the resource library writer queue their tasks on the main one. Every method may be
// called from any thread; AddTask never waits, so the audio thread may call it. The pool is changed
// by one thread at a time.
class YTaskScheduler
{
public:
    static constexpr int32_t kPriorityCount = 5;
    static constexpr int32_t kMinimumDefaultThreads = 8;
    static constexpr int32_t kNormalWorkerPriority = 3;

    // A worker: a framework thread whose body is the scheduler's worker loop.
    class YWorkerThread : public YThread
    {
    public:
        explicit YWorkerThread(YTaskScheduler& scheduler) : scheduler(scheduler) {}
        ~YWorkerThread() override;
        int32_t Run() override;

        YTaskScheduler& GetScheduler() const { return scheduler; }
        // The task this worker runs, or null.
        YTask* GetCurrentTask() const { return currentTask.load(); }

    private:
        friend class YTaskScheduler;
        YTaskScheduler& scheduler;
        std::atomic<YTask*> currentTask{nullptr};
    };

    // No workers until SetThreadCount.
    YTaskScheduler();
    // Stops the workers and takes every task still queued off its queue, idle.
    ~YTaskScheduler();
    YTaskScheduler(const YTaskScheduler&) = delete;
    YTaskScheduler& operator=(const YTaskScheduler&) = delete;

    // Queues an idle task at the end of queue priority (0 to 4; others are brought into that
    // range) and wakes a worker; answers true. A queued task is left alone (false). A running
    // task is, with again, made its own follow-up so that it runs once more after the current
    // run (true; throws "Next task already set." when another follow-up is set), and is left
    // alone without it (false). Takes no lock and allocates nothing: the task goes into a
    // lock-free hand-off list that the workers move into the queues, in the order added, before
    // they look at the queues. Any thread, the audio thread included.
    bool AddTask(YTask* task, int32_t priority, bool again);
    // The same, appending to the queue at once under the scheduler's lock (waiting for it). Not
    // for the audio thread. The workers queue follow-ups this way.
    bool AddTaskLocked(YTask* task, int32_t priority, bool again);

    // Replaces the workers by count new ones, started and at the worker priority; a negative
    // count asks for the larger of 8 and the hardware thread count. Nothing happens when the
    // pool already has that many.
    void SetThreadCount(int32_t count);
    int32_t GetThreadCount() const;
    // Asks every worker to stop, waits for each and deletes them. Queued tasks stay queued.
    void StopThreads();
    // The priority level (0 to 6, as YThread::SetPriority) of the workers, applied at once.
    void SetWorkerPriority(int32_t level);
    int32_t GetWorkerPriority() const { return workerPriority.load(); }

    // Cancels the task: a queued one is taken off its queue and set idle without running, its
    // follow-up dropped (true). A running one finishes its current run without a follow-up; with
    // tries above 0 the call waits up to that many times 1 ms for it to end and answers true only
    // when it did, so that the owner may then free it. An idle task, or a running one with no
    // tries, gives false.
    bool CancelTask(YTask* task, int32_t tries);
    // Takes a queued task of this scheduler off its queue, or out of the hand-off list, without
    // changing its state (used by CancelTask).
    void RemoveTask(YTask* task);

    // Used by the workers: takes the oldest ready task of the highest queue and makes it the
    // worker's running task (null when no queued task is ready), and runs a taken task.
    YTask* TakeTask(YWorkerThread& worker);
    void RunTask(YTask& task, YWorkerThread& worker);

    // The number of tasks waiting in the queues and the hand-off list.
    int32_t GetQueuedCount() const;

private:
    struct Queue
    {
        YTask* head = nullptr; // oldest
        YTask* tail = nullptr; // newest
        int32_t count = 0;
    };

    // What AddTask does with a task, decided by one atomic change of its state.
    enum class Claim
    {
        Refused, // queued already, or running without again: answer false
        RunAgain, // running, and now asked to run once more: answer true
        Queue, // was idle, now queued: this caller appends it
    };
    static Claim ClaimTask(YTask& task, bool again);

    int32_t WorkerProc(YWorkerThread& worker);
    // Under the lock.
    void Append(YTask& task, int32_t priority);
    void Unlink(YTask& task);
    void DrainHandOff();
    // Under the lock: makes sure that a task AddTask has claimed for this scheduler is in its
    // queue, waiting (with the lock released) while the adding thread is still handing it over.
    // Answers false when the task turns out to be queued in another scheduler.
    bool AwaitHandOff(YTask& task);
    bool HasQueuedTasks() const;

    Queue queues[kPriorityCount];
    // Tasks added and not yet in a queue, newest first, linked through YTask::handOffNext.
    std::atomic<YTask*> handOff{nullptr};
    mutable YCriticalSection lock;
    YFastSemaphore wakeUp;
    // Serialises the changes of the pool; never taken by the workers.
    mutable YCriticalSection poolLock;
    YArray<YWorkerThread*> workers;
    std::atomic<int32_t> workerPriority{kNormalWorkerPriority};
};

} // namespace corvale
