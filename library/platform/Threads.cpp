#include "platform/Threads.h"

#include "platform/LastError.h"

#include <pthread.h>
#include <semaphore.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <new>

namespace corvale::platform
{

struct SystemThread
{
    ThreadEntry entry = nullptr;
    void* argument = nullptr;
    pthread_t handle{};

    // Guards everything below. The priority setter holds it while it uses the kernel thread id, so
    // the thread cannot end (and its id cannot pass to another thread) in between.
    std::mutex mutex;
    std::condition_variable changed;
    pid_t kernelId = 0; // published by the thread before it waits at its gate
    bool gateOpen = false;
    bool entryReturned = false;
    bool freesItself = false; // closed from its own entry: the thread frees this record at its end
    int32_t exitCode = 0;
};

namespace
{

void* RunGatedThread(void* argument)
{
    auto* thread = static_cast<SystemThread*>(argument);
    {
        std::unique_lock<std::mutex> lock(thread->mutex);
        thread->kernelId = static_cast<pid_t>(::syscall(SYS_gettid));
        thread->changed.notify_all();
        thread->changed.wait(lock, [thread] { return thread->gateOpen; });
    }
    const int32_t exitCode = thread->entry(thread->argument);
    bool freeRecord = false;
    {
        std::lock_guard<std::mutex> lock(thread->mutex);
        thread->exitCode = exitCode;
        thread->entryReturned = true;
        freeRecord = thread->freesItself;
    }
    if (freeRecord)
        delete thread;
    return nullptr;
}

constexpr int32_t kNiceByLevel[7] = {19, 10, 5, 0, -5, -10, -20};

} // namespace

SystemThread* CreateGatedThread(ThreadEntry entry, void* argument) noexcept
{
    if (entry == nullptr)
        return nullptr;
    auto* thread = new (std::nothrow) SystemThread;
    if (thread == nullptr)
        return nullptr;
    thread->entry = entry;
    thread->argument = argument;
    if (::pthread_create(&thread->handle, nullptr, &RunGatedThread, thread) != 0)
    {
        delete thread;
        return nullptr;
    }
    // Wait for the kernel id so that a priority can be set before the gate opens.
    std::unique_lock<std::mutex> lock(thread->mutex);
    thread->changed.wait(lock, [thread] { return thread->kernelId != 0; });
    return thread;
}

void OpenThreadGate(SystemThread* thread) noexcept
{
    if (thread == nullptr)
        return;
    std::lock_guard<std::mutex> lock(thread->mutex);
    thread->gateOpen = true;
    thread->changed.notify_all();
}

int32_t JoinAndCloseThread(SystemThread* thread) noexcept
{
    if (thread == nullptr)
        return 0;
    if (::pthread_equal(thread->handle, ::pthread_self()))
    {
        // A thread cannot wait for itself; it frees its record once its entry has returned.
        ::pthread_detach(thread->handle);
        std::lock_guard<std::mutex> lock(thread->mutex);
        thread->freesItself = true;
        return 0;
    }
    ::pthread_join(thread->handle, nullptr);
    const int32_t exitCode = thread->exitCode;
    delete thread;
    return exitCode;
}

int32_t GetNiceValueForPriority(int32_t level) noexcept
{
    if (level < 0 || level > 6)
        return 0;
    return kNiceByLevel[level];
}

ThreadPriorityResult SetThreadPriority(SystemThread* thread, int32_t level) noexcept
{
    if (thread == nullptr || level < 0 || level > 6)
        return ThreadPriorityResult::Failed;
    std::lock_guard<std::mutex> lock(thread->mutex);
    if (thread->entryReturned)
        return ThreadPriorityResult::Applied;
    const LastErrorKeeper keepError;
    ThreadPriorityResult result = ThreadPriorityResult::Applied;
    if (::setpriority(PRIO_PROCESS, static_cast<id_t>(thread->kernelId), kNiceByLevel[level]) != 0)
    {
        if (errno == EPERM || errno == EACCES)
        {
            // Raising needs a privilege the process lacks: fall back to normal priority, which
            // may itself be refused when the thread was lowered before; then it stays lower.
            ::setpriority(PRIO_PROCESS, static_cast<id_t>(thread->kernelId), 0);
            result = ThreadPriorityResult::NotPermitted;
        }
        else
        {
            result = ThreadPriorityResult::Failed;
        }
    }
    return result;
}

Semaphore::Semaphore(int32_t initialCount, int32_t maximumCount) noexcept
    : units(initialCount < 0 ? 0 : initialCount), maximumCount(maximumCount < 1 ? 1 : maximumCount)
{
    static_assert(sizeof(sem_t) <= sizeof(storage) && alignof(sem_t) <= 16);
    if (units.load() > this->maximumCount)
        units.store(this->maximumCount);
    ::sem_init(reinterpret_cast<sem_t*>(storage), 0, static_cast<unsigned>(units.load()));
}

Semaphore::~Semaphore()
{
    ::sem_destroy(reinterpret_cast<sem_t*>(storage));
}

bool Semaphore::Wait() noexcept
{
    const LastErrorKeeper keepError;
    int result = 0;
    // A signal handler interrupts the wait without giving a unit; wait on.
    while ((result = ::sem_wait(reinterpret_cast<sem_t*>(storage))) != 0 && errno == EINTR)
    {
    }
    if (result != 0)
        return false;
    units.fetch_sub(1);
    return true;
}

bool Semaphore::TryWait() noexcept
{
    const LastErrorKeeper keepError;
    int result = 0;
    while ((result = ::sem_trywait(reinterpret_cast<sem_t*>(storage))) != 0 && errno == EINTR)
    {
    }
    if (result != 0)
        return false;
    units.fetch_sub(1);
    return true;
}

bool Semaphore::Release() noexcept
{
    // Reserve the unit first: concurrent releases can then never pass the maximum together.
    if (units.fetch_add(1) >= maximumCount)
    {
        units.fetch_sub(1);
        return false;
    }
    if (::sem_post(reinterpret_cast<sem_t*>(storage)) != 0)
    {
        units.fetch_sub(1);
        return false;
    }
    return true;
}

int32_t Semaphore::GetCount() const noexcept
{
    return units.load();
}

} // namespace corvale::platform
