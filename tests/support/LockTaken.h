#pragma once

#include "core/threads/YLockable.h"

#include <thread>

namespace corvale::test
{

// Whether another thread finds the lock taken now: how tests see that a path holds a lock at a
// moment it calls out (an event, a listener) without timing anything.
inline bool LockTaken(YLockable& lock)
{
    bool free = false;
    std::thread([&] {
        free = lock.Lock(false, true, false);
        if (free)
            lock.Unlock(true);
    }).join();
    return !free;
}

} // namespace corvale::test
