#pragma once

#include <atomic>
#include <cstdint>

namespace corvale
{

// The count of changes to what a plug-in's consent to sleep reads while it does not process: the
// on/off switches (an effect's bypass, a slot's switch), the effects a host holds, a set-up, an
// expression that makes sound of its own. A sleeping plug-in keeps the answer of its last walk
// over its effects while the count stays where it was when that walk began, so that a silent
// block does not visit every effect. One count for the process: a change is rare and only makes
// the next silent block of each sleeping plug-in walk once more. Any thread; noting a change
// never waits or allocates.
std::atomic<uint32_t>& GetSleepInputChanges() noexcept;

inline void NoteSleepInputChanged() noexcept { GetSleepInputChanges().fetch_add(1, std::memory_order_acq_rel); }

} // namespace corvale
