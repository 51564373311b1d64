#pragma once

namespace corvale
{

// The one interface of every framework lock, so that YScopedLock and the classes that own locks
// never care which kind they hold. Callable from any thread; each kind says what a hold means.
// Locks are owned by value, never deleted through this interface.
class YLockable
{
public:
    // Takes one hold. wait: block until the lock is free, otherwise make one attempt. exclusive:
    // an exclusive hold rather than a shared one, for kinds that tell them apart. spin: for
    // spinning kinds, keep probing with pauses where they would otherwise yield the time slice.
    // Answers true when the caller now holds the lock.
    virtual bool Lock(bool wait, bool exclusive, bool spin) = 0;

    // Gives back one hold of the given kind.
    virtual void Unlock(bool exclusive) = 0;

protected:
    YLockable() = default;
    YLockable(const YLockable&) = default;
    YLockable& operator=(const YLockable&) = default;
    ~YLockable() = default;
};

} // namespace corvale
