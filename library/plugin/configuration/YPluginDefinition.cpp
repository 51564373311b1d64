/*
 * Holds what a plug-in's descriptor root defines and the state built on it: preset IDs with their
 * multiparameters and modules, the oversampling range, and two value slots for A/B comparison.
 * ApplyDescriptorOptions sizes and zeroes both slots, so it has to run before ReadSlotValues,
 * which never enlarges them. StoreABState copies the plug-in's current values into the active slot
 * and ApplyABState sends them back, so a switch stores, changes activeSlot, then applies. The
 * preset lists run in parallel and share the index that AddPresetID returns.
 */
#include "plugin/configuration/YPluginDefinition.h"

#include "core/maps/YHashedName.h"
#include "io/store/YStoreContext.h"
#include "io/xml/YXMLAttribute.h"
#include "plugin/YAudioPlugin.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace corvale
{

YObjectSlots::~YObjectSlots()
{
    // Deletes from the highest slot down, emptying each slot before its object goes, so a
    // destructor that calls Get finds null there instead of a half-destroyed object.
    for (int32_t i = kSlotCount - 1; i >= 0; --i)
    {
        YSlotObject* object = objects[size_t(i)];
        objects[size_t(i)] = nullptr;
        delete object;
    }
}

// Takes ownership in every case: an object for an index out of range is deleted at once, so the
// caller must not use it afterwards.
void YObjectSlots::Set(int32_t index, YSlotObject* object) noexcept
{
    if (index < 0 || index >= kSlotCount)
    {
        delete object;
        return;
    }
    YSlotObject* previous = objects[size_t(index)];
    objects[size_t(index)] = object;
    // Setting the object a slot already holds must not delete it. Otherwise the old one goes only
    // after the slot shows the new one.
    if (previous != object)
        delete previous;
}

YObjectSlots::YSlotObject* YObjectSlots::Get(int32_t index) const noexcept
{
    return index >= 0 && index < kSlotCount ? objects[size_t(index)] : nullptr;
}

YPluginDefinition::YPluginDefinition()
{
    // The same 0 to 3 range that ApplyDescriptorOptions derives when "maxoversampling" is absent.
    oversamplingChoice.minimum = 0;
    oversamplingChoice.maximum = 3;
    oversamplingChoice.RangeChanged();
    AddPresetID(YString());
}

YPluginDefinition::~YPluginDefinition() = default;

// The only place that grows the preset lists. All of them gain one entry together, which is what
// keeps an ID's index valid in each list.
int32_t YPluginDefinition::AddPresetID(const YString& name)
{
    presetIDs.push_back(name);
    presetMultiParameters.emplace_back();
    presetModules.emplace_back();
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

// Loads one slot from raw doubles and returns how many were read, or -1 for a bad slot or no data.
// Trailing bytes short of a double are ignored, so 20 bytes give 2 values; entries beyond those
// read keep what they held.
int32_t YPluginDefinition::ReadSlotValues(int32_t slot, const void* bytes, int64_t byteCount,
                                          const std::vector<double>& fallback)
{
    if (slot < 0 || slot > 1 || bytes == nullptr || byteCount < 1)
        return -1;
    std::vector<double>& values = abSlots[slot];
    const int64_t whole = std::min<int64_t>(byteCount / int64_t(sizeof(double)), int64_t(values.size()));
    const auto* source = static_cast<const uint8_t*>(bytes);
    for (int64_t i = 0; i < whole; ++i)
    {
        double value = 0.0;
        // Copied bytewise because the source need not be aligned for a double.
        std::memcpy(&value, source + i * int64_t(sizeof(double)), sizeof(double));
        if (std::isfinite(value))
            values[size_t(i)] = std::clamp(value, 0.0, 1.0);
        else
            values[size_t(i)] = size_t(i) < fallback.size() ? fallback[size_t(i)] : 0.0;
    }
    return int32_t(whole);
}

void YPluginDefinition::ReadPresetIDs(const std::function<YAudioPlugin*(const YString& id)>& findModule)
{
    YXMLSubItemIterator items(root, YString::Literal("presetid"));
    while (items.Next())
    {
        YXMLNode* element = items.GetCurrent();
        const int32_t id = AddPresetID(element->GetRequiredAttribute(YHashedName("name")).GetString());
        YStringArray numbers;
        element->GetValue().GetString().Split(u',', numbers);
        for (YString& number : numbers)
        {
            number.TrimLeft();
            number.TrimRight();
            // Empty pieces are skipped, so "3,,5" gives two entries.
            if (number.IsEmpty())
                continue;
            // An optional "-", then digits up to the first other character (none read as 0).
            int32_t at = number.GetAt(0) == u'-' ? 1 : 0;
            int64_t parsed = 0;
            for (; at < number.GetLength() && number.GetAt(at) >= u'0' && number.GetAt(at) <= u'9'; ++at)
                parsed = std::min<int64_t>(parsed * 10 + (number.GetAt(at) - u'0'), INT32_MAX);
            if (number.GetAt(0) == u'-')
                parsed = -parsed;
            // The text counts from 1 and the list from 0: "5" is stored as 4, and "0" as -1. The
            // cap at INT32_MAX keeps even a long negative number within 32 bits after the
            // subtraction.
            presetMultiParameters[size_t(id)].push_back(int32_t(parsed - 1));
        }
        YStringArray modules;
        element->GetAttributeString(YHashedName("Modules"), YString()).Split(u',', modules);
        for (YString& module : modules)
        {
            module.TrimLeft();
            module.TrimRight();
            if (module.IsEmpty())
                continue;
            YPresetObject object;
            object.name = module;
            // The result is kept even when null; StorePresetObjects passes over such entries.
            object.processor = findModule(module);
            object.storedInPresets = true;
            presetModules[size_t(id)].push_back(object);
        }
    }
}

void YPluginDefinition::ApplyDescriptorOptions()
{
    // A negative count is raised to 0 before the conversion to size_t, which would turn it into a
    // huge size.
    const size_t count = size_t(std::max(GetPublicMultiCount(*this), 0));
    for (std::vector<double>& slot : abSlots)
        slot.assign(count, 0.0);
    int32_t largest = GetIntAttribute("maxoversampling", 8);
    int32_t halvings = 0;
    // Counts the halvings down to 1: 8 goes to 4, 2, 1 and gives a maximum of 3, while 1 or less
    // leaves only choice 0.
    while (largest >= 2)
    {
        largest /= 2;
        ++halvings;
    }
    oversamplingChoice.minimum = 0;
    oversamplingChoice.maximum = halvings;
    oversamplingChoice.RangeChanged();
    resizableEditor = GetIntAttribute("resizable", 1) != 0;
}

void YPluginDefinition::UpdateABButtons() noexcept
{
    aButton.Write(activeSlot == 0 ? 1 : 0);
    bButton.Write(activeSlot != 0 ? 1 : 0);
}

void YPluginDefinition::StoreABState(const YAudioPlugin& plugin)
{
    const int32_t count = std::min(GetPublicMultiCount(*this), plugin.GetMultiParameterCount());
    std::vector<double>& active = abSlots[activeSlot != 0 ? 1 : 0];
    if (int32_t(active.size()) < count)
        active.resize(size_t(std::max(count, 0)), 0.0);
    for (int32_t i = 0; i < count; ++i)
        active[size_t(i)] = plugin.GetMultiParameter(i)->GetCurrentValue();
    // The first store fills the other slot too, so the first switch finds the same settings there
    // instead of zeros.
    if (!abInitialized)
    {
        abSlots[activeSlot != 0 ? 0 : 1] = active;
        abInitialized = true;
    }
}

void YPluginDefinition::ApplyABState(YAudioPlugin& plugin) const
{
    const std::vector<double>& active = abSlots[activeSlot != 0 ? 1 : 0];
    // The slot's own size is a limit as well, since the plug-in may have more multiparameters than
    // the slot has values.
    const int32_t count = std::min({GetPublicMultiCount(*this), plugin.GetMultiParameterCount(), int32_t(active.size())});
    for (int32_t i = 0; i < count; ++i)
    {
        YMultiParameter& multiParameter = *plugin.GetMultiParameter(i);
        // A multiparameter kept out of stored settings keeps its value across switches.
        if (!multiParameter.storable)
            continue;
        const double value = active[size_t(i)];
        // StoreABState does not clamp what it stores, so the range is enforced here; a value that
        // is not finite becomes 0.
        multiParameter.SetLoadedValue(std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0);
        multiParameter.ResetTransition();
        multiParameter.PropagateValue(true, true);
    }
}

void YPluginDefinition::StorePresetObjects(YStoreContext& context, std::vector<YPresetObject>& objects)
{
    const bool presetDocument = context.IsPresetDocument();
    for (YPresetObject& object : objects)
    {
        if (object.processor == nullptr || object.name.IsEmpty())
            continue;
        // Objects not marked for presets are left out of preset documents only; any other document
        // still receives them.
        if (presetDocument && !object.storedInPresets)
            continue;
        YStoreContext childContext = context.ChildContext(context.node->GetOrAddSubItem(object.name.GetRef()));
        object.processor->StoreInto(childContext);
    }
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
