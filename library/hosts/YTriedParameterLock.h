#pragma once

#include "core/YLockable.h"
#include "plugin/YAudioPlugin.h"

#include <chrono>
#include <thread>

namespace corvale
{

// Holds the plug-in's parameter lock only when it is free: host adapters answer the host's
// queries and setters without ever waiting for it. A null plug-in holds nothing.
// With a patience, a caller on a host thread that may wait briefly (the edit controller's thread,
// a query from outside the processing thread) keeps trying for at most that long: a load or
// set-up running on another thread holds the lock for a while, and a host asking for a value
// should get the value. It never waits longer, so a host thread the plug-in is calling back
// into cannot deadlock with it.
// How long a host query off the audio thread waits for the lock at most.
constexpr std::chrono::milliseconds kHostQueryPatience{250};

class YTriedParameterLock
{
public:
    explicit YTriedParameterLock(YAudioPlugin* plugin)
        : lock(plugin != nullptr ? &plugin->GetParameterLock() : nullptr),
          held(lock != nullptr && lock->Lock(false, true, false))
    {
    }
    YTriedParameterLock(YAudioPlugin* plugin, std::chrono::milliseconds patience)
        : YTriedParameterLock(plugin)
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
    ~YTriedParameterLock()
    {
        if (held)
            lock->Unlock(true);
    }
    YTriedParameterLock(const YTriedParameterLock&) = delete;
    YTriedParameterLock& operator=(const YTriedParameterLock&) = delete;
    bool IsHeld() const noexcept { return held; }

private:
    YLockable* lock;
    bool held;
};

} // namespace corvale
