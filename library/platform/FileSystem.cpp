/*
 * UTF-16 paths are converted to the system's bytes and handed to one or a few system calls, whose
 * errno stays behind as the reason for a failure. Path queries and folder listings fill their
 * results through the same helper, so links are treated alike in both. The standard folders are
 * worked out from environment variables, the account record and a small settings file. Apart from
 * the open listing that a reader object holds between calls, nothing is remembered, so each call
 * sees the disk as it is then.
 */
#include "platform/FileSystem.h"

#include "platform/LastError.h"
#include "platform/TextConversion.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvale::platform
{
namespace
{

// The system's form of a path. A path holding a zero unit would reach the system cut short and
// name another file, so it is refused (EINVAL).
bool ToSystemPath(std::u16string_view path, std::string& systemPath)
{
    if (path.find(u'\0') != std::u16string_view::npos)
    {
        errno = EINVAL;
        return false;
    }
    systemPath = Utf16ToUtf8(path);
    return true;
}

void FillFromStat(const struct stat& status, bool& folder, int64_t& size, int64_t& lastWriteSeconds)
{
    folder = S_ISDIR(status.st_mode);
    size = static_cast<int64_t>(status.st_size);
    // Only whole seconds are kept; the fraction is dropped.
    lastWriteSeconds = static_cast<int64_t>(status.st_mtim.tv_sec);
}

// Fills the status of an entry already looked at without following links: a link takes its
// target's kind, size and time when the target exists.
void FillStatus(int folderDescriptor, const char* path, const struct stat& linkStatus, bool& folder, bool& link,
                int64_t& size, int64_t& lastWriteSeconds)
{
    link = S_ISLNK(linkStatus.st_mode);
    // The link's own values go in first and stay when the target cannot be reached: a dangling
    // link reports no folder and its own size and time.
    FillFromStat(linkStatus, folder, size, lastWriteSeconds);
    if (link)
    {
        struct stat targetStatus = {};
        // Flag 0 follows the link. A relative path is resolved against the given folder, which is
        // the current one for AT_FDCWD.
        if (::fstatat(folderDescriptor, path, &targetStatus, 0) == 0)
            FillFromStat(targetStatus, folder, size, lastWriteSeconds);
    }
}

// An unset variable and an empty one look the same to callers.
std::string GetEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

// $HOME when it is an absolute path, else the system's record of the account. A relative HOME
// would name a folder below whatever the current folder is (the host's), so it is passed over like
// a relative XDG_CONFIG_HOME.
std::string GetHomeFolderBytes()
{
    std::string home = GetEnvironment("HOME");
    if (!home.empty() && home.front() == '/')
        return home;
    struct passwd record = {};
    struct passwd* found = nullptr;
    std::string buffer(16384, '\0');
    // A zero result with a null found means that the account has no record. The folder text lies
    // inside buffer, so it is copied into a string before buffer goes away.
    if (::getpwuid_r(::getuid(), &record, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr)
        return std::string(found->pw_dir);
    return {};
}

// Turns "/home/ann//" into "/home/ann"; the size check keeps "/" from becoming empty.
std::string WithoutTrailingSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// The folder that user-dirs.dirs gives for a key such as "XDG_DESKTOP_DIR", or empty. Its lines
// read KEY="$HOME/Name" or KEY="/absolute/path".
std::string ReadUserDirsEntry(const std::string& home, const char* key)
{
    std::string configHome = GetEnvironment("XDG_CONFIG_HOME");
    if (configHome.empty() || configHome[0] != '/')
        configHome = home + "/.config";
    // When the file is missing, the first getline fails and the result is empty, which makes the
    // caller use its fallback.
    std::ifstream file(configHome + "/user-dirs.dirs");
    std::string line;
    // The "=" is part of the match, so a longer key that merely begins with this one is not taken.
    const std::string prefix = std::string(key) + "=";
    while (std::getline(file, line))
    {
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, prefix.size(), prefix) != 0)
            continue;
        std::string value = line.substr(start + prefix.size());
        // Trailing blanks and the "\r" of a CR LF line end must go first, or the closing quote
        // would not be the last character and the quotes would stay.
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r'))
            value.pop_back();
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // With home "/home/ann", "$HOME/Desk" gives "/home/ann/Desk". A home of "/" is dropped
        // before joining, so the result is "/Desk" and not "//Desk". The check of the sixth
        // character keeps a name such as "$HOMEX" from being expanded.
        if (value.compare(0, 5, "$HOME") == 0 && (value.size() == 5 || value[5] == '/'))
            return WithoutTrailingSlash((home == "/" ? std::string() : home) + value.substr(5));
        // Any other value, such as a relative one, is passed over and the search goes on, so the
        // first usable line wins.
        if (!value.empty() && value[0] == '/')
            return WithoutTrailingSlash(value);
    }
    return {};
}

} // namespace

bool GetPathStatus(std::u16string_view path, PathStatus& status)
{
    std::string systemPath;
    if (!ToSystemPath(path, systemPath))
        return false;
    struct stat linkStatus = {};
    if (::lstat(systemPath.c_str(), &linkStatus) != 0)
        return false;
    FillStatus(AT_FDCWD, systemPath.c_str(), linkStatus, status.folder, status.link, status.size,
               status.lastWriteSeconds);
    return true;
}

bool CreateFolder(std::u16string_view path)
{
    std::string systemPath;
    // Makes the last component only: a missing parent folder or an existing entry is a failure.
    return ToSystemPath(path, systemPath) && ::mkdir(systemPath.c_str(), 0777) == 0;
}

bool RemoveFolder(std::u16string_view path)
{
    std::string systemPath;
    return ToSystemPath(path, systemPath) && ::rmdir(systemPath.c_str()) == 0;
}

bool DeleteFile(std::u16string_view path)
{
    std::string systemPath;
    return ToSystemPath(path, systemPath) && ::unlink(systemPath.c_str()) == 0;
}

bool MovePath(std::u16string_view from, std::u16string_view to)
{
    std::string systemFrom;
    std::string systemTo;
    if (!ToSystemPath(from, systemFrom) || !ToSystemPath(to, systemTo))
        return false;
    // With this flag the system checks for the target and moves in a single step, so no other
    // process can slip a target in between.
    if (::renameat2(AT_FDCWD, systemFrom.c_str(), AT_FDCWD, systemTo.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // These two errors can mean that the flag or the call is not supported. Any other, such as
    // EEXIST, is the final answer. An EINVAL with another cause, such as moving a folder into
    // itself, comes back from the plain rename below.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system that cannot refuse the replacement itself: look first. Another process may
    // still create the target in between; nothing better is offered there.
    struct stat targetStatus = {};
    // Looks without following links, so that a dangling link at the target also counts as
    // existing.
    if (::lstat(systemTo.c_str(), &targetStatus) == 0)
    {
        errno = EEXIST;
        return false;
    }
    return ::rename(systemFrom.c_str(), systemTo.c_str()) == 0;
}

bool ReadSymbolicLink(std::u16string_view path, std::u16string& target)
{
    std::string systemPath;
    if (!ToSystemPath(path, systemPath))
        return false;
    std::string buffer(256, '\0');
    for (;;)
    {
        const ssize_t length = ::readlink(systemPath.c_str(), buffer.data(), buffer.size());
        if (length < 0)
            return false;
        // readlink cuts a long text without saying so and adds no zero byte. Only a result shorter
        // than the buffer is surely complete: exactly 256 bytes in the first round leads to
        // another try with 512.
        if (static_cast<size_t>(length) < buffer.size())
        {
            buffer.resize(static_cast<size_t>(length));
            target = Utf8ToUtf16(buffer);
            return true;
        }
        buffer.resize(buffer.size() * 2);
    }
}

bool CreateSymbolicLink(std::u16string_view target, std::u16string_view path)
{
    std::string systemTarget;
    std::string systemPath;
    // The target text is stored as given and need not name anything that exists.
    return ToSystemPath(target, systemTarget) && ToSystemPath(path, systemPath) &&
           ::symlink(systemTarget.c_str(), systemPath.c_str()) == 0;
}

FileTimesResult ReadFileTimes(std::u16string_view path, FileTimes& times)
{
    std::string systemPath;
    if (!ToSystemPath(path, systemPath))
        return FileTimesResult::OpenFailed;
    // Non-blocking, so that a named pipe does not wait for a writer.
    int descriptor = -1;
    do
        descriptor = ::open(systemPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0)
        return FileTimesResult::OpenFailed;

    FileTimesResult result = FileTimesResult::Done;
    struct statx extended = {};
    // The empty path with AT_EMPTY_PATH asks about the open descriptor itself, so the times belong
    // to the file that was opened even if its path has since been given to another.
    if (::statx(descriptor, "", AT_EMPTY_PATH, STATX_MTIME | STATX_ATIME | STATX_BTIME, &extended) == 0)
    {
        times.lastWriteSeconds = extended.stx_mtime.tv_sec;
        times.lastAccessSeconds = extended.stx_atime.tv_sec;
        // The call can succeed without a birth time; the returned mask tells whether the field was
        // filled.
        times.creationSeconds =
            (extended.stx_mask & STATX_BTIME) != 0 ? extended.stx_btime.tv_sec : extended.stx_mtime.tv_sec;
    }
    else
    {
        // Where statx fails, fstat still gives two of the times, and the last write stands in for
        // the creation.
        struct stat status = {};
        if (::fstat(descriptor, &status) == 0)
        {
            times.lastWriteSeconds = status.st_mtim.tv_sec;
            times.lastAccessSeconds = status.st_atim.tv_sec;
            times.creationSeconds = status.st_mtim.tv_sec;
        }
        else
            result = FileTimesResult::ReadFailed;
    }
    // Keeps close from overwriting the error that explains a ReadFailed.
    LastErrorKeeper keep;
    ::close(descriptor);
    return result;
}

// --- DirectoryReader -----------------------------------------------------------------------------

DirectoryReader::~DirectoryReader()
{
    Close();
}

bool DirectoryReader::Open(std::u16string_view path)
{
    // Comes before the path check, so a failed Open also leaves no earlier pass running.
    Close();
    std::string systemPath;
    if (!ToSystemPath(path, systemPath))
        return false;
    directory = ::opendir(systemPath.c_str());
    return directory != nullptr;
}

bool DirectoryReader::Next(DirectoryEntry& entry)
{
    DIR* const handle = static_cast<DIR*>(directory);
    if (handle == nullptr)
        return false;
    for (;;)
    {
        // readdir returns null both at the end and on an error, and sets errno only for the error.
        // Without this reset, an old value would make a normal end look like a failure.
        errno = 0;
        const struct dirent* record = ::readdir(handle);
        if (record == nullptr)
        {
            // Carries that errno, 0 at a normal end, past the closing of the folder.
            LastErrorKeeper keep;
            Close();
            return false;
        }
        const char* name = record->d_name;
        // Drops exactly "." and ".."; hidden names such as ".config" are listed.
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;

        entry.name = Utf8ToUtf16(name);
        struct stat linkStatus = {};
        // The name is looked up relative to the open folder, so no full path is needed and a
        // folder renamed during the pass is still read correctly.
        if (::fstatat(::dirfd(handle), name, &linkStatus, AT_SYMLINK_NOFOLLOW) == 0)
            FillStatus(::dirfd(handle), name, linkStatus, entry.folder, entry.link, entry.size,
                       entry.lastWriteSeconds);
        else
        {
            // Gone since the folder was read: keep what the listing itself says.
            entry.folder = record->d_type == DT_DIR;
            // A file system that does not report kinds in its listing leaves both flags false
            // here.
            entry.link = record->d_type == DT_LNK;
            entry.size = 0;
            entry.lastWriteSeconds = 0;
        }
        return true;
    }
}

void DirectoryReader::Close() noexcept
{
    if (directory != nullptr)
    {
        ::closedir(static_cast<DIR*>(directory));
        // Makes a repeated Close harmless: Next closes at the end, and Open and the destructor
        // close again.
        directory = nullptr;
    }
}

// --- Standard folders ----------------------------------------------------------------------------

std::u16string GetHomeFolder()
{
    return Utf8ToUtf16(WithoutTrailingSlash(GetHomeFolderBytes()));
}

std::u16string GetUserFolder(UserFolder kind)
{
    // Without its trailing slash, the home folder can be joined to "/Desktop" or "/.config" with a
    // single slash.
    const std::string home = WithoutTrailingSlash(GetHomeFolderBytes());
    if (home.empty())
        return {};
    // Desktop is the starting choice, replaced below for the other kinds.
    const char* key = "XDG_DESKTOP_DIR";
    const char* fallback = "/Desktop";
    if (kind == UserFolder::Documents)
    {
        key = "XDG_DOCUMENTS_DIR";
        fallback = "/Documents";
    }
    else if (kind == UserFolder::Downloads)
    {
        key = "XDG_DOWNLOAD_DIR";
        fallback = "/Downloads";
    }
    else if (kind == UserFolder::Pictures)
    {
        key = "XDG_PICTURES_DIR";
        fallback = "/Pictures";
    }
    std::string folder = ReadUserDirsEntry(home, key);
    if (folder.empty())
        folder = (home == "/" ? std::string() : home) + fallback;
    return Utf8ToUtf16(folder);
}

int64_t GetNameLimit(std::u16string_view folder)
{
    std::string path;
    if (folder.empty() || !ToSystemPath(folder, path))
        return kDefaultNameLimit;
    path = WithoutTrailingSlash(path);
    for (;;)
    {
        // pathconf also returns -1 when there is no fixed limit, and then leaves errno alone. The
        // reset keeps a stale ENOENT from being taken for a missing folder.
        errno = 0;
        const long limit = ::pathconf(path.c_str(), _PC_NAME_MAX);
        if (limit > 0)
            return static_cast<int64_t>(limit);
        // Only a missing part of the path is passed over, for the folder it would be made in.
        const std::size_t slash = path.find_last_of('/');
        if ((errno != ENOENT && errno != ENOTDIR) || slash == std::string::npos || path == "/")
            return kDefaultNameLimit;
        // Steps up one folder: if "/data/new/sub" is missing, "/data/new" and then "/data" are
        // asked. For "/new" the slash is at 0 and one character is kept, giving "/". Every round
        // shortens the path, so the loop ends.
        path.resize(slash == 0 ? 1 : slash);
    }
}

} // namespace corvale::platform
