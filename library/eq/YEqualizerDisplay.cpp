/*
 * Keeps the display factory in one atomic pointer shared by all equalizers, so that installing it
 * and fetching it may happen on different threads.
 */
#include "eq/YEqualizerDisplay.h"

#include <atomic>

namespace corvale
{

namespace
{

std::atomic<YEqualizerDisplayFactory> equalizerDisplayFactory{nullptr};

} // namespace

YEqualizerDisplay::~YEqualizerDisplay() = default;

void SetEqualizerDisplayFactory(YEqualizerDisplayFactory factory) noexcept
{
    equalizerDisplayFactory.store(factory);
}

YEqualizerDisplayFactory GetEqualizerDisplayFactory() noexcept
{
    return equalizerDisplayFactory.load();
}

} // namespace corvale
