/*
 * Makes a complete set of delay lines on a background task and passes it to the audio thread
 * without a lock. One atomic state carries the hand-over: Request moves it from idle to planned,
 * Build to built, and TakeLines back to idle. Replaced records travel the other way through the
 * retired slot, which the next run empties before it builds.
 */
#include "processors/reverb/YEarlyModeLines.h"

#include <algorithm>
#include <new>

namespace corvale
{

YEarlyModeLines::~YEarlyModeLines()
{
    // The task first: a run under way still reads the plan and the records.
    task.reset();
    DropRecords();
}

void YEarlyModeLines::Prepare(bool realTime)
{
    task.reset();
    DropRecords();
    if (!realTime)
        return;
    task = std::make_unique<YGrowthTask>([this] { Build(); });
    task->Prepare();
}

void YEarlyModeLines::DropRecords() noexcept
{
    delete built.exchange(nullptr, std::memory_order_acq_rel);
    delete retired.exchange(nullptr, std::memory_order_acq_rel);
    delete waitingRetire;
    waitingRetire = nullptr;
    // A plan dropped before its build would otherwise stay planned, and CanPlan would keep
    // answering false.
    state.store(kIdle, std::memory_order_release);
}

bool YEarlyModeLines::CanPlan() noexcept
{
    if (waitingRetire != nullptr)
    {
        YLines* expected = nullptr;
        if (!retired.compare_exchange_strong(expected, waitingRetire, std::memory_order_acq_rel))
            return false;
        waitingRetire = nullptr;
        Request();
    }
    return task != nullptr && state.load(std::memory_order_acquire) == kIdle;
}

void YEarlyModeLines::Request() noexcept
{
    if (task == nullptr)
        return;
    // The release store makes the plan's plain fields visible to Build, which loads the state with
    // acquire.
    if (state.load(std::memory_order_relaxed) == kIdle)
        state.store(kPlanned, std::memory_order_release);
    task->Request();
}

YEarlyModeLines::YLines* YEarlyModeLines::TakeLines() noexcept
{
    if (state.load(std::memory_order_acquire) != kBuilt)
        return nullptr;
    YLines* lines = built.exchange(nullptr, std::memory_order_acq_rel);
    // Idle comes after the pointer is taken, since it permits a new plan whose build stores into
    // the same slot.
    state.store(kIdle, std::memory_order_release);
    return lines;
}

void YEarlyModeLines::Retire(YLines* lines) noexcept
{
    if (lines == nullptr)
        return;
    YLines* expected = nullptr;
    // Fills an empty slot only, so a record not yet freed is never overwritten and lost.
    if (retired.compare_exchange_strong(expected, lines, std::memory_order_acq_rel))
    {
        if (task != nullptr)
            task->Request();
        return;
    }
    // The slot still holds the last record: CanPlan hands this one over once it is free.
    waitingRetire = lines;
}

void YEarlyModeLines::WaitForBuild() const
{
    if (task != nullptr)
        task->WaitUntilIdle();
}

void YEarlyModeLines::Build() noexcept
{
    // Done before the state check, because Retire also requests runs when nothing is planned.
    delete retired.exchange(nullptr, std::memory_order_acq_rel);
    if (state.load(std::memory_order_acquire) != kPlanned)
        return;
    const YPlan& p = plan;
    YLines* lines = nullptr;
    try
    {
        auto made = std::make_unique<YLines>();
        const int32_t channels = std::max(p.channels, 0);
        made->mode = p.mode;
        made->channels = channels;
        made->rings.SetCount(channels);
        made->spares.SetCount(channels);
        for (auto& tapLines : made->tapLines)
            tapLines.SetCount(channels);
        for (int32_t c = 0; c < std::clamp(p.sizedChannels, 0, channels); ++c)
        {
            if (p.directRing)
            {
                made->rings[c].SetLength(p.ringLength);
                continue;
            }
            // With four sized channels, 0 and 2 take set 0 and 1 and 3 take set 1; monophonic, all
            // four take set 0.
            const int32_t set = p.monophonic ? 0 : (c & 1);
            const int32_t count = std::clamp(p.counts[set], 0, kTaps);
            for (int32_t i = 0; i < count; ++i)
                made->tapLines[i][c].SetLength(p.delays[set][i]);
        }
        lines = made.release();
    }
    catch (...)
    {
        // Out of memory: the block plans again and keeps the lines it has meanwhile.
        state.store(kIdle, std::memory_order_release);
        return;
    }
    // Pointer first, then state: whoever sees built also finds the lines.
    built.store(lines, std::memory_order_release);
    state.store(kBuilt, std::memory_order_release);
}

} // namespace corvale
