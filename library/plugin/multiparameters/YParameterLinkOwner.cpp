/*
 * Saves, reloads, binds and queries a list of parameter links. Saving and loading share
 * StoreLinksWith, where the context's mode decides whether the links are written out or deleted
 * and rebuilt, and a rebuild ends in BindLinks. A preset load holds the plug-in's parameter lock
 * before the link lock is taken inside it.
 */
#include "plugin/multiparameters/YParameterLinkOwner.h"

#include "core/YErrorReporting.h"
#include "core/threads/YScopedLock.h"
#include "io/store/YStoreContext.h"
#include "plugin/YAudioPlugin.h"

namespace corvale
{

YParameterLinkOwner::~YParameterLinkOwner()
{
    links.DeleteAll();
}

bool YParameterLinkOwner::SavePreset(YXMLNode& preset, int32_t index, void* ownerWindow, bool quiet, const YString& name)
{
    if (!YPresetTarget::SavePreset(preset, index, ownerWindow, quiet, name))
        return false;
    YStoreContext context(YStoreContext::kStoring, &preset);
    StoreLinks(context);
    return true;
}

bool YParameterLinkOwner::LoadPreset(YXMLNode& preset)
{
    const bool loaded = GuardedCall("LoadPreset", false, [&] {
        YScopedLock parameterHold(plugin != nullptr ? &plugin->GetParameterLock() : nullptr);
        if (plugin != nullptr)
            plugin->GetSharedRecord().replacementLog.Clear();
        // Without kStoring the context loads, so the StoreLinks call replaces the list.
        YStoreContext context(0, &preset);
        StoreLinks(context);
        return true;
    });
    // The names the links no longer found are shown once the lock is let go.
    if (plugin != nullptr)
        GuardedCall("LoadPreset", [&] { plugin->LogParameterReplacement(true); });
    return loaded;
}

void YParameterLinkOwner::ClearLinks()
{
    YScopedLock hold(linkLock);
    links.DeleteAll();
}

bool YParameterLinkOwner::BindLinks()
{
    // A load comes here from StoreLinksWith already holding this lock, so it must stay re-entrant.
    YScopedLock hold(linkLock);
    for (YParameterLink* link : links)
        link->Bind(plugin, &linkLock);
    return true;
}

bool YParameterLinkOwner::StoreLinks(YStoreContext& context)
{
    return StoreLinksWith(context, &StoreLinkArray);
}

bool YParameterLinkOwner::StoreLinksWithBackup(YStoreContext& context)
{
    return StoreLinksWith(context, &StoreLinkArrayWithBackup);
}

void YParameterLinkOwner::ResolveParameterReferences()
{
    YScopedLock hold(linkLock);
    // The answer is ignored: a link whose name finds nothing stays listed with index -1, or 0 for
    // an empty name.
    for (YParameterLink* link : links)
        link->ResolveTarget();
}

bool YParameterLinkOwner::IsLinkTarget(const YParameter* parameter) const
{
    YScopedLock hold(linkLock);
    for (const YParameterLink* link : links)
    {
        if (link->Targets(parameter))
            return true;
    }
    return false;
}

} // namespace corvale
