// Backup and restore of every preset index of the vendor's products: the ".presets" files of the
// per-user data folder packed into one large resource library, and merged back from it.

#include "core/YException.h"
#include "core/strings/YFormatter.h"
#include "core/maps/YHashedName.h"
#include "io/files/YFile.h"
#include "io/files/YFileMask.h"
#include "io/streams/YFileStream.h"
#include "io/streams/YMemoryStream.h"
#include "io/files/YPath.h"
#include "io/xml/YXMLNode.h"
#include "module/YDataFolders.h"
#include "module/YLargeResourceLibrary.h"
#include "presets/YPresetManager.h"

#include <filesystem>
#include <system_error>

namespace corvale
{

namespace
{

constexpr YHashedName kBackupPath = YHashedName::Constant("path");
// Library flags of a backup: every file and the definition zlib-compressed.
constexpr int32_t kBackupFlags =
    YLargeResourceLibrary::kFlagCompressResources | YLargeResourceLibrary::kFlagCompressDefinition;

// The folder below the data folder where a restore keeps the indexes it merged into.
constexpr const char* kSafetyFolderName = "PRESETBACKUP";

// Whether a name relative to the data folder lies in the safety folder: its copies are no
// indexes of their own, and packing or restoring them would nest one more level each time.
bool IsInSafetyFolder(const YString& name)
{
    const std::u16string text = name.ToU16String();
    const size_t end = text.find_first_of(u"/\\");
    if (end == std::u16string::npos)
        return false;
    return CompareNoCase(YString(text.substr(0, end).c_str()).GetRef(), YTextRef(kSafetyFolderName)) == 0;
}

bool IsBackupElement(const YXMLNode& element, const char* name)
{
    return CompareNoCase(element.GetName().GetRef(), YTextRef(name)) == 0;
}

std::filesystem::path NativeBackupPath(const YString& path)
{
    return std::filesystem::path(path.ToU16String());
}

[[noreturn]] void RaiseInvalidBackupPath(const YString& name)
{
    throw YException(YString(), YFormatter("Invalid path \"{0}\" in the resource library.").AddString(name),
                     kErrorGeneral);
}

// The file a backup entry's name stands for below the folder. The name must be relative, without
// a ".." step, and name a ".presets" file; the file, followed through every symbolic link that
// exists on its way, must lie below the data folder. Raises the invalid-path message otherwise.
YString GetBackupTarget(const YString& dataFolder, const YString& folder, const YString& name)
{
    const int32_t suffix = name.GetLength() - 8;
    if (suffix < 1 || CompareNoCase(name.Mid(suffix, 8).GetRef(), YTextRef(".presets")) != 0)
        RaiseInvalidBackupPath(name);
    YString target;
    try
    {
        target = YLargeResourceLibrary::GetRestorePath(folder, name);
    }
    catch (const YException&)
    {
        RaiseInvalidBackupPath(name);
    }
    std::error_code error;
    const std::filesystem::path base = std::filesystem::weakly_canonical(NativeBackupPath(dataFolder), error);
    const std::filesystem::path resolved =
        error ? std::filesystem::path() : std::filesystem::weakly_canonical(NativeBackupPath(target), error);
    if (error || resolved.empty())
        RaiseInvalidBackupPath(name);
    const auto relative = resolved.lexically_relative(base);
    if (relative.empty() || *relative.begin() == ".." || relative == ".")
        RaiseInvalidBackupPath(name);
    return target;
}

// Writes the bytes as the whole file; the old file stays until they are all written.
void WriteBackupContent(const YString& path, YMemoryStream& content)
{
    YFileStream file(path, YFileStream::kWrite | YFileStream::kCreate);
    file.Write(content.GetData(), content.GetSize());
    file.Close();
}

} // namespace

YString YPresetManager::GetPresetDataFolder()
{
    return YDataFolders::Process()->GetDataPath_User(YString(), false);
}

YStringArray YPresetManager::BackupAllPresets(const YString& backupPath)
{
    const YString dataFolder = GetPresetDataFolder();
    YFileMask mask;
    mask.AddFilter(YString("Preset index files"), YString("presets"));
    YStringArray listed;
    YFile::GetFileList(false, true, dataFolder, dataFolder, true, listed, &mask);
    YStringArray files;
    for (const YString& name : listed)
        if (!IsInSafetyFolder(name))
            files.Add(name);

    YXMLNode document("PresetBackup");
    for (const YString& name : files)
        document.AddSubItem(YTextRef("file"))->SetAttribute(kBackupPath, YVariant(name));
    YLargeResourceFileOpener opener;
    YFileStream target(backupPath, YFileStream::kWrite | YFileStream::kCreate);
    try
    {
        YLargeResourceLibrary::Write(dataFolder, document, target, opener, kBackupFlags);
        target.Close();
    }
    catch (...)
    {
        // A backup that is not whole is no backup: the old file stays and the new one goes.
        target.Abandon();
        throw;
    }
    return files;
}

YString YPresetManager::GetBackupReportText(const YStringArray& files)
{
    return YFormatter("Backup has been successful, processed {0} preset files:\n\n{1}")
        .AddInteger(files.Count())
        .AddString(files.Join(YTextRef(", ")))
        .GetResult();
}

YString YPresetManager::YRestoreReport::GetText() const
{
    if (errors.IsEmpty())
    {
        return YFormatter("Restore has been successful, processed {0} preset files:\n\n{1}")
            .AddInteger(processed)
            .AddString(files.Join(YTextRef(", ")))
            .GetResult();
    }
    return YFormatter("There have been errors:\n\n{0}\nProcessed {1} preset files:\n\n{2}")
        .AddString(errors)
        .AddInteger(processed)
        .AddString(files.Join(YTextRef(", ")))
        .GetResult();
}

YPresetManager::YRestoreReport YPresetManager::RestoreAllPresets(const YString& backupPath)
{
    const YString dataFolder = GetPresetDataFolder();
    const YString safetyFolder = CombinePath(dataFolder, YString(kSafetyFolderName));
    YLargeResourceLibrary library;
    library.OpenFile(backupPath);

    YRestoreReport report;
    for (YXMLNode* entry = library.GetFirstSubItem(); entry != nullptr; entry = entry->GetNext())
    {
        if (!IsBackupElement(*entry, "file"))
            continue;
        YString name;
        YString target;
        YMemoryStream content;
        try
        {
            name = entry->GetRequiredAttribute(kBackupPath).GetString();
            // Index files of older versions were named after the type followed by "presets.xml".
            const int32_t legacy = name.FindNoCase(YString("presets.xml"));
            if (legacy > 0)
            {
                name = name.Left(legacy);
                name.Append(".presets");
            }
            // Safety copies packed by older backups are skipped: restored, they would nest.
            if (IsInSafetyFolder(name))
                continue;
            const YString checkedTarget = GetBackupTarget(dataFolder, dataFolder, name);
            const YString safetyCopy = GetBackupTarget(dataFolder, safetyFolder, name);
            library.ExtractResource(*entry, content);
            target = checkedTarget;
            YFile::CreatePath(GetParentPath(target));
            if (YFile::Exists(target))
            {
                YXMLNode restored;
                content.Seek(0, YStream::kSeekFromStart);
                YXMLNode::LoadFromStream(restored, content);
                YXMLNode index;
                YXMLNode::LoadFromFile(index, target);
                YFile::CreatePath(GetParentPath(safetyCopy));
                YFile::CopyFile(target, safetyCopy);
                if (MergeRestoredPresetTree(index, restored) > 0)
                {
                    // Written as index files are: built whole in memory first, and in the binary
                    // form unless it is switched off, which carries names XML text cannot (a
                    // plain preset's settings).
                    YXMLNode::SaveToFile(index, target, false);
                    ++report.processed;
                }
            }
            else
            {
                WriteBackupContent(target, content);
                ++report.processed;
            }
            report.files.Add(name);
        }
        catch (const YException& error)
        {
            // An index whose presets cannot be matched by name is replaced by the backup's whole.
            if (!target.IsEmpty() &&
                CompareNoCase(error.GetMessage().GetRef(), YTextRef("Cannot merge presets without names.")) == 0)
            {
                try
                {
                    WriteBackupContent(target, content);
                    ++report.processed;
                    report.files.Add(name);
                    continue;
                }
                catch (const YException& writeError)
                {
                    report.errors.Append(writeError.GetMessage().GetRef());
                    report.errors.Append(u'\n');
                    continue;
                }
            }
            report.errors.Append(error.GetMessage().GetRef());
            report.errors.Append(u'\n');
        }
    }
    return report;
}

} // namespace corvale
