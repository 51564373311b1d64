#pragma once

#include "core/threads/YCriticalSection.h"
#include "core/threads/YScopedLock.h"
#include "io/store/YStoreContext.h"
#include "module/YEvent.h"
#include "plugin/multiparameters/ExposedLinkSettingParameter.h"
#include "plugin/multiparameters/YParameterLink.h"
#include "plugin/parameters/YAttachmentSlots.h"
#include "presets/YPresetTarget.h"

#include <cstdint>
#include <memory>

namespace corvale
{

class YAudioPlugin;
class YParameter;
class YParameterLinkOwner;
class YStoreContext;
class YXMLNode;

// The payload of a link owner's event.
struct YLinkOwnerEventPayload
{
    YEventQueue* queue = nullptr;
    YParameterLinkOwner* owner = nullptr;
    intptr_t value = 0;
};

// The part shared by everything that drives parameters of its plug-in through a list of links
// (multiparameters, modulators, the parameter lock): the owner plug-in, the owned links, the link
// lock, the switch of the exposed link settings and an auxiliary object. The list can be saved
// and loaded as a preset of its own. The link lock (re-entrant) guards the links and their
// settings while a load replaces them, a walk reads them or a propagation maps through them; it is
// taken inside the plug-in's parameter lock, never before it. GUI or loading thread unless an
// operation says otherwise.
class YParameterLinkOwner : public YPresetTarget
{
public:
    explicit YParameterLinkOwner(YAudioPlugin* owner) noexcept : plugin(owner) {}
    ~YParameterLinkOwner() override;
    YParameterLinkOwner(const YParameterLinkOwner&) = delete;
    YParameterLinkOwner& operator=(const YParameterLinkOwner&) = delete;

    // Proposes and asks for a name like every preset target, then stores the links into the
    // preset element; false when the naming was refused.
    bool SavePreset(YXMLNode& preset, int32_t index, void* ownerWindow, bool quiet, const YString& name) override;
    // Replaces the links by the preset's under the plug-in's parameter lock, resolving their
    // names (replacements go to the plug-in's replacement log, emptied first); after the lock
    // the log is shown where the plug-in allows it and emptied. Errors are swallowed (unexpected
    // ones logged); answers whether the links were loaded (false after an error, with the links
    // the load had rebuilt by then).
    bool LoadPreset(YXMLNode& preset) override;

    // Brings the exposed link settings in line with the switches: the block of 24 exists while
    // "ParameterRangesEnabled" or the configuration's "ACM" is on. Answers whether it created or
    // deleted the block; a new block asks to be registered.
    virtual bool UpdateExposedParameters();
    // Whether UpdateExposedParameters would neither create nor delete the block.
    bool ExposedParametersAreCurrent() const noexcept
    {
        return (parameterRangesEnabled || ExposesAllLinkSettings()) == (exposedSettings != nullptr);
    }
    // When the block exists and asks for it, enters its 24 parameters in the table of the
    // top-level plug-in; a registration that fails asks again.
    virtual void RegisterExposedParameters(YAudioPlugin& topLevel);
    // The exposed link settings, or null.
    ExposedLinkSettingBlock* GetExposedSettings() const noexcept { return exposedSettings.get(); }
    // Whether the configuration's "ACM" makes every link owner expose its link settings.
    static bool ExposesAllLinkSettings() noexcept;
    // Deletes every link.
    virtual void ClearLinks();
    // Under the link lock, gives every link the owner's plug-in and the link lock; answers true.
    virtual bool BindLinks();

    // Stores the links as "Parameter" children of the context's element, or (under the list
    // lock, which raises "Could not acquire lock." when it cannot be had) replaces them by the
    // element's "Parameter" children and attaches them, answering BindLinks' result. Storing
    // answers true. Owners whose links keep more (the multiparameters' bank values) extend it.
    virtual bool StoreLinks(YStoreContext& context);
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
    YCriticalSection& GetLinkLock() const noexcept { return linkLock; }

    // Cleared by the parameter lock's ClearLinks and after the parameter lock is loaded.
    bool changed = false;
    // "ParameterRangesEnabled": the owner exposes the Value, MaxValue and Range settings of its
    // first links as parameters of their own (UpdateExposedParameters). Off when the owner is
    // made; a multiparameter's stored form switches it.
    bool parameterRangesEnabled = false;
    // The owner part's event.
    YEvent<YLinkOwnerEventPayload> event;
    // An object that lives and dies with the owner; none by default.
    std::unique_ptr<YAttachedObject> auxiliary;

protected:
    YAudioPlugin* plugin = nullptr;
    YParameterLinkArray links;
    // The exposed link settings and whether they still wait for their registration.
    std::unique_ptr<ExposedLinkSettingBlock> exposedSettings;
    bool exposedRegistrationRequested = false;
    mutable YCriticalSection linkLock;

    // The store of the links through a list routine (context, links, element name, clear first,
    // plug-in): storing writes them; loading replaces them under the link lock and binds them.
    template <typename StoreArray>
    bool StoreLinksWith(YStoreContext& context, StoreArray storeArray);
};

template <typename StoreArray>
bool YParameterLinkOwner::StoreLinksWith(YStoreContext& context, StoreArray storeArray)
{
    if (context.IsStoring())
    {
        storeArray(context, links, "Parameter", false, plugin);
        return true;
    }
    YScopedLock hold(linkLock);
    links.DeleteAll();
    storeArray(context, links, "Parameter", false, plugin);
    return BindLinks();
}

} // namespace corvale
