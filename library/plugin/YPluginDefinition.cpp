/*
 * Owns a definition's slot objects and its parallel preset lists, and reads options from the
 * attributes of its root element. The option functions at the end go through GetIntAttribute,
 * which falls back to the caller's default when FindAttribute finds nothing.
 */
#include "plugin/YPluginDefinition.h"

#include "core/YHashedName.h"
#include "io/YXMLAttribute.h"

namespace corvale
{

YObjectSlots::~YObjectSlots()
{
    for (int32_t i = kSlotCount - 1; i >= 0; --i)
    {
        // Emptied before the delete, so a destructor that looks into the slots finds null here and
        // the lower slots still filled.
        YSlotObject* object = objects[size_t(i)];
        objects[size_t(i)] = nullptr;
        delete object;
    }
}

// Takes ownership even when the index is out of range, where the object is deleted at once.
// Setting the object a slot already holds keeps it.
void YObjectSlots::Set(int32_t index, YSlotObject* object) noexcept
{
    if (index < 0 || index >= kSlotCount)
    {
        delete object;
        return;
    }
    YSlotObject* previous = objects[size_t(index)];
    objects[size_t(index)] = object;
    if (previous != object)
        delete previous;
}

YObjectSlots::YSlotObject* YObjectSlots::Get(int32_t index) const noexcept
{
    return index >= 0 && index < kSlotCount ? objects[size_t(index)] : nullptr;
}

YPluginDefinition::YPluginDefinition()
{
    oversamplingChoice.minimum = 0;
    oversamplingChoice.maximum = 3;
    oversamplingChoice.RangeChanged();
    AddPresetID(YString());
}

YPluginDefinition::~YPluginDefinition() = default;

// Each list grows by one entry, so the returned index fits them all. The constructor adds entry 0,
// and the next call returns 1.
int32_t YPluginDefinition::AddPresetID(const YString& name)
{
    presetIDs.push_back(name);
    presetMultiParameters.emplace_back();
    presetProcessors.emplace_back();
    for (int32_t slot = 0; slot < 2; ++slot)
    {
        presetFolders[slot].emplace_back();
        presetNames[slot].push_back(YString::Literal("INIT"));
    }
    return int32_t(presetIDs.size()) - 1;
}

const YVariant* YPluginDefinition::FindAttribute(const char* name) const
{
    const YXMLAttribute* attribute = root.FindAttribute(YHashedName(name));
    return attribute != nullptr ? &attribute->GetValue() : nullptr;
}

int32_t YPluginDefinition::GetIntAttribute(const char* name, int32_t absent) const
{
    const YVariant* value = FindAttribute(name);
    return value != nullptr ? value->GetInt() : absent;
}

int32_t GetPublicMultiCount(const YPluginDefinition& definition)
{
    return definition.GetIntAttribute("publicmulti", 0);
}

int32_t GetPresetFoldersOption(const YPluginDefinition& definition)
{
    return definition.GetIntAttribute("presetfolders", 1);
}

} // namespace corvale
