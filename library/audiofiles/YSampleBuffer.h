#pragma once

#include "audiofiles/YRIFFChunkList.h"
#include "core/containers/YArray.h"
#include "core/strings/YString.h"

#include <cstdint>
#include <memory>

namespace corvale
{

class YEnvelopeEvaluator;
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
    // Exchanges everything two buffers hold: samples, format, chunks and file name.
    void Swap(YSampleBuffer& other) noexcept;
    // Reallocates when the channel count, length or rate (by 1e-10) differ; zero clears every
    // sample.
    void SetFormat(int32_t count, double rate, int32_t newLength, bool zero);

    // Resamples every channel to newLength samples in place, with the 37-tap windowed-sinc
    // interpolator or else through RenderResampled's cubic read; compensateGain scales by the
    // length ratio. The custom chunks and the file name are dropped, the bit depth stays.
    void ResampleToLength(int32_t newLength, bool sinc = true, bool compensateGain = false);
    // Writes (or with add, adds) count samples into every channel of this buffer from
    // destinationOffset on, output i read from source at position + i x step (in source samples)
    // by the cubic resampling read, with gain, stereo panorama (-1 left .. +1 right) and width
    // (-1 swapped, 0 mono, +1 unchanged) on a stereo destination and the envelope's gains (x in
    // source samples) when one is given. Outputs without source material are silence. Returns
    // the position after the last output that carried source material. A step that is not
    // positive and finite gives silence (nothing when adding). Allocates nothing.
    double RenderResampled(int32_t destinationOffset, int32_t count, const YSampleBuffer& source, double position,
                           double step, float gain, float panorama, float width, YEnvelopeEvaluator* envelope,
                           bool add);

    // Reads an audio file, the reader chosen by the extension ("wav", "aif*", "yaf", "flac",
    // "mp3"); other extensions try WAV, AIFF, YAF and FLAC in turn, then MP3 for "mpg" and
    // "mpeg", and fail with "Unknown audio format {0}.". Throws "Empty audio file." when the
    // chosen reader or the chain gives no samples (an empty MP3 is accepted). Every reader
    // refuses a header that claims more data than the file holds before allocating for it.
    void LoadFile(const YString& path);
    // Each opens the file, reads it with its reader and closes it, also on failure. LoadWAV also
    // keeps the file's other RIFF chunks in the custom chunk list.
    void LoadWAV(const YString& path);
    void LoadAIFF(const YString& path);
    void LoadYAF(const YString& path);
    void LoadMP3(const YString& path);
    void LoadFLAC(const YString& path, int64_t maxSamples);

    // RIFF/WAVE: integer PCM of 8, 16, 24, 32 and 64 bits, IEEE float of 32 and 64 bits and the
    // extensible format (read as integer PCM). Failures raise YException "Invalid file contents.
    // ..." (code 256); a failure while reading samples leaves the samples read so far.
    void ReadWAV(YStream& stream);
    // AIFF and AIFF-C (big-endian, or little-endian with "sowt"). A failure leaves the buffer
    // cleared with the format that "COMM" set.
    void ReadAIFF(YStream& stream);
    // The framework's YAF format: a 60-byte header, then each channel's scaled int32 samples in
    // turn. A failure leaves the buffer cleared.
    void ReadYAF(YStream& stream);
    // MPEG audio through libmad from the position to the end; bad frames are skipped, a stream
    // without a frame gives 0 channels, length 0 and rate 0. bitsPerSample is not changed.
    void ReadMP3(YStream& stream);

    // Decodes a FLAC stream: at most maxSamples samples per channel (0: no limit; a longer
    // stream is cut there). Clears the buffer first; throws YException "Could not load FLAC
    // file." (and the decoder's errors) leaving it empty.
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
    // The RIFF chunks the WAV loader kept, or null.
    YRIFFChunkList* GetCustomChunks() const noexcept { return customChunks.get(); }
    // Replaces the kept chunks (null drops them).
    void SetCustomChunks(std::unique_ptr<YRIFFChunkList> chunks) noexcept;

    // The process-wide default samples folder (the machine's data folder + "Samples") and the
    // samples root, empty until the GUI settings set it from "SampleRoot".
    static YString GetDefaultSamplesFolder();
    static YString GetSamplesRoot();
    static void SetSamplesRoot(const YString& root);

    double sampleRate = 48000.0;
    int32_t bitsPerSample = 32;
    float scale = 0.0f;
    YString fileName;

private:
    friend void ConvertSampleFormat(YSampleBuffer& buffer, const uint8_t* bytes, int64_t byteCount, int32_t bits,
                                    int32_t channels, bool isFloat);

    void AllocateChannel(int32_t index, int32_t newLength);
    // The readers' format step: when channel count, length or rate (by 1e-10) differ, Clear, take
    // the rate and allocate. A length of 0 stores no channel, only the count.
    void PrepareFormat(int32_t count, double rate, int32_t newLength);

    YArray<float*, 2, YHeapKind::Aligned32> channelData;
    YArray<float*, 2, YHeapKind::Aligned32> channelBlocks;
    int32_t length = 0;
    int32_t channelCount = 0;
    int32_t allocatedLength = 0;
    std::unique_ptr<YRIFFChunkList> customChunks;
    bool borrowed = false;
};

// destination = source x gain, or with add destination += source x gain; destination may be the
// source.
void WriteScaled(float* destination, const float* source, int32_t count, float gain, bool add) noexcept;
// destination[i] = source[i] x gains[i], or with add destination[i] += source[i] x gains[i].
void WriteModulated(float* destination, const float* source, const float* gains, int32_t count, bool add) noexcept;

// Fills the buffer from interleaved little-endian frames of channels samples of bits (8 unsigned,
// 16, 24, 32 and 64 signed, or with isFloat 32- and 64-bit IEEE): byteCount / frame size frames,
// the bytes after the last whole frame unread. Throws "Invalid source bitrate." (code 0) for any
// other depth, and refuses fewer than 1 channel, before the buffer is allocated.
void ConvertSampleFormat(YSampleBuffer& buffer, const uint8_t* bytes, int64_t byteCount, int32_t bits,
                         int32_t channels, bool isFloat);

} // namespace corvale
