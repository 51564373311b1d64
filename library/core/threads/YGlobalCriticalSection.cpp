#include "core/threads/YGlobalCriticalSection.h"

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

// Only the outermost hold of a thread takes the lock: a nested enter only counts, so code that
// already holds the section (a post that tried it without waiting) never waits on it again.
void EnterGlobalCriticalSection()
{
    if (globalSectionHolds > 0)
    {
        ++globalSectionHolds;
        return;
    }
    if (!globalSectionActive.load())
        return;
    GetGlobalCriticalSection().Lock(true, true, false);
    ++globalSectionHolds;
}

bool TryEnterGlobalCriticalSection()
{
    if (globalSectionHolds > 0)
    {
        ++globalSectionHolds;
        return true;
    }
    if (!globalSectionActive.load())
        return true;
    if (!GetGlobalCriticalSection().Lock(false, true, false))
        return false;
    ++globalSectionHolds;
    return true;
}

void LeaveGlobalCriticalSection()
{
    if (globalSectionHolds == 0)
        return;
    if (--globalSectionHolds == 0)
        GetGlobalCriticalSection().Unlock(true);
}

} // namespace corvale
