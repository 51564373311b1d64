// The modulators' link store: each modulator's links, with their value backups, and its list
// switch, written into the modulator's element by the plug-in's parameter-list pass.
#include "core/maps/YHashedName.h"
#include "io/store/YStoreContext.h"
#include "io/store/YStoreKeys.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLNode.h"
#include "plugin/YAudioPlugin.h"

namespace corvale
{

void YAudioPlugin::YLFOInterface::StoreLinks(YStoreContext& context)
{
    if (YParameterLinkOwner* list = GetLinkList())
        list->StoreLinksWithBackup(context);
}

void YAudioPlugin::YLFOInterface::StoreParameterList(YStoreContext& context)
{
    if (YToggleParameter* listSwitch = GetListSwitch())
    {
        if (context.IsStoring())
        {
            if (listSwitch->IsOn())
                context.node->SetAttribute(YHashedName("Enabled"), YVariant(int8_t(1)));
        }
        else
        {
            const YVariant* enabled = FindStoredValue(context.node, "Enabled");
            listSwitch->Write(enabled != nullptr && enabled->GetBool());
        }
    }
    StoreLinks(context);
}

} // namespace corvale
