/*
 * Checks that the spectral splitter divides a signal into bands by level or by transients without
 * losing or altering any of it beyond its stated gains. Most tests fill a settings record, pass it
 * to Configure and stream blocks through GetBands, asking for each band of a block before moving
 * on to the next block. One test skips the streaming and hands a crafted spectrum straight to the
 * frame step. The others cover refused settings, changing the shaping on a configured splitter,
 * and running without allocation or waiting.
 */
#include "dsp/analysis/YSpectralSplitter.h"

#include "core/YException.h"

#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace corvale
{
namespace spectral_splitter_test
{
namespace
{

// Exposes the frame step so that a crafted spectrum can be split directly.
class FrameSplitter : public YSpectralSplitter
{
public:
    // Splits one channel, so the splitter must have been configured with a single channel. The
    // bands vector holds one buffer of n floats per band.
    void SplitFrame(float* spectrum, std::vector<float*>& bands, int32_t n)
    {
        float* spectra[] = {spectrum};
        ProcessFrame(spectra, bands.data(), n);
    }
};

// Builds a record with one threshold fewer than bands, starting at -30 dB and rising by 12: three
// bands get -30 and -18. One band gets none.
YSpectralSplitterSettings LevelSettings(int32_t bands, int32_t channels, int32_t size)
{
    YSpectralSplitterSettings settings;
    settings.bandCount = bands;
    settings.channels = channels;
    settings.size = size;
    settings.sampleRate = 48000.0;
    for (int32_t i = 0; i + 1 < bands; ++i)
        settings.thresholds.push_back(-30.0 + 12.0 * i);
    return settings;
}

// Runs channels of input through GetBands in blocks of the given sizes and returns
// bands[band][channel] as whole signals.
std::vector<std::vector<std::vector<float>>> RunBands(YSpectralSplitter& splitter,
                                                      const std::vector<std::vector<float>>& input,
                                                      const std::vector<int32_t>& blocks)
{
    // The input needs at least one channel, and its channels must be equally long, because the
    // length is taken from the first.
    const int32_t channels = static_cast<int32_t>(input.size());
    const int32_t total = static_cast<int32_t>(input[0].size());
    std::vector<std::vector<std::vector<float>>> result(
        static_cast<size_t>(splitter.GetBandCount()),
        std::vector<std::vector<float>>(static_cast<size_t>(channels), std::vector<float>(total)));
    int32_t position = 0;
    size_t blockIndex = 0;
    while (position < total)
    {
        // The block sizes repeat in turn and the last block is cut to what remains. With 4096
        // samples and sizes 100 and 317, nine rounds cover 3753, then come 100 and the last 243.
        const int32_t count = std::min(blocks[blockIndex++ % blocks.size()], total - position);
        std::vector<const float*> in;
        for (const auto& channel : input)
            in.push_back(channel.data() + position);
        // Every band is fetched for the same stretch of input before the position moves, as the
        // bands share one stream.
        for (int32_t band = 0; band < splitter.GetBandCount(); ++band)
        {
            std::vector<float*> out;
            for (auto& channel : result[band])
                out.push_back(channel.data() + position);
            splitter.GetBands(band, in.data(), out.data(), count);
        }
        position += count;
    }
    return result;
}

std::vector<std::vector<float>> Noise(int32_t channels, int32_t length, uint32_t seed)
{
    // The fixed seed gives the same signal on each call, which lets two splitters be compared on
    // equal input.
    std::mt19937 generator(seed);
    std::uniform_real_distribution<float> distribution(-1.0f, 1.0f);
    std::vector<std::vector<float>> signal(static_cast<size_t>(channels), std::vector<float>(length));
    for (auto& channel : signal)
        for (float& value : channel)
            value = distribution(generator);
    return signal;
}

TEST(YSpectralSplitter, OneBandEqualsInputDelayedByTheFrameSize)
{
    struct Case
    {
        int32_t size;
        double overlap;
        int32_t channels;
        std::vector<int32_t> blocks;
    };
    // The hops are 128, 256 and 64 samples. The blocks are smaller than a frame, uneven down to a
    // single sample, and larger than a frame (1000 against 256), so frames end at many places
    // within a block.
    const Case cases[] = {
        {1024, 0.875, 2, {256}},
        {512, 0.5, 1, {37, 500, 1, 129}},
        {256, 0.75, 3, {256, 1000}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE("size " + std::to_string(c.size));
        YSpectralSplitter splitter;
        auto settings = LevelSettings(1, c.channels, c.size);
        settings.overlap = c.overlap;
        // Tilt and smoothing shape how energy is shared between bands. With a single band there is
        // nothing to share, so they must leave the signal as it is.
        settings.tilt = 3.0;
        settings.smoothingWidth = 3;
        splitter.Configure(settings);
        splitter.ResetAll();
        const int32_t length = 8 * c.size;
        const auto input = Noise(c.channels, length, 11);
        const auto bands = RunBands(splitter, input, c.blocks);
        // The delay is one full frame: with size 1024, output sample 1024 is input sample 0. The
        // tolerance covers float rounding in the transforms.
        for (int32_t ch = 0; ch < c.channels; ++ch)
            for (int32_t i = c.size; i < length; ++i)
                ASSERT_NEAR(bands[0][ch][i], input[ch][i - c.size], 2e-5f) << "channel " << ch << ", sample " << i;
        // Before the first frame is through there is nothing to give out, so the first size
        // samples must be silent.
        for (int32_t ch = 0; ch < c.channels; ++ch)
            for (int32_t i = 0; i < c.size; ++i)
                ASSERT_NEAR(bands[0][ch][i], 0.0f, 2e-5f) << "sample " << i;
    }
}

// Threshold -30 dB at slope 1: edges -36 and -24 dB.
TEST(YSpectralSplitter, BandGainsFollowTheThresholdEdges)
{
    const int32_t n = 256;
    FrameSplitter splitter;
    auto settings = LevelSettings(2, 1, n);
    settings.thresholds = {-30.0};
    splitter.Configure(settings);

    // The splitter measures magnitude x sqrt(1/N); bin 10 at -30 dB, bin 20 at 0 dB, the rest
    // silent. Each as a complex value whose phase must survive.
    const float root = std::sqrt(static_cast<float>(n));
    // Bin k takes the two floats at 2k and 2k + 1, so bin 10 is at 20 and 21 and bin 20 at 40 and
    // 41. The factors 0.6 and 0.8 form a vector of length 1, which leaves the level exact while
    // both parts are non-zero.
    std::vector<float> spectrum(n, 0.0f);
    const float at30 = std::pow(10.0f, -30.0f / 20.0f) * root;
    spectrum[20] = at30 * 0.6f;
    spectrum[21] = -at30 * 0.8f;
    spectrum[40] = root * 0.8f;
    spectrum[41] = root * 0.6f;
    std::vector<float> low(n), high(n);
    std::vector<float*> bands = {low.data(), high.data()};
    splitter.SplitFrame(spectrum.data(), bands, n);

    // A level of -30 dB lies in the middle between the edges, where both bands are 6 dB down. That
    // is a factor of 0.5012 each, or 1.0024 together, which explains the tolerance of 0.0025 on
    // the sum.
    const float sixDown = std::pow(10.0f, -6.0f / 20.0f);
    for (int32_t k : {20, 21})
    {
        EXPECT_NEAR(low[k], spectrum[k] * sixDown, 1e-4f * std::fabs(spectrum[k]));
        EXPECT_NEAR(high[k], spectrum[k] * sixDown, 1e-4f * std::fabs(spectrum[k]));
    }
    EXPECT_NEAR(std::hypot(low[20], low[21]) + std::hypot(high[20], high[21]), at30, 0.0025f * at30);
    // The low band loses 1 dB for each dB above its edge at -36: 6 dB at -30, and 36 dB at 0. The
    // high band has no loss above -24, so it passes bin 20 whole.
    const float down36 = std::pow(10.0f, -36.0f / 20.0f);
    for (int32_t k : {40, 41})
    {
        EXPECT_NEAR(high[k], spectrum[k], 1e-5f * std::fabs(spectrum[k]));
        EXPECT_NEAR(low[k], spectrum[k] * down36, 1e-4f * std::fabs(spectrum[k] * down36));
    }
    // Silence has no finite level in dB, yet these bins must come out as exactly 0 and not as NaN
    // or a small residue.
    for (int32_t k : {0, 1, 2, 3, 100})
    {
        EXPECT_EQ(low[k], 0.0f);
        EXPECT_EQ(high[k], 0.0f);
    }
}

TEST(YSpectralSplitter, SilenceGivesExactSilenceInBothModes)
{
    for (int32_t mode : {YSpectralSplitterSettings::kLevelMode, YSpectralSplitterSettings::kTransientMode})
    {
        SCOPED_TRACE(mode);
        YSpectralSplitter splitter;
        auto settings = LevelSettings(3, 2, 512);
        settings.mode = mode;
        settings.tilt = -3.0;
        settings.transientDecayTimeFactor = 0.5;
        splitter.Configure(settings);
        splitter.ResetAll();
        // Twenty frames of zeros also run through the transient averages, where dividing by an
        // empty average could produce NaN. The comparison is exact, so not even rounding noise is
        // allowed.
        const std::vector<std::vector<float>> silence(2, std::vector<float>(512 * 20, 0.0f));
        const auto bands = RunBands(splitter, silence, {128});
        for (const auto& band : bands)
            for (const auto& channel : band)
                for (float value : channel)
                    ASSERT_EQ(value, 0.0f);
    }
}

// A steady sine has no rises once the averages have filled: its weights fall to 0, so it lands in
// the lowest band.
TEST(YSpectralSplitter, TransientModePutsASteadySineIntoTheLowestBand)
{
    const int32_t n = 1024;
    YSpectralSplitter splitter;
    auto settings = LevelSettings(2, 1, n);
    settings.mode = YSpectralSplitterSettings::kTransientMode;
    settings.thresholds = {-20.0};
    // The averaging time of 0.05 s is a twentieth of the one-second signal, so the averages are
    // long filled when the measurement starts.
    settings.transientTimeSeconds = 0.05;
    settings.transientDecayTimeFactor = 0.01;
    splitter.Configure(settings);
    splitter.ResetAll();

    const int32_t length = 48000;
    std::vector<std::vector<float>> input(1, std::vector<float>(length));
    for (int32_t i = 0; i < length; ++i)
        input[0][i] = 0.5f * static_cast<float>(std::sin(2.0 * M_PI * 1000.0 * i / 48000.0));
    const auto bands = RunBands(splitter, input, {480});
    double lowEnergy = 0.0, highEnergy = 0.0;
    // Only the second half is measured, because the start of the sine is itself a rise and may put
    // energy into the upper band.
    for (int32_t i = length / 2; i < length; ++i)
    {
        lowEnergy += bands[0][0][i] * bands[0][0][i];
        highEnergy += bands[1][0][i] * bands[1][0][i];
    }
    // A factor of 1000 in energy means the upper band lies more than 30 dB below the lower one.
    EXPECT_GT(lowEnergy, 1000.0 * highEnergy);
}

TEST(YSpectralSplitter, ConfigureRejectsBadSettingsAndKeepsThePreviousOnes)
{
    YSpectralSplitter splitter;
    // A valid configuration comes first, so that each refused call has something to preserve.
    splitter.Configure(LevelSettings(2, 1, 256));
    struct Case
    {
        const char* what;
        YSpectralSplitterSettings settings;
    };
    // Each record breaks one rule and is otherwise consistent. This one starts from one band,
    // which needs no thresholds, so only the band count of 0 is wrong.
    auto noBands = LevelSettings(1, 1, 256);
    noBands.bandCount = 0;
    auto missingThreshold = LevelSettings(3, 1, 256);
    missingThreshold.thresholds.pop_back();
    auto noChannels = LevelSettings(2, 0, 256);
    auto badSize = LevelSettings(2, 1, 300);
    const Case cases[] = {{"no bands", noBands},
                          {"missing threshold", missingThreshold},
                          {"no channels", noChannels},
                          {"size not a power of two", badSize}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The settings have to be checked before anything is replaced. After the exception the
        // splitter must still report 2 bands and a size of 256.
        EXPECT_THROW(splitter.Configure(c.settings), YException);
        EXPECT_EQ(splitter.GetBandCount(), 2);
        EXPECT_EQ(splitter.GetSize(), 256);
    }
}

TEST(YSpectralSplitter, RetuneTakesTheShapingOfTheSameGeometryAndRefusesAnother)
{
    for (const int32_t mode : {YSpectralSplitterSettings::kLevelMode, YSpectralSplitterSettings::kTransientMode})
    {
        SCOPED_TRACE(mode);
        auto before = LevelSettings(3, 2, 512);
        before.mode = mode;
        // The copy keeps band count, channels, size and mode. Only the shaping changes below,
        // which is what Retune accepts.
        auto after = before;
        after.thresholds = {-50.0, -12.0};
        after.slope = 2.5;
        after.tilt = -3.0;
        after.smoothingWidth = 5;
        after.transientDecayTimeFactor = 0.3;
        // Retuned before any input, the splitter splits exactly as one configured with the new
        // shaping.
        YSpectralSplitter retuned;
        retuned.Configure(before);
        {
            test::YRealtimeChecker checker;
            // Retune runs under the checker because it must neither allocate nor wait. The new
            // record was built outside, as copying its threshold vector allocates.
            EXPECT_TRUE(retuned.Retune(after));
            EXPECT_REALTIME_CLEAN(checker);
        }
        YSpectralSplitter fresh;
        fresh.Configure(after);
        const auto input = Noise(2, 4096, 17);
        const auto got = RunBands(retuned, input, {100, 317});
        const auto want = RunBands(fresh, input, {100, 317});
        // The samples must be identical, not just close: a difference would mean that something of
        // the old shaping was left behind.
        for (size_t band = 0; band < got.size(); ++band)
            for (size_t c = 0; c < 2; ++c)
                for (size_t i = 0; i < got[band][c].size(); ++i)
                    ASSERT_EQ(got[band][c][i], want[band][c][i]) << band << " " << c << " " << i;

        // Another frame size or band count is not a retune: nothing changes.
        auto larger = after;
        larger.size = 1024;
        auto moreBands = after;
        // Despite its name, this record asks for two bands, one fewer than the three in use. One
        // threshold is dropped to match, so the record is valid and is refused only for its band
        // count.
        moreBands.bandCount = 2;
        moreBands.thresholds.pop_back();
        for (const auto* other : {&larger, &moreBands})
        {
            EXPECT_FALSE(retuned.Retune(*other));
            // Size and band count are read back after each refusal, since a Retune that failed
            // halfway could leave them mixed.
            EXPECT_EQ(retuned.GetSettings().size, 512);
            EXPECT_EQ(retuned.GetBandCount(), 3);
        }
    }
}

TEST(YSpectralSplitter, BlocksUpToTheHostMaximumNeitherAllocateNorWait)
{
    // A host maximum above the frame size, in both modes, with several bands and channels.
    constexpr int32_t kMaxBlock = 2048;
    for (const int32_t mode : {YSpectralSplitterSettings::kLevelMode, YSpectralSplitterSettings::kTransientMode})
    {
        SCOPED_TRACE(mode);
        YSpectralSplitter splitter;
        auto settings = LevelSettings(3, 2, 512);
        settings.mode = mode;
        settings.smoothingWidth = 2;
        settings.tilt = 1.5;
        // The host maximum is four times the frame size, so one call can complete several frames.
        // It is set before Configure, which has to know the largest block before streaming starts.
        settings.maxBlockSize = kMaxBlock;
        splitter.Configure(settings);
        splitter.ResetAll();
        const std::vector<int32_t> sizes = test::RealtimeBlockSizes(kMaxBlock);
        // One block of the maximum length serves for every call; shorter calls read just its
        // beginning. Input and output are allocated before the checker's scope.
        const auto input = Noise(2, kMaxBlock, 21);
        std::vector<std::vector<float>> output(2, std::vector<float>(kMaxBlock));
        const float* in[] = {input[0].data(), input[1].data()};
        float* out[] = {output[0].data(), output[1].data()};
        {
            test::YRealtimeChecker checker;
            for (const int32_t size : sizes)
            {
                for (int32_t band = 0; band < splitter.GetBandCount(); ++band)
                    splitter.GetBands(band, in, out, size);
            }
            EXPECT_REALTIME_CLEAN(checker);
        }
        // Each band overwrites the same output buffers, so what remains is a mix of the latest
        // blocks. It can therefore be tested for finite values but not against the input.
        for (const auto& channel : output)
            for (float value : channel)
                ASSERT_TRUE(std::isfinite(value));
    }
}

} // namespace
} // namespace spectral_splitter_test
} // namespace corvale
