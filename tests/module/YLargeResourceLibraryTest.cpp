/*
 * Writes folder trees into library files, reads them back and feeds in damaged ones. MakeTree
 * creates files on disk, remembers their bytes in the files map and builds the matching definition
 * document; WriteLibrary stores them, and Write adds the location of each stored file to that same
 * document. RestoreFiles or OpenResource then has to give back the remembered bytes. Damage is
 * made by editing stored bytes, by forging a definition or by an opener whose stream fails, and
 * Failure turns the resulting exception into a message and code to compare.
 */
#include "core/YException.h"
#include "io/streams/YFileStream.h"
#include "io/streams/YMemoryStream.h"
#include "module/YLargeResourceLibrary.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace large_resource_library_test
{

using namespace corvale;
namespace fs = std::filesystem;

namespace
{

YString Y(const fs::path& path)
{
    // Goes through UTF-16, so the conversion does not depend on the narrow encoding of the path.
    // Utf8 is the way back.
    return YString(std::u16string_view(path.u16string()));
}

std::string Utf8(const YString& text)
{
    return fs::path(text.ToU16String()).string();
}

std::string ReadAll(const fs::path& path)
{
    // A file that cannot be opened reads as an empty string, just like an empty file, so a caller
    // has to check for existence where the difference matters.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    // The stream is a temporary that closes at the end of this statement, so the bytes are written
    // out when the function returns. An existing file is replaced.
    std::ofstream(path, std::ios::binary) << bytes;
}

// Bytes that compress a little but not to nothing.
std::string Content(int seed, size_t size)
{
    std::string bytes(size, '\0');
    // The arithmetic is unsigned and wraps at 32 bits, so a seed gives the same bytes on every
    // run. Adding 1 keeps seed 0 from starting with a zero state. The top byte modulo 7 then picks
    // a letter from a to g: 255 leaves 3, which is 'd'.
    uint32_t state = 0x9E3779B9u * static_cast<uint32_t>(seed + 1);
    for (size_t i = 0; i < size; i++)
    {
        state = state * 1664525u + 1013904223u;
        bytes[i] = static_cast<char>((state >> 24) % 7 + 'a');
    }
    return bytes;
}

// The message and code of the YException the call raises.
template <typename Call>
std::pair<std::string, int32_t> Failure(Call call)
{
    // Exceptions of other types pass through and fail the test in the framework. The text and the
    // -1 of the last return stand for a call that raised nothing, so a comparison with an expected
    // message fails in that case.
    try
    {
        call();
    }
    catch (const YException& error)
    {
        return {Utf8(error.GetMessage()), error.GetCode()};
    }
    return {"<no exception>", -1};
}

// An opener that hands out a stream failing on its first read for one path.
class FailingStream : public YStream
{
public:
    int64_t Read(void*, int64_t) override { throw YException(YString("Disk went away."), 256); }
    // Not zero, so that the writer has something to read and reaches the failure.
    int64_t GetSize() override { return 10; }
};

class FailingOpener : public YLargeResourceFileOpener
{
public:
    explicit FailingOpener(std::string failing) : failing(std::move(failing)) {}
    YStream* Open(const YString& baseFolder, YXMLNode& element) override
    {
        // The path is compared exactly as the definition spells it. Other elements go to the
        // ordinary opener, so the failure happens among files that can be stored normally.
        if (Utf8(element.GetAttributeString("path", YString())) == failing)
            return new FailingStream();
        return YLargeResourceFileOpener::Open(baseFolder, element);
    }

private:
    std::string failing;
};

// Each test works in a sandbox of its own: "presets" holds the source tree, "restored" receives
// it back, "out" the libraries.
class YLargeResourceLibraryTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The process id and the test name keep parallel runs apart. A folder left behind by an
        // aborted run is removed before the new one is made.
        root = fs::temp_directory_path() / ("corvale_largelib_" + std::to_string(::getpid()) + "_" +
                                            testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "presets");
        fs::create_directories(root / "restored");
        fs::create_directories(root / "out");
    }
    void TearDown() override
    {
        // With an error code the removal does not throw, so a cleanup problem cannot fail a test
        // that has passed.
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    // Makes count files in nested folders (one empty, some above 64 KiB) and a definition for them.
    void MakeTree(int count, YXMLNode& document)
    {
        document.SetName(YTextRef::FromBytes("PresetBackup"));
        for (int folder = 0; folder < 3; folder++)
        {
            const std::string name = "bank" + std::to_string(folder);
            fs::create_directories(root / "presets" / name);
            YXMLNode* element = document.AddSubItem(YTextRef::FromBytes("dir"));
            element->SetAttribute("path", YVariant(YString(name.c_str())));
        }
        for (int i = 0; i < count; i++)
        {
            const std::string path = "bank" + std::to_string(i % 3) + "/preset" + std::to_string(i) + ".fxp";
            // File 0 is empty. Numbers ending in 1 go above 65536 bytes, with 70013 for file 1 and
            // 70143 for file 11. The rest stay small, such as 174 bytes for file 2.
            const size_t size = i == 0 ? 0 : (i % 10 == 1 ? 70000 + i * 13 : 100 + i * 37);
            // Stored under the path as the definition spells it, which is the key the tests use to
            // look up the expected bytes.
            files[path] = Content(i, size);
            WriteAll(root / "presets" / path, files[path]);
            YXMLNode* element = document.AddSubItem(YTextRef::FromBytes("file"));
            element->SetAttribute("path", YVariant(YString(path.c_str())));
        }
    }

    // Write adds locations to the document, so a test that writes several times builds a new
    // document for each library. When Write throws, Close and the return are skipped and the
    // exception reaches the test.
    fs::path WriteLibrary(YXMLNode& document, int32_t flags, const char* name = "backup.lib")
    {
        const fs::path path = root / "out" / name;
        YFileStream target(Y(path), YFileStream::kWrite | YFileStream::kCreate);
        YLargeResourceFileOpener opener;
        YLargeResourceLibrary::Write(Y(root / "presets"), document, target, opener, flags);
        target.Close();
        return path;
    }

    void ExpectRestored()
    {
        for (const auto& [path, bytes] : files)
        {
            SCOPED_TRACE(path);
            // Comes first because ReadAll gives an empty string for a missing file, which would
            // equal the content of the empty preset0. A failed assertion leaves this helper only;
            // the calling test goes on.
            ASSERT_TRUE(fs::exists(root / "restored" / path));
            EXPECT_EQ(ReadAll(root / "restored" / path), bytes);
        }
    }

    fs::path root;
    std::map<std::string, std::string> files;
};

TEST_F(YLargeResourceLibraryTest, ManyFilesRoundTripForEveryFlagCombination)
{
    const int32_t flagSets[] = {0, 1, 2, 3, 3 | 4, 3 | 16, 3 | 8, 1 | 4 | 8, 2 | 4, 2 | 16};
    for (int32_t flags : flagSets)
    {
        SCOPED_TRACE(flags);
        files.clear();
        // Both trees are removed before each round, since files restored with an earlier flag set
        // would otherwise satisfy the check. RestoreFiles therefore has to create its target
        // folder too.
        fs::remove_all(root / "presets");
        fs::remove_all(root / "restored");
        YXMLNode document;
        MakeTree(40, document);
        const fs::path path = WriteLibrary(document, flags);

        YLargeResourceLibrary library;
        library.OpenFile(Y(path));
        EXPECT_EQ(library.GetFlags(), flags);
        library.RestoreFiles(Y(root / "restored"));
        ExpectRestored();
        EXPECT_TRUE(fs::is_directory(root / "restored" / "bank2"));
    }
}

TEST_F(YLargeResourceLibraryTest, BatchesOfTasksStoreEveryFileOfALargeLibrary)
{
    // 130 files take two full batches and a rest.
    YXMLNode document;
    MakeTree(130, document);
    const fs::path path = WriteLibrary(document, 3);

    YLargeResourceLibrary library;
    library.OpenFile(Y(path));
    EXPECT_EQ(Utf8(library.GetName()), "PresetBackup");
    // Three folder elements and 130 file elements.
    EXPECT_EQ(library.GetSubItemCount(), 133);
    // Folders and the root are not resources.
    EXPECT_EQ(library.FindAttribute("filestart"), nullptr);
    EXPECT_EQ(library.GetFirstSubItem()->FindAttribute("filestart"), nullptr);

    // Every reader yields exactly "filesize" bytes.
    YXMLTreeIterator walk(library);
    int resources = 0;
    while (walk.Next())
    {
        YXMLNode& element = *walk.GetCurrent();
        if (element.FindAttribute("filestart") == nullptr)
            continue;
        resources++;
        const std::string name = Utf8(element.GetAttributeString("path", YString()));
        std::unique_ptr<YLargeResourceReader> reader = library.OpenResource(element);
        YMemoryStream copy;
        // The limit lies beyond any real size, so the copy ends where the reader's stream ends,
        // and the size check shows whether that is the right place.
        CopyStream(reader->GetStream(), copy, INT64_MAX);
        ASSERT_EQ(copy.GetSize(), static_cast<int64_t>(files[name].size())) << name;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(copy.GetData()), copy.GetSize()), files[name]);
    }
    EXPECT_EQ(resources, 130);
}

TEST_F(YLargeResourceLibraryTest, SequentialWriteKeepsDefinitionOrder)
{
    YXMLNode document;
    MakeTree(12, document);
    WriteLibrary(document, 1 | 8);
    // Starts below zero so that a first resource at offset 0 passes. The comparison is strict, so
    // even the empty preset0 has to move the offset on before preset1.
    int64_t previous = -1;
    // Write left the offsets in this document, so the library need not be opened. Folder elements
    // have no "filestart" and are passed over.
    for (YXMLNode* element = document.GetFirstSubItem(); element != nullptr; element = element->GetNext())
    {
        if (const YXMLAttribute* start = element->FindAttribute("filestart"))
        {
            EXPECT_GT(start->GetValue().GetInt64(), previous);
            previous = start->GetValue().GetInt64();
        }
    }
}

TEST_F(YLargeResourceLibraryTest, AFailingStoreFailsTheWrite)
{
    for (int32_t flags : {3, 1 | 8, 0})
    {
        SCOPED_TRACE(flags);
        files.clear();
        fs::remove_all(root / "presets");
        YXMLNode document;
        MakeTree(20, document);
        YMemoryStream target;
        // File 7 lies in bank1 because 7 % 3 is 1. The definition has files both before and after
        // it.
        FailingOpener opener("bank1/preset7.fxp");
        const auto failure = Failure(
            [&] { YLargeResourceLibrary::Write(Y(root / "presets"), document, target, opener, flags); });
        EXPECT_EQ(failure.first, "Disk went away.");
    }
    // A file that vanished before the backup fails it too.
    files.clear();
    fs::remove_all(root / "presets");
    YXMLNode document;
    MakeTree(5, document);
    // The definition still lists this file when the write starts.
    fs::remove(root / "presets" / "bank1/preset4.fxp");
    const fs::path path = root / "out" / "missing.lib";
    EXPECT_THROW(WriteLibrary(document, 3, "missing.lib"), YException);
    // No partial library may remain that could be mistaken for a complete backup.
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(YLargeResourceLibraryTest, BrokenTrailersRaiseTheirMessages)
{
    const std::string sizeMessage = "Invalid large resource library format (incorrect definition size ";
    // Builds the 28 bytes that end a library: 16 zero bytes, the definition size with its lowest
    // byte first, and 4 zero bytes. For 101, which is 0x65, the size bytes are 0x65 and seven
    // zeros.
    auto trailer = [](uint64_t size) {
        std::string bytes(16, '\0');
        for (int i = 0; i < 8; i++)
            bytes += static_cast<char>(size >> (8 * i));
        bytes += std::string(4, '\0');
        return bytes;
    };
    struct Case
    {
        const char* name;
        std::string bytes;
        std::string message;
        int32_t code;
    };
    // 20 bytes are fewer than the 28 of a trailer, so the read itself fails. The largest accepted
    // size is 2097152, and one more is refused. 101 fails because just 100 bytes stand before the
    // trailer, and a size with all bits set is reported as an unsigned number. The exact limit
    // passes the size check and fails at a later one.
    const Case cases[] = {
        {"short", std::string(20, 'x'), "Could not read the required data from stream.", 256},
        {"oversized", std::string(100, 'x') + trailer(2097153), sizeMessage + "2097153).", 0},
        {"negative", std::string(100, 'x') + trailer(~uint64_t(0)), sizeMessage + "18446744073709551615).", 0},
        {"longer than file", std::string(100, 'x') + trailer(101), sizeMessage + "101).", 0},
        {"limit accepted", std::string(2097152, 'x') + trailer(2097152), "Resource library file is corrupt.", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const fs::path path = root / "out" / "broken.lib";
        WriteAll(path, c.bytes);
        YLargeResourceLibrary library;
        const auto failure = Failure([&] { library.OpenFile(Y(path)); });
        EXPECT_EQ(failure.first, c.message);
        EXPECT_EQ(failure.second, c.code);
    }
}

TEST_F(YLargeResourceLibraryTest, TruncatedAndTamperedLibrariesAreRejected)
{
    YXMLNode document;
    MakeTree(6, document);
    const fs::path path = WriteLibrary(document, 0);
    const std::string good = ReadAll(path);
    const std::string definitionSizeBytes = good.substr(good.size() - 12, 8);
    uint64_t definitionSize = 0;
    // The lowest byte is stored first, so the loop begins with the last one: the bytes 2C 01
    // followed by six zeros give 300.
    for (int i = 7; i >= 0; i--)
        definitionSize = (definitionSize << 8) | static_cast<uint8_t>(definitionSizeBytes[i]);
    // Counted back from the end, past the trailer and then the definition. In a file of 1000 bytes
    // with a definition of 300, the definition starts at 672.
    const size_t definitionStart = good.size() - 28 - definitionSize;

    // A changed byte of the definition.
    std::string tampered = good;
    // An exclusive or with a set bit changes the byte whatever its value was. The length stays the
    // same, so the size checks still pass.
    tampered[definitionStart + definitionSize / 2] ^= 0x20;
    WriteAll(path, tampered);
    {
        YLargeResourceLibrary library;
        EXPECT_EQ(Failure([&] { library.OpenFile(Y(path)); }).first, "Resource library file is corrupt.");
    }

    // A changed byte of a resource opens fine but is caught by its digest on extraction.
    tampered = good;
    // Starting again from the good copy leaves this as the only damage. Five bytes before the
    // definition is still stored file data.
    tampered[definitionStart - 5] ^= 0x01;
    WriteAll(path, tampered);
    {
        YLargeResourceLibrary library;
        library.OpenFile(Y(path));
        const auto failure = Failure([&] { library.RestoreFiles(Y(root / "restored")); });
        EXPECT_EQ(failure.first, "Resource library file is corrupt.");
    }

    // A file cut in front of its trailer.
    WriteAll(path, good.substr(0, 10) + good.substr(good.size() - 28));
    {
        YLargeResourceLibrary library;
        // The trailer is intact but promises more definition bytes than the 10 in front of it. The
        // size in the message depends on the definition, so the test looks for the fixed part.
        EXPECT_NE(Failure([&] { library.OpenFile(Y(path)); }).first.find("incorrect definition size"),
                  std::string::npos);
    }
}

TEST_F(YLargeResourceLibraryTest, ResourceLocationsOutsideTheFileAreRefused)
{
    // Definitions forged with offsets and sizes that do not fit the stored bytes.
    struct Case
    {
        int64_t start;
        int64_t size;
        int32_t flags;
    };
    // Ten bytes are stored. The cases are a negative start or size, 11 bytes from 0, 4 bytes from
    // 8, which would end at 12, and values far beyond the data. The definition follows the ten
    // bytes in the same stream, so comparing with the stream's length alone would let 8 + 4
    // through.
    const Case cases[] = {{-1, 4, 0}, {0, 11, 0}, {8, 4, 0}, {0, -1, 0}, {1 << 30, 4, 1}, {4, 1 << 20, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.start);
        YMemoryStream image;
        image.Write("0123456789", 10);
        YXMLNode document(YTextRef::FromBytes("PresetBackup"));
        YXMLNode* element = document.AddSubItem(YTextRef::FromBytes("file"));
        element->SetAttribute("path", YVariant(YString("a.fxp")));
        element->SetAttribute("filestart", YVariant(c.start));
        element->SetAttribute("filesize", YVariant(c.size));
        // Puts a consistent definition and trailer behind the data, so that ReadDefinition accepts
        // the image and the test reaches the location check in OpenResource.
        YLargeResourceLibrary::WriteDefinition(document, image, c.flags);

        YLargeResourceLibrary library;
        library.ReadDefinition(image);
        EXPECT_EQ(Failure([&] { library.OpenResource(*library.GetFirstSubItem()); }).first,
                  "Resource library file is corrupt.");
    }
}

TEST_F(YLargeResourceLibraryTest, RestoreKeepsEveryPathInsideTheRoot)
{
    struct Case
    {
        const char* path;
        const char* result; // null: refused
    };
    // A backslash counts as a separator as well. Two dots are refused as a whole path component,
    // even in "bank/..", which would end at the root itself, but they are allowed inside a name.
    const Case cases[] = {
        {"bank/a.fxp", "/root/bank/a.fxp"},
        {"bank\\a.fxp", "/root/bank/a.fxp"},
        {"a..b.fxp", "/root/a..b.fxp"},
        {"../a.fxp", nullptr},
        {"bank/../../a.fxp", nullptr},
        {"bank\\..\\..\\a.fxp", nullptr},
        {"bank/..", nullptr},
        {"/etc/passwd", nullptr},
        {"\\etc\\passwd", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        if (c.result != nullptr)
        {
            EXPECT_EQ(Utf8(YLargeResourceLibrary::GetRestorePath(YString("/root"), YString(c.path))), c.result);
            continue;
        }
        // The message repeats the path as it was given, backslashes included.
        EXPECT_EQ(Failure([&] { YLargeResourceLibrary::GetRestorePath(YString("/root"), YString(c.path)); }).first,
                  std::string("Invalid path \"") + c.path + "\" in the resource library.");
    }

    // A library whose entry climbs out writes nothing outside the root.
    WriteAll(root / "presets" / "evil.fxp", "evil");
    YXMLNode document(YTextRef::FromBytes("PresetBackup"));
    document.AddSubItem(YTextRef::FromBytes("file"))->SetAttribute("path", YVariant(YString("evil.fxp")));
    const fs::path path = WriteLibrary(document, 3);
    YLargeResourceLibrary library;
    library.OpenFile(Y(path));
    // The path is changed in the loaded tree, after OpenFile has checked the stored definition, so
    // it is up to RestoreFiles to refuse it. Seen from "restored", this path would land in the
    // sandbox root, where the last check looks.
    library.GetFirstSubItem()->SetAttribute("path", YVariant(YString("../escaped.fxp")));
    EXPECT_THROW(library.RestoreFiles(Y(root / "restored")), YException);
    EXPECT_FALSE(fs::exists(root / "escaped.fxp"));
}

TEST_F(YLargeResourceLibraryTest, AddFileElementsNamesFoldersAndFiles)
{
    WriteAll(root / "presets" / "one.fxp", "1");
    YXMLNode document(YTextRef::FromBytes("PresetBackup"));
    YStringArray paths;
    paths.Add(Y(root / "presets"));
    paths.Add(Y(root / "presets" / "one.fxp"));
    YLargeResourceLibrary::AddFileElements(document, paths);
    // The folder already contains one.fxp, so exactly two elements show that a folder is listed by
    // itself, without its content.
    ASSERT_EQ(document.GetSubItemCount(), 2);
    EXPECT_EQ(Utf8(document.GetFirstSubItem()->GetName()), "dir");
    EXPECT_EQ(Utf8(document.GetLastSubItem()->GetName()), "file");
    EXPECT_EQ(Utf8(document.GetLastSubItem()->GetAttributeString("path", YString())),
              (root / "presets" / "one.fxp").string());
}

} // namespace

} // namespace large_resource_library_test
