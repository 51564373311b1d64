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

} // namespace corvale::test
