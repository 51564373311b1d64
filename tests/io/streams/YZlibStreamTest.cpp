/*
 * Checks a stream wrapper that compresses what is written to it, or decompresses what is read from
 * it, in the zlib format and with optional scrambling of the compressed bytes. Init binds it to a
 * stream in one direction; a writer then goes through Write, Finish and Terminate, while a reader
 * may be terminated at any time. Compress and Decompress run these sequences for most tests, over
 * sources that count their calls or deliver short pieces. Bad input has to end in an exception and
 * not in wrong data.
 */
#include "io/streams/YZlibStream.h"

#include "core/numbers/XorScrambleBytes.h"
#include "core/YException.h"
#include "io/streams/YMemoryStream.h"
#include "io/YStreamTestHelpers.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace zlib_stream_test
{

using namespace corvale;
using corvale::test::ByteSourceStream;
using corvale::test::ExpectYException;

namespace
{

// One message serves both kinds of bad input. The code tells them apart: kErrorStream for content
// that is rejected, kErrorGeneral for data that ends too early.
constexpr const char* kInvalidContent = "Source compressed stream has invalid content.";

// Text-like bytes that compress well, with a counter so that no two lines are alike.
std::vector<uint8_t> SampleBytes(size_t count)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(count);
    for (uint32_t line = 0; bytes.size() < count; ++line)
    {
        const std::string text = "<item index=\"" + std::to_string(line) + "\" value=\"" +
                                 std::to_string(line * 2654435761u) + "\"/>\n";
        for (const char c : text)
        {
            // Cuts the last line in the middle if need be, so the result has exactly count bytes;
            // the outer condition then ends the loop.
            if (bytes.size() == count)
                break;
            bytes.push_back(static_cast<uint8_t>(c));
        }
    }
    return bytes;
}

// Bytes that do not compress, so the compressed form spans many 4 KiB buffers.
std::vector<uint8_t> NoiseBytes(size_t count)
{
    std::vector<uint8_t> bytes(count);
    // A fixed start makes the bytes the same in every run, so a failure can be repeated.
    uint32_t state = 12345;
    for (auto& byte : bytes)
    {
        state = state * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of such a generator repeat after short
        // periods, which would let the data compress.
        byte = static_cast<uint8_t>(state >> 24);
    }
    return bytes;
}

std::vector<uint8_t> Compress(const std::vector<uint8_t>& data, int32_t quality, bool scramble = false,
                              size_t pieceBytes = 65536)
{
    ByteSourceStream target;
    YZlibStream zlib;
    zlib.Init(&target, true, quality);
    zlib.SetScramble(scramble);
    for (size_t offset = 0; offset < data.size(); offset += pieceBytes)
    {
        // The last piece may be shorter: 300,000 bytes in pieces of 7 end with a piece of 1.
        const size_t piece = std::min(pieceBytes, data.size() - offset);
        zlib.Write(data.data() + offset, static_cast<int64_t>(piece));
    }
    // The position counts the bytes handed in, not the compressed bytes sent to the target.
    EXPECT_EQ(zlib.GetPosition(), static_cast<int64_t>(data.size()));
    // Finish must come before Terminate, which raises while a compressor is still open, and before
    // written is taken, since the end of the compressed data goes out here.
    zlib.Finish();
    zlib.Terminate();
    return target.written;
}

// Reads until a read returns less than asked, as callers do.
std::vector<uint8_t> Decompress(YStream& source, bool scramble = false, int64_t pieceBytes = 65536)
{
    YZlibStream zlib;
    zlib.Init(&source, false, 100);
    zlib.SetScramble(scramble);
    std::vector<uint8_t> result;
    std::vector<uint8_t> piece(static_cast<size_t>(pieceBytes));
    for (;;)
    {
        const int64_t got = zlib.Read(piece.data(), pieceBytes);
        result.insert(result.end(), piece.begin(), piece.begin() + got);
        // A short count is taken as the end, so Read has to fill the request as long as there is
        // data, however small the pieces its source delivers. 40,000 bytes read by 1,000 take 40
        // full reads and a last one that returns 0.
        if (got < pieceBytes)
            break;
    }
    EXPECT_TRUE(zlib.IsEnd());
    EXPECT_EQ(zlib.GetPosition(), static_cast<int64_t>(result.size()));
    return result;
}

std::vector<uint8_t> Decompress(const std::vector<uint8_t>& compressed, bool scramble = false,
                                int64_t pieceBytes = 65536)
{
    ByteSourceStream source(compressed);
    return Decompress(source, scramble, pieceBytes);
}

// A source that hands out at most a few bytes per read, as a slow file or socket might.
class TrickleStream : public ByteSourceStream
{
public:
    TrickleStream(std::vector<uint8_t> bytes, int64_t maxPiece) : ByteSourceStream(std::move(bytes)), maxPiece(maxPiece) {}
    // A short count from this source does not mean its end; a decompressor that took it so would
    // report good data as truncated.
    int64_t Read(void* buffer, int64_t count) override { return ByteSourceStream::Read(buffer, std::min(count, maxPiece)); }

private:
    int64_t maxPiece;
};

// Tells the test that it was deleted.
class DeletionWitness : public YMemoryStream
{
public:
    explicit DeletionWitness(bool* deleted) : deleted(deleted) {}
    ~DeletionWitness() override { *deleted = true; }

private:
    // Borrowed, and written by the destructor, so the flag must outlive this object.
    bool* deleted;
};

} // namespace

TEST(YZlibStream, QualityGivesLevel)
{
    // From 1 to 100 the cases fit (quality - 1) / 10 rounded down, so the level changes just after
    // a full ten: 90 gives 8 and 91 gives 9. Values outside are clamped, -50 to level 0 and 500 to
    // level 9.
    const struct
    {
        int32_t quality;
        int32_t level;
    } cases[] = {{100, 9}, {91, 9}, {90, 8}, {50, 4}, {15, 1}, {11, 1}, {10, 0}, {5, 0}, {1, 0}, {0, 0}, {-50, 0}, {500, 9}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.quality);
        EXPECT_EQ(YZlibStream::LevelFromQuality(c.quality), c.level);
    }
}

TEST(YZlibStream, RoundTripsAtEveryLevelWithAndWithoutScrambling)
{
    const std::vector<uint8_t> data = SampleBytes(50000);
    // These qualities give the levels 0, 1, 4 and 9, so stored data and both ends of the range are
    // covered.
    for (const int32_t quality : {1, 15, 50, 100})
    {
        for (const bool scramble : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "quality " << quality << " scramble " << scramble);
            const std::vector<uint8_t> compressed = Compress(data, quality, scramble);
            EXPECT_EQ(Decompress(compressed, scramble), data);
        }
    }
    // Stored data (level 0) is larger than compressed data.
    EXPECT_GT(Compress(data, 1).size(), Compress(data, 100).size());
}

TEST(YZlibStream, WritesTheStandardZlibFormat)
{
    const std::vector<uint8_t> data = SampleBytes(20000);
    const std::vector<uint8_t> compressed = Compress(data, 100);
    std::vector<uint8_t> unpacked(data.size());
    uLongf unpackedSize = static_cast<uLongf>(unpacked.size());
    // A round trip through this class alone would hide a mistake made the same way in both
    // directions, so each direction is paired with zlib's own functions.
    ASSERT_EQ(uncompress(unpacked.data(), &unpackedSize, compressed.data(), static_cast<uLong>(compressed.size())), Z_OK);
    // uncompress takes the room in unpackedSize and leaves the real length there; without the
    // resize a short result would keep trailing zeros.
    unpacked.resize(unpackedSize);
    EXPECT_EQ(unpacked, data);

    // And reads what zlib itself wrote.
    std::vector<uint8_t> packed(compressBound(static_cast<uLong>(data.size())));
    uLongf packedSize = static_cast<uLongf>(packed.size());
    ASSERT_EQ(compress2(packed.data(), &packedSize, data.data(), static_cast<uLong>(data.size()), 6), Z_OK);
    // compressBound gave the worst case, so the unused tail has to go before the data is read
    // back.
    packed.resize(packedSize);
    EXPECT_EQ(Decompress(packed), data);
}

TEST(YZlibStream, ScramblingXorsTheCompressedBytesFromTheStartState)
{
    const std::vector<uint8_t> data = NoiseBytes(30000); // several output buffers
    const std::vector<uint8_t> plain = Compress(data, 100, false);
    std::vector<uint8_t> scrambled = Compress(data, 100, true);
    // Scrambling works byte for byte and adds nothing, neither a header nor a mark that the data
    // is scrambled.
    ASSERT_EQ(scrambled.size(), plain.size());
    EXPECT_NE(scrambled, plain);
    uint8_t state = kXorScrambleStartState;
    // XOR undoes itself, so a second pass gives the plain bytes back. One pass over the whole
    // array fits only if the writer carried its state from one output buffer to the next instead
    // of starting again.
    XorScrambleBytes(scrambled.data(), static_cast<int32_t>(scrambled.size()), &state);
    EXPECT_EQ(scrambled, plain);

    // Scrambled data read without descrambling is rejected, not misread.
    ExpectYException([&] { Decompress(Compress(data, 100, true), false); }, kInvalidContent, kErrorStream);
}

TEST(YZlibStream, EmptyInputGivesAValidEmptyStream)
{
    ByteSourceStream target;
    YZlibStream writer;
    writer.Init(&target, true, 100);
    // A null pointer is accepted when the count is 0.
    writer.Write(nullptr, 0);
    writer.Finish();
    writer.Terminate();
    // Even without content there is a zlib header and a checksum, so the target cannot stay empty.
    ASSERT_FALSE(target.written.empty());
    uLongf size = 0;
    uint8_t dummy = 0;
    // A size of 0 leaves no room for output, so Z_OK shows that the stream really holds nothing.
    EXPECT_EQ(uncompress(&dummy, &size, target.written.data(), static_cast<uLong>(target.written.size())), Z_OK);

    ByteSourceStream source(target.written);
    YZlibStream reader;
    reader.Init(&source, false, 100);
    uint8_t buffer[16];
    // The end is not known before a read has met it, so a loop on IsEnd gets one empty read here.
    EXPECT_FALSE(reader.IsEnd());
    EXPECT_EQ(reader.Read(buffer, sizeof(buffer)), 0);
    EXPECT_TRUE(reader.IsEnd());
}

TEST(YZlibStream, LargeInputInSmallAndLargePieces)
{
    const std::vector<uint8_t> data = SampleBytes(3 * 1024 * 1024);
    const std::vector<uint8_t> noise = NoiseBytes(300000);
    for (const size_t writePiece : {size_t{1}, size_t{7}, size_t{4096}, size_t{1} << 20})
    {
        SCOPED_TRACE(writePiece);
        // One byte at a time over 3 MB is slow under the sanitizers; a shorter text shows the same.
        const std::vector<uint8_t>& input = writePiece == 1 ? noise : data;
        const std::vector<uint8_t> compressed = Compress(input, 100, false, writePiece);
        // The largest piece is 4,194,304 bytes, more than the 3,145,728 of the long input, so one
        // Read has to gather everything and then return short.
        for (const int64_t readPiece : {int64_t{3}, int64_t{4096}, int64_t{1} << 22})
        {
            SCOPED_TRACE(readPiece);
            EXPECT_EQ(Decompress(compressed, false, readPiece), input);
        }
    }
}

TEST(YZlibStream, ReadsFromASourceThatDeliversShortPieces)
{
    const std::vector<uint8_t> data = SampleBytes(40000);
    for (const bool scramble : {false, true})
    {
        SCOPED_TRACE(scramble);
        TrickleStream source(Compress(data, 100, scramble), 3);
        // Each read wants 1,000 bytes from a source that gives 3 at a time, so Read must keep
        // asking, and the descrambling state must carry over between those small pieces.
        EXPECT_EQ(Decompress(source, scramble, 1000), data);
    }
}

TEST(YZlibStream, TruncatedDataRaisesWithCodeZero)
{
    const std::vector<uint8_t> data = SampleBytes(3000);
    const std::vector<uint8_t> compressed = Compress(data, 100);
    // Cut 0 is an empty source, which raises too: it is not the same as a compressed empty text.
    // The last cut loses just one byte of the closing checksum, when the whole text can already be
    // unpacked.
    for (size_t cut = 0; cut < compressed.size(); ++cut)
    {
        SCOPED_TRACE(cut);
        const std::vector<uint8_t> shortData(compressed.begin(), compressed.begin() + static_cast<std::ptrdiff_t>(cut));
        ExpectYException([&] { Decompress(shortData); }, kInvalidContent, kErrorGeneral);
    }
    // Also when the whole text fits the caller's buffer and the source trickles.
    TrickleStream source(std::vector<uint8_t>(compressed.begin(), compressed.end() - 1), 5);
    ExpectYException([&] { Decompress(source); }, kInvalidContent, kErrorGeneral);
}

TEST(YZlibStream, CorruptedDataRaisesAndNeverMisreads)
{
    const std::vector<uint8_t> data = SampleBytes(3000);
    const std::vector<uint8_t> compressed = Compress(data, 100);

    std::vector<uint8_t> flipped = compressed;
    for (size_t i = flipped.size() / 2; i < flipped.size() / 2 + 4; ++i)
        flipped[i] ^= 0xFF;
    ExpectYException([&] { Decompress(flipped); }, kInvalidContent, kErrorStream);

    // Any single damaged byte is an error, or (in padding bits) gives the original back.
    for (size_t i = 0; i < compressed.size(); ++i)
    {
        SCOPED_TRACE(i);
        std::vector<uint8_t> damaged = compressed;
        // The mask is not zero, so the byte really changes.
        damaged[i] ^= 0x5A;
        try
        {
            EXPECT_EQ(Decompress(damaged), data);
        }
        catch (const YException& error)
        {
            // The code is left unchecked, since damage can also make the data seem to go on past
            // its end, which counts as truncation.
            EXPECT_EQ(error.GetMessage(), kInvalidContent);
        }
    }

    // Data that is not zlib at all.
    ExpectYException([&] { Decompress(SampleBytes(100)); }, kInvalidContent, kErrorStream);
}

TEST(YZlibStream, AfterTheEndReadsReturnZeroWithoutTouchingTheSource)
{
    const std::vector<uint8_t> data = SampleBytes(1000);
    ByteSourceStream source(Compress(data, 100));
    YZlibStream zlib;
    zlib.Init(&source, false, 100);
    std::vector<uint8_t> buffer(data.size());
    // A read that ends exactly at the end of the data returns the full count and sets the end.
    EXPECT_EQ(zlib.Read(buffer.data(), static_cast<int64_t>(buffer.size())), static_cast<int64_t>(data.size()));
    EXPECT_EQ(buffer, data);
    EXPECT_TRUE(zlib.IsEnd());
    // Remembered to show that the two reads below are answered without asking the source again.
    const int readCalls = source.readCalls;
    EXPECT_EQ(zlib.Read(buffer.data(), 10), 0);
    EXPECT_EQ(zlib.Read(buffer.data(), 10), 0);
    EXPECT_EQ(source.readCalls, readCalls);
    EXPECT_EQ(zlib.Read(buffer.data(), 0), 0);
}

TEST(YZlibStream, TerminateNeedsAFinishedCompressor)
{
    ByteSourceStream target;
    YZlibStream zlib;
    zlib.Terminate(); // unbound: nothing happens
    zlib.Init(&target, true, 100);
    zlib.Write("abc", 3);
    ExpectYException([&] { zlib.Terminate(); }, "ZLIB stream has not been terminated.", kErrorStream);
    // The failed Terminate keeps the binding, so the caller can still Finish and try again.
    EXPECT_EQ(zlib.GetSubStream(), &target);
    // Init has to end the former binding first and fails for the same reason, so unfinished data
    // is not dropped silently.
    ExpectYException([&] { zlib.Init(&target, true, 100); }, "ZLIB stream has not been terminated.", kErrorStream);
    zlib.Finish();
    zlib.Finish(); // no compressor any more: nothing happens
    zlib.Terminate();
    EXPECT_EQ(zlib.GetSubStream(), nullptr);
    EXPECT_EQ(Decompress(target.written), (std::vector<uint8_t>{'a', 'b', 'c'}));

    // A decompressing stream terminates at any time.
    ByteSourceStream source(target.written);
    // After Terminate the same object can be bound again, here in the other direction.
    zlib.Init(&source, false, 100);
    uint8_t byte = 0;
    // Two of the three bytes are still unread when Terminate follows; a reader has nothing to
    // complete, so that is no error.
    EXPECT_EQ(zlib.Read(&byte, 1), 1);
    zlib.Terminate();
    EXPECT_EQ(zlib.GetSubStream(), nullptr);
}

TEST(YZlibStream, DestroyingAnUnfinishedCompressorIsQuiet)
{
    ByteSourceStream target;
    auto zlib = std::make_unique<YZlibStream>();
    zlib->Init(&target, true, 100);
    const std::vector<uint8_t> data = NoiseBytes(100000);
    zlib->Write(data.data(), static_cast<int64_t>(data.size()));
    // An exception that left the destructor would end the program, so the complaint Terminate
    // makes about an unfinished compressor must not get out here.
    EXPECT_NO_THROW(zlib.reset());
}

TEST(YZlibStream, DeletesTheWrappedStreamOnlyWhenOwned)
{
    for (const bool owns : {false, true})
    {
        SCOPED_TRACE(owns);
        bool deleted = false;
        auto* wrapped = new DeletionWitness(&deleted);
        {
            YZlibStream zlib;
            zlib.Init(wrapped, true, 100);
            zlib.SetOwnsWrapped(owns);
            zlib.Write("xyz", 3);
            // Terminate is left out on purpose: the destructor has to release the binding and
            // decide about the wrapped stream.
            zlib.Finish();
        }
        EXPECT_EQ(deleted, owns);
        // Without ownership the object still belongs to the test; with it, a second delete would
        // hit freed memory.
        if (!owns)
            delete wrapped;
    }
}

TEST(YZlibStream, UnboundOrWrongDirectionRaisesTheServiceMessages)
{
    YZlibStream zlib;
    uint8_t buffer[4] = {};
    ExpectYException([&] { zlib.Read(buffer, 4); }, "Service \"read from stream\" is not implemented.", kErrorNotImplemented);
    ExpectYException([&] { zlib.Write(buffer, 4); }, "Service \"write to stream\" is not implemented.", kErrorNotImplemented);
    // Binding to null is no error but leaves the object unbound, so the write below raises as it
    // did before Init.
    zlib.Init(nullptr, true, 100);
    EXPECT_EQ(zlib.GetSubStream(), nullptr);
    ExpectYException([&] { zlib.Write(buffer, 4); }, "Service \"write to stream\" is not implemented.", kErrorNotImplemented);

    ByteSourceStream other;
    zlib.Init(&other, true, 100);
    ExpectYException([&] { zlib.Read(buffer, 4); }, "Service \"read from stream\" is not implemented.", kErrorNotImplemented);
    ExpectYException([&] { zlib.Write(buffer, -1); }, "Trying to write a block of negative size.", kErrorGeneral);
    zlib.Finish();
    // The target is still bound, but Finish has removed the compressor and no more data can be
    // added.
    ExpectYException([&] { zlib.Write(buffer, 4); }, "Service \"write to stream\" is not implemented.", kErrorNotImplemented);
    // This object was bound for writing, yet the message is about the size: Read checks the count
    // before the direction.
    ExpectYException([&] { zlib.Read(buffer, -1); }, "Trying to read a block of negative size.", kErrorGeneral);
}

TEST(YZlibStream, SeeksForwardByDecompressing)
{
    const std::vector<uint8_t> data = SampleBytes(10000);
    ByteSourceStream source(Compress(data, 100));
    YZlibStream zlib;
    zlib.Init(&source, false, 100);
    uint8_t buffer[100];
    ASSERT_EQ(zlib.Read(buffer, 100), 100);
    EXPECT_EQ(zlib.GetPosition(), 100);
    // Positions count decompressed bytes, so 4,900 bytes are unpacked and dropped to get from 100
    // to 5,000.
    zlib.Seek(5000, YStream::kSeekFromStart);
    EXPECT_EQ(zlib.GetPosition(), 5000);
    ASSERT_EQ(zlib.Read(buffer, 10), 10);
    EXPECT_TRUE(std::equal(buffer, buffer + 10, data.begin() + 5000));
    zlib.Seek(90, YStream::kSeekFromCurrent);
    // 5,000 + 10 read + 90 skipped.
    EXPECT_EQ(zlib.GetPosition(), 5100);
    ExpectYException([&] { zlib.Seek(0, YStream::kSeekFromStart); },
                     "Service \"backward seek in a stream\" is not implemented.", kErrorNotImplemented);
    ExpectYException([&] { zlib.Seek(0, YStream::kSeekFromEnd); },
                     "Service \"stream size detection\" is not implemented.", kErrorNotImplemented);
    // Seeking past the end stops at the end of the data.
    zlib.Seek(1000000, YStream::kSeekFromStart);
    EXPECT_EQ(zlib.GetPosition(), static_cast<int64_t>(data.size()));
    EXPECT_TRUE(zlib.IsEnd());
}

TEST(YZlibStream, FlushReachesTheWrappedStream)
{
    // A memory stream's flush does nothing; a stream without flush shows that the call arrives.
    ByteSourceStream target;
    YZlibStream zlib;
    zlib.Flush(); // unbound: nothing to flush
    zlib.Init(&target, true, 100);
    ExpectYException([&] { zlib.Flush(); }, "Service \"flush stream\" is not implemented.", kErrorNotImplemented);
    zlib.Finish();
}

} // namespace zlib_stream_test
