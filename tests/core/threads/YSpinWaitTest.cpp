/*
 * Checks the staged spin wait by counting its probes, then the wait on a pair of atomics built for
 * waiter loops. A wait may give up before anything has changed, so its caller has to test the
 * condition again, as the last test does with a second thread.
 */
#include "core/threads/YSpinWait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

namespace corvale
{
namespace
{

TEST(YSpinWaitTest, StagesProbeTheirCountsAndStopAtTheFirstPassingProbe)
{
    struct Case
    {
        bool noYield;
        int32_t passAt; // the probe that first answers true; 0 for none
        bool expected;
        int32_t probes;
    };
    const Case cases[] = {
        {false, 0, false, 576}, // 64 + 256 + 256, then one yield
        {true, 0, false, 832}, // and 256 more after sixteen pauses each
        {false, 1, true, 1},
        {false, 64, true, 64},
        {false, 65, true, 65},
        {false, 576, true, 576},
        {false, 577, false, 576}, // the yield ends the wait before that probe
        {true, 577, true, 577},
        {true, 832, true, 832},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "noYield " << c.noYield << ", pass at " << c.passAt);
        int32_t probes = 0;
        // True on exactly one probe, so a probe made after the passing one would show up in the
        // count. With passAt 0 it never passes, because the first probe already counts as 1.
        const bool passed = SpinInStages(c.noYield, [&] { return ++probes == c.passAt; });
        EXPECT_EQ(passed, c.expected);
        EXPECT_EQ(probes, c.probes);
    }
}

TEST(YSpinWaitTest, AnswersAtOnceForDifferentValuesAndAfterTheStagesForEqualOnes)
{
    std::atomic<int32_t> watched{1};
    std::atomic<int32_t> compared{2};
    const YSpinWatch watch{&watched, &compared};
    for (const bool noYield : {false, true})
    {
        SCOPED_TRACE(noYield);
        // The round before left both values equal at 1, so they are set apart again.
        compared = 2;
        EXPECT_TRUE(SpinWaitForChange(watch, noYield));
        compared = 1;
        EXPECT_FALSE(SpinWaitForChange(watch, noYield));
    }
}

TEST(YSpinWaitTest, WaiterLoopSeesAChangeMadeByAnotherThread)
{
    constexpr int32_t kBusy = 1;
    constexpr int32_t kIdle = 0;
    std::atomic<int32_t> state{kBusy};
    const std::atomic<int32_t> idle{kIdle};
    std::thread worker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        state = kIdle;
    });
    // The way the task scheduler waits for an idle task: re-test after every return.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (state.load() != kIdle && std::chrono::steady_clock::now() < deadline)
        SpinWaitForChange(YSpinWatch{&state, &idle}, false);
    // Must not return early on failure: destroying a thread that has not been joined ends the
    // program.
    EXPECT_EQ(state.load(), kIdle);
    worker.join();
}

} // namespace
} // namespace corvale
