#pragma once

// Shared checks of the audio-file reader targets.
#include "FuzzSupport.h"

#include "audiofiles/YSampleBuffer.h"
#include "core/numbers/YByteOrder.h"

#include <cmath>
#include <functional>

namespace corvale::fuzz
{

// A stream that cannot tell its size: readers take the samples as they arrive.
class UnsizedStream : public YMemoryStream
{
public:
    int64_t GetSize() override { RaiseNotImplemented("GetSize"); }
};

// The buffer's invariants after any read: an owning buffer stores exactly its channels; for the
// uncompressed formats channels x length never exceeds the input's bytes.
inline void CheckSampleBuffer(const YSampleBuffer& buffer, size_t inputBytes, bool boundedByInput)
{
    Check(buffer.GetLength() >= 0);
    if (buffer.GetLength() > 0)
    {
        Check(buffer.GetStoredChannelCount() == buffer.GetChannelCount());
        Check(buffer.GetAllocatedLength() == buffer.GetLength());
        if (boundedByInput)
            Check(static_cast<uint64_t>(buffer.GetChannelCount()) * static_cast<uint64_t>(buffer.GetLength()) <=
                  inputBytes);
        for (int32_t c = 0; c < buffer.GetStoredChannelCount(); ++c)
        {
            const float* samples = buffer.GetChannel(c);
            Check(samples[-1] == 0.0f && samples[buffer.GetLength()] == 0.0f);
        }
    }
}

// Reads the input with reader from a memory stream, from a stream of a few bytes per read and
// from one without a size: each read succeeds or raises YException; a failed read leaves the
// buffer without samples; all three streams give the same result.
inline void FuzzUncompressedReader(const uint8_t* data, size_t size,
                                   const std::function<void(YSampleBuffer&, YStream&)>& reader)
{
    YMemoryStream memory;
    memory.AttachBuffer(static_cast<const void*>(data), static_cast<int64_t>(size));
    TrickleStream trickle(size > 0 ? 1 + data[0] % 7 : 1);
    trickle.AttachBuffer(static_cast<const void*>(data), static_cast<int64_t>(size));
    UnsizedStream unsized;
    unsized.AttachBuffer(static_cast<const void*>(data), static_cast<int64_t>(size));
    YStream* streams[3] = {&memory, &trickle, &unsized};
    YSampleBuffer buffers[3];
    bool loaded[3] = {};
    for (int32_t i = 0; i < 3; ++i)
    {
        buffers[i].Allocate(1, 3);
        try
        {
            reader(buffers[i], *streams[i]);
            loaded[i] = true;
        }
        catch (const YException&)
        {
            Check(buffers[i].GetStoredChannelCount() == 0);
        }
        CheckSampleBuffer(buffers[i], size, true);
    }
    for (int32_t i = 1; i < 3; ++i)
    {
        Check(loaded[i] == loaded[0]);
        if (!loaded[0])
            continue;
        Check(buffers[i].GetLength() == buffers[0].GetLength());
        Check(buffers[i].GetChannelCount() == buffers[0].GetChannelCount());
        for (int32_t c = 0; c < buffers[0].GetStoredChannelCount(); ++c)
        {
            for (int32_t s = 0; s < buffers[0].GetLength(); ++s)
            {
                const float a = buffers[0].GetChannel(c)[s];
                const float b = buffers[i].GetChannel(c)[s];
                Check(a == b || (std::isnan(a) && std::isnan(b)));
            }
        }
    }
}

} // namespace corvale::fuzz
