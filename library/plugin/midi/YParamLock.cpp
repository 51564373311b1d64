// The parameter lock's part in a load of the plug-in's state: its stored element, the values it
// captures before a load and puts back after it, and the re-resolution a preset asks for.

#include "core/threads/YScopedLock.h"
#include "io/store/YStoreContext.h"
#include "io/xml/YXMLNode.h"
#include "plugin/YAudioPlugin.h"
#include "plugin/midi/YParamLock.h"
#include "plugin/parameters/YParameter.h"

namespace corvale
{
namespace
{

constexpr YHashedName kEnabledKey = YHashedName::Constant("Enabled");

} // namespace

void YParamLock::Store(YStoreContext& context)
{
    if (context.IsStoring())
    {
        if (enabled)
            context.node->SetAttribute(kEnabledKey, YVariant(int8_t(1)));
    }
    else
    {
        const YXMLAttribute* attribute = context.node->FindAttribute(kEnabledKey);
        enabled = attribute != nullptr && attribute->GetValue().GetBool();
    }
    StoreLinks(context);
    if (context.IsLoading())
        changed = false;
}

void YParamLock::BeginLoad()
{
    // Whether the lock acts is decided when the outermost load begins: a nested load that finds
    // the lock switched off meanwhile still counts, so the outermost end puts the values back
    // and the count returns to 0.
    if (nesting == 0)
    {
        active = enabled;
        if (!active)
            return;
        YScopedLock hold(linkLock);
        for (YParameterLink* link : links)
        {
            const YParameter* parameter = link->GetTarget();
            if (parameter == nullptr)
                continue;
            link->SetValue(parameter->GetNormalizedValue());
            link->valueSet = true;
        }
    }
    ++nesting;
}

void YParamLock::EndLoad()
{
    if (nesting == 0)
        return;
    if (nesting == 1 && active)
    {
        YScopedLock hold(linkLock);
        for (YParameterLink* link : links)
        {
            if (!link->assigned)
                continue;
            YParameter* parameter = link->GetTarget();
            const double value = link->GetValue();
            if (parameter != nullptr && parameter->SetNormalizedValue(value))
                parameter->ApplyNormalizedValue(value);
        }
    }
    --nesting;
}

void YParamLock::ResolveEntries()
{
    ResolveParameterReferences();
}

void YParamLock::ClearLinks()
{
    YParameterLinkOwner::ClearLinks();
    enabled = false;
    changed = false;
}

} // namespace corvale
