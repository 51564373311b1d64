#pragma once

namespace corvale
{

// Audio-thread checking for test builds. A YRealtimeScope marks the calling thread as an audio
// thread while it lives; the framework's waiting primitives report every waiting call they make on
// a marked thread through RealtimeNoteBlockingCall, and the test support counts those calls and
// the heap allocations of the thread. Outside builds configured with CORVALE_REALTIME_CHECK all of
// it compiles to nothing, so shipped code pays nothing for it.

// Receives the blocking calls of marked threads; what names the primitive, e.g.
// "YCriticalSection::Lock". Called on the marked thread; must not allocate or block.
using YRealtimeBlockingHandler = void (*)(const char* what) noexcept;

#if defined(CORVALE_REALTIME_CHECK)

// Marks the calling thread as an audio thread from construction to destruction; scopes nest.
// Create and destroy on the same thread.
class YRealtimeScope
{
public:
    YRealtimeScope() noexcept;
    ~YRealtimeScope();
    YRealtimeScope(const YRealtimeScope&) = delete;
    YRealtimeScope& operator=(const YRealtimeScope&) = delete;
};

// Whether a YRealtimeScope is alive on the calling thread.
bool IsRealtimeThread() noexcept;

// Called by a primitive just before a call that waits or may wait; reports it to the installed
// handler when the calling thread is marked. Non-waiting tries do not call it.
void RealtimeNoteBlockingCall(const char* what) noexcept;

// Installs the handler of blocking calls (null removes it); answers the previous one. Any thread.
YRealtimeBlockingHandler SetRealtimeBlockingHandler(YRealtimeBlockingHandler handler) noexcept;

#else

class YRealtimeScope
{
public:
    YRealtimeScope() noexcept = default;
    YRealtimeScope(const YRealtimeScope&) = delete;
    YRealtimeScope& operator=(const YRealtimeScope&) = delete;
};

inline bool IsRealtimeThread() noexcept { return false; }
inline void RealtimeNoteBlockingCall(const char*) noexcept {}
inline YRealtimeBlockingHandler SetRealtimeBlockingHandler(YRealtimeBlockingHandler) noexcept { return nullptr; }

#endif

} // namespace corvale
