#include "audiofiles/YSampleBuffer.h"
#include "core/YException.h"
#include "io/YMemoryStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace corvale
{
namespace
{

TEST(YSampleBufferTest, StorageKeepsSamplesUntilTheFormatChanges)
{
    YSampleBuffer buffer;
    EXPECT_EQ(buffer.GetChannelCount(), 0);
    EXPECT_EQ(buffer.GetLength(), 0);
    EXPECT_EQ(buffer.sampleRate, 48000.0);
    EXPECT_EQ(buffer.bitsPerSample, 32);
    buffer.Allocate(2, 1000);
    EXPECT_EQ(buffer.GetChannel(0)[-1], 0.0f);
    EXPECT_EQ(buffer.GetChannel(1)[1000], 0.0f);
    EXPECT_EQ(buffer.GetChannel(1)[1002], 0.0f);
    buffer.GetChannel(1)[5] = 0.75f;
    buffer.Allocate(2, 1000);
    EXPECT_EQ(buffer.GetChannel(1)[5], 0.75f);
    buffer.SetFormat(2, 48000.0 + 1e-11, 1000, false);
    EXPECT_EQ(buffer.GetChannel(1)[5], 0.75f);
    buffer.SetFormat(2, 48000.0, 1000, true);
    EXPECT_EQ(buffer.GetChannel(1)[5], 0.0f);
    buffer.Clear();
    EXPECT_EQ(buffer.GetChannelCount(), 2);
    EXPECT_EQ(buffer.GetStoredChannelCount(), 0);
    buffer.Allocate(2, 0);
    EXPECT_EQ(buffer.GetStoredChannelCount(), 0);

    std::vector<float> mine(16, 0.5f);
    float* channel = mine.data();
    buffer.Attach(&channel, 1, 16);
    EXPECT_TRUE(buffer.IsBorrowed());
    buffer.Clear();
    EXPECT_EQ(mine[3], 0.5f); // borrowed storage is left alone
}

TEST(YSampleBufferTest, SincResamplingKeepsALowSine)
{
    YSampleBuffer buffer;
    buffer.Allocate(1, 4096);
    for (int32_t i = 0; i < 4096; ++i)
        buffer.GetChannel(0)[i] = static_cast<float>(std::sin(2.0 * std::numbers::pi * 4.0 * i / 4096.0));
    buffer.ResampleToLength(8192);
    ASSERT_EQ(buffer.GetLength(), 8192);
    EXPECT_FALSE(buffer.IsBorrowed());
    // The kernel is a low-pass, not an interpolator, and the edges see silence beyond the ends.
    for (int32_t i = 200; i < 8000; i += 97)
        EXPECT_NEAR(buffer.GetChannel(0)[i], std::sin(2.0 * std::numbers::pi * 4.0 * i / 8192.0), 2e-3) << i;
}

TEST(YSampleBufferTest, FLACRoundTripAndErrors)
{
    struct Case
    {
        int32_t bits;
        int32_t channels;
        double rate;
        double tolerance;
    };
    for (const Case c : {Case{16, 2, 44100.0, 2e-4}, Case{32, 1, 48000.0, 1e-6}, Case{24, 1, 44100.4, 1e-6}})
    {
        YSampleBuffer source;
        source.SetFormat(c.channels, c.rate, 8192, false);
        source.bitsPerSample = c.bits;
        for (int32_t ch = 0; ch < c.channels; ++ch)
        {
            for (int32_t i = 0; i < 8192; ++i)
                source.GetChannel(ch)[i] = static_cast<float>(0.9 * std::sin(0.01 * i * (ch + 1)));
        }
        source.GetChannel(0)[0] = 1.0f;
        YMemoryStream stream;
        source.WriteFLAC(stream);
        stream.Seek(0, YStream::kSeekFromStart);
        YSampleBuffer loaded;
        loaded.ReadFLAC(stream);
        ASSERT_EQ(loaded.GetLength(), 8192);
        EXPECT_EQ(loaded.GetChannelCount(), c.channels);
        EXPECT_EQ(loaded.sampleRate, std::round(c.rate));
        EXPECT_EQ(loaded.bitsPerSample, c.bits >= 24 ? 24 : 16);
        for (int32_t i = 1; i < 8192; i += 61)
            ASSERT_NEAR(loaded.GetChannel(c.channels - 1)[i], source.GetChannel(c.channels - 1)[i], c.tolerance);
        if (c.bits == 16)
        {
            EXPECT_FLOAT_EQ(loaded.GetChannel(0)[0], static_cast<float>(32765.0 * 65536.0 / 2147483647.0));
        }

        // A limit cuts the stream there instead of failing.
        stream.Seek(0, YStream::kSeekFromStart);
        YSampleBuffer limited;
        limited.ReadFLAC(stream, 8193 - 4096);
        EXPECT_EQ(limited.GetLength(), 4097);
    }

    YSampleBuffer lowRate;
    lowRate.SetFormat(1, 8000.0, 100, true);
    YMemoryStream stream;
    lowRate.WriteFLAC(stream);
    stream.Seek(0, YStream::kSeekFromStart);
    YSampleBuffer target;
    target.SetFormat(1, 48000.0, 10, true);
    try
    {
        target.ReadFLAC(stream);
        FAIL() << "an 8000 Hz stream loaded";
    }
    catch (const YException& e)
    {
        EXPECT_EQ(e.GetMessage(), YString("Could not load FLAC file."));
    }
    EXPECT_EQ(target.GetLength(), 10); // a failed read leaves the buffer as it was

    YMemoryStream garbage;
    garbage.Write("not a flac stream at all", 24);
    garbage.Seek(0, YStream::kSeekFromStart);
    EXPECT_THROW(target.ReadFLAC(garbage), YException);
}

} // namespace
} // namespace corvale
