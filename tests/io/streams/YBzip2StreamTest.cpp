/*
 * Checks YBzip2Stream by packing generated text into a stream held in memory and unpacking it
 * again. Compress binds the stream for writing, writes in pieces, then finishes and terminates
 * before it hands over the collected bytes. Decompress binds it for reading and reads until a
 * piece comes back short. The tests vary piece sizes, quality and damage around these two helpers,
 * and drive the stream directly where the order of Init, Write, Finish and Terminate, the
 * direction or the seek position matters.
 */
#include "io/streams/YBzip2Stream.h"

#include "core/YException.h"
#include "io/YStreamTestHelpers.h"

#include <bzlib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

using namespace corvale;
using corvale::test::ByteSourceStream;
using corvale::test::ExpectYException;

namespace
{

// Cut input pairs this text with kErrorGeneral and input that is not bzip2 pairs it with
// kErrorStream, so the code, not the text, tells those two apart.
constexpr const char* kInvalidContent = "Source compressed stream has invalid content.";

// Gives exactly count bytes and the same ones on each call, so a shorter sample is a prefix of a
// longer one.
std::vector<uint8_t> SampleBytes(size_t count)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(count);
    for (uint32_t line = 0; bytes.size() < count; ++line)
    {
        const std::string text = "<preset name=\"Hall " + std::to_string(line) + "\" decay=\"" +
                                 std::to_string(line * 2654435761u % 10007) + "\"/>\n";
        for (const char c : text)
        {
            // The last line is cut in the middle when needed, so the size is exact.
            if (bytes.size() == count)
                break;
            bytes.push_back(static_cast<uint8_t>(c));
        }
    }
    return bytes;
}

// pieceBytes must not be zero, or the loop would not advance. Empty data causes no Write at all,
// which leaves the whole output to Finish.
std::vector<uint8_t> Compress(const std::vector<uint8_t>& data, int32_t quality, size_t pieceBytes = 65536)
{
    ByteSourceStream target;
    YBzip2Stream bzip2;
    bzip2.Init(&target, true, quality);
    for (size_t offset = 0; offset < data.size(); offset += pieceBytes)
    {
        // The last piece takes what remains: 250000 bytes in pieces of 65536 make three full
        // pieces and one of 53392.
        const size_t piece = std::min(pieceBytes, data.size() - offset);
        bzip2.Write(data.data() + offset, static_cast<int64_t>(piece));
    }
    // The position counts bytes before compression, not the bytes that reached the target.
    EXPECT_EQ(bzip2.GetPosition(), static_cast<int64_t>(data.size()));
    // Finish must come first: Terminate raises on an unfinished compressor, and target.written is
    // complete only after the compressor has put out its tail.
    bzip2.Finish();
    bzip2.Terminate();
    return target.written;
}

// Errors raised by Read pass through to the caller, which is what the tests on cut and damaged
// data rely on.
std::vector<uint8_t> Decompress(YStream& source, int64_t pieceBytes = 65536)
{
    YBzip2Stream bzip2;
    bzip2.Init(&source, false, 100);
    std::vector<uint8_t> result;
    std::vector<uint8_t> piece(static_cast<size_t>(pieceBytes));
    for (;;)
    {
        // A short count is the end signal. When the length is an exact multiple of pieceBytes, one
        // further read that returns 0 ends the loop.
        const int64_t got = bzip2.Read(piece.data(), pieceBytes);
        result.insert(result.end(), piece.begin(), piece.begin() + got);
        if (got < pieceBytes)
            break;
    }
    EXPECT_TRUE(bzip2.IsEnd());
    EXPECT_EQ(bzip2.GetPosition(), static_cast<int64_t>(result.size()));
    return result;
}

std::vector<uint8_t> Decompress(const std::vector<uint8_t>& compressed, int64_t pieceBytes = 65536)
{
    ByteSourceStream source(compressed);
    return Decompress(source, pieceBytes);
}

// Hands out at most maxPiece bytes per call even when more are wanted and available, so a short
// source read does not mean the end of the data.
class TrickleStream : public ByteSourceStream
{
public:
    TrickleStream(std::vector<uint8_t> bytes, int64_t maxPiece) : ByteSourceStream(std::move(bytes)), maxPiece(maxPiece) {}
    int64_t Read(void* buffer, int64_t count) override { return ByteSourceStream::Read(buffer, std::min(count, maxPiece)); }

private:
    int64_t maxPiece;
};

} // namespace

TEST(YBzip2Stream, QualityGivesBlockSize)
{
    const struct
    {
        int32_t quality;
        int32_t blockSize;
    } cases[] = {{100, 9}, {91, 9}, {50, 4}, {15, 1}, {20, 1}, {21, 2}, {5, 1}, {1, 1}, {0, 1}, {500, 9}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.quality);
        EXPECT_EQ(YBzip2Stream::BlockSizeFromQuality(c.quality), c.blockSize);
    }
}

TEST(YBzip2Stream, RoundTripsAtEveryBlockSize)
{
    // More than one 100 KB block, so the small block sizes really split the data.
    const std::vector<uint8_t> data = SampleBytes(250000);
    for (const int32_t quality : {1, 21, 50, 100})
    {
        SCOPED_TRACE(quality);
        const std::vector<uint8_t> compressed = Compress(data, quality);
        // Guards the index below, which reads the digit after the three letters BZh; quality 50
        // must give '4' there.
        ASSERT_GE(compressed.size(), 4u);
        // The header names the block size.
        EXPECT_EQ(compressed[3], '0' + YBzip2Stream::BlockSizeFromQuality(quality));
        EXPECT_EQ(Decompress(compressed), data);

        // And the library itself reads it.
        std::vector<char> unpacked(data.size() + 1);
        // Goes in as the capacity and comes back as the unpacked length. The buffer has one spare
        // byte, so a result one byte too long still fits and shows up in the size check.
        unsigned int unpackedSize = static_cast<unsigned int>(unpacked.size());
        ASSERT_EQ(BZ2_bzBuffToBuffDecompress(unpacked.data(), &unpackedSize,
                                             reinterpret_cast<char*>(const_cast<uint8_t*>(compressed.data())),
                                             static_cast<unsigned int>(compressed.size()), 0, 0),
                  BZ_OK);
        EXPECT_EQ(unpackedSize, data.size());
    }
}

TEST(YBzip2Stream, SmallPiecesAndShortSourceReads)
{
    const std::vector<uint8_t> data = SampleBytes(60000);
    for (const size_t writePiece : {size_t{1}, size_t{13}, size_t{20000}})
    {
        SCOPED_TRACE(writePiece);
        const std::vector<uint8_t> compressed = Compress(data, 100, writePiece);
        // Reading 60000 bytes by sevens takes 8571 full pieces and a last one of 3, so output has
        // to be carried over between many calls.
        EXPECT_EQ(Decompress(compressed, 7), data);
        TrickleStream source(compressed, 3);
        EXPECT_EQ(Decompress(source, 4096), data);
    }
}

TEST(YBzip2Stream, EmptyInputRoundTrips)
{
    const std::vector<uint8_t> compressed = Compress({}, 100);
    // Even without data a complete stream is written, and that is what lets the reader tell empty
    // content from a missing stream.
    ASSERT_FALSE(compressed.empty());
    ByteSourceStream source(compressed);
    YBzip2Stream bzip2;
    bzip2.Init(&source, false, 100);
    uint8_t buffer[8];
    EXPECT_EQ(bzip2.Read(buffer, sizeof(buffer)), 0);
    EXPECT_TRUE(bzip2.IsEnd());
    // Once the end is reached, a further Read must return 0 without asking the source again.
    const int readCalls = source.readCalls;
    EXPECT_EQ(bzip2.Read(buffer, sizeof(buffer)), 0);
    EXPECT_EQ(source.readCalls, readCalls);
}

TEST(YBzip2Stream, TruncatedDataRaisesWithCodeZero)
{
    const std::vector<uint8_t> compressed = Compress(SampleBytes(5000), 1); // the smallest block keeps each try cheap
    // Cut 0 is an empty source, which must raise too, unlike the packed empty input above. The
    // last cut lacks a single byte, so the end of the stream has to be checked as well.
    for (size_t cut = 0; cut < compressed.size(); ++cut)
    {
        SCOPED_TRACE(cut);
        const std::vector<uint8_t> shortData(compressed.begin(), compressed.begin() + static_cast<std::ptrdiff_t>(cut));
        ExpectYException([&] { Decompress(shortData); }, kInvalidContent, kErrorGeneral);
    }
}

TEST(YBzip2Stream, CorruptedDataRaisesAndNeverMisreads)
{
    const std::vector<uint8_t> data = SampleBytes(5000);
    const std::vector<uint8_t> compressed = Compress(data, 1);

    std::vector<uint8_t> flipped = compressed;
    for (size_t i = flipped.size() / 2; i < flipped.size() / 2 + 4; ++i)
        flipped[i] ^= 0xFF;
    try
    {
        Decompress(flipped);
        ADD_FAILURE() << "damaged data was accepted";
    }
    catch (const YException& error)
    {
        EXPECT_EQ(error.GetMessage(), kInvalidContent);
    }

    for (size_t i = 0; i < compressed.size(); ++i)
    {
        SCOPED_TRACE(i);
        std::vector<uint8_t> damaged = compressed;
        // Inverts two bits of one byte at a time. Either outcome is accepted, an error or the
        // original data, since a flip may hit bits that carry no content; wrong data is not.
        damaged[i] ^= 0x21;
        try
        {
            EXPECT_EQ(Decompress(damaged), data);
        }
        catch (const YException& error)
        {
            EXPECT_EQ(error.GetMessage(), kInvalidContent);
        }
    }

    // Not bzip2 at all: the library rejects the magic.
    ExpectYException([&] { Decompress(SampleBytes(100)); }, kInvalidContent, kErrorStream);
}

TEST(YBzip2Stream, TerminateNeedsAFinishedCompressor)
{
    ByteSourceStream target;
    YBzip2Stream bzip2;
    // Terminate on a stream that was never bound does nothing.
    bzip2.Terminate();
    bzip2.Init(&target, true, 100);
    bzip2.Write("abc", 3);
    ExpectYException([&] { bzip2.Terminate(); }, "BZIP2 stream has not been terminated.", kErrorStream);
    ExpectYException([&] { bzip2.Init(&target, true, 100); }, "BZIP2 stream has not been terminated.", kErrorStream);
    // The refused Terminate and Init must leave the binding alone, so that Finish can still
    // complete the output.
    EXPECT_EQ(bzip2.GetSubStream(), &target);
    bzip2.Finish();
    // A second Finish is harmless, and the output still decodes to the three bytes.
    bzip2.Finish();
    bzip2.Terminate();
    EXPECT_EQ(bzip2.GetSubStream(), nullptr);
    EXPECT_EQ(Decompress(target.written), (std::vector<uint8_t>{'a', 'b', 'c'}));

    // Destroying an unfinished compressor releases it without raising.
    ByteSourceStream other;
    auto unfinished = std::make_unique<YBzip2Stream>();
    unfinished->Init(&other, true, 100);
    unfinished->Write("abc", 3);
    EXPECT_NO_THROW(unfinished.reset());
}

TEST(YBzip2Stream, UnboundOrWrongDirectionRaisesTheServiceMessages)
{
    YBzip2Stream bzip2;
    uint8_t buffer[4] = {};
    ExpectYException([&] { bzip2.Read(buffer, 4); }, "Service \"read from stream\" is not implemented.", kErrorNotImplemented);
    ExpectYException([&] { bzip2.Write(buffer, 4); }, "Service \"write to stream\" is not implemented.", kErrorNotImplemented);
    ByteSourceStream source(Compress(SampleBytes(10), 100));
    // Binding for reading opens just that direction, so Write keeps raising the same message as on
    // the unbound stream.
    bzip2.Init(&source, false, 100);
    ExpectYException([&] { bzip2.Write(buffer, 4); }, "Service \"write to stream\" is not implemented.", kErrorNotImplemented);
    ExpectYException([&] { bzip2.Read(buffer, -1); }, "Trying to read a block of negative size.", kErrorGeneral);
}

TEST(YBzip2Stream, SeeksForwardByDecompressing)
{
    const std::vector<uint8_t> data = SampleBytes(10000);
    ByteSourceStream source(Compress(data, 100));
    YBzip2Stream bzip2;
    bzip2.Init(&source, false, 100);
    // Positions count unpacked bytes. After the ten bytes read below the stream stands at 4010, so
    // a seek to 0 would go backward and is refused.
    bzip2.Seek(4000, YStream::kSeekFromStart);
    EXPECT_EQ(bzip2.GetPosition(), 4000);
    uint8_t buffer[10];
    ASSERT_EQ(bzip2.Read(buffer, 10), 10);
    EXPECT_TRUE(std::equal(buffer, buffer + 10, data.begin() + 4000));
    ExpectYException([&] { bzip2.Seek(0, YStream::kSeekFromStart); },
                     "Service \"backward seek in a stream\" is not implemented.", kErrorNotImplemented);
}
