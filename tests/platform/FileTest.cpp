/*
 * Runs File against real files and compares what lands on disk with what its calls return. The
 * fixture's helpers write, read and count files through the standard library, so File is not
 * checked by means of itself. A replacement goes from Open through Write to either Close, which
 * puts the new contents in place, or to Discard or the destructor, which leave the old ones.
 * Refused paths are told apart by the last error code.
 */
#include "platform/File.h"

#include "platform/LastError.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace corvale::platform
{
namespace
{

// A folder of its own for each test, removed afterwards.
class FileTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps parallel runs apart, the test's name the tests of one run.
        folder = std::filesystem::temp_directory_path() /
                 ("corvale_platform_file_" + std::to_string(::getpid()) + "_" +
                  testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::u16string PathOf(const std::string& name) const { return (folder / name).u16string(); }
    void WriteFile(const std::string& name, const std::string& contents) const
    {
        std::ofstream(folder / name, std::ios::binary) << contents;
    }
    std::string ReadFile(const std::string& name) const
    {
        std::ifstream in(folder / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Counts direct entries only, a link as one, so a temporary file left behind raises the
    // number.
    size_t CountEntries() const
    {
        return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder),
                                                 std::filesystem::directory_iterator()));
    }

    std::filesystem::path folder;
};

TEST_F(FileTest, ReplacementGoesThroughASymbolicLinkAndKeepsIt)
{
    WriteFile("real.txt", "old");
    std::filesystem::create_symlink(folder / "real.txt", folder / "link.txt");
    File file;
    ASSERT_TRUE(file.Open(PathOf("link.txt"), File::Mode::Replace));
    EXPECT_EQ(file.Write("new", 3), 3);
    ASSERT_TRUE(file.Close());
    // Moving the new file over link.txt itself would turn the link into a plain file and leave
    // real.txt at "old".
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "link.txt"));
    EXPECT_EQ(ReadFile("real.txt"), "new");
    EXPECT_EQ(CountEntries(), 2u);
}

TEST_F(FileTest, DiscardedReplacementLeavesNoTrace)
{
    WriteFile("a.txt", "old");
    {
        File file;
        ASSERT_TRUE(file.Open(PathOf("a.txt"), File::Mode::Replace));
        EXPECT_EQ(CountEntries(), 2u); // the temporary file beside the target
        file.Write("new", 3);
        // Stands in for the error that made a caller give up: the cleanup in Discard must not
        // overwrite it.
        SetLastErrorCode(EPERM);
        file.Discard();
        EXPECT_EQ(GetLastErrorCode(), EPERM);
        EXPECT_FALSE(file.IsOpen());
    }
    {
        File file; // the destructor discards as well
        ASSERT_TRUE(file.Open(PathOf("a.txt"), File::Mode::Replace));
        file.Write("new", 3);
    }
    EXPECT_EQ(ReadFile("a.txt"), "old");
    EXPECT_EQ(CountEntries(), 1u);
}

TEST_F(FileTest, RefusesFoldersAndEmptyPaths)
{
    File file;
    for (const File::Mode mode : {File::Mode::Read, File::Mode::Update, File::Mode::Replace})
    {
        // Cleared so that a code left by the previous round cannot satisfy the first check.
        SetLastErrorCode(0);
        EXPECT_FALSE(file.Open(folder.u16string(), mode));
        EXPECT_EQ(GetLastErrorCode(), EISDIR);
        EXPECT_FALSE(file.Open(u"", mode));
        EXPECT_EQ(GetLastErrorCode(), ENOENT);
    }
    // The trailing slash names a folder even though none exists, and the refusal must come before
    // a temporary file is created.
    EXPECT_FALSE(file.Open(PathOf("new/"), File::Mode::Replace));
    EXPECT_EQ(GetLastErrorCode(), EISDIR);
    EXPECT_EQ(CountEntries(), 0u);
}

TEST_F(FileTest, SwitchesBetweenReadingAndWriting)
{
    WriteFile("a.txt", "abcdef");
    File file;
    ASSERT_TRUE(file.Open(PathOf("a.txt"), File::Mode::Update));
    char piece[3] = {};
    EXPECT_EQ(file.Read(piece, 2), 2);
    // The write has to land at offset 2, where the caller stopped reading, however far a buffer
    // has read ahead.
    EXPECT_EQ(file.Write("XY", 2), 2); // in place of c and d
    EXPECT_EQ(file.GetSize(), 6);
    // Asks for three bytes with two left: the short count marks the end of the file, which is not
    // a read error.
    EXPECT_EQ(file.Read(piece, 3), 2);
    EXPECT_EQ(std::string(piece, 2), "ef");
    EXPECT_FALSE(file.HasReadError());
    EXPECT_EQ(file.Write("gh", 2), 2);
    EXPECT_EQ(file.GetSize(), 8); // still in the runtime's buffer
    EXPECT_EQ(file.Tell(), 8);
    EXPECT_TRUE(file.Seek(0, 0));
    EXPECT_EQ(file.Read(piece, 3), 3);
    EXPECT_EQ(std::string(piece, 3), "abX");
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(ReadFile("a.txt"), "abXYefgh");
}

TEST(FileCurrentDirectoryTest, MatchesTheProcessDirectory)
{
    EXPECT_EQ(GetCurrentDirectory(), std::filesystem::current_path().u16string());
}

} // namespace
} // namespace corvale::platform
