#include "io/files/YFileFinder.h"

#include "core/YErrorReporting.h"
#include "core/strings/YStringArray.h"
#include "io/files/YFileMask.h"
#include "io/files/YPath.h"
#include "platform/Environment.h"

namespace corvale
{

namespace
{

constexpr const char* kAccessPathMessage = "Could not access path \"{0}\" to get file list.";

YString FromSystem(const std::u16string& text)
{
    return YString(std::u16string_view(text));
}

// The user's home folder (kind -1) or standard folder. Under a data root (CORVALE_DATA_ROOT)
// they lie inside it in the data folders' layout, "<root>/home" with "Desktop", "Documents" and
// "Downloads" in it, so that a file window under a test's root never shows the real ones; a
// relative root resolves none.
std::u16string UserFolderPath(int32_t kind)
{
    const std::u16string root = platform::GetEnvironmentVariable("CORVALE_DATA_ROOT");
    if (root.empty())
    {
        if (kind < 0)
            return platform::GetHomeFolder();
        return platform::GetUserFolder(static_cast<platform::UserFolder>(kind));
    }
    if (root[0] != u'/')
        return {};
    std::u16string home = MakeAbsolutePath(CombinePath(YString(std::u16string_view(root)), YString("home"))).ToU16String();
    switch (kind)
    {
    case int32_t(platform::UserFolder::Desktop):
        return home + u"/Desktop";
    case int32_t(platform::UserFolder::Documents):
        return home + u"/Documents";
    case int32_t(platform::UserFolder::Downloads):
        return home + u"/Downloads";
    default:
        return home;
    }
}

// The drives of the framework on this system: the root folder and the user's home folder, when
// it exists.
std::vector<std::u16string> ListDrives()
{
    std::vector<std::u16string> drives;
    drives.push_back(u"/");
    std::u16string home = UserFolderPath(-1);
    if (!home.empty() && home != u"/" && YFile::DirectoryExists(YString(std::u16string_view(home))))
        drives.push_back(std::move(home));
    return drives;
}

} // namespace

// --- YFileFinderEntry ----------------------------------------------------------------------------

void YFileFinderEntry::SetFromFindData(const platform::DirectoryEntry& findData)
{
    folder = findData.folder;
    link = findData.link;
}

// --- YFileFinder ---------------------------------------------------------------------------------

YFileFinder::YFileFinder(const YString& path, bool includeFolders, bool includeFiles, const YFileMask* filter)
    : path(path), includeFolders(includeFolders), includeFiles(includeFiles), filter(filter)
{
    if (!path.IsEmpty())
    {
        if (!YFile::DirectoryAccessible(path))
            YFile::RaiseError(kAccessPathMessage, path);
        // A folder that cannot be read (no permission) lists as empty.
        search.Open(path.ToU16String());
        return;
    }
    if (includeFolders)
    {
        drives = ListDrives();
        listingDrives = true;
        specialFolderIndex = 0;
    }
}

YFileFinder::~YFileFinder() = default;

YString YFileFinder::GetSpecialFolder(int32_t index)
{
    std::u16string folder;
    switch (index)
    {
    case 0:
        folder = UserFolderPath(-1);
        break;
    case 1:
        folder = UserFolderPath(int32_t(platform::UserFolder::Desktop));
        break;
    case 2:
        folder = UserFolderPath(int32_t(platform::UserFolder::Documents));
        break;
    default:
        folder = UserFolderPath(int32_t(platform::UserFolder::Downloads));
        break;
    }
    if (folder.empty())
        return YString();
    YString result = MakeAbsolutePath(FromSystem(folder));
    // Desktops commonly lack some of these folders; a tree entry that cannot be opened helps nobody.
    return YFile::DirectoryExists(result) ? result : YString();
}

bool YFileFinder::Next(YFileFinderEntry& entry)
{
    if (listingDrives)
    {
        if (nextDrive < drives.size())
        {
            entry.name = FromSystem(drives[nextDrive++]);
            entry.folder = true;
            entry.fullPath = false;
            entry.specialFolder = false;
            entry.link = false;
            return true;
        }
        while (specialFolderIndex >= 0)
        {
            const YString folder = GetSpecialFolder(specialFolderIndex);
            specialFolderIndex = specialFolderIndex + 1 < kSpecialFolderCount ? specialFolderIndex + 1 : -1;
            if (folder.IsEmpty())
                continue;
            entry.name = folder;
            entry.folder = true;
            entry.fullPath = true;
            entry.specialFolder = true;
            entry.link = false;
            return true;
        }
        return false;
    }

    while (search.Next(findData))
    {
        entry.name = FromSystem(findData.name);
        entry.fullPath = false;
        entry.specialFolder = false;
        entry.SetFromFindData(findData);
        if (entry.folder ? includeFolders : (includeFiles && (filter == nullptr || filter->Matches(entry.name))))
            return true;
    }
    return false;
}

// --- Listings ------------------------------------------------------------------------------------

void YFile::GetFileListRecursed(bool includeFolders, bool includeFiles, const YString& folder, const YString& prefix,
                                bool recurse, YStringArray& list, const YFileMask* filter,
                                YFolderFilter* folderFilter) noexcept
{
    GuardedCall("YFile::GetFileListRecursed", [&] {
        if (folderFilter != nullptr && !folderFilter->AcceptFolder(folder))
            return;
        YFileFinder finder(folder, includeFolders || recurse, includeFiles, filter);
        YFileFinderEntry entry;
        while (finder.Next(entry))
        {
            const YString item = CombinePath(prefix, entry.name);
            if (!entry.folder)
            {
                list.Add(item);
                continue;
            }
            if (includeFolders)
                list.Add(item);
            // A link to a folder is listed but never entered: it may lead back up the tree.
            if (recurse && !entry.link)
                GetFileListRecursed(includeFolders, includeFiles, CombinePath(folder, entry.name), item, recurse, list,
                                    filter, folderFilter);
        }
    });
}

void YFile::GetFileList(bool includeFolders, bool includeFiles, const YString& base, const YString& path, bool recurse,
                        YStringArray& list, const YFileMask* filter, YFolderFilter* folderFilter)
{
    const YString absolutePath = MakeAbsolutePath(path);
    const YString prefix = base.IsEmpty() ? absolutePath : GetRelativePath(absolutePath, MakeAbsolutePath(base));
    if (DirectoryExists(absolutePath))
    {
        GetFileListRecursed(includeFolders, includeFiles, absolutePath, prefix, recurse, list, filter, folderFilter);
        list.Sort(CompareNatural);
        return;
    }
    if (includeFiles && Exists(absolutePath) && (filter == nullptr || filter->Matches(absolutePath)))
        list.Add(prefix);
}

void YFile::GetDrives(YStringArray& list)
{
    for (const std::u16string& drive : ListDrives())
        list.Add(MakeAbsolutePath(FromSystem(drive)));
}

bool YFile::IsHiddenEntry(const YString& folder, const YString& name)
{
    // The drive list (the empty folder) hides nothing; the root folder "/" is an ordinary one here.
    if (folder.IsEmpty())
        return false;
    // The system keeps no hidden or system attribute of its own: dot-files are the hidden ones.
    return name.IsEmpty() || name.GetAt(0) == u'.';
}

} // namespace corvale
