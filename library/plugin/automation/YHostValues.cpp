#include "plugin/automation/YHostValues.h"

#include <algorithm>
#include <thread>
#include <vector>

namespace corvale
{

YHostValues::Slots::Slots(int32_t count)
    : count(count > 0 ? count : 0), values(new std::atomic<double>[this->count]),
      held(new std::atomic<double>[this->count]), played(new std::atomic<double>[this->count])
{
    for (int32_t i = 0; i < this->count; ++i)
    {
        values[i].store(kNone, std::memory_order_relaxed);
        held[i].store(0.0, std::memory_order_relaxed);
        played[i].store(kNone, std::memory_order_relaxed);
    }
}

YHostValues::Slots::~Slots()
{
    delete[] values;
    delete[] held;
    delete[] played;
}

YHostValues::YHostValues() : slots(new Slots(0)) {}

YHostValues::~YHostValues() { delete slots.load(); }

YHostValues::Slots* YHostValues::Replace(Slots* fresh)
{
    Slots* old = slots.exchange(fresh, std::memory_order_seq_cst);
    // A thread that read the old pointer is still inside it until it leaves.
    while (users.load(std::memory_order_seq_cst) != 0)
        std::this_thread::yield();
    return old;
}

void YHostValues::Resize(int32_t count)
{
    // Cleared before the swap, so a value kept in the new slots meanwhile keeps its mark.
    anyKept.store(false, std::memory_order_release);
    delete Replace(new Slots(count));
}

void YHostValues::Grow(int32_t count)
{
    const int32_t room = slots.load(std::memory_order_seq_cst)->count;
    if (count <= room)
        return;
    Slots* fresh = new Slots(std::max(count, 2 * room));
    // What the host holds moves over before the swap, so that a reader of the fresh slots never
    // finds 0 where the host holds a value.
    std::vector<double> copied(size_t(room), 0.0);
    Slots* before = slots.load(std::memory_order_seq_cst);
    for (int32_t index = 0; index < room; ++index)
    {
        copied[size_t(index)] = before->held[index].load(std::memory_order_acquire);
        fresh->held[index].store(copied[size_t(index)], std::memory_order_relaxed);
    }
    Slots* old = Replace(fresh);
    // A value held in the old slots after the copy moves over too, unless the fresh slot was held
    // anew since.
    for (int32_t index = 0; index < room; ++index)
    {
        const double late = old->held[index].load(std::memory_order_acquire);
        double expected = copied[size_t(index)];
        if (late != expected)
            fresh->held[index].compare_exchange_strong(expected, late, std::memory_order_acq_rel);
    }
    // Nobody writes the old slots any more: what they kept moves over, unless the index was kept
    // anew meanwhile.
    bool moved = false;
    for (int32_t index = 0; index < old->count; ++index)
    {
        double value = old->values[index].load(std::memory_order_acquire);
        double empty = kNone;
        if (value != value)
            continue;
        fresh->played[index].store(old->played[index].load(std::memory_order_acquire), std::memory_order_release);
        if (fresh->values[index].compare_exchange_strong(empty, value, std::memory_order_acq_rel))
            moved = true;
    }
    if (moved)
        anyKept.store(true, std::memory_order_release);
    delete old;
}

bool YHostValues::Hold(int32_t index, double value)
{
    Enter();
    Slots* current = slots.load(std::memory_order_seq_cst);
    const bool held = index >= 0 && index < current->count;
    if (held)
        current->held[index].store(value, std::memory_order_release);
    Leave();
    return held;
}

double YHostValues::GetHeld(int32_t index, double fallback)
{
    Enter();
    Slots* current = slots.load(std::memory_order_seq_cst);
    const double value =
        index >= 0 && index < current->count ? current->held[index].load(std::memory_order_acquire) : fallback;
    Leave();
    return value;
}

bool YHostValues::Keep(int32_t index, double value, double played)
{
    Enter();
    Slots* current = slots.load(std::memory_order_seq_cst);
    const bool kept = index >= 0 && index < current->count && value == value;
    if (kept)
    {
        // Stored before the value, so that a reader that finds the value finds what it replaces.
        const double waiting = current->values[index].load(std::memory_order_acquire);
        if (waiting != waiting)
            current->played[index].store(played, std::memory_order_release);
        current->values[index].store(value, std::memory_order_release);
        anyKept.store(true, std::memory_order_release);
        keepCount.fetch_add(1, std::memory_order_acq_rel);
    }
    Leave();
    return kept;
}

bool YHostValues::Peek(int32_t index, double& value, double* played)
{
    // No early answer from the mark: the block clears it before it takes the values.
    Enter();
    Slots* current = slots.load(std::memory_order_seq_cst);
    const bool inside = index >= 0 && index < current->count;
    const double kept = inside ? current->values[index].load(std::memory_order_acquire) : kNone;
    const double before = inside ? current->played[index].load(std::memory_order_acquire) : kNone;
    Leave();
    if (kept != kept)
        return false;
    value = kept;
    if (played != nullptr)
        *played = before;
    return true;
}

void YHostValues::Drop(int32_t index)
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
