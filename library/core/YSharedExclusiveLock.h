#pragma once

#include "core/YLockable.h"
#include "core/YSmallVector.h"

#include <atomic>
#include <cstdint>
#include <mutex>

namespace corvale
{

// A recursive shared/exclusive lock for structures that many readers meet and a writer changes
// rarely. Shared and exclusive holds are counted per thread; the exclusive holder may also read,
// and a sole reader may become the writer. Waiting spins and yields, it never sleeps in the
// system; waiting readers give way to waiting writers for 8 of every 16 probes. Any thread.
class YSharedExclusiveLock : public YLockable
{
public:
    YSharedExclusiveLock() = default;
    YSharedExclusiveLock(const YSharedExclusiveLock&) = delete;
    YSharedExclusiveLock& operator=(const YSharedExclusiveLock&) = delete;

    // Takes one shared or exclusive hold for the calling thread. Not waiting, answers false when
    // the hold cannot be had at once; a new reader also fails while a writer waits (a thread that
    // already reads does not). spin makes a waiting request probe longer instead of yielding.
    bool Lock(bool wait, bool exclusive, bool spin) override;

    // Gives back one hold of the calling thread. A shared unlock by a thread without shared holds
    // changes nothing; an exclusive unlock belongs to the exclusive holder only.
    void Unlock(bool exclusive) override;

private:
    // The shared holds of one thread.
    struct YReader
    {
        uint64_t threadId = 0;
        int32_t holds = 0;
    };
    using YReaderList = YSmallVector<YReader, 32>;

    bool LockExclusive(uint64_t thread, bool wait, bool spin);
    bool LockShared(uint64_t thread, bool wait, bool spin);

    // The following run with the guard held.
    bool TryTakeExclusive(uint64_t thread);
    void AddSharedHold(uint64_t thread);
    int32_t FindReader(uint64_t thread) const;

    // Held only for the short checks and updates of the reader list, the owner and the counts.
    std::mutex guard;
    YReaderList readers;
    // The exclusive holder's recursion depth.
    std::atomic<int32_t> exclusiveCount{0};
    // Threads currently inside an exclusive Lock.
    std::atomic<int32_t> waitingWriters{0};
    // The exclusive holder's thread id, 0 when there is none; probes read it without the guard.
    std::atomic<uint64_t> owner{0};
};

} // namespace corvale
