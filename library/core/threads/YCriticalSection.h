#pragma once

#include "core/threads/YLockable.h"

#include <mutex>

namespace corvale
{

// The framework's everyday lock: mutual exclusion, recursive per thread, with a non-waiting try.
// Guards the module map, the task scheduler, threads, the shared-resource locks and the block
// pools. Lock and unlock from any thread; a thread unlocks only what it locked.
class YCriticalSection : public YLockable
{
public:
    YCriticalSection() = default;
    YCriticalSection(const YCriticalSection&) = delete;
    YCriticalSection& operator=(const YCriticalSection&) = delete;

    // Waiting enters (again, for the thread that already holds it) and answers true; not waiting
    // tries once and answers whether it got in. exclusive and spin play no part: every hold is
    // exclusive.
    bool Lock(bool wait, bool exclusive, bool spin) override;

    // Leaves once; the section is free when the holder has left as often as it entered.
    void Unlock(bool exclusive) override;

private:
    std::recursive_mutex mutex;
};

} // namespace corvale
