#include "core/YSharedExclusiveLock.h"

#include "core/YRealtimeScope.h"
#include "core/YSpinWait.h"
#include "platform/Sync.h"

namespace corvale
{

namespace
{

// Holds the guard of a shared/exclusive lock for a scope. The guard is held only for short
// checks, but a thread that finds it taken still waits in the system, so that wait is reported.
class YSRWLockHolder
{
public:
    explicit YSRWLockHolder(std::mutex& guard) : guard(guard)
    {
        if (guard.try_lock())
            return;
        RealtimeNoteBlockingCall("YSharedExclusiveLock guard");
        guard.lock();
    }
    ~YSRWLockHolder() { guard.unlock(); }
    YSRWLockHolder(const YSRWLockHolder&) = delete;
    YSRWLockHolder& operator=(const YSRWLockHolder&) = delete;

private:
    std::mutex& guard;
};

// The guard for a try: taken only when it is free at once, so that a try never waits.
class YSRWTryHolder
{
public:
    explicit YSRWTryHolder(std::mutex& guard) : guard(guard), held(guard.try_lock()) {}
    ~YSRWTryHolder()
    {
        if (held)
            guard.unlock();
    }
    YSRWTryHolder(const YSRWTryHolder&) = delete;
    YSRWTryHolder& operator=(const YSRWTryHolder&) = delete;
    bool IsHeld() const noexcept { return held; }

private:
    std::mutex& guard;
    bool held;
};

// The guard for an unlock, which must not fail: the guard is only ever held for a few checks and
// updates, never across a wait, so the unlocking thread probes for it with processor pauses
// instead of waiting in the system (an audio thread gives back what a try gave it this way).
class YSRWSpinHolder
{
public:
    explicit YSRWSpinHolder(std::mutex& guard) : guard(guard)
    {
        while (!guard.try_lock())
            platform::PauseProcessor();
    }
    ~YSRWSpinHolder() { guard.unlock(); }
    YSRWSpinHolder(const YSRWSpinHolder&) = delete;
    YSRWSpinHolder& operator=(const YSRWSpinHolder&) = delete;

private:
    std::mutex& guard;
};

// The owner and the reader list change only under the guard, whose hand-over orders them and the
// data the lock protects. Other threads read the owner, the recursion count and the waiting
// writers outside the guard only as hints that a guarded test confirms, so these fields need
// atomicity but no ordering of their own.

// Readers give way to waiting writers for the first half of every 16 probes.
constexpr uint32_t kProbeCycle = 16;
constexpr uint32_t kProbesGivingWay = 8;

} // namespace

bool YSharedExclusiveLock::Lock(bool wait, bool exclusive, bool spin)
{
    const uint64_t thread = platform::GetCurrentThreadId();
    if (wait)
        RealtimeNoteBlockingCall("YSharedExclusiveLock::Lock");
    return exclusive ? LockExclusive(thread, wait, spin) : LockShared(thread, wait, spin);
}

void YSharedExclusiveLock::Unlock(bool exclusive)
{
    const uint64_t thread = platform::GetCurrentThreadId();
    YSRWSpinHolder holder(guard);
    if (exclusive)
    {
        if (exclusiveCount.fetch_sub(1, std::memory_order_relaxed) <= 1)
            owner.store(0, std::memory_order_relaxed);
        return;
    }
    const int32_t index = FindReader(thread);
    if (index < 0)
        return;
    if (--readers[index].holds <= 0)
        readers.RemoveAt(index, true);
}

bool YSharedExclusiveLock::LockExclusive(uint64_t thread, bool wait, bool spin)
{
    // Only this thread can have stored its own id, so the test needs no guard.
    if (owner.load(std::memory_order_relaxed) == thread)
    {
        exclusiveCount.fetch_add(1, std::memory_order_relaxed);
        return true;
    }
    if (!wait)
    {
        // A true try: a busy guard answers false like a busy lock.
        waitingWriters.fetch_add(1);
        bool taken = false;
        {
            YSRWTryHolder holder(guard);
            taken = holder.IsHeld() && TryTakeExclusive(thread);
        }
        if (!taken)
            waitingWriters.fetch_sub(1);
        return taken;
    }
    waitingWriters.fetch_add(1);
    for (;;)
    {
        {
            YSRWLockHolder holder(guard);
            if (TryTakeExclusive(thread))
                return true;
        }
        const bool taken = SpinInStages(spin, [this, thread] {
            if (owner.load(std::memory_order_relaxed) != 0)
                return false;
            YSRWLockHolder holder(guard);
            return TryTakeExclusive(thread);
        });
        if (taken)
            return true;
    }
}

bool YSharedExclusiveLock::LockShared(uint64_t thread, bool wait, bool spin)
{
    // The exclusive holder may read as well.
    if (owner.load(std::memory_order_relaxed) == thread)
    {
        if (!wait)
        {
            YSRWTryHolder holder(guard);
            if (!holder.IsHeld())
                return false;
            AddSharedHold(thread);
            return true;
        }
        YSRWLockHolder holder(guard);
        AddSharedHold(thread);
        return true;
    }
    if (!wait)
    {
        // A true try: a busy guard answers false like a busy lock.
        YSRWTryHolder holder(guard);
        if (!holder.IsHeld() || owner.load(std::memory_order_relaxed) != 0)
            return false;
        if (waitingWriters.load(std::memory_order_relaxed) == 0 || FindReader(thread) >= 0)
        {
            AddSharedHold(thread);
            return true;
        }
        return false;
    }

    // A thread that already reads is never held back by waiting writers, or it would wait for
    // itself. Only this thread changes its own entry, so the answer holds for the whole wait.
    bool alreadyReads = false;
    uint32_t probes = 0;
    const auto mayRead = [this, &probes, &alreadyReads] {
        return owner.load(std::memory_order_relaxed) == 0 &&
               (probes % kProbeCycle >= kProbesGivingWay || waitingWriters.load(std::memory_order_relaxed) == 0 ||
                alreadyReads);
    };
    for (;;)
    {
        {
            YSRWLockHolder holder(guard);
            alreadyReads = FindReader(thread) >= 0;
            if (mayRead())
            {
                AddSharedHold(thread);
                return true;
            }
        }
        SpinInStages(spin, [&probes, &mayRead] {
            ++probes;
            return mayRead();
        });
    }
}

bool YSharedExclusiveLock::TryTakeExclusive(uint64_t thread)
{
    // A sole reader may become the writer without giving back its shared holds.
    if (owner.load(std::memory_order_relaxed) != 0)
        return false;
    const int32_t readerCount = readers.Count();
    if (readerCount > 1 || (readerCount == 1 && readers[0].threadId != thread))
        return false;
    waitingWriters.fetch_sub(1, std::memory_order_relaxed);
    exclusiveCount.store(1, std::memory_order_relaxed);
    owner.store(thread, std::memory_order_relaxed);
    return true;
}

void YSharedExclusiveLock::AddSharedHold(uint64_t thread)
{
    const int32_t index = FindReader(thread);
    if (index >= 0)
        ++readers[index].holds;
    else
        readers.Add(YReader{thread, 1});
}

int32_t YSharedExclusiveLock::FindReader(uint64_t thread) const
{
    for (int32_t i = 0; i < readers.Count(); ++i)
    {
        if (readers[i].threadId == thread)
            return i;
    }
    return -1;
}

} // namespace corvale
