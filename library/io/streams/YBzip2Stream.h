#pragma once

#include "io/streams/YStream.h"

#include <cstdint>
#include <memory>

namespace corvale
{

// A stream that compresses what is written to it into another stream with bzip2, or
// decompresses what it reads from another stream. Used for resources of large resource library
// files. Bound to one direction by Init; never owns the wrapped stream, which must outlive the
// binding. A stream belongs to one thread at a time.
class YBzip2Stream : public YStream
{
public:
    static constexpr int32_t kInputBufferBytes = 4096;
    static constexpr int32_t kOutputBufferBytes = 16384;

    YBzip2Stream() noexcept;
    // Releases the library state without raising, even for an unfinished compressor (its pending
    // compressed bytes are dropped).
    ~YBzip2Stream() override;

    // Binds the stream to wrapped for compressing (compress set) or decompressing. Terminates
    // any earlier binding first, so re-binding an unfinished compressor raises "BZIP2 stream has
    // not been terminated.". A null wrapped stream leaves it unbound. Raises "Could not
    // initialize deflating." or "Could not initialize inflating." (code 257) when bzip2 cannot
    // start.
    void Init(YStream* wrapped, bool compress, int32_t quality);
    // The quality of the largest block size, used for every stored resource.
    static constexpr int32_t kBestQuality = 100;
    // Compresses count bytes into the wrapped stream; "Data could not be compressed." (code 256)
    // when bzip2 refuses.
    void Write(const void* bytes, int64_t count) override;
    // Decompresses up to count bytes into buffer; fewer only at the end of the compressed data.
    // Raises "Source compressed stream has invalid content." with code 0 when the wrapped stream
    // ends early and code 256 when bzip2 rejects the data.
    int64_t Read(void* buffer, int64_t count) override;
    // Releases the library state and unbinds. Raises "BZIP2 stream has not been terminated."
    // (code 256) and stays bound when a compressor was not finished.
    virtual void Terminate();
    // Writes the rest of the compressed data and releases the compressor; "Data could not be
    // compressed." (code 0) when bzip2 refuses. Does nothing when no compressor is running.
    virtual void Finish();

    YStream* GetSubStream() override { return wrapped; }
    // Uncompressed bytes written or read since Init.
    int64_t GetPosition() override { return total; }
    void Flush() override;
    bool IsEnd() override { return ended; }

    // bzip2 block size in hundreds of kilobytes for a quality of 1 to 100: (quality - 1) / 10,
    // clamped to 1 .. 9.
    static int32_t BlockSizeFromQuality(int32_t quality) noexcept;

private:
    struct Record;

    void ReleaseRecord() noexcept;
    void WriteCompressed(int64_t byteCount);

    bool compressing = false;
    YStream* wrapped = nullptr;
    std::unique_ptr<Record> state;
    uint8_t inputBuffer[kInputBufferBytes];
    uint8_t outputBuffer[kOutputBufferBytes];
    int64_t total = 0;
    bool ended = false;
};

} // namespace corvale
