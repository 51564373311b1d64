/*
 * Runs YFileStream against real files in a temporary folder per test, and YConsoleStream against
 * captured standard output. What the stream reports is compared with what a separate std::ifstream
 * finds under the same name, so buffered, flushed and finished contents can be told apart. Two
 * ways of writing are contrasted: with kCreate the named file keeps its old contents until the
 * stream closes successfully, while kWrite alone changes the file in place. Failed saves are
 * provoked by exceptions, by Abandon and by a lowered file size limit, and the folder listing then
 * shows whether anything was left behind.
 */
#include "io/streams/YFileStream.h"

#include "io/YStreamTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace file_stream_test
{

using namespace corvale;
using namespace corvale::test;

// A folder of its own for each test, removed afterwards.
class YFileStreamTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Process id and test name together keep tests apart when several processes run at once.
        // current_test_info() is null outside a running test, so the name can only be built from
        // here on.
        folder = std::filesystem::temp_directory_path() /
                 ("corvale_filestream_" + std::to_string(::getpid()) + "_" +
                  testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::string PathOf(const std::string& name) const { return (folder / name).string(); }
    // The same path as PathOf, but as the YString that Open takes; PathOf serves the expected
    // messages, which are built as std::string.
    YString NameOf(const std::string& name) const { return YString(PathOf(name).c_str()); }

    void WriteFile(const std::string& name, const std::string& contents) const
    {
        // The unnamed ofstream is destroyed at the end of this statement, which flushes and closes
        // it, so the contents are in the file before a test opens it. Binary mode leaves "\r\n" as
        // it is.
        std::ofstream(folder / name, std::ios::binary) << contents;
    }
    std::string ReadFile(const std::string& name) const
    {
        // Opens the file afresh, so it sees what has reached that name and not what a YFileStream
        // still holds in its buffer. A file that can't be opened reads as an empty string.
        std::ifstream in(folder / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Everything in the folder, so that stray temporary files show up.
    std::vector<std::string> ListFolder() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        // directory_iterator gives entries in no particular order; sorting lets tests compare with
        // a fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }

    std::filesystem::path folder;
};

std::string ReadAll(YStream& stream)
{
    std::string text;
    char piece[7];
    // Only a result of zero or less ends the loop, so a short read is not taken for the end. For
    // "abc" the first Read gives 3 and the second gives 0.
    for (int64_t got; (got = stream.Read(piece, sizeof piece)) > 0;)
        text.append(piece, static_cast<size_t>(got));
    return text;
}

// Caps the size of files this process may write, as a full disk would, while the body runs.
// Failures of the body are kept and returned, so that nothing is printed under the cap.
std::optional<YException> UnderFileSizeCap(rlim_t capBytes, const std::function<void()>& body)
{
    rlimit saved = {};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    // A write past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default. With the signal
    // ignored the write fails with EFBIG instead, the "File too large" that the tests expect.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit capped = saved;
    // Only the soft limit is lowered. An unprivileged process may raise that again up to the hard
    // limit, but could not get back a hard limit it had lowered.
    capped.rlim_cur = capBytes;
    ::setrlimit(RLIMIT_FSIZE, &capped);
    std::optional<YException> failure;
    try
    {
        body();
    }
    catch (const YException& error)
    {
        // Copied out, since the caught exception ends with this handler. An empty optional tells
        // the caller that the body ran to its end.
        failure = error;
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // Put back after the limit, so that no write can meet the cap while the signal has its former
    // effect again.
    std::signal(SIGXFSZ, oldHandler);
    return failure;
}

TEST_F(YFileStreamTest, WritesReadsAndTellsTheRealEnd)
{
    // kRead is not among the flags, yet the reads further down work: a stream opened this way can
    // read back what it wrote.
    YFileStream stream(NameOf("data.bin"), YFileStream::kWrite | YFileStream::kCreate);
    ASSERT_TRUE(stream.IsOpen());
    EXPECT_EQ(stream.GetSize(), 0);
    EXPECT_TRUE(stream.IsEnd());
    stream.WriteLine(YString::Literal("first"));
    stream.WriteText(YString(u"caf\u00e9"));
    // WriteLine stores "first" and "\r\n", 7 bytes, and WriteText stores the last letter of its
    // text as two UTF-8 bytes, 5 in all: 7 + 5 = 12.
    EXPECT_EQ(stream.GetPosition(), 12);
    EXPECT_EQ(stream.GetSize(), 12); // the written bytes count before they reach the disk
    EXPECT_TRUE(stream.IsEnd());

    stream.Seek(0, YStream::kSeekFromStart);
    EXPECT_FALSE(stream.IsEnd());
    // The line comes back without its "\r\n" and leaves the position at 7, so ReadAll gets exactly
    // the 5 bytes of the second text.
    EXPECT_EQ(ReadLineFromStream(stream), "first");
    EXPECT_EQ(ReadAll(stream), "caf\xc3\xa9");
    EXPECT_TRUE(stream.IsEnd());
    char byte = 0;
    // Reading at the end gives 0 and raises nothing; ReadAll depends on this to stop.
    EXPECT_EQ(stream.Read(&byte, 1), 0);

    // Writing after reading at the end appends.
    stream.Write("!", 1);
    // The written byte sits at offset 12 and makes the size 13, so one back from the end is 12
    // again.
    stream.Seek(-1, YStream::kSeekFromEnd);
    EXPECT_FALSE(stream.IsEnd());
    EXPECT_EQ(stream.Read(&byte, 1), 1);
    EXPECT_EQ(byte, '!');
    stream.Close();
    EXPECT_FALSE(stream.IsOpen());
    // Close keeps the name, which is what lets a later Open with an empty name find the file
    // again.
    EXPECT_EQ(stream.GetName(), NameOf("data.bin"));
    EXPECT_EQ(ReadFile("data.bin"), "first\r\ncaf\xc3\xa9!");
}

TEST_F(YFileStreamTest, OpenReturnsTheSizeAndReadsExistingFiles)
{
    WriteFile("in.txt", "ab\r\ncd");
    YFileStream stream;
    // Open returns the size in bytes, with line ends counted: "ab\r\n" is 4 and "cd" is 2.
    EXPECT_EQ(stream.Open(NameOf("in.txt"), YFileStream::kRead), 6);
    EXPECT_EQ(ReadLineFromStream(stream), "ab");
    EXPECT_FALSE(stream.IsEnd());
    // A last line without a line end is still delivered as a line.
    EXPECT_EQ(ReadLineFromStream(stream), "cd");
    EXPECT_TRUE(stream.IsEnd());
    // The refusal comes from Write itself, even for a single byte, and does not wait for a flush
    // or Close.
    ExpectYException([&] { stream.Write("x", 1); },
                     ("Error writing to file \"" + PathOf("in.txt") + "\", error \"Bad file descriptor\".").c_str(),
                     256);
}

TEST_F(YFileStreamTest, OpenFailuresNameThePathAndTheSystemError)
{
    struct Case
    {
        // Serves as the argument of Open, as the expected GetName and as the text put in place of
        // {0} in the message.
        std::string path;
        int32_t flags;
        std::string message;
    };
    std::filesystem::create_directories(folder / "sub");
    // The wording follows kCreate: "could not be created" with it, "could not be opened" without.
    // kWrite alone does not bring a missing file into being, and flags of 0 are refused as an
    // invalid argument although the path exists.
    const Case cases[] = {
        {PathOf("missing.txt"), YFileStream::kRead,
         "File \"{0}\" could not be opened. Make sure that it exists.\nError: \"No such file or directory\"."},
        {PathOf("missing.txt"), YFileStream::kWrite,
         "File \"{0}\" could not be opened. Make sure that it exists.\nError: \"No such file or directory\"."},
        {PathOf("sub"), YFileStream::kRead,
         "File \"{0}\" could not be opened. Make sure that it exists.\nError: \"Is a directory\"."},
        {PathOf("sub"), YFileStream::kWrite | YFileStream::kCreate,
         "File \"{0}\" could not be created. Make sure there is no write-protected file already "
         "existing.\nError: \"Is a directory\"."},
        {PathOf("nowhere/new.txt"), YFileStream::kWrite | YFileStream::kCreate,
         "File \"{0}\" could not be created. Make sure there is no write-protected file already "
         "existing.\nError: \"No such file or directory\"."},
        {PathOf("sub"), 0,
         "File \"{0}\" could not be opened. Make sure that it exists.\nError: \"Invalid argument\"."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path + " " + std::to_string(c.flags));
        std::string message = c.message;
        // The 3 is the length of "{0}". Each message needs that placeholder, because replace()
        // throws when find() comes back with npos.
        message.replace(message.find("{0}"), 3, c.path);
        YFileStream stream;
        ExpectYException([&] { stream.Open(YString(c.path.c_str()), c.flags); }, message.c_str(), 257);
        EXPECT_FALSE(stream.IsOpen());
        // The name is kept even though the open failed.
        EXPECT_EQ(stream.GetName(), c.path.c_str());
    }
    // Neither the failed creations nor the kWrite attempt on the missing file left anything in the
    // folder.
    EXPECT_EQ(ListFolder(), std::vector<std::string>{"sub"});
}

TEST_F(YFileStreamTest, EmptyNameReopensTheLastFile)
{
    // With no earlier file there is nothing to reopen, so the empty name is an error, reported
    // with code 0 and not the 257 of other failed opens.
    YFileStream fresh;
    ExpectYException([&] { fresh.Open(YString(), YFileStream::kRead); },
                     "Empty filename cannot be created. This is an internal error.", 0);

    WriteFile("a.txt", "abc");
    YFileStream stream(NameOf("a.txt"), YFileStream::kRead);
    char piece[3];
    stream.Read(piece, 3);
    EXPECT_TRUE(stream.IsEnd());
    // The stream is still open and at its end here. Reopening puts it back at the start, otherwise
    // ReadAll would return nothing.
    EXPECT_EQ(stream.Open(YString(), YFileStream::kRead), 3);
    EXPECT_EQ(ReadAll(stream), "abc");
}

TEST_F(YFileStreamTest, ClosedStreamRefusesEveryOperation)
{
    YFileStream stream;
    char buffer[4];
    // Each call has its own lambda, so that the exception of one does not keep the others from
    // being tried. Plain queries such as GetSize raise too; IsOpen and Close are the ones that may
    // be called on a closed stream.
    const std::function<void()> operations[] = {
        [&] { stream.Write("x", 1); },  [&] { stream.Read(buffer, 4); },   [&] { stream.Seek(0, 0); },
        [&] { stream.GetPosition(); },  [&] { stream.Flush(); },           [&] { stream.IsEnd(); },
        [&] { stream.Truncate(); },     [&] { stream.GetSize(); },
    };
    for (const auto& operation : operations)
        ExpectYException(operation, "File stream is not initialized.", 258);
    EXPECT_FALSE(stream.IsOpen());
    stream.Close(); // closing a closed stream does nothing
}

TEST_F(YFileStreamTest, CreatedFileReplacesTheOldOneOnlyWhenClosed)
{
    WriteFile("state.xml", "old contents");
    {
        YFileStream stream(NameOf("state.xml"), YFileStream::kWrite | YFileStream::kCreate);
        // The new contents start empty, although 12 bytes still stand under the name.
        EXPECT_EQ(stream.GetSize(), 0);
        stream.WriteText(YString::Literal("new"));
        stream.Flush();
        // Flush does not publish a created file; only Close puts the new contents under the name.
        EXPECT_EQ(ReadFile("state.xml"), "old contents");
        stream.Close();
    }
    EXPECT_EQ(ReadFile("state.xml"), "new");
    EXPECT_EQ(ListFolder(), std::vector<std::string>{"state.xml"});

    // The destructor closes as well.
    {
        // The inner block ends the stream's life before ReadFile looks at the result.
        YFileStream stream(NameOf("state.xml"), YFileStream::kWrite | YFileStream::kCreate);
        stream.WriteText(YString::Literal("newer"));
    }
    EXPECT_EQ(ReadFile("state.xml"), "newer");

    // A write-protected file is replaced too.
    std::filesystem::permissions(folder / "state.xml", std::filesystem::perms::owner_read);
    {
        // Only the owner's read permission is left, with which an ordinary user could not open the
        // file for writing. The save must therefore not depend on writing into the old file.
        YFileStream stream(NameOf("state.xml"), YFileStream::kWrite | YFileStream::kCreate);
        stream.WriteText(YString::Literal("newest"));
    }
    EXPECT_EQ(ReadFile("state.xml"), "newest");
    EXPECT_EQ(ListFolder(), std::vector<std::string>{"state.xml"});
}

TEST_F(YFileStreamTest, SaveThatFailsMidwayKeepsTheOldFile)
{
    WriteFile("preset.xml", "old contents");
    const YString path = NameOf("preset.xml");

    // The writer of the contents fails: the stream is unwound with the exception.
    try
    {
        YFileStream stream(path, YFileStream::kWrite | YFileStream::kCreate);
        stream.WriteText(YString::Literal("half"));
        // Thrown while the stream is alive, so its destructor runs during unwinding. That
        // destructor normally completes the file, as the test above shows, but here it has to drop
        // "half".
        throw YException(YString::Literal("serialising failed"));
    }
    catch (const YException&)
    {
    }
    EXPECT_EQ(ReadFile("preset.xml"), "old contents");
    EXPECT_EQ(ListFolder(), std::vector<std::string>{"preset.xml"});

    // The caller gives up on its own.
    {
        YFileStream stream(path, YFileStream::kWrite | YFileStream::kCreate);
        stream.WriteText(YString::Literal("half"));
        // Abandon closes without replacing the file, and leaves the destructor nothing to publish.
        stream.Abandon();
        EXPECT_FALSE(stream.IsOpen());
    }
    EXPECT_EQ(ReadFile("preset.xml"), "old contents");

    // The disk fills up during a large write: the write fails, closing keeps the old file.
    YFileStream stream(path, YFileStream::kWrite | YFileStream::kCreate);
    const std::string big(1 << 20, 'x');
    // 1 MiB against a cap of 64 KiB: the data cannot fit, and the error must come out of Write and
    // not wait for Close.
    const auto writeFailure = UnderFileSizeCap(64 * 1024, [&] { stream.Write(big.data(), static_cast<int64_t>(big.size())); });
    ASSERT_TRUE(writeFailure.has_value());
    EXPECT_EQ(writeFailure->GetMessage(), ("Error writing to file \"" + PathOf("preset.xml") + "\", error \"File too large\".").c_str());
    EXPECT_EQ(writeFailure->GetCode(), 256);
    // The cap is gone by now, so completing the file would be possible. The stream has to remember
    // the failed write and discard the partial contents, without raising again.
    stream.Close();
    EXPECT_EQ(ReadFile("preset.xml"), "old contents");
    EXPECT_EQ(ListFolder(), std::vector<std::string>{"preset.xml"});

    // Small writes wait in the buffer and fail only when the file is completed at Close.
    stream.Open(path, YFileStream::kWrite | YFileStream::kCreate);
    stream.WriteText(YString::Literal("0123456789"));
    // The ten bytes were accepted before the cap was set and are still in the buffer. Close has to
    // write them, and only 4 fit.
    const auto closeFailure = UnderFileSizeCap(4, [&] { stream.Close(); });
    ASSERT_TRUE(closeFailure.has_value());
    EXPECT_EQ(closeFailure->GetMessage(), ("Error writing to file \"" + PathOf("preset.xml") + "\", error \"File too large\".").c_str());
    // A Close that raises still leaves the stream closed, with its temporary contents removed.
    EXPECT_FALSE(stream.IsOpen());
    EXPECT_EQ(ReadFile("preset.xml"), "old contents");
    EXPECT_EQ(ListFolder(), std::vector<std::string>{"preset.xml"});
}

TEST_F(YFileStreamTest, WriteWithoutCreateChangesTheFileInPlace)
{
    WriteFile("data.bin", std::string(100, 'a'));
    YFileStream stream(NameOf("data.bin"), YFileStream::kWrite);
    stream.Seek(2, YStream::kSeekFromStart);
    stream.Write("bb", 2);
    stream.Flush();
    // Unlike with kCreate, flushed bytes show up in the named file while the stream is open.
    EXPECT_EQ(ReadFile("data.bin").substr(0, 6), "aabbaa");

    stream.Seek(10, YStream::kSeekFromStart);
    // Truncate takes no size: it cuts at the current position, here from 100 bytes to 10.
    stream.Truncate();
    EXPECT_EQ(stream.GetSize(), 10);
    EXPECT_EQ(stream.GetPosition(), 10);
    EXPECT_TRUE(stream.IsEnd());

    // Beyond the end: truncating lengthens with zeros, and so does writing.
    stream.Seek(12, YStream::kSeekFromStart);
    stream.Truncate();
    EXPECT_EQ(stream.GetSize(), 12);
    // Seeking past the end does not change the size by itself. The write at 14 leaves bytes 12 and
    // 13 as a gap and makes the file 15 bytes long.
    stream.Seek(14, YStream::kSeekFromStart);
    stream.Write("z", 1);
    stream.Close();
    // Of the four zeros, the first two come from Truncate and the other two from the write past
    // the end.
    EXPECT_EQ(ReadFile("data.bin"), std::string("aabbaaaaaa") + std::string(4, '\0') + "z");
}

TEST_F(YFileStreamTest, SeekRefusesBadOriginsAndNegativePositions)
{
    WriteFile("data.bin", "abcdef");
    YFileStream stream(NameOf("data.bin"), YFileStream::kRead);
    stream.Seek(2, YStream::kSeekFromStart);
    const std::string message = "Error performing seek \"" + PathOf("data.bin") + "\", error \"Invalid argument\".";
    ExpectYException([&] { stream.Seek(0, 7); }, message.c_str(), 256);
    ExpectYException([&] { stream.Seek(-1, YStream::kSeekFromStart); }, message.c_str(), 256);
    // A refused seek leaves the position where it was.
    EXPECT_EQ(stream.GetPosition(), 2);
    stream.Seek(-1, YStream::kSeekFromEnd);
    EXPECT_EQ(ReadAll(stream), "f");
    // Positions past the end are allowed and not clamped: 6 + 100 = 106. IsEnd holds there as
    // well, and the size stays 6.
    stream.Seek(100, YStream::kSeekFromCurrent);
    EXPECT_EQ(stream.GetPosition(), 106);
    EXPECT_TRUE(stream.IsEnd());
    EXPECT_EQ(stream.GetSize(), 6);
}

TEST_F(YFileStreamTest, OpensPathsBeyondAscii)
{
    const YString path = YString(std::u16string_view(folder.u16string() + u"/Pr\u00e9set \u266b.xml"));
    {
        YFileStream stream(path, YFileStream::kWrite | YFileStream::kCreate);
        stream.WriteText(YString::Literal("x"));
    }
    // Looks the file up by a UTF-8 name that did not pass through YString, so a wrong conversion
    // can't cancel itself out by being used for both saving and reading.
    EXPECT_TRUE(std::filesystem::exists(folder / std::filesystem::path(u8"Pr\u00e9set \u266b.xml")));
    YFileStream stream(path, YFileStream::kRead);
    EXPECT_EQ(ReadAll(stream), "x");
}

TEST(YConsoleStreamTest, WritesUtf8LinesEndedByALineFeed)
{
    YConsoleStream console;
    EXPECT_TRUE(console.IsOpen());
    EXPECT_TRUE(console.GetName().IsEmpty());
    // Capturing starts before the first write, and Flush comes before the text is collected, so
    // that nothing is left waiting in the stream.
    testing::internal::CaptureStdout();
    console.WriteLine(YString(u"caf\u00e9"));
    console.Write("ab", 2);
    console.Flush();
    // The console ends a line with "\n" alone, where YFileStream writes "\r\n". Write adds no line
    // end.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "caf\xc3\xa9\nab");
}

} // namespace file_stream_test
