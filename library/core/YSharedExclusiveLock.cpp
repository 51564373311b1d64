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
    YSRWLockHolder holder(guard);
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
    waitingWriters.fetch_add(1);
    for (;;)
    {
        {
            YSRWLockHolder holder(guard);
            if (TryTakeExclusive(thread))
                return true;
        }
        if (!wait)
        {
            waitingWriters.fetch_sub(1);
            return false;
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
        YSRWLockHolder holder(guard);
        AddSharedHold(thread);
        return true;
    }
    if (!wait)
    {
        YSRWLockHolder holder(guard);
        if (owner.load(std::memory_order_relaxed) != 0)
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
