#pragma once

#include "platform/MonotonicClock.h"

#include <atomic>
#include <cstdint>

namespace corvale::test
{

// A monotonic clock the test moves by hand; installed in place of the system's for the life of
// the object. Atomic: the adapters' message thread reads it for its ticks while the test moves it.
class FakeClock final : public platform::MonotonicClock
{
public:
    FakeClock() : previous(platform::SetMonotonicClockForTesting(this)) {}
    ~FakeClock() override { platform::SetMonotonicClockForTesting(previous); }

    int64_t NowMilliseconds() const noexcept override { return now.load(std::memory_order_acquire); }
    void Advance(int64_t milliseconds) noexcept { now.fetch_add(milliseconds, std::memory_order_acq_rel); }

    std::atomic<int64_t> now{1000000};

private:
    platform::MonotonicClock* previous;
};

} // namespace corvale::test
