/*
 * Keeps a list of owned parameter links and moves it to and from preset elements or other stored
 * state. Both directions go through StoreLinksWith, where a load deletes the old links, reads the
 * new ones and attaches them under one hold of the list lock. Clearing, re-resolving and target
 * checks take the same lock.
 */
#include "plugin/midi/YParameterLinkList.h"

#include "core/YErrorReporting.h"
#include "core/YScopedLock.h"
#include "io/YStoreContext.h"
#include "plugin/YAudioPlugin.h"

namespace corvale
{

YParameterLinkList::~YParameterLinkList()
{
    links.DeleteAll();
}

bool YParameterLinkList::SavePreset(YXMLNode& preset, int32_t index, void* ownerWindow, bool quiet, int32_t& number)
{
    if (!YPresetTarget::SavePreset(preset, index, ownerWindow, quiet, number))
        return false;
    YStoreContext context(YStoreContext::kStoring, &preset);
    StoreLinks(context);
    return true;
}

bool YParameterLinkList::LoadPreset(YXMLNode& preset)
{
    GuardedCall("LoadPreset", [&] {
        YScopedLock parameterHold(plugin != nullptr ? &plugin->GetParameterLock() : nullptr);
        // Emptied before StoreLinks runs, so the log shown below holds no replacements from an
        // earlier load.
        if (plugin != nullptr)
            plugin->GetSharedRecord().replacementLog.Clear();
        YStoreContext context(0, &preset);
        StoreLinks(context);
    });
    // The names the links no longer found are shown once the lock is let go.
    if (plugin != nullptr)
        GuardedCall("LoadPreset", [&] { plugin->LogParameterReplacement(true); });
    return true;
}

void YParameterLinkList::ClearLinks()
{
    YScopedLock hold(listLock);
    links.DeleteAll();
}

bool YParameterLinkList::AttachLinks()
{
    YScopedLock hold(listLock);
    for (YParameterLink* link : links)
        link->Bind(plugin, &listLock);
    return true;
}

template <typename StoreArray>
bool YParameterLinkList::StoreLinksWith(YStoreContext& context, StoreArray storeArray)
{
    if (context.IsStoring())
    {
        storeArray(context, links, "Parameter", false, plugin);
        return true;
    }
    YScopedLock hold(listLock);
    links.DeleteAll();
    storeArray(context, links, "Parameter", false, plugin);
    // AttachLinks takes the list lock again while this hold still has it, so the lock must stay
    // re-entrant; letting go first would let another thread's walk meet links that are not yet
    // bound.
    return AttachLinks();
}

bool YParameterLinkList::StoreLinks(YStoreContext& context)
{
    return StoreLinksWith(context, &StoreLinkArray);
}

bool YParameterLinkList::StoreLinksWithBackup(YStoreContext& context)
{
    return StoreLinksWith(context, &StoreLinkArrayWithBackup);
}

void YParameterLinkList::ResolveParameterReferences()
{
    YScopedLock hold(listLock);
    for (YParameterLink* link : links)
        link->ResolveTarget();
}

bool YParameterLinkList::IsLinkTarget(const YParameter* parameter) const
{
    YScopedLock hold(listLock);
    for (const YParameterLink* link : links)
    {
        if (link->Targets(parameter))
            return true;
    }
    return false;
}

// Leaves nesting and active as they are, so a clear in the middle of a load still lets EndLoad
// count back to 0.
void YParamLock::ClearLinks()
{
    YParameterLinkList::ClearLinks();
    enabled = false;
    changed = false;
}

} // namespace corvale
