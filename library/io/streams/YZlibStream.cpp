/*
 * Couples zlib to another stream: written bytes are deflated through outputBuffer, read bytes are
 * inflated through inputBuffer. Init picks the direction and creates the zlib record; Write and
 * Read then work only in their own direction and otherwise turn to the base class. A compressor
 * must go through Finish before Terminate or a new Init, since the last compressed bytes leave
 * only then. The optional scrambling sits between zlib and the wrapped stream and carries its
 * state from one piece to the next.
 */
#include "io/streams/YZlibStream.h"

#include "core/numbers/XorScrambleBytes.h"
#include "core/YException.h"
#include "io/streams/YCompressedStreamSteps.h"

#include <zlib.h>

#include <algorithm>

namespace corvale
{

namespace
{

// zlib as the compressed-stream steps see it. Z_BUF_ERROR only says that a step had nothing to
// do; it is not a failure here.
struct ZlibLibrary
{
    using Stream = z_stream;
    static int Compress(z_stream& stream) { return deflate(&stream, Z_NO_FLUSH); }
    // Steps follow while a step fills the whole buffer: zlib may hold more output.
    static bool CompressMore(const z_stream& stream) { return stream.avail_out == 0; }
    static int Finish(z_stream& stream) { return deflate(&stream, Z_FINISH); }
    static int Decompress(z_stream& stream) { return inflate(&stream, Z_SYNC_FLUSH); }
    // Z_STREAM_END is neither of these two values and so counts as failed; the end has to be
    // recognised by kStreamEnd before this is asked.
    static bool Failed(int result) { return result != Z_OK && result != Z_BUF_ERROR; }
    static constexpr int kStreamEnd = Z_STREAM_END;
    static constexpr int32_t kFinishFailureCode = kErrorStream;
};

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
    // Quality 100 gives 99 / 10 = 9, 11 gives 1 and 10 gives 0; the clamp holds qualities outside
    // 1 to 100 to zlib's levels.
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
    // Runs before any member changes, so an unfinished compressor raises here with its binding
    // intact.
    Terminate();
    deflating = deflate;
    wrapped = newWrapped;
    total = 0;
    ended = false;
    // Each binding starts the scrambling from the same state, which lets a reader undo what a
    // writer did.
    scramblerState = kXorScrambleStartState;
    if (wrapped == nullptr)
        return;

    // Kept local until zlib has started: on a failure state stays null, and ReleaseRecord does not
    // end a stream that was never set up.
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
    // Only the pointer moves. zlib's internal state points back at the z_stream, so the record
    // itself must keep its address.
    state = std::move(record);
}

void YZlibStream::WriteCompressed(int64_t byteCount)
{
    if (byteCount <= 0)
        return;
    // Works in place and advances scramblerState, so the pieces must pass through here once each
    // and in stream order.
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

    compressed_stream::CompressBytes<ZlibLibrary>(state->stream, bytes, count, outputBuffer, kBufferBytes,
                                                  [this](int64_t byteCount) { WriteCompressed(byteCount); });
    total += count;
}

void YZlibStream::Finish()
{
    if (!state || !deflating)
        return;
    compressed_stream::FinishCompressing<ZlibLibrary>(state->stream, outputBuffer, kBufferBytes,
                                                      [this](int64_t byteCount) { WriteCompressed(byteCount); });
    // With state gone, Terminate accepts the stream although deflating is still set, and a second
    // Finish does nothing.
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

    const int64_t produced = compressed_stream::DecompressBytes<ZlibLibrary>(
        state->stream, *wrapped, inputBuffer, kBufferBytes, buffer, count, ended, [this](uint8_t* bytes, int64_t got) {
            if (scramble)
                XorScrambleBytes(bytes, static_cast<int32_t>(got), &scramblerState);
        });
    total += produced;
    return produced;
}

void YZlibStream::Terminate()
{
    if (wrapped == nullptr && !state)
        return;
    // Checked before anything is released, so the caller can still call Finish and then Terminate
    // again.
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
