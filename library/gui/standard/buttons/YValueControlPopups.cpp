/*
 * Keeps one process-wide pointer to the popups that value controls open, swapped and read
 * atomically, with one getter that tolerates its absence and one that raises.
 */
#include "gui/standard/buttons/YValueControlPopups.h"

#include "core/YException.h"

#include <atomic>

namespace corvale
{
namespace
{

std::atomic<YValueControlPopups*> installedPopups{nullptr};

} // namespace

YValueControlPopups* SetValueControlPopups(YValueControlPopups* popups) noexcept
{
    // The exchange hands back the previous popups, so a caller can reinstall them later.
    return installedPopups.exchange(popups, std::memory_order_acq_rel);
}

YValueControlPopups* GetValueControlPopups() noexcept { return installedPopups.load(std::memory_order_acquire); }

YValueControlPopups& RequireValueControlPopups()
{
    YValueControlPopups* popups = GetValueControlPopups();
    if (popups == nullptr)
        throw YException(YString(kLiteral, "The value control popups are not installed."), kErrorGeneral);
    return *popups;
}

} // namespace corvale
