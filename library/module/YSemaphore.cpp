#include "module/YSemaphore.h"

#include "core/threads/YRealtimeScope.h"

namespace corvale
{

YSemaphore::YSemaphore(int32_t initialCount, int32_t maximumCount) : kernel(initialCount, maximumCount)
{
}

bool YSemaphore::Wait(bool wait)
{
    if (!wait)
        return kernel.TryWait();
    RealtimeNoteBlockingCall("YSemaphore::Wait");
    return kernel.Wait();
}

void YSemaphore::Release()
{
    kernel.Release();
}

YFastSemaphore::YFastSemaphore(int32_t maximumCount) : kernel(0, maximumCount)
{
}

bool YFastSemaphore::Wait(bool wait)
{
    if (!wait)
    {
        // Take a unit only when one is there: a test that failed after lowering the count would
        // leave the count one short, as if a waiter were still blocked.
        int32_t available = count.load();
        while (available > 0)
        {
            if (count.compare_exchange_weak(available, available - 1))
                return true;
        }
        return false;
    }
    RealtimeNoteBlockingCall("YFastSemaphore::Wait");
    if (count.fetch_sub(1) > 0)
        return true;
    // The count went below 0: this waiter is counted as blocked, and a release will post for it.
    return kernel.Wait();
}

void YFastSemaphore::Release()
{
    if (count.fetch_add(1) < 0)
        kernel.Release();
}

} // namespace corvale
