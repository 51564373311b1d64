#pragma once

#include "module/YTask.h"

#include <atomic>
#include <cstdint>
#include <functional>

namespace corvale
{

// Grows an owner's storage off the audio thread. Storage is sized for what the current settings
// need; when a setting needs more, Request queues the owner's grow function on the process's main
// task scheduler, once however often it is asked before the run (a request during a run makes it
// run once more). Request never waits and allocates nothing, so the audio thread may call it;
// until the grown storage lands, the owner's block keeps the old setting or holds the value to
// what fits. In place (offline rendering: no deadline applies, and a render must not depend on
// a worker's timing) Request runs the grow function at once on the calling thread. The grow
// function publishes under the owner's own lock or through atomics. Construct and destroy on the
// set-up path; Prepare there too.
class YGrowthTask : public YTask
{
public:
    explicit YGrowthTask(std::function<void()> growFunction);
    // Cancels a queued run and waits for a running one, so that the owner's storage may go.
    ~YGrowthTask() override;

    // Starts the main scheduler's workers when none run yet (set-up path), so that a request
    // from the audio thread finds them.
    void Prepare();
    // Asks for a run of the grow function (see the class comment). Any thread.
    void Request();
    // Runs the grow function on the caller's thread at every request instead of queuing it.
    void SetInPlace(bool on) noexcept { inPlace.store(on, std::memory_order_relaxed); }
    bool IsInPlace() const noexcept { return inPlace.load(std::memory_order_relaxed); }
    // Another scheduler than the main one (tests); null goes back to the main one.
    void SetScheduler(YTaskScheduler* taskScheduler) noexcept { scheduler.store(taskScheduler); }

    void Execute(YTaskScheduler& scheduler, YThread& worker) override;

private:
    YTaskScheduler& GetScheduler() const noexcept;

    std::function<void()> grow;
    std::atomic<bool> inPlace{false};
    std::atomic<YTaskScheduler*> scheduler{nullptr};
};

} // namespace corvale
