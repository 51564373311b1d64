/*
 * Turns AIFF and AIFF-C streams into float channels and holds the byte-to-float conversion for
 * interleaved PCM. ReadAIFF walks the chunks, stores the format from "COMM" in the buffer's own
 * members, stops at "SSND" and loads that chunk's bytes into a scratch block. It then rewrites
 * them in place to the little-endian, unsigned 8-bit layout that ConvertSampleFormat expects.
 * ConvertSampleFormat checks the depth, has PrepareFormat shape the buffer and runs ConvertFrames
 * with the sample function of that depth. "COMM" has to come before "SSND", because the scan ends
 * there.
 */
#include "audiofiles/YAudioFileInput.h"
#include "audiofiles/YSampleBuffer.h"

#include "core/numbers/YByteOrder.h"
#include "core/YException.h"
#include "dsp/kernels/YVectorKernels.h"
#include "io/streams/YStream.h"
#include "platform/signalkit/SignalKit.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace corvale
{

namespace
{

// One sample of each depth as the converter reads it.
inline float ConvertedSample8(const uint8_t* p) { return static_cast<float>(static_cast<int32_t>(p[0]) - 127) * (1.0f / 127.0f); }
// Full scale is the largest positive value, so 32767 gives 1.0 and -32768 lands just below -1.0.
inline float ConvertedSample16(const uint8_t* p) { return static_cast<float>(ReadLittleEndian<int16_t>(p)) * (1.0f / 32767.0f); }
inline float ConvertedSample24(const uint8_t* p)
{
    // The three bytes go to the top of a 32-bit word; the arithmetic shift brings the sign down.
    const uint32_t word = (uint32_t{p[0]} << 8) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 24);
    // Bytes FF FF FF make the word FFFFFF00, which shifts down to -1; without the detour through
    // the top bits it would read as 16777215.
    const int32_t v = static_cast<int32_t>(word) >> 8;
    return static_cast<float>(v) * (1.0f / 8388607.0f);
}
inline float ConvertedSample32(const uint8_t* p)
{
    // The product is formed in double because a float cannot hold 32 significant bits; rounding
    // happens once, in the final cast.
    return static_cast<float>(static_cast<double>(ReadLittleEndian<int32_t>(p)) * (1.0 / 2147483647.0));
}
inline float ConvertedSampleFloat32(const uint8_t* p) { return ReadLittleEndian<float>(p); }
inline float ConvertedSample64(const uint8_t* p)
{
    // Divides by 2 to the 63rd, so the most negative integer maps to exactly -1.0.
    return static_cast<float>(static_cast<double>(ReadLittleEndian<int64_t>(p)) * 0x1p-63);
}
inline float ConvertedSampleFloat64(const uint8_t* p) { return static_cast<float>(ReadLittleEndian<double>(p)); }

// De-interleaves frames of one depth; the one- and two-channel forms are separate loops that the
// compiler vectorises.
template <int32_t kBytes, float (*Convert)(const uint8_t*)>
void ConvertFrames(YSampleBuffer& buffer, const uint8_t* bytes, int32_t frames, int32_t channels)
{
    if (channels == 1)
    {
        float* out = buffer.GetChannel(0);
        for (int32_t i = 0; i < frames; ++i)
            out[i] = Convert(bytes + static_cast<size_t>(i) * kBytes);
        return;
    }
    if (channels == 2)
    {
        float* left = buffer.GetChannel(0);
        float* right = buffer.GetChannel(1);
        for (int32_t i = 0; i < frames; ++i)
        {
            left[i] = Convert(bytes + static_cast<size_t>(i) * 2 * kBytes);
            right[i] = Convert(bytes + static_cast<size_t>(i) * 2 * kBytes + kBytes);
        }
        return;
    }
    // With three 16-bit channels the stride is 6 bytes: channel 2 starts at byte 4 and its next
    // sample is at byte 10. The offsets are computed as size_t because frames x stride can exceed
    // int32.
    for (int32_t c = 0; c < channels; ++c)
    {
        float* out = buffer.GetChannel(c);
        const uint8_t* in = bytes + static_cast<size_t>(c) * kBytes;
        const size_t stride = static_cast<size_t>(channels) * kBytes;
        for (int32_t i = 0; i < frames; ++i)
            out[i] = Convert(in + static_cast<size_t>(i) * stride);
    }
}

// The 80-bit extended sample rate of "COMM" as a whole number of hertz; an infinite value and
// one outside the int32 range read as 0.
double AIFFSampleRate(const uint8_t* bytes)
{
    // The low 15 bits are the biased exponent; the top bit of byte 0 is the sign, applied after
    // the magnitude is built.
    const int32_t exponent = ((bytes[0] & 0x7F) << 8) | bytes[1];
    const uint32_t hi = (uint32_t{bytes[2]} << 24) | (uint32_t{bytes[3]} << 16) | (uint32_t{bytes[4]} << 8) | bytes[5];
    const uint32_t lo = (uint32_t{bytes[6]} << 24) | (uint32_t{bytes[7]} << 16) | (uint32_t{bytes[8]} << 8) | bytes[9];
    if (exponent == 0 && hi == 0 && lo == 0)
        return 0.0;
    // This exponent marks infinities and NaNs.
    if (exponent == 0x7FFF)
        return 0.0;
    // The bias is 16383 and the mantissa has 64 bits with its integer bit on top, so hi is
    // weighted by exponent - 16383 - 31 and lo by 32 less. For 44100 Hz the exponent is 16398 and
    // hi is AC440000 hex; shifted down by 16 bits that is AC44 hex, or 44100.
    double value = std::ldexp(static_cast<double>(hi), exponent - 16414) + std::ldexp(static_cast<double>(lo), exponent - 16446);
    if ((bytes[0] & 0x80) != 0)
        value = -value;
    value = std::nearbyint(value);
    // ldexp gives infinity for large exponents, so finiteness is tested again here.
    if (!std::isfinite(value) || std::abs(value) > 2147483647.0)
        return 0.0;
    return value;
}

// Reads a big-endian value. The bytes are combined unsigned, and a field with its top bit set
// comes out negative, which ReadAIFF rejects for chunk sizes and the sample offset.
int32_t AIFFReadInt32(YStream& stream)
{
    uint8_t bytes[4];
    ReadExactly(stream, bytes, 4);
    return static_cast<int32_t>((uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) |
                                bytes[3]);
}

// Reverses the bytes of every sample of sampleBytes bytes in place.
void AIFFSwapSamples(uint8_t* data, int64_t count, int32_t sampleBytes)
{
    // count is in bytes, not samples. The loop bounds leave a trailing partial sample untouched:
    // with 7 bytes of 16-bit data, three pairs are swapped and byte 6 stays. Single-byte samples
    // fall to the default and need no change.
    switch (sampleBytes)
    {
    case 2:
        for (int64_t i = 0; i + 1 < count; i += 2)
            std::swap(data[i], data[i + 1]);
        break;
    case 3:
        for (int64_t i = 0; i + 2 < count; i += 3)
            std::swap(data[i], data[i + 2]);
        break;
    case 4:
        for (int64_t i = 0; i + 3 < count; i += 4)
        {
            // Copying through a local avoids any alignment demand on data, which may start at an
            // arbitrary offset inside the scratch block.
            uint32_t v;
            std::memcpy(&v, data + i, 4);
            v = __builtin_bswap32(v);
            std::memcpy(data + i, &v, 4);
        }
        break;
    case 8:
        for (int64_t i = 0; i + 7 < count; i += 8)
        {
            uint64_t v;
            std::memcpy(&v, data + i, 8);
            v = __builtin_bswap64(v);
            std::memcpy(data + i, &v, 8);
        }
        break;
    default:
        break;
    }
}

// Compares four raw bytes with two accepted spellings; type has no terminating zero, so string
// functions would not do.
bool AIFFCompressionIs(const uint8_t* type, const char* a, const char* b)
{
    return std::memcmp(type, a, 4) == 0 || std::memcmp(type, b, 4) == 0;
}

} // namespace

void ConvertSampleFormat(YSampleBuffer& buffer, const uint8_t* bytes, int64_t byteCount, int32_t bits,
                         int32_t channels, bool isFloat)
{
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32 && bits != 64)
        throw YException("Invalid source bitrate.");
    // Leaves before the division below, where zero channels would make the frame size 0.
    if (channels < 1)
    {
        buffer.Clear();
        return;
    }
    // Ten bytes of 16-bit stereo have a frame size of 4 and give 2 frames. The quotient is capped
    // because buffer lengths are int32.
    const int64_t frameSize = int64_t{channels} * (bits / 8);
    const int32_t frames =
        static_cast<int32_t>(std::min<int64_t>(byteCount / frameSize, std::numeric_limits<int32_t>::max()));
    // Passing the buffer's own rate means that only a new channel count, a new length or borrowed
    // storage makes it reallocate; otherwise the existing blocks are overwritten.
    buffer.PrepareFormat(channels, buffer.sampleRate, frames);
    // Without frames PrepareFormat has stored no channel, so GetChannel must not be reached.
    if (frames <= 0)
        return;
    switch (bits)
    {
    case 8:
        ConvertFrames<1, ConvertedSample8>(buffer, bytes, frames, channels);
        break;
    case 16:
        ConvertFrames<2, ConvertedSample16>(buffer, bytes, frames, channels);
        break;
    case 24:
        ConvertFrames<3, ConvertedSample24>(buffer, bytes, frames, channels);
        break;
    case 32:
        // On a little-endian host 32-bit floats already have the wanted layout, so mono is a plain
        // copy. The stereo kernel reads the bytes through a float pointer and therefore needs them
        // aligned; other cases go sample by sample.
        if (!isFloat)
            ConvertFrames<4, ConvertedSample32>(buffer, bytes, frames, channels);
        else if (channels == 1 && std::endian::native == std::endian::little)
            std::memcpy(buffer.GetChannel(0), bytes, static_cast<size_t>(frames) * 4);
        else if (channels == 2 && std::endian::native == std::endian::little &&
                 reinterpret_cast<uintptr_t>(bytes) % alignof(float) == 0)
            YVectorKernels::DeinterleavePairs(buffer.GetChannel(0), buffer.GetChannel(1),
                                              reinterpret_cast<const float*>(bytes), 2 * frames);
        else
            ConvertFrames<4, ConvertedSampleFloat32>(buffer, bytes, frames, channels);
        break;
    // Only 64 bits can arrive here, since other depths were refused at the top.
    default:
        if (!isFloat)
            ConvertFrames<8, ConvertedSample64>(buffer, bytes, frames, channels);
        else
        {
            ConvertFrames<8, ConvertedSampleFloat64>(buffer, bytes, frames, channels);
            // Values from 64-bit floats are limited to -100 .. 100, so 1e10 becomes 100; 32-bit
            // floats pass through without this limit.
            for (int32_t c = 0; c < buffer.GetStoredChannelCount(); ++c)
                YVectorKernels::Clamp(buffer.GetChannel(c), buffer.GetChannel(c), frames, -100.0f, 100.0f);
        }
        break;
    }
}

void YSampleBuffer::PrepareFormat(int32_t count, double rate, int32_t newLength)
{
    // A match keeps the blocks and their old samples, which the caller then overwrites. Borrowed
    // storage never counts as a match, because writing into it would change the lender's samples.
    if (count == channelCount && newLength == length && std::abs(rate - sampleRate) < 1e-10 && !borrowed)
        return;
    Clear();
    sampleRate = rate;
    if (newLength > 0 && count > 0)
    {
        channelCount = -1; // makes Allocate build the channels
        Allocate(count, newLength);
    }
    else
        channelCount = count;
}

void YSampleBuffer::ReadAIFF(YStream& stream)
{
    Clear();
    uint8_t header[12];
    ReadExactly(stream, header, 4);
    if (std::memcmp(header, "FORM", 4) != 0)
        audiofile::RaiseInvalidContents("The stream is not an AIFF standard file.");
    // Bytes 4 to 7 hold the form's size, which is read but not used; the form type follows at byte
    // 8.
    ReadExactly(stream, header + 4, 8);
    if (std::memcmp(header + 8, "AIFF", 4) != 0 && std::memcmp(header + 8, "AIFC", 4) != 0)
        audiofile::RaiseInvalidContents("The stream is not an AIFF standard file.");
    // Samples are big-endian unless "COMM" names the "sowt" compression.
    bool swap = true;
    bool hasFormat = false;
    uint8_t compression[4] = {'N', 'O', 'N', 'E'};
    int64_t size = 0;
    for (;;)
    {
        uint8_t id[4];
        ReadExactly(stream, id, 4);
        size = AIFFReadInt32(stream);
        // A negative size, or one the rest of a stream of known size cannot hold, would move the
        // scan backwards or nowhere: the file is cut or broken.
        const int64_t available = GetAvailableBytes(stream);
        if (size < 0)
            RaiseStreamReadError();
        // Leaves before the size test below, so an oversized sample chunk is reported as a sample
        // loading failure further down, not as a read error.
        if (std::memcmp(id, "SSND", 4) == 0)
            break;
        if (available >= 0 && size > available)
            RaiseStreamReadError();
        if (std::memcmp(id, "COMM", 4) == 0)
        {
            // The fixed part is 18 bytes: channels at 0, frame count at 2, bits at 6 and the rate
            // at 8. The frame count is not used; the length follows from the size of "SSND".
            if (size < 18)
                RaiseStreamReadError();
            uint8_t body[18];
            ReadExactly(stream, body, 18);
            channelCount = static_cast<int16_t>((body[0] << 8) | body[1]);
            bitsPerSample = static_cast<int16_t>((body[6] << 8) | body[7]);
            sampleRate = AIFFSampleRate(body + 8);
            int64_t rest = size - 18;
            // AIFF-C adds a four-byte compression type. A chunk of 24 bytes leaves 24 - 18 - 4 = 2
            // bytes to skip, while a plain 18-byte chunk keeps "NONE".
            if (size >= 22)
            {
                ReadExactly(stream, compression, 4);
                swap = std::memcmp(compression, "sowt", 4) != 0;
                rest -= 4;
            }
            if (rest > 0)
                stream.Seek(rest, YStream::kSeekFromCurrent);
            hasFormat = true;
        }
        else if (size > 0)
            stream.Seek(size, YStream::kSeekFromCurrent);
    }
    // The flag is needed because Clear keeps the old channel count, which could pass for a format
    // of this stream.
    if (!hasFormat || channelCount < 1)
        audiofile::RaiseInvalidContents("The stream is not an AIFF standard file.");
    // Tested before the sample bytes are loaded, so an unsupported depth costs no scratch memory.
    if (bitsPerSample != 8 && bitsPerSample != 16 && bitsPerSample != 24 && bitsPerSample != 32 &&
        bitsPerSample != 64)
        throw YException("Invalid source bitrate.");
    const int32_t offset = AIFFReadInt32(stream);
    AIFFReadInt32(stream); // block size
    // The chunk size includes the two four-byte fields just read. A size of 1008 with offset 0
    // leaves 1000 bytes, or 250 frames of 16-bit stereo.
    const int64_t count = size - 8 - offset;
    if (offset < 0 || count < 0)
        RaiseStreamReadError();
    const int64_t available = GetAvailableBytes(stream);
    // Comes before Resize so that a false size in the header cannot cause a large allocation.
    if (available >= 0 && int64_t{offset} + count > available)
        audiofile::RaiseInvalidContents("Could not load AIFF samples.");
    YBuffer scratch;
    uint8_t* data = nullptr;
    if (available >= 0)
    {
        if (offset > 0)
            stream.Seek(offset, YStream::kSeekFromCurrent);
        scratch.Resize(count);
        if (audiofile::ReadFully(stream, scratch.GetData(), count) < count)
            audiofile::RaiseInvalidContents("Could not load AIFF samples.");
        data = scratch.GetData();
    }
    else
    {
        // A stream without a size cannot tell whether the offset lies past its end: the offset's
        // bytes are read with the samples, so that a cut chunk fails as it does from a sized one.
        if (!audiofile::ReadGrowing(stream, int64_t{offset} + count, scratch))
            audiofile::RaiseInvalidContents("Could not load AIFF samples.");
        data = scratch.GetData() + offset;
    }
    const int32_t sampleBytes = bitsPerSample / 8;
    // The converter reads little-endian on any host, so this depends on the file's byte order
    // alone.
    if (swap)
        AIFFSwapSamples(data, count, sampleBytes);
    // AIFF stores signed 8-bit samples: flipping the top bit gives the unsigned bytes the
    // converter reads.
    if (sampleBytes == 1)
    {
        for (int64_t i = 0; i < count; ++i)
            data[i] ^= 0x80;
    }
    // Float data is recognised only when depth and compression type agree; 32-bit data marked
    // "NONE" is converted as integers.
    const bool isFloat = (bitsPerSample == 32 && AIFFCompressionIs(compression, "fl32", "FL32")) ||
                         (bitsPerSample == 64 && AIFFCompressionIs(compression, "fl64", "FL64"));
    // Kept aside because PrepareFormat sets the member to -1 before it allocates; if that throws,
    // the handler below puts the real count back.
    const int32_t channels = channelCount;
    try
    {
        ConvertSampleFormat(*this, data, count, bitsPerSample, channels, isFloat);
    }
    catch (...)
    {
        Clear();
        channelCount = channels;
        throw;
    }
}

} // namespace corvale
