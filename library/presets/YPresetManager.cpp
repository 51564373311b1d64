/*
 * Keeps the preset index of one type in memory and loads, steps through, adds and copies presets
 * through a YPresetTarget. Stepping and random choice flatten the folder tree into one ordered
 * list, find or draw a position in it, then load that preset and record its path as the current
 * one. The menu counts only the index's top-level presets and loads without touching that record.
 * Packed presets are unpacked into a temporary document before the target loads them. The lists
 * hold raw pointers into the index, so they are valid only while it stays unchanged.
 */
#include "presets/YPresetManager.h"

#include "core/YErrorReporting.h"
#include "core/YException.h"
#include "core/maps/YHashedName.h"
#include "core/numbers/YRandomGenerator.h"
#include "io/streams/YMemoryStream.h"
#include "io/store/YStoreContext.h"
#include "io/xml/YVariant.h"
#include "presets/YPresetIndexEdits.h"
#include "presets/YPresetTarget.h"

#include <algorithm>
#include <atomic>

namespace corvale
{

namespace
{

constexpr YHashedName kCurrentPresetID = YHashedName::Constant("CurrentPresetID");
constexpr YHashedName kCurrentPresetName = YHashedName::Constant("CurrentPresetName");
constexpr YHashedName kPresetNameKey = YHashedName::Constant("name");
constexpr YHashedName kPresetCompressedKey = YHashedName::Constant("compressed");
constexpr int32_t kSharedAttributeCount = 100;
// Bounds the search for a preset other than the current one, which a list holding just that one
// could not supply.
constexpr int32_t kRandomDraws = 10;

// Process-wide hooks, null until installed. Their users load the pointer once and give up on null;
// the clipboard object is not owned here and has to outlive its use.
std::atomic<YPresetsMenuRunner> installedPresetsMenu{nullptr};
std::atomic<YPresetClipboard*> installedPresetClipboard{nullptr};

bool IsPresetElement(const YXMLNode& element, const char* name)
{
    return CompareNoCase(element.GetName().GetRef(), YTextRef(name)) == 0;
}

YString PresetNameOf(const YXMLNode& element)
{
    return element.GetAttributeString(kPresetNameKey, YString());
}

bool PresetNamesMatch(const YString& first, const YString& second)
{
    return CompareNoCase(first.GetRef(), second.GetRef()) == 0;
}

// The first child element of that name whose "Name" equals the text (ignoring case and accents).
YXMLNode* FindNamedPresetChild(YXMLNode& parent, const char* elementName, const YString& name)
{
    for (YXMLNode* child = parent.GetFirstSubItem(); child != nullptr; child = child->GetNext())
    {
        // PresetNameOf answers an empty string for a missing name, so without the attribute test
        // an unnamed element would match an empty text.
        if (IsPresetElement(*child, elementName) && child->FindAttribute(kPresetNameKey) != nullptr &&
            PresetNamesMatch(PresetNameOf(*child), name))
            return child;
    }
    return nullptr;
}

int32_t PositionInList(const YXMLNode* element, const std::vector<YXMLNode*>& list)
{
    const auto found = std::find(list.begin(), list.end(), element);
    return found != list.end() ? int32_t(found - list.begin()) : -1;
}

} // namespace

YPresetsMenuRunner SetPresetsMenuRunner(YPresetsMenuRunner runner) noexcept
{
    return installedPresetsMenu.exchange(runner, std::memory_order_acq_rel);
}

YPresetClipboard* SetPresetClipboard(YPresetClipboard* clipboard) noexcept
{
    return installedPresetClipboard.exchange(clipboard, std::memory_order_acq_rel);
}

YPresetManager::YPresetManager() = default;
YPresetManager::~YPresetManager() = default;

void YPresetManager::SetTarget(YPresetTarget* newTarget, const YString& newTypeName, void* newDataControl,
                               const YString& newOverridePath)
{
    target = newTarget;
    dataControl = newDataControl;
    // With the same type and path, ignoring case, the index in memory and an open browser window
    // stay; only the target and the control change.
    if (CompareNoCase(typeName.GetRef(), newTypeName.GetRef()) == 0 &&
        CompareNoCase(overridePath.GetRef(), newOverridePath.GetRef()) == 0)
        return;
    typeName = newTypeName;
    overridePath = newOverridePath;
    // The index, its path and the stamps all belong to the previous type or path, so they are
    // dropped together; keeping one would mix the two.
    index.Reset();
    indexPath.Clear();
    indexUnreadable = false;
    stampSize = 0;
    stampTime = YDateTime(1980, 1, 1);
    stampWriteTicks = 0;
    stampHasHash = false;
    DeleteBrowserWindow();
}

void YPresetManager::SetBrowserWindow(std::unique_ptr<YPresetBrowserWindow> window) noexcept
{
    browserWindow = std::move(window);
}

bool YPresetManager::StoreCurrentPreset(YStoreContext& context)
{
    YCurrentPresetRecord& record = *currentPreset;
    if (context.IsStoring())
    {
        // Without a path nothing is written, and a load that finds no attribute leaves the path
        // empty again.
        if (!record.path.IsEmpty())
            context.node->SetAttribute(kCurrentPresetID, YVariant(record.path));
        return true;
    }
    YXMLNode* node = context.node;
    // GetFoundAttribute answers what the last HasAttribute found, so the two calls must stay
    // together.
    record.path = node->HasAttribute(kCurrentPresetID) ? node->GetFoundAttribute().GetString() : YString();
    if (node->HasAttribute(kCurrentPresetName))
    {
        record.name = node->GetFoundAttribute().GetString();
    }
    else
    {
        // The name is the part after the last "~": in "Bass~Deep~Sub" that is at 9, and the 13 - 9
        // - 1 = 3 characters from 10 on are "Sub". A path without "~" is itself the name.
        const int32_t separator = record.path.ReverseFindNoCase(YString("~"));
        record.name = separator >= 0 ? record.path.Mid(separator + 1, record.path.GetLength() - separator - 1)
                                     : record.path;
    }
    return true;
}

// Appends a node's own presets in document order, then those of its folders by name, depth first.
// The "~" positions count in this order, so changing it would make stored ones point to other
// presets.
void YPresetManager::CollectPresets(YXMLNode& node, std::vector<YXMLNode*>& list, bool top)
{
    std::vector<YXMLNode*> folders;
    bool skippedRandomizer = false;
    bool skippedRandomizerMulti = false;
    for (YXMLNode* child = node.GetFirstSubItem(); child != nullptr; child = child->GetNext())
    {
        if (IsPresetElement(*child, "preset"))
        {
            list.push_back(child);
            continue;
        }
        if (!IsPresetElement(*child, "Directory"))
            continue;
        // Only the first top-level folder of each of these two names is left out; a second one, or
        // one deeper down, is listed.
        if (top)
        {
            const YString name = PresetNameOf(*child);
            if (!skippedRandomizer && PresetNamesMatch(name, YString::Literal("Randomizer")))
            {
                skippedRandomizer = true;
                continue;
            }
            if (!skippedRandomizerMulti && PresetNamesMatch(name, YString::Literal("Randomizer Multi")))
            {
                skippedRandomizerMulti = true;
                continue;
            }
        }
        folders.push_back(child);
    }
    // Only the pointers are sorted: the document keeps its order, and folders of equal name keep
    // theirs.
    std::stable_sort(folders.begin(), folders.end(), [](const YXMLNode* first, const YXMLNode* second) {
        return CompareNoCase(PresetNameOf(*first).GetRef(), PresetNameOf(*second).GetRef()) < 0;
    });
    for (YXMLNode* folder : folders)
        CollectPresets(*folder, list, false);
}

int32_t YPresetManager::FindPresetIndex(YXMLNode& root, const std::vector<YXMLNode*>& list, const YString& path)
{
    if (path.IsEmpty())
        return -1;
    // A leading "~" marks a position, used for presets without a name: "~12" is list entry 12.
    // Characters after the digits are ignored, and a minus sign gives -1.
    if (path.GetAt(0) == u'~')
    {
        int32_t at = 1;
        const bool negative = at < path.GetLength() && path.GetAt(at) == u'-';
        if (negative)
            ++at;
        const int32_t digits = at;
        int64_t position = 0;
        // Held at the largest 32-bit integer, so a long row of digits cannot overflow.
        for (; at < path.GetLength() && path.GetAt(at) >= u'0' && path.GetAt(at) <= u'9'; ++at)
            position = std::min<int64_t>(position * 10 + (path.GetAt(at) - u'0'), INT32_MAX);
        // "~" without a number names no position.
        if (negative || at == digits || position >= int64_t(list.size()))
            return -1;
        return int32_t(position);
    }
    YStringArray parts;
    path.Split(u'~', parts);
    YXMLNode* folder = &root;
    for (int32_t i = 0; i + 1 < parts.Count(); ++i)
    {
        folder = FindNamedPresetChild(*folder, "Directory", parts[i]);
        if (folder == nullptr)
            return -1;
    }
    const YXMLNode* preset = FindNamedPresetChild(*folder, "preset", parts[parts.Count() - 1]);
    // A preset in a folder that CollectPresets leaves out is found by name but has no position, so
    // the answer is still -1.
    return preset != nullptr ? PositionInList(preset, list) : -1;
}

YString YPresetManager::GetNodePath(const YXMLNode& element)
{
    YString path = PresetNameOf(element);
    // Builds from the inside out and stops before the root, whose name is no part of a path: "Sub"
    // becomes "Deep~Sub", then "Bass~Deep~Sub".
    for (const YXMLNode* ancestor = element.GetParent(); ancestor != nullptr && ancestor->GetParent() != nullptr;
         ancestor = ancestor->GetParent())
    {
        YString outer = PresetNameOf(*ancestor);
        outer.Append(u'~');
        outer.Append(path.GetRef());
        path = outer;
    }
    return path;
}

YString YPresetManager::GetPresetPath(const YXMLNode& preset, const std::vector<YXMLNode*>& list)
{
    if (preset.FindAttribute(kPresetNameKey) != nullptr)
        return GetNodePath(preset);
    // An unnamed preset is known by its place alone, so this path holds only while the order does.
    // A preset missing from the list gives "~-1", which FindPresetIndex answers with -1.
    YString path = YString::Literal("~");
    path.Append(YString::FromInteger(PositionInList(&preset, list)).GetRef());
    return path;
}

void YPresetManager::ReadPresetContent(const YXMLNode& preset, YXMLNode& document)
{
    if (preset.FindAttribute(kPresetCompressedKey) == nullptr)
    {
        document.CopyFrom(preset);
        return;
    }
    // The value of a packed preset's element holds the whole settings document; a failure to read
    // it passes to the caller.
    YMemoryStream payload;
    preset.CopyValueToStream(payload, true);
    YXMLNode::LoadFromStream(document, payload);
}

void YPresetManager::CopySharedAttributes(const YXMLNode& preset, YXMLNode& document)
{
    const YXMLNode* folder = preset.GetParent();
    // For each number the preset's own value wins, then the payload's, then the parent folder's.
    // The first number found nowhere ends the loop, so the numbering must have no gaps: with 0 in
    // the preset and 1 and 3 in the folder, 3 is not reached.
    for (int32_t i = 0; i < kSharedAttributeCount; ++i)
    {
        YString key = YString::Literal("SharedAttribute");
        key.Append(YString::FromInteger(i).GetRef());
        const YHashedName name(key);
        const YXMLAttribute* found = preset.FindAttribute(name);
        // A packed preset keeps its own values inside its payload: they win over the folder's.
        if (found == nullptr && document.FindAttribute(name) != nullptr)
            continue;
        if (found == nullptr && folder != nullptr)
            found = folder->FindAttribute(name);
        if (found == nullptr)
            return;
        document.SetAttribute(name, found->GetValue());
    }
}

bool YPresetManager::LoadPresetNode(YXMLNode& preset)
{
    if (!IsActive() || target == nullptr)
        return false;
    bool loaded = false;
    try
    {
        // Declared out here because settings may point to it until the target has finished.
        YXMLNode decoded;
        YXMLNode* settings = &preset;
        if (preset.FindAttribute(kPresetCompressedKey) != nullptr)
        {
            ReadPresetContent(preset, decoded);
            CopySharedAttributes(preset, decoded);
            settings = &decoded;
        }
        // The target sees a preset document; the holder's own mark is put back afterwards.
        YXMLNode& root = FindDocumentRoot(*settings);
        // The whole byte is saved, not just the bit cleared later, so a mark already set on the
        // index's root survives the load.
        const uint8_t flags = root.DocumentFlags;
        root.DocumentFlags |= YStoreContext::kPresetMark;
        try
        {
            loaded = target->LoadPreset(*settings);
        }
        catch (...)
        {
            root.DocumentFlags = flags;
            throw;
        }
        root.DocumentFlags = flags;
    }
    catch (const YException&)
    {
        // A YException counts as not loaded; exceptions of other types pass on, with the flags
        // already restored.
        loaded = false;
    }
    if (loaded)
        PresetLoaded.ExecuteImmediately(YPresetManagerEventPayload{nullptr, this});
    return loaded;
}

void YPresetManager::MakeCurrent(YXMLNode& preset, const std::vector<YXMLNode*>& list)
{
    // The answer is not used: a preset that fails to load still becomes the current one, and the
    // next step goes on from it.
    LoadPresetNode(preset);
    currentPreset->path = GetPresetPath(preset, list);
    currentPreset->name = PresetNameOf(preset);
    UpdatePresetCaption();
    DeleteBrowserWindow();
}

bool YPresetManager::ListStepOrder(std::vector<YXMLNode*>& list)
{
    if (!IsActive())
        return false;
    LoadXML();
    CollectPresets(index, list, true);
    return !list.empty();
}

bool YPresetManager::StepPreset(int32_t step)
{
    std::vector<YXMLNode*> list;
    if (!ListStepOrder(list))
        return false;
    const int64_t length = int64_t(list.size());
    // An unknown current preset counts as -1, so a step of 1 starts at the first entry.
    int64_t position = int64_t(FindPresetIndex(index, list, currentPreset->path)) + step;
    // Adding whole laps leaves the remainder unchanged: in a list of 5, one step back from 0 gives
    // -1 + 500 = 499, and 499 % 5 = 4, the last entry. A position more than 100 laps below zero is
    // held at entry 0.
    if (position < 0)
        position = std::max<int64_t>(position + 100 * length, 0);
    MakeCurrent(*list[size_t(position % length)], list);
    return true;
}

bool YPresetManager::LoadRandomPreset()
{
    std::vector<YXMLNode*> list;
    if (!ListStepOrder(list))
        return false;
    size_t chosen = 0;
    for (int32_t draw = 0; draw < kRandomDraws; ++draw)
    {
        // ListStepOrder has ruled out an empty list, so the divisor is above 0. The last draw is
        // kept even if it hits the current preset.
        chosen = size_t(YRandomGenerator::DrawUInt32() % uint32_t(list.size()));
        if (CompareNoCase(GetPresetPath(*list[chosen], list).GetRef(), currentPreset->path.GetRef()) != 0)
            break;
    }
    MakeCurrent(*list[chosen], list);
    // Sent whether or not the load succeeded, unlike PresetLoaded.
    RandomPresetLoaded.ExecuteImmediately(YPresetManagerEventPayload{nullptr, this});
    return true;
}

bool YPresetManager::AddPreset(void* ownerWindow, const YString& name)
{
    if (!IsActive() || target == nullptr)
        return false;
    LoadXML();
    YXMLNode* preset = index.AddSubItem(YTextRef("preset"));
    if (!target->SavePreset(*preset, 0, ownerWindow, false, name))
        return false;
    SaveIndex();
    return true;
}

void YPresetManager::CollectPresetCaptions(YStringArray& captions, int32_t maximum)
{
    int32_t count = 0;
    for (YXMLNode* child = index.GetFirstSubItem(); child != nullptr && count < maximum; child = child->GetNext())
    {
        if (!IsPresetElement(*child, "preset"))
            continue;
        // Each preset counted gets one caption, an empty one when there is no target or its
        // content cannot be read, so that caption n belongs to the preset FindPresetByIndex(n)
        // answers.
        ++count;
        YString caption;
        if (target != nullptr)
        {
            if (target->CaptionNeedsContent() && child->FindAttribute(kPresetCompressedKey) != nullptr)
            {
                YXMLNode decoded;
                try
                {
                    ReadPresetContent(*child, decoded);
                    target->GetPresetCaption(decoded, caption);
                }
                catch (const YException&)
                {
                    caption.Clear();
                }
            }
            else
            {
                target->GetPresetCaption(*child, caption);
            }
        }
        captions.Add(caption);
    }
}

YXMLNode& YPresetManager::FindPresetByIndex(int32_t position)
{
    int32_t remaining = position;
    for (YXMLNode* child = index.GetFirstSubItem(); child != nullptr && remaining >= 0; child = child->GetNext())
    {
        // Folders leave the count alone, as the element test comes first. For position 1 among
        // preset, Directory, preset, the first child takes remaining from 1 to 0 and the third is
        // answered. A negative position never enters the loop and raises.
        if (IsPresetElement(*child, "preset") && remaining-- == 0)
            return *child;
    }
    throw YException(YString::Literal("Preset hasn't been found."));
}

void YPresetManager::ReadPresetByIndex(int32_t position, YXMLNode& out)
{
    const YXMLNode& preset = FindPresetByIndex(position);
    ReadPresetContent(preset, out);
    if (preset.FindAttribute(kPresetCompressedKey) != nullptr)
        CopySharedAttributes(preset, out);
}

int32_t YPresetManager::ShowPresetsMenu(void* parentControl, bool withEdit)
{
    if (!IsActive())
        return 0;
    LoadXML();
    YStringArray captions;
    CollectPresetCaptions(captions, kMenuPresetCount);
    const YPresetsMenuRunner runner = installedPresetsMenu.load(std::memory_order_acquire);
    if (runner == nullptr)
        return 0;
    const int32_t chosen = runner(parentControl, captions, withEdit, this);
    if (chosen < 0)
        return 0;
    // Answers below kMenuAdd are caption numbers, so the commands must keep values from kMenuAdd
    // up. This load does not change the current preset's path or name.
    if (chosen < kMenuAdd)
    {
        LoadPresetNode(FindPresetByIndex(chosen));
        return 0;
    }
    switch (chosen)
    {
    case kMenuEdit:
        return -1;
    case kMenuPresets:
        return 1;
    case kMenuAdd:
        AddPreset(parentControl, YString());
        return 0;
    default:
        return 0;
    }
}

void YPresetManager::UpdatePresetCaption()
{
    CaptionChanged.ExecuteImmediately(YPresetManagerEventPayload{nullptr, this});
}

bool YPresetManager::ClipboardCopy(void* control)
{
    YPresetClipboard* clipboard = installedPresetClipboard.load(std::memory_order_acquire);
    if (!IsActive() || target == nullptr || clipboard == nullptr)
        return false;
    return GuardedCall("YPresetManager::ClipboardCopy", false, [&] {
        // No preset mark: the clipboard carries the global settings too.
        YXMLNode document(typeName.GetRef());
        // Stored quietly, so no name is asked for; the answer is not used.
        target->SavePreset(document, 0, control, true, YString());
        clipboard->CopyDocument(document, !clipboard->IsAltHeld(control));
        return true;
    });
}

bool YPresetManager::ClipboardPaste(void*)
{
    YPresetClipboard* clipboard = installedPresetClipboard.load(std::memory_order_acquire);
    if (!IsActive() || target == nullptr || clipboard == nullptr)
        return false;
    const bool loaded = GuardedCall("YPresetManager::ClipboardPaste", false, [&] {
        YXMLNode document;
        clipboard->PasteDocument(document);
        return target->LoadPreset(document);
    });
    // Announced only after a successful load and outside the guarded call. The current preset's
    // path and name stay as they were.
    if (loaded)
        PresetLoaded.ExecuteImmediately(YPresetManagerEventPayload{nullptr, this});
    return loaded;
}

} // namespace corvale
