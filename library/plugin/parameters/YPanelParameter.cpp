#include "plugin/parameters/YPanelParameter.h"

#include "io/store/YStoreContext.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLNode.h"

namespace corvale
{

void YPanelParameter::Setup(YParameterOwner* owner, const YString& name)
{
    Initialize(owner, name, YString("~"), YTinyString());
    Flags |= kNotListed;
    selectedTab = 0;
}

void YPanelParameter::Store(YStoreContext& context, bool sectionMode)
{
    if (!TakesPartInStore(context) || ShortName.IsEmpty() || YString(ShortName) == "~")
        return;
    const YHashedName key(GetStoreKey(context.IsStoring() || context.IsNewFormat(), sectionMode));
    if (context.IsStoring())
    {
        if (selectedTab != 0)
            context.node->SetAttribute(key, YVariant(int32_t(selectedTab)));
        return;
    }
    selectedTab = context.node->HasAttribute(key) ? context.node->GetFoundAttribute().GetInt() : 0;
}

} // namespace corvale
