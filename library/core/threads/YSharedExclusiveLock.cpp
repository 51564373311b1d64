#include "core/threads/YSharedExclusiveLock.h"

#include "core/threads/YRealtimeScope.h"
#include "core/threads/YSpinWait.h"
#include "platform/Sync.h"

namespace corvale
{

namespace
{

// Readers give way to waiting writers for the first half of every 16 probes.
constexpr uint32_t kSharedLockProbeCycle = 16;
constexpr uint32_t kSharedLockProbesGivingWay = 8;

} // namespace

YSharedExclusiveLock::~YSharedExclusiveLock()
{
    YReaderChunk* chunk = firstChunk.next.load(std::memory_order_acquire);
    while (chunk != nullptr)
    {
        YReaderChunk* next = chunk->next.load(std::memory_order_relaxed);
        delete chunk;
        chunk = next;
    }
}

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
    if (exclusive)
    {
        if (exclusiveCount.fetch_sub(1, std::memory_order_relaxed) <= 1)
            owner.store(0, std::memory_order_release);
        return;
    }
    YReaderSlot* slot = readers.load(std::memory_order_relaxed) != 0 ? FindSlot(thread) : nullptr;
    if (slot == nullptr)
        return;
    const int32_t holds = slot->holds.load(std::memory_order_relaxed);
    if (holds > 1)
        slot->holds.store(holds - 1, std::memory_order_release);
    else
        ReleaseSlot(*slot);
}

bool YSharedExclusiveLock::LockExclusive(uint64_t thread, bool wait, bool spin)
{
    // Only this thread can have stored its own id, so the test is exact.
    if (owner.load(std::memory_order_relaxed) == thread)
    {
        exclusiveCount.fetch_add(1, std::memory_order_relaxed);
        return true;
    }
    if (!wait)
        return TryTakeExclusive(thread);

    waitingWriters.fetch_add(1);
    const auto mayWrite = [this, thread] {
        return owner.load(std::memory_order_relaxed) == 0 && !OtherThreadsRead(thread) && TryTakeExclusive(thread);
    };
    // SpinInStages answers true once a probe has taken the lock.
    while (!mayWrite() && !SpinInStages(spin, mayWrite))
    {
    }
    waitingWriters.fetch_sub(1);
    return true;
}

bool YSharedExclusiveLock::LockShared(uint64_t thread, bool wait, bool spin)
{
    // A thread that already reads, and the exclusive holder, add a hold without asking anyone: a
    // thread that already reads is never held back by waiting writers, or it would wait for
    // itself. Only this thread changes its own slot. A thread that reads counted itself in, so
    // with no readers counted (this thread sees its own count) it has no slot to look for.
    if (readers.load(std::memory_order_relaxed) != 0)
    {
        if (YReaderSlot* slot = FindSlot(thread))
        {
            slot->holds.fetch_add(1, std::memory_order_relaxed);
            return true;
        }
    }
    if (owner.load(std::memory_order_relaxed) == thread)
    {
        readers.fetch_add(1, std::memory_order_seq_cst);
        ClaimSlot(thread).holds.store(1, std::memory_order_relaxed);
        return true;
    }
    if (!wait)
        return waitingWriters.load(std::memory_order_relaxed) == 0 && TryTakeFirstShared(thread);

    uint32_t probes = 0;
    const auto mayRead = [this, thread, &probes] {
        ++probes;
        if (owner.load(std::memory_order_relaxed) != 0)
            return false;
        if (probes % kSharedLockProbeCycle < kSharedLockProbesGivingWay &&
            waitingWriters.load(std::memory_order_relaxed) != 0)
            return false;
        return TryTakeFirstShared(thread);
    };
    while (!mayRead() && !SpinInStages(spin, mayRead))
    {
    }
    return true;
}

bool YSharedExclusiveLock::TryTakeExclusive(uint64_t thread)
{
    uint64_t expected = 0;
    if (!owner.compare_exchange_strong(expected, thread, std::memory_order_seq_cst))
        return false;
    // A sole reader may become the writer without giving back its shared holds.
    if (OtherThreadsRead(thread))
    {
        owner.store(0, std::memory_order_release);
        return false;
    }
    exclusiveCount.store(1, std::memory_order_relaxed);
    return true;
}

bool YSharedExclusiveLock::TryTakeFirstShared(uint64_t thread)
{
    YReaderSlot& slot = ClaimSlot(thread);
    readers.fetch_add(1, std::memory_order_seq_cst);
    slot.holds.store(1, std::memory_order_seq_cst);
    if (owner.load(std::memory_order_seq_cst) == 0)
        return true;
    ReleaseSlot(slot);
    return false;
}

bool YSharedExclusiveLock::OtherThreadsRead(uint64_t thread) const
{
    // The answer that counts comes after the writer stored its id: a reader counted in later sees
    // the id and backs off, so a count of 0 then leaves no reader to find.
    if (readers.load(std::memory_order_seq_cst) == 0)
        return false;
    const uint32_t key = SlotKey(thread);
    for (const YReaderChunk* chunk = &firstChunk; chunk != nullptr; chunk = chunk->next.load(std::memory_order_acquire))
    {
        for (const YReaderSlot& slot : chunk->slots)
        {
            // A slot that is this thread's stays so while this thread looks; any other slot with
            // holds belongs to another reader, whichever it is by now.
            if (slot.holds.load(std::memory_order_seq_cst) > 0 &&
                slot.threadId.load(std::memory_order_relaxed) != key)
                return true;
        }
    }
    return false;
}

YSharedExclusiveLock::YReaderSlot* YSharedExclusiveLock::FindSlot(uint64_t thread)
{
    const uint32_t key = SlotKey(thread);
    for (YReaderChunk* chunk = &firstChunk; chunk != nullptr; chunk = chunk->next.load(std::memory_order_acquire))
    {
        for (YReaderSlot& slot : chunk->slots)
        {
            if (slot.threadId.load(std::memory_order_relaxed) == key)
                return &slot;
        }
    }
    return nullptr;
}

YSharedExclusiveLock::YReaderSlot& YSharedExclusiveLock::ClaimSlot(uint64_t thread)
{
    const uint32_t key = SlotKey(thread);
    YReaderChunk* chunk = &firstChunk;
    for (;;)
    {
        for (YReaderSlot& slot : chunk->slots)
        {
            uint32_t expected = 0;
            if (slot.threadId.load(std::memory_order_relaxed) == 0 &&
                slot.threadId.compare_exchange_strong(expected, key, std::memory_order_acquire))
                return slot;
        }
        YReaderChunk* next = chunk->next.load(std::memory_order_acquire);
        if (next == nullptr)
        {
            // More threads read at once than the chunks hold: add one with its first slot taken.
            auto* added = new YReaderChunk;
            added->slots[0].threadId.store(key, std::memory_order_relaxed);
            if (chunk->next.compare_exchange_strong(next, added, std::memory_order_acq_rel))
                return added->slots[0];
            delete added;
        }
        chunk = next;
    }
}

void YSharedExclusiveLock::ReleaseSlot(YReaderSlot& slot)
{
    slot.holds.store(0, std::memory_order_release);
    slot.threadId.store(0, std::memory_order_release);
    readers.fetch_sub(1, std::memory_order_seq_cst);
}

} // namespace corvale
