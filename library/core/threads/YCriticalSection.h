#pragma once

#include "core/threads/YLockable.h"

#include <atomic>
#include <mutex>
#include <thread>

namespace corvale
{

// The framework's everyday lock: mutual exclusion, recursive per thread, with a non-waiting try.
// Guards the module map, the task scheduler, threads, the shared-resource locks and the block
// pools. Lock and unlock from any thread; a thread unlocks only what it locked.
class YCriticalSection : public YLockable
{
public:
    YCriticalSection() = default;
    // Virtual: a kind made from it may be owned and deleted as a section.
    virtual ~YCriticalSection() = default;
    YCriticalSection(const YCriticalSection&) = delete;
    YCriticalSection& operator=(const YCriticalSection&) = delete;

    // Waiting enters (again, for the thread that already holds it) and answers true; not waiting
    // tries once and answers whether it got in. exclusive and spin play no part: every hold is
    // exclusive.
    bool Lock(bool wait, bool exclusive, bool spin) override;

    // Leaves once; the section is free when the holder has left as often as it entered.
    void Unlock(bool exclusive) override;

    // A pass for the calling thread: until RevokePass its holds of the section (waiting or not)
    // succeed at once without taking it and its leaves give nothing back, while every other
    // thread takes and leaves the section as before. For an owner that has taken one part of
    // what the section guards out of every other thread's reach and lets one thread work on that
    // part while others hold the section for the rest. One thread at a time; grant and revoke
    // on that thread, with none of its holds open.
    void GrantPass() noexcept
    {
        passHolder.store(std::this_thread::get_id(), std::memory_order_relaxed);
    }
    void RevokePass() noexcept { passHolder.store(std::thread::id(), std::memory_order_relaxed); }

private:
    bool HasPass() const noexcept
    {
        const std::thread::id holder = passHolder.load(std::memory_order_relaxed);
        return holder != std::thread::id() && holder == std::this_thread::get_id();
    }

    std::recursive_mutex mutex;
    std::atomic<std::thread::id> passHolder{};
};

} // namespace corvale
