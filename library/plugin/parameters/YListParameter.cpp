/*
 * Moves a list's option index between the embedded list property, normalized positions and stored
 * attributes. Setup gives the index its start value and its default; the property must have its
 * options and binding by then, since validation runs against them. SetNormalizedValue posts a
 * change only for a different index. Store runs in both directions, writing text or a number and
 * also reading an older layout.
 */
#include "plugin/parameters/YListParameter.h"

#include "core/maps/YHashedName.h"
#include "io/xml/YXMLNode.h"

namespace corvale
{

void YListParameter::Setup(YParameterOwner* owner, const YString& name, const YString& shortName,
                           const YTinyString& description, int32_t index)
{
    Initialize(owner, name, shortName, description);
    Flags |= kImmediate;
    property.Write(index);
    property.Validate();
    property.defaultIndex = index;
    // Keeps the top three bits of the flags and replaces the lower five by 0x15, so an earlier
    // 0xE2 becomes 0xF5.
    property.listFlags = uint8_t((property.listFlags & 0xE0) | 0x15);
}

bool YListParameter::SetNormalizedValue(double normalized)
{
    const int32_t index = property.IndexAt(normalized);
    if (index == property.Get())
        return false;
    property.Write(index);
    property.Validate();
    PostChangedLater();
    return true;
}

void YListParameter::Store(YStoreContext& context, bool sectionMode)
{
    if (!TakesPartInStore(context))
        return;
    const bool byText = (property.listFlags & YListProperty::kStoreByText) != 0;
    if (context.IsStoring())
    {
        property.Validate();
        const int32_t index = property.Get();
        // A default is left out, since loading starts from it.
        if (!sectionMode && index == property.defaultIndex)
            return;
        const YHashedName key(GetStoreKey(true, sectionMode));
        if (byText)
            context.node->SetAttribute(key, YVariant(property.GetOptionName(index)));
        else
            context.node->SetAttribute(key, YVariant(index));
        return;
    }
    const YString key = GetStoreKey(context.IsNewFormat(), sectionMode);
    const int32_t lastIndex = std::max(property.GetOptionCount() - 1, 0);
    int32_t index = property.defaultIndex;
    bool found = false;
    if (byText)
    {
        YString textKey = key;
        if (!context.IsNewFormat())
            textKey.Append("Enum");
        if (const YXMLAttribute* attribute = context.node->FindAttribute(YHashedName(textKey)))
        {
            // A name that is no longer an option gives -1, which validation takes to the first.
            index = FindOption(attribute->GetValue().GetString());
            found = true;
        }
    }
    // In the new format a text-stored list without its text attribute takes the default; only the
    // older format falls back to a number under the plain key, where 9 among 4 options becomes 3.
    if (!found && (!byText || !context.IsNewFormat()))
    {
        if (const YXMLAttribute* attribute = context.node->FindAttribute(YHashedName(key)))
            index = std::clamp(attribute->GetValue().GetInt(), 0, lastIndex);
    }
    property.holder.changed = true;
    if (index != property.Get())
        property.Write(index);
    property.Validate();
}

} // namespace corvale
