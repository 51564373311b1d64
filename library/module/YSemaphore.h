#pragma once

#include "platform/Threads.h"

#include <atomic>
#include <cstdint>

namespace corvale
{

// A counting semaphore over a kernel semaphore: every wait and release goes to the system. Wait
// and Release from any thread.
class YSemaphore
{
public:
    explicit YSemaphore(int32_t initialCount = 0, int32_t maximumCount = 65535);
    YSemaphore(const YSemaphore&) = delete;
    YSemaphore& operator=(const YSemaphore&) = delete;

    // Takes a unit: with wait, blocks until one is there; without, only tests. Answers whether a
    // unit was taken.
    bool Wait(bool wait);
    // Gives back one unit (nothing happens at the maximum count).
    void Release();

private:
    platform::Semaphore kernel;
};

// A counting semaphore that stays in user mode unless a thread must really block: the kernel
// semaphore is entered only by a waiter that finds no unit and by a release that finds a blocked
// waiter. The task scheduler wakes its workers with it. Wait and Release from any thread.
class YFastSemaphore
{
public:
    explicit YFastSemaphore(int32_t maximumCount = 65535);
    YFastSemaphore(const YFastSemaphore&) = delete;
    YFastSemaphore& operator=(const YFastSemaphore&) = delete;

    // Takes a unit: with wait, blocks in the kernel only when none is there; without, takes one
    // only when one is there now and never touches the count otherwise. Answers whether a unit
    // was taken.
    bool Wait(bool wait);
    // Gives back one unit; wakes a blocked waiter through the kernel when there is one.
    void Release();

    // Units available (positive) or waiters blocked (negative); a snapshot for tests.
    int32_t GetCount() const { return count.load(); }

private:
    platform::Semaphore kernel;
    std::atomic<int32_t> count{0};
};

} // namespace corvale
