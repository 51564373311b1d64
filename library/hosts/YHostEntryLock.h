#pragma once

#include "hosts/YHostMessageThread.h"
#include "plugin/YAudioPluginInterface.h"

namespace corvale
{

// A host entry's hold of the message lock (YHostMessageThread) for one instance: the instance's
// latency reports, from any thread, wait while it is held and reach the host after the lock is
// given back (the lock itself keeps back those of every instance on this thread, a tick's among
// them), so that a host that calls into the plug-in from its report, on a thread of its own that
// it waits for, finds the lock free. The lock is taken before the reports are held back, so that
// waiting for it keeps nobody's report back. Lives on the stack of the host's thread.
class YHostEntryLock
{
public:
    explicit YHostEntryLock(YAudioPluginInterface& instance) noexcept : instance(instance)
    {
        YHostMessageThread::GetLock().Lock(true, true, false);
        instance.HoldLatencyReports();
    }
    ~YHostEntryLock()
    {
        YHostMessageThread::GetLock().Unlock(true);
        instance.ReleaseLatencyReports();
    }
    YHostEntryLock(const YHostEntryLock&) = delete;
    YHostEntryLock& operator=(const YHostEntryLock&) = delete;

private:
    YAudioPluginInterface& instance;
};

} // namespace corvale
