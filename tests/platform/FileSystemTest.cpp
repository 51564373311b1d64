/*
 * Runs the platform file calls on real files and folders and compares the outcome with what
 * std::filesystem and the POSIX calls set up or report. Each test works in a temporary folder that
 * the fixture makes and removes, and paths go in as UTF-16. After a failed call the reason is read
 * from GetLastErrorCode as an errno value. The user folder tests steer the lookup through HOME and
 * XDG_CONFIG_HOME, which belong to the whole process, so ScopedEnvironment puts them back.
 */
#include "platform/FileSystem.h"

#include "platform/LastError.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <pwd.h>
#include <unistd.h>

namespace corvale::platform
{
namespace
{

namespace fs = std::filesystem;

// Sets an environment variable for one scope and restores it afterwards.
class ScopedEnvironment
{
public:
    ScopedEnvironment(const char* name, const std::string& value) : name(name)
    {
        // The old value is copied before setenv runs, because setenv may invalidate the pointer
        // that getenv returned.
        if (const char* old = std::getenv(name))
            saved = old;
        ::setenv(name, value.c_str(), 1);
    }
    // A variable that was not set before is unset again, not left as an empty string.
    ~ScopedEnvironment()
    {
        if (saved)
            ::setenv(name, saved->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object; the callers here pass
    // literals.
    const char* name;
    std::optional<std::string> saved;
};

// A folder of its own for each test, removed afterwards.
class FileSystemTest : public testing::Test
{
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("corvale_platform_fs_" + std::to_string(::getpid()) + "_" +
                                              testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier process with the same id may have left, since TearDown does not
        // run when a test process dies.
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    std::u16string PathOf(const std::string& name) const { return (folder / name).u16string(); }
    void WriteFile(const std::string& name, const std::string& contents) const
    {
        // The temporary stream closes at the end of the statement, so the contents are written
        // before the next line looks at the file.
        std::ofstream(folder / name, std::ios::binary) << contents;
    }

    fs::path folder;
};

TEST_F(FileSystemTest, PathStatusLooksAtLinksWithoutLosingTheirTargets)
{
    WriteFile("file", "12345");
    fs::create_directory(folder / "sub");
    fs::create_directory_symlink(folder / "sub", folder / "subLink");
    fs::create_symlink(folder / "file", folder / "fileLink");
    fs::create_symlink(folder / "gone", folder / "dangling");

    struct Case
    {
        const char* name;
        bool folder;
        bool link;
        int64_t size;
    };
    // folder and size describe a link's target, link the name itself: fileLink reports 5, the size
    // of file. A dangling link still succeeds, unlike a missing name. A size of -1 means that it
    // is not compared.
    const Case cases[] = {
        {"file", false, false, 5}, {"sub", true, false, -1}, {"subLink", true, true, -1},
        {"fileLink", false, true, 5}, {"dangling", false, true, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PathStatus status;
        ASSERT_TRUE(GetPathStatus(PathOf(c.name), status));
        EXPECT_EQ(status.folder, c.folder);
        EXPECT_EQ(status.link, c.link);
        if (c.size >= 0)
        {
            EXPECT_EQ(status.size, c.size);
        }
    }
    PathStatus status;
    EXPECT_FALSE(GetPathStatus(PathOf("missing"), status));
    EXPECT_EQ(GetLastErrorCode(), ENOENT);
}

TEST_F(FileSystemTest, PathsHoldingAZeroUnitAreRefused)
{
    WriteFile("file", "x");
    // Cut at the zero, the path would name the existing file.
    std::u16string path = PathOf("file");
    // Appended as a single char16_t, because += with a literal stops at the first zero.
    path += u'\0';
    path += u"tail";
    EXPECT_FALSE(DeleteFile(path));
    EXPECT_EQ(GetLastErrorCode(), EINVAL);
    PathStatus status;
    EXPECT_FALSE(GetPathStatus(path, status));
    EXPECT_TRUE(fs::exists(folder / "file"));
}

TEST_F(FileSystemTest, MovePathNeverReplacesAnExistingTarget)
{
    WriteFile("a", "a");
    WriteFile("b", "b");
    // POSIX rename would silently replace an existing b, so MovePath has to refuse the target
    // itself.
    EXPECT_FALSE(MovePath(PathOf("a"), PathOf("b")));
    EXPECT_EQ(GetLastErrorCode(), EEXIST);
    EXPECT_TRUE(MovePath(PathOf("a"), PathOf("c")));
    EXPECT_FALSE(fs::exists(folder / "a"));
    EXPECT_TRUE(fs::exists(folder / "c"));
}

TEST_F(FileSystemTest, DirectoryReaderListsEntriesWithTheirKinds)
{
    WriteFile("file", "123");
    WriteFile(".hidden", "");
    fs::create_directory(folder / "sub");
    fs::create_directory_symlink(folder / "sub", folder / "subLink");

    DirectoryReader reader;
    ASSERT_TRUE(reader.Open(folder.u16string()));
    std::map<std::u16string, DirectoryEntry> entries;
    DirectoryEntry entry;
    while (reader.Next(entry))
        entries[entry.name] = entry;
    EXPECT_FALSE(reader.IsOpen());
    // The four are the names made above: the dot file is listed, while the "." and ".." entries
    // are left out.
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[u"file"].size, 3);
    EXPECT_FALSE(entries[u"file"].folder);
    EXPECT_TRUE(entries[u"sub"].folder);
    EXPECT_FALSE(entries[u"sub"].link);
    EXPECT_TRUE(entries[u"subLink"].folder);
    EXPECT_TRUE(entries[u"subLink"].link);
    EXPECT_TRUE(entries.count(u".hidden"));

    EXPECT_FALSE(reader.Open(PathOf("missing")));
    EXPECT_EQ(GetLastErrorCode(), ENOENT);
}

TEST_F(FileSystemTest, UserFoldersComeFromUserDirsOrTheirUsualNames)
{
    const std::string home = (folder / "home").string();
    fs::create_directories(folder / "home" / ".config");
    ScopedEnvironment homeVariable("HOME", home);
    // An empty value counts as unset: the user-dirs file is then looked for in .config below HOME.
    ScopedEnvironment configVariable("XDG_CONFIG_HOME", "");

    EXPECT_EQ(GetHomeFolder(), fs::path(home).u16string());
    EXPECT_EQ(GetUserFolder(UserFolder::Desktop), fs::path(home + "/Desktop").u16string());
    EXPECT_EQ(GetUserFolder(UserFolder::Downloads), fs::path(home + "/Downloads").u16string());
    EXPECT_EQ(GetUserFolder(UserFolder::Pictures), fs::path(home + "/Pictures").u16string());

    // The file is not cached: the calls above gave the usual names, and the same calls below give
    // its values. $HOME is expanded and a trailing slash dropped, so "$HOME/" yields the home
    // folder itself.
    std::ofstream(folder / "home" / ".config" / "user-dirs.dirs")
        << "# written by xdg-user-dirs-update\n"
           "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
           "XDG_DOWNLOAD_DIR=\"/data/downloads/\"\n"
           "XDG_DOCUMENTS_DIR=\"$HOME/\"\n"
           "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
    EXPECT_EQ(GetUserFolder(UserFolder::Desktop), fs::path(home + "/Schreibtisch").u16string());
    EXPECT_EQ(GetUserFolder(UserFolder::Downloads), u"/data/downloads");
    EXPECT_EQ(GetUserFolder(UserFolder::Documents), fs::path(home).u16string());
    EXPECT_EQ(GetUserFolder(UserFolder::Pictures), fs::path(home + "/Bilder").u16string());

    // XDG_CONFIG_HOME moves the file.
    fs::create_directories(folder / "config");
    std::ofstream(folder / "config" / "user-dirs.dirs") << "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n";
    // A second guard on the same variable works because the two end in reverse order: this one
    // restores the empty string, then configVariable the value from before the test.
    ScopedEnvironment movedConfig("XDG_CONFIG_HOME", (folder / "config").string());
    EXPECT_EQ(GetUserFolder(UserFolder::Desktop), fs::path(home + "/Bureau").u16string());
    // Documents has no entry in the new file, so the usual name comes back; the old file no longer
    // counts.
    EXPECT_EQ(GetUserFolder(UserFolder::Documents), fs::path(home + "/Documents").u16string());
}

// A relative or empty HOME names no folder of its own (it would be read below the host's current
// folder): the account's home folder from the system's record stands in, and the user folders
// lie below it. Before, a relative HOME came back as it was, and every folder below it was
// relative too. Only paths are compared: nothing below the account's folder is read (the
// user-dirs file comes from a folder of the test's).
TEST_F(FileSystemTest, ARelativeHomeIsPassedOverForTheAccountsHomeFolder)
{
    struct passwd record = {};
    struct passwd* found = nullptr;
    // The strings in record point into this buffer, so it has to stay alive until pw_dir is copied
    // into account.
    std::string buffer(16384, '\0');
    ASSERT_EQ(::getpwuid_r(::getuid(), &record, buffer.data(), buffer.size(), &found), 0);
    ASSERT_NE(found, nullptr);
    std::string account = found->pw_dir;
    // Trailing slashes would spoil the comparison below; the size test keeps a lone "/" whole.
    while (account.size() > 1 && account.back() == '/')
        account.pop_back();
    ASSERT_EQ(account.front(), '/');

    fs::create_directories(folder / "config");
    ScopedEnvironment configVariable("XDG_CONFIG_HOME", (folder / "config").string());
    for (const char* home : {"h", "./h", "h/", ""})
    {
        SCOPED_TRACE(home);
        ScopedEnvironment homeVariable("HOME", home);
        EXPECT_EQ(GetHomeFolder(), fs::path(account).u16string());
        // For an account whose home is the root, plain joining would give "//Documents".
        EXPECT_EQ(GetUserFolder(UserFolder::Documents), fs::path(account == "/" ? "/Documents" : account + "/Documents").u16string());
    }
}

TEST_F(FileSystemTest, ReadFileTimesTellsOpenFailuresApart)
{
    FileTimes times;
    EXPECT_EQ(ReadFileTimes(PathOf("missing"), times), FileTimesResult::OpenFailed);
    EXPECT_EQ(GetLastErrorCode(), ENOENT);
    WriteFile("file", "x");
    EXPECT_EQ(ReadFileTimes(PathOf("file"), times), FileTimesResult::Done);
    EXPECT_GT(times.lastWriteSeconds, 1'600'000'000);
    // Creation may lie up to five seconds before the last write: with a last write at 100, 95
    // passes and 94 fails.
    EXPECT_GE(times.creationSeconds, times.lastWriteSeconds - 5);
}

// The name limit is the folder's file system's, asked of the nearest folder that exists; without
// a folder, or where the system does not say, the usual 255 bytes.
TEST_F(FileSystemTest, TheNameLimitIsTheFolderFileSystemsOwn)
{
    const long expected = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    // pathconf returns -1 on an error or when there is no limit, and neither would be a value to
    // compare with.
    ASSERT_GT(expected, 0);
    EXPECT_EQ(GetNameLimit(folder.u16string()), expected);
    EXPECT_EQ(GetNameLimit((folder / "missing" / "deeper").u16string()), expected);
    EXPECT_EQ(GetNameLimit(folder.u16string() + u"/"), expected);
    WriteFile("file", "x");
    // A regular file stands where a folder is needed, so the search has to go on up to the test's
    // folder.
    EXPECT_EQ(GetNameLimit(PathOf("file/below")), expected);
    EXPECT_EQ(GetNameLimit(u"/proc"), ::pathconf("/proc", _PC_NAME_MAX));
    EXPECT_EQ(GetNameLimit(u""), kDefaultNameLimit);
    EXPECT_EQ(GetNameLimit(u"relative/missing"), kDefaultNameLimit);
    EXPECT_EQ(kDefaultNameLimit, 255);
}

} // namespace
} // namespace corvale::platform
