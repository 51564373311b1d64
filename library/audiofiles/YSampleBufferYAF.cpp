#include "audiofiles/YAudioFileInput.h"
#include "audiofiles/YSampleBuffer.h"

#include "core/numbers/YByteOrder.h"
#include "core/YException.h"
#include "io/streams/YStream.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace corvale
{

namespace
{

constexpr int32_t kYAFHeaderBytes = 60;

// Stored values v stand for v x factor; the product is formed in double and rounded to float.
void YAFScaleSamples(const uint8_t* bytes, float* out, int32_t count, double factor)
{
    for (int32_t i = 0; i < count; ++i)
        out[i] = static_cast<float>(ReadLittleEndian<int32_t>(bytes + 4 * static_cast<size_t>(i)) * factor);
}

} // namespace

void YSampleBuffer::ReadYAF(YStream& stream)
{
    Clear();
    uint8_t header[kYAFHeaderBytes];
    if (audiofile::ReadFully(stream, header, kYAFHeaderBytes) < kYAFHeaderBytes)
        audiofile::RaiseInvalidContents("No YAF header found.");
    const int32_t rate = ReadLittleEndian<int32_t>(header + 36);
    const int32_t channels = ReadLittleEndian<int32_t>(header + 40);
    const int32_t samples = ReadLittleEndian<int32_t>(header + 44);
    const float headerScale = ReadLittleEndian<float>(header + 48);
    if (std::memcmp(header, "YAF1", 4) != 0 || channels <= 0 || samples <= 0 || rate <= 0)
        audiofile::RaiseInvalidContents("Invalid YAF header.");
    const double factor = headerScale * (1.0 / 2147483647.0);
    const int64_t channelBytes = int64_t{4} * samples;
    // Below 2^33 bytes per channel times below 2^31 channels: the product fits in 64 unsigned
    // bits.
    const uint64_t needed = static_cast<uint64_t>(channelBytes) * static_cast<uint64_t>(channels);
    const int64_t available = GetAvailableBytes(stream);
    // A header claiming more samples than the stream holds is refused before anything is made
    // for it; a stream that cannot tell its size delivers its samples before the channels are
    // made.
    if (available >= 0 && needed > static_cast<uint64_t>(available))
        audiofile::RaiseInvalidContents("Could not load samples.");
    YBuffer unsizedBytes;
    if (available < 0 &&
        !audiofile::ReadGrowing(stream, static_cast<int64_t>(std::min<uint64_t>(needed, INT64_MAX)), unsizedBytes))
        audiofile::RaiseInvalidContents("Could not load samples.");
    sampleRate = rate;
    scale = headerScale;
    bitsPerSample = 32;
    Allocate(channels, samples);
    if (available < 0)
    {
        for (int32_t c = 0; c < channels; ++c)
            YAFScaleSamples(unsizedBytes.GetData() + channelBytes * c, channelData[c], samples, factor);
        return;
    }
    constexpr int32_t kBlockSamples = 2048;
    uint8_t block[4 * kBlockSamples];
    for (int32_t c = 0; c < channels; ++c)
    {
        for (int32_t done = 0; done < samples;)
        {
            const int32_t n = std::min(kBlockSamples, samples - done);
            if (audiofile::ReadFully(stream, block, int64_t{4} * n) < int64_t{4} * n)
            {
                Clear();
                audiofile::RaiseInvalidContents("Could not load samples.");
            }
            YAFScaleSamples(block, channelData[c] + done, n, factor);
            done += n;
        }
    }
}

} // namespace corvale
