#pragma once

#include "core/threads/YRealtimeScope.h"
#include "platform/Sync.h"

#include <atomic>
#include <cstdint>

namespace corvale
{

// The back-off stages shared by the spin wait and the shared/exclusive lock.
inline constexpr int32_t kSpinTightProbes = 64; // probes back to back
inline constexpr int32_t kSpinPausedProbes = 256; // probes after one pause each
inline constexpr int32_t kSpinLongPausedProbes = 256; // probes after four pauses each
inline constexpr int32_t kSpinLongPauseCount = 4;
inline constexpr int32_t kSpinExtraProbes = 256; // probes after sixteen pauses each, instead of a yield
inline constexpr int32_t kSpinExtraPauseCount = 16;

// Runs probe() in stages that back off from tight probing to pauses: 64 probes back to back, 256
// each after one processor pause, 256 each after four pauses; then either one yield of the time
// slice (noYield false) or 256 more probes each after sixteen pauses (noYield true). Answers true
// as soon as a probe answers true, false when the stages are exhausted. Only the yield calls the
// system. Any thread.
template <typename Probe>
bool SpinInStages(bool noYield, Probe&& probe)
{
    for (int32_t i = 0; i < kSpinTightProbes; ++i)
    {
        if (probe())
            return true;
    }
    for (int32_t i = 0; i < kSpinPausedProbes; ++i)
    {
        platform::PauseProcessor();
        if (probe())
            return true;
    }
    for (int32_t i = 0; i < kSpinLongPausedProbes; ++i)
    {
        for (int32_t p = 0; p < kSpinLongPauseCount; ++p)
            platform::PauseProcessor();
        if (probe())
            return true;
    }
    if (!noYield)
    {
        RealtimeNoteBlockingCall("SpinInStages yield");
        platform::YieldThread();
        return false;
    }
    for (int32_t i = 0; i < kSpinExtraProbes; ++i)
    {
        for (int32_t p = 0; p < kSpinExtraPauseCount; ++p)
            platform::PauseProcessor();
        if (probe())
            return true;
    }
    return false;
}

// The two values a spin wait watches: one that another thread changes and the one it is compared
// with. Both are read afresh at every probe.
struct YSpinWatch
{
    const std::atomic<int32_t>* watched = nullptr;
    const std::atomic<int32_t>* compared = nullptr;
};

// Waits without blocking in the system until the watched value differs from the compared one, or
// until the stages of SpinInStages are exhausted. Meant to be called in a loop by a waiter that
// re-tests its own condition after every return; the answer (true when a difference was seen)
// is only a hint. Any thread.
bool SpinWaitForChange(const YSpinWatch& watch, bool noYield);

} // namespace corvale
