#pragma once

#include "core/YLockable.h"
#include "plugin/YAudioPlugin.h"

#include <chrono>
#include <thread>

namespace corvale
{

// Holds the plug-in's table lock for a host query or a read of the host's parameter list: the
// records and the parameters they point at stay while it is held. The audio thread never waits for
// that lock (its host changes keep for the next block while it is busy), so a query never holds up
// a block; the values a query reads are the parameters' shown values, which need no lock. The
// parameter lock is not taken: the block waits for it. A null plug-in holds nothing.
// With a patience, a caller on a host thread that may wait briefly (the edit controller's thread,
// a query from outside the processing thread) keeps trying for at most that long: a load or a
// rebuild of the table on another thread holds the lock for a while, and a host asking for a
// value should get the value. It never waits longer, so a host thread the plug-in is calling back
// into cannot deadlock with it.
// How long a host query off the audio thread waits for the lock at most.
constexpr std::chrono::milliseconds kHostQueryPatience{250};

class YHostQueryLock
{
public:
    explicit YHostQueryLock(YAudioPlugin* plugin)
        : lock(plugin != nullptr ? &plugin->GetTableLock() : nullptr),
          held(lock != nullptr && lock->Lock(false, true, false))
    {
    }
    YHostQueryLock(YAudioPlugin* plugin, std::chrono::milliseconds patience)
        : YHostQueryLock(plugin)
    {
        if (held || lock == nullptr || patience.count() <= 0)
            return;
        const auto deadline = std::chrono::steady_clock::now() + patience;
        while (!held && std::chrono::steady_clock::now() < deadline)
        {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            held = lock->Lock(false, true, false);
        }
    }
    ~YHostQueryLock()
    {
        if (held)
            lock->Unlock(true);
    }
    YHostQueryLock(const YHostQueryLock&) = delete;
    YHostQueryLock& operator=(const YHostQueryLock&) = delete;
    bool IsHeld() const noexcept { return held; }

private:
    YLockable* lock;
    bool held;
};

} // namespace corvale
