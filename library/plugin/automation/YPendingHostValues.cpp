#include "plugin/automation/YPendingHostValues.h"

#include <algorithm>
#include <thread>

namespace corvale
{

YPendingHostValues::Slots::Slots(int32_t count) : count(count > 0 ? count : 0), values(new std::atomic<double>[this->count])
{
    for (int32_t i = 0; i < this->count; ++i)
        values[i].store(kNone, std::memory_order_relaxed);
}

YPendingHostValues::Slots::~Slots() { delete[] values; }

YPendingHostValues::YPendingHostValues() : slots(new Slots(0)) {}

YPendingHostValues::~YPendingHostValues() { delete slots.load(); }

YPendingHostValues::Slots* YPendingHostValues::Replace(Slots* fresh)
{
    Slots* old = slots.exchange(fresh, std::memory_order_seq_cst);
    // A thread that read the old pointer is still inside it until it leaves.
    while (users.load(std::memory_order_seq_cst) != 0)
        std::this_thread::yield();
    return old;
}

void YPendingHostValues::Resize(int32_t count)
{
    // Cleared before the swap, so a value kept in the new slots meanwhile keeps its mark.
    anyKept.store(false, std::memory_order_release);
    delete Replace(new Slots(count));
}

void YPendingHostValues::Grow(int32_t count)
{
    const int32_t room = slots.load(std::memory_order_seq_cst)->count;
    if (count <= room)
        return;
    Slots* fresh = new Slots(std::max(count, 2 * room));
    Slots* old = Replace(fresh);
    // Nobody writes the old slots any more: what they kept moves over, unless the index was kept
    // anew meanwhile.
    bool moved = false;
    for (int32_t index = 0; index < old->count; ++index)
    {
        double value = old->values[index].load(std::memory_order_acquire);
        double empty = kNone;
        if (value == value && fresh->values[index].compare_exchange_strong(empty, value, std::memory_order_acq_rel))
            moved = true;
    }
    if (moved)
        anyKept.store(true, std::memory_order_release);
    delete old;
}

bool YPendingHostValues::Keep(int32_t index, double value)
{
    Enter();
    Slots* current = slots.load(std::memory_order_seq_cst);
    const bool kept = index >= 0 && index < current->count && value == value;
    if (kept)
    {
        current->values[index].store(value, std::memory_order_release);
        anyKept.store(true, std::memory_order_release);
    }
    Leave();
    return kept;
}

bool YPendingHostValues::Peek(int32_t index, double& value)
{
    // No early answer from the mark: the block clears it before it takes the values.
    Enter();
    Slots* current = slots.load(std::memory_order_seq_cst);
    const double kept = index >= 0 && index < current->count ? current->values[index].load(std::memory_order_acquire) : kNone;
    Leave();
    if (kept != kept)
        return false;
    value = kept;
    return true;
}

void YPendingHostValues::Drop(int32_t index)
{
    if (!anyKept.load(std::memory_order_acquire))
        return;
    Enter();
    Slots* current = slots.load(std::memory_order_seq_cst);
    if (index >= 0 && index < current->count)
        current->values[index].store(kNone, std::memory_order_release);
    Leave();
}

} // namespace corvale
