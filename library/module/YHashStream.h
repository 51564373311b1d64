#pragma once

#include "io/streams/YStream.h"

#include <cstdint>

namespace corvale
{

// A stream that computes a digest of everything written to it instead of storing the bytes, so
// that any code that writes a stream (copying a stream, saving a document, writing a resource)
// can be hashed. The base gathers the bytes into blocks of the size a derived hash sets and hands
// each full block to TransformBlock. Use: Init, writes, Finish, WriteDigest. Reading, seeking
// and the other stream services raise the base stream's not-implemented errors. A hash stream
// belongs to the thread that writes it.
class YHashStream : public YStream
{
public:
    YHashStream() noexcept = default;
    ~YHashStream() override;

    // Adds the bytes to the block buffer and transforms every full block. Raises "Cryptographic
    // hash stream has not been initialized." while no block size is set, and "Trying to write a
    // block of negative size." for a negative count.
    void Write(const void* bytes, int64_t count) override;

    // Forgets the bytes waiting in the block buffer.
    virtual void Init();
    // Pads waiting bytes with zeros to a full block and transforms it.
    virtual void Finish();
    // Writes the digest's bytes to another stream.
    virtual void WriteDigest(YStream& stream) = 0;
    // The digest's size in bytes.
    virtual int32_t GetDigestSize() const = 0;
    // Takes one full block of the block size; the base does nothing.
    virtual void TransformBlock(const uint8_t* block);

protected:
    // Sets the block size (at least 1) and allocates the block buffer; bytes waiting are dropped.
    void SetBlockSize(int64_t byteCount);

    int64_t blockSize = 0;
    int64_t filled = 0;
    uint8_t* blockBuffer = nullptr;
};

// MD5 (RFC 1321) as a hash stream: the digest of the resource library's parts and of the
// plug-in's parameter set. Construction leaves it initialised; Init starts a new digest, Finish
// pads and completes it, and WriteDigest writes the 16 bytes. Writing after Finish without a new
// Init continues from the finished state and gives no meaningful digest.
class YMD5Stream : public YHashStream
{
public:
    static constexpr int32_t kDigestBytes = 16;

    YMD5Stream() noexcept;
    ~YMD5Stream() override;

    void Write(const void* bytes, int64_t count) override;
    void Init() override;
    void Finish() override;
    void WriteDigest(YStream& stream) override;
    int32_t GetDigestSize() const override { return kDigestBytes; }
    // The digest bytes, as WriteDigest writes them: the state words in little-endian order.
    void GetDigest(uint8_t (&digest)[kDigestBytes]) const noexcept;

private:
    // The RFC 1321 block function over one 64-byte block.
    void Transform(const uint8_t* block) noexcept;

    uint32_t bitCount[2] = {}; // low word, high word
    uint8_t input[64] = {};
    uint32_t state[4] = {};
};

} // namespace corvale
