#include "platform/MonotonicClock.h"

#include "platform/BlockCode.h"

#include <atomic>
#include <chrono>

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

} // namespace

int64_t MonotonicClock::NowMilliseconds() const noexcept
{
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
}

CORVALE_BLOCK_CODE int64_t GetMonotonicMilliseconds() noexcept
{
    MonotonicClock* clock = installedClock.load(std::memory_order_acquire);
    return clock != nullptr ? clock->NowMilliseconds() : GetSystemClock().NowMilliseconds();
}

MonotonicClock* SetMonotonicClockForTesting(MonotonicClock* clock) noexcept
{
    MonotonicClock* previous = installedClock.exchange(clock, std::memory_order_acq_rel);
    return previous != nullptr ? previous : &GetSystemClock();
}

} // namespace corvale::platform
