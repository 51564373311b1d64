/*
 * Keeps one pending value per index in a slot array that can be replaced while other threads write
 * to it. Keep brackets its access with Enter and Leave; Resize and Grow publish a new array, wait
 * until users is zero, and only then delete the old one. Resize drops the kept values, Grow
 * carries them over.
 */
#include "plugin/YPendingHostValues.h"

#include <algorithm>
#include <thread>

namespace corvale
{

// A negative count becomes 0; this->count is that limited member, not the argument, so it must be
// initialised before values.
YPendingHostValues::Slots::Slots(int32_t count) : count(count > 0 ? count : 0), values(new std::atomic<double>[this->count])
{
    for (int32_t i = 0; i < this->count; ++i)
        values[i].store(kNone, std::memory_order_relaxed);
}

YPendingHostValues::Slots::~Slots() { delete[] values; }

YPendingHostValues::YPendingHostValues() : slots(new Slots(0)) {}

YPendingHostValues::~YPendingHostValues() { delete slots.load(); }

void YPendingHostValues::Resize(int32_t count)
{
    Slots* fresh = new Slots(count);
    Slots* old = slots.exchange(fresh, std::memory_order_seq_cst);
    anyKept.store(false, std::memory_order_release);
    // A thread that read the old pointer is still inside it until it leaves.
    while (users.load(std::memory_order_seq_cst) != 0)
        std::this_thread::yield();
    delete old;
}

void YPendingHostValues::Grow(int32_t count)
{
    Slots* old = slots.load(std::memory_order_seq_cst);
    if (count <= old->count)
        return;
    // At least doubles: growing 100 slots to 101 makes 200, so repeated small steps seldom
    // reallocate.
    Slots* fresh = new Slots(std::max(count, 2 * old->count));
    slots.store(fresh, std::memory_order_seq_cst);
    while (users.load(std::memory_order_seq_cst) != 0)
        std::this_thread::yield();
    // Nobody writes the old slots any more: what they kept moves over, unless the index was kept
    // anew meanwhile.
    bool moved = false;
    for (int32_t index = 0; index < old->count; ++index)
    {
        double value = old->values[index].load(std::memory_order_acquire);
        double empty = kNone;
        // If the old slot holds 0.3 and Keep has already put 0.7 in the new one, the exchange
        // fails and 0.7 stays.
        if (value == value && fresh->values[index].compare_exchange_strong(empty, value, std::memory_order_acq_rel))
            moved = true;
    }
    if (moved)
        anyKept.store(true, std::memory_order_release);
    delete old;
}

bool YPendingHostValues::Keep(int32_t index, double value)
{
    // Must precede the load of slots, or the array could be deleted between reading the pointer
    // and using it.
    Enter();
    Slots* current = slots.load(std::memory_order_seq_cst);
    const bool kept = index >= 0 && index < current->count && value == value;
    if (kept)
    {
        // The value goes in before the flag, so a thread that acquires the flag set here also sees
        // the value.
        current->values[index].store(value, std::memory_order_release);
        anyKept.store(true, std::memory_order_release);
    }
    Leave();
    return kept;
}

} // namespace corvale
