#include "ThreadTestHelpers.h"

#include "module/YGrowthTask.h"
#include "module/YTaskScheduler.h"

#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace corvale
{
namespace
{

using testing_helpers::WaitFor;

// Requests from the audio thread neither allocate nor wait; however many arrive before the run,
// it runs once, and one arriving while it runs gets one more run (it may ask for more than the
// running one saw).
TEST(YGrowthTaskTest, RequestsBeforeARunCollapseAndOneDuringARunRunsAgain)
{
    YTaskScheduler scheduler;
    std::atomic<int32_t> runs{0};
    std::atomic<bool> hold{true};
    std::atomic<bool> entered{false};
    YGrowthTask task([&] {
        entered.store(true);
        while (hold.load())
            std::this_thread::yield();
        runs.fetch_add(1);
    });
    task.SetScheduler(&scheduler);
    {
        test::YRealtimeChecker checker;
        for (int32_t i = 0; i < 5; ++i)
            task.Request();
        EXPECT_REALTIME_CLEAN(checker);
    }
    EXPECT_EQ(runs.load(), 0);
    scheduler.SetThreadCount(1);
    ASSERT_TRUE(WaitFor([&] { return entered.load(); }));
    task.Request();
    task.Request();
    hold.store(false);
    ASSERT_TRUE(WaitFor([&] { return runs.load() == 2 && task.GetState() == YTask::kStateIdle; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(runs.load(), 2);
}

// In place (offline rendering) the grow function runs at once on the requesting thread.
TEST(YGrowthTaskTest, InPlaceRunsOnTheRequestingThread)
{
    YTaskScheduler scheduler;
    std::thread::id ranOn;
    YGrowthTask task([&] { ranOn = std::this_thread::get_id(); });
    task.SetScheduler(&scheduler);
    task.SetInPlace(true);
    task.Request();
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_EQ(task.GetState(), YTask::kStateIdle);
}

} // namespace
} // namespace corvale
