#pragma once

#include "io/streams/YStream.h"

#include <cstdint>
#include <memory>

namespace corvale
{

// A stream that deflates what is written to it into another stream, or inflates what it reads
// from another stream, in the zlib format (header and checksum). Documents, compressed variant
// buffers, resources and image data pass through it. Bound to one direction by Init; the wrapped
// stream must outlive the binding. A stream belongs to one thread at a time.
class YZlibStream : public YStream
{
public:
    // Size of the inline buffers that hold compressed bytes on their way to or from the wrapped
    // stream.
    static constexpr int32_t kBufferBytes = 4096;
    // The quality of the highest compression level: every document, variant buffer and resource
    // the framework stores is deflated with it. Inflating ignores the quality.
    static constexpr int32_t kBestQuality = 100;

    YZlibStream() noexcept;
    // Releases the library state without raising, even for an unfinished compressor (its pending
    // compressed bytes are dropped), then deletes the wrapped stream when owned.
    ~YZlibStream() override;

    // Binds the stream to wrapped for compressing (deflate set) or decompressing. Terminates any
    // earlier binding first, so re-binding an unfinished compressor raises "ZLIB stream has not
    // been terminated.". A null wrapped stream leaves it unbound. Raises "Could not initialize
    // deflating." or "Could not initialize inflating." (code 257) when zlib cannot start.
    void Init(YStream* wrapped, bool deflate, int32_t quality);
    // Compresses count bytes into the wrapped stream.
    void Write(const void* bytes, int64_t count) override;
    // Writes the rest of the compressed data and releases the compressor. Does nothing when no
    // compressor is running.
    virtual void Finish();
    // Decompresses up to count bytes into buffer; fewer only at the end of the compressed data.
    // Raises "Source compressed stream has invalid content." with code 0 when the wrapped stream
    // ends early and code 256 when zlib rejects the data.
    int64_t Read(void* buffer, int64_t count) override;
    // Releases the library state and unbinds. Raises "ZLIB stream has not been terminated."
    // (code 256) and stays bound when a compressor was not finished.
    void Terminate();

    YStream* GetSubStream() override { return wrapped; }
    // Uncompressed bytes written or read since Init.
    int64_t GetPosition() override { return total; }
    void Flush() override;
    bool IsEnd() override { return ended; }
    // Reading: the compressed bytes taken from the wrapped stream that zlib has not consumed (after
    // the end of the compressed data, the bytes that follow it).
    int64_t GetUnusedInput() const noexcept;

    // With ownership set, the destructor deletes the stream still bound at that time.
    void SetOwnsWrapped(bool owns) noexcept { ownsWrapped = owns; }
    // Passes every compressed byte through XorScrambleBytes, in both directions.
    void SetScramble(bool on) noexcept { scramble = on; }

    // zlib level for a quality of 1 to 100: (quality - 1) / 10, clamped to 0 .. 9.
    static int32_t LevelFromQuality(int32_t quality) noexcept;

private:
    struct Record;

    void ReleaseRecord() noexcept;
    // Scrambles when asked and writes the compressed bytes to the wrapped stream.
    void WriteCompressed(int64_t byteCount);

    bool deflating = false;
    YStream* wrapped = nullptr;
    std::unique_ptr<Record> state;
    int64_t total = 0;
    bool ended = false;
    uint8_t scramblerState;
    uint8_t inputBuffer[kBufferBytes];
    uint8_t outputBuffer[kBufferBytes];
    bool ownsWrapped = false;
    bool scramble = false;
};

} // namespace corvale
