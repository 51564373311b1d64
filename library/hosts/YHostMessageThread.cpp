#include "hosts/YHostMessageThread.h"

#include "core/YCriticalSection.h"
#include "core/YErrorReporting.h"
#include "core/YScopedLock.h"
#include "module/YGuiTimer.h"
#include "module/YThread.h"
#include "platform/Sync.h"

#include <memory>

namespace corvale
{
namespace
{

class YTickThread final : public YThread
{
public:
    ~YTickThread() override { Kill(); }

    int32_t Run() override
    {
        while (!IsStopRequested())
        {
            platform::SleepMilliseconds(YHostMessageThread::kTickMilliseconds);
            if (IsStopRequested())
                break;
            YScopedLock hold(YHostMessageThread::GetLock());
            RunGuiTick();
        }
        return 0;
    }
};

struct YMessageThreadState
{
    // Serialises starting and stopping; never taken by the tick, so stopping may wait for it.
    YCriticalSection usersLock;
    int32_t users = 0;
    std::unique_ptr<YTickThread> thread;
    YCriticalSection messageLock;
};

YMessageThreadState& GetState() noexcept
{
    static YMessageThreadState state;
    return state;
}

} // namespace

void YHostMessageThread::AddUser()
{
    YMessageThreadState& state = GetState();
    YScopedLock hold(state.usersLock);
    if (state.users == 0)
    {
        auto thread = std::make_unique<YTickThread>();
        thread->Start();
        state.thread = std::move(thread);
    }
    ++state.users;
}

void YHostMessageThread::RemoveUser() noexcept
{
    GuardedCall("YHostMessageThread::RemoveUser", [] {
        YMessageThreadState& state = GetState();
        YScopedLock hold(state.usersLock);
        if (state.users <= 0)
            return;
        if (--state.users > 0)
            return;
        // Kill waits for the tick in progress, which may need the message lock: the caller holds
        // only the users' lock here.
        state.thread.reset();
    });
}

YLockable& YHostMessageThread::GetLock() noexcept { return GetState().messageLock; }

bool YHostMessageThread::IsRunning() noexcept
{
    YMessageThreadState& state = GetState();
    YScopedLock hold(state.usersLock);
    return state.thread != nullptr;
}

} // namespace corvale
