#pragma once

#include "core/strings/YString.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace corvale
{

// The kinds of system folder, the argument of GetSystemFolderPath. Kinds that have no meaning on
// this system (start menus, program files, the Windows folder, ...) resolve to an empty path.
enum YSystemFolderKind : int32_t
{
    kFolderCommonAppData = 0, // the machine's data folder + vendor; per user when not writable
    kFolderUserAppData = 1, // the user's configuration folder + vendor
    kFolderUserHome = 2, // the parent of the documents folder
    kFolderCommonDocuments = 3, // none here: answers kind 4
    kFolderDocuments = 4,
    kFolderProgramFiles = 5,
    kFolderCommonProgramFiles = 6,
    kFolderCommonStartMenu = 7,
    kFolderStartMenu = 8,
    kFolderCommonPrograms = 9,
    kFolderPrograms = 10,
    kFolderCommonDesktop = 11,
    kFolderDesktop = 12,
    kFolderWindows = 13,
    kFolderCommonLibrary = 14, // kind 0 + "LIB"
    kFolderFonts = 15,
    kFolderDownloads = 16,
    kFolderMusic = 17,
    kFolderVideos = 18,
    kFolderPictures = 19,
    kFolderTemporary = 20, // the system's temporary folder
    kFolderPrivateTemporary = 21, // kind 1 + "!temp", created whenever it is asked for
    kSystemFolderCount = 22,
};

// The vendor folder name below the user's and the machine's data folders.
inline constexpr const char* kVendorFolderName = "Quenfold";

// What the folders are resolved from. FromProcess reads the process's environment; tests may
// fill one by hand. Every path is absolute with "/" separators; a relative value counts as unset.
struct YFolderEnvironment
{
    YString home; // the user's home folder
    YString configHome; // $XDG_CONFIG_HOME; empty for the default, home + ".config"
    YString dataHome; // $XDG_DATA_HOME; empty for the default, home + ".local/share"
    YString systemData; // the machine-wide data folder ("/usr/local/share")
    YString desktop;
    YString documents;
    YString downloads;
    YString pictures;
    YString fonts; // the machine's fonts folder
    YString temporary; // the system's temporary folder
    // Whether folders could be created at a path (the machine-wide data folder is used only then).
    std::function<bool(const YString& path)> canCreateIn;

    // The environment of the process. When CORVALE_DATA_ROOT is set, every folder lies inside it
    // in the default layout (home "<root>/home", machine data "<root>/usr/local/share", ...) and
    // neither HOME nor the XDG variables are read, so that tests never touch the real folders;
    // a relative CORVALE_DATA_ROOT leaves every data folder unresolved.
    static YFolderEnvironment FromProcess();
};

// The 22 system folders of one vendor, resolved once from an environment, and the data paths
// built on them: configuration files of the user and of the machine below the vendor folder,
// created on demand. The resolved table never changes, so any thread may use an instance; the
// process-wide instance is shared through Process().
class YDataFolders
{
public:
    YDataFolders(const YString& vendorName, const YFolderEnvironment& environment);

    // The process-wide folders of the product's vendor, resolved from the process's environment
    // on the first call (under a lock, so once even when several threads ask together).
    static std::shared_ptr<const YDataFolders> Process();
    // Drops the process-wide folders so that the next call resolves them again from the
    // environment; for tests that change it.
    static void ForgetProcessFolders();

    // The resolved folder of a kind (empty when unresolved); kind 21 is created first. Raises
    // "Index out of range." (code 2) for a kind outside 0 to 21, and for an unresolved kind 21 the
    // unresolved-folder message; a failed creation raises the file operation's message.
    YString GetSystemFolderPath(int32_t kind) const;

    // The user's data path for a relative path: answered when it exists; otherwise the machine's
    // path when fallBackToGlobal is set, else created. A failed creation is swallowed (the
    // caller's file access reports it). Raises "Could not resolve the data folder for "{0}"."
    // when the user's folder is unknown.
    YString GetDataPath_User(const YString& relativePath, bool fallBackToGlobal) const;
    // The machine's data path for a relative path, created on the way; failures as above.
    YString GetDataPath_Global(const YString& relativePath) const;
    // A file in the user's data folder named dataFolderName (the vendor folder itself when
    // empty), the folder created. With copyFromGlobal, a missing user file is first copied from
    // the machine's one; a missing machine file leaves the user file absent.
    YString GetDataPath_File_User(const YString& dataFolderName, const YString& fileName, bool copyFromGlobal) const;
    // A file in the machine's data folder named dataFolderName, the folder created.
    YString GetDataPath_File_Global(const YString& dataFolderName, const YString& fileName) const;

private:
    // The folder of a kind joined with the relative path; raises when the folder is unresolved.
    YString DataPathBelow(int32_t kind, const YString& relativePath) const;

    YString folders[kSystemFolderCount];
};

// The process-wide folder of a kind: YDataFolders::Process()->GetSystemFolderPath(kind).
YString GetSystemFolderPath(int32_t kind);

// A sibling of a path: its parent folder joined with the name.
YString GetSiblingPath(const YString& path, const YString& name);

} // namespace corvale
