#pragma once

#include "core/strings/YString.h"

#include <cstdint>

namespace corvale
{

// A block of bytes with its size and a flag saying whether the record owns them. Carries the byte
// forms of strings, encoded texts, binary variant values and stream payloads. Owned bytes come
// from malloc and are freed (or reallocated) by the record; borrowed bytes belong to somebody
// else and are never touched. A record belongs to one thread at a time.
class YBuffer
{
public:
    YBuffer() noexcept = default;
    // A new owned block of the given size, its bytes uninitialised.
    explicit YBuffer(int64_t byteCount);
    // A new owned block with the other record's bytes copied (also when the other borrows).
    YBuffer(const YBuffer& other);
    // Takes the other record's block and flag; the other is left empty.
    YBuffer(YBuffer&& other) noexcept;
    YBuffer& operator=(const YBuffer& other);
    YBuffer& operator=(YBuffer&& other) noexcept;
    ~YBuffer();

    // A record that takes over a block allocated with malloc (or nullptr with size 0).
    static YBuffer Adopt(void* block, int64_t byteCount) noexcept;
    // A record that borrows the caller's bytes.
    static YBuffer Borrow(const void* bytes, int64_t byteCount) noexcept;

    // Frees the bytes unless borrowed; then no data, size 0, not borrowed.
    void Clear() noexcept;
    // Frees owned bytes, then refers to the caller's bytes (borrowed).
    void Attach(const void* bytes, int64_t byteCount) noexcept;
    // Changes the size, keeping the leading bytes. Borrowed bytes are first copied into an owned
    // block, because the record must never reallocate memory it does not own. A size of 0 frees
    // the block. A negative size raises YException (code 2).
    void Resize(int64_t byteCount);
    // Hands the block to the caller (who frees it with free unless the record borrowed it) and
    // leaves the record empty.
    uint8_t* Release() noexcept;

    // Length of the zero-terminated 8-bit string at offset. Raises "Invalid buffer GetStringLength
    // call." for an offset outside 0 .. size - 1 and "Not a terminated string for GetStringLength."
    // when no zero byte follows before the end.
    int64_t GetStringLength(int64_t offset) const;
    // Raises "Data range not available." unless offset .. offset + length lies inside the block
    // (a negative offset or length never does).
    void CheckRange(int64_t offset, int64_t length) const;

    uint8_t* GetData() const noexcept { return data; }
    int64_t GetSize() const noexcept { return size; }
    bool IsBorrowed() const noexcept { return borrowed; }
    bool IsEmpty() const noexcept { return size <= 0; }

    uint8_t* data = nullptr;
    int64_t size = 0;
    bool borrowed = false;
};

// --- Byte forms of strings -----------------------------------------------------------------------
// Pure functions, callable from any thread.

// 8-bit text: a literal view borrows its own bytes; any other string gives an owned block where a
// unit below 256 is the byte of the same value and a higher unit is folded by RemoveAccent and
// gives the low 8 bits of the result. With terminate a zero byte follows (counted in the size).
YBuffer ToAnsiBuffer(const YString& text, bool terminate);
// The same conversion, always into an owned block (also for a literal view), for bytes that must
// outlive the string.
YBuffer CopyToAnsi(const YString& text, bool terminate);
// UTF-16 text: an inline or heap string lends its own units (valid only while the string exists
// unchanged); a literal view gives an owned block of widened units. With terminate a zero unit
// follows (counted in the size).
YBuffer ToWideBuffer(const YString& text, bool terminate);

// UTF-8 text of the string, without byte-order mark; with terminate a zero byte follows (counted
// in the size). Surrogate pairs give 4-byte sequences; unpaired surrogates are left out; the code
// points U+10FE01 to U+10FEFF each give the single raw byte of their low 8 bits.
YBuffer EncodeUTF8(const YString& text, bool terminate);
// The string of UTF-8 bytes, up to the first zero byte outside a sequence. Never throws on bad
// input: stray bytes are skipped, a sequence interrupted by another byte gives U+0001 (that byte
// is consumed), overlong forms, encoded surrogates and values above U+10FFFF give U+FFFD, a
// sequence cut off by the end of the input gives nothing, and U+FEFF is dropped.
YString DecodeUTF8(const YBuffer& bytes);
YString DecodeUTF8(const void* bytes, int64_t byteCount);

// The UTF-8 decoding rules one byte at a time, for readers that decode as they go (the UTF-8
// codec's line reading). Start with a fresh decoder for each text.
struct YUTF8Decoder
{
    // Feeds one byte. Returns the number of units written to out (0, 1 or 2; out must have room
    // for 2), or kEndOfText for a zero byte that ends the text.
    static constexpr int32_t kEndOfText = -1;
    int32_t Put(uint8_t byte, char16_t* out) noexcept;
    // True while a sequence is unfinished; the input ending now makes it give nothing.
    bool IsInSequence() const noexcept { return expected > 0; }

    int32_t expected = 0; // continuation bytes still to come
    int32_t length = 0; // bytes of the current sequence, lead byte included
    uint32_t codePoint = 0;
};

// The UTF-8 encoding rules one unit at a time, for writers that encode as they go (the UTF-8
// codec's text writing). Start with a fresh encoder for each text.
struct YUTF8Encoder
{
    // Worst case of one Put: a dropped high surrogate and a 3-byte character never exceed this.
    static constexpr int32_t kMaxBytesPerUnit = 4;
    // Feeds one unit; writes 0 to 4 bytes to out and returns their count.
    int32_t Put(char16_t unit, uint8_t* out) noexcept;

    char16_t pendingHigh = 0; // a high surrogate waiting for its low half, else 0
};

} // namespace corvale
