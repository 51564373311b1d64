/*
 * Turns bytes into Base64 or hexadecimal text and back. Encoding pulls a stream through a small
 * stack buffer and appends each encoded piece to the result, with EncodeBase64 doing the character
 * work for Base64. Decoding starts in DecodeBinaryText, which picks the format by prefix and
 * passes the text to one of two decoders that write to the output stream. The decoders treat bad
 * input differently: hexadecimal throws, while Base64 stops and reports through the optional
 * invalid flag. The only shared state is constant tables.
 */
#include "io/streams/YBase64.h"

#include "core/YException.h"
#include "core/values/YValueText.h"

#include <array>
#include <memory>
#include <string_view>

namespace corvale
{

namespace
{

// The position of a character is its 6-bit value. Encoder and decode table both read this string,
// so a changed order alters both directions together.
constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+-";
constexpr char kHexDigits[] = "0123456789ABCDEF";

// Decoding classes besides the values 0 to 63 of the alphabet characters.
constexpr uint8_t kSkipped = 64;  // line feed
constexpr uint8_t kDataEnd = 65;  // "="
constexpr uint8_t kInvalid = 66;  // everything else

constexpr std::array<uint8_t, 256> MakeDecodeTable()
{
    // Everything starts as invalid and the known characters then overwrite their entries, so the
    // fill has to come first.
    std::array<uint8_t, 256> table{};
    for (auto& entry : table)
        entry = kInvalid;
    for (uint8_t value = 0; value < 64; ++value)
        table[static_cast<unsigned char>(kBase64Alphabet[value])] = value;
    table['\n'] = kSkipped;
    table['='] = kDataEnd;
    return table;
}
constexpr std::array<uint8_t, 256> kDecodeTable = MakeDecodeTable();

// Stream pieces: 192 bytes give 256 characters without padding.
constexpr int32_t kBase64PieceBytes = 192;
constexpr int32_t kHexPieceBytes = 128;
// Decoded hexadecimal bytes are written in pieces of this size.
constexpr int32_t kHexWriteBytes = 4096;

int64_t DecodeHexPairs(YStream& output, const YTextRef& text, bool* invalid)
{
    // An odd length only sets the flag and decoding goes on: "ABC" writes the byte 0xAB, and the
    // "C" is never looked at. The flag is set before the loop, so it holds even when a bad pair
    // throws later.
    if (invalid != nullptr && text.length % 2 != 0)
        *invalid = true;
    uint8_t piece[kHexWriteBytes];
    int32_t filled = 0;
    int64_t written = 0;
    const int32_t pairs = text.length / 2;
    for (int32_t pair = 0; pair < pairs; ++pair)
    {
        const int high = HexDigitValueOrNone(text[2 * pair]);
        const int low = HexDigitValueOrNone(text[2 * pair + 1]);
        if (high < 0 || low < 0)
        {
            // The bytes of the pairs before the bad one are delivered before the error.
            if (filled > 0)
                output.Write(piece, filled);
            throw YException(YString::Literal("Invalid character to be converted to a number."));
        }
        // The first character of a pair is the upper half of the byte: "4F" gives (4 << 4) | 15 =
        // 79.
        piece[filled++] = static_cast<uint8_t>((high << 4) | low);
        if (filled == kHexWriteBytes)
        {
            output.Write(piece, filled);
            written += filled;
            filled = 0;
        }
    }
    if (filled > 0)
        output.Write(piece, filled);
    // The loop counts full pieces only, and filled still holds the size of the last partial one:
    // 5000 bytes return 4096 + 904.
    return written + filled;
}

int64_t DecodeBase64(YStream& output, const YTextRef& text, int32_t start, bool* invalid)
{
    const int64_t characters = text.length - start;
    // Room for three bytes per started group of four characters, which also covers the one or two
    // bytes of an incomplete last group. Six characters reserve (6 + 3) / 4 * 3 = 6 bytes and
    // yield at most 4.
    const auto bytes = std::make_unique<uint8_t[]>(static_cast<size_t>((characters + 3) / 4 * 3));
    int64_t count = 0;
    uint32_t bits = 0;
    int32_t pending = 0;
    bool damaged = false;
    for (int32_t index = start; index < text.length; ++index)
    {
        const char16_t unit = text[index];
        // The table has 256 entries, so larger units must be sorted out before the lookup.
        const uint8_t value = unit < 256 ? kDecodeTable[unit] : kInvalid;
        if (value < 64)
        {
            bits = (bits << 6) | value;
            // Four characters make 24 bits, which leave as three bytes, highest first. Line feeds
            // do not touch pending, so a group may span lines.
            if (++pending == 4)
            {
                bytes[count++] = static_cast<uint8_t>(bits >> 16);
                bytes[count++] = static_cast<uint8_t>(bits >> 8);
                bytes[count++] = static_cast<uint8_t>(bits);
                bits = 0;
                pending = 0;
            }
        }
        else if (value == kSkipped)
            continue;
        else if (value == kDataEnd)
            break;
        else
        {
            // The interrupted group is dropped; what came before it is kept.
            damaged = true;
            // With pending at zero the code after the loop adds no bytes for the broken group:
            // "QUJDRE*" gives the three bytes of "QUJD" and nothing for "RE".
            pending = 0;
            break;
        }
    }
    // An incomplete last group is accepted with or without "=". Two characters hold 12 bits, of
    // which the lowest 4 are filler: "QQ" gives (16 << 6) | 16 = 1040, and 1040 >> 4 = 65. Three
    // characters hold 18 bits with 2 of filler, hence the shifts by 10 and 2.
    if (pending == 2)
        bytes[count++] = static_cast<uint8_t>(bits >> 4);
    else if (pending == 3)
    {
        bytes[count++] = static_cast<uint8_t>(bits >> 10);
        bytes[count++] = static_cast<uint8_t>(bits >> 2);
    }
    else if (pending == 1)
        damaged = true;
    if (invalid != nullptr && damaged)
        *invalid = true;
    if (count > 0)
        output.Write(bytes.get(), count);
    return count;
}

void AppendUnits(YString& text, const char16_t* units, int64_t count)
{
    text.Append(std::u16string_view(units, static_cast<size_t>(count)));
}

} // namespace

int64_t EncodeBase64(const void* bytes, int64_t byteCount, char16_t* output) noexcept
{
    const uint8_t* in = static_cast<const uint8_t*>(bytes);
    char16_t* out = output;
    int64_t index = 0;
    // Three bytes are regrouped into four 6-bit values: 77, 97, 110 become 19, 22, 5, 46, which is
    // "TWFu".
    for (; index + 3 <= byteCount; index += 3)
    {
        const uint8_t b0 = in[index];
        const uint8_t b1 = in[index + 1];
        const uint8_t b2 = in[index + 2];
        *out++ = static_cast<char16_t>(kBase64Alphabet[b0 >> 2]);
        *out++ = static_cast<char16_t>(kBase64Alphabet[((b0 & 3) << 4) | (b1 >> 4)]);
        *out++ = static_cast<char16_t>(kBase64Alphabet[((b1 & 15) << 2) | (b2 >> 6)]);
        *out++ = static_cast<char16_t>(kBase64Alphabet[b2 & 63]);
    }
    // One or two bytes may remain. Their missing low bits are written as zero and "=" fills the
    // group to four characters: the single byte 65 gives "QQ==". With no rest nothing is added, so
    // zero bytes give no characters.
    const int64_t rest = byteCount - index;
    if (rest == 1)
    {
        const uint8_t b0 = in[index];
        *out++ = static_cast<char16_t>(kBase64Alphabet[b0 >> 2]);
        *out++ = static_cast<char16_t>(kBase64Alphabet[(b0 & 3) << 4]);
        *out++ = u'=';
        *out++ = u'=';
    }
    else if (rest == 2)
    {
        const uint8_t b0 = in[index];
        const uint8_t b1 = in[index + 1];
        *out++ = static_cast<char16_t>(kBase64Alphabet[b0 >> 2]);
        *out++ = static_cast<char16_t>(kBase64Alphabet[((b0 & 3) << 4) | (b1 >> 4)]);
        *out++ = static_cast<char16_t>(kBase64Alphabet[(b1 & 15) << 2]);
        *out++ = u'=';
    }
    return out - output;
}

YString EncodeStreamBase64(YStream& stream, bool fromStart, bool prefix)
{
    if (fromStart)
        stream.Seek(0, YStream::kSeekFromStart);
    YString text;
    if (prefix)
        text.Append(u'$');
    uint8_t piece[kBase64PieceBytes];
    char16_t characters[GetBase64Length(kBase64PieceBytes)];
    int64_t filled = 0;
    for (;;)
    {
        // Only full pieces are encoded before the end, so a stream that delivers short pieces
        // cannot put padding into the middle of the text.
        const int64_t got = stream.Read(piece + filled, kBase64PieceBytes - filled);
        if (got <= 0)
            break;
        filled += got;
        if (filled == kBase64PieceBytes)
        {
            AppendUnits(text, characters, EncodeBase64(piece, filled, characters));
            filled = 0;
        }
    }
    // Up to 191 bytes can remain here, and they need at most 256 characters, so the same array is
    // large enough.
    if (filled > 0)
        AppendUnits(text, characters, EncodeBase64(piece, filled, characters));
    return text;
}

YString EncodeStreamHex(YStream& stream, bool fromStart)
{
    if (fromStart)
        stream.Seek(0, YStream::kSeekFromStart);
    YString text;
    uint8_t piece[kHexPieceBytes];
    char16_t characters[2 * kHexPieceBytes];
    for (;;)
    {
        // A short piece can be encoded at once, because each byte becomes two characters
        // independently of its neighbours.
        const int64_t got = stream.Read(piece, kHexPieceBytes);
        if (got <= 0)
            break;
        for (int64_t index = 0; index < got; ++index)
        {
            characters[2 * index] = static_cast<char16_t>(kHexDigits[piece[index] >> 4]);
            characters[2 * index + 1] = static_cast<char16_t>(kHexDigits[piece[index] & 15]);
        }
        AppendUnits(text, characters, 2 * got);
    }
    return text;
}

int64_t DecodeBinaryText(YStream& output, const YString& text, bool prefixCheck, bool* invalid)
{
    // The decoders only ever set the flag, so it is cleared here first; an empty text therefore
    // counts as undamaged.
    if (invalid != nullptr)
        *invalid = false;
    const YTextRef ref = text.GetRef();
    if (ref.length == 0)
        return 0;
    if (!prefixCheck)
        return DecodeBase64(output, ref, 0, invalid);
    // The first character can be read because empty text has already returned. Decoding starts at
    // 1 since "$" is outside the alphabet and would stop it at once. A lone "$" yields no bytes
    // and no damage.
    if (ref[0] == u'$')
        return DecodeBase64(output, ref, 1, invalid);
    return DecodeHexPairs(output, ref, invalid);
}

} // namespace corvale
