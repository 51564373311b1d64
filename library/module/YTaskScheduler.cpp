#include "module/YTaskScheduler.h"

#include "core/YErrorReporting.h"
#include "core/YException.h"
#include "core/YProcessorInfo.h"
#include "core/YScopedLock.h"
#include "platform/Sync.h"

#include <algorithm>

namespace corvale
{

namespace
{

// How long a worker rests after finding only tasks that are not ready, before another look.
constexpr int32_t kNotReadyRetryMilliseconds = 1;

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

bool YTaskScheduler::AddTask(YTask* task, int32_t priority, bool again)
{
    if (task == nullptr)
        return false;
    // An index outside the queues would write past them.
    priority = std::clamp(priority, 0, kPriorityCount - 1);
    {
        YScopedLock hold(lock);
        const int32_t state = task->state.load();
        if (state == YTask::kStateQueued)
            return false;
        if (state == YTask::kStateRunning)
        {
            if (!again)
                return false;
            task->SetFollowUp(task);
            return true;
        }
        task->cancelFlag.store(0);
        task->state.store(YTask::kStateQueued);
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
        task->cancelFlag.store(1);
        const int32_t state = task->state.load();
        if (state == YTask::kStateQueued)
        {
            // A task queued on another scheduler is that scheduler's to take off; the cancel flag
            // keeps it from running there.
            if (task->queuedIn != this)
                return false;
            RemoveTask(task);
            task->followUp = nullptr;
            task->StoreIdle();
            YTask::NotifyIdle();
            return true;
        }
        if (state != YTask::kStateRunning || tries <= 0)
            return false;
    }
    // The worker drops the follow-up of a cancelled task and stores idle as its last touch, so
    // idle here means the task is finished with.
    for (int32_t i = 0; i < tries && task->state.load() == YTask::kStateRunning; ++i)
        platform::SleepMilliseconds(1);
    return task->state.load() == YTask::kStateIdle;
}

void YTaskScheduler::RemoveTask(YTask* task)
{
    if (task == nullptr)
        return;
    YScopedLock hold(lock);
    if (task->queuedIn == this)
        Unlink(*task);
}

YTask* YTaskScheduler::TakeTask(YWorkerThread& worker)
{
    YScopedLock hold(lock);
    for (int32_t priority = kPriorityCount - 1; priority >= 0; --priority)
    {
        for (YTask* task = queues[priority].head; task != nullptr; task = task->next)
        {
            if (!task->IsReady())
                continue;
            Unlink(*task);
            worker.currentTask.store(task);
            task->state.store(YTask::kStateRunning);
            return task;
        }
    }
    return nullptr;
}

void YTaskScheduler::RunTask(YTask& task, YWorkerThread& worker)
{
    if (task.cancelFlag.load() == 0)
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
        YTask* followUp = task.followUp;
        const int32_t followUpPriority = task.followUpPriority;
        task.followUp = nullptr;
        // A cancelled task ends here, without its follow-up, even when it was cancelled while
        // running: the canceller may free it as soon as it reads idle.
        if (followUp != nullptr && task.cancelFlag.load() == 0)
        {
            if (followUp == &task)
            {
                task.state.store(YTask::kStateQueued);
                Append(task, followUpPriority);
                requeued = true;
            }
            else
            {
                GuardedCall("YTaskScheduler::RunTask", [&] {
                    try
                    {
                        AddTask(followUp, followUpPriority, true);
                    }
                    catch (const YException& exception)
                    {
                        task.AppendError(exception.GetMessage());
                    }
                });
            }
        }
        if (!requeued)
            task.StoreIdle();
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
