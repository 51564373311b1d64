#pragma once

#include "core/threads/YCriticalSection.h"
#include "module/YEvent.h"
#include "platform/Threads.h"

#include <atomic>
#include <cstdint>
#include <functional>

namespace corvale
{

class YThread;

// The payload of a thread's start and end events: the queue (for the end event) and the thread.
struct YThreadEventPayload
{
    YEventQueue* queue = nullptr;
    YThread* thread = nullptr;
};

using YThreadEvent = YEvent<YThreadEventPayload>;

// The framework's thread: a system thread created behind a start gate and then let go, whose body
// runs guarded inside YThreadProc, with a priority from seven levels, a start event run in the new
// thread before the body and an end event posted to a queue after it. The task scheduler's workers
// are threads. Control a thread (create, start, stop, destroy) from any one owning thread.
//
// Stopping is cooperative: a body that loops must end when IsStopRequested() turns true, since
// Kill and destruction ask it to stop and then wait for it. A subclass whose Run uses its own
// members must call Kill() in its destructor, before those members go.
class YThread
{
public:
    // The state values besides the body's own result.
    static constexpr int32_t kStateRunning = static_cast<int32_t>(0x80000000u);
    static constexpr int32_t kStateNotRunning = static_cast<int32_t>(0x80000001u);

    YThread();
    // A thread whose body is the function.
    explicit YThread(std::function<int32_t()> function);
    // Asks the body to stop, waits until the thread has ended and frees it.
    virtual ~YThread();

    YThread(const YThread&) = delete;
    YThread& operator=(const YThread&) = delete;

    // The body. The base class calls the stored function and throws std::bad_function_call
    // (logged as an unexpected exception) when there is none.
    virtual int32_t Run();
    // Called on the thread after the body has returned or failed; does nothing in the base class.
    virtual void AfterRun();

    // Creates the system thread, held at its start gate, unless it exists. Throws YException
    // "Could not create system thread." when the system gives none.
    void Create();
    // Clears the stop requests, creates the thread when needed and lets it run. A thread whose
    // body has already returned runs it again only after Kill.
    void Start();
    // Stops the thread cooperatively: asks the body to stop, lets a thread that was never started
    // end without running its body, and waits until the thread has ended. Afterwards the state is
    // not running and Start may run the body again on a new system thread.
    void Kill();
    // Asks the body to stop without waiting (adds one to the stop requests).
    void RequestStop();
    bool IsStopRequested() const { return stopRequests.load() > 0; }

    // Creates the thread when needed (held at its gate when not started) and sets its priority:
    // 0 idle, 1 lowest, 2 below normal, 3 normal, 4 above normal, 5 highest, 6 time critical.
    // Where the process may not raise priorities the thread stays at normal priority and nothing
    // is thrown; "Could not set thread priority." is thrown when the system refuses otherwise or
    // the level is not 0 to 6.
    void SetPriority(int32_t level);

    // kStateNotRunning, kStateRunning or the body's last result.
    int32_t GetState() const { return state.load(); }

    // The queue to which the end event is posted when the body has returned; null posts nothing.
    void SetEventQueue(YEventQueue* queue) { eventQueue.store(queue); }
    // Run at once in the new thread before the body, with the payload {null, thread}.
    YThreadEvent& GetStartEvent() { return startEvent; }
    // Posted to the event queue after the body, with the payload {queue, thread}.
    YThreadEvent& GetEndEvent() { return endEvent; }

private:
    friend int32_t YThreadProc(void* thread);

    platform::SystemThread* handle = nullptr;
    std::atomic<int32_t> state{kStateNotRunning};
    std::function<int32_t()> function;
    std::atomic<int32_t> stopRequests{0};
    YCriticalSection lock;
    std::atomic<YEventQueue*> eventQueue{nullptr};
    YThreadEvent endEvent;
    YThreadEvent startEvent;
};

// The entry of every framework thread: unless a stop was requested before it began, runs the
// start event, the body (its result becomes the state and the exit code), the after-run hook and
// the posting of the end event. A YException from the body gives the exit code -1 and leaves the
// state running; any other exception is logged as "SYSTEM EXCEPTION! YThreadProc" and gives -1.
// Nothing leaves it.
int32_t YThreadProc(void* thread);

} // namespace corvale
