#pragma once

#include "core/threads/YLockable.h"

namespace corvale
{

namespace detail
{
// Throws YException "Could not acquire lock."; out of line so that this header needs no strings.
[[noreturn]] void ThrowCouldNotAcquireLock();
} // namespace detail

// Holds a lock for the lifetime of a scope: locks on construction, unlocks on destruction, and
// throws YException "Could not acquire lock." when the lock is not obtained (only possible when
// not waiting). Lives on the stack of the thread that locked.
class YScopedLock
{
public:
    // Locks the lock (never spinning) and keeps it with the kind of the hold.
    explicit YScopedLock(YLockable& lock, bool wait = true, bool exclusive = true) : YScopedLock(&lock, wait, exclusive) {}

    // The same; a null lock holds nothing and unlocks nothing.
    explicit YScopedLock(YLockable* lock, bool wait = true, bool exclusive = true) : exclusive(exclusive)
    {
        if (lock == nullptr)
            return;
        if (!lock->Lock(wait, exclusive, false))
            detail::ThrowCouldNotAcquireLock();
        this->lock = lock;
    }

    ~YScopedLock()
    {
        if (lock != nullptr)
            lock->Unlock(exclusive);
    }

    YScopedLock(const YScopedLock&) = delete;
    YScopedLock& operator=(const YScopedLock&) = delete;

private:
    YLockable* lock = nullptr;
    bool exclusive = true;
};

// Holds a lock taken with a single attempt (never waiting) for the lifetime of a scope, when the
// attempt succeeded; gives it back on destruction. A null lock holds nothing and counts as held.
// For paths that must not wait (the audio thread, host calls): a busy lock skips their work.
class YTriedLock
{
public:
    explicit YTriedLock(YLockable* lock, bool exclusive = true) noexcept
        : lock(lock), exclusive(exclusive), held(lock == nullptr || lock->Lock(false, exclusive, false))
    {
    }
    explicit YTriedLock(YLockable& lock, bool exclusive = true) noexcept : YTriedLock(&lock, exclusive) {}
    ~YTriedLock()
    {
        if (held && lock != nullptr)
            lock->Unlock(exclusive);
    }

    YTriedLock(const YTriedLock&) = delete;
    YTriedLock& operator=(const YTriedLock&) = delete;

    bool IsHeld() const noexcept { return held; }

private:
    YLockable* lock;
    bool exclusive;
    bool held;
};

} // namespace corvale
