#pragma once

#include "core/YCriticalSection.h"
#include "plugin/YParameterLink.h"
#include "presets/YPresetTarget.h"

#include <cstdint>

namespace corvale
{

class YAudioPlugin;
class YParameter;
class YStoreContext;
class YXMLNode;

// A list of parameter links of one plug-in that can be saved and loaded as a preset of its own;
// the parameter lock is built on it. The list lock (re-entrant) guards the links while a load
// replaces them or a walk reads them; it is taken inside the plug-in's parameter lock, never
// before it. GUI or loading thread.
class YParameterLinkList : public YPresetTarget
{
public:
    explicit YParameterLinkList(YAudioPlugin* owner) noexcept : plugin(owner) {}
    ~YParameterLinkList() override;
    YParameterLinkList(const YParameterLinkList&) = delete;
    YParameterLinkList& operator=(const YParameterLinkList&) = delete;

    // Proposes and asks for a name like every preset target, then stores the links into the
    // preset element; false when the naming was refused.
    bool SavePreset(YXMLNode& preset, int32_t index, void* ownerWindow, bool quiet, int32_t& number) override;
    // Replaces the links by the preset's under the plug-in's parameter lock, resolving their
    // names (replacements go to the plug-in's replacement log, emptied first); after the lock
    // the log is shown where the plug-in allows it and emptied. Errors are swallowed (unexpected
    // ones logged); answers true.
    bool LoadPreset(YXMLNode& preset) override;

    // Deletes every link.
    virtual void ClearLinks();
    // Under the list lock, gives every link the list's plug-in and the list lock; answers true.
    virtual bool AttachLinks();

    // Stores the links as "Parameter" children of the context's element, or (under the list
    // lock, which raises "Could not acquire lock." when it cannot be had) replaces them by the
    // element's "Parameter" children and attaches them, answering AttachLinks' result. Storing
    // answers true.
    bool StoreLinks(YStoreContext& context);
    // The same with each link's "ValueBackup": the modulators' form.
    bool StoreLinksWithBackup(YStoreContext& context);

    // Under the list lock, every link looks its target up again by its stored name.
    void ResolveParameterReferences();
    // Whether an assigned link of the list targets the parameter (under the list lock).
    bool IsLinkTarget(const YParameter* parameter) const;

    YAudioPlugin* GetPlugin() const noexcept { return plugin; }
    // The links; walk or change them under the list lock.
    YParameterLinkArray& GetLinks() noexcept { return links; }
    const YParameterLinkArray& GetLinks() const noexcept { return links; }
    int32_t GetLinkCount() const noexcept { return links.Count(); }
    YCriticalSection& GetListLock() const noexcept { return listLock; }

    // Cleared by the parameter lock's ClearLinks and after the parameter lock is loaded.
    bool changed = false;

protected:
    YAudioPlugin* plugin = nullptr;
    YParameterLinkArray links;
    mutable YCriticalSection listLock;

private:
    template <typename StoreArray>
    bool StoreLinksWith(YStoreContext& context, StoreArray storeArray);
};

// The plug-in's parameter lock: while enabled, the parameters its links name keep their values
// through a load of the plug-in's state. Created by the plug-in's CreateFeatures when the product
// asks for it.
class YParamLock : public YParameterLinkList
{
public:
    explicit YParamLock(YAudioPlugin* owner) noexcept : YParameterLinkList(owner) {}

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
