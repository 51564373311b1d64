#pragma once

#include "core/YLockable.h"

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
    // The lock held while a tick runs (recursive per thread).
    static YLockable& GetLock() noexcept;
    // Whether the thread exists.
    static bool IsRunning() noexcept;
};

} // namespace corvale
