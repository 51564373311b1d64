// Merging a tree of presets and folders into a folder of an index: preset keys, the sound
// categories of folder names and the exchange mark.

#include "core/YException.h"
#include "core/maps/YHashedName.h"
#include "core/maps/YNameMap.h"
#include "presets/YPresetManager.h"

namespace corvale
{

namespace
{

constexpr YHashedName kMergeName = YHashedName::Constant("name");
constexpr YHashedName kMergeCompressed = YHashedName::Constant("compressed");
constexpr YHashedName kMergeInfo = YHashedName::Constant("info");
constexpr YHashedName kMergeExchangeIndex = YHashedName::Constant("ExchangeIndex");
constexpr YHashedName kMergeFolderName = YHashedName::Constant("Name");

// Keyword and category, tested in this order; the first keyword a folder name holds decides.
struct YPresetCategory
{
    const char* keyword;
    const char* category;
};
constexpr YPresetCategory kPresetCategories[] = {
    {"drum", "Drums"},     {"arp", "Arp"},       {"bass", "Bass"},        {"fx", "FX"},
    {"effect", "FX"},      {"pad", "Pad"},       {"lead", "Lead"},        {"key", "Keyboards"},
    {"organ", "Organ"},    {"bell", "Bells"},    {"perc", "Percussive"},  {"pluck", "Pluck"},
    {"syn", "Synth"},      {"brass", "Brass"},   {"gato", "Gator"},       {"seq", "Sequences"},
    {"dron", "Drones"},    {"string", "Strings"},
};

bool IsMergeElement(const YXMLNode& element, const char* name)
{
    return CompareNoCase(element.GetName().GetRef(), YTextRef(name)) == 0;
}

// Presets and folders of the destination as they were before the merge; the map refers to
// elements it does not own.
using YMergeMap = YNameMap<YXMLNode*, YKeepMapValues>;

void FillMergeMap(YMergeMap& map, YXMLNode& destination, const char* elementName, bool folders)
{
    int32_t count = 0;
    for (YXMLNode* child = destination.GetFirstSubItem(); child != nullptr; child = child->GetNext())
        count += IsMergeElement(*child, elementName) ? 1 : 0;
    // Sized once, so that every bucket stays short however many presets the folder holds.
    map.Reserve(count);
    for (YXMLNode* child = destination.GetFirstSubItem(); child != nullptr; child = child->GetNext())
    {
        if (!IsMergeElement(*child, elementName))
            continue;
        map.Insert(folders ? child->GetRequiredAttribute(kMergeFolderName).GetString()
                           : YPresetManager::GetPresetMergeKey(*child),
                   child);
    }
}

// A deep copy of the element appended to the parent.
YXMLNode* AppendCopy(YXMLNode& parent, const YXMLNode& element)
{
    YXMLNode* copy = YXMLNode::Create(element.GetName().GetRef());
    try
    {
        copy->CopyFrom(element);
    }
    catch (...)
    {
        copy->Delete();
        throw;
    }
    parent.AppendSubItem(copy);
    return copy;
}

} // namespace

YString YPresetManager::GetPresetCategory(const YString& folderName)
{
    for (const YPresetCategory& entry : kPresetCategories)
    {
        if (folderName.FindNoCase(YString(entry.keyword)) >= 0)
            return YString(entry.category);
    }
    return folderName;
}

YString YPresetManager::GetPresetContentKey(const YXMLNode& preset)
{
    if (preset.GetSubItemCount() > 0)
        throw YException(YString("Cannot merge presets without names."));
    const YXMLAttribute* compressed = preset.FindAttribute(kMergeCompressed);
    if (preset.HasValue() && compressed != nullptr && compressed->GetValue().GetInt() != 0)
        return preset.GetValue().GetString();
    YString key;
    for (const YXMLAttribute* attribute = preset.GetFirstAttribute(); attribute != nullptr;
         attribute = attribute->GetNext())
    {
        if (CompareNoCase(attribute->GetName().GetName().GetRef(), YTextRef("ExchangeIndex")) == 0)
            continue;
        key.Append(attribute->GetName().GetName().GetRef());
        key.Append(u'=');
        key.Append(attribute->GetValue().GetString().GetRef());
        key.Append(u';');
    }
    return key;
}

YString YPresetManager::GetPresetMergeKey(const YXMLNode& preset)
{
    if (const YXMLAttribute* name = preset.FindAttribute(kMergeName))
        return name->GetValue().GetString();
    return GetPresetContentKey(preset);
}

int32_t YPresetManager::MarkExchangeIndex(YXMLNode& folder, const YString& text)
{
    int32_t count = 0;
    for (YXMLNode* child = folder.GetFirstSubItem(); child != nullptr; child = child->GetNext())
    {
        if (IsMergeElement(*child, "preset"))
        {
            child->SetAttribute(kMergeExchangeIndex, YVariant(text));
            ++count;
        }
    }
    for (YXMLNode* child = folder.GetFirstSubItem(); child != nullptr; child = child->GetNext())
    {
        if (IsMergeElement(*child, "Directory"))
            count += MarkExchangeIndex(*child, text);
    }
    return count;
}

namespace
{

// The merge of MergePresetTree. With packedInfo, a packed source preset that replaces one also
// brings its "info" when it has one (a restore's merge); otherwise the destination's stays.
int32_t MergeTree(YXMLNode& destination, YXMLNode& source, int32_t exchangeIndex, int32_t mode, bool categories,
                  bool packedInfo)
{
    int32_t count = 0;
    YMergeMap presets;
    FillMergeMap(presets, destination, "preset", false);
    // Presets appended below come after the last one the destination had, which the loop never
    // reaches when source and destination differ.
    for (YXMLNode* preset = source.GetFirstSubItem(); preset != nullptr; preset = preset->GetNext())
    {
        if (!IsMergeElement(*preset, "preset"))
            continue;
        // The key is computed in every mode, so that a preset without one fails alike in each.
        const YString key = YPresetManager::GetPresetMergeKey(*preset);
        YXMLNode* existing = mode != YPresetManager::kMergeAdd ? presets.Find(key.GetRef()) : nullptr;
        if (existing != nullptr)
        {
            if (mode != YPresetManager::kMergeReplace)
                continue;
            if (preset->FindAttribute(kMergeCompressed) != nullptr)
            {
                // The packed settings change; the name and the marks stay the destination's,
                // and so does the information unless a restore brings the backed-up one.
                YVariant payload(preset->GetValue());
                existing->FreeSubItems();
                existing->SetAttribute(kMergeCompressed, YVariant(int8_t(1)));
                existing->SetValue(payload);
                const YXMLAttribute* info = packedInfo ? preset->FindAttribute(kMergeInfo) : nullptr;
                if (info != nullptr)
                    existing->SetAttribute(kMergeInfo, info->GetValue());
            }
            else
                existing->CopyFrom(*preset);
            if (exchangeIndex >= 0)
                existing->SetAttribute(kMergeExchangeIndex, YVariant(exchangeIndex));
            ++count;
            continue;
        }
        YXMLNode* added = AppendCopy(destination, *preset);
        if (exchangeIndex >= 0)
            added->SetAttribute(kMergeExchangeIndex, YVariant(exchangeIndex));
        ++count;
    }

    YMergeMap folders;
    FillMergeMap(folders, destination, "Directory", true);
    for (YXMLNode* folder = source.GetFirstSubItem(); folder != nullptr; folder = folder->GetNext())
    {
        if (!IsMergeElement(*folder, "Directory"))
            continue;
        YString name = folder->GetRequiredAttribute(kMergeFolderName).GetString();
        if (categories)
        {
            name = YPresetManager::GetPresetCategory(name);
            folder->SetAttribute(kMergeFolderName, YVariant(name));
        }
        if (YXMLNode* existing = folders.Find(name.GetRef()))
        {
            count += MergeTree(*existing, *folder, exchangeIndex, mode, categories, packedInfo);
            continue;
        }
        YXMLNode* copy = AppendCopy(destination, *folder);
        count += exchangeIndex < 0 ? copy->CountSubItemsRecursive(YTextRef("preset"))
                                   : YPresetManager::MarkExchangeIndex(*copy, YString::FromInteger(exchangeIndex));
    }
    return count;
}

} // namespace

int32_t YPresetManager::MergePresetTree(YXMLNode& destination, YXMLNode& source, int32_t exchangeIndex, int32_t mode,
                                        bool categories)
{
    return MergeTree(destination, source, exchangeIndex, mode, categories, false);
}

int32_t YPresetManager::MergeRestoredPresetTree(YXMLNode& index, YXMLNode& restored)
{
    return MergeTree(index, restored, 0, kMergeReplace, false, true);
}

int32_t YPresetManager::MergePresetTreeWhole(YXMLNode& destination, YXMLNode& source, int32_t exchangeIndex,
                                             int32_t mode, bool categories)
{
    YXMLNode scratch(destination.GetName().GetRef());
    scratch.CopySubItems(destination);
    const int32_t count = MergePresetTree(scratch, source, exchangeIndex, mode, categories);
    destination.FreeSubItems();
    while (YXMLNode* child = scratch.GetFirstSubItem())
        destination.AppendSubItem(child);
    return count;
}

} // namespace corvale
