#include "module/YDataFolders.h"

#include "core/YException.h"
#include "platform/Environment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

using namespace corvale;
namespace fs = std::filesystem;

namespace
{

YString Y(const fs::path& path)
{
    return YString(std::u16string_view(path.u16string()));
}

std::string Utf8(const YString& text)
{
    return fs::path(text.ToU16String()).string();
}

// Sets or clears an environment variable for one scope and restores it afterwards.
class ScopedEnvironment
{
public:
    ScopedEnvironment(const char* name, const char* value) : name(name)
    {
        if (const char* old = std::getenv(name))
            saved = old;
        if (value != nullptr)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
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
    const char* name;
    std::optional<std::string> saved;
};

// Each test gets a sandbox under the temporary folder that CORVALE_DATA_ROOT points at, so that
// no test reaches the real home folder; the process-wide folders are resolved anew around it.
class YDataFoldersTest : public testing::Test
{
protected:
    YDataFoldersTest()
        : sandbox(fs::temp_directory_path() / ("corvale_datafolders_" + std::to_string(::getpid()) + "_" +
                                               testing::UnitTest::GetInstance()->current_test_info()->name())),
          dataRoot("CORVALE_DATA_ROOT", sandbox.c_str())
    {
    }
    void SetUp() override
    {
        fs::remove_all(sandbox);
        fs::create_directories(sandbox);
        YDataFolders::ForgetProcessFolders();
    }
    void TearDown() override
    {
        YDataFolders::ForgetProcessFolders();
        std::error_code ignored;
        fs::remove_all(sandbox, ignored);
    }

    // An environment in the sandbox: home "<sandbox>/home", machine data "<sandbox>/system".
    YFolderEnvironment SandboxEnvironment(bool systemWritable = true) const
    {
        YFolderEnvironment environment;
        environment.home = Y(sandbox / "home");
        environment.systemData = Y(sandbox / "system");
        environment.documents = Y(sandbox / "home/Docs");
        environment.desktop = Y(sandbox / "home/Desk");
        environment.downloads = Y(sandbox / "home/Down");
        environment.pictures = Y(sandbox / "home/Pics");
        environment.fonts = Y(sandbox / "fonts");
        environment.temporary = Y(sandbox / "tmp");
        environment.canCreateIn = [systemWritable](const YString&) { return systemWritable; };
        return environment;
    }

    static void WriteFile(const fs::path& path, const std::string& contents)
    {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << contents;
    }
    static std::string ReadFile(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    const fs::path sandbox;
    ScopedEnvironment dataRoot;
};

TEST_F(YDataFoldersTest, KindsFollowTheBaseDirectoriesBelowTheVendorFolder)
{
    const YDataFolders folders("Quenfold", SandboxEnvironment());
    const std::string s = sandbox.string();
    struct Case
    {
        int32_t kind;
        std::string expected;
    };
    const Case cases[] = {
        {kFolderCommonAppData, s + "/system/Quenfold"},
        {kFolderUserAppData, s + "/home/.config/Quenfold"},
        {kFolderUserHome, s + "/home"},
        {kFolderCommonDocuments, s + "/home/Docs"},
        {kFolderDocuments, s + "/home/Docs"},
        {kFolderDesktop, s + "/home/Desk"},
        {kFolderCommonLibrary, s + "/system/Quenfold/LIB"},
        {kFolderFonts, s + "/fonts"},
        {kFolderDownloads, s + "/home/Down"},
        {kFolderPictures, s + "/home/Pics"},
        {kFolderTemporary, s + "/tmp"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(Utf8(folders.GetSystemFolderPath(c.kind)), c.expected);
    }
    // Kinds with no meaning here answer empty texts.
    for (int32_t kind : {5, 6, 7, 8, 9, 10, 11, 13, 17, 18})
    {
        SCOPED_TRACE(kind);
        EXPECT_TRUE(folders.GetSystemFolderPath(kind).IsEmpty());
    }
    // Resolving touches nothing on disk.
    EXPECT_TRUE(fs::is_empty(sandbox));

    // The private temporary folder is created whenever it is asked for.
    EXPECT_EQ(Utf8(folders.GetSystemFolderPath(kFolderPrivateTemporary)), s + "/home/.config/Quenfold/!temp");
    EXPECT_TRUE(fs::is_directory(sandbox / "home/.config/Quenfold/!temp"));

    for (int32_t kind : {-1, 22})
    {
        try
        {
            folders.GetSystemFolderPath(kind);
            ADD_FAILURE() << "kind " << kind << " was accepted";
        }
        catch (const YException& e)
        {
            EXPECT_EQ(e.GetMessage(), "Index out of range.");
            EXPECT_EQ(e.GetCode(), kErrorInvalidArgument);
        }
    }
}

TEST_F(YDataFoldersTest, XdgVariablesReplaceTheDefaultsAndRelativeOnesAreIgnored)
{
    const std::string s = sandbox.string();
    YFolderEnvironment environment = SandboxEnvironment(false);
    environment.configHome = Y(sandbox / "cfg/");
    environment.dataHome = Y(sandbox / "data");
    const YDataFolders set("Quenfold", environment);
    EXPECT_EQ(Utf8(set.GetSystemFolderPath(kFolderUserAppData)), s + "/cfg/Quenfold");
    // The machine's folder is not writable: the machine's settings are kept in the user's data.
    EXPECT_EQ(Utf8(set.GetSystemFolderPath(kFolderCommonAppData)), s + "/data/Quenfold");
    EXPECT_EQ(Utf8(set.GetSystemFolderPath(kFolderCommonLibrary)), s + "/data/Quenfold/LIB");

    environment.configHome = YString("relative/cfg");
    environment.dataHome = YString("relative/data");
    const YDataFolders relative("Quenfold", environment);
    EXPECT_EQ(Utf8(relative.GetSystemFolderPath(kFolderUserAppData)), s + "/home/.config/Quenfold");
    EXPECT_EQ(Utf8(relative.GetSystemFolderPath(kFolderCommonAppData)), s + "/home/.local/share/Quenfold");
}

TEST_F(YDataFoldersTest, MachineFolderIsAskedForWritabilityOfTheVendorFolder)
{
    std::vector<std::string> asked;
    YFolderEnvironment environment = SandboxEnvironment();
    environment.canCreateIn = [&asked](const YString& path)
    {
        asked.push_back(Utf8(path));
        return true;
    };
    const YDataFolders folders("Quenfold", environment);
    EXPECT_EQ(asked, std::vector<std::string>{sandbox.string() + "/system/Quenfold"});
    EXPECT_EQ(Utf8(folders.GetSystemFolderPath(kFolderCommonAppData)), sandbox.string() + "/system/Quenfold");
}

// Without a home folder nothing resolves; the data paths fail rather than landing in the current
// folder, which inside a plug-in is the host's.
TEST_F(YDataFoldersTest, UnresolvedFoldersRaiseInsteadOfUsingTheCurrentFolder)
{
    YFolderEnvironment environment;
    environment.temporary = Y(sandbox / "tmp");
    const YDataFolders folders("Quenfold", environment);
    for (int32_t kind = 0; kind < kFolderTemporary; ++kind)
    {
        SCOPED_TRACE(kind);
        EXPECT_TRUE(folders.GetSystemFolderPath(kind).IsEmpty());
    }

    const fs::path current = fs::current_path();
    fs::current_path(sandbox);
    const std::string message = "Could not resolve the data folder for \"Lumbrook\".";
    auto expectUnresolved = [&](const char* what, auto call)
    {
        SCOPED_TRACE(what);
        try
        {
            call();
            ADD_FAILURE() << "no exception";
        }
        catch (const YException& e)
        {
            EXPECT_EQ(Utf8(e.GetMessage()), message);
        }
    };
    expectUnresolved("user", [&] { folders.GetDataPath_User("Lumbrook", false); });
    expectUnresolved("user with fallback", [&] { folders.GetDataPath_User("Lumbrook", true); });
    expectUnresolved("global", [&] { folders.GetDataPath_Global("Lumbrook"); });
    expectUnresolved("user file", [&] { folders.GetDataPath_File_User("Lumbrook", "GPU.xml", true); });
    expectUnresolved("global file", [&] { folders.GetDataPath_File_Global("Lumbrook", "GPU.xml"); });
    EXPECT_THROW(folders.GetSystemFolderPath(kFolderPrivateTemporary), YException);
    fs::current_path(current);
    EXPECT_TRUE(fs::is_empty(sandbox));
}

TEST_F(YDataFoldersTest, ProcessFoldersLieInsideTheDataRootWhateverHomeAndXdgSay)
{
    ScopedEnvironment home("HOME", (sandbox / "realHome").c_str());
    ScopedEnvironment config("XDG_CONFIG_HOME", (sandbox / "realConfig").c_str());
    ScopedEnvironment data("XDG_DATA_HOME", (sandbox / "realData").c_str());
    const std::string s = sandbox.string();
    EXPECT_EQ(Utf8(GetSystemFolderPath(kFolderUserAppData)), s + "/home/.config/Quenfold");
    EXPECT_EQ(Utf8(GetSystemFolderPath(kFolderCommonAppData)), s + "/usr/local/share/Quenfold");
    EXPECT_EQ(Utf8(GetSystemFolderPath(kFolderDocuments)), s + "/home/Documents");
    EXPECT_EQ(Utf8(GetSystemFolderPath(kFolderUserHome)), s + "/home");
    EXPECT_EQ(Utf8(GetSystemFolderPath(kFolderDownloads)), s + "/home/Downloads");
    EXPECT_EQ(Utf8(GetSystemFolderPath(kFolderPictures)), s + "/home/Pictures");
    EXPECT_FALSE(GetSystemFolderPath(kFolderTemporary).IsEmpty());

    const YString privateTemporary = GetSystemFolderPath(kFolderPrivateTemporary);
    EXPECT_EQ(Utf8(privateTemporary), s + "/home/.config/Quenfold/!temp");
    EXPECT_TRUE(fs::is_directory(sandbox / "home/.config/Quenfold/!temp"));
    EXPECT_FALSE(fs::exists(sandbox / "realHome"));
    EXPECT_FALSE(fs::exists(sandbox / "realConfig"));

    // Resolved once: a changed environment is not seen until the folders are forgotten.
    EXPECT_EQ(YDataFolders::Process(), YDataFolders::Process());
    ScopedEnvironment moved("CORVALE_DATA_ROOT", (sandbox / "moved").c_str());
    EXPECT_EQ(Utf8(GetSystemFolderPath(kFolderUserAppData)), s + "/home/.config/Quenfold");
    YDataFolders::ForgetProcessFolders();
    EXPECT_EQ(Utf8(GetSystemFolderPath(kFolderUserAppData)), s + "/moved/home/.config/Quenfold");
}

TEST_F(YDataFoldersTest, RelativeDataRootResolvesNothing)
{
    ScopedEnvironment relative("CORVALE_DATA_ROOT", "relative/root");
    const fs::path current = fs::current_path();
    fs::current_path(sandbox);
    const std::shared_ptr<const YDataFolders> folders = YDataFolders::Process();
    EXPECT_TRUE(folders->GetSystemFolderPath(kFolderUserAppData).IsEmpty());
    EXPECT_TRUE(folders->GetSystemFolderPath(kFolderCommonAppData).IsEmpty());
    EXPECT_THROW(folders->GetDataPath_User("Lumbrook", false), YException);
    EXPECT_THROW(GetSystemFolderPath(kFolderPrivateTemporary), YException);
    fs::current_path(current);
    EXPECT_TRUE(fs::is_empty(sandbox));
}

TEST_F(YDataFoldersTest, UserDataPathAnswersExistingFallsBackOrCreates)
{
    const YDataFolders folders("Quenfold", SandboxEnvironment());
    const fs::path user = sandbox / "home/.config/Quenfold";
    const fs::path global = sandbox / "system/Quenfold";

    // An existing user folder is answered and nothing is created.
    fs::create_directories(user / "Present");
    EXPECT_EQ(Utf8(folders.GetDataPath_User("Present", true)), (user / "Present").string());
    EXPECT_FALSE(fs::exists(global));

    // A missing one with fall back answers the machine's path, which is created.
    EXPECT_EQ(Utf8(folders.GetDataPath_User("Missing/Deep", true)), (global / "Missing/Deep").string());
    EXPECT_TRUE(fs::is_directory(global / "Missing/Deep"));
    EXPECT_FALSE(fs::exists(user / "Missing"));

    // Without fall back the user's folders are created.
    EXPECT_EQ(Utf8(folders.GetDataPath_User("Missing/Deep", false)), (user / "Missing/Deep").string());
    EXPECT_TRUE(fs::is_directory(user / "Missing/Deep"));

    // An empty relative path is the vendor folder itself.
    EXPECT_EQ(Utf8(folders.GetDataPath_Global("")), global.string());
}

TEST_F(YDataFoldersTest, FailedCreationStillAnswersThePath)
{
    const YDataFolders folders("Quenfold", SandboxEnvironment());
    // A file where the vendor folder should be makes every creation below it fail.
    WriteFile(sandbox / "home/.config/Quenfold", "in the way");
    WriteFile(sandbox / "system/Quenfold", "in the way");
    YString path;
    EXPECT_NO_THROW(path = folders.GetDataPath_User("Lumbrook", false));
    EXPECT_EQ(Utf8(path), (sandbox / "home/.config/Quenfold/Lumbrook").string());
    EXPECT_NO_THROW(path = folders.GetDataPath_Global("Lumbrook"));
    EXPECT_EQ(Utf8(path), (sandbox / "system/Quenfold/Lumbrook").string());
    EXPECT_NO_THROW(path = folders.GetDataPath_File_User("Lumbrook", "GPU.xml", true));
    EXPECT_EQ(Utf8(path), (sandbox / "home/.config/Quenfold/Lumbrook/GPU.xml").string());
}

TEST_F(YDataFoldersTest, UserFileIsSeededOnceFromTheMachineCopy)
{
    const YDataFolders folders("Quenfold", SandboxEnvironment());
    const fs::path userFile = sandbox / "home/.config/Quenfold/Lumbrook/GlobalConfiguration.xml";
    const fs::path globalFile = sandbox / "system/Quenfold/Lumbrook/GlobalConfiguration.xml";
    EXPECT_EQ(Utf8(folders.GetDataPath_File_Global("Lumbrook", "GlobalConfiguration.xml")), globalFile.string());
    WriteFile(globalFile, "<factory/>");

    EXPECT_EQ(Utf8(folders.GetDataPath_File_User("Lumbrook", "GlobalConfiguration.xml", true)), userFile.string());
    EXPECT_EQ(ReadFile(userFile), "<factory/>");

    // Later calls find the user's own file and leave it alone.
    WriteFile(userFile, "<mine/>");
    WriteFile(globalFile, "<factory 2/>");
    folders.GetDataPath_File_User("Lumbrook", "GlobalConfiguration.xml", true);
    EXPECT_EQ(ReadFile(userFile), "<mine/>");

    // Without a machine copy the user's file stays absent, as it does without copying; the folder
    // is made either way.
    const YString other = folders.GetDataPath_File_User("Lumbrook", "GPU.xml", true);
    EXPECT_FALSE(fs::exists(sandbox / "home/.config/Quenfold/Lumbrook/GPU.xml"));
    EXPECT_EQ(Utf8(other), (sandbox / "home/.config/Quenfold/Lumbrook/GPU.xml").string());
    folders.GetDataPath_File_User("Lumbrook", "YPluginConfiguration.xml", false);
    EXPECT_FALSE(fs::exists(sandbox / "home/.config/Quenfold/Lumbrook/YPluginConfiguration.xml"));

    // The form without a data folder name uses the vendor folder itself.
    EXPECT_EQ(Utf8(folders.GetDataPath_File_User("", "GPU.xml", false)),
              (sandbox / "home/.config/Quenfold/GPU.xml").string());
}

TEST_F(YDataFoldersTest, CreatableFoldersAreFoundFromTheNearestExistingFolder)
{
    WriteFile(sandbox / "file", "x");
    fs::create_directories(sandbox / "folder");
    struct Case
    {
        std::string path;
        bool creatable;
    };
    const Case cases[] = {
        {(sandbox / "folder").string(), true},
        {(sandbox / "folder/missing/deeper").string(), true},
        {(sandbox / "folder/").string(), true},
        {(sandbox / "file").string(), false},
        {(sandbox / "file/below").string(), false},
        {"relative/folder", false},
        {"", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(platform::CanCreateEntriesIn(fs::path(c.path).u16string()), c.creatable);
    }
}

TEST_F(YDataFoldersTest, EnvironmentIsReadThroughThePlatform)
{
    {
        ScopedEnvironment value("CORVALE_TEST_VALUE", "Gr\xc3\xbc\xc3\x9f" "e");
        EXPECT_EQ(platform::GetEnvironmentVariable("CORVALE_TEST_VALUE"), u"Gr\u00fc\u00dfe");
    }
    EXPECT_TRUE(platform::GetEnvironmentVariable("CORVALE_TEST_VALUE").empty());
    {
        ScopedEnvironment temporary("TMPDIR", "/var/scratch//");
        EXPECT_EQ(platform::GetTemporaryFolder(), u"/var/scratch");
    }
    {
        ScopedEnvironment temporary("TMPDIR", nullptr);
        EXPECT_EQ(platform::GetTemporaryFolder(), u"/tmp");
    }
}

TEST_F(YDataFoldersTest, SiblingPathReplacesTheLastComponent)
{
    EXPECT_EQ(Utf8(GetSiblingPath("/opt/Quenfold/Plugins", "Samples")), "/opt/Quenfold/Samples");
    EXPECT_EQ(Utf8(GetSiblingPath("/Plugins", "Samples")), "/Samples");
}

} // namespace
