// The byte forms of strings: 8-bit, UTF-16 and UTF-8 buffers, and UTF-8 back into strings.

#include "core/strings/YBuffer.h"

#include <cstring>
#include <new>

namespace corvale
{

namespace
{

constexpr char16_t kReplacementCharacter = 0xFFFD;
constexpr char16_t kInterruptedSequence = 0x0001;
constexpr uint32_t kByteOrderMark = 0xFEFF;
// Code points that stand for one raw byte each in the encoded text (their low 8 bits).
constexpr uint32_t kRawByteFirst = 0x10FE01;
constexpr uint32_t kRawByteLast = 0x10FEFF;

bool IsHighSurrogate(uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

int32_t EncodeCodePoint(uint32_t codePoint, uint8_t* out) noexcept
{
    if (codePoint >= kRawByteFirst && codePoint <= kRawByteLast)
    {
        out[0] = static_cast<uint8_t>(codePoint & 0xFF);
        return 1;
    }
    if (codePoint < 0x80)
    {
        out[0] = static_cast<uint8_t>(codePoint);
        return 1;
    }
    if (codePoint < 0x800)
    {
        out[0] = static_cast<uint8_t>(0xC0 | (codePoint >> 6));
        out[1] = static_cast<uint8_t>(0x80 | (codePoint & 0x3F));
        return 2;
    }
    if (codePoint < 0x10000)
    {
        out[0] = static_cast<uint8_t>(0xE0 | (codePoint >> 12));
        out[1] = static_cast<uint8_t>(0x80 | ((codePoint >> 6) & 0x3F));
        out[2] = static_cast<uint8_t>(0x80 | (codePoint & 0x3F));
        return 3;
    }
    out[0] = static_cast<uint8_t>(0xF0 | (codePoint >> 18));
    out[1] = static_cast<uint8_t>(0x80 | ((codePoint >> 12) & 0x3F));
    out[2] = static_cast<uint8_t>(0x80 | ((codePoint >> 6) & 0x3F));
    out[3] = static_cast<uint8_t>(0x80 | (codePoint & 0x3F));
    return 4;
}

// The 8-bit form of a stored (inline or heap) string's units.
void NarrowUnits(const YString& text, uint8_t* out)
{
    for (int32_t i = 0; i < text.GetLength(); ++i)
        out[i] = ToAnsiByte(text.GetAt(i));
}

} // namespace

// --- UTF-8 decoding and encoding, one step at a time --------------------------------------------

int32_t YUTF8Decoder::Put(uint8_t byte, char16_t* out) noexcept
{
    if (expected == 0)
    {
        if (byte == 0)
            return kEndOfText;
        if (byte < 0x80)
        {
            out[0] = byte;
            return 1;
        }
        if (byte >= 0xC0 && byte <= 0xDF)
        {
            codePoint = byte & 0x1Fu;
            length = 2;
        }
        else if (byte >= 0xE0 && byte <= 0xEF)
        {
            codePoint = byte & 0x0Fu;
            length = 3;
        }
        else if (byte >= 0xF0 && byte <= 0xF7)
        {
            codePoint = byte & 0x07u;
            length = 4;
        }
        else
            return 0; // a stray continuation byte or an invalid lead byte is skipped
        expected = length - 1;
        return 0;
    }
    if ((byte & 0xC0) != 0x80)
    {
        // The byte that interrupted the sequence is consumed with it.
        expected = 0;
        out[0] = kInterruptedSequence;
        return 1;
    }
    codePoint = (codePoint << 6) | (byte & 0x3Fu);
    if (--expected > 0)
        return 0;

    // Overlong forms, encoded surrogates and values beyond Unicode would smuggle characters past
    // checks on the decoded text or produce broken surrogate pairs; each becomes one U+FFFD.
    static constexpr uint32_t kSmallestOfLength[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (codePoint < kSmallestOfLength[length] || IsHighSurrogate(codePoint) || IsLowSurrogate(codePoint) ||
        codePoint > 0x10FFFF)
    {
        out[0] = kReplacementCharacter;
        return 1;
    }
    if (codePoint == kByteOrderMark)
        return 0;
    if (codePoint >= 0x10000)
    {
        out[0] = static_cast<char16_t>(0xD800 + ((codePoint - 0x10000) >> 10));
        out[1] = static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF));
        return 2;
    }
    out[0] = static_cast<char16_t>(codePoint);
    return 1;
}

int32_t YUTF8Encoder::Put(char16_t unit, uint8_t* out) noexcept
{
    if (pendingHigh != 0)
    {
        const char16_t high = pendingHigh;
        pendingHigh = 0;
        if (IsLowSurrogate(unit))
            return EncodeCodePoint(0x10000 + ((static_cast<uint32_t>(high) - 0xD800) << 10) + (unit - 0xDC00u), out);
        // The unpaired high surrogate is left out; the unit after it is encoded on its own.
    }
    if (IsHighSurrogate(unit))
    {
        pendingHigh = unit;
        return 0;
    }
    if (IsLowSurrogate(unit))
        return 0;
    return EncodeCodePoint(unit, out);
}

// --- Whole texts ---------------------------------------------------------------------------------

YBuffer EncodeUTF8(const YString& text, bool terminate)
{
    const int32_t length = text.GetLength();
    YBuffer buffer(static_cast<int64_t>(length) * 3 + 1);
    YUTF8Encoder encoder;
    int64_t written = 0;
    for (int32_t i = 0; i < length; ++i)
        written += encoder.Put(text.GetAt(i), buffer.data + written);
    if (terminate)
        buffer.data[written++] = 0;
    buffer.Resize(written);
    return buffer;
}

YString DecodeUTF8(const void* bytes, int64_t byteCount)
{
    YString text;
    if (bytes == nullptr || byteCount <= 0)
        return text;
    // Every byte gives at most one unit (a pair takes four bytes).
    if (byteCount >= kWholeText)
        throw std::bad_alloc();
    text.Reserve(static_cast<int32_t>(byteCount) + 1);
    char16_t* units = text.GetWritableUnits();
    const auto* in = static_cast<const uint8_t*>(bytes);
    YUTF8Decoder decoder;
    int32_t count = 0;
    for (int64_t i = 0; i < byteCount; ++i)
    {
        const int32_t produced = decoder.Put(in[i], units + count);
        if (produced == YUTF8Decoder::kEndOfText)
            break;
        count += produced;
    }
    text.SetLength(count);
    return text;
}

YString DecodeUTF8(const YBuffer& bytes)
{
    return DecodeUTF8(bytes.data, bytes.size);
}

YBuffer CopyToAnsi(const YString& text, bool terminate)
{
    const int32_t length = text.GetLength();
    YBuffer buffer(static_cast<int64_t>(length) + (terminate ? 1 : 0));
    if (const char* literal = text.GetLiteral())
    {
        if (length > 0)
            std::memcpy(buffer.data, literal, static_cast<size_t>(length));
    }
    else
        NarrowUnits(text, buffer.data);
    if (terminate)
        buffer.data[length] = 0;
    return buffer;
}

YBuffer ToAnsiBuffer(const YString& text, bool terminate)
{
    // A literal's own bytes are already the 8-bit form and end in a zero.
    if (const char* literal = text.GetLiteral())
        return YBuffer::Borrow(literal, static_cast<int64_t>(text.GetLength()) + (terminate ? 1 : 0));
    return CopyToAnsi(text, terminate);
}

YBuffer ToWideBuffer(const YString& text, bool terminate)
{
    const int64_t units = static_cast<int64_t>(text.GetLength()) + (terminate ? 1 : 0);
    // Stored units are zero-terminated, so they can be lent with or without the terminator.
    if (const char16_t* stored = text.GetUnits())
        return YBuffer::Borrow(stored, units * 2);
    YBuffer buffer(units * 2);
    auto* out = reinterpret_cast<char16_t*>(buffer.data);
    for (int32_t i = 0; i < text.GetLength(); ++i)
        out[i] = text.GetAt(i);
    if (terminate)
        out[text.GetLength()] = 0;
    return buffer;
}

} // namespace corvale
