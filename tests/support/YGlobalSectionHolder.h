#pragma once

#include "core/threads/YGlobalCriticalSection.h"

#include <atomic>
#include <mutex>
#include <thread>

namespace corvale::test
{

// Holds the process's global critical section on a thread of its own from construction until
// Release (or destruction), so that a test can show what code does while another thread holds
// it. The section must be active for the hold to mean anything.
class YGlobalSectionHolder
{
public:
    YGlobalSectionHolder()
    {
        gate.lock();
        holder = std::thread([this] {
            EnterGlobalCriticalSection();
            holding = true;
            std::lock_guard<std::mutex> wait(gate);
            LeaveGlobalCriticalSection();
        });
        while (!holding)
            std::this_thread::yield();
    }
    ~YGlobalSectionHolder() { Release(); }
    YGlobalSectionHolder(const YGlobalSectionHolder&) = delete;
    YGlobalSectionHolder& operator=(const YGlobalSectionHolder&) = delete;

    void Release()
    {
        if (!holder.joinable())
            return;
        gate.unlock();
        holder.join();
    }

private:
    std::mutex gate;
    std::atomic<bool> holding{false};
    std::thread holder;
};

} // namespace corvale::test
