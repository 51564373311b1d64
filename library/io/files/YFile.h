#pragma once

#include "core/strings/YString.h"

#include <cstdint>

namespace corvale
{

class YDateTime;
class YFileMask;
class YFolderFilter;
class YStringArray;

// Called by YFile::ForEachFile for every file and folder of a tree, with the caller's opaque
// value passed through unchanged.
using YFileFunction = void (*)(const YString& path, uint64_t userValue, bool folder);

// The framework's operations on files and folders, all static: existence tests, sizes and time
// stamps, deleting, creating, renaming, copying and walking folder trees, and folder listings.
// Used by the data folders, file streams, resource libraries, presets and file selection, from
// any thread; no operation takes a lock, the file system being the only shared state.
//
// Paths are framework paths ("/" separators). Symbolic links are never followed into by a walk or
// a delete: a link is listed, deleted and copied as a link. Hidden entries are those whose names
// begin with ".". The "drives" of an empty path are the root folder and the user's home folder.
//
// A failing change raises YException (code 0) whose message names the path and ends with one
// blank and the system's text for the thread's last error.
class YFile
{
public:
    YFile() = delete;

    // --- Tests (never raise) ------------------------------------------------------------------
    // True for an empty path; otherwise true when anything is at the path, a dangling symbolic
    // link included.
    static bool Exists(const YString& path);
    // False for an empty path; otherwise true when the path exists and is not a folder (nor a
    // link to one).
    static bool IsFile(const YString& path);
    // True for an empty path (it stands for the list of drives); otherwise true when the path is
    // a folder or a symbolic link to one.
    static bool DirectoryExists(const YString& path);
    // As DirectoryExists, for a folder about to be listed. When false, the thread's last error
    // tells why (ENOTDIR for something that is not a folder).
    static bool DirectoryAccessible(const YString& path);

    // --- Information --------------------------------------------------------------------------
    // The size in bytes; -1 when the file cannot be opened for reading (missing, a folder, no
    // permission). Never raises.
    static int64_t GetFileSize(const YString& path);
    // Fills each record given (null ones are skipped) with the file's creation, last-write and
    // last-access time, in universal time with microseconds 0; returns true. Where the file system
    // keeps no creation time, the last-write time stands in. Raises "Cannot retrieve file time of
    // "{0}"." (with two blanks before the quote) when the file cannot be opened, and "Could not
    // set system times to {0}." when its times cannot be read.
    static bool GetFileTime(const YString& path, YDateTime* creation, YDateTime* lastWrite, YDateTime* lastAccess);

    // --- Changes (raise YException on failure) ------------------------------------------------
    // Deletes a file, read-only ones included, or a symbolic link itself. "Could not delete file
    // "{0}"."
    static void Delete(const YString& path);
    // Creates one folder unless DirectoryExists answers true for it. An existing folder created
    // meanwhile by someone else counts as created. "Could not create path "{0}"."
    static void CreateDirectory(const YString& path);
    // Creates every missing folder of a "/"-separated path, the outermost first. "Could not
    // create path "{0}"." naming the folder that failed, or the whole path when it still is not
    // a folder afterwards.
    static void CreatePath(const YString& path);
    // Renames or moves a file or folder within one file system, never replacing an existing
    // target; nothing happens when the two names are the same text. "Could not rename file
    // "{0}" to "{1}"."
    static void Rename(const YString& from, const YString& to);
    // Removes an empty folder. "Could not remove directory "{0}"."
    static void RemoveDirectory(const YString& path);
    // Copies the bytes of one file, replacing the target; attributes and times are not copied.
    // The file streams' exceptions pass through.
    static void CopyFile(const YString& from, const YString& to);
    // Copies a file, or a folder with everything in it (entries in natural order). A symbolic
    // link to a folder is copied as a link holding the same text; other links are copied by
    // their contents. An empty source raises the file stream's empty-name message; an empty
    // target for a folder, or one inside the source folder, raises "Could not create path "{0}".".
    static void CopyTree(const YString& from, const YString& to);
    // Calls the function for every file and folder of a tree, depth-first, every folder after
    // everything in it; the starting folder itself last unless skipStartFolder is set. A path
    // that is not a folder (a symbolic link among them) is reported alone as a file. Stops at
    // the first exception of the listing or the function. An empty path raises "Could not access
    // path "{0}" to get file list.".
    static void ForEachFile(const YString& path, YFileFunction function, uint64_t userValue, bool skipStartFolder);
    // Deletes a file, or a folder with everything in it, the folder itself included; symbolic
    // links inside are deleted as links. Stops at the first failure: what was deleted stays
    // deleted. An empty path raises "Could not delete file "{0}".".
    static void DeleteAllFiles(const YString& path);

    // --- Listings -----------------------------------------------------------------------------
    // Appends the names of one folder, each the prefix joined with the entry's name, and, when
    // recursing, of its subfolders (each folder before its contents; symbolic links to folders
    // are listed but not entered). A folder the filter refuses is not listed. Never raises: a
    // folder that cannot be listed ends its part of the listing, what was appended stays.
    static void GetFileListRecursed(bool includeFolders, bool includeFiles, const YString& folder, const YString& prefix,
                                    bool recurse, YStringArray& list, const YFileMask* filter,
                                    YFolderFilter* folderFilter) noexcept;
    // Appends the names under a path (made absolute), relative to base when base is not empty and
    // absolute otherwise, then sorts the whole list in natural order. A path that is a file is
    // appended itself when include files is set and it passes the filter (no sorting then).
    static void GetFileList(bool includeFolders, bool includeFiles, const YString& base, const YString& path,
                            bool recurse, YStringArray& list, const YFileMask* filter = nullptr,
                            YFolderFilter* folderFilter = nullptr);
    // Appends the drives: "/" and the user's home folder.
    static void GetDrives(YStringArray& list);
    // True when a directory tree hides the entry: an empty name or one that begins with ".".
    // Nothing is hidden in the drive list (the empty folder).
    static bool IsHiddenEntry(const YString& folder, const YString& name);
    // The longest name in bytes of UTF-8 that an entry made in the folder may have: its file
    // system's limit (that of the nearest existing folder of the path), 255 when the system does
    // not say or no folder is given.
    static int64_t GetNameLimit(const YString& folder);

    // Raises the failure of a file operation: the template with the path as {0} and the second
    // path as {1}, then one blank and GetLastErrorText's text for the thread's last error, taken
    // first, before anything can change the error.
    [[noreturn]] static void RaiseError(const char* messageTemplate, const YString& path,
                                        const YString& secondPath = YString());
};

} // namespace corvale
