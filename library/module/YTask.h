#pragma once

#include "core/strings/YString.h"

#include <atomic>
#include <cstdint>

namespace corvale
{

class YTaskScheduler;
class YThread;

// A unit of background work for the task scheduler: the convolution engine's large FFT stages,
// impulse-response rebuilds, waveform rendering, resource library writing. Subclasses implement
// Execute; the creator owns the task (the scheduler never deletes one) and may free it once it is
// idle. Queue, cancel and wait from any thread; Execute runs on a worker thread.
class YTask
{
public:
    enum : int32_t
    {
        kStateIdle = 0,
        kStateQueued = 1,
        kStateRunning = 2,
    };

    // The priority at which a follow-up task is queued.
    static constexpr int32_t kFollowUpPriority = 2;

    YTask() = default;
    YTask(const YTask&) = delete;
    YTask& operator=(const YTask&) = delete;
    virtual ~YTask() = default;

    // The work, on a worker thread without the scheduler's lock. A YException it throws is
    // collected in the error text; any other exception is logged. Either way the task ends idle.
    virtual void Execute(YTaskScheduler& scheduler, YThread& worker) = 0;
    // Whether a worker may take the task now; asked under the scheduler's lock, so it must not
    // take that lock or add tasks. True in the base class.
    virtual bool IsReady();
    // The task's address as upper-case hexadecimal digits without prefix or leading zeros.
    virtual YString GetDescription() const;

    // Names the task to queue (at priority 2) when this one finishes. Setting the same task again
    // does nothing; another one while one is set throws YException "Next task already set.".
    // Call it while the task is idle; for a running task the scheduler calls it under its lock.
    void SetFollowUp(YTask* next);
    // The follow-up; the task itself while it runs and was asked to run again.
    YTask* GetFollowUp() const;

    // Returns when the task is idle. Short waits spin without a system call; longer ones block
    // until a worker reports a task idle.
    void WaitUntilIdle() const;

    int32_t GetState() const { return state.load() & kStateMask; }
    // True after a cancel until the task is queued again; a long Execute may look at it to end
    // early.
    bool IsCancelRequested() const { return (state.load() & kCancelBit) != 0; }
    // The messages of the YExceptions that Execute threw, one per line. Read while idle.
    const YString& GetErrorText() const { return errorText; }

private:
    friend class YTaskScheduler;

    // The state word: the state in the low bits, and two flags. The cancel flag and the request
    // to run again share the word with the state so that a queuing, which clears both, and a
    // cancel or run-again request, which apply only to the run they saw, are single atomic
    // changes: AddTask runs without the scheduler's lock.
    static constexpr int32_t kStateMask = 3;
    static constexpr int32_t kRunAgainBit = 4; // running, and queued again when the run ends
    static constexpr int32_t kCancelBit = 8;

    // Stores the idle state, keeping the cancel flag; the worker's last touch of the task.
    void StoreIdle();
    // Wakes the threads blocked in WaitUntilIdle after a task went idle. Touches no task.
    static void NotifyIdle();

    void AppendError(const YString& message);

    // Links inside one scheduler queue, the scheduler and the queue; null and -1 when not queued.
    // A scheduler changes the links and the index under its own lock. queuedIn names the
    // scheduler from the moment AddTask hands the task over; it is atomic because the adding
    // thread and other schedulers read it without that scheduler's lock.
    YTask* previous = nullptr;
    YTask* next = nullptr;
    std::atomic<YTaskScheduler*> queuedIn{nullptr};
    int32_t queueIndex = -1;
    // The link in the scheduler's hand-off list and the priority asked for, written by the adding
    // thread before it publishes the task there.
    YTask* handOffNext = nullptr;
    int32_t handOffPriority = 0;

    std::atomic<int32_t> state{kStateIdle};
    // Set while the task is idle, read by AddTask on any thread, taken by the worker at the end
    // of a run under the scheduler's lock.
    std::atomic<YTask*> followUp{nullptr};
    int32_t followUpPriority = kFollowUpPriority;
    YString errorText;
};

} // namespace corvale
