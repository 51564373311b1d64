#include "core/threads/YTicketLock.h"

#include "core/threads/YRealtimeScope.h"
#include "platform/Sync.h"

namespace corvale
{

bool YTicketLock::Lock(bool wait, bool exclusive, bool spin)
{
    (void)exclusive;
    (void)spin;
    const uint64_t thread = platform::GetCurrentThreadId();
    // Only this thread ever stores its own id, so the relaxed read cannot mistake another holder.
    if (holder.load(std::memory_order_relaxed) == thread)
    {
        ++holds;
        return true;
    }
    if (!wait)
    {
        // The ticket served is the next one to draw only while nobody holds or waits.
        uint32_t served = servedTicket.load(std::memory_order_acquire);
        if (!nextTicket.compare_exchange_strong(served, served + 1, std::memory_order_relaxed))
            return false;
    }
    else
    {
        RealtimeNoteBlockingCall("YTicketLock::Lock");
        const uint32_t ticket = nextTicket.fetch_add(1, std::memory_order_relaxed);
        for (;;)
        {
            const uint32_t served = servedTicket.load(std::memory_order_acquire);
            if (served == ticket)
                break;
            servedTicket.wait(served, std::memory_order_acquire);
        }
    }
    holder.store(thread, std::memory_order_relaxed);
    holds = 1;
    return true;
}

void YTicketLock::Unlock(bool exclusive)
{
    (void)exclusive;
    if (--holds > 0)
        return;
    holder.store(0, std::memory_order_relaxed);
    servedTicket.fetch_add(1, std::memory_order_release);
    // Every sleeper wakes and looks at its own ticket: the waiters of a lock are few.
    servedTicket.notify_all();
}

uint32_t YTicketLock::CountQueued() const noexcept
{
    // The ticket served first: read second, it could pass the ticket to draw read before it.
    const uint32_t served = servedTicket.load(std::memory_order_acquire);
    return nextTicket.load(std::memory_order_acquire) - served;
}

} // namespace corvale
