#include "platform/MonotonicClock.h"

#include "platform/BlockCode.h"

#include <atomic>
#include <ctime>

namespace corvale::platform
{
namespace
{

MonotonicClock& GetSystemClock() noexcept
{
    static MonotonicClock clock;
    return clock;
}

std::atomic<MonotonicClock*> installedClock{nullptr};

// The system's monotonic clock (steady_clock's, CLOCK_MONOTONIC) in whole milliseconds, read
// straight from the C library: the top plug-in reads it in every block, and this way touches
// neither the system clock object's guard and table nor the C++ library's code.
CORVALE_BLOCK_CODE int64_t ReadSystemMilliseconds() noexcept
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000 + int64_t(now.tv_nsec) / 1000000;
}

} // namespace

int64_t MonotonicClock::NowMilliseconds() const noexcept { return ReadSystemMilliseconds(); }

CORVALE_BLOCK_CODE int64_t GetMonotonicMilliseconds() noexcept
{
    MonotonicClock* clock = installedClock.load(std::memory_order_acquire);
    return clock != nullptr ? clock->NowMilliseconds() : ReadSystemMilliseconds();
}

MonotonicClock* SetMonotonicClockForTesting(MonotonicClock* clock) noexcept
{
    MonotonicClock* previous = installedClock.exchange(clock, std::memory_order_acq_rel);
    return previous != nullptr ? previous : &GetSystemClock();
}

} // namespace corvale::platform
