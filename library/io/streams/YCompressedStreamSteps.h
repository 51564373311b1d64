#pragma once

#include "core/YException.h"
#include "io/streams/YStream.h"

#include <algorithm>
#include <cstdint>

namespace corvale::compressed_stream
{

// The steps that move bytes through a compression library for YZlibStream and YBzip2Stream:
// feeding what is written to the compressor, finishing it, and decompressing from the wrapped
// stream. Each is written once over a library's traits, a struct with
//   Stream                 the library's stream record (next_in, avail_in, next_out, avail_out);
//   Compress(stream)       one compression step over the input handed over, no flush;
//   CompressMore(stream)   whether another step must follow with a fresh output buffer;
//   Finish(stream)         one step of ending the compressed data;
//   Decompress(stream)     one decompression step;
//   Failed(result)         whether a step's result is a failure (other than kStreamEnd);
//   kStreamEnd             the result that ends the compressed data;
//   kFinishFailureCode     the code of "Data could not be compressed." raised by Finish.
// On the thread that owns the stream.

// The libraries count in 32-bit units; larger requests go through in slices of this size.
inline constexpr int64_t kSliceBytes = int64_t{1} << 30;

[[noreturn]] inline void RaiseInvalidContent(int32_t code)
{
    throw YException(YString::Literal("Source compressed stream has invalid content."), code);
}

[[noreturn]] inline void RaiseNotCompressed(int32_t code)
{
    throw YException(YString::Literal("Data could not be compressed."), code);
}

// Compresses count bytes (count > 0) in slices; every step's output (the first bytes of the
// output buffer) goes to writeOut(byte count). Raises "Data could not be compressed." (code 256)
// when a step fails.
template <class Library, class WriteOut>
void CompressBytes(typename Library::Stream& stream, const void* bytes, int64_t count, uint8_t* output,
                   int32_t outputBytes, WriteOut&& writeOut)
{
    const uint8_t* next = static_cast<const uint8_t*>(bytes);
    for (int64_t left = count; left > 0;)
    {
        const int64_t slice = std::min(left, kSliceBytes);
        stream.next_in = reinterpret_cast<decltype(stream.next_in)>(const_cast<uint8_t*>(next));
        stream.avail_in = static_cast<decltype(stream.avail_in)>(slice);
        do
        {
            stream.next_out = reinterpret_cast<decltype(stream.next_out)>(output);
            stream.avail_out = outputBytes;
            if (Library::Failed(Library::Compress(stream)))
                RaiseNotCompressed(kErrorStream);
            writeOut(outputBytes - stream.avail_out);
        } while (Library::CompressMore(stream));
        next += slice;
        left -= slice;
    }
}

// Ends the compressed data, handing every step's output to writeOut(byte count). Until the end,
// every step with a fresh buffer makes progress; a step that fails or gives nothing would loop
// for ever and raises "Data could not be compressed." with the library's finish code.
template <class Library, class WriteOut>
void FinishCompressing(typename Library::Stream& stream, uint8_t* output, int32_t outputBytes, WriteOut&& writeOut)
{
    stream.next_in = nullptr;
    stream.avail_in = 0;
    for (;;)
    {
        stream.next_out = reinterpret_cast<decltype(stream.next_out)>(output);
        stream.avail_out = outputBytes;
        const int result = Library::Finish(stream);
        const int64_t produced = outputBytes - stream.avail_out;
        if (result != Library::kStreamEnd && (produced == 0 || Library::Failed(result)))
            RaiseNotCompressed(Library::kFinishFailureCode);
        writeOut(produced);
        if (result == Library::kStreamEnd)
            break;
    }
}

// Decompresses up to count bytes (count > 0) into buffer, refilling the input buffer from source
// whenever the library has taken all of it; onInput(bytes, count) sees every refill first.
// Answers the bytes given, fewer than count only at the end of the compressed data, where it sets
// ended. Raises "Source compressed stream has invalid content." with code 0 when the source ends
// early and code 256 when the library rejects the data or stops moving.
template <class Library, class OnInput>
int64_t DecompressBytes(typename Library::Stream& stream, YStream& source, uint8_t* input, int32_t inputBytes,
                        void* buffer, int64_t count, bool& ended, OnInput&& onInput)
{
    uint8_t* out = static_cast<uint8_t*>(buffer);
    int64_t produced = 0;
    while (produced < count)
    {
        const int64_t room = std::min(count - produced, kSliceBytes);
        stream.next_out = reinterpret_cast<decltype(stream.next_out)>(out + produced);
        stream.avail_out = static_cast<decltype(stream.avail_out)>(room);

        bool sourceEnded = false;
        if (stream.avail_in == 0)
        {
            const int64_t got = source.Read(input, inputBytes);
            if (got > 0)
            {
                onInput(input, got);
                stream.next_in = reinterpret_cast<decltype(stream.next_in)>(input);
                stream.avail_in = static_cast<decltype(stream.avail_in)>(got);
            }
            else
            {
                // The library may still hold decoded bytes; one more step without input lets it
                // hand them out before the missing input counts as an early end.
                sourceEnded = true;
            }
        }

        const auto inputBefore = stream.avail_in;
        const int result = Library::Decompress(stream);
        produced += room - stream.avail_out;
        if (result == Library::kStreamEnd)
        {
            ended = true;
            return produced;
        }
        if (Library::Failed(result))
            RaiseInvalidContent(kErrorStream);
        if (stream.avail_out == 0)
            continue;
        if (sourceEnded)
            RaiseInvalidContent(kErrorGeneral);
        // A step that neither took input nor gave output would repeat for ever.
        if (stream.avail_in == inputBefore && stream.avail_out == room)
            RaiseInvalidContent(kErrorStream);
    }
    return produced;
}

} // namespace corvale::compressed_stream
