/*
 * Enters and leaves a recursive mutex, except on a thread with a pass, which skips the mutex both
 * ways.
 */
#include "core/threads/YCriticalSection.h"

#include "core/threads/YRealtimeScope.h"

namespace corvale
{

bool YCriticalSection::Lock(bool wait, bool exclusive, bool spin)
{
    (void)exclusive;
    (void)spin;
    if (HasPass())
        return true;
    if (!wait)
        return mutex.try_lock();
    // Reported before the wait, even if the mutex turns out free.
    RealtimeNoteBlockingCall("YCriticalSection::Lock");
    mutex.lock();
    return true;
}

void YCriticalSection::Unlock(bool exclusive)
{
    (void)exclusive;
    if (HasPass())
        return;
    mutex.unlock();
}

} // namespace corvale
