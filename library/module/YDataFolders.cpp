/*
 * Resolves a vendor's system folders from a set of environment values and builds data paths on
 * them. FromProcess gathers the values, the constructor turns them into a fixed table, and Process
 * keeps one shared instance of that table behind a lock. An unresolved folder travels through the
 * table as an empty path and raises only when a data path or the private temporary folder is asked
 * for. User paths come first, and machine paths serve as a fallback or as the source of a copied
 * file.
 */
#include "module/YDataFolders.h"

#include "core/YErrorReporting.h"
#include "core/YException.h"
#include "core/strings/YFormatter.h"
#include "io/files/YFile.h"
#include "io/files/YPath.h"
#include "platform/Environment.h"
#include "platform/FileSystem.h"

#include <mutex>
#include <utility>

namespace corvale
{

namespace
{

constexpr const char* kUnresolvedMessage = "Could not resolve the data folder for \"{0}\".";

// The framework form of an absolute path; empty for an empty or relative one, so that nothing
// is ever resolved against the current folder (which would be the host's).
YString AbsoluteOrEmpty(const YString& path)
{
    if (path.IsEmpty() || (path.GetAt(0) != u'/' && path.GetAt(0) != u'\\'))
        return YString();
    return MakeAbsolutePath(path);
}

// Keeps an unknown folder empty through a chain of joins, so an unknown home also leaves the
// folders derived from it empty instead of turning them into bare relative names.
YString JoinIfResolved(const YString& folder, const YString& name)
{
    return folder.IsEmpty() ? YString() : CombinePath(folder, name);
}

std::mutex& ProcessFoldersLock()
{
    static std::mutex lock;
    return lock;
}

// The reference leads to shared state, so it may be used only while ProcessFoldersLock is held.
std::shared_ptr<const YDataFolders>& ProcessFolders()
{
    static std::shared_ptr<const YDataFolders> folders;
    return folders;
}

} // namespace

YFolderEnvironment YFolderEnvironment::FromProcess()
{
    YFolderEnvironment environment;
    // Set before the branch below, because both layouts need the temporary folder and the write
    // test.
    environment.temporary = YString(platform::GetTemporaryFolder());
    environment.canCreateIn = [](const YString& path) { return platform::CanCreateEntriesIn(path.ToU16String()); };

    const YString dataRoot(platform::GetEnvironmentVariable("CORVALE_DATA_ROOT"));
    if (!dataRoot.IsEmpty())
    {
        const YString root = AbsoluteOrEmpty(dataRoot);
        if (root.IsEmpty())
            return environment; // a relative root resolves nothing rather than the host's folder
        // With the root "/t", home becomes "/t/home" and the documents "/t/home/Documents". The
        // configuration and data homes stay empty, so the constructor derives "/t/home/.config"
        // and "/t/home/.local/share" from home.
        environment.home = CombinePath(root, YString::Literal("home"));
        environment.systemData = CombinePath(root, YString::Literal("usr/local/share"));
        environment.fonts = CombinePath(root, YString::Literal("usr/share/fonts"));
        environment.desktop = CombinePath(environment.home, YString::Literal("Desktop"));
        environment.documents = CombinePath(environment.home, YString::Literal("Documents"));
        environment.downloads = CombinePath(environment.home, YString::Literal("Downloads"));
        environment.pictures = CombinePath(environment.home, YString::Literal("Pictures"));
        return environment;
    }

    environment.home = YString(platform::GetHomeFolder());
    environment.configHome = YString(platform::GetEnvironmentVariable("XDG_CONFIG_HOME"));
    environment.dataHome = YString(platform::GetEnvironmentVariable("XDG_DATA_HOME"));
    environment.systemData = YString::Literal("/usr/local/share");
    environment.fonts = YString::Literal("/usr/share/fonts");
    environment.desktop = YString(platform::GetUserFolder(platform::UserFolder::Desktop));
    environment.documents = YString(platform::GetUserFolder(platform::UserFolder::Documents));
    environment.downloads = YString(platform::GetUserFolder(platform::UserFolder::Downloads));
    environment.pictures = YString(platform::GetUserFolder(platform::UserFolder::Pictures));
    return environment;
}

// With home "/home/u" and no other overrides, the user folder is "/home/u/.config" plus the
// vendor. The global one is the system data folder plus the vendor when writable, otherwise
// "/home/u/.local/share" plus the vendor.
YDataFolders::YDataFolders(const YString& vendorName, const YFolderEnvironment& environment)
{
    const YString home = AbsoluteOrEmpty(environment.home);
    YString configHome = AbsoluteOrEmpty(environment.configHome);
    if (configHome.IsEmpty())
        configHome = JoinIfResolved(home, YString::Literal(".config"));
    YString dataHome = AbsoluteOrEmpty(environment.dataHome);
    if (dataHome.IsEmpty())
        dataHome = JoinIfResolved(home, YString::Literal(".local/share"));

    const YString user = JoinIfResolved(configHome, vendorName);
    // The machine-wide folder serves all users only where this user may write into it; otherwise
    // the machine's settings are kept per user, apart from the user's own configuration.
    YString global = JoinIfResolved(AbsoluteOrEmpty(environment.systemData), vendorName);
    // A missing canCreateIn counts as not writable; calling an empty std::function would throw.
    // The test is made on the vendor's folder, not on its parent.
    if (!global.IsEmpty() && !(environment.canCreateIn && environment.canCreateIn(global)))
        global = YString();
    if (global.IsEmpty())
        global = JoinIfResolved(dataHome, vendorName);

    const YString documents = AbsoluteOrEmpty(environment.documents);

    // Kinds without an assignment here keep their default empty string.
    folders[kFolderCommonAppData] = global;
    folders[kFolderUserAppData] = user;
    // Taken from the documents folder, not from environment.home: documents at "/data/u/Docs" give
    // "/data/u".
    folders[kFolderUserHome] = documents.IsEmpty() ? YString() : GetParentPath(documents);
    folders[kFolderCommonDocuments] = documents; // no machine-wide documents folder here
    folders[kFolderDocuments] = documents;
    folders[kFolderDesktop] = AbsoluteOrEmpty(environment.desktop);
    folders[kFolderCommonLibrary] = JoinIfResolved(global, YString::Literal("LIB"));
    folders[kFolderFonts] = AbsoluteOrEmpty(environment.fonts);
    folders[kFolderDownloads] = AbsoluteOrEmpty(environment.downloads);
    folders[kFolderPictures] = AbsoluteOrEmpty(environment.pictures);
    folders[kFolderTemporary] = AbsoluteOrEmpty(environment.temporary);
    folders[kFolderPrivateTemporary] = JoinIfResolved(user, YString::Literal("!temp"));
}

// The returned pointer is copied before the lock is released and keeps the table alive even if
// ForgetProcessFolders runs afterwards. If resolving throws, nothing is stored and the next call
// tries again.
std::shared_ptr<const YDataFolders> YDataFolders::Process()
{
    std::lock_guard<std::mutex> hold(ProcessFoldersLock());
    std::shared_ptr<const YDataFolders>& folders = ProcessFolders();
    if (!folders)
        folders = std::make_shared<const YDataFolders>(YString(kVendorFolderName), YFolderEnvironment::FromProcess());
    return folders;
}

void YDataFolders::ForgetProcessFolders()
{
    // Declared outside the locked block, so that if this was the last reference, the table is
    // destroyed after the lock has been released.
    std::shared_ptr<const YDataFolders> previous;
    {
        std::lock_guard<std::mutex> hold(ProcessFoldersLock());
        previous = std::exchange(ProcessFolders(), nullptr);
    }
}

// The range check must come before the table access. Creation of the private temporary folder is
// repeated on each request, so one deleted in the meantime comes back, and its failure reaches the
// caller, unlike those of the data paths.
YString YDataFolders::GetSystemFolderPath(int32_t kind) const
{
    if (kind < 0 || kind >= kSystemFolderCount)
        throw YException(YString::Literal("Index out of range."), kErrorInvalidArgument);
    const YString& folder = folders[kind];
    if (kind == kFolderPrivateTemporary)
    {
        if (folder.IsEmpty())
            throw YException(YFormatter(kUnresolvedMessage).AddString(YString::Literal("!temp")).GetResult(),
                             kErrorGeneral);
        YFile::CreatePath(folder);
    }
    return folder;
}

// An empty folder must raise before the join, since the relative path alone would otherwise go on
// to MakeAbsolutePath.
YString YDataFolders::DataPathBelow(int32_t kind, const YString& relativePath) const
{
    const YString& folder = folders[kind];
    if (folder.IsEmpty())
        throw YException(YFormatter(kUnresolvedMessage).AddString(relativePath).GetResult(), kErrorGeneral);
    return MakeAbsolutePath(CombinePath(folder, relativePath));
}

// The path itself is created as a folder, so relativePath must name a folder; files go through
// GetDataPath_File_User. An unresolved folder still raises, because DataPathBelow runs outside the
// guarded call. With the fallback set, a missing user folder is not created, but the machine's one
// is.
YString YDataFolders::GetDataPath_User(const YString& relativePath, bool fallBackToGlobal) const
{
    const YString path = DataPathBelow(kFolderUserAppData, relativePath);
    if (YFile::Exists(path))
        return path;
    if (fallBackToGlobal)
        return GetDataPath_Global(relativePath);
    // A folder that cannot be made shows up as the caller's failing file access, with its path.
    GuardedCall("YModule::GetDataPath_User", [&] { YFile::CreatePath(path); });
    return path;
}

YString YDataFolders::GetDataPath_Global(const YString& relativePath) const
{
    const YString path = DataPathBelow(kFolderCommonAppData, relativePath);
    GuardedCall("YModule::GetDataPath_Global", [&] { YFile::CreatePath(path); });
    return path;
}

YString YDataFolders::GetDataPath_File_User(const YString& dataFolderName, const YString& fileName,
                                           bool copyFromGlobal) const
{
    // Passing false keeps the result in the user's folder, even when only the machine's folder
    // exists.
    const YString path = CombinePath(GetDataPath_User(dataFolderName, false), fileName);
    // An existing user file is never overwritten. The machine path is worked out inside the
    // guarded call, so an unresolved or failing machine folder does not stop the user path from
    // being returned.
    if (copyFromGlobal && !YFile::Exists(path))
        GuardedCall("YModule::GetDataPath_File_User",
                    [&] { YFile::CopyTree(GetDataPath_File_Global(dataFolderName, fileName), path); });
    return path;
}

// Only the folder is created, so the returned file may not exist yet.
YString YDataFolders::GetDataPath_File_Global(const YString& dataFolderName, const YString& fileName) const
{
    return CombinePath(GetDataPath_Global(dataFolderName), fileName);
}

YString GetSystemFolderPath(int32_t kind)
{
    // The temporary shared pointer holds the table until the call has returned its copy of the
    // path.
    return YDataFolders::Process()->GetSystemFolderPath(kind);
}

YString GetSiblingPath(const YString& path, const YString& name)
{
    return ReplaceFileName(path, name);
}

} // namespace corvale
