#include "io/streams/YBzip2Stream.h"

#include "core/YException.h"

#include <bzlib.h>

#include <algorithm>

namespace corvale
{

namespace
{

// bzip2 counts in 32-bit units; larger requests go through in slices of this size.
constexpr int64_t kSliceBytes = int64_t{1} << 30;
constexpr int kVerbosity = 0;
constexpr int kWorkFactor = 30;
constexpr int kSmallMemoryOff = 0;

[[noreturn]] void RaiseInvalidContent(int32_t code)
{
    throw YException(YString::Literal("Source compressed stream has invalid content."), code);
}

[[noreturn]] void RaiseNotCompressed(int32_t code)
{
    throw YException(YString::Literal("Data could not be compressed."), code);
}

} // namespace

struct YBzip2Stream::Record
{
    bz_stream stream{};
};

YBzip2Stream::YBzip2Stream() noexcept = default;

YBzip2Stream::~YBzip2Stream()
{
    ReleaseRecord();
}

int32_t YBzip2Stream::BlockSizeFromQuality(int32_t quality) noexcept
{
    return std::clamp((quality - 1) / 10, 1, 9);
}

void YBzip2Stream::ReleaseRecord() noexcept
{
    if (!state)
        return;
    if (compressing)
        BZ2_bzCompressEnd(&state->stream);
    else
        BZ2_bzDecompressEnd(&state->stream);
    state.reset();
}

void YBzip2Stream::Init(YStream* newWrapped, bool compress, int32_t quality)
{
    Terminate();
    compressing = compress;
    wrapped = newWrapped;
    total = 0;
    ended = false;
    if (wrapped == nullptr)
        return;

    auto record = std::make_unique<Record>();
    if (compressing)
    {
        if (BZ2_bzCompressInit(&record->stream, BlockSizeFromQuality(quality), kVerbosity, kWorkFactor) != BZ_OK)
        {
            wrapped = nullptr;
            throw YException(YString::Literal("Could not initialize deflating."), kErrorOpen);
        }
    }
    else if (BZ2_bzDecompressInit(&record->stream, kVerbosity, kSmallMemoryOff) != BZ_OK)
    {
        wrapped = nullptr;
        throw YException(YString::Literal("Could not initialize inflating."), kErrorOpen);
    }
    state = std::move(record);
}

void YBzip2Stream::WriteCompressed(int64_t byteCount)
{
    if (byteCount > 0)
        wrapped->Write(outputBuffer, byteCount);
}

void YBzip2Stream::Write(const void* bytes, int64_t count)
{
    if (count < 0)
        throw YException(YString::Literal("Trying to write a block of negative size."));
    if (count == 0)
        return;
    if (!state || !compressing)
        YStream::Write(bytes, count);

    bz_stream& stream = state->stream;
    const char* next = static_cast<const char*>(bytes);
    for (int64_t left = count; left > 0;)
    {
        const int64_t slice = std::min(left, kSliceBytes);
        stream.next_in = const_cast<char*>(next);
        stream.avail_in = static_cast<unsigned int>(slice);
        do
        {
            stream.next_out = reinterpret_cast<char*>(outputBuffer);
            stream.avail_out = kOutputBufferBytes;
            if (BZ2_bzCompress(&stream, BZ_RUN) < 0)
                RaiseNotCompressed(kErrorStream);
            WriteCompressed(kOutputBufferBytes - stream.avail_out);
        } while (stream.avail_in > 0);
        next += slice;
        left -= slice;
    }
    total += count;
}

void YBzip2Stream::Finish()
{
    if (!state || !compressing)
        return;
    bz_stream& stream = state->stream;
    stream.next_in = nullptr;
    stream.avail_in = 0;
    for (;;)
    {
        stream.next_out = reinterpret_cast<char*>(outputBuffer);
        stream.avail_out = kOutputBufferBytes;
        const int result = BZ2_bzCompress(&stream, BZ_FINISH);
        const int64_t produced = kOutputBufferBytes - stream.avail_out;
        // Until the end, every call with a fresh buffer makes progress; anything else would
        // loop for ever.
        if (result < 0 || (result != BZ_STREAM_END && produced == 0))
            RaiseNotCompressed(kErrorGeneral);
        WriteCompressed(produced);
        if (result == BZ_STREAM_END)
            break;
    }
    ReleaseRecord();
}

int64_t YBzip2Stream::Read(void* buffer, int64_t count)
{
    if (count < 0)
        throw YException(YString::Literal("Trying to read a block of negative size."));
    if (count == 0 || ended)
        return 0;
    if (!state || compressing)
        return YStream::Read(buffer, count);

    bz_stream& stream = state->stream;
    char* out = static_cast<char*>(buffer);
    int64_t produced = 0;
    while (produced < count)
    {
        const int64_t room = std::min(count - produced, kSliceBytes);
        stream.next_out = out + produced;
        stream.avail_out = static_cast<unsigned int>(room);

        bool sourceEnded = false;
        if (stream.avail_in == 0)
        {
            const int64_t got = wrapped->Read(inputBuffer, kInputBufferBytes);
            if (got > 0)
            {
                stream.next_in = reinterpret_cast<char*>(inputBuffer);
                stream.avail_in = static_cast<unsigned int>(got);
            }
            else
            {
                // bzip2 may still hold decoded bytes; one more call without input lets it hand
                // them out before the missing input counts as an early end.
                sourceEnded = true;
            }
        }

        const unsigned int inputBefore = stream.avail_in;
        const int result = BZ2_bzDecompress(&stream);
        produced += room - stream.avail_out;
        if (result == BZ_STREAM_END)
        {
            total += produced;
            ended = true;
            return produced;
        }
        if (result < 0)
            RaiseInvalidContent(kErrorStream);
        if (stream.avail_out == 0)
            continue;
        if (sourceEnded)
            RaiseInvalidContent(kErrorGeneral);
        // A call that neither took input nor gave output would repeat for ever.
        if (stream.avail_in == inputBefore && stream.avail_out == room)
            RaiseInvalidContent(kErrorStream);
    }
    total += produced;
    return produced;
}

void YBzip2Stream::Terminate()
{
    if (wrapped == nullptr && !state)
        return;
    if (compressing && state)
        throw YException(YString::Literal("BZIP2 stream has not been terminated."), kErrorStream);
    ReleaseRecord();
    wrapped = nullptr;
}

void YBzip2Stream::Flush()
{
    if (wrapped != nullptr)
        wrapped->Flush();
}

} // namespace corvale
