#include "io/streams/YCodec.h"

#include "core/YException.h"
#include "core/strings/YFormatter.h"
#include "core/maps/YNameMap.h"
#include "core/threads/YScopedLock.h"
#include "core/threads/YSharedExclusiveLock.h"
#include "io/streams/YCharsetCodec.h"
#include "io/streams/YStream.h"
#include "io/streams/YStreamWriteBuffer.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace corvale
{

namespace
{

constinit const YAsciiCodec asciiCodec;
constinit const YUTF8Codec utf8Codec;
constinit const YUTF16Codec utf16Codec;

// The index of character-set names that YCodec::Find fills on the first lookup of a name that is
// not built in. Lookups hold it shared; filling and emptying hold it exclusively, so a lookup on
// one thread never meets a half-filled or half-emptied index.
struct YCodecNameIndex
{
    YSharedExclusiveLock lock;
    YNameMap<const YCodec*, YKeepMapValues> names;
    bool filled = false;

    // Fills the index unless it is filled; the caller holds the lock exclusively.
    void Fill()
    {
        if (filled)
            return;
        try
        {
            for (int32_t set = 0; set < kCharsetCount; ++set)
            {
                const YCharsetCodec& codec = YCharsetCodec::Get(set);
                for (const char* const* name = codec.GetCharset().names; *name != nullptr; ++name)
                {
                    if (names.Find(*name) == nullptr)
                        names.Insert(YString::Literal(*name), &codec);
                }
            }
        }
        catch (...)
        {
            // A partly filled index would be filled again on top of itself.
            names.Clear();
            throw;
        }
        filled = true;
    }

    const YCodec* Find(const YString& name)
    {
        {
            YScopedLock hold(lock, true, false);
            if (filled)
                return names.Find(name.GetRef());
        }
        YScopedLock hold(lock, true, true);
        Fill();
        return names.Find(name.GetRef());
    }

    void Empty()
    {
        YScopedLock hold(lock, true, true);
        names.Clear();
        filled = false;
    }
};

YCodecNameIndex& GetNameIndex()
{
    static YCodecNameIndex index;
    return index;
}

bool NameIs(const YString& name, const char* builtIn) noexcept
{
    return CompareNoCase(name.GetRef(), YTextRef::FromBytes(builtIn)) == 0;
}

// Number of 16-bit characters a decoded text may have: a string holds fewer than 2^31 units.
int32_t CheckedLength(int64_t characters)
{
    if (characters >= kWholeText)
        throw std::bad_alloc();
    return static_cast<int32_t>(characters);
}

// Puts one little-endian 16-bit unit into the write buffer, passing the buffer on first when fewer
// than three bytes of room are left.
void PutUnit(YStreamWriteBuffer& target, char16_t unit)
{
    const uint8_t bytes[2] = {static_cast<uint8_t>(unit & 0xFF), static_cast<uint8_t>(unit >> 8)};
    if (target.count >= target.capacity - 2)
        target.WriteHeld();
    if (target.buffer == nullptr || target.capacity < 2)
    {
        // No block to collect in: the unit goes straight to the stream.
        target.Append(bytes, 2);
        return;
    }
    target.buffer[target.count++] = bytes[0];
    target.buffer[target.count++] = bytes[1];
}

} // namespace

// --- Line source ---------------------------------------------------------------------------------

YStreamReadBuffer::YStreamReadBuffer(YStream* source, const YCodec* lineCodec, int64_t blockCapacity)
    : stream(source), codec(lineCodec)
{
    if (blockCapacity < kMinimumCapacity)
        blockCapacity = kMinimumCapacity;
    if (static_cast<uint64_t>(blockCapacity) > SIZE_MAX)
        throw std::bad_alloc();
    buffer = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(blockCapacity)));
    if (buffer == nullptr)
        throw std::bad_alloc();
    capacity = blockCapacity;
}

YStreamReadBuffer::~YStreamReadBuffer()
{
    std::free(buffer);
}

bool YStreamReadBuffer::ReadLine(YString& line)
{
    if (codec == nullptr)
        codec = &YCodec::Find(YString());
    return codec->ReadLine(*this, line);
}

bool YStreamReadBuffer::Refill()
{
    int64_t kept = filled - position;
    if (kept < 0 || position < 0 || filled > capacity)
        kept = 0; // fields set inconsistently from outside: start afresh rather than read wild
    else if (kept > 0 && position > 0)
        std::memmove(buffer, buffer + position, static_cast<size_t>(kept));
    position = 0;
    filled = kept;
    if (stream == nullptr || kept >= capacity)
        return false;
    const int64_t read = stream->Read(buffer + kept, capacity - kept);
    if (read <= 0)
        return false;
    filled = kept + (read < capacity - kept ? read : capacity - kept);
    return true;
}

// --- The codec interface -------------------------------------------------------------------------

void YCodec::ReadHeader(YStream&) const
{
}

void YCodec::WriteHeader(YStream&) const
{
}

void YCodec::WriteLine(YStreamWriteBuffer& target, const YString& text) const
{
    WriteText(target, text);
    WriteText(target, YString::Literal("\n"));
}

void YCodec::PutByte(YStreamWriteBuffer& target, uint8_t byte)
{
    if (target.count >= target.capacity - 1)
        target.WriteHeld();
    if (target.buffer == nullptr || target.capacity < 1)
    {
        // No block to collect in: the byte goes straight to the stream.
        target.Append(&byte, 1);
        return;
    }
    target.buffer[target.count++] = byte;
}

const YCodec& YCodec::Find(const YString& name)
{
    if (name.IsEmpty())
        return asciiCodec;
    if (NameIs(name, "utf8") || NameIs(name, "utf-8"))
        return utf8Codec;
    if (NameIs(name, "utf16") || NameIs(name, "utf-16"))
        return utf16Codec;
    if (const YCodec* codec = GetNameIndex().Find(name))
        return *codec;
    throw YException(YString(), YFormatter("No codec found for encoding {0}.").AddString(name), kErrorGeneral);
}

void YCodec::EmptyNameIndex()
{
    GetNameIndex().Empty();
}

void YCodec::EmptyCaches()
{
    EmptyNameIndex();
    YCharsetCodec::ReleaseReverseMaps();
}

// --- Plain 8-bit text ----------------------------------------------------------------------------

YString YAsciiCodec::GetName() const
{
    return YString::Literal("ascii");
}

YString YAsciiCodec::Decode(const YBuffer& bytes) const
{
    YString text;
    if (bytes.data == nullptr || bytes.size <= 0)
        return text;
    const void* end = std::memchr(bytes.data, 0, static_cast<size_t>(bytes.size));
    const int64_t count = end != nullptr ? static_cast<const uint8_t*>(end) - bytes.data : bytes.size;
    text.AssignAnsi(reinterpret_cast<const char*>(bytes.data), CheckedLength(count));
    return text;
}

YBuffer YAsciiCodec::Encode(const YString& text, bool terminate) const
{
    return CopyToAnsi(text, terminate);
}

bool YAsciiCodec::ReadLine(YStreamReadBuffer& source, YString& line) const
{
    YLineGatherer gatherer(line);
    uint8_t byte = 0;
    while (source.NextByte(byte))
    {
        if (gatherer.Put(byte))
            return true;
    }
    return gatherer.Finish();
}

void YAsciiCodec::WriteText(YStreamWriteBuffer& target, const YString& text) const
{
    for (int32_t i = 0; i < text.GetLength(); ++i)
        PutByte(target, static_cast<uint8_t>(text.GetAt(i) & 0xFF));
}

// --- UTF-8 ---------------------------------------------------------------------------------------

YString YUTF8Codec::GetName() const
{
    return YString::Literal("utf8");
}

YString YUTF8Codec::Decode(const YBuffer& bytes) const
{
    return DecodeUTF8(bytes);
}

YBuffer YUTF8Codec::Encode(const YString& text, bool terminate) const
{
    return EncodeUTF8(text, terminate);
}

bool YUTF8Codec::ReadLine(YStreamReadBuffer& source, YString& line) const
{
    YLineGatherer gatherer(line);
    YUTF8Decoder decoder;
    uint8_t byte = 0;
    char16_t units[2];
    while (source.NextByte(byte))
    {
        const int32_t produced = decoder.Put(byte, units);
        if (produced == YUTF8Decoder::kEndOfText)
            return gatherer.Put(0);
        for (int32_t i = 0; i < produced; ++i)
        {
            if (gatherer.Put(units[i]))
                return true;
        }
    }
    // A sequence cut off by the end of the stream gives nothing.
    return gatherer.Finish();
}

void YUTF8Codec::WriteText(YStreamWriteBuffer& target, const YString& text) const
{
    YUTF8Encoder encoder;
    uint8_t bytes[YUTF8Encoder::kMaxBytesPerUnit];
    for (int32_t i = 0; i < text.GetLength(); ++i)
    {
        const int32_t count = encoder.Put(text.GetAt(i), bytes);
        for (int32_t b = 0; b < count; ++b)
            PutByte(target, bytes[b]);
    }
}

// --- UTF-16 --------------------------------------------------------------------------------------

YString YUTF16Codec::GetName() const
{
    return YString::Literal("utf16");
}

YString YUTF16Codec::Decode(const YBuffer& bytes) const
{
    YString text;
    if (bytes.data == nullptr || bytes.size < 2)
        return text;
    const int64_t available = bytes.size / 2;
    int64_t count = 0;
    while (count < available && (bytes.data[count * 2] != 0 || bytes.data[count * 2 + 1] != 0))
        ++count;
    const int32_t length = CheckedLength(count);
    if (length == 0)
        return text;
    text.Reserve(length);
    // The bytes may start at any address, so they are copied rather than read as units.
    std::memcpy(text.GetWritableUnits(), bytes.data, static_cast<size_t>(length) * 2);
    text.SetLength(length);
    return text;
}

YBuffer YUTF16Codec::Encode(const YString& text, bool terminate) const
{
    YBuffer units = ToWideBuffer(text, terminate);
    // A stored string only lends its units; the encoded text must be a block of its own.
    if (units.IsBorrowed())
        return YBuffer(units);
    return units;
}

void YUTF16Codec::ReadHeader(YStream& stream) const
{
    uint8_t mark[2] = {0, 0};
    ReadExactly(stream, mark, 2);
    if (mark[0] != 0xFF || mark[1] != 0xFE)
        throw YException(YString::Literal("Invalid UTF8 header."), kErrorGeneral);
}

void YUTF16Codec::WriteHeader(YStream& stream) const
{
    const uint8_t mark[2] = {0xFF, 0xFE};
    stream.Write(mark, 2);
}

bool YUTF16Codec::ReadLine(YStreamReadBuffer& source, YString& line) const
{
    YLineGatherer gatherer(line);
    for (;;)
    {
        // A unit split between two reads is kept whole: the refill keeps its first byte.
        if (source.GetAvailable() < 2)
        {
            if (!source.Refill())
                return gatherer.Finish(); // an odd last byte is no character
            continue;
        }
        const uint8_t* bytes = source.buffer + source.position;
        source.position += 2;
        if (gatherer.Put(static_cast<char16_t>(bytes[0] | (bytes[1] << 8))))
            return true;
    }
}

void YUTF16Codec::WriteText(YStreamWriteBuffer& target, const YString& text) const
{
    for (int32_t i = 0; i < text.GetLength(); ++i)
        PutUnit(target, text.GetAt(i));
}

} // namespace corvale
