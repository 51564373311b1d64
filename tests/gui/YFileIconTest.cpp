/*
 * Checks which picture a file or folder is given, mostly by comparing pointers, because a picture
 * is decoded once and then handed out as the same object. The fixture gives each test a sandbox
 * folder, points CORVALE_DATA_ROOT into it and makes the process forget its system folders before
 * and after the test. A test then builds files, folders, links and ".directoryicon" pictures there
 * and asks GetFileIcon for their paths. The answers are compared with GetBuiltInFileIcon, or by
 * width and display divisor where a picture file should win.
 */
#include "gui/YFileIcon.h"

#include "core/YException.h"
#include "gui/YBitmap.h"
#include "module/YDataFolders.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

using namespace corvale;
namespace fs = std::filesystem;

namespace
{

// Passes the path on as UTF-16, so the accented folder name of the system folder test arrives as
// characters and not as single bytes.
YString Y(const fs::path& path)
{
    return YString(std::u16string_view(path.u16string()));
}

// Sets an environment variable for one scope and restores it afterwards.
class ScopedEnvironment
{
public:
    ScopedEnvironment(const char* name, const char* value) : name(name)
    {
        // The old value is copied before setenv runs, since changing the environment may
        // invalidate the pointer that getenv returned.
        if (const char* old = std::getenv(name))
            saved = old;
        ::setenv(name, value, 1);
    }
    ~ScopedEnvironment()
    {
        // A variable that was unset is removed again rather than set to an empty string; the empty
        // optional tells the two cases apart.
        if (saved)
            ::setenv(name, saved->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    // Kept as a pointer, not a copy, so the name must outlive the object; a string literal does.
    // The value needs no such care, because setenv copies it.
    const char* name;
    std::optional<std::string> saved;
};

// Writes an RGBA PNG file of the given size through libpng, independently of the bitmap code.
void WritePng(const fs::path& path, int width, int height)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    // Four bytes per pixel, all 0x80: a 32 x 32 picture takes 4096 bytes of half-transparent grey.
    const std::vector<png_byte> pixels(static_cast<size_t>(width) * height * 4, 0x80);
    // The row stride of 0 tells libpng that the rows are packed without gaps. A failed assertion
    // leaves this helper only; the calling test is marked as failed but runs on.
    ASSERT_NE(png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr), 0) << path;
}

void WriteText(const fs::path& path, const char* text)
{
    // The unnamed stream is closed at the end of the statement, so the text is written out before
    // the caller looks at the file.
    std::ofstream(path, std::ios::binary) << text;
}

// Each test works in its own folder under the temporary folder, which CORVALE_DATA_ROOT also
// points the system folders into, so no test reaches the real home folder. The icon caches live
// for the whole process, so every test uses paths of its own.
class YFileIconTest : public testing::Test
{
protected:
    // The process id and the test's name keep the folders of parallel runs and of different tests
    // apart.
    YFileIconTest()
        : sandbox(fs::temp_directory_path() / ("corvale_fileicon_" + std::to_string(::getpid()) + "_" +
                                               testing::UnitTest::GetInstance()->current_test_info()->name())),
          dataRoot("CORVALE_DATA_ROOT", (sandbox / "Root").c_str())
    {
    }
    void SetUp() override
    {
        // Clears what an aborted run with the same process id and test name may have left behind.
        fs::remove_all(sandbox);
        fs::create_directories(sandbox);
        // Folders resolved earlier in the process belong to another root and must not answer for
        // this sandbox.
        YDataFolders::ForgetProcessFolders();
    }
    void TearDown() override
    {
        YDataFolders::ForgetProcessFolders();
        fs::remove_all(sandbox);
    }

    fs::path Folder(const fs::path& relative)
    {
        const fs::path path = sandbox / relative;
        fs::create_directories(path);
        return path;
    }

    static YBitmap* BuiltIn(YFileIconKind kind) { return GetBuiltInFileIcon(kind); }

    // Must stay declared before dataRoot: members are initialised in this order, and the value of
    // dataRoot is built from the sandbox path.
    fs::path sandbox;
    ScopedEnvironment dataRoot;
};

TEST_F(YFileIconTest, EveryBuiltInPictureDecodesAt32PixelsDrawnAtHalfSize)
{
    std::vector<YBitmap*> seen;
    for (int32_t kind = 0; kind < kFileIconKindCount; ++kind)
    {
        SCOPED_TRACE(kind);
        YBitmap* picture = GetBuiltInFileIcon(static_cast<YFileIconKind>(kind));
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->GetWidth(), 32);
        EXPECT_EQ(picture->GetHeight(), 32);
        EXPECT_EQ(picture->GetDisplayDivisor(), 2);
        ASSERT_FALSE(picture->IsPalette());
        const uint32_t* pixels = picture->GetPixels();
        ASSERT_NE(pixels, nullptr);
        // Drawn on a transparent background, with opaque shapes.
        EXPECT_EQ(pixels[0] >> 24, 0u);
        // Counts the pixels whose top byte, the alpha, is 0xFF; more than 100 of the 1024 have to
        // be fully opaque.
        int32_t opaque = 0;
        for (int32_t i = 0; i < 32 * 32; ++i)
            opaque += (pixels[i] >> 24) == 0xFF;
        EXPECT_GT(opaque, 100);
        // Decoded once: the same object again, and a different one for every kind.
        EXPECT_EQ(GetBuiltInFileIcon(static_cast<YFileIconKind>(kind)), picture);
        for (YBitmap* other : seen)
            EXPECT_NE(other, picture);
        seen.push_back(picture);
    }

    // The colours arrive as drawn: the folder's fill and its border.
    const uint32_t* folder = GetBuiltInFileIcon(kFileIconFolder)->GetPixels();
    // The index is row * 32 + column, so 650 is row 20, column 10, inside the fill, and 642 is
    // column 2 of the same row, on the border.
    EXPECT_EQ(folder[20 * 32 + 10], 0xFFF2C14Eu);
    EXPECT_EQ(folder[20 * 32 + 2], 0xFF9C6B10u);
}

TEST_F(YFileIconTest, BuiltInPictureOfAnUnknownKindIsRefused)
{
    // The two values just outside the valid range, which runs from 0 to kFileIconKindCount - 1.
    for (int32_t kind : {-1, static_cast<int32_t>(kFileIconKindCount)})
    {
        try
        {
            GetBuiltInFileIcon(static_cast<YFileIconKind>(kind));
            // Reached only when nothing was thrown; the failure is noted without leaving the loop,
            // so the second value is still tried.
            ADD_FAILURE() << kind;
        }
        catch (const YException& error)
        {
            EXPECT_EQ(error.message, "Index out of range.");
            EXPECT_EQ(error.code, kErrorInvalidArgument);
        }
    }
}

TEST_F(YFileIconTest, FilesGetThePictureOfTheirTypeGroup)
{
    const fs::path folder = Folder("files");
    struct Case
    {
        const char* name;
        YFileIconKind kind;
        bool create;
    };
    // The letter case of an extension plays no part, and a name without one, or with nothing after
    // its dot, gets the plain file picture. The entries that are not created show that the name
    // alone decides: "missing.aiff" is still audio.
    const Case cases[] = {
        {"song.FLAC", kFileIconAudio, true},    {"take.wav", kFileIconAudio, true},
        {"cover.yimg", kFileIconImage, true},   {"photo.JPeg", kFileIconImage, true},
        {"manual.pdf", kFileIconText, true},    {"notes.txt", kFileIconText, true},
        {"archive.zip", kFileIconFile, true},   {"README", kFileIconFile, true},
        {"trailing.", kFileIconFile, true},     {"missing", kFileIconFile, false},
        {"missing.aiff", kFileIconAudio, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.create)
            WriteText(folder / c.name, "x");
        YBitmap* picture = GetFileIcon(Y(folder / c.name));
        EXPECT_EQ(picture, BuiltIn(c.kind));
        EXPECT_EQ(GetFileIcon(Y(folder / c.name)), picture);
    }
}

TEST_F(YFileIconTest, FolderShowsTheNearestDirectoryIcon)
{
    const fs::path top = Folder("top");
    const fs::path outer = Folder("top/outer");
    // Creates "middle" on the way, which gets no picture file of its own and so has to show that
    // of "outer".
    const fs::path inner = Folder("top/outer/middle/inner");
    const fs::path below = Folder("top/outer/middle/inner/below");
    WritePng(outer / ".directoryicon", 32, 32);
    WritePng(inner / ".directoryicon", 16, 16);

    YBitmap* outerPicture = GetFileIcon(Y(outer));
    ASSERT_NE(outerPicture, nullptr);
    EXPECT_EQ(outerPicture->GetWidth(), 32);
    EXPECT_EQ(outerPicture->GetDisplayDivisor(), 2);
    EXPECT_EQ(GetFileIcon(Y(outer)), outerPicture);
    EXPECT_EQ(GetFileIcon(Y(outer / "middle")), outerPicture);

    YBitmap* innerPicture = GetFileIcon(Y(inner));
    ASSERT_NE(innerPicture, nullptr);
    EXPECT_NE(innerPicture, outerPicture);
    EXPECT_EQ(innerPicture->GetWidth(), 16);
    EXPECT_EQ(innerPicture->GetDisplayDivisor(), 1);
    EXPECT_EQ(GetFileIcon(Y(below)), innerPicture);

    // Above the picture files, and for files inside the folders, the built-in pictures.
    EXPECT_EQ(GetFileIcon(Y(top)), BuiltIn(kFileIconFolder));
    WriteText(outer / "song.mp3", "x");
    EXPECT_EQ(GetFileIcon(Y(outer / "song.mp3")), BuiltIn(kFileIconAudio));
}

TEST_F(YFileIconTest, DirectoryIconWidthDecidesTheDisplayDivisor)
{
    struct Case
    {
        int width;
        uint8_t divisor;
    };
    // 19 and 20 pin the boundary: from 20 pixels on the picture is drawn at half size, so 32
    // pixels cover 16. The height stays at 8 to show that only the width counts.
    const Case cases[] = {{16, 1}, {19, 1}, {20, 2}, {32, 2}, {64, 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.width);
        const fs::path folder = Folder("w" + std::to_string(c.width));
        WritePng(folder / ".directoryicon", c.width, 8);
        YBitmap* picture = GetFileIcon(Y(folder));
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->GetWidth(), c.width);
        EXPECT_EQ(picture->GetDisplayDivisor(), c.divisor);
    }
}

TEST_F(YFileIconTest, UnreadableDirectoryIconGivesNullUntilItCanBeRead)
{
    const fs::path folder = Folder("broken");
    const fs::path sub = Folder("broken/sub");
    WriteText(folder / ".directoryicon", "not a PNG image");
    EXPECT_EQ(GetFileIcon(Y(folder)), nullptr);
    // The unreadable file still ends the search: the subfolder gets null, not the built-in folder
    // picture.
    EXPECT_EQ(GetFileIcon(Y(sub)), nullptr);
    EXPECT_EQ(GetFileIcon(Y(folder)), nullptr);

    // Nothing was kept, so the mended file is read on the next call; once read, the picture
    // stays for the life of the process even when the file changes.
    WritePng(folder / ".directoryicon", 32, 32);
    YBitmap* picture = GetFileIcon(Y(folder));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetWidth(), 32);
    // The new size differs on purpose: reading the file again would show up as a width of 16.
    WritePng(folder / ".directoryicon", 16, 16);
    EXPECT_EQ(GetFileIcon(Y(sub)), picture);
    EXPECT_EQ(picture->GetWidth(), 32);

    // A folder named ".directoryicon" is no picture either.
    const fs::path odd = Folder("odd");
    Folder("odd/.directoryicon");
    EXPECT_EQ(GetFileIcon(Y(odd)), nullptr);
}

TEST_F(YFileIconTest, SystemFoldersGetTheirOwnPictures)
{
    const fs::path home = Folder("Root/home");
    const fs::path documents = Folder("Root/home/Documents");
    Folder("Root/home/Downloads");
    Folder("Root/home/Desktop");
    Folder("Root/home/Documents/Projects");
    // Other spellings of the documents folder that name existing folders on this case-sensitive
    // file system.
    fs::create_directory_symlink(documents, home / "DOCUMENTS");
    fs::create_directory_symlink(documents, home / u8"documénts");
    fs::create_directory_symlink(sandbox / "Root", sandbox / "ROOT");

    struct Case
    {
        const char* path;
        YFileIconKind kind;
    };
    // Links in other letter case reach the same picture as the real folder. "Projects" shows that
    // a system folder's picture, unlike a ".directoryicon", is not passed on to its subfolders.
    const Case cases[] = {
        {"Root/home", kFileIconHome},
        {"Root/home/Documents", kFileIconDocuments},
        {"Root/home/DOCUMENTS", kFileIconDocuments},
        {"ROOT/home/Documents", kFileIconDocuments},
        {"Root/home/Downloads", kFileIconDownloads},
        {"Root/home/Desktop", kFileIconDesktop},
        {"Root/home/Documents/Projects", kFileIconFolder},
        {"Root", kFileIconFolder},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(GetFileIcon(Y(sandbox / c.path)), BuiltIn(c.kind));
    }
    EXPECT_EQ(GetFileIcon(Y(home / u8"documénts")), BuiltIn(kFileIconDocuments));

    // A picture file in a system folder comes first.
    WritePng(home / "Downloads" / ".directoryicon", 32, 32);
    YBitmap* picture = GetFileIcon(Y(home / "Downloads"));
    ASSERT_NE(picture, nullptr);
    EXPECT_NE(picture, BuiltIn(kFileIconDownloads));
    EXPECT_EQ(picture->GetWidth(), 32);
}

} // namespace
