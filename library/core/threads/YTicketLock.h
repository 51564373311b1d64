#pragma once

#include "core/threads/YLockable.h"

#include <atomic>
#include <cstdint>

namespace corvale
{

// A recursive lock that serves its waiters in the order they came: a waiting Lock draws a ticket
// and enters once every earlier ticket has left, so a thread that gives the lock back and asks
// again at once queues behind those already waiting instead of taking it back first. For a lock
// that several threads take for long stretches, back to back (the host entries' message lock),
// where an unfair lock lets one busy thread shut the others out for seconds. A waiter sleeps in
// the system until the ticket served moves on. Lock and unlock from any thread; a thread unlocks
// only what it locked.
class YTicketLock : public YLockable
{
public:
    YTicketLock() = default;
    YTicketLock(const YTicketLock&) = delete;
    YTicketLock& operator=(const YTicketLock&) = delete;

    // Waiting: enters in turn, or at once again for the thread that holds the lock. Not waiting:
    // enters only when nobody holds the lock or waits for it (or the calling thread holds it), and
    // never waits. exclusive and spin play no part: every hold is exclusive.
    bool Lock(bool wait, bool exclusive, bool spin) override;

    // Leaves once; the holder's last leave lets the next ticket in.
    void Unlock(bool exclusive) override;

    // The threads that hold the lock or have drawn a ticket and wait for it (0 while it is free),
    // at the moment of the call. Exact while the caller holds the lock: the holder counts 1, every
    // waiter 1 from the moment it queued, so that a holder sees when another thread has come into
    // the queue and in which order the waiters came.
    uint32_t CountQueued() const noexcept;

private:
    // The next ticket to draw and the ticket let in: equal while nobody holds the lock or waits.
    std::atomic<uint32_t> nextTicket{0};
    std::atomic<uint32_t> servedTicket{0};
    // The holder's thread id (0: none) and its holds; only the holder changes them.
    std::atomic<uint64_t> holder{0};
    int32_t holds = 0;
};

} // namespace corvale
