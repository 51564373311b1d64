#include "plugin/YPendingHostValues.h"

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

} // namespace corvale
