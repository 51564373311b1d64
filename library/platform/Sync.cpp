#include "platform/Sync.h"

#include "platform/LastError.h"

#include <sched.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

namespace corvale::platform
{

uint64_t GetCurrentThreadId() noexcept
{
    // The kernel's thread id never changes for a thread, so one system call per thread suffices.
    thread_local const uint64_t id = static_cast<uint64_t>(::syscall(SYS_gettid));
    return id;
}

void YieldThread() noexcept
{
    ::sched_yield();
}

void SleepMilliseconds(int32_t milliseconds) noexcept
{
    if (milliseconds <= 0)
        return;
    // Callers keep the thread's last error for their messages; the sleep must not change it.
    const LastErrorKeeper keepError;
    timespec remaining{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
    // A signal may cut the sleep short; sleep on for what is left.
    while (::nanosleep(&remaining, &remaining) != 0 && errno == EINTR)
    {
    }
}

} // namespace corvale::platform
