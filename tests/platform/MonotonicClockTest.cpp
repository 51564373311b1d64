#include "platform/MonotonicClock.h"

#include <gtest/gtest.h>

#include <chrono>

namespace corvale::platform
{
namespace
{

int64_t SteadyMilliseconds()
{
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
}

class FixedClock : public MonotonicClock
{
public:
    int64_t NowMilliseconds() const noexcept override { return 12345; }
};

// The system's reading is steady_clock's in whole milliseconds (the same clock, the same
// rounding), both the free function's and the clock object's; an installed clock stands in for
// it until the system's is put back.
TEST(MonotonicClockTest, ReadsSteadyClockMillisecondsUnlessATestClockIsInstalled)
{
    for (int32_t round = 0; round < 100; ++round)
    {
        const int64_t before = SteadyMilliseconds();
        const int64_t reading = GetMonotonicMilliseconds();
        const int64_t objectReading = MonotonicClock().NowMilliseconds();
        const int64_t after = SteadyMilliseconds();
        ASSERT_GE(reading, before);
        ASSERT_LE(reading, objectReading);
        ASSERT_LE(objectReading, after);
    }

    FixedClock fixed;
    SetMonotonicClockForTesting(&fixed);
    EXPECT_EQ(GetMonotonicMilliseconds(), 12345);
    EXPECT_EQ(SetMonotonicClockForTesting(nullptr), &fixed);
    const int64_t before = SteadyMilliseconds();
    const int64_t reading = GetMonotonicMilliseconds();
    EXPECT_GE(reading, before);
    EXPECT_LE(reading, SteadyMilliseconds());
}

} // namespace
} // namespace corvale::platform
