#pragma once

#include <atomic>
#include <cstdint>

namespace corvale::platform
{

// System threads with a start gate, their priorities, and counting semaphores: what the
// framework's thread objects and task scheduler stand on. Every function may be called from any
// thread unless it says otherwise.

// A system thread created by CreateGatedThread. Opaque to callers; freed by JoinAndCloseThread.
struct SystemThread;

// The function a system thread runs; its result becomes the thread's exit code.
using ThreadEntry = int32_t (*)(void* argument);

// Creates a thread with the default stack size that stops at its start gate before it calls
// entry(argument): it exists (and its priority can be set) but runs nothing until the gate opens.
// Answers null when the system gives no thread.
SystemThread* CreateGatedThread(ThreadEntry entry, void* argument) noexcept;

// Lets the thread pass its start gate and call its entry. Opening an open gate does nothing.
void OpenThreadGate(SystemThread* thread) noexcept;

// Waits until the thread has ended, frees it and answers its exit code. The gate must have been
// opened (or the thread would wait for ever). Called on the thread itself, it only lets the thread
// free itself when its entry returns, and answers 0.
int32_t JoinAndCloseThread(SystemThread* thread) noexcept;

// What became of a request to change a thread's priority.
enum class ThreadPriorityResult
{
    Applied, // the thread runs at the priority asked for
    NotPermitted, // the process may not raise priorities; the thread runs at normal priority or
                  // where it was, never above normal
    Failed, // the system refused for another reason, or the level is not 0 to 6
};

// Sets the priority of a gated or running thread from the framework's seven levels: 0 idle,
// 1 lowest, 2 below normal, 3 normal, 4 above normal, 5 highest, 6 time critical. On Linux they
// are nice values of the normal scheduling class (19, 10, 5, 0, -5, -10, -20); values below 0 need
// a privilege that a plug-in's host usually lacks, which gives NotPermitted rather than Failed.
// A thread whose entry has already returned is left alone and answers Applied.
ThreadPriorityResult SetThreadPriority(SystemThread* thread, int32_t level) noexcept;

// The nice value behind a priority level, or 0 for a level outside 0 to 6.
int32_t GetNiceValueForPriority(int32_t level) noexcept;

// A kernel counting semaphore with a maximum count. Wait and Release from any thread.
class Semaphore
{
public:
    Semaphore(int32_t initialCount, int32_t maximumCount) noexcept;
    ~Semaphore();
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    // Blocks until a unit is available and takes it; answers false only when the system fails.
    bool Wait() noexcept;
    // Takes a unit when one is available now; never blocks.
    bool TryWait() noexcept;
    // Gives back one unit; answers false, changing nothing, when the count is at its maximum.
    bool Release() noexcept;
    // The units available now (a snapshot; a unit being taken may still count).
    int32_t GetCount() const noexcept;

private:
    alignas(16) unsigned char storage[64]; // the system semaphore
    // Units released and not yet taken; it keeps the count below its maximum even when several
    // threads release at once.
    std::atomic<int32_t> units;
    int32_t maximumCount;
};

} // namespace corvale::platform
