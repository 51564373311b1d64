/*
 * Checks how YSampleBuffer reads WAV, AIFF and YAF files and how YRIFFChunkList scans the chunks
 * of a WAV. Each test builds its files from bytes, reads them from a memory stream, a stream
 * without a size or a file on disk, and compares samples, format fields or the exact exception
 * text. Failure tests often fill the buffer first, so that an empty buffer afterwards proves that
 * the failed read dropped the old contents. The builders for AIFF and YAF files stand here, before
 * the tests that use them; those for WAV come from the shared fixtures.
 */
#include "AudioFileFixtures.h"

#include "audiofiles/YRIFFChunkList.h"
#include "audiofiles/YSampleBuffer.h"
#include "core/YException.h"
#include "io/streams/YMemoryStream.h"
#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace corvale::test
{
namespace
{

// A stream that cannot tell its size and hands out at most 3 bytes per read: the readers must
// gather their fields across reads and grow with the data that arrives.
class UnsizedStream : public YStream
{
public:
    // Keeps its own copy of the bytes, so it can be built from a temporary file.
    explicit UnsizedStream(const FixtureBytes& file) : bytes(file.bytes) {}
    int64_t Read(void* buffer, int64_t count) override
    {
        // The remaining byte count is part of the minimum, so a read at the end answers 0 instead
        // of running past the vector. With 3 bytes per read, a 4-byte field always needs at least
        // two reads.
        const int64_t n = std::min<int64_t>({count, 3, static_cast<int64_t>(bytes.size()) - position});
        std::memcpy(buffer, bytes.data() + position, static_cast<size_t>(n));
        position += n;
        return n;
    }
    bool IsEnd() override { return position >= static_cast<int64_t>(bytes.size()); }

private:
    std::vector<uint8_t> bytes;
    int64_t position = 0;
};

FixtureBytes WAVWithData(int32_t tag, int32_t channels, int32_t rate, int32_t bits, const FixtureBytes& data)
{
    FixtureBytes chunks = WAVFormatChunk(tag, channels, rate, bits);
    chunks.Append(Chunk("data", data));
    return WAVFile(chunks);
}

// The file has to outlive the read, because the stream is given its address. A fresh stream for
// each call starts at the first byte.
void ReadWAVBytes(YSampleBuffer& buffer, const FixtureBytes& file)
{
    YMemoryStream stream;
    AttachFixture(stream, file);
    buffer.ReadWAV(stream);
}

// Integers are divided by their largest positive value, so the lowest 16-bit sample lands slightly
// below -1: -32768 / 32767. Samples of 8 bits are unsigned with their zero at 127, which makes 128
// come out as 1 / 127.
TEST(YAudioFileReadersTest, WAVDepthsConvertToTheirFullScale)
{
    struct Case
    {
        int32_t tag;
        int32_t bits;
        FixtureBytes data; // two frames of one channel
        float first;
        float second;
    };
    // The same 1000.0 is stored in both float widths: the 32-bit sample must come back unchanged,
    // the 64-bit one as 100.
    double doubleValue = 1000.0;
    uint64_t doubleBits;
    std::memcpy(&doubleBits, &doubleValue, 8);
    float floatValue = 1000.0f;
    uint32_t floatBits;
    std::memcpy(&floatBits, &floatValue, 4);
    // The 24-bit 0x800000 must be sign-extended to -8388608, and 0xC0000000 read as -1073741824.
    // For 64-bit integers the divisor is 2^63 in effect: 2^62 gives 0.5, and all bits set, which
    // is -1, gives -2^-63.
    const Case cases[] = {
        {1, 8, FixtureBytes().LE(127, 1).LE(128, 1), 0.0f, 1.0f / 127.0f},
        {1, 16, FixtureBytes().LE(0x8000, 2).LE(32767, 2), -32768.0f / 32767.0f, 1.0f},
        {1, 24, FixtureBytes().LE(0x800000, 3).LE(0x400000, 3), -8388608.0f / 8388607.0f, 4194304.0f / 8388607.0f},
        {1, 32, FixtureBytes().LE(0x7FFFFFFF, 4).LE(0xC0000000, 4), 1.0f,
         static_cast<float>(-1073741824.0 / 2147483647.0)},
        {0xFFFE, 32, FixtureBytes().LE(0x7FFFFFFF, 4).LE(0, 4), 1.0f, 0.0f}, // extensible: integers
        {3, 32, FixtureBytes().LE(floatBits, 4).LE(0, 4), 1000.0f, 0.0f},
        {1, 64, FixtureBytes().LE(uint64_t{1} << 62, 8).LE(~uint64_t{0}, 8), 0.5f, static_cast<float>(-0x1p-63)},
        {3, 64, FixtureBytes().LE(doubleBits, 8).LE(0, 8), 100.0f, 0.0f}, // doubles are clamped to +-100
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "tag " << c.tag << ", " << c.bits << " bits");
        YSampleBuffer buffer;
        ReadWAVBytes(buffer, WAVWithData(c.tag, 1, 22050, c.bits, c.data));
        // An assertion, because the samples are indexed below: with a wrong length the test must
        // stop before it reads outside the channel.
        ASSERT_EQ(buffer.GetLength(), 2);
        EXPECT_EQ(buffer.GetChannelCount(), 1);
        EXPECT_EQ(buffer.sampleRate, 22050.0);
        EXPECT_EQ(buffer.bitsPerSample, c.bits);
        EXPECT_FLOAT_EQ(buffer.GetChannel(0)[0], c.first);
        EXPECT_FLOAT_EQ(buffer.GetChannel(0)[1], c.second);
    }
}

TEST(YAudioFileReadersTest, WAVFramesAndFormatChunkSizes)
{
    // 1001 bytes of 16-bit stereo: 250 frames, the odd byte unread; an 18-byte format chunk
    // (cbSize present) reads like a 16-byte one.
    FixtureBytes data;
    // The pattern changes from byte to byte, so a reader that is off by one byte or swaps the
    // channels gets a different sample.
    for (int32_t i = 0; i < 1001; ++i)
        data.LE(static_cast<uint8_t>(i * 7), 1);
    for (const int32_t extra : {0, 2})
    {
        FixtureBytes chunks = WAVFormatChunk(1, 2, 44100, 16, extra);
        chunks.Append(Chunk("data", data));
        YSampleBuffer buffer;
        ReadWAVBytes(buffer, WAVFile(chunks));
        ASSERT_EQ(buffer.GetLength(), 250);
        EXPECT_EQ(buffer.GetChannelCount(), 2);
        // The last frame starts at byte 249 * 4 = 996, and its right sample is bytes 998 and 999.
        // They hold 74 and 81, so the sample is 81 * 256 + 74 = 20810 before scaling.
        EXPECT_FLOAT_EQ(buffer.GetChannel(1)[249], static_cast<float>(static_cast<int16_t>(
                                                       data.bytes[998] | (data.bytes[999] << 8))) /
                                                       32767.0f);
    }

    // 32-bit float stereo of 1500 frames goes through the blocked de-interleaving path.
    FixtureBytes floats;
    for (int32_t i = 0; i < 1500; ++i)
    {
        // Whole and half numbers of this size are exact in a float, so the checks below can
        // compare for equality. The channels differ in sign and size, which shows up a mix-up
        // between them.
        float left = static_cast<float>(i), right = -static_cast<float>(i) * 0.5f;
        floats.Raw(&left, 4).Raw(&right, 4);
    }
    YSampleBuffer stereo;
    ReadWAVBytes(stereo, WAVWithData(3, 2, 48000, 32, floats));
    ASSERT_EQ(stereo.GetLength(), 1500);
    // The first and last frames, and both sides of frames 512 and 1024, where a slip between
    // blocks would show.
    for (const int32_t i : {0, 511, 512, 1023, 1024, 1499})
    {
        EXPECT_EQ(stereo.GetChannel(0)[i], static_cast<float>(i));
        EXPECT_EQ(stereo.GetChannel(1)[i], -static_cast<float>(i) * 0.5f);
    }

    // The same file from a stream that cannot tell its size.
    UnsizedStream unsized(WAVWithData(3, 2, 48000, 32, floats));
    // The size the "data" chunk claims cannot be compared with a stream size here, and reads of 3
    // bytes split the 8-byte frames, so the last sample is right only if no byte is lost between
    // reads.
    YSampleBuffer grown;
    grown.ReadWAV(unsized);
    ASSERT_EQ(grown.GetLength(), 1500);
    EXPECT_EQ(grown.GetChannel(1)[1499], -749.5f);
}

// The expected texts are compared character by character, so a change of wording in the reader
// needs the same change here.
TEST(YAudioFileReadersTest, WAVRefusesBrokenFilesWithTheirMessages)
{
    // Filler only: the cases that use it are broken in their format chunk or in the order of their
    // chunks, not in their samples.
    const FixtureBytes twoFrames = FixtureBytes().Zeros(8);
    struct Case
    {
        const char* name;
        FixtureBytes file;
        const char* message;
    };
    FixtureBytes huge = WAVFormatChunk(1, 2, 48000, 16);
    huge.Text("data").LE(0x7FFFFFF0, 4).Zeros(8); // claims 2 GB in a 52-byte file
    // "short header" has 11 bytes, one less than the 12 of a RIFF header. A depth of 4 bits gives
    // a block size of 0 and is refused with the format chunk; 12 bits give a block size of 1 and
    // fail with a message of their own. The sizes -4 and -3 test that chunk lengths are taken as
    // signed.
    const Case cases[] = {
        {"short header", FixtureBytes().Text("RIFF").Zeros(7), "Invalid file contents. No WAVe header found."},
        {"RF64", FixtureBytes().Text("RF64").Zeros(4).Text("WAVE"),
         "Invalid file contents. The stream is not a RIFF standard file."},
        {"not WAVE", FixtureBytes().Text("RIFF").Zeros(4).Text("AVI "), "Invalid file contents. Note a WAVe file."},
        {"data first", WAVFile(Chunk("data", twoFrames).Append(WAVFormatChunk(1, 1, 48000, 16))),
         "Invalid file contents. No format chunk found."},
        {"no channels", WAVFile(WAVFormatChunk(1, 0, 48000, 16).Append(Chunk("data", twoFrames))),
         "Invalid file contents. Invalid WAVe file format tag contents."},
        {"4 bits", WAVFile(WAVFormatChunk(1, 1, 48000, 4).Append(Chunk("data", twoFrames))),
         "Invalid file contents. Invalid WAVe file format tag contents."},
        {"ADPCM", WAVFile(WAVFormatChunk(2, 1, 48000, 16).Append(Chunk("data", twoFrames))),
         "Invalid file contents. Invalid WAVe file format tag contents."},
        {"12 bits", WAVFile(WAVFormatChunk(1, 1, 48000, 12).Append(Chunk("data", twoFrames))),
         "Invalid source bitrate."},
        {"negative data size", WAVFile(WAVFormatChunk(1, 1, 48000, 16).Append(FixtureBytes().Text("data").LE(-4, 4))),
         "Invalid file contents. Invalid data chunk length."},
        {"bad chunk size", WAVFile(FixtureBytes().Text("LIST").LE(static_cast<uint32_t>(-3), 4)),
         "Invalid file contents. Invalid unknown chunk length."},
        {"cut chunk id", WAVFile(FixtureBytes().Text("LI")), "Invalid file contents. No chunk identifier found."},
        {"claims gigabytes", WAVFile(huge), "Invalid file contents. Could not load WAV samples."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        YSampleBuffer buffer;
        // Gives the buffer contents that the failed read must throw away; without this the two
        // checks for zero would pass on a buffer that was never touched.
        buffer.Allocate(1, 10);
        EXPECT_EQ(ThrownMessage([&] { ReadWAVBytes(buffer, c.file); }), c.message);
        EXPECT_EQ(buffer.GetStoredChannelCount(), 0);
        EXPECT_EQ(buffer.GetLength(), 0);
    }

    // Cut inside the samples: the samples read so far stay... of a file of known size the cut is
    // seen before anything is allocated; a stream without a size fails the same way.
    FixtureBytes cut = WAVWithData(1, 1, 48000, 16, FixtureBytes().Zeros(100));
    // The "data" chunk still claims 100 bytes, but only 90 are left. The stream finds this out
    // only when a read comes back empty, after 45 of the 50 samples.
    cut.bytes.resize(cut.Size() - 10);
    UnsizedStream unsized(cut);
    YSampleBuffer buffer;
    EXPECT_EQ(ThrownMessage([&] { buffer.ReadWAV(unsized); }), "Invalid file contents. Could not load WAV samples.");
    EXPECT_EQ(buffer.GetStoredChannelCount(), 0);

    // No "data" chunk, or an empty one: an empty buffer with the file's depth.
    for (const FixtureBytes& file : {WAVFile(WAVFormatChunk(1, 1, 48000, 24)),
                                     WAVWithData(1, 1, 48000, 24, FixtureBytes())})
    {
        // Reading must not throw here: no samples is a valid result. The buffer is filled
        // beforehand to show that it is emptied, and the depth still comes from the format chunk.
        YSampleBuffer empty;
        empty.Allocate(1, 10);
        ReadWAVBytes(empty, file);
        EXPECT_EQ(empty.GetLength(), 0);
        EXPECT_EQ(empty.GetStoredChannelCount(), 0);
        EXPECT_EQ(empty.bitsPerSample, 24);
    }
}

// The scan keeps the chunks other than "fmt " and "data", with their headers, and picks out the
// instrument, sampler and loop data. It goes on behind "data", as the "note" chunk shows, yet
// leaves the stream where the reading of the samples starts.
TEST(YAudioFileReadersTest, ChunkListKeepsSamplerAndInstrumentData)
{
    FixtureBytes sampler60;
    // Nine fields of 4 bytes, 36 in all: the sampler header, with a sample period of 20833 ns (48
    // kHz), note 60 and a loop count of 1. The next line adds the one loop record of 24 bytes: its
    // identifier 7, type, start 100, end 900, fraction and play count.
    sampler60.LE(0, 4).LE(0, 4).LE(20833, 4).LE(60, 4).LE(0, 4).LE(0, 4).LE(0, 4).LE(1, 4).LE(0, 4);
    sampler60.LE(7, 4).LE(0, 4).LE(100, 4).LE(900, 4).LE(0, 4).LE(0, 4);
    FixtureBytes sampler36;
    // Only the header. Its loop count still says 1, but no loop record follows, so a reader must
    // go by the chunk's size and not by the count alone.
    sampler36.Raw(sampler60.bytes.data(), 36);
    FixtureBytes chunks = WAVFormatChunk(1, 1, 48000, 16);
    // Seven bytes, so Chunk adds a pad byte and the chunk takes 16 bytes with its header. A scan
    // that ignored the padding would miss the identifier of the next chunk.
    chunks.Append(Chunk("inst", FixtureBytes().LE(60, 1).LE(0, 1).LE(0, 1).LE(0, 1).LE(127, 1).LE(1, 1).LE(127, 1)));
    chunks.Append(Chunk("smpl", sampler60));
    chunks.Append(Chunk("data", FixtureBytes().Zeros(4)));
    chunks.Append(Chunk("note", FixtureBytes().Text("odd")));
    YRIFFChunkList list;
    YMemoryStream stream;
    const FixtureBytes file = WAVFile(chunks);
    AttachFixture(stream, file);
    list.Read(stream);
    // "inst", "smpl" and "note", in file order; index 2 below is therefore "note".
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_TRUE(list.hasInstrument && list.hasSampler && list.hasLoop);
    EXPECT_EQ(list.instrument[4], 127);
    // Bytes 8 to 11 of the loop record hold its start, lowest byte first, so byte 8 alone is 100.
    EXPECT_EQ(list.loop[8], 100); // the first loop's start
    EXPECT_EQ(std::memcmp(list.GetChunk(2).GetData(), "note", 4), 0);
    EXPECT_EQ(list.GetChunk(2).GetSize(), 12); // 3 bytes rounded up to 4, plus the chunk header
    // That is position 124. The next 4 bytes are the size of the "data" chunk, so whoever reads
    // the samples can go on from here.
    EXPECT_EQ(stream.GetPosition(), 12 + 24 + 16 + 68 + 4); // just after the "data" identifier

    YRIFFChunkList onlySampler;
    const FixtureBytes file36 = WAVFile(WAVFormatChunk(1, 1, 48000, 16).Append(Chunk("smpl", sampler36)));
    AttachFixture(stream, file36);
    onlySampler.Read(stream);
    EXPECT_TRUE(onlySampler.hasSampler);
    EXPECT_FALSE(onlySampler.hasLoop);

    // A chunk of more than 1 MiB, and one running past the end, end the scan; what came before
    // stays.
    for (const bool large : {true, false})
    {
        // "inst" comes before the chunk that ends the scan and "smpl" after it, so one kept chunk
        // and no sampler data show where the scan stopped. The large chunk has 2 MiB and is
        // complete; the other claims 5000 bytes where only 54 are left, the "smpl" chunk included.
        FixtureBytes more = WAVFormatChunk(1, 1, 48000, 16);
        more.Append(Chunk("inst", FixtureBytes().Zeros(8)));
        if (large)
            more.Append(Chunk("LIST", FixtureBytes().Zeros(2 << 20)));
        else
            more.Text("LIST").LE(5000, 4).Zeros(10);
        more.Append(Chunk("smpl", sampler36));
        YRIFFChunkList cutList;
        const FixtureBytes moreFile = WAVFile(more);
        AttachFixture(stream, moreFile);
        cutList.Read(stream);
        EXPECT_EQ(cutList.GetCount(), 1);
        EXPECT_FALSE(cutList.hasSampler);
    }
}

// Builds "COMM" and then "SSND", the order the reader needs. A compression type, needed for
// "AIFC", is followed by two zero bytes for its empty name. The offset puts that many filler bytes
// before the first sample and is counted in the size of "SSND".
FixtureBytes AIFFFile(const char* formType, int32_t channels, int32_t bits, const uint8_t* rate80,
                      const char* compression, const FixtureBytes& samples, int32_t offset = 0)
{
    FixtureBytes comm;
    // The 12345 frames fit none of the files built here, so a reader that took its length from
    // "COMM" would fail the length checks. Without a compression type the body is 2 + 4 + 2 + 10 =
    // 18 bytes.
    comm.BE(channels, 2).BE(12345, 4).BE(bits, 2).Raw(rate80, 10);
    if (compression != nullptr)
        comm.Text(compression).LE(0, 2);
    FixtureBytes chunks;
    chunks.Text("COMM").BE(comm.Size(), 4).Append(comm);
    // The 8 covers the offset and block size fields, which belong to the chunk's body.
    chunks.Text("SSND").BE(8 + offset + samples.Size(), 4).BE(offset, 4).BE(0, 4).Zeros(offset).Append(samples);
    FixtureBytes file;
    file.Text("FORM").BE(chunks.Size() + 4, 4).Text(formType).Append(chunks);
    return file;
}

// The rate field of "COMM", ten bytes copied into the file as they stand; the tests expect it to
// read as 44100.0.
constexpr uint8_t kRate44100[10] = {0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0};

void ReadAIFFBytes(YSampleBuffer& buffer, const FixtureBytes& file)
{
    YMemoryStream stream;
    AttachFixture(stream, file);
    buffer.ReadAIFF(stream);
}

TEST(YAudioFileReadersTest, AIFFByteOrderDepthsAndFrames)
{
    // 16-bit stereo, big-endian: the frame count follows the "SSND" size, not "COMM".
    FixtureBytes big;
    // A stereo frame takes 4 bytes, so the last 2 of the 10 belong to no whole frame and must be
    // left out.
    big.BE(0x8000, 2).BE(32767, 2).BE(1, 2).BE(2, 2).BE(0xABCD, 2); // 10 bytes: 2 frames
    YSampleBuffer buffer;
    ReadAIFFBytes(buffer, AIFFFile("AIFF", 2, 16, kRate44100, nullptr, big));
    EXPECT_EQ(buffer.sampleRate, 44100.0);
    EXPECT_EQ(buffer.GetChannelCount(), 2);
    ASSERT_EQ(buffer.GetLength(), 2);
    EXPECT_FLOAT_EQ(buffer.GetChannel(0)[0], -32768.0f / 32767.0f);
    EXPECT_FLOAT_EQ(buffer.GetChannel(1)[0], 1.0f);
    // The second frame is 1 and 2, so its right channel is 2 / 32767; read in the wrong byte order
    // it would be 512.
    EXPECT_FLOAT_EQ(buffer.GetChannel(1)[1], 2.0f / 32767.0f);

    // "sowt" data are little-endian; any other compression type is swapped. An offset of 4
    // skips 4 bytes before the first frame.
    FixtureBytes little;
    little.LE(0x400000, 3).LE(0x7FFFFF, 3);
    // The same buffer is read into again and again in this test, so each read must replace the
    // length, format and samples of the one before.
    ReadAIFFBytes(buffer, AIFFFile("AIFC", 1, 24, kRate44100, "sowt", little, 4));
    ASSERT_EQ(buffer.GetLength(), 2);
    EXPECT_FLOAT_EQ(buffer.GetChannel(0)[0], 4194304.0f / 8388607.0f);
    EXPECT_FLOAT_EQ(buffer.GetChannel(0)[1], 1.0f);
    FixtureBytes bigEndian24;
    bigEndian24.BE(0x400000, 3).BE(0x7FFFFF, 3);
    ReadAIFFBytes(buffer, AIFFFile("AIFC", 1, 24, kRate44100, "NONE", bigEndian24));
    // The same value as in the "sowt" file, now from bytes in the opposite order: only the
    // compression type tells the reader which order holds.
    EXPECT_FLOAT_EQ(buffer.GetChannel(0)[0], 4194304.0f / 8388607.0f);

    // 8-bit AIFF samples are signed; 32 and 64 bits are integers unless the type says float.
    ReadAIFFBytes(buffer, AIFFFile("AIFF", 1, 8, kRate44100, nullptr, FixtureBytes().LE(0, 1).LE(0x80, 1).LE(1, 1)));
    ASSERT_EQ(buffer.GetLength(), 3);
    // The 8-bit zero lies one step lower here as well. (0 + 1) / 127 gives 1 / 127, and (-128 + 1)
    // / 127 gives exactly -1, which matches the WAV samples with their zero at 127.
    EXPECT_FLOAT_EQ(buffer.GetChannel(0)[0], 1.0f / 127.0f);
    EXPECT_FLOAT_EQ(buffer.GetChannel(0)[1], -1.0f);
    ReadAIFFBytes(buffer, AIFFFile("AIFF", 1, 32, kRate44100, nullptr, FixtureBytes().BE(0x40000000, 4)));
    EXPECT_FLOAT_EQ(buffer.GetChannel(0)[0], static_cast<float>(1073741824.0 / 2147483647.0));
    ReadAIFFBytes(buffer, AIFFFile("AIFC", 1, 32, kRate44100, "fl32", FixtureBytes().BE(0x447A0000, 4)));
    // The bits 0x447A0000 are the float 1000. As an integer they would give about 0.53, so this
    // shows that "fl32" switches to floats; "FL64" below does the same in capitals.
    EXPECT_EQ(buffer.GetChannel(0)[0], 1000.0f);
    ReadAIFFBytes(buffer, AIFFFile("AIFC", 1, 64, kRate44100, "FL64", FixtureBytes().BE(0x408F400000000000, 8)));
    EXPECT_EQ(buffer.GetChannel(0)[0], 100.0f); // 1000.0 clamped
    ReadAIFFBytes(buffer, AIFFFile("AIFC", 1, 64, kRate44100, "sowt", FixtureBytes().LE(uint64_t{1} << 62, 8)));
    // 2^62 over 2^63. "sowt" says only that the bytes are little-endian, so 64 bits are still an
    // integer and not a double.
    EXPECT_EQ(buffer.GetChannel(0)[0], 0.5f);
    EXPECT_EQ(buffer.bitsPerSample, 64);
}

TEST(YAudioFileReadersTest, AIFFRefusesBrokenFiles)
{
    const uint8_t infinite[10] = {0x7F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0};
    YSampleBuffer buffer;
    ReadAIFFBytes(buffer, AIFFFile("AIFF", 1, 16, infinite, nullptr, FixtureBytes().Zeros(4)));
    // A rate that cannot be used becomes 0 and does not refuse the file: the 4 bytes of samples
    // are still read as 2 frames. Code that divides by the rate has to expect 0.
    EXPECT_EQ(buffer.sampleRate, 0.0);
    EXPECT_EQ(buffer.GetLength(), 2);

    FixtureBytes ssndFirst;
    ssndFirst.Text("FORM").BE(30, 4).Text("AIFF").Text("SSND").BE(10, 4).Zeros(10);
    FixtureBytes negative;
    // 0xFFFFFFF0 is -16 as a signed 32-bit size. Skipping by it would move the stream backwards,
    // so it must end in an error.
    negative.Text("FORM").BE(30, 4).Text("AIFF").Text("APPL").BE(0xFFFFFFF0, 4).Zeros(10);
    FixtureBytes pastEnd;
    pastEnd.Text("FORM").BE(30, 4).Text("AIFF").Text("APPL").BE(100000, 4).Zeros(10);
    FixtureBytes noSSND;
    // A complete chunk of another kind and then the end of the file: the search for "SSND" must
    // stop with an error when the data run out.
    noSSND.Text("FORM").BE(30, 4).Text("AIFF").Text("APPL").BE(2, 4).Zeros(2);
    FixtureBytes huge = AIFFFile("AIFF", 2, 16, kRate44100, nullptr, FixtureBytes().Zeros(8));
    // Byte 42: 12 bytes of "FORM" header, 8 of "COMM" header, 18 of its body and the 4 of "SSND".
    // The size is big-endian, so this is its highest byte, and 16 becomes 0x7F000010.
    huge.bytes[12 + 8 + 18 + 4] = 0x7F; // the "SSND" size now claims 2 GB
    struct Case
    {
        const char* name;
        FixtureBytes file;
        const char* message;
    };
    const Case cases[] = {
        {"not FORM", FixtureBytes().Text("RIFF").Zeros(8), "Invalid file contents. The stream is not an AIFF standard file."},
        {"not AIFF", FixtureBytes().Text("FORM").Zeros(4).Text("WAVE"),
         "Invalid file contents. The stream is not an AIFF standard file."},
        {"SSND first", ssndFirst, "Invalid file contents. The stream is not an AIFF standard file."},
        {"no channels", AIFFFile("AIFF", 0, 16, kRate44100, nullptr, FixtureBytes().Zeros(4)),
         "Invalid file contents. The stream is not an AIFF standard file."},
        {"12 bits", AIFFFile("AIFF", 1, 12, kRate44100, nullptr, FixtureBytes().Zeros(4)), "Invalid source bitrate."},
        {"negative size", negative, "Could not read the required data from stream."},
        {"size past the end", pastEnd, "Could not read the required data from stream."},
        {"no SSND", noSSND, "Could not read the required data from stream."},
        {"claims gigabytes", huge, "Invalid file contents. Could not load AIFF samples."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The buffer is shared by all cases, so it is filled again before each one; otherwise the
        // check for no channels would only see what the case before left.
        buffer.Allocate(1, 10);
        EXPECT_EQ(ThrownMessage([&] { ReadAIFFBytes(buffer, c.file); }), c.message);
        EXPECT_EQ(buffer.GetStoredChannelCount(), 0);
    }
}

// A memory stream that cannot tell its size (a pipe, a network stream): it still seeks.
class SizelessMemoryStream : public YMemoryStream
{
public:
    // Gives no size in any case, so a reader has to manage with what its reads and seeks tell it.
    int64_t GetSize() override { RaiseNotImplemented("GetSize"); }
};

// The same bytes give the same answer from a stream with a size and from one without: a sample
// offset past the end of a cut file fails from both, also when it leaves no samples to read.
TEST(YAudioFileReadersTest, AIFFReadsAlikeWithAndWithoutAStreamSize)
{
    FixtureBytes little;
    little.LE(0x400000, 3).LE(0x7FFFFF, 3);
    const FixtureBytes whole = AIFFFile("AIFC", 1, 24, kRate44100, "sowt", little, 4);
    // The "SSND" size claims 8 + 4 bytes and no samples. With nothing to read after the offset,
    // only a check of the offset itself can notice the cut.
    FixtureBytes cut = AIFFFile("AIFF", 1, 16, kRate44100, nullptr, FixtureBytes(), 4);
    cut.bytes.resize(cut.Size() - 2); // 2 of the offset's 4 bytes, no samples
    // Here the 2 offset bytes are complete and 1 of the 4 sample bytes is left, less than one
    // 16-bit sample.
    FixtureBytes cutSamples = AIFFFile("AIFF", 1, 16, kRate44100, nullptr, FixtureBytes().Zeros(4), 2);
    cutSamples.bytes.resize(cutSamples.Size() - 3);
    for (const bool sized : {true, false})
    {
        SCOPED_TRACE(sized ? "sized" : "without a size");
        YMemoryStream memory;
        SizelessMemoryStream sizeless;
        // Both kinds go through the same reference, so the checks below are the same code for each
        // and any difference comes from GetSize alone.
        YMemoryStream& stream = sized ? memory : sizeless;
        YSampleBuffer buffer;
        AttachFixture(stream, whole);
        buffer.ReadAIFF(stream);
        ASSERT_EQ(buffer.GetLength(), 2);
        EXPECT_FLOAT_EQ(buffer.GetChannel(0)[0], 4194304.0f / 8388607.0f);
        EXPECT_FLOAT_EQ(buffer.GetChannel(0)[1], 1.0f);
        for (const FixtureBytes* file : {&cut, &cutSamples})
        {
            buffer.Allocate(1, 10);
            AttachFixture(stream, *file);
            EXPECT_EQ(ThrownMessage([&] { buffer.ReadAIFF(stream); }), "Invalid file contents. Could not load AIFF samples.");
            EXPECT_EQ(buffer.GetStoredChannelCount(), 0);
        }
    }
}

// The header has 60 bytes: 4 of "YAF1", 32 reserved, four fields of 4 and one of 8. The samples
// follow as 32-bit integers, all of the first channel and then all of the second. Length counts
// the samples of one channel; the builder does not compare it with the number of values, so a test
// can claim more than it stores.
FixtureBytes YAFFile(int32_t rate, int32_t channels, int32_t length, float scale, const std::vector<int32_t>& values)
{
    FixtureBytes file;
    file.Text("YAF1");
    for (int32_t i = 0; i < 32; ++i)
        file.LE(0xA5, 1); // reserved bytes may hold anything
    uint32_t scaleBits;
    std::memcpy(&scaleBits, &scale, 4);
    file.LE(static_cast<uint32_t>(rate), 4).LE(static_cast<uint32_t>(channels), 4).LE(static_cast<uint32_t>(length), 4);
    file.LE(scaleBits, 4).LE(0xFFFFFFFFFFFFFFFF, 8);
    for (const int32_t v : values)
        file.LE(static_cast<uint32_t>(v), 4);
    return file;
}

TEST(YAudioFileReadersTest, YAFScalesChannelsInTurn)
{
    YSampleBuffer buffer;
    YMemoryStream stream;
    // Three values for each channel. A sample becomes value / 2147483647 * scale, so 1073741824 at
    // a scale of 0.5 gives 0.25; if the values were read in alternation, it would land in the
    // first channel.
    const FixtureBytes file = YAFFile(44100, 2, 3, 0.5f, {2147483647, -2147483647, 0, INT32_MIN, 1073741824, 5});
    AttachFixture(stream, file);
    buffer.ReadYAF(stream);
    ASSERT_EQ(buffer.GetLength(), 3);
    EXPECT_EQ(buffer.GetChannelCount(), 2);
    EXPECT_EQ(buffer.sampleRate, 44100.0);
    EXPECT_EQ(buffer.scale, 0.5f);
    EXPECT_EQ(buffer.bitsPerSample, 32);
    EXPECT_FLOAT_EQ(buffer.GetChannel(0)[0], 0.5f);
    EXPECT_FLOAT_EQ(buffer.GetChannel(0)[1], -0.5f);
    EXPECT_FLOAT_EQ(buffer.GetChannel(1)[0], -0.5f); // -0.50000000023 before rounding to float
    EXPECT_FLOAT_EQ(buffer.GetChannel(1)[1], 0.25f);

    UnsizedStream unsized(file);
    YSampleBuffer grown;
    grown.ReadYAF(unsized);
    EXPECT_FLOAT_EQ(grown.GetChannel(1)[1], 0.25f);

    FixtureBytes cut = file;
    cut.bytes.resize(cut.Size() - 4); // 5 of the 6 samples
    // Claims 1000 * 1000000 * 4 = 4000000000 bytes, which no longer fits a signed 32-bit number,
    // and holds 12.
    FixtureBytes huge = YAFFile(44100, 1000, 1000000, 1.0f, {1, 2, 3});
    struct Case
    {
        const char* name;
        FixtureBytes file;
        const char* message;
    };
    // "59 bytes" is one short of the header. "magic" has all 60 bytes and differs only in its
    // fourth one, so the length check cannot be what refuses it. The last case claims about 1.7e19
    // bytes, over the signed 64-bit limit of about 9.2e18: a product that wrapped round to a
    // negative size could slip under a comparison with the stream's size.
    const Case cases[] = {
        {"59 bytes", FixtureBytes().Raw(file.bytes.data(), 59), "Invalid file contents. No YAF header found."},
        {"magic", FixtureBytes().Text("YAF2").Raw(file.bytes.data() + 4, 56), "Invalid file contents. Invalid YAF header."},
        {"no channels", YAFFile(44100, 0, 3, 1.0f, {}), "Invalid file contents. Invalid YAF header."},
        {"no length", YAFFile(44100, 1, 0, 1.0f, {}), "Invalid file contents. Invalid YAF header."},
        {"negative rate", YAFFile(-1, 1, 1, 1.0f, {0}), "Invalid file contents. Invalid YAF header."},
        {"cut", cut, "Invalid file contents. Could not load samples."},
        {"claims gigabytes", huge, "Invalid file contents. Could not load samples."},
        // Channels times bytes per channel beyond 64 signed bits (a fuzzer's find).
        {"claims beyond 64 bits", YAFFile(44100, 2071690107, 2071690107, 1.0f, {1}),
         "Invalid file contents. Could not load samples."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        buffer.Allocate(1, 10);
        AttachFixture(stream, c.file);
        EXPECT_EQ(ThrownMessage([&] { buffer.ReadYAF(stream); }), c.message);
        EXPECT_EQ(buffer.GetStoredChannelCount(), 0);
        EXPECT_EQ(buffer.GetLength(), 0);
    }
    // Without a stream size the claim cannot be checked against it, so the reader must refuse the
    // overflowing product by itself and must find the cut while it reads.
    UnsizedStream unsizedHuge(YAFFile(44100, 2071690107, 2071690107, 1.0f, {1}));
    EXPECT_EQ(ThrownMessage([&] { buffer.ReadYAF(unsizedHuge); }), "Invalid file contents. Could not load samples.");
    UnsizedStream unsizedCut(cut);
    EXPECT_EQ(ThrownMessage([&] { buffer.ReadYAF(unsizedCut); }), "Invalid file contents. Could not load samples.");
    EXPECT_EQ(buffer.GetStoredChannelCount(), 0);
}

// The size claimed in a header must be checked before memory is reserved for it. The files have
// 52, 62 and 72 bytes and claim about 2 GB, 2 GB and 4 GB.
TEST(YAudioFileReadersTest, SmallFilesClaimingGigabytesFailFastAndSmall)
{
    FixtureBytes wav = WAVFormatChunk(1, 2, 48000, 16);
    wav.Text("data").LE(0x7FFFFFF0, 4).Zeros(8);
    FixtureBytes aiff = AIFFFile("AIFF", 2, 16, kRate44100, nullptr, FixtureBytes().Zeros(8));
    aiff.bytes[12 + 8 + 18 + 4] = 0x7F;
    const FixtureBytes files[3] = {WAVFile(wav), aiff, YAFFile(44100, 1000, 1000000, 1.0f, {1, 2, 3})};
    for (int32_t kind = 0; kind < 3; ++kind)
    {
        SCOPED_TRACE(kind);
        ASSERT_LT(files[kind].Size(), 100u);
        YMemoryStream stream;
        AttachFixture(stream, files[kind]);
        YSampleBuffer buffer;
        size_t largest = 0;
        {
            // The stream and the buffer are set up before the checker starts, so the largest
            // allocation it reports comes from the reading and the exception.
            YRealtimeChecker checker;
            try
            {
                if (kind == 0)
                    buffer.ReadWAV(stream);
                else if (kind == 1)
                    buffer.ReadAIFF(stream);
                else
                    buffer.ReadYAF(stream);
            }
            catch (const YException&)
            {
            }
            // Taken while the checker is still alive, into a variable that outlives it.
            largest = checker.GetLargestAllocationBytes();
        }
        EXPECT_LT(largest, 1024u); // the exception and its message, nothing for the samples
        EXPECT_EQ(buffer.GetStoredChannelCount(), 0);
    }
}

// A known extension, in capitals or not, chooses its reader. Other names, or none, go through the
// readers in turn until one accepts the contents.
TEST(YAudioFileReadersTest, LoadFileChoosesByExtensionAndFallsBack)
{
    FixtureFolder folder;
    const FixtureBytes wav = WAVWithData(1, 1, 22050, 8, FixtureBytes().LE(255, 1).LE(0, 1));
    const FixtureBytes aiff = AIFFFile("AIFF", 1, 16, kRate44100, nullptr, FixtureBytes().BE(32767, 2));
    const FixtureBytes yaf = YAFFile(32000, 1, 1, 1.0f, {2147483647});
    // One file without a "data" chunk and one with an empty chunk; both are valid and hold no
    // samples, which is what separates the two ways of loading below.
    const FixtureBytes noData = WAVFile(WAVFormatChunk(1, 1, 48000, 16));
    const FixtureBytes emptyData = WAVFile(WAVFormatChunk(1, 1, 48000, 16).Append(Chunk("data", FixtureBytes())));
    YSampleBuffer buffer;
    for (const char* name : {"song.WAV", "SONG.Wav", "sound.dat", "sound"})
    {
        SCOPED_TRACE(name);
        buffer.LoadFile(folder.Write(name, wav));
        EXPECT_EQ(buffer.sampleRate, 22050.0);
        EXPECT_EQ(buffer.GetLength(), 2);
        // The file has no chunks besides its format and data, yet a list is there after a WAV was
        // read.
        ASSERT_NE(buffer.GetCustomChunks(), nullptr);
    }
    for (const char* name : {"loop.aifc", "loop.AIFF", "loop.aif", "loop.bin"})
    {
        SCOPED_TRACE(name);
        buffer.LoadFile(folder.Write(name, aiff));
        EXPECT_EQ(buffer.sampleRate, 44100.0);
        // The buffer still had the list of the WAV loaded before, so this also shows that reading
        // an AIFF removes it.
        EXPECT_EQ(buffer.GetCustomChunks(), nullptr);
    }
    for (const char* name : {"x.yaf", "x.raw"})
    {
        buffer.LoadFile(folder.Write(name, yaf));
        EXPECT_EQ(buffer.sampleRate, 32000.0);
    }

    // An empty result is accepted from a known extension, refused at the end of the chain.
    buffer.LoadFile(folder.Write("x.wav", noData));
    // The YAF file before left one sample, so a length of 0 means that the load replaced it.
    EXPECT_EQ(buffer.GetLength(), 0);
    EXPECT_EQ(ThrownMessage([&] { buffer.LoadFile(folder.Write("x.snd", noData)); }), "Empty audio file.");
    // So is a file whose "data" chunk is empty.
    buffer.LoadFile(folder.Write("e.wav", wav));
    // The same path now holds the empty file, and the two samples of the load before must be gone.
    buffer.LoadFile(folder.Write("e.wav", emptyData));
    EXPECT_EQ(buffer.GetLength(), 0);
    EXPECT_EQ(ThrownMessage([&] { buffer.LoadFile(folder.Write("e.dat", emptyData)); }), "Empty audio file.");
    // Through the chain every reader fails.
    const YString datPath = folder.Write("n.dat", FixtureBytes().Text("RIFF").Zeros(4).Text("AVI "));
    // The message names the whole path in place of the text of whichever reader failed last.
    EXPECT_EQ(ThrownMessage([&] { buffer.LoadFile(datPath); }),
              "Unknown audio format " + platform::Utf16ToUtf8(datPath.ToU16String()) + ".");
    // The zeros make the file longer than a bare header, so it is the "RF64" mark and not a lack
    // of bytes that keeps the WAV reader from taking it.
    const YString rf64 = folder.Write("x.rf64", FixtureBytes().Text("RF64").Zeros(4).Text("WAVE").Zeros(40));
    EXPECT_EQ(ThrownMessage([&] { buffer.LoadFile(rf64); }),
              "Unknown audio format " + platform::Utf16ToUtf8(rf64.ToU16String()) + ".");
    // A file that cannot be opened fails through its reader for a known extension.
    EXPECT_NE(ThrownMessage([&] { buffer.LoadFile("/nonexistent/x.wav"); }), "");
}

} // namespace
} // namespace corvale::test
