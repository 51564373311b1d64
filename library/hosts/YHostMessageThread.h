#pragma once

#include "core/threads/YScopedLock.h"
#include "core/threads/YTicketLock.h"
#include "platform/Sync.h"

#include <cstdint>

namespace corvale
{

// The message thread of hosts that send the plug-in no idle calls: it runs the framework's GUI
// tick (timers, deferred events) every few milliseconds while at least one instance uses it. The
// first user starts it, the last one stops and joins it, so that nothing of it outlives the last
// instance (a host may unload the library right after). The tick runs under the message lock;
// host entries that reach the GUI side of a plug-in (creation, destruction, state, set-up) take
// the same lock, so they never run beside a tick. No latency report reaches the host from under
// the lock: a thread that holds it keeps every instance's reports back and tells the host of them
// once its last hold is given back. AddUser and RemoveUser are called outside the message lock,
// from any host thread.
class YHostMessageThread
{
public:
    static constexpr int32_t kTickMilliseconds = 10;

    // Counts one user; the first starts the thread. Throws YException when the system gives no
    // thread (the count is then unchanged).
    static void AddUser();
    // Gives one use back; the last stops the thread and waits for it. Never throws.
    static void RemoveUser() noexcept;
    // The lock held while a tick runs (recursive per thread; its waiters enter in the order they
    // came, whatever the thread that left it does next). While a thread holds it, the latency
    // reports that any instance makes on that thread wait; its last unlock reports them, after
    // the lock is free.
    static YTicketLock& GetLock() noexcept;
    // Whether the calling thread holds the message lock.
    static bool IsLockHeldHere() noexcept;
    // Whether the thread exists.
    static bool IsRunning() noexcept;
    // While a plug-in's native editor window exists every GUI tick runs on the GUI thread (host
    // idle calls, run loops): the thread's ticks pause from the first PauseTicks to the last
    // matching ResumeTicks. Any thread.
    static void PauseTicks() noexcept;
    static void ResumeTicks() noexcept;
    static bool AreTicksPaused() noexcept;

    // Gives the message lock back for the scope when the calling thread is the message thread
    // inside its tick, and takes it again (as often as it held it) at the end. Wrapped around every
    // call into the host: a host may block in its callback on a thread of its own that is calling
    // the plug-in and waits for the message lock, which the tick must not hold meanwhile. The
    // host may re-enter the plug-in during the call on this thread as on any other. Any other
    // thread: nothing.
    class YHostCallWindow
    {
    public:
        YHostCallWindow() noexcept;
        ~YHostCallWindow();
        YHostCallWindow(const YHostCallWindow&) = delete;
        YHostCallWindow& operator=(const YHostCallWindow&) = delete;

    private:
        int32_t released = 0;
    };
    // Whether another thread than the calling one is inside a call into the host with the message
    // lock given back: the message thread's tick (YHostCallWindow), or a thread telling the host
    // of the latency reports it kept under the lock. Asked under the lock: an instance must not be
    // destroyed meanwhile, as the call returns into it.
    static bool IsHostCallOpenElsewhere() noexcept;
    // Runs the body under the message lock at a moment when no other thread is inside a call into
    // the host with the lock given back; until then the lock is given back and taken again, so
    // that such a call may take it meanwhile. Every host's release destroys its instance so: the
    // call returns into the instance.
    template <typename Body>
    static void RunBetweenHostCalls(Body&& body)
    {
        for (;;)
        {
            {
                YScopedLock hold(GetLock());
                if (!IsHostCallOpenElsewhere())
                {
                    body();
                    return;
                }
            }
            platform::YieldThread();
        }
    }
};

} // namespace corvale
