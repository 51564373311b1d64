/*
 * Checks the path functions with tables of input and expected text, converting each result with
 * Narrow so that plain string literals can be compared. Both the slash and the backslash count as
 * separators throughout. Most cases depend on the text alone and need no files, but making a
 * relative path absolute reads the current directory of the process. Those cases therefore use a
 * fixture that saves the directory, moves into a temporary folder and moves back afterwards.
 */
#include "io/files/YPath.h"
#include "io/YStreamTestHelpers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace path_test
{

using namespace corvale;

namespace
{

YString Text(const char* text)
{
    return YString(text);
}

using corvale::test::Narrow;

} // namespace

TEST(YPathTest, SplitsAtTheLastSeparator)
{
    struct Case
    {
        const char* path;
        const char* parent;
        const char* name;
    };
    // The cut falls at the last separator: "/a/b/c.txt" gives "/a/b" and "c.txt". The root keeps
    // its slash as a parent, so "/x" gives "/" and not an empty, relative parent, while "/" itself
    // has neither parent nor name. A trailing separator means an empty name.
    const Case cases[] = {
        {"b.txt", "", "b.txt"},
        {"/x", "/", "x"},
        {"/", "", ""},
        {"", "", ""},
        {"/a/", "/a", ""},
        {"/a/b/c.txt", "/a/b", "c.txt"},
        {"a\\b.txt", "a", "b.txt"},  // a backslash from stored data separates too
        {"/a\\b/c", "/a\\b", "c"},   // whichever separator comes last
        {"/a/b\\c", "/a/b", "c"},
        {"//x", "/", "x"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Narrow(GetParentPath(Text(c.path))), c.parent);
        EXPECT_EQ(Narrow(GetFileNameFromPath(Text(c.path))), c.name);
    }
}

TEST(YPathTest, ExtensionsBelongToTheFileName)
{
    struct Case
    {
        const char* path;
        const char* extension;
        const char* withoutExtension;
    };
    // The extension is what follows the last dot of the file name, so the dot in the folder "a.d"
    // does not count. A name that is only a dot and a suffix, such as ".cfg", is all extension
    // with nothing before it, and a trailing dot gives an empty extension.
    const Case cases[] = {
        {"a/b.tar.gz", "gz", "b.tar"},
        {"a.d/b", "", "b"},
        {"a/b.", "", "b"},
        {"/x/.cfg", "cfg", ""},
        {"", "", ""},
        {"/music/", "", ""},
        {"c:\\x.wav", "wav", "x"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Narrow(GetFileExtension(Text(c.path))), c.extension);
        EXPECT_EQ(Narrow(GetFileNameWithoutExtension(Text(c.path))), c.withoutExtension);
    }
}

TEST(YPathTest, ChangesExtensionsAndFileNames)
{
    struct Case
    {
        const char* path;
        const char* extension;
        const char* result;
    };
    // Text up to the last dot of the file name stays, including the kind of separator. An empty
    // extension leaves the dot, so "a/b.txt" becomes "a/b.", and an empty path still yields
    // ".wav".
    const Case cases[] = {
        {"a.d/b", "wav", "a.d/b.wav"},   {"a/b.txt", "", "a/b."},  {"a/b.", "wav", "a/b.wav"},
        {"x/.cfg", "wav", "x/.wav"},     {".cfg", "wav", ".wav"},  {"a\\b.txt", "wav", "a\\b.wav"},
        {"/a/b.tar.gz", "bz2", "/a/b.tar.bz2"}, {"", "wav", ".wav"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Narrow(ChangeFileExtension(Text(c.path), Text(c.extension))), c.result);
    }

    // The folder part, including a bare root, is kept; a path without a folder becomes just the
    // new name.
    EXPECT_EQ(Narrow(ReplaceFileName(Text("/a/b.txt"), Text("c.txt"))), "/a/c.txt");
    EXPECT_EQ(Narrow(ReplaceFileName(Text("/b.txt"), Text("c"))), "/c");
    EXPECT_EQ(Narrow(ReplaceFileName(Text("b.txt"), Text("c"))), "c");
}

TEST(YPathTest, CombinesPartsAndAppliesParentSteps)
{
    struct Case
    {
        const char* first;
        const char* second;
        const char* result;
    };
    // Parent steps leading the second part remove levels from the end of the first: "a" with
    // "../../x" loses "a" to the first step, has nothing left for the second and gives "../x". A
    // ".." that already ends the first part is not a level to remove, so "x/.." with "../y" keeps
    // both steps. "..x" is an ordinary name.
    const Case cases[] = {
        {"", "x", "x"},
        {"/", "x", "/x"},
        {"\\", "x", "/x"},
        {"a", "/x", "a/x"},
        {"a/", "x", "a/x"},
        {"a", "", "a"},
        {"a", "/", "a"},
        {"/", "", "/"},
        {"/a/b", "../c", "/a/c"},
        {"/a", "..", "/"},
        {"/a/b", "..", "/a/"},
        {"a", "../../x", "../x"},
        {"../", "../x", "../../x"},
        {"..", "..", "../.."},
        {"x/..", "../y", "x/../../y"},
        {"/a", "..x/y", "/a/..x/y"},
        {"/", "../x", "/../x"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.first) + " + " + c.second);
        EXPECT_EQ(Narrow(CombinePath(Text(c.first), Text(c.second))), c.result);
    }
}

TEST(YPathTest, RelativePathsFromAFolder)
{
    struct Case
    {
        const char* path;
        const char* base;
        const char* result;
    };
    // One ".." is written for each base level beyond the common start, then the rest of the path:
    // "/a/x" and "/a/b" share "a", so "b" costs one step and the result is "../x". Equal paths
    // give empty text, not ".", and an empty base returns the path unchanged.
    const Case cases[] = {
        {"/a/b/c", "/a", "b/c"},
        {"/a", "/a/b", ".."},
        {"/a/x", "/a/b", "../x"},
        {"/x/y", "/a", "../x/y"},
        {"/x/y", "/", "x/y"},
        {"x/y", "/a", "x/y"},   // nothing in common
        {"/A/b", "/a", "b"},    // names compare without regard to case
        {"/A/B", "/a/b", ""},
        {"/a/b", "", "/a/b"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.path) + " from " + c.base);
        EXPECT_EQ(Narrow(GetRelativePath(Text(c.path), Text(c.base))), c.result);
    }
}

TEST(YPathTest, AbsolutePathsUseSlashesWithoutTrailingSeparator)
{
    struct Case
    {
        const char* path;
        const char* result;
    };
    // Only separators change: backslashes become slashes and a trailing one goes, except at the
    // root. The double slash at the start is kept, "." and ".." are not resolved, and the empty
    // path stays empty.
    const Case cases[] = {
        {"", ""},
        {"/", "/"},
        {"\\", "/"},
        {"/a\\b\\", "/a/b"},
        {"/a/b/", "/a/b"},
        {"//server/x", "//server/x"},
        {"/a/../b/./c", "/a/../b/./c"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Narrow(MakeAbsolutePath(Text(c.path))), c.result);
    }
}

// Relative paths resolve against the current directory of the process; each test restores it.
class YPathCurrentDirectoryTest : public testing::Test
{
protected:
    void SetUp() override
    {
        saved = std::filesystem::current_path();
        folder = std::filesystem::temp_directory_path() / ("corvale_path_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        // The system reports the current directory with links resolved, so the expected text must
        // be resolved too, for example when the temporary folder is itself reached through a link.
        // canonical needs an existing path, hence the creation first.
        folder = std::filesystem::canonical(folder);
    }
    void TearDown() override
    {
        // Move out before removing, or the process would be left in a deleted directory and later
        // tests would inherit it.
        std::filesystem::current_path(saved);
        std::filesystem::remove_all(folder);
    }

    std::filesystem::path saved;
    std::filesystem::path folder;
};

TEST_F(YPathCurrentDirectoryTest, JoinsRelativePathsToTheCurrentDirectory)
{
    std::filesystem::current_path(folder);
    const std::string base = folder.string();
    EXPECT_EQ(Narrow(MakeAbsolutePath(Text("sub/f.txt"))), base + "/sub/f.txt");
    EXPECT_EQ(Narrow(MakeAbsolutePath(Text("sub\\f.txt\\"))), base + "/sub/f.txt");
    EXPECT_EQ(Narrow(MakeAbsolutePath(Text("."))), base + "/.");

    // The root already ends in a separator, so joining must not produce "//f.txt".
    std::filesystem::current_path("/");
    EXPECT_EQ(Narrow(MakeAbsolutePath(Text("f.txt"))), "/f.txt");
}

TEST_F(YPathCurrentDirectoryTest, RelativePathsStayRelativeWithoutACurrentDirectory)
{
    const std::filesystem::path gone = folder / "gone";
    std::filesystem::create_directories(gone);
    std::filesystem::current_path(gone);
    // Linux lets a process remove the directory it stands in; asking for the current directory
    // fails from then on.
    std::filesystem::remove(gone);
    // No exception is expected: the path stays relative, but its separators are still converted.
    EXPECT_EQ(Narrow(MakeAbsolutePath(Text("a\\b"))), "a/b");
}

TEST(YPathTest, ASingleFileNameHasNoSeparatorAndIsNotTheParentStep)
{
    EXPECT_TRUE(IsSingleFileName(Text("take 2.wav")));
    // Three dots are an ordinary name; a check for names that merely begin with ".." would wrongly
    // reject it.
    EXPECT_TRUE(IsSingleFileName(Text("...")));
    EXPECT_TRUE(IsSingleFileName(Text(".hidden")));
    EXPECT_FALSE(IsSingleFileName(Text("..")));
    EXPECT_FALSE(IsSingleFileName(Text("a/b")));
    EXPECT_FALSE(IsSingleFileName(Text("a\\b")));
    EXPECT_FALSE(IsSingleFileName(Text("/")));
}

} // namespace path_test
