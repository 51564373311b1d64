#pragma once

#include "core/YArray.h"
#include "io/YStoreContext.h"

#include <atomic>
#include <cstdint>

namespace corvale
{

class YParameter;

// The object whose parameters are entered in its list by their set-up (a plug-in, a processor):
// the list in definition order, which is what the owner stores and loads, and the mark that its
// settings changed. The list is filled while the owner is built, before other threads use it.
class YParameterOwner
{
public:
    enum : uint32_t
    {
        // Set by the parameters' apply step (any thread).
        kSettingsChanged = 0x1,
    };

    YParameterOwner() = default;
    YParameterOwner(const YParameterOwner&) = delete;
    YParameterOwner& operator=(const YParameterOwner&) = delete;
    virtual ~YParameterOwner() = default;

    // Appends a parameter to the list (the owner does not delete it).
    void AddOwnedParameter(YParameter* parameter);
    const YArray<YParameter*>& GetOwnedParameters() const noexcept { return ownedParameters; }

    void MarkSettingsChanged() noexcept { ownerFlags.fetch_or(kSettingsChanged, std::memory_order_relaxed); }
    void ClearSettingsChanged() noexcept { ownerFlags.fetch_and(~uint32_t(kSettingsChanged), std::memory_order_relaxed); }
    bool AreSettingsChanged() const noexcept
    {
        return (ownerFlags.load(std::memory_order_relaxed) & kSettingsChanged) != 0;
    }

    // Stores or loads every stored parameter of the list into the context's element. Storing
    // writes the key-format marker "#" (8-bit 1); loading reads "#" keys when the element
    // carries the marker, else the older "parameter" keys.
    void StoreParameters(YStoreContext& context);

    // Posts the change notifications that parameters could not post because the event lock was
    // busy at the time (the audio thread never waits for it). Run by the editor's timer tick.
    void PostMissedChanges();

private:
    YArray<YParameter*> ownedParameters;
    std::atomic<uint32_t> ownerFlags{0};
};

} // namespace corvale
