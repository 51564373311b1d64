#include "module/YThread.h"

#include "core/YErrorReporting.h"
#include "core/YException.h"
#include "core/threads/YScopedLock.h"

#include <utility>

namespace corvale
{

YThread::YThread() = default;

YThread::YThread(std::function<int32_t()> function) : function(std::move(function))
{
}

YThread::~YThread()
{
    Kill();
}

int32_t YThread::Run()
{
    return function();
}

void YThread::AfterRun()
{
}

void YThread::Create()
{
    YScopedLock hold(lock);
    if (handle != nullptr)
        return;
    handle = platform::CreateGatedThread(&YThreadProc, this);
    if (handle == nullptr)
        throw YException(YString::Literal("Could not create system thread."));
}

void YThread::Start()
{
    YScopedLock hold(lock);
    stopRequests.store(0);
    Create();
    state.store(kStateRunning);
    platform::OpenThreadGate(handle);
}

void YThread::Kill()
{
    YScopedLock hold(lock);
    if (handle == nullptr)
        return;
    // The body ends at its next look at the stop requests; a thread still at its start gate sees
    // them first thing and ends without running anything.
    stopRequests.fetch_add(1);
    platform::OpenThreadGate(handle);
    platform::JoinAndCloseThread(handle);
    handle = nullptr;
    state.store(kStateNotRunning);
    stopRequests.store(0);
}

void YThread::RequestStop()
{
    stopRequests.fetch_add(1);
}

void YThread::SetPriority(int32_t level)
{
    YScopedLock hold(lock);
    Create();
    if (platform::SetThreadPriority(handle, level) == platform::ThreadPriorityResult::Failed)
        throw YException(YString::Literal("Could not set thread priority."));
}

int32_t YThreadProc(void* argument)
{
    auto* thread = static_cast<YThread*>(argument);
    if (thread == nullptr || thread->stopRequests.load() > 0)
        return 0;
    GuardedCall("YThreadProc", [thread] { thread->startEvent.ExecuteImmediately({nullptr, thread}); });
    // A YException from the body is swallowed here and leaves the state running.
    int32_t exitCode = -1;
    GuardedCall("YThreadProc", [thread, &exitCode] {
        const int32_t result = thread->Run();
        thread->state.store(result);
        exitCode = result;
    });
    // The end is announced however the body ended, so that nobody waits for it in vain.
    GuardedCall("YThreadProc", [thread] { thread->AfterRun(); });
    GuardedCall("YThreadProc", [thread] {
        if (YEventQueue* queue = thread->eventQueue.load())
            thread->endEvent.ExecuteLater(queue, {queue, thread});
    });
    return exitCode;
}

} // namespace corvale
