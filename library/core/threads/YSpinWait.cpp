/*
 * Hands SpinInStages a probe comparing two atomics; capturing by reference works since probing
 * ends before returning.
 */
#include "core/threads/YSpinWait.h"

namespace corvale
{

bool SpinWaitForChange(const YSpinWatch& watch, bool noYield)
{
    return SpinInStages(noYield, [&watch] {
        return watch.watched->load(std::memory_order_acquire) != watch.compared->load(std::memory_order_acquire);
    });
}

} // namespace corvale
