#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace corvale::platform
{

// Queries and changes of files and folders by UTF-16 path, for the framework's file operations
// and file lists: status, creation and removal of folders, deletion, moving, file times, symbolic
// links, folder listings and the user's standard folders. Each failing call returns false and
// leaves the reason in the thread's last error (LastError.h). Callable from any thread.

// What is at a path. The path's last component is looked at without following a symbolic link,
// so a dangling link still exists; folder, size and time are those of the link's target when
// it has one.
struct PathStatus
{
    bool folder = false; // a folder, or a symbolic link to one
    bool link = false; // the path itself is a symbolic link
    int64_t size = 0; // bytes
    int64_t lastWriteSeconds = 0; // universal time, seconds since 1970-01-01 00:00:00
};

// False when there is nothing at the path, not even a dangling symbolic link.
bool GetPathStatus(std::u16string_view path, PathStatus& status);

// One folder with the default permissions (as narrowed by the process's file-creation mask).
bool CreateFolder(std::u16string_view path);
// An empty folder.
bool RemoveFolder(std::u16string_view path);
// A file, or a symbolic link itself (never its target). Folders are refused.
bool DeleteFile(std::u16string_view path);
// Renames or moves a file or folder within one file system; an existing target is never
// replaced (EEXIST).
bool MovePath(std::u16string_view from, std::u16string_view to);

// The text a symbolic link holds, and a new link at a path holding a text.
bool ReadSymbolicLink(std::u16string_view path, std::u16string& target);
bool CreateSymbolicLink(std::u16string_view target, std::u16string_view path);

// Time stamps of a file in universal time, seconds since 1970-01-01 00:00:00.
struct FileTimes
{
    int64_t creationSeconds = 0; // the birth time; the last-write time where the file system keeps none
    int64_t lastWriteSeconds = 0;
    int64_t lastAccessSeconds = 0;
};

enum class FileTimesResult
{
    Done,
    OpenFailed, // the file could not be opened for reading
    ReadFailed, // the opened file's times could not be read
};

// Opens the file for reading (following symbolic links), reads its times and closes it again.
FileTimesResult ReadFileTimes(std::u16string_view path, FileTimes& times);

// One entry of a folder listing.
struct DirectoryEntry
{
    std::u16string name; // inside its folder
    bool folder = false; // a folder, or a symbolic link to one
    bool link = false; // a symbolic link
    int64_t size = 0; // bytes; that of the link's target for a link
    int64_t lastWriteSeconds = 0; // universal time, seconds since 1970-01-01 00:00:00
};

// A pass over the entries of one folder, in the order the system keeps them; "." and ".." are
// left out. Owned by one thread for one listing.
class DirectoryReader
{
public:
    DirectoryReader() noexcept = default;
    DirectoryReader(const DirectoryReader&) = delete;
    DirectoryReader& operator=(const DirectoryReader&) = delete;
    ~DirectoryReader();

    // Closes any running pass and starts one over the folder.
    bool Open(std::u16string_view path);
    bool IsOpen() const noexcept { return directory != nullptr; }
    // The next entry; false at the end of the folder (or on a reading error, which leaves the
    // thread's last error set), after which the pass is closed.
    bool Next(DirectoryEntry& entry);
    void Close() noexcept;

private:
    void* directory = nullptr; // the system's DIR
};

// The user's home folder: $HOME when it is absolute, else the system's record of the user (a
// relative HOME is passed over); empty when neither knows it.
std::u16string GetHomeFolder();

// The user's standard folders, as the desktop's user-dirs.dirs names them (below
// $XDG_CONFIG_HOME, else ~/.config), falling back to "Desktop", "Documents", "Downloads" and
// "Pictures" in the home folder. Empty when the home folder is unknown. The folder need not exist.
enum class UserFolder
{
    Desktop,
    Documents,
    Downloads,
    Pictures,
};
std::u16string GetUserFolder(UserFolder kind);

// The longest name in bytes (the system's encoding, UTF-8) that an entry of the folder may have:
// what the folder's file system allows (pathconf's _PC_NAME_MAX), asked of the nearest folder of
// the path that exists, so that a folder still to be made answers for the one it would be made
// in. kDefaultNameLimit when the system does not say.
inline constexpr int64_t kDefaultNameLimit = 255;
int64_t GetNameLimit(std::u16string_view folder);

} // namespace corvale::platform
