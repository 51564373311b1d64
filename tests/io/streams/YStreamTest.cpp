/*
 * Pins down what a stream class inherits when it overrides little, and what the free helper
 * functions build on that. Services that are not offered raise an exception, while line reading,
 * zero filling and forward seeking come from plain Read and Write calls. Most tests drive a
 * ByteSourceStream, whose position, readCalls, written and writeSizes show how the work was cut
 * into calls as well as its result. Reads advance the stream, so the checks within a test depend
 * on their order.
 */
#include "io/streams/YStream.h"

#include "io/YStreamTestHelpers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using namespace corvale;
using namespace corvale::test;

namespace
{

// A kind that overrides nothing: every base behaviour shows.
class BareStream : public YStream
{
};

struct LineResult
{
    std::string text;
    int32_t result;
};

std::vector<LineResult> ReadLines(YStream& stream, int64_t capacity, int count)
{
    std::vector<LineResult> lines;
    // The capacity must be at least 1: with 0 ReadLine writes nothing, and building the text below
    // would run over the '#' fill past the end of the buffer.
    std::vector<char> buffer(static_cast<size_t>(capacity) + 1, '#');
    // Keeps calling after the end of the stream, so that tests can see what such a call returns.
    for (int i = 0; i < count; ++i)
    {
        const int32_t result = stream.ReadLine(buffer.data(), capacity);
        lines.push_back({std::string(buffer.data()), result});
    }
    return lines;
}

} // namespace

TEST(YStream, UnofferedServicesRaiseTheirMessages)
{
    BareStream stream;
    uint8_t byte = 0;
    char line[8];
    struct Case
    {
        const char* message;
        std::function<void()> call;
    };
    // The message names the primitive that was reached, not the method called. WriteZeros and
    // WriteLine end in Write, ReadLine and a seek from the current position end in Read, and a
    // seek from the start asks for the position first.
    const Case cases[] = {
        {"Service \"return substream\" is not implemented.", [&] { stream.GetSubStream(); }},
        {"Service \"write to stream\" is not implemented.", [&] { stream.Write(&byte, 1); }},
        {"Service \"write to stream\" is not implemented.", [&] { stream.WriteZeros(3); }},
        {"Service \"write to stream\" is not implemented.", [&] { stream.WriteLine(YString::Literal("x")); }},
        {"Service \"read from stream\" is not implemented.", [&] { stream.Read(&byte, 1); }},
        {"Service \"read from stream\" is not implemented.", [&] { stream.ReadLine(line, 8); }},
        {"Service \"read from stream\" is not implemented.", [&] { stream.Seek(5, YStream::kSeekFromCurrent); }},
        {"Service \"get stream position\" is not implemented.", [&] { stream.GetPosition(); }},
        {"Service \"get stream position\" is not implemented.", [&] { stream.Seek(5, YStream::kSeekFromStart); }},
        {"Service \"flush stream\" is not implemented.", [&] { stream.Flush(); }},
        {"Service \"end of stream test\" is not implemented.", [&] { stream.IsEnd(); }},
        {"Service \"truncate stream\" is not implemented.", [&] { stream.Truncate(); }},
        {"Service \"stream size detection\" is not implemented.", [&] { stream.GetSize(); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.message);
        ExpectYException(c.call, c.message, kErrorNotImplemented);
    }
    EXPECT_TRUE(stream.IsOpen());
    // No bytes means no Write, so the missing service is not noticed.
    EXPECT_NO_THROW(stream.WriteZeros(0));
}

TEST(YStream, BaseReadLineSplitsLinesAndDropsCarriageReturns)
{
    ByteSourceStream crlf(Bytes({'a', 'b', 13, 10, 'c', 'd'}));
    const auto lines = ReadLines(crlf, 256, 3);
    // 13 is dropped and 10 ends the line. "cd" has no line feed but still counts as an ended line;
    // the end is reported by the next call, which finds nothing.
    EXPECT_EQ(lines[0].text, "ab");
    EXPECT_EQ(lines[0].result, YStream::kLineEnded);
    EXPECT_EQ(lines[1].text, "cd");
    EXPECT_EQ(lines[1].result, YStream::kLineEnded);
    EXPECT_EQ(lines[2].text, "");
    EXPECT_EQ(lines[2].result, YStream::kLineStreamEnded);

    ByteSourceStream longLine(std::string("abcdef"));
    // Capacity 4 holds three characters and the closing zero. "def" fills the buffer just as the
    // data runs out and reports a full buffer, so the end again takes one more call.
    const auto pieces = ReadLines(longLine, 4, 3);
    EXPECT_EQ(pieces[0].text, "abc");
    EXPECT_EQ(pieces[0].result, YStream::kLineBufferFull);
    EXPECT_EQ(pieces[1].text, "def");
    EXPECT_EQ(pieces[1].result, YStream::kLineBufferFull);
    EXPECT_EQ(pieces[2].text, "");
    EXPECT_EQ(pieces[2].result, YStream::kLineStreamEnded);

    ByteSourceStream carriageReturn(Bytes({13}));
    const auto alone = ReadLines(carriageReturn, 256, 1);
    EXPECT_EQ(alone[0].text, "");
    EXPECT_EQ(alone[0].result, YStream::kLineStreamEnded);
    // The lone carriage return was consumed, yet it does not make a line.
    EXPECT_EQ(carriageReturn.position, 1);

    // A zero byte ends the line like a line feed; an empty line is a line.
    ByteSourceStream zero(Bytes({'x', 0, 10, 'y'}));
    const auto split = ReadLines(zero, 256, 3);
    EXPECT_EQ(split[0].text, "x");
    EXPECT_EQ(split[1].text, "");
    EXPECT_EQ(split[1].result, YStream::kLineEnded);
    EXPECT_EQ(split[2].text, "y");
}

TEST(YStream, BaseReadLineNeverWritesBeyondTheCapacity)
{
    ByteSourceStream stream(std::string("abc\n"));
    char buffer[2] = {'#', '#'};
    EXPECT_EQ(stream.ReadLine(buffer, 0), YStream::kLineEnded);
    EXPECT_EQ(buffer[0], '#');
    // Capacity 1 has room for the closing zero alone. The call reports a full buffer without
    // reading, so a caller that loops until the line ends would make no progress.
    EXPECT_EQ(stream.ReadLine(buffer, 1), YStream::kLineBufferFull);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(buffer[1], '#');
    EXPECT_EQ(stream.position, 0);
    ExpectYException([&] { stream.ReadLine(buffer, -1); }, "Trying to read a string of negative size.", 0);
}

TEST(YStream, ReadTextLineJoinsPiecesOfALongLine)
{
    std::string content(600, 'q');
    content += "\nrest";
    ByteSourceStream stream(content);
    YString line;
    ASSERT_TRUE(ReadTextLine(stream, line));
    EXPECT_EQ(line.GetLength(), 600);
    EXPECT_EQ(line.ToU16String(), std::u16string(600, u'q'));
    ASSERT_TRUE(ReadTextLine(stream, line));
    EXPECT_EQ(line, "rest");
    // At the end the old text is cleared, so "rest" cannot be taken for a further line.
    EXPECT_FALSE(ReadTextLine(stream, line));
    EXPECT_TRUE(line.IsEmpty());
}

TEST(YStream, ReadTextLineWidensBytesWithoutDecoding)
{
    // In UTF-8 these two bytes are one character. Here they become two, U+00C3 and U+00A9, so
    // decoding is left to the caller.
    ByteSourceStream stream(Bytes({0xC3, 0xA9, 10}));
    YString line;
    ASSERT_TRUE(ReadTextLine(stream, line));
    EXPECT_EQ(line.ToU16String(), u"\u00C3\u00A9");
}

TEST(YStream, ReadLineFromStreamRaisesOnlyAtTheEnd)
{
    ByteSourceStream stream(std::string("\n"));
    // An empty result is a real empty line; the end shows itself as an exception instead.
    EXPECT_TRUE(ReadLineFromStream(stream).IsEmpty());
    ExpectYException([&] { ReadLineFromStream(stream); }, "Could not load a line from stream.", kErrorStream);
}

TEST(YStream, ReadStreamTextTurnsZerosIntoLineFeedsAndDropsControls)
{
    ByteSourceStream stream(Bytes({65, 0, 13, 10, 66, 9, 1}));
    // 65 gives A, 0 and 10 each give a line feed, 13 and 1 vanish, 66 gives B and the tab 9 is
    // kept.
    EXPECT_EQ(ReadStreamText(stream, false).ToU16String(), u"A\n\nB\t");

    // From the start rewinds first; the base seek cannot go back, so a kind must offer it.
    ByteSourceStream consumed(std::string("xy"));
    consumed.position = 2;
    ExpectYException([&] { ReadStreamText(consumed, true); },
                     "Service \"backward seek in a stream\" is not implemented.", kErrorNotImplemented);
}

TEST(YStream, CopyStreamCopiesUpToTheMaximumInPieces)
{
    std::vector<uint8_t> data(70000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 7);

    ByteSourceStream source(data);
    ByteSourceStream target;
    // The maximum may exceed what the source has: 70,000 bytes go over as 65,536 + 4,464, and the
    // count really copied is returned.
    EXPECT_EQ(CopyStream(source, target, 100000), 70000);
    EXPECT_EQ(target.writeSizes, (std::vector<int64_t>{65536, 4464}));
    EXPECT_EQ(target.written, data);

    ByteSourceStream small(data);
    ByteSourceStream smallTarget;
    EXPECT_EQ(CopyStream(small, smallTarget, 100), 100);
    EXPECT_EQ(smallTarget.writeSizes, (std::vector<int64_t>{100}));

    ByteSourceStream empty;
    ByteSourceStream emptyTarget;
    EXPECT_EQ(CopyStream(empty, emptyTarget, 100), 0);
    // An empty source causes no Write at all, not one of size 0.
    EXPECT_TRUE(emptyTarget.writeSizes.empty());
}

TEST(YStream, WriteZerosWritesPiecesOfAtMost1024)
{
    ByteSourceStream stream;
    stream.WriteZeros(2500);
    EXPECT_EQ(stream.writeSizes, (std::vector<int64_t>{1024, 1024, 452}));
    EXPECT_EQ(stream.written, std::vector<uint8_t>(2500, 0));
    stream.writeSizes.clear();
    stream.WriteZeros(0);
    // A negative count is ignored like 0, whereas ReadLine raises on a negative size.
    stream.WriteZeros(-7);
    EXPECT_TRUE(stream.writeSizes.empty());
}

TEST(YStream, WriteLineWritesViewsAsBytesAndStoredTextsAsUTF8)
{
    ByteSourceStream stream;
    // The literal's byte 0xE9 goes out unchanged, while the stored text below is encoded and needs
    // two bytes for the same character.
    stream.WriteLine(YString::Literal("caf\xE9"));
    EXPECT_EQ(stream.written, Bytes({'c', 'a', 'f', 0xE9, 13, 10}));

    ByteSourceStream utf8;
    utf8.WriteLine(YString(u"\u00E9"));
    EXPECT_EQ(utf8.written, Bytes({0xC3, 0xA9, 13, 10}));
    // Text and line end are written separately.
    EXPECT_EQ(utf8.writeSizes, (std::vector<int64_t>{2, 2}));
}

TEST(YStream, BaseSeekSkipsForwardByReading)
{
    std::vector<uint8_t> data(5000, 1);
    ByteSourceStream stream(data);
    // Seek returns 0, not the new position.
    EXPECT_EQ(stream.Seek(3000, YStream::kSeekFromCurrent), 0);
    EXPECT_EQ(stream.position, 3000);
    EXPECT_EQ(stream.readCalls, 3); // 1,024 + 1,024 + 952
    // From 3000 this is a forward step of 1,000 bytes, so reading can still do it.
    stream.Seek(4000, YStream::kSeekFromStart);
    EXPECT_EQ(stream.position, 4000);
    // Beyond the end it stops at the end.
    stream.Seek(10000, YStream::kSeekFromCurrent);
    EXPECT_EQ(stream.position, 5000);

    ExpectYException([&] { stream.Seek(10, YStream::kSeekFromStart); },
                     "Service \"backward seek in a stream\" is not implemented.", kErrorNotImplemented);
    // A seek from the end needs the size, which this stream does not offer.
    ExpectYException([&] { stream.Seek(0, YStream::kSeekFromEnd); },
                     "Service \"stream size detection\" is not implemented.", kErrorNotImplemented);
    ExpectYException([&] { stream.Seek(0, 3); }, "Invalid seek origin.", kErrorInvalidArgument);
    ExpectYException([&] { stream.Seek(0, -1); }, "Invalid seek origin.", kErrorInvalidArgument);
}

TEST(YStream, ReadExactlyRaisesOnShortInput)
{
    ByteSourceStream stream(std::string("abc"));
    uint8_t buffer[4] = {};
    ReadExactly(stream, buffer, 2);
    EXPECT_EQ(buffer[1], 'b');
    // One byte is left of three, so asking for two raises instead of returning a short count.
    ExpectYException([&] { ReadExactly(stream, buffer, 2); }, "Could not read the required data from stream.",
                     kErrorStream);
    ExpectYException([] { RaiseStreamReadError(); }, "Could not read the required data from stream.",
                     kErrorStream);
}
