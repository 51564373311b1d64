#pragma once

#include "core/YLockable.h"
#include "plugin/YAudioPlugin.h"

namespace corvale
{

// Holds the plug-in's parameter lock only when it is free: host adapters answer the host's
// queries and setters without ever waiting for it. A null plug-in holds nothing.
class YTriedParameterLock
{
public:
    explicit YTriedParameterLock(YAudioPlugin* plugin)
        : lock(plugin != nullptr ? &plugin->GetParameterLock() : nullptr),
          held(lock != nullptr && lock->Lock(false, true, false))
    {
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
