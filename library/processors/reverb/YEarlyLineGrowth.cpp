#include "processors/reverb/YEarlyLineGrowth.h"

#include <algorithm>
#include <new>

namespace corvale
{

YEarlyLineGrowth::~YEarlyLineGrowth()
{
    // The task first: a run under way still reads the slots.
    task.reset();
    DropRecords();
}

void YEarlyLineGrowth::Prepare(bool realTime, int32_t lines)
{
    task.reset();
    DropRecords();
    if (!realTime)
    {
        slots.reset();
        slotCount = 0;
        return;
    }
    lines = std::max(lines, 0);
    if (lines != slotCount)
    {
        slots.reset();
        slotCount = 0;
        slots = std::make_unique<YSlot[]>(size_t(lines));
        slotCount = lines;
    }
    task = std::make_unique<YGrowthTask>([this] { Build(); });
    task->Prepare();
}

void YEarlyLineGrowth::DropRecords() noexcept
{
    for (int32_t i = 0; i < slotCount; ++i)
    {
        YSlot& slot = slots[size_t(i)];
        delete slot.made.exchange(nullptr, std::memory_order_acq_rel);
        delete slot.retired.exchange(nullptr, std::memory_order_acq_rel);
        slot.wanted.store(0, std::memory_order_relaxed);
    }
}

bool YEarlyLineGrowth::Fit(YDelayLine& line, int32_t slotIndex, int32_t length) noexcept
{
    const int32_t ringLength = std::max(length, 1);
    if (line.MakeRoomWithinCapacity(ringLength))
        return true;
    if (task == nullptr || slotIndex < 0 || slotIndex >= slotCount)
        return false;
    YSlot& slot = slots[size_t(slotIndex)];
    bool request = false;
    // The old storage goes into the retired slot, which the run that made this storage emptied
    // before it published it; should it still be taken, the swap waits for a later block.
    if (slot.made.load(std::memory_order_acquire) != nullptr &&
        slot.retired.load(std::memory_order_acquire) == nullptr)
    {
        YFloatArray* made = slot.made.exchange(nullptr, std::memory_order_acq_rel);
        line.AdoptStorage(*made);
        slot.retired.store(made, std::memory_order_release);
        request = true;
        if (line.MakeRoomWithinCapacity(ringLength))
        {
            task->Request();
            return true;
        }
    }
    if (slot.wanted.load(std::memory_order_acquire) < ringLength)
    {
        slot.wanted.store(ringLength, std::memory_order_release);
        request = true;
    }
    if (request)
        task->Request();
    return false;
}

void YEarlyLineGrowth::WaitForBuild() const
{
    if (task != nullptr)
        task->WaitUntilIdle();
}

void YEarlyLineGrowth::Build() noexcept
{
    for (int32_t i = 0; i < slotCount; ++i)
    {
        YSlot& slot = slots[size_t(i)];
        delete slot.retired.exchange(nullptr, std::memory_order_acq_rel);
        const int32_t wanted = slot.wanted.load(std::memory_order_acquire);
        if (wanted <= 0 || slot.made.load(std::memory_order_acquire) != nullptr)
            continue;
        YFloatArray* made = nullptr;
        try
        {
            auto storage = std::make_unique<YFloatArray>();
            storage->SetCount(wanted);
            made = storage.release();
        }
        catch (...)
        {
            // Out of memory: the line keeps what it has, and a later block asks again.
            slot.wanted.store(0, std::memory_order_release);
            continue;
        }
        // A longer length asked for meanwhile stays asked for: its line takes this storage first.
        int32_t expected = wanted;
        slot.wanted.compare_exchange_strong(expected, 0, std::memory_order_acq_rel);
        slot.made.store(made, std::memory_order_release);
    }
}

} // namespace corvale
