#include "module/YGrowthTask.h"

#include "module/YSharedResources.h"
#include "module/YTaskScheduler.h"

#include <utility>

namespace corvale
{

namespace
{

// Above the waveform renderer's and the resource writer's work: a setting waits for this.
constexpr int32_t kGrowthPriority = 3;

} // namespace

YGrowthTask::YGrowthTask(std::function<void()> growFunction) : grow(std::move(growFunction)) {}

YGrowthTask::~YGrowthTask()
{
    GetScheduler().CancelTask(this, 0);
    WaitUntilIdle();
}

YTaskScheduler& YGrowthTask::GetScheduler() const noexcept
{
    YTaskScheduler* chosen = scheduler.load();
    return chosen != nullptr ? *chosen : YSharedResources::Get().GetMainScheduler();
}

void YGrowthTask::Prepare()
{
    YTaskScheduler& chosen = GetScheduler();
    if (chosen.GetThreadCount() == 0)
        chosen.SetThreadCount(-1);
}

void YGrowthTask::Request()
{
    if (IsInPlace())
    {
        grow();
        return;
    }
    // A task that runs now runs once more: the request may ask for more than the run saw.
    GetScheduler().AddTask(this, kGrowthPriority, true);
}

void YGrowthTask::Execute(YTaskScheduler&, YThread&) { grow(); }

} // namespace corvale
