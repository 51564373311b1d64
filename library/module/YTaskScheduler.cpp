#include "module/YTaskScheduler.h"

#include "core/YErrorReporting.h"
#include "core/YException.h"
#include "core/threads/YProcessorInfo.h"
#include "core/threads/YScopedLock.h"
#include "platform/Sync.h"

#include <algorithm>

namespace corvale
{

namespace
{

// How long a worker rests after finding only tasks that are not ready, before another look.
constexpr int32_t kNotReadyRetryMilliseconds = 1;
// How many times a canceller yields for a claimed task that names no scheduler yet.
constexpr int32_t kUnnamedHandOffRounds = 64;

} // namespace

YTaskScheduler::YWorkerThread::~YWorkerThread()
{
    // The worker loop uses this object's members: end it before they go.
    Kill();
}

int32_t YTaskScheduler::YWorkerThread::Run()
{
    return scheduler.WorkerProc(*this);
}

YTaskScheduler::YTaskScheduler() = default;

YTaskScheduler::~YTaskScheduler()
{
    StopThreads();
    YScopedLock hold(lock);
    DrainHandOff();
    for (Queue& queue : queues)
    {
        while (queue.head != nullptr)
        {
            YTask* task = queue.head;
            Unlink(*task);
            // Idle, so that nobody waits for it in vain and it can be queued elsewhere.
            task->StoreIdle();
        }
    }
    YTask::NotifyIdle();
}

YTaskScheduler::Claim YTaskScheduler::ClaimTask(YTask& task, bool again)
{
    int32_t word = task.state.load();
    for (;;)
    {
        switch (word & YTask::kStateMask)
        {
        case YTask::kStateIdle:
            // Queuing clears the cancel flag in the same change.
            if (task.state.compare_exchange_weak(word, YTask::kStateQueued))
                return Claim::Queue;
            break;
        case YTask::kStateQueued:
            return Claim::Refused;
        default:
        {
            if (!again)
                return Claim::Refused;
            if ((word & YTask::kRunAgainBit) != 0)
                return Claim::RunAgain;
            // A follow-up is set only while the task is idle and taken by the worker before the
            // run ends, so while the task runs this reads the follow-up of the current run.
            YTask* followUp = task.followUp.load();
            if (followUp == &task)
                return Claim::RunAgain;
            if (followUp != nullptr)
                throw YException(YString::Literal("Next task already set."));
            if (task.state.compare_exchange_weak(word, word | YTask::kRunAgainBit))
                return Claim::RunAgain;
            break;
        }
        }
    }
}

bool YTaskScheduler::AddTask(YTask* task, int32_t priority, bool again)
{
    if (task == nullptr)
        return false;
    // An index outside the queues would write past them.
    priority = std::clamp(priority, 0, kPriorityCount - 1);
    const Claim claim = ClaimTask(*task, again);
    if (claim != Claim::Queue)
        return claim == Claim::RunAgain;
    // The task is now this caller's to hand over: no other AddTask can claim it until it is idle
    // again, and a canceller that finds it queued waits until it is in a queue.
    task->queuedIn.store(this);
    task->handOffPriority = priority;
    YTask* head = handOff.load(std::memory_order_relaxed);
    do
    {
        task->handOffNext = head;
    } while (!handOff.compare_exchange_weak(head, task, std::memory_order_release, std::memory_order_relaxed));
    wakeUp.Release();
    return true;
}

bool YTaskScheduler::AddTaskLocked(YTask* task, int32_t priority, bool again)
{
    if (task == nullptr)
        return false;
    priority = std::clamp(priority, 0, kPriorityCount - 1);
    {
        YScopedLock hold(lock);
        // Tasks handed over earlier go first.
        DrainHandOff();
        const Claim claim = ClaimTask(*task, again);
        if (claim != Claim::Queue)
            return claim == Claim::RunAgain;
        Append(*task, priority);
    }
    wakeUp.Release();
    return true;
}

void YTaskScheduler::SetThreadCount(int32_t count)
{
    YScopedLock pool(poolLock);
    if (count < 0)
        count = std::max(kMinimumDefaultThreads, GetHardwareThreadCount());
    if (count == workers.Count())
        return;
    StopThreads();
    for (int32_t i = 0; i < count; ++i)
    {
        auto* worker = new YWorkerThread(*this);
        try
        {
            worker->Start();
            workers.Add(worker);
        }
        catch (...)
        {
            delete worker;
            throw;
        }
    }
    const int32_t level = workerPriority.load();
    for (YWorkerThread* worker : workers)
        worker->SetPriority(level);
    // Wake-ups given while the pool was being replaced may have been used up by workers that
    // were stopping; give one for every task still waiting.
    const int32_t waiting = GetQueuedCount();
    for (int32_t i = 0; i < waiting; ++i)
        wakeUp.Release();
}

int32_t YTaskScheduler::GetThreadCount() const
{
    YScopedLock pool(poolLock);
    return workers.Count();
}

void YTaskScheduler::StopThreads()
{
    YScopedLock pool(poolLock);
    if (workers.IsEmpty())
        return;
    for (YWorkerThread* worker : workers)
        worker->RequestStop();
    for (int32_t i = 0; i < workers.Count(); ++i)
        wakeUp.Release();
    // Each deletion waits for its worker to end.
    for (YWorkerThread* worker : workers)
        delete worker;
    workers.Clear();
}

void YTaskScheduler::SetWorkerPriority(int32_t level)
{
    YScopedLock pool(poolLock);
    workerPriority.store(level);
    for (YWorkerThread* worker : workers)
        worker->SetPriority(level);
}

bool YTaskScheduler::CancelTask(YTask* task, int32_t tries)
{
    if (task == nullptr)
        return false;
    {
        YScopedLock hold(lock);
        for (;;)
        {
            int32_t word = task->state.load();
            const int32_t state = word & YTask::kStateMask;
            // An idle task keeps no cancel flag: an AddTask racing with this call would clear it
            // or, set after that, cancel a run this call never saw.
            if (state == YTask::kStateIdle)
                return false;
            if (state == YTask::kStateQueued)
            {
                if (AwaitHandOff(*task))
                {
                    // In this scheduler's queue: nothing else changes the task while the lock is
                    // held.
                    task->state.fetch_or(YTask::kCancelBit);
                    Unlink(*task);
                    task->followUp.store(nullptr);
                    task->StoreIdle();
                    YTask::NotifyIdle();
                    return true;
                }
                if (task->GetState() != YTask::kStateQueued)
                    continue;
                // A task queued on another scheduler (or on none) is not this one's to take off;
                // the cancel flag keeps it from running there.
                word = task->state.load();
                if ((word & YTask::kStateMask) != YTask::kStateQueued ||
                    !task->state.compare_exchange_strong(word, word | YTask::kCancelBit))
                    continue;
                return false;
            }
            // Running: the flag goes to this run only, so set it only if the state is unchanged.
            if (!task->state.compare_exchange_strong(word, word | YTask::kCancelBit))
                continue;
            if (tries <= 0)
                return false;
            break;
        }
    }
    // The worker drops the follow-up of a cancelled task and stores idle as its last touch, so
    // idle here means the task is finished with.
    for (int32_t i = 0; i < tries && task->GetState() == YTask::kStateRunning; ++i)
        platform::SleepMilliseconds(1);
    return task->GetState() == YTask::kStateIdle;
}

void YTaskScheduler::RemoveTask(YTask* task)
{
    if (task == nullptr)
        return;
    YScopedLock hold(lock);
    if (AwaitHandOff(*task))
        Unlink(*task);
}

bool YTaskScheduler::AwaitHandOff(YTask& task)
{
    for (int32_t round = 0;; ++round)
    {
        DrainHandOff();
        if (task.GetState() != YTask::kStateQueued)
            return false;
        YTaskScheduler* owner = task.queuedIn.load();
        if (owner == this && task.queueIndex >= 0)
            return true;
        // Named but not linked: the adding thread is between naming this scheduler and
        // publishing the task, a few instructions. With no scheduler named, the task is either
        // claimed by an AddTask that has not named one yet, or was taken off its queue by
        // RemoveTask and belongs to none: wait a little, then treat it as not this scheduler's.
        if (owner != this && (owner != nullptr || round >= kUnnamedHandOffRounds))
            return false;
        lock.Unlock(true);
        platform::YieldThread();
        lock.Lock(true, true, false);
    }
}

YTask* YTaskScheduler::TakeTask(YWorkerThread& worker)
{
    YScopedLock hold(lock);
    DrainHandOff();
    for (int32_t priority = kPriorityCount - 1; priority >= 0; --priority)
    {
        for (YTask* task = queues[priority].head; task != nullptr; task = task->next)
        {
            if (!task->IsReady())
                continue;
            Unlink(*task);
            worker.currentTask.store(task);
            // Queued to running, keeping a cancel flag set while it was queued.
            task->state.fetch_add(YTask::kStateRunning - YTask::kStateQueued);
            return task;
        }
    }
    return nullptr;
}

void YTaskScheduler::RunTask(YTask& task, YWorkerThread& worker)
{
    if (!task.IsCancelRequested())
    {
        // Whatever Execute throws stays here: a YException's message goes to the error text,
        // anything else is logged, and the task still ends idle with the worker alive.
        GuardedCall("YTaskScheduler::RunTask", [&] {
            try
            {
                task.Execute(*this, worker);
            }
            catch (const YException& exception)
            {
                task.AppendError(exception.GetMessage());
            }
        });
    }
    bool requeued = false;
    {
        YScopedLock hold(lock);
        worker.currentTask.store(nullptr);
        YTask* followUp = task.followUp.exchange(nullptr);
        int32_t followUpPriority = task.followUpPriority;
        // A cancelled task ends here, without its follow-up, even when it was cancelled while
        // running: the canceller may free it as soon as it reads idle. Cancels are set under
        // this lock, so the flag cannot appear after this test.
        if (!task.IsCancelRequested())
        {
            if (followUp == &task)
            {
                requeued = true;
            }
            else
            {
                if (followUp != nullptr)
                {
                    GuardedCall("YTaskScheduler::RunTask", [&] {
                        try
                        {
                            AddTaskLocked(followUp, followUpPriority, true);
                        }
                        catch (const YException& exception)
                        {
                            task.AppendError(exception.GetMessage());
                        }
                    });
                }
                // An AddTask on another thread may ask for another run until the state is idle.
                int32_t word = task.state.load();
                while ((word & YTask::kRunAgainBit) == 0 && !task.state.compare_exchange_weak(word, YTask::kStateIdle))
                {
                }
                if ((word & YTask::kRunAgainBit) != 0)
                {
                    requeued = true;
                    followUpPriority = YTask::kFollowUpPriority;
                }
            }
            if (requeued)
            {
                task.state.store(YTask::kStateQueued);
                Append(task, followUpPriority);
            }
        }
        else
        {
            task.StoreIdle();
        }
    }
    if (requeued)
        wakeUp.Release();
    else
        YTask::NotifyIdle();
}

int32_t YTaskScheduler::GetQueuedCount() const
{
    YScopedLock hold(lock);
    int32_t count = 0;
    for (const Queue& queue : queues)
        count += queue.count;
    // Entries of the hand-off list do not change until a drain, which needs the lock.
    for (const YTask* task = handOff.load(std::memory_order_acquire); task != nullptr; task = task->handOffNext)
        ++count;
    return count;
}

int32_t YTaskScheduler::WorkerProc(YWorkerThread& worker)
{
    while (!worker.IsStopRequested())
    {
        GuardedCall("YTaskScheduler::WorkerProc", [&] {
            if (!wakeUp.Wait(true) || worker.IsStopRequested())
                return;
            if (YTask* task = TakeTask(worker))
            {
                RunTask(*task, worker);
                return;
            }
            if (HasQueuedTasks())
            {
                // Only tasks that are not ready wait. Pass the wake-up on so that they are looked
                // at again (nothing else would wake a worker for them), after a short rest.
                wakeUp.Release();
                platform::SleepMilliseconds(kNotReadyRetryMilliseconds);
            }
        });
    }
    return 1;
}

void YTaskScheduler::Append(YTask& task, int32_t priority)
{
    Queue& queue = queues[priority];
    task.previous = queue.tail;
    task.next = nullptr;
    if (queue.tail != nullptr)
        queue.tail->next = &task;
    else
        queue.head = &task;
    queue.tail = &task;
    ++queue.count;
    task.queuedIn = this;
    task.queueIndex = priority;
}

void YTaskScheduler::DrainHandOff()
{
    YTask* newest = handOff.exchange(nullptr, std::memory_order_acquire);
    YTask* oldest = nullptr;
    while (newest != nullptr)
    {
        YTask* next = newest->handOffNext;
        newest->handOffNext = oldest;
        oldest = newest;
        newest = next;
    }
    while (oldest != nullptr)
    {
        YTask* next = oldest->handOffNext;
        oldest->handOffNext = nullptr;
        Append(*oldest, oldest->handOffPriority);
        oldest = next;
    }
}

void YTaskScheduler::Unlink(YTask& task)
{
    if (task.queuedIn != this || task.queueIndex < 0)
        return;
    Queue& queue = queues[task.queueIndex];
    if (task.previous != nullptr)
        task.previous->next = task.next;
    else
        queue.head = task.next;
    if (task.next != nullptr)
        task.next->previous = task.previous;
    else
        queue.tail = task.previous;
    --queue.count;
    task.previous = nullptr;
    task.next = nullptr;
    task.queuedIn = nullptr;
    task.queueIndex = -1;
}

bool YTaskScheduler::HasQueuedTasks() const
{
    return GetQueuedCount() > 0;
}

} // namespace corvale
