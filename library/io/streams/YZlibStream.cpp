#include "io/streams/YZlibStream.h"

#include "core/numbers/XorScrambleBytes.h"
#include "core/YException.h"

#include <zlib.h>

#include <algorithm>

namespace corvale
{

namespace
{

// zlib counts in 32-bit units; larger requests go through in slices of this size.
constexpr int64_t kSliceBytes = int64_t{1} << 30;

[[noreturn]] void RaiseInvalidContent(int32_t code)
{
    throw YException(YString::Literal("Source compressed stream has invalid content."), code);
}

} // namespace

struct YZlibStream::Record
{
    z_stream stream{};
};

YZlibStream::YZlibStream() noexcept : scramblerState(kXorScrambleStartState) {}

YZlibStream::~YZlibStream()
{
    YStream* owned = ownsWrapped ? wrapped : nullptr;
    ReleaseRecord();
    wrapped = nullptr;
    delete owned;
}

int32_t YZlibStream::LevelFromQuality(int32_t quality) noexcept
{
    return std::clamp((quality - 1) / 10, 0, 9);
}

void YZlibStream::ReleaseRecord() noexcept
{
    if (!state)
        return;
    if (deflating)
        deflateEnd(&state->stream);
    else
        inflateEnd(&state->stream);
    state.reset();
}

void YZlibStream::Init(YStream* newWrapped, bool deflate, int32_t quality)
{
    Terminate();
    deflating = deflate;
    wrapped = newWrapped;
    total = 0;
    ended = false;
    scramblerState = kXorScrambleStartState;
    if (wrapped == nullptr)
        return;

    auto record = std::make_unique<Record>();
    if (deflating)
    {
        if (deflateInit(&record->stream, LevelFromQuality(quality)) != Z_OK)
        {
            wrapped = nullptr;
            throw YException(YString::Literal("Could not initialize deflating."), kErrorOpen);
        }
    }
    else if (inflateInit(&record->stream) != Z_OK)
    {
        wrapped = nullptr;
        throw YException(YString::Literal("Could not initialize inflating."), kErrorOpen);
    }
    state = std::move(record);
}

void YZlibStream::WriteCompressed(int64_t byteCount)
{
    if (byteCount <= 0)
        return;
    if (scramble)
        XorScrambleBytes(outputBuffer, static_cast<int32_t>(byteCount), &scramblerState);
    wrapped->Write(outputBuffer, byteCount);
}

void YZlibStream::Write(const void* bytes, int64_t count)
{
    if (count < 0)
        throw YException(YString::Literal("Trying to write a block of negative size."));
    if (count == 0)
        return;
    if (!state || !deflating)
        YStream::Write(bytes, count);

    z_stream& stream = state->stream;
    const Bytef* next = static_cast<const Bytef*>(bytes);
    for (int64_t left = count; left > 0;)
    {
        const int64_t slice = std::min(left, kSliceBytes);
        stream.next_in = const_cast<Bytef*>(next);
        stream.avail_in = static_cast<uInt>(slice);
        do
        {
            stream.next_out = outputBuffer;
            stream.avail_out = kBufferBytes;
            // Z_BUF_ERROR only says that nothing was left to do; it is not a failure here.
            const int result = deflate(&stream, Z_NO_FLUSH);
            if (result != Z_OK && result != Z_BUF_ERROR)
                throw YException(YString::Literal("Data could not be compressed."), kErrorStream);
            WriteCompressed(kBufferBytes - stream.avail_out);
        } while (stream.avail_out == 0);
        next += slice;
        left -= slice;
    }
    total += count;
}

void YZlibStream::Finish()
{
    if (!state || !deflating)
        return;
    z_stream& stream = state->stream;
    stream.next_in = nullptr;
    stream.avail_in = 0;
    for (;;)
    {
        stream.next_out = outputBuffer;
        stream.avail_out = kBufferBytes;
        const int result = deflate(&stream, Z_FINISH);
        const int64_t produced = kBufferBytes - stream.avail_out;
        // Until the end, every call with a fresh buffer makes progress; anything else would
        // loop for ever.
        if (result != Z_STREAM_END && (produced == 0 || (result != Z_OK && result != Z_BUF_ERROR)))
            throw YException(YString::Literal("Data could not be compressed."), kErrorStream);
        WriteCompressed(produced);
        if (result == Z_STREAM_END)
            break;
    }
    ReleaseRecord();
}

int64_t YZlibStream::GetUnusedInput() const noexcept
{
    return state && !deflating ? int64_t(state->stream.avail_in) : 0;
}

int64_t YZlibStream::Read(void* buffer, int64_t count)
{
    if (count < 0)
        throw YException(YString::Literal("Trying to read a block of negative size."));
    if (count == 0 || ended)
        return 0;
    if (!state || deflating)
        return YStream::Read(buffer, count);

    z_stream& stream = state->stream;
    Bytef* out = static_cast<Bytef*>(buffer);
    int64_t produced = 0;
    while (produced < count)
    {
        const int64_t room = std::min(count - produced, kSliceBytes);
        stream.next_out = out + produced;
        stream.avail_out = static_cast<uInt>(room);

        bool sourceEnded = false;
        if (stream.avail_in == 0)
        {
            const int64_t got = wrapped->Read(inputBuffer, kBufferBytes);
            if (got > 0)
            {
                if (scramble)
                    XorScrambleBytes(inputBuffer, static_cast<int32_t>(got), &scramblerState);
                stream.next_in = inputBuffer;
                stream.avail_in = static_cast<uInt>(got);
            }
            else
            {
                // zlib may still hold decoded bytes; one more call without input lets it hand
                // them out before the missing input counts as an early end.
                sourceEnded = true;
            }
        }

        const uInt inputBefore = stream.avail_in;
        const int result = inflate(&stream, Z_SYNC_FLUSH);
        produced += room - stream.avail_out;
        if (result == Z_STREAM_END)
        {
            total += produced;
            ended = true;
            return produced;
        }
        if (result != Z_OK && result != Z_BUF_ERROR)
            RaiseInvalidContent(kErrorStream);
        if (stream.avail_out == 0)
            continue;
        if (sourceEnded)
            RaiseInvalidContent(kErrorGeneral);
        // With input pending and room left zlib always moves; a call that neither took input
        // nor gave output would repeat for ever.
        if (stream.avail_in == inputBefore && stream.avail_out == room)
            RaiseInvalidContent(kErrorStream);
    }
    total += produced;
    return produced;
}

void YZlibStream::Terminate()
{
    if (wrapped == nullptr && !state)
        return;
    if (deflating && state)
        throw YException(YString::Literal("ZLIB stream has not been terminated."), kErrorStream);
    ReleaseRecord();
    wrapped = nullptr;
}

void YZlibStream::Flush()
{
    if (wrapped != nullptr)
        wrapped->Flush();
}

} // namespace corvale
