/*
 * Puts bzip2 behind the stream interface, in one direction per binding. Init starts the library
 * and keeps its state in a heap record; Write and Read pass that record and the member buffers to
 * the shared compressed-stream steps. A compressor must go through Finish before Terminate or
 * another Init, while a decompressor may be terminated at any point. The record exists only while
 * bzip2 is running, so most methods test it first.
 */
#include "io/streams/YBzip2Stream.h"

#include "core/YException.h"
#include "io/streams/YCompressedStreamSteps.h"

#include <bzlib.h>

#include <algorithm>

namespace corvale
{

namespace
{

constexpr int kVerbosity = 0;
constexpr int kWorkFactor = 30;
constexpr int kSmallMemoryOff = 0;

// bzip2 as the compressed-stream steps see it.
struct Bzip2Library
{
    using Stream = bz_stream;
    static int Compress(bz_stream& stream) { return BZ2_bzCompress(&stream, BZ_RUN); }
    // Steps follow while input is left; what bzip2 still holds comes out with later steps or at
    // the finish.
    static bool CompressMore(const bz_stream& stream) { return stream.avail_in > 0; }
    static int Finish(bz_stream& stream) { return BZ2_bzCompress(&stream, BZ_FINISH); }
    static int Decompress(bz_stream& stream) { return BZ2_bzDecompress(&stream); }
    // bzip2 reports errors as negative values and several kinds of success as positive ones, so a
    // comparison with BZ_OK would take normal progress for failure.
    static bool Failed(int result) { return result < 0; }
    static constexpr int kStreamEnd = BZ_STREAM_END;
    static constexpr int32_t kFinishFailureCode = kErrorGeneral;
};

} // namespace

struct YBzip2Stream::Record
{
    // Zeroing leaves the allocator pointers null, which makes bzip2 use malloc and free. This must
    // be in place before either init call.
    bz_stream stream{};
};

YBzip2Stream::YBzip2Stream() noexcept = default;

YBzip2Stream::~YBzip2Stream()
{
    // Terminate can throw for an unfinished compressor, so the destructor releases the record
    // directly.
    ReleaseRecord();
}

int32_t YBzip2Stream::BlockSizeFromQuality(int32_t quality) noexcept
{
    // Quality 100 gives 99 / 10 = 9 and quality 50 gives 4; quality 5 gives 0, which is raised to
    // 1.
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
    // This has to run before compressing changes, because ReleaseRecord chooses the matching bzip2
    // end call by that field. If it throws, the old binding is untouched.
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
    // The record is stored only after bzip2 has started, so a failed start frees it without an end
    // call. Moving the pointer leaves the bz_stream at its address, which bzip2 remembers.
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

    compressed_stream::CompressBytes<Bzip2Library>(state->stream, bytes, count, outputBuffer, kOutputBufferBytes,
                                                   [this](int64_t byteCount) { WriteCompressed(byteCount); });
    // Not reached when compressing throws, so the position then stays at its earlier value.
    total += count;
}

void YBzip2Stream::Finish()
{
    if (!state || !compressing)
        return;
    compressed_stream::FinishCompressing<Bzip2Library>(state->stream, outputBuffer, kOutputBufferBytes,
                                                       [this](int64_t byteCount) { WriteCompressed(byteCount); });
    // Only the record goes; wrapped stays bound until Terminate or Init. A second Finish then
    // finds no record and returns.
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

    // The steps receive ended along with the buffers; once it is set, later reads return 0 before
    // reaching bzip2.
    const int64_t produced = compressed_stream::DecompressBytes<Bzip2Library>(
        state->stream, *wrapped, inputBuffer, kInputBufferBytes, buffer, count, ended, [](uint8_t*, int64_t) {});
    total += produced;
    return produced;
}

void YBzip2Stream::Terminate()
{
    // After Finish the record is gone but wrapped is still set, so both are tested and such a
    // stream is still unbound below.
    if (wrapped == nullptr && !state)
        return;
    if (compressing && state)
        throw YException(YString::Literal("BZIP2 stream has not been terminated."), kErrorStream);
    ReleaseRecord();
    wrapped = nullptr;
}

void YBzip2Stream::Flush()
{
    // Passes the call on only; data that bzip2 still holds comes out with later writes or Finish.
    if (wrapped != nullptr)
        wrapped->Flush();
}

} // namespace corvale
