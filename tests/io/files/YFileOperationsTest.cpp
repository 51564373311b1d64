/*
 * Runs the YFile operations on real files, folders and symbolic links in a temporary tree, then
 * checks the disk through std::filesystem and plain streams, so a wrong result cannot hide behind
 * YFile itself. The fixture gives each test a sandbox folder for the call under test and a sibling
 * folder that links lead out to. Paths enter YFile through Y and come back through Utf8, and
 * MessageOf turns a raised YException into text so that whole messages can be compared. The folder
 * walk reports through a plain function, so its results reach the test by way of one file-level
 * pointer that must be set before the walk starts.
 */
#include "core/values/YDateTime.h"
#include "core/YException.h"
#include "io/files/YFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace corvale;
namespace fs = std::filesystem;

namespace
{

// The temporary UTF-16 string lives until the end of the return statement, so the view is valid
// while the constructor reads it.
YString Y(const fs::path& path)
{
    return YString(std::u16string_view(path.u16string()));
}

// Goes back through fs::path, whose string() gives the narrow form that std::string paths and
// trace output use.
std::string Utf8(const YString& text)
{
    return fs::path(text.ToU16String()).string();
}

// A sandbox folder of its own for each test, removed afterwards, with a second folder beside it
// that stands for everything outside the tree under test.
class YFileOperationsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The process id and the test name together keep parallel runs and neighbouring tests
        // apart: process 4711 running a test called T would work in corvale_fileops_4711_T.
        root = fs::temp_directory_path() / ("corvale_fileops_" + std::to_string(::getpid()) + "_" +
                                            testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was killed may have left a folder of the same name once process ids repeat.
        // Leftovers would upset tests that expect a name to be free.
        fs::remove_all(root);
        sandbox = root / "sandbox";
        outside = root / "outside";
        fs::create_directories(sandbox);
        fs::create_directories(outside);
    }
    void TearDown() override
    {
        // The overload with an error code keeps a failed cleanup from throwing out of TearDown.
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    static void WriteFile(const fs::path& path, const std::string& contents)
    {
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the contents are in place before the next call looks at the file. An existing file is
        // truncated first.
        std::ofstream(path, std::ios::binary) << contents;
    }
    static std::string ReadFile(const fs::path& path)
    {
        // A file that cannot be opened reads as an empty string, so comparing with non-empty
        // contents also proves that the file is there.
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Every path below the folder, relative to it, sorted; links are not followed.
    static std::vector<std::string> ListTree(const fs::path& folder)
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            names.push_back(entry.path().lexically_relative(folder).string());
        // The order of directory iteration is unspecified; without sorting, two equal trees could
        // give different lists.
        std::sort(names.begin(), names.end());
        return names;
    }

    // The message of the YException that the body raises (code 0, empty context).
    template <typename Body>
    static std::string MessageOf(Body&& body)
    {
        // Catches YException alone; another exception type passes through and fails the test in
        // the framework.
        try
        {
            body();
        }
        catch (const YException& error)
        {
            EXPECT_EQ(error.GetCode(), 0);
            EXPECT_TRUE(error.GetContext().IsEmpty());
            return Utf8(error.GetMessage());
        }
        // Reached when the body returned normally. ADD_FAILURE is used because the ASSERT macros
        // return without a value and this function returns a string. The empty result then differs
        // from the expected message as well.
        ADD_FAILURE() << "no exception";
        return {};
    }

    // Parent of the two folders below, so removing it clears both.
    fs::path root;
    fs::path sandbox;
    fs::path outside;
};

TEST_F(YFileOperationsTest, TestsTellFilesFoldersAndLinksApart)
{
    WriteFile(sandbox / "file", "x");
    fs::create_directory(sandbox / "folder");
    fs::create_directory_symlink(outside, sandbox / "folderLink");
    fs::create_symlink(sandbox / "file", sandbox / "fileLink");
    // The target is never created. The table expects such a link to exist and to count as a file,
    // which a check that follows the link would deny.
    fs::create_symlink(sandbox / "nowhere", sandbox / "dangling");

    // There is no column for DirectoryAccessible, because in these cases it must agree with
    // DirectoryExists.
    struct Case
    {
        YString path;
        bool exists;
        bool isFile;
        bool directoryExists;
    };
    const Case cases[] = {
        {YString(), true, false, true}, // the empty path stands for the drive list
        {Y(sandbox / "missing"), false, false, false},
        {Y(sandbox / "file"), true, true, false},
        {Y(sandbox / "folder"), true, false, true},
        {Y(sandbox / "folderLink"), true, false, true},
        {Y(sandbox / "fileLink"), true, true, false},
        {Y(sandbox / "dangling"), true, true, false},
        {YString::Literal("/"), true, false, true},
    };
    for (const Case& c : cases)
    {
        // Adds the path to a failure report, since the expectations in the loop share the same
        // source lines for all rows.
        SCOPED_TRACE(Utf8(c.path));
        EXPECT_EQ(YFile::Exists(c.path), c.exists);
        EXPECT_EQ(YFile::IsFile(c.path), c.isFile);
        EXPECT_EQ(YFile::DirectoryExists(c.path), c.directoryExists);
        EXPECT_EQ(YFile::DirectoryAccessible(c.path), c.directoryExists);
    }
}

TEST_F(YFileOperationsTest, GetFileSizeMeasuresFilesAndAnswersMinusOneOtherwise)
{
    WriteFile(sandbox / "empty", "");
    WriteFile(sandbox / "five", "12345");
    // Zero is a real size, so callers have to test for a negative value, not for zero, to notice a
    // missing file, a folder or the empty path.
    EXPECT_EQ(YFile::GetFileSize(Y(sandbox / "empty")), 0);
    EXPECT_EQ(YFile::GetFileSize(Y(sandbox / "five")), 5);
    EXPECT_EQ(YFile::GetFileSize(Y(sandbox / "missing")), -1);
    EXPECT_EQ(YFile::GetFileSize(Y(sandbox)), -1);
    EXPECT_EQ(YFile::GetFileSize(YString()), -1);
}

TEST_F(YFileOperationsTest, GetFileTimeGivesUniversalTimeAndSkipsNullRecords)
{
    const fs::path file = sandbox / "stamped";
    WriteFile(file, "x");
    // 2021-03-04 05:06:07 UTC as the last write and 2022-01-02 03:04:05 UTC as the last access.
    const timespec times[2] = {{1641092645, 0}, {1614834367, 0}};
    // utimensat takes the access time first and the write time second, so the later date belongs
    // to the access. ASSERT stops the test here, because the comparisons below mean nothing if the
    // stamps were not set.
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);

    YDateTime creation;
    YDateTime lastWrite;
    YDateTime lastAccess;
    EXPECT_TRUE(YFile::GetFileTime(Y(file), &creation, &lastWrite, &lastAccess));
    EXPECT_EQ(lastWrite, YDateTime(2021, 3, 4, 5, 6, 7));
    EXPECT_EQ(lastAccess, YDateTime(2022, 1, 2, 3, 4, 5));
    // The birth time is now or, without one, the last write; never later than now.
    const YDateTime earliest(2021, 3, 4, 5, 6, 7);
    // The birth time cannot be set from here, so it gets a lower bound instead of an exact value.
    // A fallback to the last write meets that bound exactly, hence GE and not GT.
    EXPECT_GE(creation.GetTimestamp(), earliest.GetTimestamp());
    EXPECT_EQ(creation.microsecond, 0);

    YDateTime onlyWrite;
    // Null means that the caller does not want that time; the one that is asked for must still be
    // filled in.
    EXPECT_TRUE(YFile::GetFileTime(Y(file), nullptr, &onlyWrite, nullptr));
    EXPECT_EQ(onlyWrite, lastWrite);
}

TEST_F(YFileOperationsTest, FailuresNameThePathAndCarryTheSystemText)
{
    const YString missing = Y(sandbox / "missing");
    const std::string m = Utf8(missing);
    WriteFile(sandbox / "a", "a");
    WriteFile(sandbox / "b", "b");
    fs::create_directory(sandbox / "full");
    WriteFile(sandbox / "full" / "x", "x");

    // Even with no output requested the file is looked up, so a missing one raises. The two spaces
    // after "of" belong to the expected text.
    EXPECT_EQ(MessageOf([&] { YFile::GetFileTime(missing, nullptr, nullptr, nullptr); }),
              "Cannot retrieve file time of  \"" + m + "\". No such file or directory");
    EXPECT_EQ(MessageOf([&] { YFile::Delete(missing); }), "Could not delete file \"" + m + "\". No such file or directory");
    // Delete does not take folders. The wording is that of EISDIR, which Linux reports when unlink
    // meets a folder.
    EXPECT_EQ(MessageOf([&] { YFile::Delete(Y(sandbox)); }),
              "Could not delete file \"" + sandbox.string() + "\". Is a directory");
    // RemoveDirectory takes empty folders only; removing a filled tree is the work of
    // DeleteAllFiles.
    EXPECT_EQ(MessageOf([&] { YFile::RemoveDirectory(Y(sandbox / "full")); }),
              "Could not remove directory \"" + (sandbox / "full").string() + "\". Directory not empty");
    // A plain POSIX rename would silently replace the target. YFile::Rename must refuse instead,
    // and its message names both paths.
    EXPECT_EQ(MessageOf([&] { YFile::Rename(Y(sandbox / "a"), Y(sandbox / "b")); }),
              "Could not rename file \"" + (sandbox / "a").string() + "\" to \"" + (sandbox / "b").string() +
                  "\". File exists");
    EXPECT_EQ(MessageOf([&] { YFile::Rename(missing, Y(sandbox / "c")); }),
              "Could not rename file \"" + m + "\" to \"" + (sandbox / "c").string() + "\". No such file or directory");
    // The refused rename replaced nothing.
    EXPECT_EQ(ReadFile(sandbox / "a"), "a");
    // Distinct contents in the two files make a swap or an overwrite visible.
    EXPECT_EQ(ReadFile(sandbox / "b"), "b");
}

TEST_F(YFileOperationsTest, DeleteRemovesReadOnlyFilesAndLinksButNotTheirTargets)
{
    WriteFile(sandbox / "readonly", "x");
    // On Linux, removing a file needs write permission on its folder, not on the file, so the
    // missing write bit must not stop Delete.
    fs::permissions(sandbox / "readonly", fs::perms::owner_read);
    YFile::Delete(Y(sandbox / "readonly"));
    EXPECT_FALSE(fs::exists(sandbox / "readonly"));

    WriteFile(outside / "target", "kept");
    fs::create_symlink(outside / "target", sandbox / "link");
    YFile::Delete(Y(sandbox / "link"));
    // symlink_status looks at the link itself. Plain fs::exists follows it, so a link left behind
    // after its target was deleted would wrongly look removed.
    EXPECT_FALSE(fs::exists(fs::symlink_status(sandbox / "link")));
    EXPECT_EQ(ReadFile(outside / "target"), "kept");
}

TEST_F(YFileOperationsTest, CreatePathCreatesMissingLevelsAndReportsTheFailingOne)
{
    const fs::path deep = sandbox / "a" / "b" / "c";
    YFile::CreatePath(Y(deep));
    EXPECT_TRUE(fs::is_directory(deep));
    // Everything there already: nothing to do, nothing raised.
    YFile::CreatePath(Y(deep));
    // CreateDirectory raises nothing for an existing folder or for the empty path.
    YFile::CreateDirectory(Y(deep));
    YFile::CreateDirectory(YString());

    WriteFile(sandbox / "file", "x");
    // The message names the level where creation stopped, not the requested leaf: "file" is a
    // regular file, so it cannot become a folder and "sub" is never reached.
    EXPECT_EQ(MessageOf([&] { YFile::CreatePath(Y(sandbox / "file" / "sub" / "leaf")); }),
              "Could not create path \"" + (sandbox / "file").string() + "\". File exists");
    // CreateDirectory makes one level only. The parent "x" is missing, so it fails where
    // CreatePath would have created both levels.
    EXPECT_EQ(MessageOf([&] { YFile::CreateDirectory(Y(sandbox / "x" / "y")); }),
              "Could not create path \"" + (sandbox / "x" / "y").string() + "\". No such file or directory");
}

TEST_F(YFileOperationsTest, RenameComparesNamesExactly)
{
    struct Case
    {
        const char16_t* from;
        const char16_t* to;
    };
    // Names that differ only in letter case or only in accents are different files.
    const Case cases[] = {{u"name.txt", u"Name.txt"}, {u"caf\u00e9", u"cafe"}, {u"plain", u"moved"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(fs::path(c.from).string());
        WriteFile(sandbox / c.from, "contents");
        YFile::Rename(Y(sandbox / c.from), Y(sandbox / c.to));
        // Needs a file system that tells letter case apart; on one that does not, the old name
        // would still find the renamed file.
        EXPECT_FALSE(fs::exists(sandbox / c.from));
        EXPECT_EQ(ReadFile(sandbox / c.to), "contents");
    }

    // The same text is no change, and no error even for a missing file.
    WriteFile(sandbox / "same", "x");
    YFile::Rename(Y(sandbox / "same"), Y(sandbox / "same"));
    YFile::Rename(Y(sandbox / "missing"), Y(sandbox / "missing"));
    EXPECT_EQ(ReadFile(sandbox / "same"), "x");

    // Folders move too.
    fs::create_directories(sandbox / "dir" / "inner");
    // The inner folder checked next shows that the contents moved along with the folder.
    YFile::Rename(Y(sandbox / "dir"), Y(sandbox / "moved_dir"));
    EXPECT_TRUE(fs::is_directory(sandbox / "moved_dir" / "inner"));
}

TEST_F(YFileOperationsTest, CopyFileCopiesEveryPieceAndReplacesTheTarget)
{
    // Sizes around the copy's piece of 65,536 bytes.
    for (const size_t size : {size_t(0), size_t(1), size_t(65'535), size_t(65'536), size_t(65'537), size_t(200'000)})
    {
        SCOPED_TRACE(size);
        std::string contents(size, '\0');
        // The term i * 7 alone repeats after 256 bytes, so every piece would look the same. Adding
        // i / 251 shifts the pattern: byte 0 is 0, while byte 65,536 is 261 & 0xFF = 5. A piece
        // that is repeated, dropped or swapped therefore changes the result.
        for (size_t i = 0; i < size; ++i)
            contents[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
        WriteFile(sandbox / "source", contents);
        // The old target has 46 bytes. For the sources of 0 and 1 bytes, a copy that overwrote
        // without truncating would leave the old tail behind.
        WriteFile(sandbox / "target", "old contents that are longer than some sources");
        YFile::CopyFile(Y(sandbox / "source"), Y(sandbox / "target"));
        EXPECT_EQ(ReadFile(sandbox / "target"), contents);
    }

    // A missing source leaves the target as it was.
    WriteFile(sandbox / "target", "kept");
    // The source has to be opened before the target is truncated, or a failed copy would destroy
    // the old contents.
    EXPECT_THROW(YFile::CopyFile(Y(sandbox / "missing"), Y(sandbox / "target")), YException);
    EXPECT_EQ(ReadFile(sandbox / "target"), "kept");
}

TEST_F(YFileOperationsTest, CopyTreeCopiesFoldersAndKeepsFolderLinksAsLinks)
{
    const fs::path source = sandbox / "source";
    fs::create_directories(source / "sub" / "deeper");
    fs::create_directories(source / "empty");
    WriteFile(source / "top.txt", "top");
    WriteFile(source / ".hidden", "hidden");
    WriteFile(source / "sub" / "middle.txt", "middle");
    WriteFile(source / "sub" / "deeper" / "bottom.txt", "bottom");
    WriteFile(outside / "foreign.txt", "foreign");
    WriteFile(outside / "linked.txt", "linked");
    fs::create_directory_symlink(outside, source / "outsideLink");
    // Seen from "sub", ".." is the source folder itself, so a copy that followed this link would
    // descend into the same tree again and again.
    fs::create_directory_symlink("..", source / "sub" / "parentLink");
    fs::create_symlink(outside / "linked.txt", source / "fileLink");

    // Neither "copy" nor "of" exists yet, so CopyTree must create the missing levels above the
    // target too.
    const fs::path target = sandbox / "copy" / "of" / "source";
    YFile::CopyTree(Y(source), Y(target));

    // Compares names only, which covers the hidden file and the empty folder. ListTree does not
    // enter folder links, so foreign.txt appears in neither list.
    EXPECT_EQ(ListTree(target), ListTree(source));
    EXPECT_EQ(ReadFile(target / "top.txt"), "top");
    EXPECT_EQ(ReadFile(target / ".hidden"), "hidden");
    EXPECT_EQ(ReadFile(target / "sub" / "deeper" / "bottom.txt"), "bottom");
    // Links to folders are copied as links with the same text, so a link up the tree cannot
    // make the copy loop; a link to a file is copied by its contents.
    EXPECT_TRUE(fs::is_symlink(target / "outsideLink"));
    EXPECT_EQ(fs::read_symlink(target / "outsideLink"), outside);
    // The relative text is kept, so the copied link now leads to the top of the copy and not back
    // to the source.
    EXPECT_EQ(fs::read_symlink(target / "sub" / "parentLink"), fs::path(".."));
    EXPECT_FALSE(fs::is_symlink(target / "fileLink"));
    EXPECT_EQ(ReadFile(target / "fileLink"), "linked");

    // A single file is copied as a file.
    YFile::CopyTree(Y(source / "top.txt"), Y(sandbox / "single.txt"));
    EXPECT_EQ(ReadFile(sandbox / "single.txt"), "top");
}

TEST_F(YFileOperationsTest, CopyTreeRefusesEmptyPathsAndTargetsInsideTheSource)
{
    fs::create_directory(sandbox / "source");
    WriteFile(sandbox / "source" / "f", "x");
    // An empty source would stand for the drive list, an empty target for the current folder.
    EXPECT_EQ(MessageOf([&] { YFile::CopyTree(YString(), Y(sandbox / "target")); }),
              "Empty filename cannot be created. This is an internal error.");
    EXPECT_EQ(MessageOf([&] { YFile::CopyTree(Y(sandbox / "source"), YString()); }),
              "Could not create path \"\". No such file or directory");
    // The refusal must come before the target folder is made.
    EXPECT_FALSE(fs::exists(sandbox / "target"));

    // Copied into itself, the source would grow without end.
    const fs::path inside = sandbox / "source" / "copy";
    EXPECT_EQ(MessageOf([&] { YFile::CopyTree(Y(sandbox / "source"), Y(inside)); }),
              "Could not create path \"" + inside.string() + "\". Invalid argument");
    EXPECT_FALSE(fs::exists(inside));
    // A sibling whose name merely begins like the source is fine.
    YFile::CopyTree(Y(sandbox / "source"), Y(sandbox / "source2"));
    EXPECT_EQ(ReadFile(sandbox / "source2" / "f"), "x");
}

// One callback call as plain data. The defaulted comparison lets the tests search for a visit and
// compare whole lists.
struct Visit
{
    std::string path;
    bool folder;
    bool operator==(const Visit&) const = default;
};

// Points at the running test's local list. RecordVisit uses it without a null check, so it must be
// set before a walk starts.
std::vector<Visit>* visits = nullptr;

void RecordVisit(const YString& path, uint64_t userValue, bool folder)
{
    // The value fills all 64 bits, so a user value cut to 32 bits on its way through the walk
    // would be noticed.
    EXPECT_EQ(userValue, 0x1234'5678'9ABC'DEF0u);
    visits->push_back({Utf8(path), folder});
}

TEST_F(YFileOperationsTest, ForEachFileReportsEveryFolderAfterItsContents)
{
    fs::create_directories(sandbox / "tree" / "sub");
    WriteFile(sandbox / "tree" / "sub" / "leaf", "x");
    WriteFile(sandbox / "tree" / "file", "x");
    fs::create_directory_symlink(outside, sandbox / "tree" / "link");
    WriteFile(outside / "foreign", "x");

    std::vector<Visit> seen;
    visits = &seen;
    YFile::ForEachFile(Y(sandbox / "tree"), RecordVisit, 0x1234'5678'9ABC'DEF0u, false);

    const std::string tree = (sandbox / "tree").string();
    // Gives the index of the path in the visiting order, or seen.size() when the path was not
    // reported.
    auto position = [&](const std::string& path) {
        return std::find_if(seen.begin(), seen.end(), [&](const Visit& v) { return v.path == path; }) - seen.begin();
    };
    // The five are the tree, "sub", "leaf", "file" and "link"; a sixth would mean that the walk
    // had entered the link and met "foreign".
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen.back(), (Visit{tree, true}));
    EXPECT_LT(position(tree + "/sub/leaf"), position(tree + "/sub"));
    // Needed beside the order check: a missing "sub" would get position 5 there, and the leaf
    // would still count as coming first.
    EXPECT_TRUE(std::find(seen.begin(), seen.end(), Visit{tree + "/sub", true}) != seen.end());
    EXPECT_TRUE(std::find(seen.begin(), seen.end(), Visit{tree + "/file", false}) != seen.end());
    // The link is reported as an entry of its own and not entered.
    EXPECT_TRUE(std::find(seen.begin(), seen.end(), Visit{tree + "/link", false}) != seen.end());

    // With the skip flag the subfolders come, the starting folder does not.
    seen.clear();
    YFile::ForEachFile(Y(sandbox / "tree"), RecordVisit, 0x1234'5678'9ABC'DEF0u, true);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_TRUE(std::find(seen.begin(), seen.end(), Visit{tree + "/sub", true}) != seen.end());
    EXPECT_TRUE(std::find(seen.begin(), seen.end(), Visit{tree, true}) == seen.end());

    // A file is reported alone.
    seen.clear();
    YFile::ForEachFile(Y(sandbox / "tree" / "file"), RecordVisit, 0x1234'5678'9ABC'DEF0u, false);
    EXPECT_EQ(seen, (std::vector<Visit>{{tree + "/file", false}}));

    // The empty path would walk the drive list.
    seen.clear();
    // The user value 0 would fail the check in RecordVisit, so the exception has to come before
    // any callback.
    EXPECT_EQ(MessageOf([&] { YFile::ForEachFile(YString(), RecordVisit, 0, false); }),
              "Could not access path \"\" to get file list. No such file or directory");
    EXPECT_TRUE(seen.empty());
    // The list dies with this test, so the pointer must not outlive it.
    visits = nullptr;
}

TEST_F(YFileOperationsTest, DeleteAllFilesRemovesTheTreeButNothingBehindItsLinks)
{
    const fs::path tree = sandbox / "tree";
    fs::create_directories(tree / "sub" / "deeper");
    fs::create_directories(tree / "empty");
    WriteFile(tree / "file", "x");
    WriteFile(tree / ".dotfile", "x");
    // A legal name that merely begins with dots; skipping it like the ".." entry would leave the
    // folder non-empty and its removal would fail.
    WriteFile(tree / "..twodots", "x");
    WriteFile(tree / "sub" / "deeper" / "leaf", "x");
    WriteFile(tree / "sub" / "readonly", "x");
    fs::permissions(tree / "sub" / "readonly", fs::perms::owner_read);
    WriteFile(outside / "precious", "keep me");
    fs::create_directory(outside / "folder");
    WriteFile(outside / "folder" / "inner", "keep me too");
    fs::create_directory_symlink(outside, tree / "outsideLink");
    fs::create_directory_symlink(outside / "folder", tree / "sub" / "folderLink");
    fs::create_symlink(outside / "precious", tree / "fileLink");
    // The target does not exist, so the entry can be removed only as a link, without asking for
    // what it points to.
    fs::create_symlink(tree / "gone", tree / "dangling");

    YFile::DeleteAllFiles(Y(tree));
    EXPECT_FALSE(fs::exists(fs::symlink_status(tree)));
    EXPECT_EQ(ReadFile(outside / "precious"), "keep me");
    // Reached through a link one level down, so the rule must hold in subfolders and not just at
    // the top.
    EXPECT_EQ(ReadFile(outside / "folder" / "inner"), "keep me too");

    // A link given as the path goes as a link.
    fs::create_directory_symlink(outside, sandbox / "link");
    YFile::DeleteAllFiles(Y(sandbox / "link"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(sandbox / "link")));
    EXPECT_EQ(ReadFile(outside / "precious"), "keep me");

    // A single file.
    WriteFile(sandbox / "single", "x");
    YFile::DeleteAllFiles(Y(sandbox / "single"));
    EXPECT_FALSE(fs::exists(sandbox / "single"));
}

TEST_F(YFileOperationsTest, DeleteAllFilesRefusesTheEmptyPathAndMissingOnes)
{
    // Elsewhere the empty path stands for the drive list, so here it must be refused and not
    // expanded.
    EXPECT_EQ(MessageOf([] { YFile::DeleteAllFiles(YString()); }),
              "Could not delete file \"\". No such file or directory");
    const fs::path missing = sandbox / "missing";
    // A missing path is an error, not a tree that is already gone.
    EXPECT_EQ(MessageOf([&] { YFile::DeleteAllFiles(Y(missing)); }),
              "Could not delete file \"" + missing.string() + "\". No such file or directory");
}

} // namespace
