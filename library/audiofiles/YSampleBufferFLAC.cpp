/*
 * Reads and writes FLAC through libFLAC's stream callbacks, with a YStream as the byte source or
 * sink. For reading, the metadata callback sets up one integer vector per channel, the write
 * callback appends samples scaled to 32 bits, and ReadFLAC checks the result before it allocates
 * channels and converts to float. STREAMINFO must therefore arrive before the first audio frame.
 * For writing, WriteFLAC quantises the floats to 16 or 24 bits and feeds them to the encoder in
 * interleaved blocks.
 */
#include "audiofiles/YSampleBuffer.h"

#include "core/YException.h"
#include "io/streams/YStream.h"

#include <FLAC/stream_decoder.h>
#include <FLAC/stream_encoder.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace corvale
{

namespace
{

// What every decoder callback receives; lives on ReadFLAC's stack.
struct YFLACDecoderClient
{
    // Borrowed from ReadFLAC's caller; it is used until the decoder is deleted.
    YStream* stream = nullptr;
    // One vector per channel announced by STREAMINFO, kept at equal lengths by DecoderWrite.
    std::vector<std::vector<int32_t>> channels;
    int32_t sampleRate = 0;
    int32_t channelCount = 0;
    int32_t bitsPerSample = 0;
    // Power of two that lifts a sample to 32-bit full scale, for example 65536 for 16 bits and 256
    // for 24 bits.
    int32_t sampleFactor = 1;
    // Counted in samples per channel, not over all channels together.
    int64_t sampleLimit = 0;
    // Tells a deliberate stop from a failure, since DecoderWrite ends both with an abort status.
    bool limitReached = false;
    // No C++ exception may cross libFLAC's C frames: a failed allocation is noted here and
    // aborts the decoding.
    bool outOfMemory = false;
};

// bytes holds the requested size on entry and the delivered size on return. A read that delivers
// nothing is reported as the end of the stream, an exception as an abort.
FLAC__StreamDecoderReadStatus DecoderRead(const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes, void* data)
{
    auto* client = static_cast<YFLACDecoderClient*>(data);
    if (*bytes == 0)
        return FLAC__STREAM_DECODER_READ_STATUS_ABORT;
    try
    {
        const int64_t got = client->stream->Read(buffer, static_cast<int64_t>(*bytes));
        *bytes = got > 0 ? static_cast<size_t>(got) : 0;
    }
    catch (...)
    {
        return FLAC__STREAM_DECODER_READ_STATUS_ABORT;
    }
    return *bytes == 0 ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM : FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
}

// Offsets count from the start of the YStream, not from where ReadFLAC began; DecoderTell uses the
// same base.
FLAC__StreamDecoderSeekStatus DecoderSeek(const FLAC__StreamDecoder*, FLAC__uint64 offset, void* data)
{
    try
    {
        static_cast<YFLACDecoderClient*>(data)->stream->Seek(static_cast<int64_t>(offset), YStream::kSeekFromStart);
    }
    catch (...)
    {
        return FLAC__STREAM_DECODER_SEEK_STATUS_ERROR;
    }
    return FLAC__STREAM_DECODER_SEEK_STATUS_OK;
}

FLAC__StreamDecoderTellStatus DecoderTell(const FLAC__StreamDecoder*, FLAC__uint64* offset, void* data)
{
    try
    {
        *offset = static_cast<FLAC__uint64>(static_cast<YFLACDecoderClient*>(data)->stream->GetPosition());
    }
    catch (...)
    {
        return FLAC__STREAM_DECODER_TELL_STATUS_ERROR;
    }
    return FLAC__STREAM_DECODER_TELL_STATUS_OK;
}

FLAC__StreamDecoderLengthStatus DecoderLength(const FLAC__StreamDecoder*, FLAC__uint64* length, void* data)
{
    try
    {
        *length = static_cast<FLAC__uint64>(static_cast<YFLACDecoderClient*>(data)->stream->GetSize());
    }
    catch (...)
    {
        // Reported as unsupported, not as an error, because a stream may be unable to tell its
        // size and can still be decoded in sequence.
        return FLAC__STREAM_DECODER_LENGTH_STATUS_UNSUPPORTED;
    }
    return FLAC__STREAM_DECODER_LENGTH_STATUS_OK;
}

FLAC__bool DecoderEof(const FLAC__StreamDecoder*, void* data)
{
    try
    {
        return static_cast<YFLACDecoderClient*>(data)->stream->IsEnd();
    }
    catch (...)
    {
        // A stream that cannot answer is treated as ended, so the decoder does not go on asking
        // for data.
        return true;
    }
}

FLAC__StreamDecoderWriteStatus DecoderWrite(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                            const FLAC__int32* const buffer[], void* data)
{
    auto* client = static_cast<YFLACDecoderClient*>(data);
    const int32_t n = static_cast<int32_t>(frame->header.blocksize);
    const int32_t frameChannels = static_cast<int32_t>(frame->header.channels);
    // No STREAMINFO has set up the vectors, or their allocation failed; channels[0] below needs at
    // least one.
    if (client->channels.empty())
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    // Only as many samples as the limit allows are kept.
    const int64_t room = client->sampleLimit - static_cast<int64_t>(client->channels[0].size());
    // With a limit of 10000 and 8192 samples kept, a block of 4096 has room for 1808; the rest is
    // dropped and the limit test below stops the decoding.
    const int32_t take = static_cast<int32_t>(std::max<int64_t>(0, std::min<int64_t>(n, room)));
    try
    {
        for (int32_t c = 0; c < static_cast<int32_t>(client->channels.size()); ++c)
        {
            std::vector<int32_t>& out = client->channels[c];
            const size_t start = out.size();
            out.resize(start + static_cast<size_t>(take));
            for (int32_t i = 0; i < take; ++i)
            {
                // A frame with fewer channels than announced gives zeros for the missing ones,
                // which keeps the vectors equally long; surplus channels are ignored.
                const int32_t value = c < frameChannels ? buffer[c][i] : 0;
                // The product is formed in 64 bits so that a value too large for the announced
                // depth cannot overflow the multiplication.
                out[start + static_cast<size_t>(i)] =
                    static_cast<int32_t>(static_cast<int64_t>(value) * client->sampleFactor);
            }
        }
    }
    catch (...)
    {
        client->outOfMemory = true;
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    }
    // Also true when the stream ends exactly at the limit; ReadFLAC accepts that abort through
    // limitReached.
    if (static_cast<int64_t>(client->channels[0].size()) >= client->sampleLimit)
    {
        client->limitReached = true;
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    }
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void DecoderMetadata(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* data)
{
    // Fields that STREAMINFO leaves at zero keep the client's zero defaults, and ReadFLAC's range
    // checks then refuse the file.
    if (metadata->type != FLAC__METADATA_TYPE_STREAMINFO)
        return;
    auto* client = static_cast<YFLACDecoderClient*>(data);
    const FLAC__StreamMetadata_StreamInfo& info = metadata->data.stream_info;
    if (info.sample_rate != 0)
        client->sampleRate = static_cast<int32_t>(info.sample_rate);
    if (info.channels != 0)
        client->channelCount = static_cast<int32_t>(info.channels);
    if (info.bits_per_sample != 0)
        client->bitsPerSample = static_cast<int32_t>(info.bits_per_sample);
    try
    {
        client->channels.resize(static_cast<size_t>(std::max(client->channelCount, 0)));
    }
    catch (...)
    {
        // This callback returns nothing and cannot stop the decoder. The vectors stay empty, so
        // the next DecoderWrite aborts and ReadFLAC reports the lack of memory.
        client->outOfMemory = true;
    }
    // Every depth is brought to full scale of 32 bits.
    const int32_t bits = client->bitsPerSample;
    client->sampleFactor = bits >= 1 && bits < 32 ? int32_t{1} << (32 - bits) : 1;
}

// Does nothing, so a reported error does not by itself end the decoding; ReadFLAC judges by the
// processing result and the collected format.
void DecoderError(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {}

FLAC__StreamEncoderWriteStatus EncoderWrite(const FLAC__StreamEncoder*, const FLAC__byte buffer[], size_t bytes,
                                            uint32_t, uint32_t, void* data)
{
    if (bytes == 0)
        return FLAC__STREAM_ENCODER_WRITE_STATUS_FATAL_ERROR;
    try
    {
        static_cast<YStream*>(data)->Write(buffer, static_cast<int64_t>(bytes));
    }
    catch (...)
    {
        return FLAC__STREAM_ENCODER_WRITE_STATUS_FATAL_ERROR;
    }
    return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
}

// libFLAC seeks back at the end to complete STREAMINFO. Answering unsupported instead of error
// lets it finish on a stream that cannot seek, with that header left as first written.
FLAC__StreamEncoderSeekStatus EncoderSeek(const FLAC__StreamEncoder*, FLAC__uint64 offset, void* data)
{
    try
    {
        static_cast<YStream*>(data)->Seek(static_cast<int64_t>(offset), YStream::kSeekFromStart);
    }
    catch (...)
    {
        return FLAC__STREAM_ENCODER_SEEK_STATUS_UNSUPPORTED;
    }
    return FLAC__STREAM_ENCODER_SEEK_STATUS_OK;
}

// Gives absolute stream positions, the base EncoderSeek expects, so encoding may start in the
// middle of a stream.
FLAC__StreamEncoderTellStatus EncoderTell(const FLAC__StreamEncoder*, FLAC__uint64* offset, void* data)
{
    *offset = static_cast<FLAC__uint64>(static_cast<YStream*>(data)->GetPosition());
    return FLAC__STREAM_ENCODER_TELL_STATUS_OK;
}

// Deletes the encoder on every path.
struct YEncoderHolder
{
    FLAC__StreamEncoder* encoder;
    ~YEncoderHolder() { FLAC__stream_encoder_delete(encoder); }
};

// Appends libFLAC's text for the encoder state. The state has to be read before the throw, because
// unwinding runs YEncoderHolder and deletes the encoder.
[[noreturn]] void ThrowWithState(const char* message, FLAC__StreamEncoder* encoder)
{
    const FLAC__StreamEncoderState state = FLAC__stream_encoder_get_state(encoder);
    YString text(message);
    text += FLAC__StreamEncoderStateString[state];
    throw YException(text);
}

} // namespace

void YSampleBuffer::ReadFLAC(YStream& stream, int64_t maxSamples)
{
    // Like the other readers, the buffer starts empty: nothing of an earlier file (its samples
    // after a failure, its kept chunks after a success) stays with this one.
    Clear();
    YFLACDecoderClient client;
    client.stream = &stream;
    // Without a caller's limit the cap is the largest int32, so the vector size still fits the
    // buffer's length.
    client.sampleLimit = maxSamples > 0 ? maxSamples : std::numeric_limits<int32_t>::max();
    FLAC__StreamDecoder* decoder = FLAC__stream_decoder_new();
    if (decoder == nullptr)
        throw YException("Error allocating FLAC decoder.");
    FLAC__stream_decoder_set_md5_checking(decoder, true);
    if (FLAC__stream_decoder_init_stream(decoder, DecoderRead, DecoderSeek, DecoderTell, DecoderLength, DecoderEof,
                                         DecoderWrite, DecoderMetadata, DecoderError,
                                         &client) != FLAC__STREAM_DECODER_INIT_STATUS_OK)
    {
        FLAC__stream_decoder_delete(decoder);
        throw YException("Error initializing FLAC decoder.");
    }
    bool ok = FLAC__stream_decoder_process_until_end_of_stream(decoder) != 0;
    // Deleted before the checks below, so their exceptions cannot leak it; the results live in
    // client.
    FLAC__stream_decoder_delete(decoder);
    // Tested first, because the abort that follows a failed allocation would otherwise be reported
    // as an unreadable file.
    if (client.outOfMemory)
        throw YException("Out of memory.");
    // Stopping at the caller's limit keeps what was decoded up to it.
    ok = ok || client.limitReached;
    if (!ok || client.bitsPerSample < 8 || client.bitsPerSample > 64 || client.sampleRate < 11000 ||
        client.sampleRate > 9999999 || client.channelCount < 1 || client.channelCount > 8 || client.channels.empty())
        throw YException("Could not load FLAC file.");
    // Channel 0 speaks for the others because DecoderWrite appends the same number of samples to
    // each.
    const int32_t newLength = static_cast<int32_t>(client.channels[0].size());
    if (client.channelCount != channelCount || newLength != length ||
        std::abs(client.sampleRate - sampleRate) >= 1e-10 || borrowed)
    {
        Clear();
        sampleRate = client.sampleRate;
        // No real count equals -1, so Allocate sees a change and builds the channels even when
        // count and length look the same.
        channelCount = -1;
        Allocate(client.channelCount, newLength);
    }
    bitsPerSample = client.bitsPerSample;
    // The second bound covers a buffer without stored channels, as can happen when the stream held
    // no samples.
    for (int32_t c = 0; c < client.channelCount && c < channelData.Count(); ++c)
    {
        const std::vector<int32_t>& in = client.channels[static_cast<size_t>(c)];
        float* out = channelData[c];
        // Scaled in double because an int32 exceeds float precision. The 16-bit peak 32767 was
        // stored as 2147418112 and comes out as about 0.99997.
        for (int32_t i = 0; i < newLength; ++i)
            out[i] = static_cast<float>(in[static_cast<size_t>(i)] * (1.0 / 2147483647.0));
    }
}

void YSampleBuffer::WriteFLAC(YStream& stream) const
{
    FLAC__StreamEncoder* encoder = FLAC__stream_encoder_new();
    if (encoder == nullptr)
        throw YException("Error allocating FLAC encoder.");
    YEncoderHolder holder{encoder};
    // At least one channel, as the encoder needs one and the block size is divided by this count.
    const int32_t channels = std::max(channelCount, 1);
    // Just two depths are written: 24 bits for sources of 24 bits or more, 16 bits for the rest.
    const bool wide = bitsPerSample >= 24;
    // The setters work only before the encoder is initialised and return false on refusal; the
    // results are gathered for one check. With verify on, the encoder decodes its own output and
    // fails if it differs from the input.
    bool ok = FLAC__stream_encoder_set_verify(encoder, true) != 0;
    ok &= FLAC__stream_encoder_set_compression_level(encoder, 8) != 0;
    ok &= FLAC__stream_encoder_set_channels(encoder, static_cast<uint32_t>(channels)) != 0;
    ok &= FLAC__stream_encoder_set_bits_per_sample(encoder, wide ? 24 : 16) != 0;
    ok &= FLAC__stream_encoder_set_sample_rate(encoder, static_cast<uint32_t>(std::llround(sampleRate))) != 0;
    ok &= FLAC__stream_encoder_set_total_samples_estimate(encoder, static_cast<FLAC__uint64>(std::max(length, 0))) != 0;
    if (!ok)
        throw YException("Error initializing FLAC encoder.");
    const FLAC__StreamEncoderInitStatus status =
        FLAC__stream_encoder_init_stream(encoder, EncoderWrite, EncoderSeek, EncoderTell, nullptr, &stream);
    // Initialising also rejects more channels than FLAC's eight, so framesPerBlock below is at
    // least 512 and the loop advances.
    if (status != FLAC__STREAM_ENCODER_INIT_STATUS_OK)
    {
        YString text("Error initializing FLAC encoder.");
        text += FLAC__StreamEncoderInitStatusString[status];
        throw YException(text);
    }
    FLAC__int32 block[4096];
    // Whole frames only: three channels give 1365 frames, which fill 4095 of the 4096 slots.
    const int32_t framesPerBlock = 4096 / channels;
    for (int32_t start = 0; start < length; start += framesPerBlock)
    {
        const int32_t frames = std::min(framesPerBlock, length - start);
        for (int32_t i = 0; i < frames; ++i)
        {
            for (int32_t c = 0; c < channels; ++c)
            {
                // Channels that are not stored, NaN and infinity are written as silence; a NaN
                // would pass through clamp and has no valid integer conversion.
                const float sample = c < channelData.Count() && std::isfinite(channelData[c][start + i])
                                         ? channelData[c][start + i]
                                         : 0.0f;
                // Values beyond full scale are limited to the coded range.
                FLAC__int32 value;
                // The fraction is cut towards zero, so 0.5 gives 4194302. A sample of 1.0 gives
                // 8388605, slightly inside the range, and 1.5 is held at 8388607.
                if (wide)
                    value = static_cast<FLAC__int32>(std::clamp(std::trunc(sample * 8388605.0), -8388608.0, 8388607.0));
                else
                    value = static_cast<FLAC__int32>(std::clamp(std::trunc(sample * 32765.0f), -32768.0f, 32767.0f));
                // Frames are interleaved: in stereo, channel 1 of frame 5 goes to slot 11.
                block[i * channels + c] = value;
            }
        }
        // The count is in frames, not in filled slots.
        if (!FLAC__stream_encoder_process_interleaved(encoder, block, static_cast<uint32_t>(frames)))
            ThrowWithState("Error encoding FLAC stream.", encoder);
    }
    // Writes out the samples still held by the encoder and completes the stream. It is called here
    // because the holder's delete could not report a failure.
    if (!FLAC__stream_encoder_finish(encoder))
        ThrowWithState("Error finishing FLAC stream.", encoder);
}

} // namespace corvale
