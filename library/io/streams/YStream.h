#pragma once

#include "core/strings/YString.h"

#include <cstdint>

namespace corvale
{

// The abstract byte stream that every read and write of the framework passes through: files,
// memory blocks, compressed data, digests, documents, images and audio files. Each kind overrides
// the operations it can perform; the others raise YException "Service "..." is not implemented."
// (code 1). Line reading, text writing, forward seeking and zero runs are built here on top of
// Read and Write. A stream belongs to one thread at a time.
class YStream
{
public:
    // Seek origins.
    enum : int32_t
    {
        kSeekFromStart = 0,
        kSeekFromCurrent = 1,
        kSeekFromEnd = 2,
    };
    // Results of ReadLine.
    enum : int32_t
    {
        kLineEnded = 0, // a line feed or zero byte ended the line, or the stream ended after a byte
        kLineBufferFull = 1, // capacity - 1 bytes were stored; the rest of the line comes next
        kLineStreamEnded = 2, // the stream ended before any byte of this call was stored
    };

    YStream() = default;
    YStream(const YStream&) = delete;
    YStream& operator=(const YStream&) = delete;

    // The fifteen operations of every stream, in this order.
    virtual ~YStream();
    // The stream this one wraps.
    virtual YStream* GetSubStream();
    virtual void Write(const void* bytes, int64_t count);
    // Writes count zero bytes through Write, in pieces of at most 1,024; nothing for count <= 0.
    virtual void WriteZeros(int64_t count);
    // Copies at most count bytes into buffer; returns the count read (0 at the end).
    virtual int64_t Read(void* buffer, int64_t count);
    // Reads one line into an 8-bit buffer of capacity bytes (the terminating zero included). A
    // carriage return is dropped; the line feed is consumed and not stored. Returns kLineEnded,
    // kLineBufferFull or kLineStreamEnded. The base reads byte by byte through Read and stops at
    // a zero byte as at a line feed.
    virtual int32_t ReadLine(char* buffer, int64_t capacity);
    // A literal view is written as its own 8-bit bytes; any other string as UTF-8 without a
    // terminating zero, in one Write.
    virtual void WriteText(const YString& text);
    // WriteText, then the bytes 13 and 10.
    virtual void WriteLine(const YString& text);
    // Moves the position and returns it. The base turns the request into a forward distance and
    // skips it by reading; it refuses to go backwards, and returns 0 because it does not track
    // the position (ask GetPosition).
    virtual int64_t Seek(int64_t offset, int32_t origin);
    virtual int64_t GetPosition();
    virtual void Flush();
    virtual bool IsEnd();
    virtual void Truncate();
    virtual int64_t GetSize();
    virtual bool IsOpen();

protected:
    // The seek rule of the streams over a block of known size: origin 0 takes the offset, 1 adds
    // the position, 2 adds the size; the result is clamped to 0 .. size. Any other origin raises
    // "Invalid seek origin." (code 2).
    static int64_t ResolveClampedSeek(int64_t offset, int32_t origin, int64_t position, int64_t size);
    // Raises "Service "{name}" is not implemented." (code 1).
    [[noreturn]] static void RaiseNotImplemented(const char* service);
};

// The common base of the kinds over files: the file's name, used in their messages.
class YNamedStream : public YStream
{
public:
    const YString& GetName() const noexcept { return name; }

protected:
    YString name;
};

// Copies at most maximum bytes from source to target in pieces of 64 KiB and returns the count
// copied; stops after the first piece shorter than 64 KiB.
int64_t CopyStream(YStream& source, YStream& target, int64_t maximum);
// Reads one text line of any length, each byte widened to the unit of the same value. False when
// the stream had ended before the line.
bool ReadTextLine(YStream& stream, YString& line);
// ReadTextLine, or YException "Could not load a line from stream." (code 256) at the end.
YString ReadLineFromStream(YStream& stream);
// The rest of the stream (all of it when fromStart is set) as text: each byte widened, a zero
// byte read as a line feed, then control characters other than tab and line feed removed.
YString ReadStreamText(YStream& stream, bool fromStart);
// Raises YException "Could not read the required data from stream." (code 256).
[[noreturn]] void RaiseStreamReadError();
// Reads exactly count bytes or raises RaiseStreamReadError's exception.
void ReadExactly(YStream& stream, void* buffer, int64_t count);
// The bytes between the position and the end, or -1 when the stream cannot tell its size or
// position. Readers use it to refuse a header that claims more data than there is.
int64_t GetAvailableBytes(YStream& stream);

} // namespace corvale
