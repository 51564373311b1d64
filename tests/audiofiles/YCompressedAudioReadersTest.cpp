/*
 * Checks how compressed audio is decoded into a YSampleBuffer, using input that is synthesized and
 * encoded while the tests run. Float or integer signals go through EncodeMP3 or EncodeFLAC into a
 * byte vector, which is then read through a memory stream or written to a fixture folder and
 * loaded by file name. MP3 is lossy, so its tests compare lengths, peaks and RMS levels. FLAC is
 * lossless, so its test compares single samples with their scaled values.
 */
#include "AudioFileFixtures.h"
#include "MP3Fixture.h"

#include "audiofiles/YSampleBuffer.h"
#include "io/streams/YMemoryStream.h"

#include <FLAC/stream_encoder.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace corvale::test
{
namespace
{

std::vector<float> Sine(int32_t frames, double frequency, double amplitude, int32_t rate)
{
    std::vector<float> out(static_cast<size_t>(frames));
    for (int32_t i = 0; i < frames; ++i)
        out[static_cast<size_t>(i)] = static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * frequency * i / rate));
    return out;
}

// The count must be above zero, as 0 / 0 would give NaN. Over many periods a sine yields amplitude
// / sqrt(2), so an amplitude of 0.5 gives about 0.354.
double RMS(const float* x, int32_t count)
{
    double sum = 0.0;
    for (int32_t i = 0; i < count; ++i)
        sum += static_cast<double>(x[i]) * x[i];
    return std::sqrt(sum / count);
}

void ReadMP3Bytes(YSampleBuffer& buffer, const std::vector<uint8_t>& bytes)
{
    // The stream is handed a pointer into the vector, which has to stay alive and unchanged until
    // the read ends. A temporary passed by a caller lives that long.
    YMemoryStream stream;
    stream.AttachBuffer(static_cast<const void*>(bytes.data()), static_cast<int64_t>(bytes.size()));
    buffer.ReadMP3(stream);
}

TEST(YCompressedAudioReadersTest, MP3DecodesWholeFramesAtTheStreamsFormat)
{
    const std::vector<float> left = Sine(44100, 440.0, 0.5, 44100);
    const std::vector<float> right = Sine(44100, 1000.0, 0.25, 44100);
    const std::vector<uint8_t> encoded = EncodeMP3(left.data(), right.data(), 44100, 2, 44100, 128);
    YSampleBuffer buffer;
    // An odd depth that a reader would hardly pick by itself, so finding it again afterwards is
    // telling.
    buffer.bitsPerSample = 17;
    ReadMP3Bytes(buffer, encoded);
    EXPECT_EQ(buffer.GetChannelCount(), 2);
    EXPECT_EQ(buffer.sampleRate, 44100.0);
    EXPECT_EQ(buffer.bitsPerSample, 17); // the MP3 reader leaves the depth alone
    // An MPEG-1 Layer III frame holds 1152 samples per channel. 44100 / 1152 is about 38.3, so
    // whole frames that cover the signal come to at least 39, or 44928 samples.
    ASSERT_GE(buffer.GetLength(), 44100);
    EXPECT_EQ(buffer.GetLength() % 1152, 0);
    // Skipping 4000 samples passes the codec's delay and start-up, and 4000 + 30000 ends before
    // the tone does at 44100. The levels differ, about 0.354 against 0.177, so swapped channels
    // would fail.
    EXPECT_NEAR(RMS(buffer.GetChannel(0) + 4000, 30000), 0.5 / std::sqrt(2.0), 0.02);
    EXPECT_NEAR(RMS(buffer.GetChannel(1) + 4000, 30000), 0.25 / std::sqrt(2.0), 0.02);

    // A damaged frame in the middle is left out; the rest still loads.
    std::vector<uint8_t> damaged = encoded;
    const size_t middle = damaged.size() / 2;
    // A frame header begins with eleven set bits: 0xFF, then a byte with its top three bits set.
    // The search finds that pattern from the middle on, and zeroing four bytes from there covers
    // the length of one header.
    size_t sync = middle;
    while (sync + 1 < damaged.size() && !(damaged[sync] == 0xFF && (damaged[sync + 1] & 0xE0) == 0xE0))
        ++sync;
    ASSERT_LT(sync + 4, damaged.size());
    for (size_t i = sync; i < sync + 4; ++i)
        damaged[i] = 0;
    YSampleBuffer partial;
    ReadMP3Bytes(partial, damaged);
    EXPECT_LT(partial.GetLength(), buffer.GetLength());
    // Layer III frames may keep part of their data in earlier frames, so one damaged frame can
    // cost its neighbours too. Up to three frames, 3456 samples, may go missing.
    EXPECT_GE(partial.GetLength(), buffer.GetLength() - 3 * 1152);
    EXPECT_EQ(partial.GetLength() % 1152, 0);
}

TEST(YCompressedAudioReadersTest, MP3ClampsFullScaleAndSpreadsMonoFramesOverBothChannels)
{
    // Fifty samples high and fifty low make a 441 Hz square at 44100 Hz.
    std::vector<float> square(22050);
    for (size_t i = 0; i < square.size(); ++i)
        square[i] = (i / 50) % 2 == 0 ? 1.0f : -1.0f;
    YSampleBuffer loud;
    ReadMP3Bytes(loud, EncodeMP3(square.data(), square.data(), 22050, 1, 44100, 128));
    ASSERT_GT(loud.GetLength(), 0);
    float peak = 0.0f;
    for (int32_t i = 0; i < loud.GetLength(); ++i)
        peak = std::max(peak, std::abs(loud.GetChannel(0)[i]));
    EXPECT_EQ(peak, 1.0f); // the overshoot of the square's edges is clamped

    const std::vector<float> left = Sine(22050, 300.0, 0.5, 44100);
    const std::vector<float> right = Sine(22050, 700.0, 0.3, 44100);
    std::vector<uint8_t> stream = EncodeMP3(left.data(), right.data(), 22050, 2, 44100, 128);
    const std::vector<uint8_t> mono = EncodeMP3(left.data(), left.data(), 22050, 1, 44100, 128);
    const size_t stereoBytes = stream.size();
    stream.insert(stream.end(), mono.begin(), mono.end());
    stream.insert(stream.end(), stream.begin(), stream.begin() + static_cast<ptrdiff_t>(stereoBytes));
    YSampleBuffer mixed;
    ReadMP3Bytes(mixed, stream);
    ASSERT_EQ(mixed.GetChannelCount(), 2);
    // Three parts of 22050 samples make 66150, and the result may fall short by less than one
    // frame: it must exceed 64998.
    ASSERT_GT(mixed.GetLength(), 3 * 22050 - 1152);
    // Well inside the one-channel part both channels hold the same samples.
    const int32_t from = 22050 + 4 * 1152;
    for (int32_t i = from; i < from + 8000; i += 37)
        ASSERT_EQ(mixed.GetChannel(0)[i], mixed.GetChannel(1)[i]) << i;
    // Two silent channels would also be equal, so the level is checked as well; the tone's RMS is
    // about 0.354.
    EXPECT_GT(RMS(mixed.GetChannel(0) + from, 8000), 0.2);
}

TEST(YCompressedAudioReadersTest, MP3WithoutFramesIsEmpty)
{
    FixtureFolder folder;
    const FixtureBytes text = FixtureBytes().Text("This is a text file, not MPEG audio.\n");
    YSampleBuffer buffer;
    // The extension decides the outcome for the same text: .mp3 loads as an empty buffer with rate
    // 0, while .mpg and .MPEG raise an exception.
    buffer.LoadFile(folder.Write("x.mp3", text));
    EXPECT_EQ(buffer.GetLength(), 0);
    EXPECT_EQ(buffer.GetChannelCount(), 0);
    EXPECT_EQ(buffer.sampleRate, 0.0);
    for (const char* name : {"x.mpg", "x.MPEG"})
        EXPECT_EQ(ThrownMessage([&] { buffer.LoadFile(folder.Write(name, text)); }), "Empty audio file.");

    const std::vector<float> left = Sine(4410, 440.0, 0.5, 44100);
    const std::vector<uint8_t> encoded = EncodeMP3(left.data(), left.data(), 4410, 1, 44100, 128);
    // Real frames load under .mpeg, so the exceptions above come from the content and not from the
    // extension. The buffer is the one whose loads just failed.
    buffer.LoadFile(folder.Write("x.mpeg", FixtureBytes().Raw(encoded.data(), encoded.size())));
    EXPECT_EQ(buffer.GetChannelCount(), 1);
    EXPECT_GE(buffer.GetLength(), 4410);
}

// A FLAC stream of one channel holding the given integer samples at the depth.
std::vector<uint8_t> EncodeFLAC(int32_t bits, const std::vector<int32_t>& samples)
{
    struct Sink
    {
        static FLAC__StreamEncoderWriteStatus Write(const FLAC__StreamEncoder*, const FLAC__byte buffer[], size_t bytes,
                                                    uint32_t, uint32_t, void* data)
        {
            // libFLAC hands back the last argument of the init call as data, here the vector that
            // gathers the encoded bytes in order.
            auto* out = static_cast<std::vector<uint8_t>*>(data);
            out->insert(out->end(), buffer, buffer + bytes);
            return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
        }
    };
    std::vector<uint8_t> out;
    FLAC__StreamEncoder* encoder = FLAC__stream_encoder_new();
    FLAC__stream_encoder_set_channels(encoder, 1);
    FLAC__stream_encoder_set_bits_per_sample(encoder, static_cast<uint32_t>(bits));
    FLAC__stream_encoder_set_sample_rate(encoder, 44100);
    // The settings have to be made before this call. Without a seek callback the encoder cannot go
    // back to enter the sample total, so the header leaves it unknown and a reader must find the
    // length by decoding.
    FLAC__stream_encoder_init_stream(encoder, Sink::Write, nullptr, nullptr, nullptr, &out);
    FLAC__stream_encoder_process_interleaved(encoder, samples.data(), static_cast<uint32_t>(samples.size()));
    // Finishing pushes the last, partly filled block through the callback, so it must come before
    // the encoder is deleted and the vector returned.
    FLAC__stream_encoder_finish(encoder);
    FLAC__stream_encoder_delete(encoder);
    return out;
}

TEST(YCompressedAudioReadersTest, FLACOfUncommonDepthsReachesFullScale)
{
    for (const int32_t bits : {12, 20})
    {
        SCOPED_TRACE(bits);
        // At 12 bits this is 2047 and the lowest sample is -2048; at 20 bits they are 524287 and
        // -524288.
        const int32_t top = (1 << (bits - 1)) - 1;
        std::vector<int32_t> samples(1000, 0);
        samples[10] = top;
        samples[11] = -top - 1;
        samples[12] = top / 2;
        const std::vector<uint8_t> encoded = EncodeFLAC(bits, samples);
        YMemoryStream stream;
        stream.AttachBuffer(static_cast<const void*>(encoded.data()), static_cast<int64_t>(encoded.size()));
        YSampleBuffer buffer;
        buffer.ReadFLAC(stream);
        ASSERT_EQ(buffer.GetLength(), 1000);
        EXPECT_EQ(buffer.bitsPerSample, bits);
        // Samples are scaled as if shifted up to 32 bits, then divided by 2^31 - 1. At 12 bits the
        // top gives 2047 * 2^20 / 2147483647, about 0.9995; read as a 16-bit value it would only
        // reach about 0.06.
        const double factor = std::ldexp(1.0, 32 - bits) / 2147483647.0;
        EXPECT_FLOAT_EQ(buffer.GetChannel(0)[10], static_cast<float>(top * factor));
        EXPECT_NEAR(buffer.GetChannel(0)[10], 1.0f, 1e-3f);
        EXPECT_FLOAT_EQ(buffer.GetChannel(0)[11], static_cast<float>((-top - 1) * factor));
        EXPECT_FLOAT_EQ(buffer.GetChannel(0)[12], static_cast<float>(top / 2 * factor));
    }
}

} // namespace
} // namespace corvale::test
