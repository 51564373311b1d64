#pragma once

#include "platform/MonotonicClock.h"

#include <cstdint>

namespace corvale::test
{

// A monotonic clock the test moves by hand; installed in place of the system's for the life of
// the object.
class FakeClock final : public platform::MonotonicClock
{
public:
    FakeClock() : previous(platform::SetMonotonicClockForTesting(this)) {}
    ~FakeClock() override { platform::SetMonotonicClockForTesting(previous); }

    int64_t NowMilliseconds() const noexcept override { return now; }
    void Advance(int64_t milliseconds) noexcept { now += milliseconds; }

    int64_t now = 1000000;

private:
    platform::MonotonicClock* previous;
};

} // namespace corvale::test
