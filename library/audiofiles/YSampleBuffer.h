#pragma once

#include "core/YArray.h"
#include "core/YString.h"

#include <cstdint>

namespace corvale
{

class YStream;

// A piece of audio as separate channels of float samples with its format (channel count, rate,
// bit depth of the source). Owned channels are 32-byte aligned blocks with one zeroed guard float
// before sample 0 and three after the last sample; Attach and AttachRange borrow a caller's
// storage instead, which Clear and the destructor leave alone. No lock: the owner serialises every
// change; readers may share an unchanging buffer.
class YSampleBuffer
{
public:
    YSampleBuffer() = default;
    ~YSampleBuffer();
    YSampleBuffer(const YSampleBuffer&) = delete;
    YSampleBuffer& operator=(const YSampleBuffer&) = delete;

    // Frees owned storage (borrowed storage is only forgotten); keeps the channel count, rate,
    // bit depth, scale and file name.
    void Clear() noexcept;
    // count channels of length samples; unchanged count and length keep the samples. Throws
    // YException "Out of memory." when a block cannot be made.
    void Allocate(int32_t count, int32_t newLength);
    // Borrows count caller-owned channels of newLength samples, each starting at startSample.
    void Attach(float* const* channels, int32_t count, int32_t newLength, int32_t startSample = 0);
    // Borrows a view of another buffer: at most maxLength samples from startSample.
    void AttachRange(const YSampleBuffer& source, int32_t maxLength, int32_t startSample);
    // Forgets borrowed storage without freeing it.
    void Detach() noexcept;
    // Reallocates when the channel count, length or rate (by 1e-10) differ; zero clears every
    // sample.
    void SetFormat(int32_t count, double rate, int32_t newLength, bool zero);

    // Resamples every channel to newLength samples in place with the 37-tap windowed-sinc
    // interpolator; compensateGain scales by the length ratio. Only the sinc interpolator exists.
    void ResampleToLength(int32_t newLength, bool sinc = true, bool compensateGain = false);

    // Decodes a FLAC stream: at most maxSamples samples per channel (0: no limit; a longer
    // stream is cut there). Throws YException "Could not load FLAC file." (and the decoder's
    // errors) leaving the buffer empty.
    void ReadFLAC(YStream& stream, int64_t maxSamples = 0);
    // Encodes the buffer as FLAC at its rate and bit depth (8 to 24 bits; 32-bit float data is
    // written as 24-bit). Throws YException on an encoder error.
    void WriteFLAC(YStream& stream) const;

    int32_t GetChannelCount() const noexcept { return channelCount; }
    int32_t GetStoredChannelCount() const noexcept { return channelData.Count(); }
    int32_t GetLength() const noexcept { return length; }
    int32_t GetAllocatedLength() const noexcept { return allocatedLength; }
    bool IsBorrowed() const noexcept { return borrowed; }
    float* GetChannel(int32_t index) const noexcept { return channelData[index]; }

    double sampleRate = 48000.0;
    int32_t bitsPerSample = 32;
    float scale = 0.0f;
    YString fileName;

private:
    void AllocateChannel(int32_t index, int32_t newLength);

    YArray<float*, 2, YHeapKind::Aligned32> channelData;
    YArray<float*, 2, YHeapKind::Aligned32> channelBlocks;
    int32_t length = 0;
    int32_t channelCount = 0;
    int32_t allocatedLength = 0;
    bool borrowed = false;
};

} // namespace corvale
