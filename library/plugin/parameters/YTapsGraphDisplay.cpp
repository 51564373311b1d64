/*
 * Keeps the installed display factory in one shared atomic pointer, so installing and reading it
 * from different threads is not a data race.
 */
#include "plugin/parameters/YTapsGraphDisplay.h"

#include <atomic>

namespace corvale
{

namespace
{

std::atomic<YTapsGraphDisplayFactory> tapsGraphDisplayFactory{nullptr};

} // namespace

YTapsGraphDisplayFactory SetTapsGraphDisplayFactory(YTapsGraphDisplayFactory factory) noexcept
{
    return tapsGraphDisplayFactory.exchange(factory);
}

YTapsGraphDisplayFactory GetTapsGraphDisplayFactory() noexcept
{
    return tapsGraphDisplayFactory.load();
}

} // namespace corvale
