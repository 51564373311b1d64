#pragma once

#include "dsp/delay/YDelayLine.h"
#include "dsp/signals/YSignalBlockArrays.h"
#include "module/YGrowthTask.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace corvale
{

// Storage for an early generator's lines that must grow in real time: a longer "Length", a tap
// time moved later, a higher "Complexity" bringing lines into use that hold none, or the other
// tap set. Such a line cannot be given a storage for every setting at the set-up (up to 128 tap
// lines of a second each), and the audio thread must not allocate. So the block asks for the
// storage the line needs (Fit), the growth task makes it zeroed on the main task scheduler, and a
// later block swaps it in with the line's samples copied over (the line's content is kept) and
// hands the old storage back to be freed there. Until then the block uses what the line has.
// Each line has a slot of atomics: the length asked for, the storage made and the storage handed
// back; the audio thread and the task exchange them without a lock. Without a task (a generator
// not set up for real time, or offline rendering) the owner grows its lines in the block itself.
class YEarlyLineGrowth
{
public:
    YEarlyLineGrowth() = default;
    ~YEarlyLineGrowth();
    YEarlyLineGrowth(const YEarlyLineGrowth&) = delete;
    YEarlyLineGrowth& operator=(const YEarlyLineGrowth&) = delete;

    // Makes the growth task and slots for lines lines (real time) or lets both go (offline),
    // after waiting for a run under way and dropping the storage it made or was handed back.
    // Set-up path.
    void Prepare(bool realTime, int32_t lines);
    bool IsRealTime() const noexcept { return task != nullptr; }

    // Whether line (the one of slot slot) holds a ring of length samples now, taking room its
    // storage's capacity holds or storage made for it; when not, the storage is asked for and the
    // line is left as it is. A slot out of range answers from the line's storage alone. Audio
    // thread: never allocates, frees or waits.
    bool Fit(YDelayLine& line, int32_t slot, int32_t length) noexcept;

    // Waits until the task has run (tests).
    void WaitForBuild() const;

private:
    struct YSlot
    {
        // The ring length asked for, 0 when none; the task clears it once it made the storage.
        std::atomic<int32_t> wanted{0};
        // Zeroed storage made for the slot's line, published by the task.
        std::atomic<YFloatArray*> made{nullptr};
        // The line's old storage, handed back by the audio thread for the task to free.
        std::atomic<YFloatArray*> retired{nullptr};
    };

    // The task's work: frees what was handed back, then makes what is asked for.
    void Build() noexcept;
    // Frees every slot's storage (set-up path, the task idle or gone).
    void DropRecords() noexcept;

    std::unique_ptr<YGrowthTask> task;
    std::unique_ptr<YSlot[]> slots;
    int32_t slotCount = 0;
};

} // namespace corvale
