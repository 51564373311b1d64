#pragma once

#include "core/maps/YCharCodeMap.h"
#include "io/streams/YCharsetTables.h"
#include "io/streams/YCodec.h"

#include <cstdint>

namespace corvale
{

// One single-byte character set: its alias names, the characters of its bytes 0x80 to 0xFF and
// the reverse map from character to byte that encoding fills on first use. The 28 records live
// from load to unload; the reverse map is filled and emptied only under the lock of the
// character-set codecs, so any thread may encode.
class YCharset
{
public:
    explicit YCharset(const YCharsetTable& source) noexcept : names(source.names), table(source.characters) {}
    YCharset(const YCharset&) = delete;
    YCharset& operator=(const YCharset&) = delete;

    // Null-ended list of alias names; the first is the codec's name.
    const char* const* names;
    // The character of each byte 0x80 to 0xFF (index byte - 0x80); U+FFFD where undefined.
    const char16_t* table;
    // Character to byte for the tabled characters; U+FFFD, the mark of undefined bytes, has none.
    YCharCodeMap reverse;
    bool reverseFilled = false;
};

// The codec of one single-byte character set: bytes below 0x80 are ASCII, the others come from
// the set's table; characters the set lacks are left out when encoding. The 28 codecs are
// process-wide static data built when the library is loaded; any thread may use them.
class YCharsetCodec final : public YCodec
{
public:
    explicit YCharsetCodec(YCharset& boundCharset) noexcept : charset(&boundCharset) {}

    YString GetName() const override;
    YString Decode(const YBuffer& bytes) const override;
    YBuffer Encode(const YString& text, bool terminate) const override;
    bool ReadLine(YStreamReadBuffer& source, YString& line) const override;
    void WriteText(YStreamWriteBuffer& target, const YString& text) const override;

    const YCharset& GetCharset() const noexcept { return *charset; }

    // The codec of set 0 to kCharsetCount - 1, in registration order.
    static const YCharsetCodec& Get(int32_t index);
    // Frees every set's reverse map; the next encoding with a set fills its map again.
    static void ReleaseReverseMaps();

private:
    YCharset* charset;
};

} // namespace corvale
