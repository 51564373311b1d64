/*
 * Every call answers the same process-wide counter, which starts at 0.
 */
#include "plugin/YSleepInputs.h"

namespace corvale
{

std::atomic<uint32_t>& GetSleepInputChanges() noexcept
{
    static std::atomic<uint32_t> changes{0};
    return changes;
}

} // namespace corvale
