#pragma once

#include <cstdint>

namespace corvale::platform
{

// The process's millisecond clock for timing decisions: when a block last ran, how long a host
// gesture has been idle, when a GUI timer is due. It only ever moves forward and is unrelated to
// the wall clock. Tests install a clock of their own to step time by hand. Any thread, the audio
// thread included: reading it never waits or allocates.
class MonotonicClock
{
public:
    MonotonicClock() = default;
    MonotonicClock(const MonotonicClock&) = delete;
    MonotonicClock& operator=(const MonotonicClock&) = delete;
    virtual ~MonotonicClock() = default;

    // Milliseconds since an arbitrary fixed start.
    virtual int64_t NowMilliseconds() const noexcept;
};

// The clock's reading: the system's, unless a test installed another.
int64_t GetMonotonicMilliseconds() noexcept;

// Installs a clock in place of the system's (null restores the system's) and answers the one that
// was in use. The caller keeps the object alive while it is installed.
MonotonicClock* SetMonotonicClockForTesting(MonotonicClock* clock) noexcept;

} // namespace corvale::platform
