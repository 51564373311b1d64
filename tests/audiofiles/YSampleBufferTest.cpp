/*
 * Exercises YSampleBuffer on signals built in memory: owned and borrowed storage, FLAC written and
 * read back through a memory stream, resampling of a whole buffer, and rendering from one buffer
 * into another. The inputs are constants, ramps, sines and an impulse, so that most expected
 * values can be worked out by hand. Clearing or detaching drops the storage but keeps the channel
 * count, which is why the tests ask for the stored channel count separately. In the rendering
 * tests the last argument chooses between adding and replacing, and so what happens to outputs for
 * which the source has nothing.
 */
#include "audiofiles/YSampleBuffer.h"
#include "audiofiles/YRIFFChunkList.h"
#include "core/YException.h"
#include "dsp/envelopes/YEnvelope.h"
#include "dsp/envelopes/YEnvelopeEvaluator.h"
#include "io/streams/YMemoryStream.h"
#include "io/files/YPath.h"
#include "module/YDataFolders.h"
#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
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
    // Indices before the first sample and past the last one are readable and silent. Interpolation
    // reads neighbours on both sides, so it can rely on these guard samples.
    EXPECT_EQ(buffer.GetChannel(0)[-1], 0.0f);
    EXPECT_EQ(buffer.GetChannel(1)[1000], 0.0f);
    EXPECT_EQ(buffer.GetChannel(1)[1002], 0.0f);
    buffer.GetChannel(1)[5] = 0.75f;
    buffer.Allocate(2, 1000);
    EXPECT_EQ(buffer.GetChannel(1)[5], 0.75f);
    // Near 48000 neighbouring doubles lie about 7e-12 apart, so this sum really is a different
    // number. An exact comparison would take it for a new rate; the samples have to survive it.
    buffer.SetFormat(2, 48000.0 + 1e-11, 1000, false);
    EXPECT_EQ(buffer.GetChannel(1)[5], 0.75f);
    // With the last argument true the samples are zeroed even though the format is the same.
    buffer.SetFormat(2, 48000.0, 1000, true);
    EXPECT_EQ(buffer.GetChannel(1)[5], 0.0f);
    // The format outlives the storage: two channels are still reported, but none is stored.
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
    // Four whole periods fill the buffer. After doubling the length, output i stands for source
    // position i / 2, so the expected sine below divides by 8192 instead of 4096.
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
    // The 32-bit case is written as 24 bits, and the rate 44100.4 comes back as 44100. The
    // tolerances follow the stored depth: a 16-bit step is about 3e-5 and a 24-bit step about
    // 1.2e-7.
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
        // A full-scale sample is the edge case for conversion to integers. It is tested on its own
        // below, so the comparison of the sines starts at index 1.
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
        // Comparing the last channel matters in the stereo case: its sine runs at twice the
        // frequency of channel 0, so a reader that repeated or swapped channels would fail.
        for (int32_t i = 1; i < 8192; i += 61)
            ASSERT_NEAR(loaded.GetChannel(c.channels - 1)[i], source.GetChannel(c.channels - 1)[i], c.tolerance);
        if (c.bits == 16)
        {
            // At 16 bits a sample of 1.0 is stored as 32765, not 32767, and reads back as about
            // 0.99991.
            EXPECT_FLOAT_EQ(loaded.GetChannel(0)[0], static_cast<float>(32765.0 * 65536.0 / 2147483647.0));
        }

        // Read into a buffer of the same format that kept a WAV file's chunks: the chunks go
        // with the old file.
        stream.Seek(0, YStream::kSeekFromStart);
        loaded.SetCustomChunks(std::make_unique<YRIFFChunkList>());
        loaded.ReadFLAC(stream);
        EXPECT_EQ(loaded.GetLength(), 8192);
        EXPECT_EQ(loaded.GetCustomChunks(), nullptr);

        // A limit cuts the stream there instead of failing.
        stream.Seek(0, YStream::kSeekFromStart);
        YSampleBuffer limited;
        // The limit is 4097 samples per channel, so the stereo case ends there too. An odd count
        // cannot be reached by whole blocks of an even size, so the cut has to fall inside a
        // block.
        limited.ReadFLAC(stream, 8193 - 4096);
        EXPECT_EQ(limited.GetLength(), 4097);
    }

    // The writer accepts 8000 Hz but the reader refuses it, which gives a well-formed stream that
    // still fails to load. The target holds ten samples beforehand so that the failure has
    // something to remove.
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
    // A failed read leaves the buffer empty, not with the samples of the earlier file.
    EXPECT_EQ(target.GetLength(), 0);
    EXPECT_EQ(target.GetStoredChannelCount(), 0);

    YMemoryStream garbage;
    // The 24 bytes are the text without its terminating zero.
    garbage.Write("not a flac stream at all", 24);
    garbage.Seek(0, YStream::kSeekFromStart);
    EXPECT_THROW(target.ReadFLAC(garbage), YException);
}


TEST(YSampleBufferTest, ViewsAndTheSamplesFolder)
{
    YSampleBuffer source;
    source.SetFormat(2, 44100.0, 100, true);
    source.fileName = "a.wav";
    source.bitsPerSample = 16;
    YSampleBuffer view;
    view.bitsPerSample = 24;
    view.AttachRange(source, 1000000000, 10);
    EXPECT_EQ(view.GetLength(), 100);
    // The view keeps its own depth, 24 against the source's 16, but takes over the file name.
    EXPECT_EQ(view.bitsPerSample, 24);
    EXPECT_EQ(view.fileName, YString("a.wav"));
    EXPECT_EQ(view.GetChannel(1), source.GetChannel(1) + 10);
    view.Clear();
    EXPECT_EQ(source.GetChannel(1)[5], 0.0f); // still owned and readable by the source

    YSampleBuffer attached;
    // With zero channels the null pointer array is accepted and nothing is stored.
    attached.Attach(nullptr, 0, 50);
    EXPECT_EQ(attached.GetStoredChannelCount(), 0);
    float samples[8] = {};
    // Both channels lie in one array, four samples each.
    float* channels[2] = {samples, samples + 4};
    attached.Attach(channels, 2, 4);
    attached.Detach();
    EXPECT_EQ(attached.GetChannelCount(), 2);
    EXPECT_EQ(attached.GetStoredChannelCount(), 0);
    EXPECT_EQ(attached.GetCustomChunks(), nullptr);

    EXPECT_EQ(YSampleBuffer::GetDefaultSamplesFolder(),
              CombinePath(GetSystemFolderPath(kFolderCommonAppData), YString("Samples")));
    EXPECT_TRUE(YSampleBuffer::GetSamplesRoot().IsEmpty());
}

// Also sets the rate to 48000. The format is set without clearing, since the loop overwrites each
// sample anyway; tests call it again to reset a destination between renders.
void FillConstant(YSampleBuffer& buffer, int32_t channels, int32_t length, float value)
{
    buffer.SetFormat(channels, 48000.0, length, false);
    for (int32_t c = 0; c < channels; ++c)
    {
        for (int32_t i = 0; i < length; ++i)
            buffer.GetChannel(c)[i] = value;
    }
}

TEST(YSampleBufferTest, SincResamplingMatchesTheKernelsFigures)
{
    YSampleBuffer constant;
    FillConstant(constant, 1, 1000, 1.0f);
    constant.fileName = "x.wav";
    constant.bitsPerSample = 24;
    constant.SetCustomChunks(std::make_unique<YRIFFChunkList>());
    constant.ResampleToLength(1000);
    EXPECT_NE(constant.GetCustomChunks(), nullptr); // the same length changes nothing
    constant.ResampleToLength(2000);
    ASSERT_EQ(constant.GetLength(), 2000);
    EXPECT_EQ(constant.GetCustomChunks(), nullptr);
    EXPECT_TRUE(constant.fileName.IsEmpty());
    EXPECT_EQ(constant.bitsPerSample, 24);
    EXPECT_EQ(constant.sampleRate, 48000.0);
    EXPECT_FALSE(constant.IsBorrowed());
    const float* y = constant.GetChannel(0);
    // Position 0 sees ones from there on and silence before it, so it gets half of the kernel's
    // sum plus half of its centre: about (1 + 0.8315) / 2 = 0.916. Output 1999 reads at 999.5,
    // midway between the last sample and silence, hence about 0.5.
    EXPECT_NEAR(y[0], 0.9157425f, 1e-6f);
    EXPECT_NEAR(y[1], 1.1124812f, 1e-6f);
    EXPECT_NEAR(y[1999], 0.4999991f, 1e-6f);
    // Sixty outputs are left out at each end, 0 to 59 and 1940 to 1999. At two outputs per source
    // sample that is 30 source samples of edge effect.
    for (int32_t i = 60; i <= 1939; ++i)
        ASSERT_NEAR(y[i], 1.0f, 2e-5f) << i;

    YSampleBuffer impulse;
    FillConstant(impulse, 1, 200, 0.0f);
    // An impulse makes the output trace the kernel itself. Source sample 100 lands on output 200,
    // so outputs 198 to 202 show the kernel at -1, -0.5, 0, 0.5 and 1 source samples.
    impulse.GetChannel(0)[100] = 1.0f;
    impulse.ResampleToLength(400, true, true);
    const float expected[5] = {0.1586992f, 0.6124609f, 0.8314724f, 0.6124609f, 0.1586992f};
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_NEAR(impulse.GetChannel(0)[198 + i], 0.5f * expected[i], 1e-6f) << i; // compensated by 200 / 400
}

TEST(YSampleBufferTest, RenderResampledReadsPiecesAndSilence)
{
    YSampleBuffer ramp;
    ramp.SetFormat(1, 48000.0, 100, false);
    for (int32_t i = 0; i < 100; ++i)
        ramp.GetChannel(0)[i] = static_cast<float>(i);
    YSampleBuffer out;
    FillConstant(out, 1, 200, 7.0f);
    {
        test::YRealtimeChecker checker;
        // The position returned is 99, not 200 * 0.5 = 100, because the source runs out first.
        // Output 195 reads at 97.5 and takes samples 96 to 99; output 196, at 98, would need
        // sample 100, so silence starts there.
        EXPECT_EQ(out.RenderResampled(0, 200, ramp, 0.0, 0.5, 1.0f, 0.0f, 1.0f, nullptr, false), 99.0);
        EXPECT_REALTIME_CLEAN(checker);
    }
    EXPECT_FLOAT_EQ(out.GetChannel(0)[3], 1.5f);
    EXPECT_FLOAT_EQ(out.GetChannel(0)[195], 97.5f);
    for (int32_t i = 196; i < 200; ++i)
        EXPECT_EQ(out.GetChannel(0)[i], 0.0f) << i;

    // A negative start leads with silence when replacing and leaves the destination when adding.
    FillConstant(out, 1, 10, 7.0f);
    // Outputs 0 to 2 read at -2.5, -1.5 and -0.5, before the source begins, and still count
    // towards the returned -2.5 + 10 = 7.5. Output 3 adds (9 * 0 + 9 * 1 - 0 - 2) / 16 = 0.4375 to
    // the 7 already there.
    EXPECT_DOUBLE_EQ(out.RenderResampled(0, 10, ramp, -2.5, 1.0, 1.0f, 0.0f, 1.0f, nullptr, true), 7.5);
    EXPECT_EQ(out.GetChannel(0)[2], 7.0f);
    // The first read lies at 0.5: the cubic through 0 (the guard before sample 0), 0, 1, 2.
    EXPECT_FLOAT_EQ(out.GetChannel(0)[3], 7.4375f);
    out.RenderResampled(0, 10, ramp, -2.5, 1.0, 1.0f, 0.0f, 1.0f, nullptr, false);
    EXPECT_EQ(out.GetChannel(0)[2], 0.0f);
    EXPECT_FLOAT_EQ(out.GetChannel(0)[4], 1.5f);

    // Long renders go in pieces of 1,024 and return the position after the last output.
    YSampleBuffer longSource;
    // The render reads up to about 3 + 2500 * 2 = 5003, so 6000 samples keep the end of the source
    // out of play. Its 2500 outputs split into 1024, 1024 and 452, and the last one checked lies
    // in the short piece.
    FillConstant(longSource, 1, 6000, 0.5f);
    YSampleBuffer longOut;
    FillConstant(longOut, 1, 2500, 0.0f);
    EXPECT_DOUBLE_EQ(longOut.RenderResampled(0, 2500, longSource, 3.0, 2.0, 2.0f, 0.0f, 1.0f, nullptr, false),
                     3.0 + 2500 * 2.0);
    EXPECT_FLOAT_EQ(longOut.GetChannel(0)[2499], 1.0f);

    // A step that does not move forward reads nothing.
    for (const double step : {0.0, -1.0, std::nan(""), HUGE_VAL})
    {
        FillConstant(out, 1, 10, 7.0f);
        out.RenderResampled(0, 10, ramp, 0.0, step, 1.0f, 0.0f, 1.0f, nullptr, true);
        EXPECT_EQ(out.GetChannel(0)[5], 7.0f);
        out.RenderResampled(0, 10, ramp, 0.0, step, 1.0f, 0.0f, 1.0f, nullptr, false);
        EXPECT_EQ(out.GetChannel(0)[5], 0.0f);
    }
}

TEST(YSampleBufferTest, RenderResampledMapsChannelsWithPanoramaWidthAndEnvelope)
{
    YSampleBuffer mono;
    FillConstant(mono, 1, 100, 0.5f);
    YSampleBuffer stereo;
    FillConstant(stereo, 2, 100, 0.25f);
    for (int32_t i = 0; i < 100; ++i)
        stereo.GetChannel(1)[i] = 0.5f;
    YSampleBuffer out;
    FillConstant(out, 2, 10, 9.0f);
    out.RenderResampled(0, 10, mono, 0.0, 1.0, 2.0f, 0.0f, 1.0f, nullptr, false);
    EXPECT_EQ(out.GetChannel(0)[4], 1.0f);
    EXPECT_EQ(out.GetChannel(1)[4], 1.0f);
    // Panning folds the far channel in instead of muting it: the right side gets (0.25 + 0.5) * 2
    // = 1.5.
    out.RenderResampled(0, 10, stereo, 0.0, 1.0, 2.0f, 1.0f, 1.0f, nullptr, false); // fully right
    EXPECT_NEAR(out.GetChannel(0)[4], 0.0f, 1e-7f);
    EXPECT_NEAR(out.GetChannel(1)[4], 1.5f, 1e-6f);
    out.RenderResampled(0, 10, stereo, 0.0, 1.0, 1.0f, 0.0f, -1.0f, nullptr, false); // swapped
    EXPECT_NEAR(out.GetChannel(0)[4], 0.5f, 1e-6f);
    EXPECT_NEAR(out.GetChannel(1)[4], 0.25f, 1e-6f);

    YSampleBuffer three;
    FillConstant(three, 3, 10, 9.0f);
    three.RenderResampled(0, 10, stereo, 0.0, 1.0, 1.0f, 0.0f, 1.0f, nullptr, false);
    EXPECT_EQ(three.GetChannel(2)[4], 0.25f); // channel 2 repeats source channel 0

    // The envelope's x axis is in source samples: a ramp 0 .. 1 over the first sample.
    YEnvelope envelope;
    // Points the envelope may start with are dropped first, so the two added below form the ramp
    // alone.
    envelope.GetPoints().DeleteAll();
    envelope.AddPoint(new YEnvelopePoint(0.0, 0.0, 0.0));
    envelope.AddPoint(new YEnvelopePoint(1.0, 1.0, 0.0));
    envelope.Update();
    YEnvelopeEvaluator evaluator;
    evaluator.Prepare(envelope, true, true);
    YSampleBuffer single;
    FillConstant(single, 1, 10, 0.0f);
    {
        test::YRealtimeChecker checker;
        // Ten outputs at a step of 0.1 read positions 0 to 0.9, which stay on the ramp. An
        // envelope indexed by output samples would have reached its end at output 1.
        single.RenderResampled(0, 10, mono, 0.0, 0.1, 4.0f, 0.0f, 1.0f, &evaluator, false);
        EXPECT_REALTIME_CLEAN(checker);
    }
    // The expected value takes the ramp from the evaluator itself, so by itself it would not
    // notice a flat envelope; the comparison after the loop requires a rise.
    for (int32_t i = 0; i < 10; ++i)
        EXPECT_NEAR(single.GetChannel(0)[i], 0.5f * 4.0f * evaluator.GetValue(0.1 * i), 1e-5f) << i;
    EXPECT_GT(single.GetChannel(0)[9], single.GetChannel(0)[0]);

    // The cubic path of ResampleToLength, with gain compensation.
    YSampleBuffer halved;
    FillConstant(halved, 1, 1000, 1.0f);
    // Halving the length with compensation scales by 1000 / 500, which turns the constant 1 into
    // 2.
    halved.ResampleToLength(500, false, true);
    ASSERT_EQ(halved.GetLength(), 500);
    EXPECT_FLOAT_EQ(halved.GetChannel(0)[100], 2.0f);
}

} // namespace
} // namespace corvale
