#pragma once

#include "core/strings/YBuffer.h"
#include "core/strings/YString.h"

#include <cstdint>

namespace corvale
{

class YCodec;
class YStream;
class YStreamWriteBuffer;

// The line source of the text readers: a block of bytes read ahead from a stream and the codec
// that turns them into lines. The XML reader sets one up per document and asks its codec for one
// line after the other; an "encoding" declaration swaps the codec between lines. Belongs to the
// reader's thread.
class YStreamReadBuffer
{
public:
    static constexpr int64_t kDefaultCapacity = 1024;
    // The codecs need room for one whole 16-bit unit.
    static constexpr int64_t kMinimumCapacity = 2;

    // An empty owned block of the given capacity (at least kMinimumCapacity) over the stream.
    YStreamReadBuffer(YStream* source, const YCodec* lineCodec, int64_t blockCapacity = kDefaultCapacity);
    YStreamReadBuffer(const YStreamReadBuffer&) = delete;
    YStreamReadBuffer& operator=(const YStreamReadBuffer&) = delete;
    ~YStreamReadBuffer();

    // Reads the next line with the current codec (plain 8-bit text when none is set); false once
    // the stream is exhausted and nothing was left for a line.
    bool ReadLine(YString& line);

    // The next byte, refilling the block when it is used up; false when the stream has no more.
    bool NextByte(uint8_t& byte)
    {
        if (position >= filled && !Refill())
            return false;
        byte = buffer[position++];
        return true;
    }
    // Moves the bytes not yet read to the start of the block and fills the rest of it with one read
    // from the stream. False when the stream delivered nothing.
    bool Refill();
    int64_t GetAvailable() const noexcept { return filled - position; }

    YStream* stream = nullptr;
    uint8_t* buffer = nullptr;
    int64_t capacity = 0;
    int64_t filled = 0; // bytes in the block
    int64_t position = 0; // offset of the next byte to read
    const YCodec* codec = nullptr;
};

// A text codec: converts between the framework string and one byte encoding, whole texts at once
// or line by line through the readers' and writers' buffers. The built-in codecs are plain 8-bit
// ("ascii"), UTF-8 and little-endian UTF-16; 28 single-byte character sets come from tables.
// Codecs hold no per-document state, so any thread may use any codec at once with its own buffers.
class YCodec
{
public:
    virtual ~YCodec() = default;

    virtual YString GetName() const = 0;
    // The text of the bytes; the bytes are never read past their size.
    virtual YString Decode(const YBuffer& bytes) const = 0;
    // A new owned block with the encoded text; with terminate a zero character follows (counted in
    // the size).
    virtual YBuffer Encode(const YString& text, bool terminate) const = 0;
    // Called once before the first line is read from the stream, and before the first text is
    // written to it.
    virtual void ReadHeader(YStream& stream) const;
    virtual void WriteHeader(YStream& stream) const;
    // Reads the next line from the source: a character 0 or a line feed ends it, carriage returns
    // are dropped, and the end of the stream ends the last line. Returns true when a line was read
    // (even an empty one ended by a line feed), false when the stream had nothing left for it.
    virtual bool ReadLine(YStreamReadBuffer& source, YString& line) const = 0;
    // Encodes the text into the write buffer, passing the buffer to its stream when it fills.
    // Exceptions of the stream's write pass to the caller.
    virtual void WriteText(YStreamWriteBuffer& target, const YString& text) const = 0;
    // The text followed by a line feed (never a carriage return).
    virtual void WriteLine(YStreamWriteBuffer& target, const YString& text) const;

    // The codec for an encoding name: "" gives the plain 8-bit codec, "utf8" and "utf-8" the UTF-8
    // codec, "utf16" and "utf-16" the UTF-16 codec, any alias of a character set that set's codec
    // (all matched ignoring case and accents). Raises "No codec found for encoding {0}." for any
    // other name, "ascii" included. Any thread.
    static const YCodec& Find(const YString& name);
    // Empties the index of character-set names; the next lookup of such a name fills it again.
    // Called when the shared resources are released.
    static void EmptyNameIndex();
    // Empties the name index and frees the reverse tables of the character-set codecs; the next
    // use fills them again. Called by the framework's shut-down.
    static void EmptyCaches();

protected:
    YCodec() = default;
    YCodec(const YCodec&) = default;
    YCodec& operator=(const YCodec&) = default;

    // Puts one byte into the write buffer, passing the buffer on first when only one byte of room
    // is left.
    static void PutByte(YStreamWriteBuffer& target, uint8_t byte);
};

// Collects decoded characters into a line under the line rules shared by every codec: 0 and line
// feed end the line, carriage returns are dropped, characters are appended 64 at a time.
class YLineGatherer
{
public:
    // Empties the line.
    explicit YLineGatherer(YString& output) : line(output) { line.Clear(); }
    YLineGatherer(const YLineGatherer&) = delete;
    YLineGatherer& operator=(const YLineGatherer&) = delete;

    // Takes one decoded character; true when it ended the line (the line is then complete).
    bool Put(char16_t character)
    {
        if (character == 0 || character == 10)
        {
            Flush();
            return true;
        }
        if (character == 13)
            return false;
        block[count++] = character;
        if (count == kBlockSize)
            Flush();
        return false;
    }
    // The stream ran out: appends what is pending; true when the line holds any character.
    bool Finish()
    {
        Flush();
        return !line.IsEmpty();
    }

private:
    static constexpr int32_t kBlockSize = 64;

    void Flush()
    {
        if (count > 0)
            line.Append(std::u16string_view(block, static_cast<size_t>(count)));
        count = 0;
    }

    YString& line;
    char16_t block[kBlockSize];
    int32_t count = 0;
};

// Plain 8-bit text: each byte is the character of the same value. Encoding folds characters above
// U+00FF by the accent table; text writing keeps their low 8 bits. Shared by all threads.
class YAsciiCodec final : public YCodec
{
public:
    constexpr YAsciiCodec() = default;
    YString GetName() const override;
    YString Decode(const YBuffer& bytes) const override;
    YBuffer Encode(const YString& text, bool terminate) const override;
    bool ReadLine(YStreamReadBuffer& source, YString& line) const override;
    void WriteText(YStreamWriteBuffer& target, const YString& text) const override;
};

// UTF-8, written without byte-order mark; a U+FEFF read is dropped wherever it stands. Malformed
// input never raises: stray bytes are skipped, interrupted sequences give U+0001, overlong forms and encoded
// surrogates give U+FFFD. Shared by all threads.
class YUTF8Codec final : public YCodec
{
public:
    constexpr YUTF8Codec() = default;
    YString GetName() const override;
    YString Decode(const YBuffer& bytes) const override;
    YBuffer Encode(const YString& text, bool terminate) const override;
    bool ReadLine(YStreamReadBuffer& source, YString& line) const override;
    void WriteText(YStreamWriteBuffer& target, const YString& text) const override;
};

// Little-endian UTF-16 whose streams start with the byte-order mark 0xFF 0xFE; units are passed
// through as they stand. Shared by all threads.
class YUTF16Codec final : public YCodec
{
public:
    constexpr YUTF16Codec() = default;
    YString GetName() const override;
    YString Decode(const YBuffer& bytes) const override;
    YBuffer Encode(const YString& text, bool terminate) const override;
    // Reads the two bytes 0xFF 0xFE; raises "Invalid UTF8 header." for others and "Could not read
    // the required data from stream." when the stream has fewer than two.
    void ReadHeader(YStream& stream) const override;
    void WriteHeader(YStream& stream) const override;
    bool ReadLine(YStreamReadBuffer& source, YString& line) const override;
    void WriteText(YStreamWriteBuffer& target, const YString& text) const override;
};

} // namespace corvale
