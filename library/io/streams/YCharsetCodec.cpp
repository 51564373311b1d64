#include "io/streams/YCharsetCodec.h"

#include "core/YException.h"
#include "core/threads/YScopedLock.h"
#include "core/threads/YSharedExclusiveLock.h"
#include "io/streams/YStreamWriteBuffer.h"

#include <cstring>
#include <new>
#include <utility>

namespace corvale
{

namespace
{

// The 28 character-set records and their codecs, built once from the generated tables, and the
// lock under which the records' reverse maps are filled, read and freed. Destroying it at unload
// frees the reverse maps.
struct YCharsetData
{
    YCharset charsets[kCharsetCount];
    YCharsetCodec codecs[kCharsetCount];
    YSharedExclusiveLock reverseLock;

    YCharsetData() noexcept : YCharsetData(std::make_index_sequence<kCharsetCount>()) {}

private:
    template <size_t... Index>
    explicit YCharsetData(std::index_sequence<Index...>) noexcept
        : charsets{YCharset(kCharsetTables[Index])...}, codecs{YCharsetCodec(charsets[Index])...}
    {
    }
};

YCharsetData& GetCharsetData() noexcept
{
    static YCharsetData data;
    return data;
}

// Builds the records when the library is loaded rather than on the first use of a codec.
[[maybe_unused]] const YCharsetData& loadTimeCharsets = GetCharsetData();

// Enters every defined character of the set with its byte; the caller holds the lock exclusively.
void FillReverseMap(YCharset& charset)
{
    if (charset.reverseFilled)
        return;
    try
    {
        for (int32_t i = 0; i < 128; ++i)
        {
            const char16_t character = charset.table[i];
            // U+FFFD only marks the bytes the set leaves undefined; writing one of those bytes
            // would put an undefined byte into the output, so the character is left out instead.
            if (character != kCharsetUndefined && charset.reverse.Find(character) < 0)
                charset.reverse.Insert(static_cast<uint16_t>(character), static_cast<uint8_t>(0x80 + i));
        }
    }
    catch (...)
    {
        charset.reverse.Clear();
        throw;
    }
    charset.reverseFilled = true;
}

// A shared hold of the reverse maps' lock with the set's map filled, for one encoding.
class YReverseMapReader
{
public:
    explicit YReverseMapReader(YCharset& charset) : lock(GetCharsetData().reverseLock)
    {
        for (;;)
        {
            if (!lock.Lock(true, false, false))
                detail::ThrowCouldNotAcquireLock();
            if (charset.reverseFilled)
                return;
            lock.Unlock(false);
            YScopedLock filling(lock, true, true);
            FillReverseMap(charset);
        }
    }
    ~YReverseMapReader() { lock.Unlock(false); }
    YReverseMapReader(const YReverseMapReader&) = delete;
    YReverseMapReader& operator=(const YReverseMapReader&) = delete;

private:
    YSharedExclusiveLock& lock;
};

// The byte of a character in the set, or -1 when the set has none; the reverse map is filled.
int32_t EncodeCharacter(const YCharset& charset, char16_t character) noexcept
{
    if (character < kCharsetFirstTabledByte)
        return character;
    return charset.reverse.Find(character);
}

char16_t DecodeByte(const YCharset& charset, uint8_t byte) noexcept
{
    return byte < kCharsetFirstTabledByte ? static_cast<char16_t>(byte) : charset.table[byte - kCharsetFirstTabledByte];
}

} // namespace

const YCharsetCodec& YCharsetCodec::Get(int32_t index)
{
    if (index < 0 || index >= kCharsetCount)
        throw YException(YString::Literal("Index out of range."));
    return GetCharsetData().codecs[index];
}

void YCharsetCodec::ReleaseReverseMaps()
{
    YCharsetData& data = GetCharsetData();
    YScopedLock hold(data.reverseLock, true, true);
    for (YCharset& charset : data.charsets)
    {
        charset.reverse.Clear();
        charset.reverseFilled = false;
    }
}

YString YCharsetCodec::GetName() const
{
    return YString::Literal(charset->names[0]);
}

YString YCharsetCodec::Decode(const YBuffer& bytes) const
{
    YString text;
    if (bytes.data == nullptr || bytes.size <= 0)
        return text;
    const void* end = std::memchr(bytes.data, 0, static_cast<size_t>(bytes.size));
    const int64_t count = end != nullptr ? static_cast<const uint8_t*>(end) - bytes.data : bytes.size;
    if (count >= kWholeText)
        throw std::bad_alloc();
    const int32_t length = static_cast<int32_t>(count);
    text.Reserve(length);
    char16_t* units = text.GetWritableUnits();
    for (int32_t i = 0; i < length; ++i)
        units[i] = DecodeByte(*charset, bytes.data[i]);
    text.SetLength(length);
    return text;
}

YBuffer YCharsetCodec::Encode(const YString& text, bool terminate) const
{
    const int32_t length = text.GetLength();
    YBuffer buffer(static_cast<int64_t>(length) + (terminate ? 1 : 0));
    int64_t written = 0;
    {
        YReverseMapReader reader(*charset);
        for (int32_t i = 0; i < length; ++i)
        {
            const int32_t byte = EncodeCharacter(*charset, text.GetAt(i));
            if (byte >= 0)
                buffer.data[written++] = static_cast<uint8_t>(byte);
        }
    }
    if (terminate)
        buffer.data[written++] = 0;
    buffer.Resize(written);
    return buffer;
}

bool YCharsetCodec::ReadLine(YStreamReadBuffer& source, YString& line) const
{
    YLineGatherer gatherer(line);
    uint8_t byte = 0;
    while (source.NextByte(byte))
    {
        if (gatherer.Put(DecodeByte(*charset, byte)))
            return true;
    }
    return gatherer.Finish();
}

void YCharsetCodec::WriteText(YStreamWriteBuffer& target, const YString& text) const
{
    YReverseMapReader reader(*charset);
    for (int32_t i = 0; i < text.GetLength(); ++i)
    {
        const int32_t byte = EncodeCharacter(*charset, text.GetAt(i));
        if (byte >= 0)
            PutByte(target, static_cast<uint8_t>(byte));
    }
}

} // namespace corvale
