/*
 * Runs whole blocks through YDynamicsProcessor and compares the output with gains worked out by
 * hand for a 4:1 compressor with its threshold at -20 dB. The fixture first builds the curve and
 * the channel records, and a test may then change settings or processor options; SetUp applies
 * them, prepares the records and must come before Process. Envelopes stay in the records from
 * block to block until SetUp is called again. Further tests cover linking, look-ahead, stored
 * options, decay to silence, and finite output for random signals and extreme settings.
 */
#include "eq/YDynamicsProcessor.h"

#include "dsp/dynamics/YDynamicsCurve.h"
#include "dsp/envelopes/YEnvelope.h"
#include "io/store/YStoreContext.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLNode.h"
#include "core/maps/YHashedName.h"
#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace corvale;

namespace
{

double Db(double linear)
{
    // Zero gives minus infinity and a negative value NaN, and neither passes an EXPECT_NEAR
    // against a finite number.
    return 20.0 * std::log10(linear);
}

// A processor with zero attack and release around a 4:1 compressor above -20 dB.
struct Compressor
{
    // Fills only the settings and the records; the processor is left alone so that a test can
    // still set its fields before SetUp.
    explicit Compressor(int32_t channels = 1, int32_t mapping = 0, double amount = 1.0)
    {
        settings.Reset();
        settings.sampleRate = 48000.0;
        settings.attackSeconds = 0.0;
        settings.releaseSeconds = 0.0;
        settings.amount = amount;
        settings.levelMapping = mapping;
        YDynamicsStage stage;
        // 0.1 is -20 dB; above it, 4 dB more input give 1 dB more output.
        stage.threshold = 0.1;
        stage.ratio = 4.0;
        BuildDynamicsCurve(&stage, 1, nullptr, settings.firstCurve, 0.0, true);
        // SetUp walks over these records, so their number has to be fixed before it runs.
        records.SetCount(channels);
    }
    void SetUp()
    {
        processor.Setup(settings);
        for (YDynamicsChannel& channel : records)
        {
            processor.ResetChannelState(channel);
            processor.InitChannelState(channel);
        }
    }
    // Runs constant-amplitude blocks per channel and answers each channel's last output sample.
    std::vector<float> Run(std::vector<float> levels, int32_t n = 256, bool gainOnly = false)
    {
        std::vector<std::vector<float>> buffers;
        for (float level : levels)
            buffers.emplace_back(n, level);
        std::vector<float*> pointers;
        for (auto& b : buffers)
            pointers.push_back(b.data());
        // Input and output are the same buffers, so the audio is replaced in place. The channel
        // count comes from levels, which must not be longer than the records.
        processor.Process(pointers.data(), pointers.data(), nullptr, n, static_cast<int32_t>(levels.size()),
                          records.Data(), gainOnly);
        std::vector<float> last;
        for (auto& b : buffers)
            last.push_back(b.back());
        return last;
    }
    YDynamicsSettings settings;
    YDynamicsProcessor processor;
    YDynamicsChannelArray records;
};

} // namespace

TEST(YDynamicsProcessorTest, CompressorGivesTheGainsOfItsBreakpoints)
{
    struct Case
    {
        int32_t mapping;
        double inputDb;
        double outputDb;
    };
    // Above the threshold the output is -20 + (input + 20) / 4: 0 dB gives -15, -10 dB gives -17.5
    // and 12 dB gives -12. At -20 dB and below the level passes unchanged.
    const Case cases[] = {
        {0, 0.0, -15.0},   {1, 0.0, -15.0},   {2, 0.0, -15.0},  {0, -40.0, -40.0},
        {1, -40.0, -40.0}, {2, -40.0, -40.0}, {2, -10.0, -17.5}, {2, -20.0, -20.0},
        {2, 12.0, -12.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mapping " << c.mapping << " at " << c.inputDb << " dB");
        Compressor compressor(1, c.mapping);
        compressor.SetUp();
        const float level = static_cast<float>(std::pow(10.0, c.inputDb / 20.0));
        const std::vector<float> out = compressor.Run({level});
        EXPECT_NEAR(Db(out[0]), c.outputDb, 0.01);
    }
}

TEST(YDynamicsProcessorTest, AmountAndBypassScaleTheGain)
{
    Compressor none(1, 0, 0.0);
    none.SetUp();
    // An amount of 0 removes the whole gain change, although an input of 0 dB is 20 dB over the
    // threshold.
    EXPECT_NEAR(none.Run({1.0f})[0], 1.0f, 1e-6);

    Compressor bypassed;
    bypassed.processor.bypassed = true;
    bypassed.SetUp();
    // Bypass has to pass on the exact sample, hence no tolerance; when only gains are asked for it
    // writes 1.
    EXPECT_EQ(bypassed.Run({0.7f})[0], 0.7f);
    EXPECT_EQ(bypassed.Run({0.7f}, 64, true)[0], 1.0f);
}

TEST(YDynamicsProcessorTest, GainOnlyLeavesInputsAndWritesGains)
{
    Compressor compressor;
    compressor.SetUp();
    std::vector<float> in(128, 1.0f);
    // -5 cannot be a gain, so an output left unwritten fails below, where its Db is NaN.
    std::vector<float> out(128, -5.0f);
    float* inputs[1] = {in.data()};
    float* outputs[1] = {out.data()};
    compressor.processor.Process(inputs, outputs, nullptr, 128, 1, compressor.records.Data(), true);
    EXPECT_EQ(in, std::vector<float>(128, 1.0f));
    EXPECT_NEAR(Db(out.back()), -15.0, 0.01);
}

TEST(YDynamicsProcessorTest, LinkedChannelsShareOneGain)
{
    Compressor linked(2);
    linked.processor.channelLink = 1.0;
    linked.SetUp();
    std::vector<float> out = linked.Run({1.0f, 1.0f});
    // With a full link one detection channel serves both outputs, so equal inputs must give
    // identical samples.
    EXPECT_EQ(linked.processor.channelsUsed, 1);
    EXPECT_EQ(out[0], out[1]);
    EXPECT_NEAR(Db(out[0]), -15.0, 0.01);

    // Independent: the quiet channel keeps unity gain; linked: it follows the loud one.
    Compressor independent(2);
    independent.SetUp();
    out = independent.Run({1.0f, 0.01f});
    EXPECT_EQ(independent.processor.channelsUsed, 2);
    EXPECT_NEAR(out[1], 0.01f, 1e-6);
    // A second SetUp clears the envelopes that the first run left in the records.
    linked.SetUp();
    out = linked.Run({1.0f, 0.01f});
    // The bound asks only for a reduction of more than a tenth and leaves the exact gain open.
    EXPECT_LT(out[1], 0.01f * 0.9f);
}

TEST(YDynamicsProcessorTest, LookAheadDelaysAudioButNotTheKey)
{
    Compressor compressor;
    compressor.processor.lookAheadDelay = 64;
    compressor.SetUp();
    std::vector<float> block(512, 0.01f);
    for (size_t i = 200; i < block.size(); ++i)
        block[i] = 1.0f;
    float* pointers[1] = {block.data()};
    compressor.processor.Process(pointers, pointers, nullptr, 512, 1, compressor.records.Data(), false);
    // Output 100 is input 36, still quiet. Output 10 lies before the first delayed sample, so it
    // comes from the empty delay and is exactly 0.
    EXPECT_NEAR(block[100], 0.01f, 1e-6);
    EXPECT_EQ(block[10], 0.0f);
    // The step reaches the output 64 samples late, already compressed, and the quiet samples just
    // before it are compressed as well.
    EXPECT_NEAR(Db(block[264]), -15.0, 0.01);
    // Output 230 is input 166 at 0.01, but the detector has already met the step at 200; the full
    // -15 dB would bring the sample to about 0.0018.
    EXPECT_LT(block[230], 0.01f * 0.5f);
}

TEST(YDynamicsProcessorTest, OptionsStoreAndMissingKeysKeepOrDefault)
{
    YDynamicsProcessor processor;
    processor.channelLink = 0.5;
    processor.lookAheadDelay = 32;
    // This flag and the next are set to the opposite of what a missing key gives, so the last
    // checks can tell a default from a kept value.
    processor.trueRmsOption = false;
    processor.superFastAttack = true;
    YStoreContext storing("Dynamics");
    // Store works in both directions: a context made from a name is written to, and one made
    // around an existing node is read from.
    processor.Store(storing, true);
    EXPECT_EQ(storing.node->GetAttributeCount(), 6);

    YDynamicsProcessor loaded;
    YStoreContext loading(0, storing.node);
    loaded.Store(loading, true);
    EXPECT_EQ(loaded.channelLink, 0.5);
    EXPECT_EQ(loaded.lookAheadDelay, 32);
    EXPECT_FALSE(loaded.trueRmsOption);
    EXPECT_TRUE(loaded.superFastAttack);

    YStoreContext empty("Dynamics");
    YStoreContext loadingEmpty(0, empty.node);
    loaded.Store(loadingEmpty, true);
    // Reading an empty node keeps the link loaded before, while the two flags go back to true and
    // false.
    EXPECT_EQ(loaded.channelLink, 0.5);
    EXPECT_TRUE(loaded.trueRmsOption);
    EXPECT_FALSE(loaded.superFastAttack);
}

TEST(YDynamicsProcessorTest, QuietOnlyOnceEveryEnvelopeHasDecayed)
{
    Compressor compressor;
    // 0.01 s is 480 samples, so the envelope cannot vanish at once when the signal ends.
    compressor.settings.releaseSeconds = 0.01;
    compressor.SetUp();
    EXPECT_TRUE(compressor.processor.AllChannelsQuiet(compressor.records.Data(), 1));
    compressor.Run({0.5f});
    EXPECT_FALSE(compressor.processor.AllChannelsQuiet(compressor.records.Data(), 1));
    // One second of detection with no new audio passed in is 100 release times, enough for the
    // envelope left by 0.5 to fall away.
    compressor.processor.DetectChannels(48000, 1, compressor.records.Data());
    EXPECT_TRUE(compressor.processor.AllChannelsQuiet(compressor.records.Data(), 1));
}

TEST(YDynamicsProcessorTest, BlocksAreRealtimeCleanFiniteAndCutIntoPieces)
{
    Compressor compressor(2);
    compressor.settings.attackSeconds = 0.002;
    compressor.settings.releaseSeconds = 0.05;
    compressor.settings.rmsLengthSeconds = 0.003;
    compressor.settings.releaseTimeMode = 1;
    compressor.processor.channelLink = 0.5;
    compressor.processor.lookAheadDelay = 16;
    compressor.processor.recordLevels = true;
    compressor.processor.recordGains = true;
    // The longest block is 2048 samples, four times this limit, so Process has to cut it and carry
    // the delay and the envelopes across the cuts.
    compressor.processor.maximumBlock = 512;
    compressor.SetUp();
    std::vector<float> left(2048);
    std::vector<float> right(2048);
    uint32_t seed = 7;
    // Built after SetUp and the buffers, so that what they allocate comes before the checked
    // stretch.
    corvale::test::YRealtimeChecker checker;
    for (int32_t call = 0; call < 1000; ++call)
    {
        const int32_t n = 1 + call * 97 % 2048;
        for (int32_t i = 0; i < n; ++i)
        {
            seed = seed * 1664525u + 1013904223u;
            // The whole int32_t range times 4.6e-10 stays within about -0.988 to 0.988.
            left[i] = static_cast<float>(static_cast<int32_t>(seed)) * 4.6e-10f;
            right[i] = 0.5f * left[i];
        }
        float* pointers[2] = {left.data(), right.data()};
        compressor.processor.Process(pointers, pointers, nullptr, n, 2, compressor.records.Data(), false);
        for (int32_t i = 0; i < n; ++i)
            ASSERT_TRUE(std::isfinite(left[i]) && std::isfinite(right[i]));
    }
    EXPECT_REALTIME_CLEAN(checker);
}

TEST(YDynamicsProcessorTest, ExtremeLoadedSettingsKeepTheOutputFinite)
{
    struct Case
    {
        double speed;
        double threshold;
        double attack;
        int32_t releaseTimeMode;
        int32_t mapping;
        int32_t releaseMode;
    };
    // A threshold far above full scale becomes the envelope floor with super-fast attack; the
    // "Slowest" release law squares the envelope.
    const Case cases[] = {
        {1.7e308, 0.3, 0.001, 1, 0, 3}, {1e300, -1e300, 1e300, 2, 2, 3}, {0.1, 1e300, 0.0, 4, 0, 3},
        {0.1, 1e30, 0.0, 0, 1, 3},      {1e20, 1e-300, 1e9, 5, 2, 3},    {0.1, 1e300, 0.5, 4, 2, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "threshold " << c.threshold << ", mode " << c.releaseTimeMode);
        Compressor compressor(2, c.mapping);
        compressor.settings.autoReleaseSpeed = c.speed;
        // This threshold belongs to the detector settings; the gain curve keeps its own threshold
        // of 0.1 from the fixture.
        compressor.settings.threshold = c.threshold;
        compressor.settings.attackSeconds = c.attack;
        compressor.settings.releaseTimeMode = c.releaseTimeMode;
        compressor.settings.releaseMode = c.releaseMode;
        compressor.processor.superFastAttack = true;
        compressor.SetUp();
        // One channel is loud and the other silent, and the records carry over between the 8
        // blocks. Run answers only last samples, so a bad value is seen if it lasts to the end of
        // a block.
        for (int32_t block = 0; block < 8; ++block)
            for (float v : compressor.Run({1.0f, 0.0f}))
                ASSERT_TRUE(std::isfinite(v));
    }
}
