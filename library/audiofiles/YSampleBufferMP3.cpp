#include "audiofiles/YSampleBuffer.h"

#include "core/YException.h"
#include "io/streams/YMemoryStream.h"
#include "io/streams/YStream.h"
#include "platform/signalkit/SignalKit.h"

#include <mad.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

namespace corvale
{

namespace
{

// What the libmad callbacks receive; lives on ReadMP3's stack. No C++ exception may cross
// libmad's C frames, so a failed allocation is noted here and ends the decoding.
struct YMP3DecoderContext
{
    const uint8_t* data = nullptr;
    int64_t remaining = 0;
    int32_t sampleRate = 0;
    int32_t channelCount = 0;
    std::vector<float> left;
    std::vector<float> right;
    bool outOfMemory = false;
};

mad_flow MP3InputCallback(void* data, mad_stream* stream)
{
    auto* context = static_cast<YMP3DecoderContext*>(data);
    if (context->remaining == 0)
        return MAD_FLOW_STOP;
    mad_stream_buffer(stream, context->data, static_cast<unsigned long>(context->remaining));
    context->remaining = 0;
    return MAD_FLOW_CONTINUE;
}

// libmad's fixed-point samples have 28 fraction bits; full scale is clamped.
void MP3ConvertSamples(const mad_fixed_t* in, float* out, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        out[i] = std::clamp(static_cast<float>(in[i]) * 0x1p-28f, -1.0f, 1.0f);
}

mad_flow MP3OutputCallback(void* data, const mad_header* header, mad_pcm* pcm)
{
    auto* context = static_cast<YMP3DecoderContext*>(data);
    const int32_t channels = std::min<int32_t>(pcm->channels, 2);
    if (channels <= 0)
        return MAD_FLOW_CONTINUE;
    context->sampleRate = static_cast<int32_t>(header->samplerate);
    context->channelCount = pcm->channels;
    const int32_t n = pcm->length;
    const size_t start = context->left.size();
    try
    {
        // Both arrays always grow together: a one-channel frame inside a two-channel stream goes
        // to both channels.
        context->left.resize(start + static_cast<size_t>(n));
        context->right.resize(start + static_cast<size_t>(n));
    }
    catch (...)
    {
        context->outOfMemory = true;
        return MAD_FLOW_BREAK;
    }
    MP3ConvertSamples(pcm->samples[0], context->left.data() + start, n);
    MP3ConvertSamples(pcm->samples[channels - 1], context->right.data() + start, n);
    return MAD_FLOW_CONTINUE;
}

mad_flow MP3ErrorCallback(void*, mad_stream*, mad_frame*) { return MAD_FLOW_CONTINUE; }

} // namespace

void YSampleBuffer::ReadMP3(YStream& stream)
{
    Clear();
    // The whole encoded stream, read to its end (also from a stream that hands out short pieces).
    YMemoryStream encoded;
    uint8_t piece[65536];
    for (int64_t got; (got = stream.Read(piece, sizeof(piece))) > 0;)
        encoded.Write(piece, got);
    const int64_t size = encoded.GetSize();
    // libmad decodes the last frame only when zero guard bytes follow it.
    const uint8_t guard[MAD_BUFFER_GUARD] = {};
    encoded.Write(guard, MAD_BUFFER_GUARD);
    YMP3DecoderContext context;
    context.data = encoded.GetData();
    context.remaining = size > 0 ? size + MAD_BUFFER_GUARD : 0;
    mad_decoder decoder;
    mad_decoder_init(&decoder, &context, MP3InputCallback, nullptr, nullptr, MP3OutputCallback, MP3ErrorCallback,
                     nullptr);
    mad_decoder_run(&decoder, MAD_DECODER_MODE_SYNC);
    mad_decoder_finish(&decoder);
    if (context.outOfMemory)
        throw YException("Out of memory.");
    const size_t decoded = std::min<size_t>(context.left.size(), std::numeric_limits<int32_t>::max());
    const int32_t newLength = static_cast<int32_t>(decoded);
    const int32_t channels = context.channelCount > 2 ? 2 : context.channelCount;
    PrepareFormat(channels, context.sampleRate, newLength);
    if (newLength > 0 && channels > 0)
    {
        platform::CopyFloats(context.left.data(), channelData[0], newLength);
        if (channels == 2)
            platform::CopyFloats(context.right.data(), channelData[1], newLength);
    }
}

} // namespace corvale
