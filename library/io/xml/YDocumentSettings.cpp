/*
 * Holds one process-wide atomic flag; relaxed order is enough because no other data is published
 * through it.
 */
#include "io/xml/YDocumentSettings.h"

#include <atomic>

namespace corvale
{

namespace
{

std::atomic<bool> ybxDisabled{false};

} // namespace

bool IsYBXDisabled() noexcept
{
    return ybxDisabled.load(std::memory_order_relaxed);
}

void SetYBXDisabled(bool disabled) noexcept
{
    ybxDisabled.store(disabled, std::memory_order_relaxed);
}

} // namespace corvale
