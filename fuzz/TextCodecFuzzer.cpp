// Property: for every text codec (plain 8-bit, UTF-8, UTF-16 and the 28 character sets), reading
// bytes line by line through any block size and any read size gives the lines of decoding the
// whole bytes at once: split at line feeds, carriage returns dropped, up to the first zero.

#include "core/strings/YBuffer.h"
#include "io/streams/YCharsetCodec.h"
#include "io/streams/YCharsetTables.h"
#include "io/streams/YCodec.h"

#include "FuzzSupport.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace corvale;

namespace
{

constexpr int32_t kBuiltInCodecs = 3;

const YCodec& CodecNumber(int32_t number)
{
    switch (number)
    {
    case 0:
        return YCodec::Find(YString());
    case 1:
        return YCodec::Find(YString::Literal("utf-8"));
    case 2:
        return YCodec::Find(YString::Literal("utf-16"));
    default:
        return YCharsetCodec::Get(number - kBuiltInCodecs);
    }
}

// The number of lines in a decoded text: one per line feed, and the piece after the last line
// feed when it holds anything but carriage returns.
size_t CountLines(const YString& text)
{
    size_t lines = 0;
    bool pending = false;
    for (int32_t i = 0; i < text.GetLength(); ++i)
    {
        const char16_t unit = text.GetAt(i);
        if (unit == u'\n')
        {
            ++lines;
            pending = false;
        }
        else if (unit != u'\r')
            pending = true;
    }
    return lines + (pending ? 1 : 0);
}

// Whether line is the text's line from position on (up to the next line feed, carriage returns
// dropped); moves position past it. Compared in place, so that no line of the decoded text is
// copied.
bool MatchesNextLine(const YString& text, int32_t& position, const YString& line)
{
    int32_t matched = 0;
    for (; position < text.GetLength(); ++position)
    {
        const char16_t unit = text.GetAt(position);
        if (unit == u'\n')
        {
            ++position;
            break;
        }
        if (unit == u'\r')
            continue;
        if (matched >= line.GetLength() || line.GetAt(matched) != unit)
            return false;
        ++matched;
    }
    return matched == line.GetLength();
}

// Whether the bytes hold a zero character, where decoding stops but line reading goes on.
bool HasZero(const uint8_t* bytes, size_t size, bool wide)
{
    for (size_t i = 0; i + (wide ? 1 : 0) < size; i += wide ? 2 : 1)
    {
        if (bytes[i] == 0 && (!wide || bytes[i + 1] == 0))
            return true;
    }
    return false;
}

void Seeds(fuzz::SeedWriter& seeds)
{
    const YString text(u"Hall \u00e9t\u00e9\r\nPlate \u20ac 2\n\n\u0416\u05d0 end");
    for (int32_t number = 0; number < kBuiltInCodecs + kCharsetCount; number += 4)
    {
        const YBuffer encoded = CodecNumber(number).Encode(text, false);
        std::vector<uint8_t> input = {static_cast<uint8_t>(number), 7, 3};
        input.insert(input.end(), encoded.GetData(), encoded.GetData() + encoded.GetSize());
        seeds.Add(input.data(), input.size());
    }
}

} // namespace

CORVALE_FUZZ_SEEDS(Seeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const int32_t number = data[0] % (kBuiltInCodecs + kCharsetCount);
    const int64_t blockCapacity = 2 + data[1] % 64;
    const int64_t bytesPerRead = 1 + data[2] % 9;
    const uint8_t* bytes = data + 3;
    const size_t count = size - 3;
    const YCodec& codec = CodecNumber(number);

    const YString text = codec.Decode(YBuffer::Borrow(bytes, static_cast<int64_t>(count)));
    const size_t expected = CountLines(text);

    fuzz::TrickleStream stream(bytesPerRead);
    stream.AttachBuffer(static_cast<const void*>(bytes), static_cast<int64_t>(count));
    YStreamReadBuffer source(&stream, &codec, blockCapacity);
    // Each line is compared as it comes: the lines are neither kept nor copied.
    size_t lines = 0;
    int32_t position = 0;
    YString line;
    while (source.ReadLine(line))
    {
        if (lines < expected && !MatchesNextLine(text, position, line))
            std::abort();
        ++lines;
    }

    // Line reading goes on past a zero character, so with one only the first lines must agree.
    if (lines < expected || (!HasZero(bytes, count, number == 2) && lines != expected))
        std::abort();
    return 0;
}
