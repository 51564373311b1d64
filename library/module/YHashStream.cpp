#include "module/YHashStream.h"

#include "core/YException.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace corvale
{

namespace
{

[[noreturn]] void RaiseNegativeWrite()
{
    throw YException(YString::Literal("Trying to write a block of negative size."), kErrorInvalidArgument);
}

} // namespace

// --- YHashStream -------------------------------------------------------------------------------

YHashStream::~YHashStream()
{
    std::free(blockBuffer);
}

void YHashStream::SetBlockSize(int64_t byteCount)
{
    if (byteCount < 1 || static_cast<uint64_t>(byteCount) > SIZE_MAX)
        throw YException(YString::Literal("Invalid hash block size."), kErrorInvalidArgument);
    void* buffer = std::malloc(static_cast<size_t>(byteCount));
    if (buffer == nullptr)
        throw std::bad_alloc();
    std::free(blockBuffer);
    blockBuffer = static_cast<uint8_t*>(buffer);
    blockSize = byteCount;
    filled = 0;
}

void YHashStream::Write(const void* bytes, int64_t count)
{
    if (blockSize <= 0 || blockBuffer == nullptr)
        throw YException(YString::Literal("Cryptographic hash stream has not been initialized."), kErrorGeneral);
    if (count < 0)
        RaiseNegativeWrite();
    const uint8_t* source = static_cast<const uint8_t*>(bytes);
    while (count > 0)
    {
        const int64_t piece = std::min(count, blockSize - filled);
        std::memcpy(blockBuffer + filled, source, static_cast<size_t>(piece));
        filled += piece;
        source += piece;
        count -= piece;
        if (filled == blockSize)
        {
            TransformBlock(blockBuffer);
            filled = 0;
        }
    }
}

void YHashStream::Init()
{
    filled = 0;
}

void YHashStream::Finish()
{
    if (filled <= 0 || blockBuffer == nullptr)
        return;
    std::memset(blockBuffer + filled, 0, static_cast<size_t>(blockSize - filled));
    TransformBlock(blockBuffer);
    filled = 0;
}

void YHashStream::TransformBlock(const uint8_t*)
{
}

// --- YMD5Stream --------------------------------------------------------------------------------

namespace
{

constexpr uint32_t RotateLeft(uint32_t value, int bits) noexcept
{
    return (value << bits) | (value >> (32 - bits));
}

constexpr uint32_t F(uint32_t x, uint32_t y, uint32_t z) noexcept { return (x & y) | (~x & z); }
constexpr uint32_t G(uint32_t x, uint32_t y, uint32_t z) noexcept { return (x & z) | (y & ~z); }
constexpr uint32_t H(uint32_t x, uint32_t y, uint32_t z) noexcept { return x ^ y ^ z; }
constexpr uint32_t I(uint32_t x, uint32_t y, uint32_t z) noexcept { return y ^ (x | ~z); }

// Per-step additive constants: floor(abs(sin(i + 1)) * 2^32).
constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

// Rotation amounts, four per round.
constexpr int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

constexpr uint8_t kPadding[64] = {0x80};

} // namespace

YMD5Stream::YMD5Stream() noexcept
{
    // A digest started without Init must not read undefined state.
    YMD5Stream::Init();
}

YMD5Stream::~YMD5Stream() = default;

void YMD5Stream::Init()
{
    YHashStream::Init();
    bitCount[0] = 0;
    bitCount[1] = 0;
    state[0] = 0x67452301;
    state[1] = 0xefcdab89;
    state[2] = 0x98badcfe;
    state[3] = 0x10325476;
}

void YMD5Stream::Write(const void* bytes, int64_t count)
{
    if (count < 0)
        RaiseNegativeWrite();
    if (count == 0)
        return;
    // Bytes already waiting in the input buffer, from the bit count modulo 512.
    uint32_t index = (bitCount[0] >> 3) & 0x3F;
    const uint64_t bits = static_cast<uint64_t>(count) << 3;
    const uint32_t lowBits = static_cast<uint32_t>(bits);
    bitCount[0] += lowBits;
    if (bitCount[0] < lowBits)
        ++bitCount[1];
    // The count is kept modulo 2^64 bits, as RFC 1321 defines it.
    bitCount[1] += static_cast<uint32_t>(bits >> 32);

    const uint8_t* source = static_cast<const uint8_t*>(bytes);
    uint64_t remaining = static_cast<uint64_t>(count);
    const uint32_t room = 64 - index;
    if (remaining >= room)
    {
        std::memcpy(input + index, source, room);
        Transform(input);
        source += room;
        remaining -= room;
        while (remaining >= 64)
        {
            Transform(source);
            source += 64;
            remaining -= 64;
        }
        index = 0;
    }
    std::memcpy(input + index, source, static_cast<size_t>(remaining));
}

void YMD5Stream::Finish()
{
    uint8_t length[8];
    for (int i = 0; i < 8; ++i)
        length[i] = static_cast<uint8_t>(bitCount[i / 4] >> (8 * (i % 4)));
    const uint32_t index = (bitCount[0] >> 3) & 0x3F;
    const uint32_t padding = index < 56 ? 56 - index : 120 - index;
    Write(kPadding, padding);
    Write(length, 8);
}

void YMD5Stream::GetDigest(uint8_t (&digest)[kDigestBytes]) const noexcept
{
    for (int i = 0; i < kDigestBytes; ++i)
        digest[i] = static_cast<uint8_t>(state[i / 4] >> (8 * (i % 4)));
}

void YMD5Stream::WriteDigest(YStream& stream)
{
    uint8_t digest[kDigestBytes];
    GetDigest(digest);
    stream.Write(digest, kDigestBytes);
}

void YMD5Stream::Transform(const uint8_t* block) noexcept
{
    uint32_t x[16];
    for (int i = 0; i < 16; ++i)
    {
        x[i] = static_cast<uint32_t>(block[4 * i]) | static_cast<uint32_t>(block[4 * i + 1]) << 8 |
               static_cast<uint32_t>(block[4 * i + 2]) << 16 | static_cast<uint32_t>(block[4 * i + 3]) << 24;
    }
    uint32_t a = state[0];
    uint32_t b = state[1];
    uint32_t c = state[2];
    uint32_t d = state[3];
    for (int step = 0; step < 64; ++step)
    {
        const int round = step / 16;
        uint32_t mixed = 0;
        int word = 0;
        switch (round)
        {
        case 0:
            mixed = F(b, c, d);
            word = step;
            break;
        case 1:
            mixed = G(b, c, d);
            word = (5 * step + 1) % 16;
            break;
        case 2:
            mixed = H(b, c, d);
            word = (3 * step + 5) % 16;
            break;
        default:
            mixed = I(b, c, d);
            word = (7 * step) % 16;
            break;
        }
        const uint32_t rotated = RotateLeft(a + mixed + x[word] + kSine[step], kShift[round][step % 4]);
        a = d;
        d = c;
        c = b;
        b += rotated;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

} // namespace corvale
