#pragma once

namespace corvale
{

class YEnvelope;
class YLockable;

// What the envelope menu, its point tools, the envelope editor window and the preset slots need
// of an item that edits an envelope: the envelope, its lock, and the announcement of an edit made
// from outside the item. GUI thread.
class YEnvelopeHolder
{
public:
    // The envelope shown and edited, or none.
    virtual YEnvelope* GetEnvelope() = 0;
    // The envelope's lock, or none (no envelope, or an envelope without a lock).
    virtual YLockable* GetEnvelopeLock() = 0;
    // Advances the envelope's change counter and runs its change event at once for every point
    // (index -1); nothing without an envelope.
    virtual void NotifyEnvelopeChanged() = 0;

protected:
    YEnvelopeHolder() = default;
    YEnvelopeHolder(const YEnvelopeHolder&) = default;
    YEnvelopeHolder& operator=(const YEnvelopeHolder&) = default;
    ~YEnvelopeHolder() = default;
};

} // namespace corvale
