#pragma once

#include "core/strings/YString.h"
#include "io/files/YFile.h"
#include "platform/FileSystem.h"

#include <cstdint>
#include <string>
#include <vector>

namespace corvale
{

class YFileMask;

// Decides which folders a listing (YFile::GetFileList) enters; given to it by the file selection
// and directory trees. Called on the listing's thread.
class YFolderFilter
{
public:
    virtual ~YFolderFilter() = default;
    // True when the folder is to be listed.
    virtual bool AcceptFolder(const YString& folderPath) = 0;
};

// One entry of a folder listing, filled by YFileFinder::Next and reused for every entry. The file
// selection's directory items derive from it to take more from the system's record. Owned by
// the listing's caller, on its thread.
class YFileFinderEntry
{
public:
    virtual ~YFileFinderEntry() = default;

    // Called for every entry of a folder search, after the name is set: takes the folder and
    // link flags from the system's record.
    virtual void SetFromFindData(const platform::DirectoryEntry& findData);

    // The name inside its folder; a drive's path; a special folder's full path.
    YString name;
    bool folder = false; // a folder, or a symbolic link to one
    bool fullPath = false; // name is a full path (the special folders)
    bool specialFolder = false; // one of the user's standard folders
    bool link = false; // a symbolic link: listed, never entered by a walk
};

// A cursor over the entries of one folder in the system's order ("." and ".." left out), or, for
// an empty path, over the drives ("/" and the home folder) and then the user's home, desktop,
// documents and downloads folders as full paths. Good for one pass; owned by one thread.
class YFileFinder
{
public:
    // Starts a listing of folders, files or both; files pass when there is no filter or the
    // filter matches their names. A non-empty path that is not an accessible folder raises "Could
    // not access path "{0}" to get file list." with the system's text for the error; a folder
    // that cannot be read lists as empty.
    YFileFinder(const YString& path, bool includeFolders, bool includeFiles, const YFileMask* filter);
    YFileFinder(const YFileFinder&) = delete;
    YFileFinder& operator=(const YFileFinder&) = delete;
    ~YFileFinder();

    // Fills the entry with the next accepted entry and answers true; false at the end.
    bool Next(YFileFinderEntry& entry);

private:
    // The user's standard folders reported after the drives, in this order.
    static constexpr int32_t kSpecialFolderCount = 4;

    // The full path of a special folder, or empty when it is unknown or does not exist.
    static YString GetSpecialFolder(int32_t index);

    YString path;
    bool includeFolders;
    bool includeFiles;
    const YFileMask* filter; // not owned; null passes every file
    int32_t specialFolderIndex = -1; // the next special folder, -1 when none is left
    platform::DirectoryReader search;
    platform::DirectoryEntry findData;
    std::vector<std::u16string> drives;
    size_t nextDrive = 0;
    bool listingDrives = false;
};

} // namespace corvale
