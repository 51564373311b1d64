// The product-level presets of a plug-in definition: preset IDs, their folders of ".preset" files,
// saving, loading and stepping, and the A/B slots' switch and copy.

#include "core/YErrorReporting.h"
#include "core/YException.h"
#include "core/YScopeExit.h"
#include "core/strings/YFormatter.h"
#include "core/maps/YHashedName.h"
#include "core/threads/YScopedLock.h"
#include "io/files/YFile.h"
#include "io/files/YFileMask.h"
#include "io/files/YPath.h"
#include "io/store/YStoreContext.h"
#include "io/xml/YXMLAttribute.h"
#include "module/YDataFolders.h"
#include "plugin/YAudioPlugin.h"
#include "plugin/YAudioPluginInterface.h"
#include "plugin/configuration/YPluginDefinition.h"
#include "platform/TextConversion.h"

#include <algorithm>
#include <string>
#include <vector>

namespace corvale
{

namespace
{

constexpr const char* kDefaultCompany = "Quenfold";
constexpr YHashedName kPresetRecordName = YHashedName::Constant("name");

bool IsControlCharacter(char16_t unit) noexcept { return unit < 32 || unit == 127; }

YString OneCharacter(char16_t unit)
{
    YString text;
    text.Append(unit);
    return text;
}

// What keeps a text from being one part of a preset path (a name, or one folder level), found
// left to right: the first control character, drive mark (":") or separator, or the whole text
// being "." or "..". An empty text has no fault here.
struct PathPartFault
{
    enum Kind
    {
        kNone,
        kControlCharacter,
        kCharacter,
        kDots,
    };
    Kind kind = kNone;
    char16_t character = 0;
};

PathPartFault FindPathPartFault(const YString& part, bool separatorsAllowed)
{
    for (int32_t i = 0; i < part.GetLength(); ++i)
    {
        const char16_t unit = part.GetAt(i);
        if (IsControlCharacter(unit))
            return {PathPartFault::kControlCharacter, unit};
        if (unit == u':' || (!separatorsAllowed && (unit == u'/' || unit == u'\\')))
            return {PathPartFault::kCharacter, unit};
    }
    if (!separatorsAllowed && (part == "." || part == ".."))
        return {PathPartFault::kDots, 0};
    return {};
}

// Blanks of every kind (the Unicode white space), the zero-width and direction marks and the
// other characters that draw nothing (Unicode's default-ignorable code points, the Hangul
// fillers, the Braille blank) and control characters: a text of only these shows as nothing.
bool IsInvisible(char16_t unit) noexcept
{
    if (unit <= 0x20 || (unit >= 0x7F && unit <= 0xA0))
        return true;
    switch (unit)
    {
    case 0x00AD: case 0x034F: case 0x061C: case 0x115F: case 0x1160: case 0x1680: case 0x17B4: case 0x17B5:
    case 0x2800: case 0x3000: case 0x3164: case 0xFEFF: case 0xFFA0:
        return true;
    default:
        break;
    }
    return (unit >= 0x180B && unit <= 0x180F) || (unit >= 0x2000 && unit <= 0x200F) ||
           (unit >= 0x2028 && unit <= 0x202F) || (unit >= 0x205F && unit <= 0x206F) ||
           (unit >= 0xFE00 && unit <= 0xFE0F) || (unit >= 0xFFF0 && unit <= 0xFFF8);
}

// Whether the text shows anything: a character that is not invisible. A pair of surrogates counts
// as visible unless it is a tag or a variation selector of the planes above (U+E0000 to U+E0FFF,
// lead surrogates DB40 to DB43).
bool HasVisibleCharacter(const YString& text) noexcept
{
    for (int32_t i = 0; i < text.GetLength(); ++i)
    {
        const char16_t unit = text.GetAt(i);
        if (unit >= 0xDB40 && unit <= 0xDB43)
        {
            ++i; // its trail surrogate
            continue;
        }
        if (!IsInvisible(unit))
            return true;
    }
    return false;
}

// What a name dialog names: the subject of its refusals, what the file's name adds to it and
// whether "/" and "\" may separate folder levels.
struct NameRule
{
    const char* subject;
    const char* extension;
    bool levels;
};

NameRule RuleOf(YNamedEntry entry) noexcept
{
    switch (entry)
    {
    case YNamedEntry::kPreset:
        return {"A preset name", ".preset", false};
    case YNamedEntry::kPresetFolder:
        return {"A preset folder name", "", false};
    case YNamedEntry::kFolder:
        return {"A folder name", "", false};
    case YNamedEntry::kFolderPath:
        break;
    }
    return {"A folder name", "", true};
}

// The refusal of one name (one level of a folder path): empty, one of the dots names, the
// character it may not hold, or more bytes than the folder's file system takes for a name.
YString RefusePart(const NameRule& rule, const YString& name, int64_t limit)
{
    const YString subject(rule.subject);
    if (!HasVisibleCharacter(name))
        return YFormatter("{0} may not be empty.").AddString(subject).GetResult();
    const PathPartFault fault = FindPathPartFault(name, false);
    switch (fault.kind)
    {
    case PathPartFault::kControlCharacter:
        return YFormatter("{0} may not hold control characters.").AddString(subject).GetResult();
    case PathPartFault::kCharacter:
        return YFormatter("{0} may not hold \"{1}\".")
            .AddString(subject)
            .AddString(OneCharacter(fault.character))
            .GetResult();
    case PathPartFault::kDots:
        return YFormatter("{0} may not be \"{1}\".").AddString(subject).AddString(name).GetResult();
    case PathPartFault::kNone:
        break;
    }
    // The file system counts the bytes of the name as the system writes it (UTF-8), the
    // extension included.
    const int64_t extension = int64_t(std::char_traits<char>::length(rule.extension));
    const int64_t bytes = int64_t(platform::Utf16ToUtf8(name.ToU16String()).size());
    if (bytes + extension > limit)
        return YFormatter("{0} may take at most {1} bytes here (this one takes {2}).")
            .AddString(subject)
            .AddString(YString::FromInteger(std::max<int64_t>(limit - extension, 0)))
            .AddString(YString::FromInteger(bytes))
            .GetResult();
    return YString();
}

// The refusal of a folder below an ID folder, or the empty text when it stays below it.
YString RefuseFolder(const YString& folder)
{
    if (folder.IsEmpty())
        return YString();
    if (folder.GetAt(0) == u'/' || folder.GetAt(0) == u'\\')
        return YFormatter("A preset folder may not start with \"{0}\".")
            .AddString(OneCharacter(folder.GetAt(0)))
            .GetResult();
    const PathPartFault fault = FindPathPartFault(folder, true);
    if (fault.kind == PathPartFault::kControlCharacter)
        return YString::Literal("A preset folder may not hold control characters.");
    if (fault.kind == PathPartFault::kCharacter)
        return YFormatter("A preset folder may not hold \"{0}\".")
            .AddString(OneCharacter(fault.character))
            .GetResult();
    YString normalized(folder);
    normalized.ReplaceChar(u'\\', u'/');
    YStringArray parts;
    normalized.Split(u'/', parts);
    for (const YString& part : parts)
    {
        if (part == "..")
            return YString::Literal("A preset folder may not hold a \"..\" part.");
    }
    return YString();
}

// The element name of a named ID's record: the ID's ASCII letters and digits.
YString PresetRecordKey(const YString& id)
{
    YString key(id);
    key.KeepAlphanumeric();
    return key;
}

void CheckPresetIDIndex(const YPluginDefinition& definition, int32_t index, int32_t slot)
{
    if (size_t(index) >= definition.presetNames[slot].size() || size_t(index) >= definition.presetFolders[slot].size())
        throw YException(YString::Literal("Internal preset system failure."));
}

} // namespace

bool IsSafePresetFolder(const YString& folder) { return RefuseFolder(folder).IsEmpty(); }

bool IsSafePresetName(const YString& name)
{
    return !name.IsEmpty() && FindPathPartFault(name, false).kind == PathPartFault::kNone;
}

YString TrimGivenName(const YString& name)
{
    // A character that draws nothing at either end; a pair of surrogates at the end is one
    // character, invisible when it is a tag or a variation selector of the planes above.
    const auto invisibleAt = [&name](int32_t i) { return IsInvisible(name.GetAt(i)); };
    int32_t start = 0;
    int32_t end = name.GetLength();
    for (;;)
    {
        if (start < end && invisibleAt(start))
            ++start;
        else if (start + 1 < end && name.GetAt(start) >= 0xDB40 && name.GetAt(start) <= 0xDB43)
            start += 2;
        else
            break;
    }
    for (;;)
    {
        if (end > start && invisibleAt(end - 1))
            --end;
        else if (end - 1 > start && name.GetAt(end - 2) >= 0xDB40 && name.GetAt(end - 2) <= 0xDB43)
            end -= 2;
        else
            break;
    }
    return start == 0 && end == name.GetLength() ? name : name.Mid(start, end - start);
}

YString GetNameRefusal(YNamedEntry entry, const YString& name, const YString& folder)
{
    const NameRule rule = RuleOf(entry);
    const YString trimmed = TrimGivenName(name);
    const int64_t limit = YFile::GetNameLimit(folder);
    if (!rule.levels)
        return RefusePart(rule, trimmed, limit);
    if (!HasVisibleCharacter(trimmed))
        return RefusePart(rule, trimmed, limit);
    if (trimmed.GetAt(0) == u'/' || trimmed.GetAt(0) == u'\\')
        return YFormatter("{0} may not start with \"{1}\".")
            .AddString(YString(rule.subject))
            .AddString(OneCharacter(trimmed.GetAt(0)))
            .GetResult();
    // Level by level; empty levels ("a//b", a trailing "/") make no folder of their own.
    YString normalized(trimmed);
    normalized.ReplaceChar(u'\\', u'/');
    YStringArray parts;
    normalized.Split(u'/', parts);
    for (const YString& part : parts)
    {
        if (part.IsEmpty())
            continue;
        if (YString refusal = RefusePart(rule, part, limit); !refusal.IsEmpty())
            return refusal;
    }
    return YString();
}

YString GetPresetNameRefusal(const YString& name, const YString& folder)
{
    return GetNameRefusal(YNamedEntry::kPreset, name, folder);
}

YString GetPresetFolderNameRefusal(const YString& name, const YString& folder)
{
    return GetNameRefusal(YNamedEntry::kPresetFolder, name, folder);
}

void SanitizePresetRecord(YString& folder, YString& name)
{
    if (!IsSafePresetFolder(folder) || (!name.IsEmpty() && !IsSafePresetName(name)))
    {
        folder.Clear();
        name = YString::Literal("INIT");
    }
    else if (name.IsEmpty())
    {
        name = YString::Literal("INIT");
    }
}

int32_t ComparePresetPaths(const YString& first, const YString& second)
{
    const auto hasSeparator = [](const YString& path) {
        for (int32_t i = 0; i < path.GetLength(); ++i)
        {
            if (path.GetAt(i) == u'/')
                return true;
        }
        return false;
    };
    const bool firstNested = hasSeparator(first);
    const bool secondNested = hasSeparator(second);
    if (firstNested != secondNested)
        return firstNested ? 1 : -1;
    // Part by part, so that a number after a "/" counts as a number too (Bass/2 before Bass/10).
    YStringArray firstParts;
    YStringArray secondParts;
    first.Split(u'/', firstParts);
    second.Split(u'/', secondParts);
    for (int32_t i = 0; i < firstParts.Count() && i < secondParts.Count(); ++i)
    {
        const int32_t order = CompareNatural(firstParts[i], secondParts[i]);
        if (order != 0)
            return order;
    }
    return firstParts.Count() - secondParts.Count();
}

int32_t YPluginDefinition::FindPresetID(const YString& id) const
{
    for (size_t i = 0; i < presetIDs.size(); ++i)
    {
        if (CompareNoCase(presetIDs[i].GetRef(), id.GetRef()) == 0)
            return int32_t(i);
    }
    throw YException(YString::Literal("Unknown preset ID."));
}

YString& YPluginDefinition::GetCurrentPresetName(const YString& id)
{
    const int32_t index = FindPresetID(id);
    const int32_t slot = activeSlot != 0 ? 1 : 0;
    CheckPresetIDIndex(*this, index, slot);
    return presetNames[slot][size_t(index)];
}

YString& YPluginDefinition::GetCurrentPresetFolder(const YString& id)
{
    const int32_t index = FindPresetID(id);
    const int32_t slot = activeSlot != 0 ? 1 : 0;
    CheckPresetIDIndex(*this, index, slot);
    return presetFolders[slot][size_t(index)];
}

YString YPluginDefinition::GetPresetFolder(const YAudioPlugin& plugin, const YString& id, bool shared) const
{
    // The documents folder shared by all users is the user's own here; the kinds stay apart so
    // that a system with a shared one gets its presets copied over.
    YString path = GetSystemFolderPath(shared ? kFolderCommonDocuments : kFolderDocuments);
    YString company = root.GetAttributeString(YHashedName("company"), YString::Literal(kDefaultCompany));
    YString kept;
    for (int32_t i = 0; i < company.GetLength(); ++i)
    {
        if (company.GetAt(i) > u' ')
            kept.Append(company.GetAt(i));
    }
    const YString product = root.GetAttributeString(YHashedName("name"), plugin.GetTypeName());
    for (const YString* part : {static_cast<const YString*>(&kept), &product})
    {
        if (!part->IsEmpty())
            path = CombinePath(path, *part);
    }
    if (!id.IsEmpty())
    {
        YString named = YString::Literal("@");
        named.Append(id.GetRef());
        path = CombinePath(path, named);
    }
    if (!shared && !YFile::DirectoryExists(path))
    {
        try
        {
            const YString sharedPath = GetPresetFolder(plugin, id, true);
            if (CompareNoCase(sharedPath.GetRef(), path.GetRef()) != 0)
            {
                YFile::CreatePath(path);
                YFile::CreatePath(sharedPath);
                YFile::CopyTree(sharedPath, path);
            }
        }
        catch (const YException& exception)
        {
            ShowWarningMessage(exception.GetMessage());
        }
    }
    YFile::CreatePath(path);
    return path;
}

YString YPluginDefinition::GetPresetFilePath(const YAudioPlugin& plugin, const YString& folder, const YString& name,
                                             const YString& id) const
{
    // A name of blanks only (a file of an older version) still names its file here: only new
    // names need a visible character (SavePresetFile).
    YString refusal = RefuseFolder(folder);
    if (refusal.IsEmpty() && !IsSafePresetName(name))
        refusal = GetPresetNameRefusal(name);
    if (!refusal.IsEmpty())
        throw YException(refusal);
    YString file(name);
    file.Append(".preset");
    const YString base = GetPresetFolder(plugin, id, false);
    return CombinePath(folder.IsEmpty() ? base : CombinePath(base, folder), file);
}

void YPluginDefinition::StorePresetNode(YAudioPlugin& plugin, YXMLNode& node, const YString& id)
{
    const int32_t index = FindPresetID(id);
    YStoreContext context(YStoreContext::kStoring, &node);
    const int32_t multiCount = plugin.GetMultiParameterCount();
    if (index > 0)
    {
        for (const int32_t number : presetMultiParameters[size_t(index)])
        {
            if (number >= 0 && number < multiCount)
                plugin.GetMultiParameter(number)->StoreToPreset(node, true);
        }
        StorePresetObjects(context, presetModules[size_t(index)]);
        return;
    }
    const int32_t publicCount = std::min(GetPublicMultiCount(*this), multiCount);
    for (int32_t i = 0; i < publicCount; ++i)
        plugin.GetMultiParameter(i)->StoreToPreset(node, true);
    StorePresetObjects(context, presetObjects);
    YXMLNode* records = node.GetOrAddSubItem(YTextRef("Presets"));
    if (presetIDs.size() < 2)
        return;
    const int32_t slot = activeSlot != 0 ? 1 : 0;
    for (size_t i = 1; i < presetIDs.size(); ++i)
    {
        CheckPresetIDIndex(*this, int32_t(i), slot);
        YXMLNode* record = records->GetOrAddSubItem(PresetRecordKey(presetIDs[i]).GetRef());
        record->SetValue(YVariant(presetFolders[slot][i]));
        record->SetAttribute(kPresetRecordName, YVariant(presetNames[slot][i]));
    }
}

void YPluginDefinition::LoadPresetNode(YAudioPlugin& plugin, YXMLNode& node, const YString& id)
{
    const int32_t index = FindPresetID(id);
    // A host change still waiting for the next block is older than the load: it takes its place
    // first (in the undo step, and where the preset leaves a value as it is), and the loaded
    // values replace it.
    plugin.ApplyKeptHostChanges();
    plugin.UndoStoreSettings(true);
    {
        // The loaded values are written under the locks of every other writer of the parameters
        // (a host thread's change, the block's), in their order: a host change that comes during
        // the load is kept for the next block. One kept since the first look is older than the
        // load and applied before it.
        YScopedLock tableHold(plugin.GetLeadingTableLock());
        YScopedLock processingHold(plugin.GetProcessingLock());
        YScopedLock parameterHold(plugin.GetParameterLock());
        plugin.ApplyKeptHostChanges();
        const bool reset = GetIntAttribute("resetonpreset", 0) != 0;
        YStoreContext context(0, &node);
        std::vector<double>& values = abSlots[activeSlot != 0 ? 1 : 0];
        const int32_t multiCount = plugin.GetMultiParameterCount();
        const auto load = [&](int32_t number) {
            if (number < 0 || number >= multiCount)
                return;
            YMultiParameter& multiParameter = *plugin.GetMultiParameter(number);
            // The slot takes the loaded value only where it has room for it.
            multiParameter.LoadFromPreset(node, size_t(number) < values.size() ? values.data() : nullptr, true);
        };
        if (index > 0)
        {
            StorePresetObjects(context, presetModules[size_t(index)]);
            for (const int32_t number : presetMultiParameters[size_t(index)])
                load(number);
        }
        else
        {
            StorePresetObjects(context, presetObjects);
            const int32_t publicCount = std::min(GetPublicMultiCount(*this), multiCount);
            for (int32_t i = 0; i < publicCount; ++i)
                load(i);
        }
        if (reset)
            plugin.UpdateLatency(true, false);
    }
    plugin.SendAllAutomation();
    if (plugin.GetParent() == nullptr && plugin.GetInterface() != nullptr)
        plugin.GetInterface()->NotifyPresetChanged();
}

void YPluginDefinition::SavePresetFile(YAudioPlugin& plugin, const YString& folder, const YString& name,
                                       const YString& id)
{
    // Blanks at either end are no part of the name; its characters are checked before any folder
    // is made, its length against the file system of the folder it goes into.
    const YString trimmed = TrimGivenName(name);
    if (const YString refusal = GetPresetNameRefusal(trimmed); !refusal.IsEmpty())
        throw YException(refusal);
    const YString path = GetPresetFilePath(plugin, folder, trimmed, id);
    if (const YString refusal = GetPresetNameRefusal(trimmed, GetParentPath(path)); !refusal.IsEmpty())
        throw YException(refusal);
    YXMLNode document(YTextRef("preset"));
    document.DocumentFlags |= YStoreContext::kPresetMark;
    StorePresetNode(plugin, document, id);
    if (!folder.IsEmpty())
        YFile::CreatePath(GetParentPath(path));
    try
    {
        YXMLNode::SaveToFileDirect(document, path, false);
    }
    catch (const YException&)
    {
        // XML text cannot name an element after a module id with a blank ("Ratio 1"): the file
        // then holds the binary form, which every reader of presets takes as well.
        YXMLNode::SaveToFile(document, path, false);
    }
    GetCurrentPresetFolder(id) = folder;
    GetCurrentPresetName(id) = trimmed;
}

void YPluginDefinition::LoadPresetFile(YAudioPlugin& plugin, const YString& id)
{
    const YString path = GetPresetFilePath(plugin, GetCurrentPresetFolder(id), GetCurrentPresetName(id), id);
    YXMLNode document;
    YXMLNode::LoadFromFile(document, path);
    document.DocumentFlags |= YStoreContext::kPresetMark;
    LoadPresetNode(plugin, document, id);
    if (FindPresetID(id) != 0)
        return;
    YXMLNode* records = document.GetOrAddSubItem(YTextRef("Presets"));
    const int32_t slot = activeSlot != 0 ? 1 : 0;
    for (size_t i = 1; i < presetIDs.size(); ++i)
    {
        CheckPresetIDIndex(*this, int32_t(i), slot);
        const YXMLNode* record = records->GetOrAddSubItem(PresetRecordKey(presetIDs[i]).GetRef());
        YString folder = record->GetValue().GetString();
        YString name = record->GetAttributeString(kPresetRecordName, YString());
        SanitizePresetRecord(folder, name);
        presetFolders[slot][i] = folder;
        presetNames[slot][i] = name;
    }
}

void YPluginDefinition::LoadNeighbourPreset(YAudioPlugin& plugin, int32_t step, const YString& id)
{
    const YString folder = GetPresetFolder(plugin, id, false);
    YFileMask presetFiles;
    presetFiles.AddFilter(YString::Literal("Presets"), YString::Literal("preset"));
    YStringArray files;
    YFile::GetFileList(false, true, folder, folder, true, files, &presetFiles);
    std::vector<YString> list;
    const bool wholePlugin = FindPresetID(id) == 0;
    for (YString& file : files)
    {
        file.ReplaceChar(u'\\', u'/');
        if (wholePlugin && file.FindNoCase(YString::Literal("@")) >= 0)
            continue;
        list.push_back(file);
    }
    std::stable_sort(list.begin(), list.end(),
                     [](const YString& first, const YString& second) { return ComparePresetPaths(first, second) < 0; });
    if (list.empty())
        return;

    YString current = GetCurrentPresetFolder(id);
    if (!current.IsEmpty())
        current.Append(u'/');
    current.Append(GetCurrentPresetName(id).GetRef());
    current.Append(".preset");
    const int64_t count = int64_t(list.size());
    int64_t position = 0;
    for (int64_t i = 0; i < count; ++i)
    {
        if (CompareNoCase(list[size_t(i)].GetRef(), current.GetRef()) == 0)
        {
            position = ((i + step) % count + count) % count;
            break;
        }
    }
    const YString& chosen = list[size_t(position)];
    const int32_t slash = chosen.ReverseFindNoCase(YString::Literal("/"));
    const YString fileName = slash >= 0 ? chosen.Mid(slash + 1, chosen.GetLength() - slash - 1) : chosen;
    const int32_t dot = fileName.ReverseFindNoCase(YString::Literal("."));
    GetCurrentPresetFolder(id) = slash >= 0 ? chosen.Left(slash) : YString();
    GetCurrentPresetName(id) = dot >= 0 ? fileName.Left(dot) : fileName;
    LoadPresetFile(plugin, id);
}

void YPluginDefinition::StepPreset(YAudioPlugin& plugin, int32_t step, int32_t idIndex)
{
    if (idIndex < 0 || size_t(idIndex) >= presetIDs.size())
        throw YException(YString::Literal("Unknown preset ID."));
    LoadNeighbourPreset(plugin, step, presetIDs[size_t(idIndex)]);
}

void YPluginDefinition::RandomizeMultiParameters(YAudioPlugin& plugin, const YString& id, bool variation)
{
    const int32_t index = FindPresetID(id);
    plugin.ApplyKeptHostChanges();
    plugin.UndoStoreSettings(true);
    const int32_t multiCount = plugin.GetMultiParameterCount();
    if (index > 0)
    {
        for (const int32_t number : presetMultiParameters[size_t(index)])
        {
            if (number >= 0 && number < multiCount)
                plugin.GetMultiParameter(number)->Randomize(variation);
        }
        return;
    }
    const int32_t publicCount = std::min(GetPublicMultiCount(*this), multiCount);
    for (int32_t i = 0; i < publicCount; ++i)
        plugin.GetMultiParameter(i)->Randomize(variation);
}

void YPluginDefinition::SwitchAB(YAudioPlugin& plugin)
{
    // The slot switched from keeps the values the host holds, a host change still waiting for the
    // next block among them; the other slot's values replace them.
    plugin.ApplyKeptHostChanges();
    StoreABState(plugin);
    // The switch is an undo step of its own, apart from the edits just before and just after it
    // (grouped with them, the first undo would take back only what the switch left in place),
    // even when it changes no value: the public multiparameters' values before it with the
    // active slot, which the plug-in's steps keep, so that undo lights the letter again with its
    // values and redo the other. The values the switch applies are no edit of their own.
    std::vector<int32_t> indices;
    const int32_t count = std::min(GetPublicMultiCount(*this), plugin.GetMultiParameterCount());
    for (int32_t i = 0; i < count; ++i)
        indices.push_back(plugin.GetParameterIndex(&plugin.GetMultiParameter(i)->value));
    plugin.EndUndoStep();
    plugin.UndoStoreValues(indices);
    activeSlot = activeSlot != 0 ? 0 : 1;
    UpdateABButtons();
    {
        plugin.HoldUndoSnapshots();
        const YScopeExit release([&plugin]() noexcept { plugin.ReleaseUndoSnapshots(); });
        // The slot's values are written under the locks of every other writer of the parameters,
        // in their order, as a preset's are.
        YScopedLock tableHold(plugin.GetLeadingTableLock());
        YScopedLock processingHold(plugin.GetProcessingLock());
        YScopedLock parameterHold(plugin.GetParameterLock());
        ApplyABState(plugin);
    }
    plugin.EndUndoStep();
    // A value whose macro could not pass it on at once (the audio thread held the parameter lock)
    // raised no change to send: the host hears every value that now differs from what it holds.
    plugin.SendAllAutomation();
}

void YPluginDefinition::CopyAB(YAudioPlugin& plugin)
{
    plugin.ApplyKeptHostChanges();
    StoreABState(plugin);
    const int32_t active = activeSlot != 0 ? 1 : 0;
    abSlots[1 - active] = abSlots[active];
    presetNames[1 - active] = presetNames[active];
    presetFolders[1 - active] = presetFolders[active];
}

void YPluginDefinition::ApplyOversamplingChoice(YAudioPlugin& plugin, bool apply)
{
    plugin.options.oversamplingFactor = 1 << std::clamp(oversamplingChoice.Get(), 0, 30);
    if (apply)
        plugin.ApplySetupChange();
}

} // namespace corvale
