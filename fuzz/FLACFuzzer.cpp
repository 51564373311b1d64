// Property: a FLAC read with a sample limit (from the first two bytes) succeeds or raises
// YException, leaving the buffer empty; a decoded buffer holds 1 to 8 channels of at most the
// limit, grown frame by frame from the stream (never from the header's totals).

#include "AudioFuzzSupport.h"

#include <cmath>

using namespace corvale;

namespace
{

void WriteSeeds(fuzz::SeedWriter& seeds)
{
    for (const int32_t bits : {8, 16, 24})
    {
        YSampleBuffer source;
        source.SetFormat(bits == 16 ? 2 : 1, 44100.0, 300, false);
        source.bitsPerSample = bits;
        for (int32_t c = 0; c < source.GetStoredChannelCount(); ++c)
        {
            for (int32_t i = 0; i < 300; ++i)
                source.GetChannel(c)[i] = static_cast<float>(std::sin(0.05 * i * (c + 1)));
        }
        YMemoryStream stream;
        stream.Write("\x01\x00", 2); // the sample limit
        source.WriteFLAC(stream);
        seeds.Add(stream.GetData(), static_cast<size_t>(stream.GetSize()));
    }
}

} // namespace

CORVALE_FUZZ_SEEDS(WriteSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const int64_t limit = 1 + (data[0] | data[1] << 8);
    YMemoryStream stream;
    stream.AttachBuffer(static_cast<const void*>(data + 2), static_cast<int64_t>(size - 2));
    YSampleBuffer buffer;
    buffer.Allocate(1, 7);
    try
    {
        buffer.ReadFLAC(stream, limit);
    }
    catch (const YException&)
    {
        fuzz::Check(buffer.GetLength() == 0 && buffer.GetStoredChannelCount() == 0);
        return 0;
    }
    fuzz::CheckSampleBuffer(buffer, size, false);
    fuzz::Check(buffer.GetChannelCount() >= 1 && buffer.GetChannelCount() <= 8);
    fuzz::Check(buffer.GetLength() <= limit);
    return 0;
}
