/*
 * Counts the live scopes of each thread and passes a blocking call to the installed handler only
 * while the calling thread's count is above zero.
 */
#include "core/threads/YRealtimeScope.h"

#if defined(CORVALE_REALTIME_CHECK)

#include <atomic>
#include <cstdint>

namespace corvale
{

namespace
{

// A depth, not a flag: when an inner scope ends, 2 drops to 1 and the thread stays marked.
thread_local int32_t realtimeDepth = 0;
std::atomic<YRealtimeBlockingHandler> blockingHandler{nullptr};

} // namespace

YRealtimeScope::YRealtimeScope() noexcept
{
    ++realtimeDepth;
}

YRealtimeScope::~YRealtimeScope()
{
    --realtimeDepth;
}

bool IsRealtimeThread() noexcept
{
    return realtimeDepth > 0;
}

void RealtimeNoteBlockingCall(const char* what) noexcept
{
    if (realtimeDepth <= 0)
        return;
    // Loaded once, so a concurrent exchange cannot put null between test and call.
    if (const YRealtimeBlockingHandler handler = blockingHandler.load(std::memory_order_acquire))
        handler(what);
}

YRealtimeBlockingHandler SetRealtimeBlockingHandler(YRealtimeBlockingHandler handler) noexcept
{
    return blockingHandler.exchange(handler, std::memory_order_acq_rel);
}

} // namespace corvale

#endif
