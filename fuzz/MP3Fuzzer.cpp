// Property: an MPEG audio read never fails (bad frames are skipped) but for "Out of memory.",
// gives at most two channels of samples within -1 .. 1 and grows with the frames it decodes:
// never more samples than 1,152 per 4 input bytes.

#include "AudioFuzzSupport.h"

#include <cmath>

using namespace corvale;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YMemoryStream stream;
    stream.AttachBuffer(static_cast<const void*>(data), static_cast<int64_t>(size));
    YSampleBuffer buffer;
    buffer.Allocate(2, 5);
    try
    {
        buffer.ReadMP3(stream);
    }
    catch (const YException& e)
    {
        fuzz::Check(e.GetMessage() == YString("Out of memory."));
        return 0;
    }
    fuzz::CheckSampleBuffer(buffer, size, false);
    fuzz::Check(buffer.GetChannelCount() >= 0 && buffer.GetChannelCount() <= 2);
    fuzz::Check(static_cast<uint64_t>(buffer.GetLength()) <= (size / 4 + 1) * 1152);
    for (int32_t c = 0; c < buffer.GetStoredChannelCount(); ++c)
    {
        for (int32_t i = 0; i < buffer.GetLength(); ++i)
            fuzz::Check(std::abs(buffer.GetChannel(c)[i]) <= 1.0f);
    }
    return 0;
}
