/*
 * Checks YSizeStream, a window of limited size laid over another stream from that stream's
 * position at the time of Attach. Reads, writes and seeks go through to the inner stream, while
 * the window keeps its own position and stops at its own end. The two flags of Attach decide
 * whether the window may seek and whether it deletes the inner stream when released.
 */
#include "io/streams/YSizeStream.h"

#include "io/streams/YMemoryStream.h"
#include "io/YStreamTestHelpers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace corvale;
using namespace corvale::test;

namespace
{

// A memory stream of 100 bytes 0, 1, 2, ... positioned at the start.
void Fill(YMemoryStream& stream, int count = 100)
{
    for (int i = 0; i < count; ++i)
    {
        // Each byte holds its own offset, so a value read through a window shows where in the
        // inner stream it came from. This holds for up to 256 bytes.
        const auto byte = static_cast<uint8_t>(i);
        stream.Write(&byte, 1);
    }
    stream.Seek(0, 0);
}

// Counts its deletion, to see who owns it.
class TrackedStream : public YMemoryStream
{
public:
    explicit TrackedStream(int& deletions) : deletions(deletions) {}
    ~TrackedStream() override { ++deletions; }
    // A reference to the test's counter, which therefore has to outlive the stream.
    int& deletions;
};

} // namespace

TEST(YSizeStream, ReadsStopAtTheWindowEnd)
{
    YMemoryStream inner;
    Fill(inner);
    inner.Seek(20, 0);
    YSizeStream window;
    // Attached at 20 with size 10, the window covers bytes 20 to 29 of the inner stream.
    window.Attach(&inner, 10, false, false);
    uint8_t buffer[50] = {};
    EXPECT_EQ(window.Read(buffer, 50), 10);
    EXPECT_EQ(buffer[0], 20);
    EXPECT_EQ(buffer[9], 29);
    EXPECT_TRUE(window.IsEnd());
    EXPECT_EQ(window.Read(buffer, 50), 0);
    EXPECT_EQ(inner.GetPosition(), 30);
    EXPECT_EQ(window.GetSize(), 10);
    EXPECT_EQ(window.GetPosition(), 10);
    EXPECT_EQ(window.GetSubStream(), &inner);
}

TEST(YSizeStream, ReadStopsEarlyWhenTheWrappedStreamEnds)
{
    YMemoryStream inner;
    Fill(inner, 5);
    YSizeStream window;
    window.Attach(&inner, 10, false, false);
    uint8_t buffer[20];
    EXPECT_EQ(window.Read(buffer, 20), 5);
    // The end is judged by the size of the window, 5 of 10 here, and not by the inner stream. Only
    // the short count from Read shows that the data ran out.
    EXPECT_FALSE(window.IsEnd());
    EXPECT_EQ(window.GetPosition(), 5);
}

TEST(YSizeStream, WriteBeyondTheWindowWritesWhatFitsThenRaises)
{
    YMemoryStream inner;
    YSizeStream window;
    window.Attach(&inner, 10, false, false);
    const std::string twelve = "0123456789AB";
    // The error comes after the ten bytes that fit have been written, so a caller who catches it
    // finds the window full and not unchanged.
    ExpectYException([&] { window.Write(twelve.data(), 12); },
                     "The stream cannot be written, because its size is out of range.", kErrorStream);
    EXPECT_EQ(inner.GetSize(), 10);
    EXPECT_EQ(window.GetPosition(), 10);
    ExpectYException([&] { window.Write("x", 1); },
                     "The stream cannot be written, because its size is out of range.", kErrorStream);
    EXPECT_EQ(inner.GetSize(), 10);
    // Writing nothing is allowed even in a full window.
    EXPECT_NO_THROW(window.Write("x", 0));
}

TEST(YSizeStream, WindowThatIsNotSeekableAcceptsOnlyItsPosition)
{
    YMemoryStream inner;
    Fill(inner);
    YSizeStream window;
    window.Attach(&inner, 10, false, false);
    EXPECT_EQ(window.Seek(0, 0), 0);
    uint8_t buffer[5];
    window.Read(buffer, 5);
    EXPECT_EQ(window.Seek(5, 2), 5); // the offset is compared with the position, whatever the origin
    // Offset 0 from the current position would move nothing, but it is still refused, because 0 is
    // not the position 5.
    ExpectYException([&] { window.Seek(0, 1); }, "Seeking operation is forbidden for the size-stream.",
                     kErrorStream);
    EXPECT_EQ(inner.GetPosition(), 5);
}

TEST(YSizeStream, SeekableWindowSeeksItsStreamRelativeToTheStart)
{
    YMemoryStream inner;
    Fill(inner);
    inner.Seek(40, 0);
    YSizeStream window;
    window.Attach(&inner, 10, true, false);
    // Two before the window's end is 8. Seek returns the position in the inner stream, 40 + 8 =
    // 48, while GetPosition counts from the window's start.
    EXPECT_EQ(window.Seek(-2, 2), 48);
    EXPECT_EQ(window.GetPosition(), 8);
    EXPECT_EQ(inner.GetPosition(), 48);
    uint8_t buffer[10];
    EXPECT_EQ(window.Read(buffer, 10), 2);
    EXPECT_EQ(buffer[0], 48);

    // Clamped to the window and not to the inner stream, which has 100 bytes: 40 + 10 = 50.
    EXPECT_EQ(window.Seek(100, 0), 50);
    EXPECT_EQ(window.GetPosition(), 10);
    EXPECT_EQ(window.Seek(-100, 1), 40);
    EXPECT_EQ(window.GetPosition(), 0);
    ExpectYException([&] { window.Seek(0, 5); }, "Invalid seek origin.", kErrorInvalidArgument);
}

TEST(YSizeStream, ReleaseDeletesOnlyAnOwnedStream)
{
    int deletions = 0;
    {
        YSizeStream window;
        // The last argument hands the stream over to the window, which deletes it on the next
        // Attach or in its own destructor.
        window.Attach(new TrackedStream(deletions), 4, false, true);
        EXPECT_TRUE(window.IsOpen());
        window.Attach(new TrackedStream(deletions), 4, false, true); // releases the first
        EXPECT_EQ(deletions, 1);
    }
    EXPECT_EQ(deletions, 2);

    // Lives on the stack and is attached without ownership, so the count must still be 2 after the
    // window is gone.
    TrackedStream kept(deletions);
    {
        YSizeStream window;
        window.Attach(&kept, 4, false, false);
    }
    EXPECT_EQ(deletions, 2);
}

TEST(YSizeStream, UnboundWindowBehavesLikeTheBaseStream)
{
    YSizeStream window;
    uint8_t byte = 0;
    EXPECT_FALSE(window.IsOpen());
    ExpectYException([&] { window.Read(&byte, 1); }, "Service \"read from stream\" is not implemented.",
                     kErrorNotImplemented);
    ExpectYException([&] { window.Write(&byte, 1); }, "Service \"write to stream\" is not implemented.",
                     kErrorNotImplemented);
    ExpectYException([&] { window.Flush(); }, "Service \"flush stream\" is not implemented.", kErrorNotImplemented);
    ExpectYException([&] { window.GetSubStream(); }, "Service \"return substream\" is not implemented.",
                     kErrorNotImplemented);
    YMemoryStream inner;
    // The inner stream is valid, so it is the negative size that is refused.
    ExpectYException([&] { window.Attach(&inner, -1, false, false); }, "Invalid size of the stream window.",
                     kErrorInvalidArgument);
}

TEST(YSizeStream, FlushAndLineReadingGoThroughTheWindow)
{
    YMemoryStream inner;
    inner.Write("ab\ncd\nef", 8);
    inner.Seek(0, 0);
    YSizeStream window;
    // Five bytes cover "ab\ncd" and leave "\nef" outside. The second line thus ends with the
    // window and not at a line feed, and a third read fails although the inner stream has more.
    window.Attach(&inner, 5, false, false);
    EXPECT_NO_THROW(window.Flush());
    EXPECT_EQ(ReadLineFromStream(window), "ab");
    EXPECT_EQ(ReadLineFromStream(window), "cd");
    ExpectYException([&] { ReadLineFromStream(window); }, "Could not load a line from stream.", kErrorStream);
}
