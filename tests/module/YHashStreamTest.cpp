/*
 * Checks the MD5 stream against known digests and the base hash stream's gathering of blocks. A
 * digest is made by Init, any number of writes, Finish and then WriteDigest, which puts the raw
 * bytes into another stream; the helpers wrap these steps and turn the bytes into text. Two small
 * subclasses reach the base class directly, one without a block size and one that keeps the blocks
 * it receives. The remaining tests pin down the messages and codes of refused calls.
 */
#include "core/YException.h"
#include "io/streams/YBase64.h"
#include "io/streams/YMemoryStream.h"
#include "module/YHashStream.h"

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace corvale
{
namespace
{

// The digest of the stream as 32 lower-case hexadecimal characters, as RFC 1321 prints it.
std::string HexDigest(YMD5Stream& hash)
{
    YMemoryStream out;
    hash.WriteDigest(out);
    EXPECT_EQ(out.GetSize(), 16);
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (int64_t i = 0; i < out.GetSize(); ++i)
    {
        // The high four bits come first, so the byte 0x90 gives "90".
        text.push_back(kDigits[out.GetData()[i] >> 4]);
        text.push_back(kDigits[out.GetData()[i] & 15]);
    }
    return text;
}

std::string DigestOf(const std::string& message)
{
    YMD5Stream hash;
    hash.Init();
    hash.Write(message.data(), static_cast<int64_t>(message.size()));
    // Finish has to come before the digest is read, because it handles the bytes that do not fill
    // a block and the padding.
    hash.Finish();
    return HexDigest(hash);
}

struct Vector
{
    std::string message;
    const char* digest;
};

const std::vector<Vector>& Rfc1321Vectors()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<Vector> vectors = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    return vectors;
}

TEST(YHashStreamTest, MD5GivesTheRfc1321Digests)
{
    for (const Vector& v : Rfc1321Vectors())
    {
        SCOPED_TRACE(v.message);
        EXPECT_EQ(DigestOf(v.message), v.digest);
    }
}

TEST(YHashStreamTest, PaddingBoundariesGiveKnownDigests)
{
    // 55 bytes pad within one block, 56 and 64 need a second one.
    EXPECT_EQ(DigestOf(std::string(55, 'a')), "ef1772b6dff9a122358552954ad0df65");
    // MD5 adds one marker byte and an eight-byte length: 55 + 1 + 8 = 64 just fills a block, while
    // 56 gives 65 and spills into a second.
    EXPECT_EQ(DigestOf(std::string(56, 'a')), "3b0c8ac703f828b04c6c197006d17218");
    EXPECT_EQ(DigestOf(std::string(64, 'a')), "014842d480b571495a4a0363793f7367");
    // 1000000 is 15625 blocks of 64 with nothing left over, so the padding takes a block of its
    // own after a long run.
    EXPECT_EQ(DigestOf(std::string(1000000, 'a')), "7707d6ae4e027c70eea2a935c2296f21");
}

TEST(YHashStreamTest, FeedingInPiecesOfEverySizeGivesTheSameDigest)
{
    std::string message;
    // 37 is odd, so the first 256 bytes take each value once, zero and those above 127 included.
    // The 300 bytes make four full blocks and 44 left over.
    for (int i = 0; i < 300; ++i)
        message.push_back(static_cast<char>((i * 37 + 11) & 0xFF));
    const std::string whole = DigestOf(message);

    // Piece sizes run from below to above the block size of 64, so writes end inside, on and
    // beyond block boundaries. The last piece may be shorter: with 7, 42 full pieces leave 6
    // bytes.
    for (size_t piece = 1; piece <= message.size(); ++piece)
    {
        SCOPED_TRACE(piece);
        YMD5Stream hash;
        hash.Init();
        for (size_t at = 0; at < message.size(); at += piece)
            hash.Write(message.data() + at, static_cast<int64_t>(std::min(piece, message.size() - at)));
        hash.Finish();
        EXPECT_EQ(HexDigest(hash), whole);
    }

    // Three one-byte writes of "abc", and a copy of a whole stream into the hash.
    YMD5Stream bytes;
    bytes.Init();
    bytes.Write("a", 1);
    bytes.Write("b", 1);
    bytes.Write("c", 1);
    bytes.Finish();
    EXPECT_EQ(HexDigest(bytes), "900150983cd24fb0d6963f7d28e17f72");

    YMemoryStream source;
    source.AttachBuffer(static_cast<const void*>(message.data()), static_cast<int64_t>(message.size()));
    YMD5Stream copied;
    copied.Init();
    // The hash throws when asked for its size or position, so the copy has to get by with writing
    // to it.
    CopyStream(source, copied, static_cast<int64_t>(message.size()));
    copied.Finish();
    EXPECT_EQ(HexDigest(copied), whole);
}

TEST(YHashStreamTest, InitStartsAFreshDigestAndTextWritesGoThroughWrite)
{
    YMD5Stream hash;
    // Written and finished without Init, so the Init below has both old input and a finished state
    // to clear.
    hash.Write("garbage", 7);
    hash.Finish();
    hash.Init();
    hash.WriteText(YString::Literal("message "));
    // A write of no bytes between two texts must leave the digest as it was.
    hash.WriteZeros(0);
    hash.WriteText(YString::Literal("digest"));
    hash.Finish();
    EXPECT_EQ(HexDigest(hash), "f96b697d7cb7938d525a2f31aaf161d0");
    EXPECT_EQ(hash.GetDigestSize(), 16);

    // A stream used without Init starts from the initial state.
    YMD5Stream fresh;
    fresh.Write("a", 1);
    fresh.Finish();
    EXPECT_EQ(HexDigest(fresh), "0cc175b9c0f1b6a831c399e269772661");
}

TEST(YHashStreamTest, DigestReadsAsUpperCaseHexIdentifier)
{
    YMD5Stream hash;
    hash.Init();
    hash.Write("abc", 3);
    hash.Finish();
    YMemoryStream digest;
    hash.WriteDigest(digest);
    // The digest stream is not rewound after WriteDigest, and all 16 bytes are still encoded.
    EXPECT_EQ(EncodeStreamHex(digest, true), "900150983CD24FB0D6963F7D28E17F72");
}

// Runs the body and checks both text and code of the YException it throws. A body that throws
// nothing is recorded as a failure and the test goes on; other exception types pass through to the
// caller.
void ExpectException(const std::function<void()>& body, const char* message, int32_t code)
{
    try
    {
        body();
        ADD_FAILURE() << "no exception, expected: " << message;
    }
    catch (const YException& error)
    {
        EXPECT_EQ(error.GetMessage(), message);
        EXPECT_EQ(error.GetCode(), code);
    }
}

// A hash without a block size of its own, to reach the base stream's checks.
class BareHashStream : public YHashStream
{
public:
    void WriteDigest(YStream&) override {}
    int32_t GetDigestSize() const override { return 0; }
};

// A hash that records the blocks the base hands over.
class BlockRecordingHashStream : public YHashStream
{
public:
    // A block of four bytes keeps the expected blocks short enough to read.
    BlockRecordingHashStream() { SetBlockSize(4); }
    void WriteDigest(YStream&) override {}
    int32_t GetDigestSize() const override { return 0; }
    // Copies the four bytes, so the record does not depend on the base's buffer after the call.
    void TransformBlock(const uint8_t* block) override { blocks.emplace_back(block, block + 4); }

    std::vector<std::string> blocks;
};

TEST(YHashStreamTest, BaseHashGathersFullBlocksAndRefusesUnsetBlockSize)
{
    BareHashStream bare;
    ExpectException([&] { bare.Write("x", 1); }, "Cryptographic hash stream has not been initialized.", 0);

    BlockRecordingHashStream blocks;
    blocks.Init();
    blocks.Write("abcdefghij", 10);
    // Ten bytes give two full blocks; "ij" waits in the base until more input or Finish.
    ASSERT_EQ(blocks.blocks.size(), 2u);
    EXPECT_EQ(blocks.blocks[0], "abcd");
    EXPECT_EQ(blocks.blocks[1], "efgh");
    blocks.Finish();
    ASSERT_EQ(blocks.blocks.size(), 3u);
    // The length is given because a string built from the literal alone would end at the first
    // zero. Finish filled the open block with zeros up to four bytes.
    EXPECT_EQ(blocks.blocks[2], std::string("ij\0\0", 4));
    // Nothing is waiting any more, so a second Finish hands over no further block.
    blocks.Finish();
    EXPECT_EQ(blocks.blocks.size(), 3u);
    ExpectException([&] { blocks.Write("x", -1); }, "Trying to write a block of negative size.", 2);
}

TEST(YHashStreamTest, OtherStreamServicesAreNotImplemented)
{
    YMD5Stream hash;
    char buffer[4];
    // Code 1 goes with a service the stream lacks, code 2 with a bad size given to one it has.
    ExpectException([&] { hash.Read(buffer, 4); }, "Service \"read from stream\" is not implemented.", 1);
    ExpectException([&] { hash.GetSize(); }, "Service \"stream size detection\" is not implemented.", 1);
    EXPECT_THROW(hash.GetPosition(), YException);
    EXPECT_THROW(hash.GetSubStream(), YException);
    EXPECT_THROW(hash.Truncate(), YException);
    ExpectException([&] { hash.Write("x", -1); }, "Trying to write a block of negative size.", 2);
}

} // namespace
} // namespace corvale
