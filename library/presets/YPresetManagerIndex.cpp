// The index file of a preset manager: its paths, reading with the stamp, packing and saving.

#include "core/YErrorReporting.h"
#include "core/YException.h"
#include "core/strings/YFormatter.h"
#include "core/maps/YHashedName.h"
#include "io/files/YFile.h"
#include "io/streams/YFileStream.h"
#include "io/streams/YMemoryStream.h"
#include "io/files/YPath.h"
#include "io/store/YStoreContext.h"
#include "module/YDataFolders.h"
#include "presets/YPresetManager.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>

namespace corvale
{

namespace
{

constexpr YHashedName kIndexName = YHashedName::Constant("name");
constexpr YHashedName kIndexInfo = YHashedName::Constant("info");
constexpr YHashedName kIndexCompressed = YHashedName::Constant("compressed");
constexpr YHashedName kIndexFavourite = YHashedName::Constant("Favourite");
constexpr YHashedName kIndexExchangeIndex = YHashedName::Constant("ExchangeIndex");
constexpr YHashedName kIndexFolderName = YHashedName::Constant("Name");

// How long after a file's write time another write may still leave the same time behind: file
// systems keep times in steps of a clock tick up to two seconds.
constexpr auto kWriteTimeResolution = std::chrono::seconds(2);

// The file's last write time in the file system's own units; none when it cannot be read.
std::optional<int64_t> IndexWriteTicks(const YString& path)
{
    std::error_code error;
    const auto time = std::filesystem::last_write_time(std::filesystem::path(path.ToU16String()), error);
    if (error)
        return std::nullopt;
    return static_cast<int64_t>(time.time_since_epoch().count());
}

// Whether a write time lies so close to now that a later write could still carry it.
bool IsWithinWriteTimeResolution(int64_t ticks)
{
    const std::filesystem::file_time_type written{std::filesystem::file_time_type::duration(ticks)};
    return std::filesystem::file_time_type::clock::now() - written < kWriteTimeResolution;
}

// A 64-bit FNV-1a hash of the file's bytes; false when the file cannot be read.
bool HashIndexFile(const YString& path, uint64_t& hash)
{
    std::ifstream file(std::filesystem::path(path.ToU16String()), std::ios::binary);
    if (!file)
        return false;
    uint64_t value = 0xcbf29ce484222325ull;
    char block[16384];
    while (file)
    {
        file.read(block, sizeof block);
        const std::streamsize count = file.gcount();
        for (std::streamsize i = 0; i < count; ++i)
        {
            value ^= static_cast<uint8_t>(block[i]);
            value *= 0x100000001b3ull;
        }
    }
    if (file.bad())
        return false;
    hash = value;
    return true;
}

bool IsIndexElement(const YXMLNode& element, const char* name)
{
    return CompareNoCase(element.GetName().GetRef(), YTextRef(name)) == 0;
}

// The element after element in document order, its own subtree skipped, within the subtree of
// top (null at its end).
YXMLNode* NextIndexElementAfterSubtree(YXMLNode* element, const YXMLNode* top)
{
    for (YXMLNode* at = element; at != nullptr && at != top; at = at->GetParent())
    {
        if (at->GetNext() != nullptr)
            return at->GetNext();
    }
    return nullptr;
}

// Replaces a plain named preset by its packed form: name, info, compressed, the favourite and
// exchange marks, and the whole element as plain YBX in its compressed value.
void PackPresetElement(YXMLNode& preset)
{
    const YString name = preset.GetAttributeString(kIndexName, YString());
    const YString info = preset.GetAttributeString(kIndexInfo, YString());
    const bool favourite = preset.FindAttribute(kIndexFavourite) != nullptr;
    const bool exchange = preset.FindAttribute(kIndexExchangeIndex) != nullptr;
    YMemoryStream payload;
    YXMLNode::SaveYBX(preset, payload, false);
    const uint8_t flags = preset.DocumentFlags;
    preset.Reset();
    preset.DocumentFlags = flags;
    preset.SetAttribute(kIndexName, YVariant(name));
    if (!info.IsEmpty())
        preset.SetAttribute(kIndexInfo, YVariant(info));
    preset.SetAttribute(kIndexCompressed, YVariant(int8_t(1)));
    if (favourite)
        preset.SetAttribute(kIndexFavourite, YVariant(int8_t(1)));
    if (exchange)
        preset.SetAttribute(kIndexExchangeIndex, YVariant(int32_t(0)));
    preset.SetValueData(payload.GetData(), payload.GetSize(), true);
}

} // namespace

YString YPresetManager::GetIndexFileName() const
{
    if (!overridePath.IsEmpty())
        return GetFileNameFromPath(overridePath);
    YString name(typeName);
    name.Append(".presets");
    return name;
}

YString YPresetManager::GetIndexPath(bool global) const
{
    if (!overridePath.IsEmpty())
        return overridePath;
    const auto folders = YDataFolders::Process();
    return global ? folders->GetDataPath_File_Global(YString(), GetIndexFileName())
                  : folders->GetDataPath_File_User(YString(), GetIndexFileName(), false);
}

YString YPresetManager::GetLegacyIndexFileName() const
{
    YString name(typeName);
    name.Append("presets.xml");
    return name;
}

YString YPresetManager::GetLegacyIndexPath() const
{
    if (!overridePath.IsEmpty())
        return YString();
    return YDataFolders::Process()->GetDataPath_File_User(YString(), GetLegacyIndexFileName(), false);
}

int32_t YPresetManager::StampIndexFile()
{
    if (!IsActive())
        return 0;
    try
    {
        stampSize = YFile::GetFileSize(indexPath);
        stampHasHash = false;
        stampWriteTicks = 0;
        if (const std::optional<int64_t> ticks = IndexWriteTicks(indexPath))
        {
            stampWriteTicks = *ticks;
            if (IsWithinWriteTimeResolution(*ticks))
                stampHasHash = HashIndexFile(indexPath, stampContentHash);
        }
        return YFile::GetFileTime(indexPath, nullptr, &stampTime, nullptr) ? 1 : 0;
    }
    catch (const YException&)
    {
        return 0;
    }
    catch (...)
    {
        detail::LogUnexpectedException("LoadXML test cache");
        return 0;
    }
}

bool YPresetManager::FileMatchesStamp() const
{
    try
    {
        if (YFile::GetFileSize(indexPath) != stampSize)
            return false;
        YDateTime time;
        YFile::GetFileTime(indexPath, nullptr, &time, nullptr);
        if (time.GetTimestamp() != stampTime.GetTimestamp())
            return false;
        // Two writes of equal size within one second: the finer time tells them apart, and
        // within the file system's resolution only the bytes do.
        const std::optional<int64_t> ticks = IndexWriteTicks(indexPath);
        if (!ticks || *ticks != stampWriteTicks)
            return false;
        if (!stampHasHash)
            return true;
        uint64_t hash = 0;
        return HashIndexFile(indexPath, hash) && hash == stampContentHash;
    }
    catch (const YException&)
    {
        // A stamp that cannot be compared is a changed one (a missing file never matches).
        return false;
    }
}

bool YPresetManager::ResolveIndexPath()
{
    try
    {
        indexPath = GetIndexPath(false);
        return true;
    }
    catch (const YException&)
    {
        return false;
    }
}

YString YPresetManager::GetIndexRootName() const
{
    YString rootName(typeName);
    rootName.Append("presets");
    return rootName;
}

bool YPresetManager::ReadIndexFile()
{
    try
    {
        YFileStream file(indexPath, YFileStream::kRead);
        YXMLNode::LoadFromStream(index, file);
        indexUnreadable = false;
    }
    catch (const YException&)
    {
        // An existing file that does not read is kept from being written over until it does.
        indexUnreadable = YFile::IsFile(indexPath);
        return false;
    }
    if (PackIndex(index) > 0)
    {
        try
        {
            YXMLNode::SaveToFile(index, indexPath, false);
        }
        catch (const YException&)
        {
            // The packed form is written by the next save.
        }
    }
    return true;
}

void YPresetManager::LoadXML()
{
    if (!IsActive() || !ResolveIndexPath())
        return;
    try
    {
        if (!indexUnreadable && (index.GetSubItemCount() > 0 || index.GetAttributeCount() > 0) && FileMatchesStamp())
            return;
    }
    catch (...)
    {
        detail::LogUnexpectedException("LoadXML test cache");
    }
    index.SetName(GetIndexRootName());
    index.DocumentFlags |= YStoreContext::kPresetMark;
    if (!ReadIndexFile() && !YFile::IsFile(indexPath) && overridePath.IsEmpty())
    {
        // The older file name, then the machine's copy; written to the index path by the next save.
        try
        {
            YXMLNode::LoadFromFile(index, GetLegacyIndexPath());
        }
        catch (const YException&)
        {
            try
            {
                const YString global = GetIndexPath(true);
                if (YFile::IsFile(global))
                    YXMLNode::LoadFromFile(index, global);
            }
            catch (const YException&)
            {
                // No preset of this type anywhere: the index stays empty.
            }
        }
        index.SetName(GetIndexRootName());
    }
    index.DocumentFlags |= YStoreContext::kPresetMark;
    StampIndexFile();
}

void YPresetManager::ReloadIndex()
{
    if (!IsActive() || !ResolveIndexPath())
        return;
    index.SetName(GetIndexRootName());
    ReadIndexFile();
    index.DocumentFlags |= YStoreContext::kPresetMark;
    StampIndexFile();
}

void YPresetManager::SaveIndex()
{
    if (!IsActive())
        return;
    if (indexPath.IsEmpty())
        indexPath = GetIndexPath(false);
    if (indexUnreadable)
    {
        throw YException(YFormatter("The preset index \"{0}\" could not be read, so it is not written over. "
                                    "Repair or remove the file and try again.")
                             .AddString(indexPath)
                             .GetResult());
    }
    if (YFile::IsFile(indexPath) && !FileMatchesStamp())
    {
        ReloadIndex();
        throw YException(YFormatter("The preset index \"{0}\" was changed by another program and has been read "
                                    "again; the change was not saved.")
                             .AddString(indexPath)
                             .GetResult());
    }
    index.DocumentFlags |= YStoreContext::kPresetMark;
    PackIndex(index);
    YXMLNode::SaveToFile(index, indexPath, false);
    StampIndexFile();
}

int32_t YPresetManager::PackIndex(YXMLNode& root)
{
    int32_t changes = 0;
    // The exchange folder holds presets only: its sub-folders are dissolved into it in turn.
    YXMLNode* exchange = nullptr;
    for (YXMLNode* child = root.GetFirstSubItem(); child != nullptr; child = child->GetNext())
    {
        if (IsIndexElement(*child, "Directory") &&
            CompareNoCase(child->GetAttributeString(kIndexFolderName, YString()).GetRef(),
                          YTextRef("ONLINE EXCHANGE")) == 0)
        {
            exchange = child;
            break;
        }
    }
    if (exchange != nullptr)
    {
        for (;;)
        {
            YXMLNode* folder = nullptr;
            for (YXMLNode* child = exchange->GetFirstSubItem(); child != nullptr; child = child->GetNext())
            {
                if (IsIndexElement(*child, "Directory"))
                {
                    folder = child;
                    break;
                }
            }
            if (folder == nullptr)
                break;
            while (YXMLNode* moved = folder->GetFirstSubItem())
            {
                folder->RemoveSubItem(moved, true);
                exchange->AppendSubItem(moved);
            }
            exchange->RemoveSubItem(folder);
            changes = 1;
        }
    }

    YXMLNode* element = root.GetFirstSubItem();
    while (element != nullptr)
    {
        if (!IsIndexElement(*element, "preset"))
        {
            element = element->GetFirstSubItem() != nullptr ? element->GetFirstSubItem()
                                                            : NextIndexElementAfterSubtree(element, &root);
            continue;
        }
        YXMLNode* following = NextIndexElementAfterSubtree(element, &root);
        if (element->FindAttribute(kIndexName) == nullptr)
        {
            if (element->GetAttributeCount() > 0 || element->GetSubItemCount() > 0)
                return 0;
            element->GetParent()->RemoveSubItem(element);
        }
        else if (element->FindAttribute(kIndexCompressed) == nullptr)
        {
            PackPresetElement(*element);
            ++changes;
        }
        element = following;
    }
    return changes;
}

} // namespace corvale
