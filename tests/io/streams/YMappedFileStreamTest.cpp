/*
 * Checks YMappedFileStream, a read-only stream over a file mapped into memory, with small files
 * made for each test. Bytes are reached in two ways, through Read and through the pointer from
 * GetView, and both must show the same contents. Further tests pin down how seeking is clamped,
 * what a closed stream still reports, and how a failed Open differs from Close.
 */
#include "io/streams/YMappedFileStream.h"

#include "io/streams/YMemoryStream.h"
#include "io/YStreamTestHelpers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace mapped_file_stream_test
{

using namespace corvale;
using namespace corvale::test;

// A folder of its own for each test, removed afterwards.
class YMappedFileStreamTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The prefix differs from that of the YFileStream fixture. Both have a test named
        // OpenFailuresNameThePathAndTheSystemError, and in one process these would otherwise share
        // a folder.
        folder = std::filesystem::temp_directory_path() /
                 ("corvale_mapped_" + std::to_string(::getpid()) + "_" +
                  testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::string MakeFile(const std::string& name, const std::string& contents)
    {
        const std::filesystem::path path = folder / name;
        // The temporary stream closes at the end of the statement, so the file has its full length
        // before it is mapped. Empty contents still create a file, of zero length.
        std::ofstream(path, std::ios::binary) << contents;
        return path.string();
    }

    std::filesystem::path folder;
};

TEST_F(YMappedFileStreamTest, ReadsTheWholeFileInPlace)
{
    const std::string path = MakeFile("data.bin", "first line\nsecond");
    YMappedFileStream stream;
    EXPECT_FALSE(stream.IsOpen());
    stream.Open(YString(path.c_str()));
    ASSERT_TRUE(stream.IsOpen());
    EXPECT_EQ(stream.GetName(), path.c_str());
    // 11 bytes for "first line\n" and 6 for "second".
    EXPECT_EQ(stream.GetSize(), 17);
    // The view is raw file bytes with no terminating zero, so the length has to be given.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(stream.GetView()), 5), "first");

    EXPECT_EQ(ReadLineFromStream(stream), "first line");
    char buffer[32] = {};
    EXPECT_EQ(stream.Read(buffer, 32), 6);
    EXPECT_EQ(std::string(buffer, 6), "second");
    EXPECT_TRUE(stream.IsEnd());
    EXPECT_EQ(stream.Read(buffer, 32), 0);

    // The resource library lays memory streams over the view.
    YMemoryStream over;
    // Offset 11 is the start of the second line. The memory stream works on the mapped bytes
    // themselves, so it may be read only until the mapping is closed below.
    over.AttachBuffer(static_cast<const void*>(stream.GetView() + 11), 6);
    EXPECT_EQ(ReadLineFromStream(over), "second");

    stream.Close();
    EXPECT_FALSE(stream.IsOpen());
    // Close clears the name here, while YFileStream keeps it.
    EXPECT_TRUE(stream.GetName().IsEmpty());
    EXPECT_EQ(stream.GetView(), nullptr);
    // Reading a closed mapping gives 0 bytes; YFileStream raises an error in that case.
    EXPECT_EQ(stream.Read(buffer, 32), 0);
}

TEST_F(YMappedFileStreamTest, ClosingKeepsTheLastSizeAndPositionAndReadsNothing)
{
    YMappedFileStream stream;
    stream.Open(YString(MakeFile("ten.bin", "0123456789").c_str()));
    stream.Seek(4, 0);
    stream.Close();
    EXPECT_FALSE(stream.IsOpen());
    EXPECT_EQ(stream.GetSize(), 10);
    EXPECT_EQ(stream.GetPosition(), 4);
    // Position 4 of size 10 is not the end, although Read has nothing more to give. On a closed
    // stream, IsEnd alone does not tell whether bytes can be read.
    EXPECT_FALSE(stream.IsEnd());
    char buffer[8];
    EXPECT_EQ(stream.Read(buffer, 8), 0);
    EXPECT_EQ(stream.GetPosition(), 4);
    // A new file starts over at its own size.
    stream.Open(YString(MakeFile("three.bin", "abc").c_str()));
    EXPECT_EQ(stream.GetSize(), 3);
    EXPECT_EQ(stream.GetPosition(), 0);
}

TEST_F(YMappedFileStreamTest, SeekClampsToTheFile)
{
    YMappedFileStream stream;
    stream.Open(YString(MakeFile("ten.bin", "0123456789").c_str()));
    struct Case
    {
        int64_t offset;
        int32_t origin;
        int64_t expected;
    };
    // The cases share one stream and their order matters, because origin 1 counts from where the
    // case before ended: 7 - 1 = 6, then 6 - 20 is clamped to 0. Origin 2 counts from the end, so
    // 5 beyond it is clamped to 10.
    const Case cases[] = {{5, 2, 10}, {-3, 2, 7}, {-1, 1, 6}, {-20, 1, 0}, {4, 0, 4}, {99, 0, 10}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.offset << " from " << c.origin);
        EXPECT_EQ(stream.Seek(c.offset, c.origin), c.expected);
        EXPECT_EQ(stream.GetPosition(), c.expected);
    }
    ExpectYException([&] { stream.Seek(0, 3); }, "Invalid seek origin.", kErrorInvalidArgument);
    stream.Seek(8, 0);
    char buffer[4];
    // Two bytes remain between position 8 and the end at 10.
    EXPECT_EQ(stream.Read(buffer, 4), 2);
    ExpectYException([&] { stream.Read(buffer, -1); }, "Trying to read a block of negative size.", 0);
}

TEST_F(YMappedFileStreamTest, IsReadOnly)
{
    YMappedFileStream stream;
    stream.Open(YString(MakeFile("ro.bin", "abc").c_str()));
    // The file is open and mapped, so these refusals come from the kind of stream and not from its
    // state.
    ExpectYException([&] { stream.Write("x", 1); }, "Service \"write to stream\" is not implemented.",
                     kErrorNotImplemented);
    ExpectYException([&] { stream.Flush(); }, "Service \"flush stream\" is not implemented.", kErrorNotImplemented);
    ExpectYException([&] { stream.Truncate(); }, "Service \"truncate stream\" is not implemented.",
                     kErrorNotImplemented);
    ExpectYException([&] { stream.GetSubStream(); }, "Service \"return substream\" is not implemented.",
                     kErrorNotImplemented);
}

TEST_F(YMappedFileStreamTest, OpenFailuresNameThePathAndTheSystemError)
{
    YMappedFileStream stream;
    const std::string empty = MakeFile("empty.bin", "");
    // The file itself opens, but mmap refuses a length of zero with "Invalid argument". That is
    // why this message speaks of the mapping, and the ones below of opening the file.
    ExpectYException([&] { stream.Open(YString(empty.c_str())); },
                     ("Could not create file mapping for " + empty + ". Error: Invalid argument").c_str(), 0);
    EXPECT_FALSE(stream.IsOpen());

    const std::string missing = (folder / "missing.bin").string();
    ExpectYException([&] { stream.Open(YString(missing.c_str())); },
                     ("Could not open file " + missing + " for mapping. Error: No such file or directory").c_str(), 0);

    const std::string directory = folder.string();
    ExpectYException([&] { stream.Open(YString(directory.c_str())); },
                     ("Could not open file " + directory + " for mapping. Error: Is a directory").c_str(), 0);

    // A failed open closes what was open before.
    stream.Open(YString(MakeFile("ok.bin", "ok").c_str()));
    // The failed Open resets the size to 0, whereas Close would have kept the 2 bytes of "ok.bin"
    // as the last size.
    EXPECT_THROW(stream.Open(YString(missing.c_str())), YException);
    EXPECT_FALSE(stream.IsOpen());
    EXPECT_EQ(stream.GetSize(), 0);
}

TEST_F(YMappedFileStreamTest, OpensANonAsciiPath)
{
    const std::string path = MakeFile("caf\xC3\xA9.bin", "xyz");
    YMappedFileStream stream;
    // The path is turned from UTF-8 into a YString explicitly, and has to come out as the same
    // bytes when the file is opened.
    stream.Open(DecodeUTF8(path.data(), static_cast<int64_t>(path.size())));
    EXPECT_EQ(stream.GetSize(), 3);
}

} // namespace mapped_file_stream_test
