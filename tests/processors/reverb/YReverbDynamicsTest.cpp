/*
 * Drives the reverb's dynamics section directly, checking what its settings turn into and then the
 * sound it makes. Settings are written to parameters first; SetupChannels and then Configure carry
 * them into the processor, and Process runs blocks with it. Later changes take another Configure,
 * with detector state and look-ahead lines carrying on from the blocks before. Several tests
 * compare two sections fed identical samples and demand equal output, so a difference in storage
 * or locking must never be audible. Where real-time behaviour matters, buffers are prepared before
 * the checker is created, leaving only the section's own work under watch.
 */
#include "processors/reverb/YReverbDynamics.h"

#include "core/threads/YCriticalSection.h"
#include "dsp/dynamics/YDynamicsCurve.h"
#include "plugin/parameters/YParameterOwner.h"
#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace corvale
{
namespace
{

using test::YRealtimeChecker;

constexpr int32_t kBlock = 256;

// A stereo section at the rate, switched on, with the given stage switches.
struct Section
{
    // Only switches the section on. Nothing is set up yet, so a test can still write other
    // parameters before calling SetUp.
    explicit Section(double rate = 48000.0, int32_t channels = 2) : sampleRate(rate), channelCount(channels)
    {
        dynamics.dynamics.Write(true);
    }
    // Channels come first, then Configure, which works on the processor and channel records. A
    // setting written after this needs a further Configure, as the tests that change settings
    // midway do.
    void SetUp()
    {
        dynamics.SetupChannels(channelCount, sampleRate, nullptr, &criticalSection);
        dynamics.Configure(sampleRate, nullptr);
    }
    // Runs blocks of a constant level through the section (input = dry); answers the last sample.
    float Run(float level, int32_t blocks, bool hasSideChain = false, float sideLevel = 0.0f)
    {
        // All buffers and pointer lists are built before the checker exists, so their allocations
        // are not counted against the section.
        std::vector<std::vector<float>> in(channelCount, std::vector<float>(kBlock));
        std::vector<std::vector<float>> side(channelCount, std::vector<float>(kBlock));
        std::vector<float*> inPointers;
        std::vector<float*> sidePointers;
        for (int32_t c = 0; c < channelCount; ++c)
        {
            inPointers.push_back(in[c].data());
            sidePointers.push_back(side[c].data());
        }
        float last = 0.0f;
        YRealtimeChecker checker;
        for (int32_t b = 0; b < blocks; ++b)
        {
            for (int32_t c = 0; c < channelCount; ++c)
            {
                // Process works in place, so the buffers hold the previous block's output by now.
                // Without the refill, a gated level would be fed back and shrink again with every
                // block.
                std::fill(in[c].begin(), in[c].end(), level);
                std::fill(side[c].begin(), side[c].end(), sideLevel);
            }
            // The same buffers serve as dry signal, input and output; only the side chain has its
            // own.
            dynamics.Process(inPointers.data(), inPointers.data(), sidePointers.data(), inPointers.data(), kBlock,
                             channelCount, hasSideChain, &criticalSection);
            // Being the output buffer, in[0] now holds processed samples. Only the value from the
            // final block survives, which lets the level settle: 40 blocks are 10240 samples,
            // about 213 ms at 48 kHz, or roughly two default release times.
            last = in[0].back();
        }
        EXPECT_REALTIME_CLEAN(checker);
        return last;
    }

    double sampleRate;
    int32_t channelCount;
    // Declared ahead of the section that is handed its address, so it is destroyed after it.
    YCriticalSection criticalSection;
    YReverbDynamics dynamics{nullptr};
};

// BuildStages needs only the parameters, so the object here has no channels and is never
// configured.
TEST(YReverbDynamicsTest, StagesFollowTheSwitchesWithTheirRatioKneeAndThresholdLaws)
{
    struct Case
    {
        bool gate;
        bool compressor;
        double gateRatio;
        double compRatio;
        double compThreshold;
        int32_t count;
        double firstRatio;
        double firstKnee;
        double lastRatio;
        double lastKnee;
    };
    // A ratio of 20 turns into the infinite ratio while 19.99 stays as it is, for the gate; the
    // compressor follows the same law at 20. A compressor threshold of 1.0 gives a knee of 0,
    // where 0.5 gives 0.5. With both switches on, the gate takes the first place and the
    // compressor the second.
    const Case cases[] = {
        {true, false, 20.0, 2.0, 0.5, 1, YReverbDynamics::kInfiniteRatio, 0.25, 0.0, 0.0},
        {true, false, 19.99, 2.0, 0.5, 1, 19.99, 0.25, 0.0, 0.0},
        {false, true, 8.0, 20.0, 0.5, 1, YReverbDynamics::kInfiniteRatio, 0.5, 0.0, 0.0},
        {false, true, 8.0, 4.0, 1.0, 1, 4.0, 0.0, 0.0, 0.0},
        {true, true, 8.0, 2.0, 0.5, 2, 8.0, 0.25, 2.0, 0.5},
        {false, false, 8.0, 2.0, 0.5, 0, 0.0, 0.0, 0.0, 0.0},
    };
    for (const Case& c : cases)
    {
        YReverbDynamics dynamics(nullptr);
        dynamics.gate.Write(c.gate);
        dynamics.compressor.Write(c.compressor);
        dynamics.gateRatio.property.Write(c.gateRatio);
        dynamics.comprRatio.property.Write(c.compRatio);
        dynamics.compThreshold.property.Write(c.compThreshold);
        YDynamicsStage stages[2];
        const int32_t count = dynamics.BuildStages(stages);
        ASSERT_EQ(count, c.count);
        // With no stage built there is nothing meaningful in the array to compare.
        if (count == 0)
            continue;
        EXPECT_EQ(stages[0].ratio, c.firstRatio);
        EXPECT_DOUBLE_EQ(stages[0].knee, c.firstKnee);
        // The gate acts below its threshold and the compressor above. As the gate comes first
        // whenever it is on, its switch alone tells which kind stages[0] is.
        EXPECT_EQ(stages[0].above, !c.gate);
        // Thresholds are powers: the gate's default 0.4 gives 0.16.
        EXPECT_DOUBLE_EQ(stages[0].threshold, c.gate ? 0.16 : c.compThreshold * c.compThreshold);
        // No case writes a range, so gate and compressor both show their default here.
        EXPECT_EQ(stages[0].range, 96.0);
        if (count == 2)
        {
            EXPECT_EQ(stages[1].ratio, c.lastRatio);
            EXPECT_DOUBLE_EQ(stages[1].knee, c.lastKnee);
            EXPECT_TRUE(stages[1].above);
        }
    }
}

TEST(YReverbDynamicsTest, ConfigureTakesGainsLookAheadDetectorAndCurve)
{
    struct Case
    {
        double rate;
        double lookAhead;
        int32_t samples;
    };
    // The look-ahead is rate times seconds in whole samples: 44100 * 0.005 is 220.5 and gives 220,
    // 48000 * 0.005 gives exactly 240.
    for (const Case& c : {Case{44100.0, 0.005, 220}, Case{48000.0, 0.005, 240}, Case{48000.0, 0.0, 0}})
    {
        Section s(c.rate);
        s.dynamics.lookAhead.property.Write(c.lookAhead);
        s.dynamics.gainIn.property.Write(6.0);
        s.dynamics.gainOut.property.Write(-24.0);
        s.dynamics.bandPassMin.property.Write(100.0);
        s.dynamics.bandPassMax.property.Write(5000.0);
        s.dynamics.compressor.Write(true);
        s.SetUp();
        EXPECT_TRUE(s.dynamics.IsActive());
        EXPECT_EQ(s.dynamics.processor.lookAheadDelay, c.samples);
        // Gains are set in decibels and used as amplitude factors, 10^(dB / 20): 6 dB gives
        // 1.99526 and -24 dB gives 0.0630957.
        EXPECT_NEAR(s.dynamics.processor.detectorInputGain, 1.99526, 1e-5);
        EXPECT_NEAR(s.dynamics.processor.outputGain, 0.0630957, 1e-7);
        EXPECT_TRUE(s.dynamics.processor.sideChain->enabled);
        EXPECT_EQ(s.dynamics.processor.sideChain->minimumFrequency, 100.0);
        EXPECT_EQ(s.dynamics.processor.sideChain->maximumFrequency, 5000.0);
        // Neither side-chain switch is on, so the detector listens to the input itself.
        EXPECT_FALSE(s.dynamics.processor.sideChainSecondaryChannel);
        EXPECT_TRUE(s.dynamics.processor.useSecondCurve);
        EXPECT_EQ(s.dynamics.processor.levelMapping, 1);
    }

    // The displayed curve is the engine's curve in amplitudes, and each set-up advances its counter.
    Section s;
    s.dynamics.compressor.Write(true);
    // The reference curve is built by hand from the same parameters, before the set-up, so that it
    // can be compared point by point with the displayed one.
    YDynamicsStage stages[2];
    const int32_t count = s.dynamics.BuildStages(stages);
    YEnvelope power;
    BuildDynamicsCurve(stages, count, nullptr, power, 0.0, false);
    const int32_t before = s.dynamics.transferCurve.GetChangeCounter();
    s.SetUp();
    // An empty reference would let the loop below pass without comparing anything.
    ASSERT_GT(power.GetPointCount(), 0);
    ASSERT_EQ(s.dynamics.transferCurve.GetPointCount(), power.GetPointCount());
    for (int32_t i = 0; i < power.GetPointCount(); ++i)
    {
        // Both axes of the engine's curve are powers, so each coordinate needs a square root: a
        // threshold stored as 0.16 is drawn at 0.4.
        EXPECT_DOUBLE_EQ(s.dynamics.transferCurve.GetPoint(i)->x, std::sqrt(power.GetPoint(i)->x));
        EXPECT_DOUBLE_EQ(s.dynamics.transferCurve.GetPoint(i)->y, std::sqrt(power.GetPoint(i)->y));
    }
    // SetUp as a whole advances the counter once, not once per point. A counter of 7 becomes 8,
    // and -1 becomes 0; anything below -1 restarts at 0.
    EXPECT_EQ(s.dynamics.transferCurve.GetChangeCounter(), before < -1 ? 0 : before + 1);
}

TEST(YReverbDynamicsTest, SwitchedOffItKeepsTheEngineButTheHandlesFollowTheirStages)
{
    Section s;
    s.SetUp();
    const int32_t lookAhead = s.dynamics.processor.lookAheadDelay;
    s.dynamics.dynamics.Write(false);
    s.dynamics.gate.Write(false);
    s.dynamics.compressor.Write(true);
    // Half a second would be 24000 samples at 48 kHz. The delay must nevertheless stay at its
    // earlier value, because Configure leaves the processor alone while the section is off; only
    // the markers still follow their stage switches.
    s.dynamics.lookAhead.property.Write(0.5);
    s.dynamics.Configure(s.sampleRate, nullptr);
    EXPECT_FALSE(s.dynamics.IsActive());
    EXPECT_FALSE(s.dynamics.gateMarker.shown);
    EXPECT_TRUE(s.dynamics.compressorMarker.shown);
    EXPECT_EQ(s.dynamics.processor.lookAheadDelay, lookAhead);
    // Marker values are held between 0.01 and 1.0, so a threshold of zero still has a place on the
    // graph.
    EXPECT_EQ(YThresholdMarker::MapValue(2.0), 1.0);
    EXPECT_EQ(YThresholdMarker::MapValue(0.0), 0.01);
}

TEST(YReverbDynamicsTest, TheDetectorListensToDrySideChainOrInput)
{
    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;
    float* dry[1] = {&a};
    float* in[1] = {&b};
    float* side[1] = {&c};
    struct Case
    {
        bool sideChain;
        bool drySideChain;
        bool hasSideChain;
        float* const* source;
        bool external;
    };
    // The dry switch wins over the side-chain switch. The side-chain switch picks the side buffers
    // only when a side chain is present and otherwise falls back to the input. The external flag
    // depends on the two switches alone, so it stays true even in that fallback.
    const Case cases[] = {
        {false, false, false, in, false}, {true, false, false, in, true},  {true, false, true, side, true},
        {false, true, false, dry, true},  {true, true, true, dry, true},   {false, true, true, dry, true},
    };
    for (const Case& k : cases)
    {
        Section s;
        s.dynamics.sideChain.Write(k.sideChain);
        s.dynamics.drySideChain.Write(k.drySideChain);
        s.SetUp();
        // The arrays are compared by address, so the sample values play no part.
        EXPECT_EQ(s.dynamics.SelectSource(dry, in, side, k.hasSideChain), k.source);
        EXPECT_EQ(s.dynamics.processor.sideChainSecondaryChannel, k.external);
    }
}

TEST(YReverbDynamicsTest, GateClosesOnQuietInputAndOpensOnLoudWithoutAllocating)
{
    // Defaults: gate at 0.4 (-15.9 dB) with 8:1 below it.
    Section s;
    s.dynamics.gateKnee.property.Write(0.0);
    s.SetUp();
    // Before the first block the level is negative, which no amplitude can be, so it can be told
    // apart from silence.
    EXPECT_LT(s.dynamics.GetDetectorLevel(), 0.0);
    // 0.01 is -40 dB, about 24 dB under the gate's threshold. The limit of 0.001 checked below
    // asks for at least 20 dB of reduction.
    const float quiet = s.Run(0.01f, 40);
    // The graph's level line reads the first channel's detector after the block, as an amplitude.
    const double quietLevel = s.dynamics.GetDetectorLevel();
    // The detector's envelope is a power, hence the square root.
    EXPECT_NEAR(quietLevel, std::sqrt(YDetectorStateFields::Envelope(s.dynamics.channelRecords[0].detector)), 1e-12);
    EXPECT_GT(quietLevel, 0.0);
    // The same section carries on, so the gate has to open from its closed state. The compressor
    // is off by default, which is why 0.9 should come through nearly unchanged.
    const float loud = s.Run(0.9f, 40);
    EXPECT_LT(quiet, 0.001f);
    EXPECT_NEAR(loud, 0.9f, 0.05f);
    EXPECT_GT(s.dynamics.GetDetectorLevel(), quietLevel);

    // Listening to a loud side chain opens the gate for a quiet input.
    Section keyed;
    keyed.dynamics.sideChain.Write(true);
    keyed.SetUp();
    // The side chain must also be reported as present; otherwise the detector would fall back to
    // the quiet input and the gate would stay closed.
    EXPECT_NEAR(keyed.Run(0.01f, 40, true, 0.9f), 0.01f, 0.001f);
}

// The detector windows and look-ahead lines are sized for the times set at the set-up. Longer RMS
// windows, peak holds and look-aheads configured later take spare storage in real time
// (allocating nothing) or grow in place offline; either way the section sounds, bit for bit, like
// one whose windows and lines had room for the longest times from the start.
TEST(YReverbDynamicsTest, LongerWindowsAndLookAheadsLaterSoundAsWithTheRoomFromTheStart)
{
    // RMS length, peak hold and look-ahead in seconds, a stretch of blocks each.
    const double times[][3] = {{0.0, 0.0, 0.0},  {0.05, 0.3, 0.003}, {1.0, 0.02, 0.4}, {0.2, 1.0, 0.0},
                               {0.01, 0.01, 1.0}, {0.7, 0.7, 0.02}};
    // A stretch is 3072 samples, 64 ms at 48 kHz. The longer windows and delays cannot turn over
    // within one, so the changes arrive while they still hold older samples.
    constexpr int32_t kBlocks = 12;
    std::vector<float> noise(size_t(kBlock) * kBlocks);
    uint32_t seed = 5;
    for (float& value : noise)
    {
        // A fixed seed makes the noise the same in every run. The unsigned product wraps at 32
        // bits, and the upper 24 bits, which a float holds exactly, are scaled to the range from
        // -0.5 up to but not including 0.5.
        seed = seed * 1664525u + 1013904223u;
        value = float(seed >> 8) / 16777216.0f - 0.5f;
    }
    for (const bool offline : {false, true})
    {
        SCOPED_TRACE(offline ? "offline" : "real time");
        Section sized;
        Section roomy;
        // Set up by hand rather than through SetUp, which does not pass the offline flag.
        sized.dynamics.SetupChannels(2, sized.sampleRate, nullptr, &sized.criticalSection, offline);
        sized.dynamics.Configure(sized.sampleRate, nullptr);
        roomy.SetUp();
        for (YDynamicsChannel& channel : roomy.dynamics.channelRecords)
        {
            // One second is the longest RMS length and peak hold in the table. The look-ahead line
            // gets one sample more than the 48000 of its longest delay.
            YDynamicsProcessor::ReserveDetectorWindows(channel.detector, roomy.sampleRate, 1.0, 1.0);
            channel.lookAhead.Reserve(48001);
        }
        // Confirms that the first section really starts with less room; otherwise equal output
        // would prove nothing about growing.
        EXPECT_LT(sized.dynamics.channelRecords[0].detector.peakHold.values.Capacity(),
                  roomy.dynamics.channelRecords[0].detector.peakHold.values.Capacity());
        EXPECT_LT(sized.dynamics.channelRecords[0].lookAhead.GetStorageCount(), 48001);
        for (const auto& time : times)
        {
            // The peak hold differs in every row, so it is enough to name the failing stretch.
            SCOPED_TRACE(time[1]);
            std::vector<std::vector<float>> outputs;
            for (Section* section : {&sized, &roomy})
            {
                section->dynamics.rmsLength.property.Write(time[0]);
                section->dynamics.peakHold.property.Write(time[1]);
                section->dynamics.lookAhead.property.Write(time[2]);
                std::vector<float> left = noise;
                std::vector<float> right = noise;
                float* pointers[2] = {left.data(), right.data()};
                // Created after the noise copies, so that only Configure and Process are watched.
                YRealtimeChecker checker;
                EXPECT_TRUE(section->dynamics.Configure(section->sampleRate, nullptr));
                for (int32_t b = 0; b < kBlocks; ++b)
                {
                    float* block[2] = {pointers[0] + b * kBlock, pointers[1] + b * kBlock};
                    section->dynamics.Process(block, block, block, block, kBlock, 2, false,
                                              &section->criticalSection);
                }
                // Growing in place offline may allocate, so the real-time claim is made only for
                // the tightly sized section in the real-time pass.
                if (section == &sized && !offline)
                {
                    EXPECT_REALTIME_CLEAN(checker);
                }
                outputs.push_back(left);
            }
            // Exact equality, with no tolerance. State carries over between stretches, so the test
            // stops at the first difference rather than reporting its after-effects.
            ASSERT_EQ(outputs[0], outputs[1]);
        }
        EXPECT_EQ(sized.dynamics.channelRecords[0].detector.peakHold.windowLength,
                  roomy.dynamics.channelRecords[0].detector.peakHold.windowLength);
        // The length in use follows the last setting, 0.02 s * 48000 = 960, even though an earlier
        // stretch needed a full second.
        EXPECT_EQ(sized.dynamics.channelRecords[1].lookAhead.GetLength(), 960);
    }
}

// The section never draws an attack or release shape, so their evaluators get no room: every
// change of its settings, configured on the audio thread and followed by blocks, allocates
// nothing, leaves those evaluators unbuilt and sounds, bit for bit, like a section whose shape
// evaluators had room.
TEST(YReverbDynamicsTest, SettingsChangesNeverReachTheUnreservedShapeEvaluators)
{
    constexpr int32_t kBlocks = 6;
    std::vector<float> noise(size_t(kBlock) * kBlocks);
    uint32_t seed = 11;
    for (float& value : noise)
    {
        seed = seed * 1664525u + 1013904223u;
        value = float(seed >> 8) / 16777216.0f - 0.5f;
    }
    Section plain;
    Section roomy;
    plain.SetUp();
    roomy.SetUp();
    // The room is added after the set-up and to this section only; it is the sole difference
    // between the two.
    roomy.dynamics.processor.attackShapeEvaluator.Reserve(YReverbDynamics::kCurvePointRoom);
    roomy.dynamics.processor.releaseShapeEvaluator.Reserve(YReverbDynamics::kCurvePointRoom);
    // One change a stretch: each release mode, the stage switches, times, thresholds and knees.
    const auto change = [](YReverbDynamics& d, int32_t step) {
        d.releaseMode.property.Write(step % YReverbDynamics::kReleaseModeCount);
        // Together the two switches pass through every combination: gate alone at step 0, both at
        // step 1, neither at step 2 and compressor alone at step 5.
        d.compressor.Write(step % 2 == 1);
        d.gate.Write(step % 3 != 2);
        d.attack.property.Write(0.001 * (step + 1));
        d.release.property.Write(0.05 * (step + 1));
        d.compThreshold.property.Write(0.2 + 0.07 * step);
        d.gateKnee.property.Write(0.1 * step);
        // Step 5 reaches the infinite ratio, at a step where the compressor is on and the gate is
        // off. The other steps run from 1.5 to 8.5.
        d.comprRatio.property.Write(step == 5 ? 20.0 : 1.5 + step);
    };
    for (int32_t step = 0; step < 8; ++step)
    {
        SCOPED_TRACE(step);
        std::vector<std::vector<float>> outputs;
        for (Section* section : {&plain, &roomy})
        {
            change(section->dynamics, step);
            std::vector<float> left = noise;
            std::vector<float> right = noise;
            YRealtimeChecker checker;
            EXPECT_TRUE(section->dynamics.Configure(section->sampleRate, nullptr));
            for (int32_t b = 0; b < kBlocks; ++b)
            {
                float* block[2] = {left.data() + b * kBlock, right.data() + b * kBlock};
                section->dynamics.Process(block, block, block, block, kBlock, 2, false, &section->criticalSection);
            }
            EXPECT_REALTIME_CLEAN(checker);
            outputs.push_back(left);
        }
        ASSERT_EQ(outputs[0], outputs[1]);
        // Checked after every step, so an evaluator built by one particular change is caught at
        // that change.
        EXPECT_FALSE(plain.dynamics.processor.attackShapeEvaluator.IsBuilt());
        EXPECT_FALSE(plain.dynamics.processor.releaseShapeEvaluator.IsBuilt());
    }
}

TEST(YReverbDynamicsTest, ABusyCriticalSectionSkipsOnlyTheMeters)
{
    Section free;
    free.SetUp();
    Section busy;
    busy.SetUp();
    // The lock is taken after the set-up, which is handed the same critical section, and held
    // until all eight blocks have run.
    ASSERT_TRUE(busy.criticalSection.Lock(true, true, false));
    const float a = free.Run(0.9f, 8);
    const float b = busy.Run(0.9f, 8);
    busy.criticalSection.Unlock(true);
    // The two results must match exactly: failing to get the lock may not alter the audio in any
    // way.
    EXPECT_EQ(a, b);
    EXPECT_TRUE(std::isfinite(a));
}

TEST(YReverbDynamicsTest, DefinitionsGiveKeysDefaultsAndEndTexts)
{
    YParameterOwner owner;
    YReverbDynamics d(nullptr);
    // Define has to run before the keys are read.
    d.Define(&owner);
    struct Row
    {
        // A pointer to the common base lets switches, numbers and the mode list share one table.
        const YParameter* parameter;
        const char* key;
    };
    const Row rows[] = {
        {&d.pre, "DPre"},
        {&d.sideChain, "DSideChain"},
        {&d.drySideChain, "DDrySideChain"},
        {&d.depth, "DDepth"},
        {&d.rmsLength, "DRMSLength"},
        {&d.gainIn, "DGainIn"},
        {&d.gainOut, "DGainOut"},
        {&d.attack, "DAttack"},
        {&d.release, "DRelease"},
        {&d.releaseMode, "DReleaseMode"},
        {&d.peakHold, "DPeakHold"},
        {&d.lookAhead, "DLookAhead"},
        {&d.bandPassMin, "DBandPassMin"},
        {&d.bandPassMax, "DBandPassMax"},
        {&d.gate, "DGate"},
        {&d.gateThreshold, "DGateThreshold"},
        {&d.gateRatio, "DGateRatio"},
        {&d.gateKnee, "DGateKnee"},
        {&d.gateRange, "DGateRange"},
        {&d.compressor, "DCompressor"},
        {&d.compThreshold, "DCompThreshold"},
        {&d.comprRatio, "DComprRatio"},
        {&d.compKnee, "DCompKnee"},
        {&d.compRange, "DCompRange"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(YString(row.parameter->ShortName), YString(row.key)) << row.key;
    EXPECT_EQ(YString(d.dynamics.ShortName), YString("Dynamics"));

    EXPECT_FALSE(d.dynamics.IsOn());
    EXPECT_TRUE(d.pre.IsOn());
    EXPECT_TRUE(d.gate.IsOn());
    EXPECT_FALSE(d.compressor.IsOn());
    EXPECT_EQ(d.depth.property.Get(), 1.0);
    EXPECT_EQ(d.rmsLength.property.Get(), 0.001);
    EXPECT_EQ(d.attack.property.Get(), 0.01);
    EXPECT_EQ(d.release.property.Get(), 0.1);
    EXPECT_EQ(d.gateThreshold.property.Get(), 0.4);
    EXPECT_EQ(d.gateRatio.property.Get(), 8.0);
    EXPECT_EQ(d.compThreshold.property.Get(), 0.5);
    EXPECT_EQ(d.comprRatio.property.Get(), 2.0);
    EXPECT_EQ(d.bandPassMax.property.Get(), 20000.0);
    EXPECT_EQ(d.releaseMode.property.GetOptionName(5), YString("Opto"));

    // The texts belong to the ends of the normalized range, 0.0 and 1.0, not to parameter values.
    // The two ranges differ on purpose in this check: the compressor's upper end reads Off and the
    // gate's does not.
    EXPECT_EQ(d.rmsLength.NormalizedToText(0.0), YString("Peak"));
    EXPECT_EQ(d.lookAhead.NormalizedToText(0.0), YString("Off"));
    EXPECT_EQ(d.compRange.NormalizedToText(1.0), YString("Off"));
    EXPECT_NE(d.gateRange.NormalizedToText(1.0), YString("Off"));
    // BuildStages has the matching rule for the sound, where a gate ratio of 20 becomes
    // kInfiniteRatio.
    EXPECT_EQ(d.gateRatio.NormalizedToText(1.0), YString("Infinity"));
}

} // namespace
} // namespace corvale
