/*
 * Runs the reverb's equalizer stage, plain and mid/side, on short sine blocks and compares the
 * result with references computed next to it. Stage bundles an owner, a defined and enabled
 * YReverbEqualizer and one boosting band, and its Run processes a set of channel buffers in place.
 * Tests change a parameter or band, then either call Update themselves or raise needsUpdate and
 * let the next processed block pick the change up. The remaining checks cover parameter names and
 * defaults, the analyzer feed and a parameter lock that is held during a block.
 */
#include "processors/reverb/YReverbEqualizer.h"

#include "processors/ReverbEqualizerTestSupport.h"
#include "core/threads/YCriticalSection.h"
#include "eq/YEqualizerBand.h"
#include "plugin/AutomationTestSupport.h"
#include "plugin/parameters/YParameterOwner.h"
#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace corvale
{
namespace reverb_equalizer_test
{
namespace
{

using test::YRealtimeChecker;

constexpr double kRate = 48000.0;
constexpr int32_t kBlock = 256;

// The phase starts at 0 in each call, so equal arguments give identical blocks and a test can call
// it again for an untouched copy. Blocks run one after another repeat the same samples and do not
// continue the wave.
std::vector<float> Sine(double frequency, int32_t n, double amplitude)
{
    std::vector<float> out(n);
    for (int32_t i = 0; i < n; ++i)
        out[i] = float(amplitude * std::sin(2.0 * 3.141592653589793 * frequency * i / kRate));
    return out;
}

// A defined stage set up for the channels, with one static band of +12 dB at 1 kHz.
struct Stage
{
    Stage(bool midSide, int32_t channels) : holder(midSide)
    {
        holder.Define(&owner, nullptr);
        holder.enabled.Write(true);
        YReverbIntegratedEqualizer& eq = holder.equalizer;
        test::modules::SetBoostAt1kHz(eq);
        // The mid/side stage works on one pair, so its equalizer is set up for two channels at
        // most: six become 2, one stays 1.
        eq.Setup(midSide ? std::min(channels, 2) : channels, kRate);
    }
    void Run(std::vector<std::vector<float>>& buffers, bool editorVisible = false)
    {
        std::vector<float*> pointers;
        for (auto& b : buffers)
            pointers.push_back(b.data());
        // The length comes from the first buffer, so the list must not be empty and the buffers
        // must be equally long. Their contents are overwritten.
        holder.Process(pointers.data(), nullptr, int32_t(buffers[0].size()), int32_t(buffers.size()), editorVisible);
    }

    // The owner is declared before the holder that was defined with its address, so it is built
    // first and destroyed last.
    YParameterOwner owner;
    YReverbEqualizer holder;
};

TEST(YReverbEqualizerTest, GroupsStoreUnderTheirOwnKeysAndStartOffAtReverb)
{
    struct Case
    {
        bool midSide;
        const char* head;
        const char* depth;
        const char* shift;
        const char* saturation;
        const char* location;
    };
    for (const Case& c : {Case{false, "Eq", "EQDepth", "EQShift", "EQSoftSaturation", "EqLocation"},
                          Case{true, "EqMS", "EQMSDepth", "EQMSShift", "EQMSSoftSaturation", "EqLocationMS"}})
    {
        YParameterOwner owner;
        YReverbEqualizer holder(c.midSide);
        holder.Define(&owner, nullptr);
        EXPECT_EQ(YString(holder.enabled.ShortName), YString(c.head));
        EXPECT_EQ(YString(holder.equalizer.depthParameter.ShortName), YString(c.depth));
        EXPECT_EQ(YString(holder.equalizer.shift.ShortName), YString(c.shift));
        EXPECT_EQ(YString(holder.equalizer.softSaturation.ShortName), YString(c.saturation));
        EXPECT_EQ(YString(holder.location.ShortName), YString(c.location));
        EXPECT_FALSE(holder.enabled.IsOn());
        EXPECT_EQ(holder.location.property.Get(), YReverbEqualizer::kDefaultLocation);
        EXPECT_EQ(holder.equalizer.depthParameter.property.Get(), 1.0);
        EXPECT_EQ(holder.equalizer.softSaturation.property.Get(), 0.0);
        EXPECT_EQ(holder.equalizer.shift.property.minimum, -24.0);
        EXPECT_EQ(holder.equalizer.shift.property.maximum, 24.0);
    }
}

TEST(YReverbEqualizerTest, ShiftScalesBandFrequenciesAndZeroDepthBuildsNoBand)
{
    // The factor is 2 to the power of semitones / 12: 12 gives 2, -24 gives 1/4 and a single
    // semitone about 1.0595.
    EXPECT_EQ(YReverbIntegratedEqualizer::ShiftFactor(12.0), 2.0);
    EXPECT_EQ(YReverbIntegratedEqualizer::ShiftFactor(-24.0), 0.25);
    EXPECT_EQ(YReverbIntegratedEqualizer::ShiftFactor(1.0), 1.0594631433486938);

    Stage s(false, 2);
    s.holder.equalizer.shift.property.Write(12.0);
    s.holder.equalizer.Update();
    EXPECT_EQ(s.holder.equalizer.frequencyFactor, 2.0);
    EXPECT_GT(s.holder.equalizer.sectionCount, 0);
    s.holder.equalizer.depthParameter.property.Write(0.0);
    s.holder.equalizer.Update();
    // At depth 0 the +12 dB band has nothing left to do, so no section is built for it, although
    // it is still enabled.
    EXPECT_EQ(s.holder.equalizer.sectionCount, 0);
    // Both direct calls count, including the one that ended without sections.
    EXPECT_EQ(s.holder.equalizer.updateCounter, 2);
}

TEST(YReverbEqualizerTest, MidSideStageWorksOnTheFirstPairOnly)
{
    // The plain stage's output of x on one channel.
    Stage plain(false, 1);
    std::vector<std::vector<float>> reference{Sine(1000.0, kBlock, 0.25)};
    plain.Run(reference);

    // (x, -x) is mid 0 and side x: the side is equalized as x was, and the pair comes back as (y, -y).
    Stage ms(true, 6);
    std::vector<std::vector<float>> buffers(6, Sine(1000.0, kBlock, 0.25));
    for (float& v : buffers[1])
        v = -v;
    // The copy is taken after the sign flip, so it holds what Process really receives and serves
    // to show that channels 2 to 5 pass unchanged.
    const std::vector<std::vector<float>> input = buffers;
    std::vector<float*> pointers;
    for (auto& b : buffers)
        pointers.push_back(b.data());
    // Process is called directly here because Run builds a pointer list, and growing that vector
    // allocates. Buffers and pointers are ready before the checker starts, which leaves only the
    // stage's own work in its scope.
    YRealtimeChecker checker;
    ms.holder.Process(pointers.data(), nullptr, kBlock, 6, false);
    EXPECT_REALTIME_CLEAN(checker);
    EXPECT_EQ(ms.holder.equalizer.channelCount, 2);
    for (int32_t i = 0; i < kBlock; ++i)
    {
        ASSERT_FLOAT_EQ(buffers[0][i], reference[0][i]) << i;
        ASSERT_FLOAT_EQ(buffers[1][i], -reference[0][i]) << i;
    }
    for (int32_t c = 2; c < 6; ++c)
        EXPECT_EQ(buffers[c], input[c]);
    // Guards the comparisons above: if the plain stage did nothing, they would hold without any
    // equalizing.
    EXPECT_NE(reference[0], input[0]);

    // Without bands a pair (1, 1) or (1, -1) comes back exactly; one channel has no conversion.
    for (int32_t channels : {1, 2})
    {
        Stage flat(true, channels);
        flat.holder.equalizer.bands[0]->Enabled = false;
        // The band is switched off by writing its field directly, so the flag is raised by hand to
        // make the next block rebuild the sections.
        flat.holder.equalizer.needsUpdate = true;
        std::vector<std::vector<float>> pair(channels, std::vector<float>(kBlock, 1.0f));
        if (channels == 2)
            pair[1].assign(kBlock, -1.0f);
        flat.Run(pair);
        EXPECT_EQ(pair[0], std::vector<float>(kBlock, 1.0f));
        if (channels == 2)
        {
            EXPECT_EQ(pair[1], std::vector<float>(kBlock, -1.0f));
        }
    }
}

TEST(YReverbEqualizerTest, SoftSaturationRampsFromTheLastBlocksAmount)
{
    Stage s(false, 1);
    s.holder.equalizer.bands[0]->Enabled = false;
    s.holder.equalizer.needsUpdate = true;
    s.holder.equalizer.softSaturation.property.Write(0.5);

    // A separate shaper with the same curve gives the expected samples. With the band off,
    // saturation is the only thing that changes the signal.
    YWaveshaper shaper;
    shaper.SetCurve(0, 0.0, true, false);
    // The state lives outside the loop, so the reference carries it from the first block into the
    // second as a running stage does.
    YWaveshaperState state;
    for (int32_t block = 0; block < 2; ++block)
    {
        // Both blocks get the same sine, so the amount of saturation is what sets them apart:
        // about 0.25 half way through the first, 0.5 all through the second.
        std::vector<std::vector<float>> buffers{Sine(300.0, kBlock, 0.9)};
        std::vector<float> expected = buffers[0];
        // First block: from 0 by 0.5 / 256 per sample; then 0.5 throughout.
        shaper.ProcessRamped(&state, expected.data(), expected.data(), kBlock, block == 0 ? 0.0 : 0.5,
                             block == 0 ? 0.5 / kBlock : 0.0);
        s.Run(buffers);
        for (int32_t i = 0; i < kBlock; ++i)
            ASSERT_FLOAT_EQ(buffers[0][i], expected[i]) << block << " " << i;
    }
}

TEST(YReverbEqualizerTest, AnalyzerIsFedOnlyWhenShownOrRunningHidden)
{
    Stage s(false, 2);
    YSpectrumAnalyzer& analyzer = s.holder.analyzer;
    // The stage's analyzer routes its input to source 0 and its output to source 1.
    EXPECT_EQ(analyzer.Capabilities, 0x6C);
    EXPECT_EQ(analyzer.Source, 2);
    EXPECT_EQ(analyzer.GetRoutingCode(), 3);
    EXPECT_FLOAT_EQ(analyzer.Alpha, 0.4f);
    analyzer.Setup(kRate, true);
    analyzer.ViewCount = 1;
    // Reads how many samples the first channel of a source has taken in, which makes one processed
    // block count as 256.
    auto fed = [&](int32_t source) { return analyzer.GetSource(source).Levels[0].Fill; };
    std::vector<std::vector<float>> buffers(2, Sine(1000.0, kBlock, 0.25));
    s.Run(buffers, false);
    // A view count of 1 is not enough to feed the analyzer while the editor is hidden. The next
    // check shows that the audio is equalized all the same.
    EXPECT_EQ(fed(0) + fed(1), 0);
    EXPECT_NE(buffers[0], Sine(1000.0, kBlock, 0.25));
    s.Run(buffers, true);
    EXPECT_EQ(fed(0), kBlock);
    EXPECT_EQ(fed(1), kBlock);
    analyzer.EnableWhenHidden = true;
    s.Run(buffers, false);
    // The hidden run adds a second block to the 256 samples already there, which makes 512.
    EXPECT_EQ(fed(1), 2 * kBlock);

    // Switched off: the buffers pass and nothing is fed.
    s.holder.enabled.Write(false);
    // Taken after the earlier runs, since the buffers have been equalized in place and no longer
    // hold the plain sine.
    const std::vector<std::vector<float>> before = buffers;
    s.Run(buffers, true);
    EXPECT_EQ(buffers, before);
    EXPECT_EQ(fed(1), 2 * kBlock);
}

TEST(YReverbEqualizerTest, ABusyParameterLockKeepsTheUpdatePendingForTheNextBlock)
{
    // Declared before the stage, which keeps a pointer to it, so that the lock is destroyed last.
    YCriticalSection lock;
    Stage s(false, 1);
    s.holder.equalizer.processLock = &lock;
    s.holder.equalizer.shift.property.Write(12.0);
    s.holder.equalizer.needsUpdate = true;

    std::vector<std::vector<float>> buffers{Sine(1000.0, kBlock, 0.25)};
    {
        // The lock stays taken until this inner scope closes, so the first run meets it busy and
        // the second finds it free.
        test::LockHeldElsewhere editor(lock);
        s.Run(buffers);
        // The flag has to stay raised when the lock cannot be had. Clearing it would lose the
        // shift of 12 semitones, and the factor would stay at 1 instead of reaching 2 in the next
        // block.
        EXPECT_TRUE(s.holder.equalizer.needsUpdate.load());
        EXPECT_EQ(s.holder.equalizer.frequencyFactor, 1.0);
        EXPECT_EQ(s.holder.equalizer.updateCounter, 0);
    }
    s.Run(buffers);
    EXPECT_FALSE(s.holder.equalizer.needsUpdate.load());
    EXPECT_EQ(s.holder.equalizer.frequencyFactor, 2.0);
}

} // namespace
} // namespace reverb_equalizer_test
} // namespace corvale
