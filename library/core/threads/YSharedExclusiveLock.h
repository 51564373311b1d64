#pragma once

#include "core/threads/YLockable.h"

#include <atomic>
#include <cstdint>

namespace corvale
{

// A recursive shared/exclusive lock for structures that many readers meet and a writer changes
// rarely. Shared and exclusive holds are counted per thread; the exclusive holder may also read,
// and a sole reader may become the writer. Waiting spins and yields, it never sleeps in the
// system; waiting readers give way to waiting writers for 8 of every 16 probes. The lock keeps
// no inner guard: every step is a handful of atomic operations, so a try and an unlock never wait
// for another thread, whatever that thread is doing with the lock. Any thread.
class YSharedExclusiveLock final : public YLockable
{
public:
    YSharedExclusiveLock() = default;
    ~YSharedExclusiveLock();
    YSharedExclusiveLock(const YSharedExclusiveLock&) = delete;
    YSharedExclusiveLock& operator=(const YSharedExclusiveLock&) = delete;

    // Takes one shared or exclusive hold for the calling thread. Not waiting, answers false when
    // the hold cannot be had at once; a new reader also fails while a writer waits or is taking
    // the lock (a thread that already reads, or holds the lock exclusively, does not). spin makes
    // a waiting request probe longer instead of yielding.
    bool Lock(bool wait, bool exclusive, bool spin) override;

    // Gives back one hold of the calling thread. A shared unlock by a thread without shared holds
    // changes nothing; an exclusive unlock belongs to the exclusive holder only.
    void Unlock(bool exclusive) override;

private:
    // The shared holds of one thread: a slot is claimed by a thread for as long as it reads. Only
    // the claiming thread changes the holds; writers read them. The slot keeps the thread id in
    // 32 bits (a kernel thread id is a positive 32-bit number), so that a slot is 8 bytes: every
    // lock carries a whole chunk inline, and a plug-in holds thousands of locks.
    struct YReaderSlot
    {
        std::atomic<uint32_t> threadId{0};
        std::atomic<int32_t> holds{0};
    };
    static_assert(sizeof(YReaderSlot) == 8, "a reader slot is 8 bytes");
    // The slot key of a thread id.
    static uint32_t SlotKey(uint64_t thread) noexcept { return static_cast<uint32_t>(thread); }
    static constexpr int32_t kSlotsPerChunk = 32;
    // Slots come in chunks: the first lives in the lock, further ones are added (and kept until
    // the lock goes) only while more threads than one chunk holds read at once.
    struct YReaderChunk
    {
        YReaderSlot slots[kSlotsPerChunk];
        std::atomic<YReaderChunk*> next{nullptr};
    };

    bool LockExclusive(uint64_t thread, bool wait, bool spin);
    bool LockShared(uint64_t thread, bool wait, bool spin);

    // One attempt at the exclusive hold: answers true when no other thread reads or writes.
    bool TryTakeExclusive(uint64_t thread);
    // One attempt at a first shared hold of a thread that holds none.
    bool TryTakeFirstShared(uint64_t thread);
    bool OtherThreadsRead(uint64_t thread) const;
    YReaderSlot* FindSlot(uint64_t thread);
    YReaderSlot& ClaimSlot(uint64_t thread);
    // Gives a slot whose thread counted itself a reader back and counts it out.
    void ReleaseSlot(YReaderSlot& slot);

    YReaderChunk firstChunk;
    // Threads holding shared holds: counted in before a thread's holds show in its slot, counted
    // out after they are gone, so it is never below the slots with holds. At 0 nobody reads, and
    // a writer's try or a new reader's look for its own slot need not scan the slots.
    std::atomic<int32_t> readers{0};
    // The exclusive holder's recursion depth; only the holder touches it.
    std::atomic<int32_t> exclusiveCount{0};
    // Threads currently waiting inside an exclusive Lock.
    std::atomic<int32_t> waitingWriters{0};
    // The exclusive holder's thread id, 0 when there is none. A writer stores it first and then
    // looks for readers; a reader counts its hold first and then looks for a writer: with both
    // orders sequentially consistent, at least one of two such threads sees the other and backs
    // off.
    std::atomic<uint64_t> owner{0};
};

} // namespace corvale
