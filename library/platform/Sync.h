#pragma once

#include <cstdint>

namespace corvale::platform
{

// The few system services that the framework's locks and spin waits rest on: the calling
// thread's identity, giving up the time slice, short sleeps and the processor's pause hint.
// Every function may be called from any thread.

// A number that identifies the calling thread among the threads alive in the process; never 0,
// so that 0 can stand for "no thread".
uint64_t GetCurrentThreadId() noexcept;

// Offers the rest of the calling thread's time slice to another ready thread.
void YieldThread() noexcept;

// Suspends the calling thread for at least the given number of milliseconds (none for 0 or less).
void SleepMilliseconds(int32_t milliseconds) noexcept;

// One processor pause: tells the core that the thread is spinning, which saves power and lets
// the other hardware thread of the core run. Inline because spin loops call it back to back.
inline void PauseProcessor() noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield" ::: "memory");
#endif
}

} // namespace corvale::platform
