#pragma once

#include "core/threads/YLockable.h"

#include <cstdint>

namespace corvale
{

// The message thread of hosts that send the plug-in no idle calls: it runs the framework's GUI
// tick (timers, deferred events) every few milliseconds while at least one instance uses it. The
// first user starts it, the last one stops and joins it, so that nothing of it outlives the last
// instance (a host may unload the library right after). The tick runs under the message lock;
// host entries that reach the GUI side of a plug-in (creation, destruction, state, set-up) take
// the same lock, so they never run beside a tick. AddUser and RemoveUser are called outside the
// message lock, from any host thread.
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
    // came, whatever the thread that left it does next).
    static YLockable& GetLock() noexcept;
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
    // Whether the message thread is inside a host call with its lock given back, asked from
    // another thread: an instance must not be destroyed meanwhile (the tick returns into it).
    static bool IsTickInHostCallElsewhere() noexcept;
};

} // namespace corvale
