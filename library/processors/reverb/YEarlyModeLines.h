#pragma once

#include "core/containers/YArray.h"
#include "dsp/delay/YDelayLine.h"
#include "module/YGrowthTask.h"
#include "processors/YReverbValueProperties.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace corvale
{

// The lines an early generator's new mode starts with, made off the audio thread. A mode change
// starts every line afresh: the direct rings and their spares, and the tap lines, with the lines
// the new mode uses sized for it. In real time the block that first sees the new mode plans
// those lengths (Request) and keeps rendering the mode whose lines are in place; the growth task
// makes the lines on the main task scheduler, and a later block swaps them in whole (TakeLines)
// and hands the old ones back, to be freed there. The audio thread neither allocates nor frees.
// Without a task (a generator not set up for real time, or offline rendering, where no deadline
// applies) the owner starts its lines afresh in the block itself.
class YEarlyModeLines
{
public:
    static constexpr int32_t kTapSets = YEarlyTapParameters::kChannels;
    static constexpr int32_t kTaps = YEarlyTapParameters::kTaps;

    // The lengths a mode's lines take: in "Direct" mode (directRing set) each channel's ring of
    // ringLength samples, else the tap lines 0..count-1 of tap set s with their delays (channel c
    // uses set 0 when monophonic, else c & 1).
    struct YPlan
    {
        int32_t mode = 0;
        int32_t channels = 0;
        // Channels 0..sizedChannels-1 are sized (the ones the block renders).
        int32_t sizedChannels = 0;
        bool directRing = false;
        int32_t ringLength = 0;
        bool monophonic = false;
        int32_t counts[kTapSets] = {};
        int32_t delays[kTapSets][kTaps] = {};
    };

    // Every line of a generator for its channels, fresh, the ones the plan names sized.
    struct YLines
    {
        int32_t mode = 0;
        int32_t channels = 0;
        YArray<YDelayLine, 2> rings;
        YArray<YDelayLine, 2> spares;
        YArray<YDelayLine, 2> tapLines[kTaps];
    };

    YEarlyModeLines() = default;
    ~YEarlyModeLines();
    YEarlyModeLines(const YEarlyModeLines&) = delete;
    YEarlyModeLines& operator=(const YEarlyModeLines&) = delete;

    // Makes the growth task (real time) or lets it go (offline: the block starts its lines
    // afresh), after waiting for a build under way and dropping what it made or was handed back.
    // Set-up path.
    void Prepare(bool realTime);
    bool IsRealTime() const noexcept { return task != nullptr; }

    // Whether a plan may be written: no build under way or waiting to be taken, and nothing
    // waiting to be handed back. Audio thread.
    bool CanPlan() noexcept;
    // The plan to fill before Request. Audio thread, only while CanPlan.
    YPlan& GetPlan() noexcept { return plan; }
    // Queues the build of the filled plan. Audio thread; never allocates or waits.
    void Request() noexcept;
    // The lines built for the plan, once they are there (else null). The owner swaps them in and
    // gives the record, which then holds its old lines, back through Retire. Audio thread.
    YLines* TakeLines() noexcept;
    // Whether TakeLines has lines to give: one load, for the block that finds nothing changed.
    bool HasLines() const noexcept { return state.load(std::memory_order_acquire) == kBuilt; }
    // Hands a record taken by TakeLines back, to be freed on the task scheduler. Audio thread.
    void Retire(YLines* lines) noexcept;

    // Waits until the task has run (tests).
    void WaitForBuild() const;

private:
    enum : int32_t
    {
        kIdle,
        kPlanned,
        kBuilt,
    };

    // The task's work: frees a record handed back, then builds the lines of a pending plan.
    void Build() noexcept;
    // Drops every record (set-up path, the task idle or gone).
    void DropRecords() noexcept;

    std::unique_ptr<YGrowthTask> task;
    // Written by the audio thread while the state is kIdle, read by the task while it is kPlanned.
    YPlan plan;
    std::atomic<int32_t> state{kIdle};
    // Published by the task with the state kBuilt.
    std::atomic<YLines*> built{nullptr};
    // A record the task frees, and one the audio thread still holds because the slot was taken.
    std::atomic<YLines*> retired{nullptr};
    YLines* waitingRetire = nullptr;
};

} // namespace corvale
