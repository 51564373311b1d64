#pragma once

#include "core/strings/YString.h"
#include "io/streams/YStream.h"

#include <cstdint>

namespace corvale
{

// Binary data as text: the framework's Base64 (alphabet A-Z, a-z, 0-9, "+", "-"; "=" pads the
// last group), written after a "$" where a text must say that it is Base64, and upper-case
// hexadecimal pairs. Used for buffer values in documents, the "$" form of whole documents and
// digests shown as text. Pure functions over the caller's streams; callable from any thread.

// Characters that EncodeBase64 writes for byteCount bytes: 4 for every 3 bytes, rounded up.
constexpr int64_t GetBase64Length(int64_t byteCount) noexcept
{
    return (byteCount + 2) / 3 * 4;
}

// Writes the Base64 text of the bytes into output (room for GetBase64Length(byteCount)
// characters) and returns the number of characters written. No terminator is written.
int64_t EncodeBase64(const void* bytes, int64_t byteCount, char16_t* output) noexcept;

// The Base64 text of everything the stream delivers (from its start when fromStart is set),
// after a "$" when prefix is set. Bytes are gathered into full groups of three, so padding
// appears only at the very end even when the stream delivers short pieces.
YString EncodeStreamBase64(YStream& stream, bool fromStart, bool prefix);

// Upper-case hexadecimal pairs of everything the stream delivers (from its start when fromStart
// is set), without prefix.
YString EncodeStreamHex(YStream& stream, bool fromStart);

// Writes the bytes that a binary text stands for into output and returns their count.
// With prefixCheck, a text starting with "$" is Base64 after the "$" and any other text is
// hexadecimal pairs; without it the whole text is Base64.
// Hexadecimal pairs: a last single character is ignored; a character that is not a hexadecimal
// digit raises "Invalid character to be converted to a number." (code 0) after the bytes of the
// earlier pairs were written.
// Base64: line feeds are skipped and "=" ends the data. Any other character outside the
// alphabet (a carriage return, a blank, "/", a unit of 128 or above) ends decoding quietly and
// drops the group it interrupts; so does the end of a text whose last group holds a single
// character. The bytes before are written all the same.
// When invalid is given it tells whether the text was damaged: it is set when decoding stopped
// at a character outside the alphabet, when a Base64 text ends in a single character, and when
// hexadecimal text has an odd length. Readers that must not accept damaged data check it.
int64_t DecodeBinaryText(YStream& output, const YString& text, bool prefixCheck, bool* invalid = nullptr);

} // namespace corvale
