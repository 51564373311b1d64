#pragma once

#include "core/threads/YLockable.h"
#include "plugin/YAudioPlugin.h"

namespace corvale
{

// Holds the plug-in's table lock for a host query or a read of the host's parameter list: the
// records and the parameters they point at stay while it is held. The audio thread never waits for
// that lock (its host changes keep for the next block while it is busy), so a query never holds up
// a block; the values a query reads are the parameters' shown values, which need no lock. The
// parameter lock is not taken: the block waits for it. A null plug-in holds nothing.
// A query that finds the lock held answers without the table (from the values and texts the
// adapter last showed the host) instead of waiting for it: a save, a load or a rebuild on another
// thread may hold it for a while, and a host thread the plug-in is calling back into must not
// deadlock with it.
class YHostQueryLock
{
public:
    explicit YHostQueryLock(YAudioPlugin* plugin)
        : lock(plugin != nullptr ? &plugin->GetTableLock() : nullptr),
          held(lock != nullptr && lock->Lock(false, true, false))
    {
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
