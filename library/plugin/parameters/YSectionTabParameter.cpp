/*
 * Sets up a section's tab parameter and keeps its selected index in the XML node. A freshly set up
 * tab has the short name "~", which Store treats as no name, so nothing is written or read until a
 * real short name replaces it.
 */
#include "plugin/parameters/YSectionTabParameter.h"

#include "core/maps/YHashedName.h"
#include "io/xml/YXMLNode.h"

namespace corvale
{

void YSectionTabParameter::Setup(YParameterOwner* owner, const YString& caption)
{
    Initialize(owner, caption, YString::Literal("~"), YTinyString());
    Flags |= kNotListed;
    tabFlags = uint8_t((tabFlags & 0xC0) | 0x3A);
    tabSetting = 4;
    tabIndex = 0;
}

void YSectionTabParameter::Store(YStoreContext& context, bool sectionMode)
{
    if (!TakesPartInStore(context) || ShortName.IsEmpty() || YString(ShortName) == "~")
        return;
    YString key = GetStoreKey(context.IsStoring() || context.IsNewFormat(), sectionMode);
    key.Append("Tab");
    const YHashedName name(key);
    if (context.IsStoring())
    {
        // An index of 0 can be left out because a load without the attribute gives 0 anyway.
        if (sectionMode || tabIndex >= 1)
            context.node->SetAttribute(name, YVariant(int32_t(tabIndex)));
        return;
    }
    const YXMLAttribute* attribute = context.node->FindAttribute(name);
    tabIndex = attribute != nullptr ? attribute->GetValue().GetInt() : 0;
}

} // namespace corvale
