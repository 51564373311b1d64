#include "hosts/YHostMessageThread.h"

#include "core/threads/YCriticalSection.h"
#include "core/YErrorReporting.h"
#include "core/threads/YScopedLock.h"
#include "core/threads/YTicketLock.h"
#include "module/YGuiTimer.h"
#include "module/YThread.h"
#include "platform/Sync.h"
#include "plugin/YAudioPluginInterface.h"

#include <atomic>
#include <memory>

namespace corvale
{
namespace
{

// The message lock's holds of the message thread inside its tick; 0 on every other thread.
thread_local int32_t tickHolds = 0;
// Whether a tick runs holding the lock: raised before its thread counts its holds and lowered
// after, so a thread that sees it low holds nothing, and the audio thread's host calls skip the
// look at their own count.
std::atomic<bool> tickHoldsLock{false};
// The calls into the host open with the message lock given back (a tick's call, a release that
// tells the host of the latency reports it kept): this thread's, and every thread's.
thread_local int32_t ownHostCalls = 0;
std::atomic<int32_t> openHostCalls{0};
// The message lock's holds of this thread.
thread_local int32_t messageHolds = 0;
// The native editors that run the GUI ticks on the GUI thread.
std::atomic<int32_t> tickPauses{0};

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
            if (tickPauses.load(std::memory_order_acquire) > 0)
                continue;
            YScopedLock hold(YHostMessageThread::GetLock());
            // Checked again under the lock: an editor may have opened meanwhile.
            if (tickPauses.load(std::memory_order_acquire) > 0)
                continue;
            tickHoldsLock.store(true, std::memory_order_relaxed);
            tickHolds = 1;
            RunGuiTick();
            tickHolds = 0;
            tickHoldsLock.store(false, std::memory_order_relaxed);
        }
        return 0;
    }
};

// One open call into the host with the lock given back, from its start to its end.
class YOpenHostCall
{
public:
    explicit YOpenHostCall(bool open) noexcept : open(open)
    {
        if (!open)
            return;
        ++ownHostCalls;
        openHostCalls.fetch_add(1, std::memory_order_acq_rel);
    }
    ~YOpenHostCall()
    {
        if (!open)
            return;
        openHostCalls.fetch_sub(1, std::memory_order_acq_rel);
        --ownHostCalls;
    }
    YOpenHostCall(const YOpenHostCall&) = delete;
    YOpenHostCall& operator=(const YOpenHostCall&) = delete;

private:
    bool open;
};

// The message lock: while a thread holds it, the latency reports of every instance made on that
// thread are kept back, and its last unlock tells the host of them once the lock is free. Counted
// as an open host call from before the lock is given back, so that no instance is destroyed while
// the host hears of it.
class YMessageLock final : public YTicketLock
{
public:
    bool Lock(bool wait, bool exclusive, bool spin) override
    {
        if (!YTicketLock::Lock(wait, exclusive, spin))
            return false;
        if (messageHolds++ == 0)
            YAudioPluginInterface::HoldThreadLatencyReports();
        return true;
    }
    void Unlock(bool exclusive) override
    {
        if (--messageHolds > 0)
        {
            YTicketLock::Unlock(exclusive);
            return;
        }
        const YOpenHostCall reports(YAudioPluginInterface::HasThreadLatencyReports());
        YTicketLock::Unlock(exclusive);
        YAudioPluginInterface::ReleaseThreadLatencyReports();
    }
};

struct YMessageThreadState
{
    // Serialises starting and stopping; never taken by the tick, so stopping may wait for it.
    YCriticalSection usersLock;
    int32_t users = 0;
    std::unique_ptr<YTickThread> thread;
    // Served in turn: host threads that restore one instance after another, back to back, would
    // otherwise keep every other host thread (and the tick) out for as long as they go on.
    YMessageLock messageLock;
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

YTicketLock& YHostMessageThread::GetLock() noexcept { return GetState().messageLock; }

YHostMessageThread::YHostCallWindow::YHostCallWindow() noexcept
{
    if (!tickHoldsLock.load(std::memory_order_relaxed) || tickHolds <= 0)
        return;
    // The host may take the lock on this thread again during the call (recursive holds), so the
    // count is kept and restored around it.
    released = tickHolds;
    tickHolds = 0;
    ++ownHostCalls;
    openHostCalls.fetch_add(1, std::memory_order_acq_rel);
    for (int32_t i = 0; i < released; ++i)
        GetState().messageLock.Unlock(true);
}

YHostMessageThread::YHostCallWindow::~YHostCallWindow()
{
    if (released <= 0)
        return;
    for (int32_t i = 0; i < released; ++i)
        GetState().messageLock.Lock(true, true, false);
    openHostCalls.fetch_sub(1, std::memory_order_acq_rel);
    --ownHostCalls;
    tickHolds = released;
}

bool YHostMessageThread::IsHostCallOpenElsewhere() noexcept
{
    return openHostCalls.load(std::memory_order_acquire) > ownHostCalls;
}

bool YHostMessageThread::IsLockHeldHere() noexcept { return messageHolds > 0; }

void YHostMessageThread::PauseTicks() noexcept { tickPauses.fetch_add(1, std::memory_order_acq_rel); }

void YHostMessageThread::ResumeTicks() noexcept { tickPauses.fetch_sub(1, std::memory_order_acq_rel); }

bool YHostMessageThread::AreTicksPaused() noexcept { return tickPauses.load(std::memory_order_acquire) > 0; }

bool YHostMessageThread::IsRunning() noexcept
{
    YMessageThreadState& state = GetState();
    YScopedLock hold(state.usersLock);
    return state.thread != nullptr;
}

} // namespace corvale
