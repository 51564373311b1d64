#pragma once

#include "module/YTaskScheduler.h"

#include <atomic>
#include <thread>

namespace corvale::test
{

// A worker task that keeps its worker busy until released, so that tasks queued behind it stay
// queued: how tests make a background stage come late.
class HoldingTask : public YTask
{
public:
    void Execute(YTaskScheduler&, YThread&) override
    {
        started.store(true);
        while (!released.load())
            std::this_thread::yield();
    }
    std::atomic<bool> started{false};
    std::atomic<bool> released{false};
};

// A scheduler of one worker that a HoldingTask keeps busy from construction until its release:
// tasks queued on it stay queued until then. Released at the latest by the destructor.
class HeldScheduler
{
public:
    HeldScheduler()
    {
        scheduler.SetThreadCount(1);
        scheduler.AddTask(&hold, 4, false);
        while (!hold.started.load())
            std::this_thread::yield();
    }
    ~HeldScheduler() { hold.released.store(true); }
    HeldScheduler(const HeldScheduler&) = delete;
    HeldScheduler& operator=(const HeldScheduler&) = delete;

    // The hold ends and the queued tasks run.
    void Release() { hold.released.store(true); }

    // Declared first so that it outlives the scheduler's workers.
    HoldingTask hold;
    YTaskScheduler scheduler;
};

} // namespace corvale::test
