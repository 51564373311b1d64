#include "io/files/YFile.h"

#include "core/values/YDateTime.h"
#include "core/YErrorReporting.h"
#include "core/YException.h"
#include "core/strings/YFormatter.h"
#include "core/strings/YStringArray.h"
#include "io/files/YFileFinder.h"
#include "io/streams/YFileStream.h"
#include "io/files/YPath.h"
#include "platform/FileSystem.h"
#include "platform/LastError.h"

#include <cerrno>
#include <limits>
#include <string>

namespace corvale
{

namespace
{

constexpr const char* kFileTimeOpenMessage = "Cannot retrieve file time of  \"{0}\".";
constexpr const char* kFileTimeReadMessage = "Could not set system times to {0}.";
constexpr const char* kDeleteMessage = "Could not delete file \"{0}\".";
constexpr const char* kCreatePathMessage = "Could not create path \"{0}\".";
constexpr const char* kRenameMessage = "Could not rename file \"{0}\" to \"{1}\".";
constexpr const char* kRemoveDirectoryMessage = "Could not remove directory \"{0}\".";
constexpr const char* kAccessPathMessage = "Could not access path \"{0}\" to get file list.";

bool GetStatus(const YString& path, platform::PathStatus& status)
{
    return platform::GetPathStatus(path.ToU16String(), status);
}

// A folder in its own right: not a symbolic link to one. Walks enter only these.
bool IsRealFolder(const YString& path)
{
    platform::PathStatus status;
    return GetStatus(path, status) && status.folder && !status.link;
}

void SetFromSystemSeconds(YDateTime& record, int64_t seconds)
{
    record.SetFromSeconds(YDateTime::kUnixEpochSeconds + seconds);
}

void DeleteEntry(const YString& path, uint64_t /*userValue*/, bool folder)
{
    if (folder)
        YFile::RemoveDirectory(path);
    else
        YFile::Delete(path);
}

} // namespace

void YFile::RaiseError(const char* messageTemplate, const YString& path, const YString& secondPath)
{
    const YString errorText = GetLastErrorText();
    YFormatter formatter(messageTemplate);
    formatter.AddString(path).AddString(secondPath);
    YString message = formatter.GetResult();
    if (!errorText.IsEmpty())
    {
        message.Append(u' ');
        message.Append(errorText);
    }
    throw YException(message, kErrorGeneral);
}

// --- Tests ---------------------------------------------------------------------------------------

bool YFile::Exists(const YString& path)
{
    if (path.IsEmpty())
        return true;
    platform::PathStatus status;
    return GetStatus(path, status);
}

bool YFile::IsFile(const YString& path)
{
    if (path.IsEmpty())
        return false;
    platform::PathStatus status;
    return GetStatus(path, status) && !status.folder;
}

bool YFile::DirectoryExists(const YString& path)
{
    if (path.IsEmpty())
        return true;
    platform::PathStatus status;
    return GetStatus(path, status) && status.folder;
}

bool YFile::DirectoryAccessible(const YString& path)
{
    if (path.IsEmpty())
        return true;
    platform::PathStatus status;
    if (!GetStatus(path, status))
        return false;
    if (!status.folder)
    {
        // A dangling link has nothing behind it; anything else is simply not a folder.
        platform::SetLastErrorCode(status.link ? ENOENT : ENOTDIR);
        return false;
    }
    return true;
}

int64_t YFile::GetNameLimit(const YString& folder) { return platform::GetNameLimit(folder.ToU16String()); }

// --- Information ---------------------------------------------------------------------------------

int64_t YFile::GetFileSize(const YString& path)
{
    try
    {
        YFileStream stream(path, YFileStream::kRead);
        stream.Seek(0, YStream::kSeekFromEnd);
        return stream.GetPosition();
    }
    catch (const YException&)
    {
        return -1;
    }
}

bool YFile::GetFileTime(const YString& path, YDateTime* creation, YDateTime* lastWrite, YDateTime* lastAccess)
{
    platform::FileTimes times;
    switch (platform::ReadFileTimes(path.ToU16String(), times))
    {
    case platform::FileTimesResult::OpenFailed:
        RaiseError(kFileTimeOpenMessage, path);
    case platform::FileTimesResult::ReadFailed:
        RaiseError(kFileTimeReadMessage, path);
    case platform::FileTimesResult::Done:
        break;
    }
    if (creation != nullptr)
        SetFromSystemSeconds(*creation, times.creationSeconds);
    if (lastWrite != nullptr)
        SetFromSystemSeconds(*lastWrite, times.lastWriteSeconds);
    if (lastAccess != nullptr)
        SetFromSystemSeconds(*lastAccess, times.lastAccessSeconds);
    return true;
}

// --- Changes -------------------------------------------------------------------------------------

void YFile::Delete(const YString& path)
{
    // Permissions of the file itself do not stand in the way of deleting it here, so there is
    // nothing to clear first.
    if (!platform::DeleteFile(path.ToU16String()))
        RaiseError(kDeleteMessage, path);
}

void YFile::CreateDirectory(const YString& path)
{
    if (DirectoryExists(path))
        return;
    if (platform::CreateFolder(path.ToU16String()))
        return;
    // Another thread or process may have created it since the test above.
    const int errorCode = platform::GetLastErrorCode();
    if (errorCode == EEXIST && DirectoryExists(path))
        return;
    platform::SetLastErrorCode(errorCode);
    RaiseError(kCreatePathMessage, path);
}

void YFile::CreatePath(const YString& path)
{
    if (DirectoryExists(path))
        return;
    for (int32_t i = 0; i < path.GetLength(); ++i)
    {
        if (path.GetAt(i) == u'/')
            CreateDirectory(path.Left(i));
    }
    CreateDirectory(path);
    if (!DirectoryExists(path))
    {
        platform::SetLastErrorCode(ENOTDIR);
        RaiseError(kCreatePathMessage, path);
    }
}

void YFile::Rename(const YString& from, const YString& to)
{
    // Only the very same text is no change: names that differ in accents or letter case are
    // different files here.
    if (from == to)
        return;
    if (!platform::MovePath(from.ToU16String(), to.ToU16String()))
        RaiseError(kRenameMessage, from, to);
}

void YFile::RemoveDirectory(const YString& path)
{
    if (!platform::RemoveFolder(path.ToU16String()))
        RaiseError(kRemoveDirectoryMessage, path);
}

void YFile::CopyFile(const YString& from, const YString& to)
{
    YFileStream source(from, YFileStream::kRead);
    YFileStream target(to, YFileStream::kWrite | YFileStream::kCreate);
    CopyStream(source, target, std::numeric_limits<int64_t>::max());
    target.Close();
    source.Close();
}

void YFile::CopyTree(const YString& from, const YString& to)
{
    platform::PathStatus status;
    // An empty source would stand for the drive list: hand it to the file stream, which refuses it.
    if (from.IsEmpty() || !GetStatus(from, status) || !status.folder)
    {
        CopyFile(from, to);
        return;
    }
    if (to.IsEmpty())
    {
        platform::SetLastErrorCode(ENOENT);
        RaiseError(kCreatePathMessage, to);
    }
    if (status.link)
    {
        // Copying through a link to a folder could loop (a link to a parent) or copy a whole
        // foreign tree: the copy is a link holding the same text.
        std::u16string target;
        if (!platform::ReadSymbolicLink(from.ToU16String(), target) ||
            !platform::CreateSymbolicLink(target, to.ToU16String()))
            RaiseError(kCreatePathMessage, to);
        return;
    }
    // A target inside the source would be listed and copied into itself without end.
    YString sourceFolder = MakeAbsolutePath(from);
    if (sourceFolder.GetAt(sourceFolder.GetLength() - 1) != u'/')
        sourceFolder.Append(u'/');
    const YString absoluteTarget = MakeAbsolutePath(to);
    if (absoluteTarget.Left(sourceFolder.GetLength()) == sourceFolder)
    {
        platform::SetLastErrorCode(EINVAL);
        RaiseError(kCreatePathMessage, to);
    }
    CreatePath(to);
    YStringArray names;
    GetFileList(true, true, from, from, false, names);
    for (const YString& name : names)
        CopyTree(CombinePath(from, name), CombinePath(to, name));
}

void YFile::ForEachFile(const YString& path, YFileFunction function, uint64_t userValue, bool skipStartFolder)
{
    // An empty path would walk the drive list, the whole file system.
    if (path.IsEmpty())
    {
        platform::SetLastErrorCode(ENOENT);
        RaiseError(kAccessPathMessage, path);
    }
    if (!IsRealFolder(path))
    {
        function(path, userValue, false);
        return;
    }
    {
        YFileFinder finder(path, true, true, nullptr);
        YFileFinderEntry entry;
        while (finder.Next(entry))
        {
            const YString entryPath = CombinePath(path, entry.name);
            if (entry.folder && !entry.link)
                ForEachFile(entryPath, function, userValue, false);
            else
                function(entryPath, userValue, false);
        }
    }
    if (!skipStartFolder)
        function(path, userValue, true);
}

void YFile::DeleteAllFiles(const YString& path)
{
    if (path.IsEmpty())
    {
        platform::SetLastErrorCode(ENOENT);
        RaiseError(kDeleteMessage, path);
    }
    ForEachFile(path, DeleteEntry, 0, false);
}

} // namespace corvale
