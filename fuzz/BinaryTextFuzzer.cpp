// Property: any bytes written as "$" Base64 or as hexadecimal pairs decode back to the same bytes
// with the text called undamaged, and any text decodes to at most one byte per character, failing
// only with YException for a bad hexadecimal digit.

#include "core/YException.h"
#include "io/streams/YBase64.h"
#include "io/streams/YMemoryStream.h"

#include "FuzzSupport.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace corvale;

namespace
{

void ExpectDecodesTo(const YString& text, const uint8_t* data, size_t size)
{
    YMemoryStream decoded;
    bool invalid = true;
    const int64_t count = DecodeBinaryText(decoded, text, true, &invalid);
    if (invalid || count != static_cast<int64_t>(size) || decoded.GetSize() != count ||
        (size > 0 && std::memcmp(decoded.GetData(), data, size) != 0))
        std::abort();
}

void Seeds(fuzz::SeedWriter& seeds)
{
    const uint8_t bytes[] = {0x00, 0xFB, 0xFF, 0x10, 0x7E};
    YMemoryStream source;
    source.AttachBuffer(static_cast<const void*>(bytes), sizeof bytes);
    seeds.Add(CopyToAnsi(EncodeStreamBase64(source, true, true), false));
    seeds.Add(CopyToAnsi(EncodeStreamHex(source, true), false));
    seeds.Add("$QUJD\nREVG==");
}

} // namespace

CORVALE_FUZZ_SEEDS(Seeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YMemoryStream source;
    source.AttachBuffer(static_cast<const void*>(data), static_cast<int64_t>(size));
    ExpectDecodesTo(EncodeStreamBase64(source, true, true), data, size);
    ExpectDecodesTo(EncodeStreamHex(source, true), data, size);

    const bool wide = size > 0 && (data[0] & 1) != 0;
    const YString text = fuzz::MakeText(data, size, wide);
    for (const bool prefixCheck : {true, false})
    {
        YMemoryStream decoded;
        try
        {
            const int64_t count = DecodeBinaryText(decoded, text, prefixCheck);
            if (count < 0 || count > text.GetLength() || decoded.GetSize() != count)
                std::abort();
        }
        catch (const YException& error)
        {
            if (!(error.GetMessage() == "Invalid character to be converted to a number."))
                std::abort();
        }
    }
    return 0;
}
