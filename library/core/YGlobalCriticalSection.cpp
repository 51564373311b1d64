#include "core/YGlobalCriticalSection.h"

#include <atomic>
#include <cstdint>

namespace corvale
{

namespace
{

std::atomic<bool> globalSectionActive{false};

// How many holds of the section the calling thread has taken and not yet given back. Leaving
// follows this count rather than the active flag, so that switching the flag between an enter and
// its leave neither keeps the section held forever nor releases a section this thread never held.
thread_local int32_t globalSectionHolds = 0;

} // namespace

YCriticalSection& GetGlobalCriticalSection()
{
    static YCriticalSection section;
    return section;
}

void SetGlobalCriticalSectionActive(bool active)
{
    globalSectionActive.store(active);
}

bool IsGlobalCriticalSectionActive()
{
    return globalSectionActive.load();
}

void EnterGlobalCriticalSection()
{
    if (!globalSectionActive.load())
        return;
    GetGlobalCriticalSection().Lock(true, true, false);
    ++globalSectionHolds;
}

void LeaveGlobalCriticalSection()
{
    if (globalSectionHolds == 0)
        return;
    --globalSectionHolds;
    GetGlobalCriticalSection().Unlock(true);
}

} // namespace corvale
