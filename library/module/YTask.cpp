#include "module/YTask.h"

#include "core/YException.h"
#include "core/strings/YFormatter.h"
#include "core/threads/YSpinWait.h"

#include <cstdint>

namespace corvale
{

namespace
{

// Rounds of staged spinning (each ending with one yield) before a waiter blocks.
constexpr int32_t kIdleSpinRounds = 4;

// Counts the moments at which some task went idle. Waiters block on it rather than on the task,
// so that a worker never touches a task after storing its idle state: the owner may free the task
// as soon as it reads idle.
std::atomic<uint32_t> idleEpoch{0};
std::atomic<int32_t> blockedIdleWaiters{0};

} // namespace

bool YTask::IsReady()
{
    return true;
}

YString YTask::GetDescription() const
{
    return YFormatter("{0x}").AddUInt64(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(this))).GetResult();
}

void YTask::SetFollowUp(YTask* nextTask)
{
    YTask* current = GetFollowUp();
    if (nextTask == current)
        return;
    if (current != nullptr)
        throw YException(YString::Literal("Next task already set."));
    followUp.store(nextTask);
    followUpPriority = kFollowUpPriority;
}

YTask* YTask::GetFollowUp() const
{
    if ((state.load() & kRunAgainBit) != 0)
        return const_cast<YTask*>(this);
    return followUp.load();
}

void YTask::WaitUntilIdle() const
{
    int32_t observed = state.load();
    for (int32_t round = 0; (observed & kStateMask) != kStateIdle && round < kIdleSpinRounds; ++round)
    {
        const std::atomic<int32_t> seen{observed};
        SpinWaitForChange(YSpinWatch{&state, &seen}, false);
        observed = state.load();
    }
    if ((observed & kStateMask) == kStateIdle)
        return;
    // The waiter counts itself before it reads the epoch and the state; the worker stores idle
    // before it advances the epoch and reads the count. So either this waiter sees idle, or the
    // epoch moves past the value it waits on and it is woken.
    blockedIdleWaiters.fetch_add(1);
    for (;;)
    {
        const uint32_t epoch = idleEpoch.load();
        if (GetState() == kStateIdle)
            break;
        idleEpoch.wait(epoch);
    }
    blockedIdleWaiters.fetch_sub(1);
}

void YTask::StoreIdle()
{
    state.store(kStateIdle | (state.load() & kCancelBit));
}

void YTask::NotifyIdle()
{
    idleEpoch.fetch_add(1);
    if (blockedIdleWaiters.load() > 0)
        idleEpoch.notify_all();
}

void YTask::AppendError(const YString& message)
{
    if (!errorText.IsEmpty())
        errorText.Append(u'\n');
    errorText.Append(message.GetRef());
}

} // namespace corvale
