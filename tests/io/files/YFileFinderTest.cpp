/*
 * Exercises folder listing, file masks and the hidden-entry rule against real files on disk. Each
 * fixture test builds its own tree in a temporary folder, runs YFileFinder or the YFile listing
 * functions over it, and compares the names after converting them to std::string. YFileFinder
 * yields one folder level entry by entry, while GetFileList fills a sorted list and can descend
 * into subfolders. The mask and hidden-name tests need no disk, as they work on names alone.
 */
#include "core/YException.h"
#include "core/strings/YStringArray.h"
#include "io/files/YFile.h"
#include "io/files/YFileFinder.h"
#include "io/files/YFileMask.h"
#include "io/files/YPath.h"
#include "platform/Environment.h"
#include "platform/FileSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace file_finder_test
{

using namespace corvale;
namespace fs = std::filesystem;

namespace
{

// Goes through UTF-16, as Utf8 does on the way back, so names with accents survive the round trip.
YString Y(const fs::path& path)
{
    return YString(std::u16string_view(path.u16string()));
}

std::string Utf8(const YString& text)
{
    return fs::path(text.ToU16String()).string();
}

// Keeps the list's order, so comparing the result also checks the sorting.
std::vector<std::string> ToVector(const YStringArray& list)
{
    std::vector<std::string> names;
    for (const YString& name : list)
        names.push_back(Utf8(name));
    return names;
}

// A sandbox folder of its own for each test, removed afterwards.
class YFileFinderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Process id and test name together keep tests running in parallel processes out of each
        // other's folders. The removal below clears what an earlier process with the same id may
        // have left.
        root = fs::temp_directory_path() / ("corvale_filelist_" + std::to_string(::getpid()) + "_" +
                                            testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        sandbox = root / "sandbox";
        // A sibling of the sandbox, so a link to it leads out of the listed tree.
        outside = root / "outside";
        fs::create_directories(sandbox);
        fs::create_directories(outside);
    }
    void TearDown() override
    {
        // With an error code the removal does not throw, so a failed cleanup does not fail the
        // test. Symbolic links are removed themselves, not their targets.
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the next line runs.
    static void Touch(const fs::path& path) { std::ofstream(path, std::ios::binary) << "x"; }

    // Everything a finder yields, by name.
    struct Found
    {
        bool folder;
        bool link;
    };
    // Uses the finder up. The map orders the entries by name, which makes the result independent
    // of the order in which the file system returns them. Only suits a finder on a real folder,
    // since entries flagged as full path or special folder fail here.
    static std::map<std::string, Found> Drain(YFileFinder& finder)
    {
        std::map<std::string, Found> found;
        YFileFinderEntry entry;
        while (finder.Next(entry))
        {
            EXPECT_FALSE(entry.fullPath);
            EXPECT_FALSE(entry.specialFolder);
            found[Utf8(entry.name)] = {entry.folder, entry.link};
        }
        EXPECT_FALSE(finder.Next(entry)); // stays at the end
        return found;
    }

    fs::path root;
    fs::path sandbox;
    fs::path outside;
};

TEST_F(YFileFinderTest, FinderListsEveryNameButDotAndDotDot)
{
    // Only the exact names "." and ".." may be dropped. These names merely begin with dots, so a
    // check on the first characters alone would lose them.
    for (const char* name : {".a", "..b", ".ab", "...", "plain.wav", "notes.txt"})
        Touch(sandbox / name);
    fs::create_directory(sandbox / "folder");
    fs::create_directory_symlink(outside, sandbox / "folderLink");
    fs::create_symlink(sandbox / "plain.wav", sandbox / "fileLink.wav");

    YFileFinder all(Y(sandbox), true, true, nullptr);
    const auto found = Drain(all);
    std::vector<std::string> names;
    for (const auto& [name, kind] : found)
        names.push_back(name);
    // The map's byte order: a dot sorts before letters, so "..." and "..b" precede ".a".
    EXPECT_EQ(names, (std::vector<std::string>{"...", "..b", ".a", ".ab", "fileLink.wav", "folder", "folderLink",
                                               "notes.txt", "plain.wav"}));
    EXPECT_TRUE(found.at("folder").folder);
    EXPECT_FALSE(found.at("folder").link);
    // A link to a folder carries both flags, a link to a file only the link flag. The folder flag
    // therefore describes the target.
    EXPECT_TRUE(found.at("folderLink").folder);
    EXPECT_TRUE(found.at("folderLink").link);
    EXPECT_FALSE(found.at("fileLink.wav").folder);
    EXPECT_TRUE(found.at("fileLink.wav").link);
    EXPECT_FALSE(found.at("notes.txt").folder);

    // The filter applies to files only; folders come when asked for.
    YFileFinder audio(Y(sandbox), true, true, &AudioFileMask);
    std::vector<std::string> audioNames;
    for (const auto& [name, kind] : Drain(audio))
        audioNames.push_back(name);
    EXPECT_EQ(audioNames, (std::vector<std::string>{"fileLink.wav", "folder", "folderLink", "plain.wav"}));

    YFileFinder foldersOnly(Y(sandbox), true, false, nullptr);
    std::vector<std::string> folderNames;
    for (const auto& [name, kind] : Drain(foldersOnly))
        folderNames.push_back(name);
    EXPECT_EQ(folderNames, (std::vector<std::string>{"folder", "folderLink"}));

    YFileFinder filesOnly(Y(sandbox), false, true, nullptr);
    // The six touched files plus fileLink.wav; folderLink counts as a folder.
    EXPECT_EQ(Drain(filesOnly).size(), 7u);
}

TEST_F(YFileFinderTest, FinderRefusesPathsThatAreNoAccessibleFolder)
{
    Touch(sandbox / "file");
    struct Case
    {
        fs::path path;
        const char* systemText;
    };
    const Case cases[] = {{sandbox / "missing", "No such file or directory"}, {sandbox / "file", "Not a directory"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path.string());
        try
        {
            // The constructor itself raises the exception, before any call to Next.
            YFileFinder finder(Y(c.path), true, true, nullptr);
            ADD_FAILURE() << "no exception";
        }
        catch (const YException& error)
        {
            EXPECT_EQ(Utf8(error.GetMessage()),
                      "Could not access path \"" + c.path.string() + "\" to get file list. " + c.systemText);
            // The system's reason appears in the message text only; the code stays 0.
            EXPECT_EQ(error.GetCode(), 0);
        }
    }
}

// Under a data root the home folder is the root's "home", never the machine's.
TEST_F(YFileFinderTest, FinderOnTheEmptyPathListsDrivesThenSpecialFolders)
{
    // This local hides the fixture's root, so the sandbox plays no part in this test.
    const std::u16string root = platform::GetEnvironmentVariable("CORVALE_DATA_ROOT");
    const YString home = root.empty() ? Y(platform::GetHomeFolder())
                                      : MakeAbsolutePath(CombinePath(YString(std::u16string_view(root)), YString("home")));
    ASSERT_FALSE(home.IsEmpty());
    // The loop below demands that each entry exists as a folder, so home has to be there first.
    YFile::CreatePath(home);

    YFileFinder finder(YString(), true, true, nullptr);
    YFileFinderEntry entry;
    std::vector<std::string> drives;
    std::vector<std::string> specials;
    while (finder.Next(entry))
    {
        EXPECT_TRUE(entry.folder);
        // Special folders set both flags and drives set neither, even though the drive names are
        // absolute paths too.
        EXPECT_EQ(entry.fullPath, entry.specialFolder);
        EXPECT_TRUE(YFile::DirectoryExists(entry.name));
        (entry.specialFolder ? specials : drives).push_back(Utf8(entry.name));
        if (!entry.specialFolder)
        {
            EXPECT_TRUE(specials.empty()) << "drives come first";
        }
    }
    // Home appears twice overall, once among the drives and once as the first special folder.
    EXPECT_EQ(drives, (std::vector<std::string>{"/", Utf8(home)}));
    ASSERT_FALSE(specials.empty());
    EXPECT_EQ(specials.front(), Utf8(home)); // the home folder leads the special folders
    EXPECT_LE(specials.size(), 4u);

    // Without folders the drive list is empty.
    YFileFinder noFolders(YString(), false, true, nullptr);
    EXPECT_FALSE(noFolders.Next(entry));

    YStringArray driveList;
    YFile::GetDrives(driveList);
    EXPECT_EQ(ToVector(driveList), drives);
}

TEST_F(YFileFinderTest, GetFileListGivesRelativeOrAbsoluteNames)
{
    fs::create_directories(sandbox / "sub" / "deeper");
    Touch(sandbox / "a.txt");
    Touch(sandbox / "sub" / "b.txt");
    Touch(sandbox / "sub" / "deeper" / "c.txt");
    const std::string s = sandbox.string();

    struct Case
    {
        bool folders;
        bool recurse;
        YString base;
        std::vector<std::string> expected;
    };
    // The base decides the form of the names: relative to it, or absolute when it is empty. In the
    // last row the base is sub but the sandbox is listed, so each name gets the prefix ".." and
    // b.txt comes out as "../sub/b.txt", not "b.txt".
    const Case cases[] = {
        {false, true, Y(sandbox), {"a.txt", "sub/b.txt", "sub/deeper/c.txt"}},
        {true, true, Y(sandbox), {"a.txt", "sub", "sub/b.txt", "sub/deeper", "sub/deeper/c.txt"}},
        {true, false, Y(sandbox), {"a.txt", "sub"}},
        {false, false, YString(), {s + "/a.txt"}},
        {false, true, Y(sandbox / "sub"), {"../a.txt", "../sub/b.txt", "../sub/deeper/c.txt"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(Utf8(c.base));
        YStringArray list;
        YFile::GetFileList(c.folders, true, c.base, Y(sandbox), c.recurse, list);
        EXPECT_EQ(ToVector(list), c.expected);
    }

    // A single existing file that passes the filter is appended as its prefix.
    YStringArray single;
    // All four calls append to the same list, but only the first two add something: the audio mask
    // rejects a.txt, and the missing file adds nothing and raises no exception.
    YFile::GetFileList(false, true, Y(sandbox), Y(sandbox / "a.txt"), false, single, &TextFileMask);
    YFile::GetFileList(false, true, YString(), Y(sandbox / "a.txt"), false, single, &TextFileMask);
    YFile::GetFileList(false, true, YString(), Y(sandbox / "a.txt"), false, single, &AudioFileMask);
    YFile::GetFileList(false, true, YString(), Y(sandbox / "missing.txt"), false, single);
    EXPECT_EQ(ToVector(single), (std::vector<std::string>{"a.txt", s + "/a.txt"}));
}

TEST_F(YFileFinderTest, GetFileListSortsInNaturalOrderAcrossTheWholeList)
{
    for (const char16_t* name : {u"10", u"9", u"x10", u"x9", u"take 10", u"take 9", u"B", u"a", u"\u00c4b"})
        Touch(sandbox / name);
    YStringArray list;
    list.Add(YString("Ab"));
    YFile::GetFileList(false, true, Y(sandbox), Y(sandbox), false, list);
    // Numbers that begin a name or follow a blank by value, digits inside a word as characters;
    // letter case and accents do not count, and equal names keep their order.
    EXPECT_EQ(ToVector(list), (std::vector<std::string>{"9", "10", "a", "Ab", "\u00c4b", "B", "take 9", "take 10",
                                                        "x10", "x9"}));
}

TEST_F(YFileFinderTest, RecursiveListingsListFolderLinksWithoutEnteringThem)
{
    fs::create_directories(sandbox / "sub");
    Touch(sandbox / "sub" / "inner.txt");
    Touch(outside / "foreign.txt");
    fs::create_directory_symlink(outside, sandbox / "outsideLink");
    // Relative to sub, ".." is the sandbox itself, so a listing that entered this link would go
    // round in circles.
    fs::create_directory_symlink("..", sandbox / "sub" / "loop");

    YStringArray list;
    YFile::GetFileList(true, true, Y(sandbox), Y(sandbox), true, list);
    // Both links are listed by name, but foreign.txt and anything below sub/loop must be absent.
    EXPECT_EQ(ToVector(list), (std::vector<std::string>{"outsideLink", "sub", "sub/inner.txt", "sub/loop"}));
}

class RefuseFolder : public YFolderFilter
{
public:
    explicit RefuseFolder(std::string name) : refused(std::move(name)) {}
    bool AcceptFolder(const YString& folderPath) override
    {
        // Recorded before the answer is given, so refused folders are counted as well. The
        // comparison is on the exact full path.
        asked.push_back(Utf8(folderPath));
        return Utf8(folderPath) != refused;
    }
    std::string refused;
    std::vector<std::string> asked;
};

TEST_F(YFileFinderTest, FolderFilterAndUnreadableFoldersEndTheirPartQuietly)
{
    fs::create_directories(sandbox / "keep");
    fs::create_directories(sandbox / "skip");
    Touch(sandbox / "keep" / "k.txt");
    Touch(sandbox / "skip" / "s.txt");

    RefuseFolder filter((sandbox / "skip").string());
    YStringArray list;
    YFile::GetFileList(false, true, Y(sandbox), Y(sandbox), true, list, nullptr, &filter);
    EXPECT_EQ(ToVector(list), (std::vector<std::string>{"keep/k.txt"}));
    // The sandbox itself, keep and skip: the starting folder is put to the filter too.
    EXPECT_EQ(filter.asked.size(), 3u);

    // A folder that vanished is listed as nothing, without an exception.
    YStringArray none;
    // Unlike the finder's constructor, which raises an exception for a missing path.
    YFile::GetFileListRecursed(true, true, Y(sandbox / "missing"), YString(), true, none, nullptr, nullptr);
    EXPECT_TRUE(none.IsEmpty());
}

TEST(YFileMaskTest, MatchesByExtensionCaseAndAccentInsensitively)
{
    struct Case
    {
        const char16_t* name;
        bool audio;
    };
    const Case cases[] = {
        {u"take.WAV", true},         {u"/a/b/take.flac", true}, {u"take.Aiff", true}, {u"take", false},
        {u"take.wav.zip", false},    {u"wav", false},           {u"a.d/b", false},    {u"take.w\u00e1v", true},
        {u"take.", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(fs::path(c.name).string());
        EXPECT_EQ(AudioFileMask.Matches(YString(c.name)), c.audio);
    }
    EXPECT_TRUE(ImageFileMask.Matches(YString("p.JPEG")));
    EXPECT_TRUE(TextFileMask.Matches(YString("p.pdf")));
    EXPECT_TRUE(NeuralAmpFileMask.Matches(YString("amp.nam")));
    EXPECT_FALSE(NeuralAmpFileMask.Matches(YString("amp.wav")));

    ASSERT_EQ(AudioFileMask.filters.Count(), 1);
    EXPECT_EQ(AudioFileMask.filters[0]->description, "Audio files");
    // Nothing is sorted here; the filter's own container has to yield the extensions in
    // alphabetical order.
    std::vector<std::string> sorted;
    for (const YString& extension : AudioFileMask.filters[0]->extensions)
        sorted.push_back(Utf8(extension));
    EXPECT_EQ(sorted, (std::vector<std::string>{"aif", "aiff", "flac", "mp3", "rf64", "wav", "yaf"}));
}

TEST(YFileMaskTest, FiltersAreTriedInOrderAndAnEmptyListMatchesEverything)
{
    // A mask without filters matches nothing, whereas a filter without extensions, added below,
    // matches every name.
    YFileMask none;
    EXPECT_FALSE(none.Matches(YString("a.wav")));

    YFileMask mask;
    mask.AddFilter(YString("Presets"), YString("ypresets"));
    EXPECT_TRUE(mask.Matches(YString("x.YPresets")));
    EXPECT_FALSE(mask.Matches(YString("x.txt")));
    mask.AddFilter(YString("All files"), YString());
    EXPECT_TRUE(mask.Matches(YString("x.txt")));
    EXPECT_TRUE(mask.Matches(YString("no extension")));

    // A copy owns copies of the filters.
    YFileMask copy = mask;
    mask.filters.Clear();
    // "x.txt" passes only through the second filter, so this shows that clearing the original left
    // the copy's filters intact.
    EXPECT_TRUE(copy.Matches(YString("x.txt")));
    EXPECT_EQ(copy.filters.Count(), 2);
}

TEST(YFileHiddenTest, DotNamesAreHiddenExceptInTheDriveList)
{
    struct Case
    {
        const char* folder;
        const char* name;
        bool hidden;
    };
    // A leading dot hides a name, as does an empty name inside a folder, while the dot in "a.b"
    // does not. The empty folder stands for the drive list, where ".anything" stays visible; "/"
    // is treated as an ordinary folder.
    const Case cases[] = {
        {"/home/u", ".config", true}, {"/home/u", "", true}, {"/home/u", "Music", false},
        {"/", ".cache", true},        {"", ".anything", false}, {"/home/u", "a.b", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.folder) + " | " + c.name);
        EXPECT_EQ(YFile::IsHiddenEntry(YString(c.folder), YString(c.name)), c.hidden);
    }
}

} // namespace

} // namespace file_finder_test
