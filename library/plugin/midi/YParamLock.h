#pragma once

#include "plugin/multiparameters/YParameterLinkOwner.h"

#include <cstdint>

namespace corvale
{

// The plug-in's parameter lock: while enabled, the parameters its links name keep their values
// through a load of the plug-in's state. Created by the plug-in's CreateFeatures when the product
// asks for it.
class YParamLock : public YParameterLinkOwner
{
public:
    explicit YParamLock(YAudioPlugin* owner) noexcept : YParameterLinkOwner(owner) {}

    // Deletes every link and switches the lock off; the changed mark is cleared.
    void ClearLinks() override;

    bool IsEnabled() const noexcept { return enabled; }
    void SetEnabled(bool on) noexcept { enabled = on; }

    // Stores or loads "Enabled" (written only when on; absent is off) and the links; a load clears
    // the changed mark.
    void Store(YStoreContext& context);
    // Before a store or load of the plug-in: at the outermost level, when enabled, every link with
    // a valid target takes the target's normalised value (limited to its range). Counts the
    // nesting while the lock acts.
    void BeginLoad();
    // After it: at the outermost level of an acting lock, every assigned link with a valid target
    // puts its value back into the parameter.
    void EndLoad();
    // A preset keeps the links; they only look their parameters up again (under the list lock).
    void ResolveEntries();

protected:
    // Begin-load calls minus end-load calls while active.
    int32_t nesting = 0;
    // "Enabled".
    bool enabled = false;
    // The enabled switch as captured when the current load began.
    bool active = false;
};

} // namespace corvale
