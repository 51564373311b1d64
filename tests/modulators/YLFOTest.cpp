/*
 * Tests the LFO modulator of a plug-in by building small ModulatorPlugin instances, setting
 * parameters or internal state directly, feeding blocks to Process and reading back the value,
 * phase, envelope, targets or stored XML. The usual order is Start, then SetMode, which makes the
 * mode's analysis objects, then Setup or ServeDeferredSetup, and then blocks. Blocks that must
 * behave on the audio thread run inside a realtime checker scope, with set-up kept outside it.
 * Several tests use twin plug-ins fed in step, so that one serves as the reference for the other.
 */
#include "ModulatorPluginSupport.h"

#include "core/maps/YHashedName.h"
#include "core/threads/YScopedLock.h"
#include "io/store/YStoreContext.h"
#include "io/store/YStoreKeys.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLNode.h"
#include "plugin/YPluginSharedRecord.h"
#include "plugin/midi/YMIDIEvent.h"
#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <future>
#include <numbers>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace corvale
{
namespace lfo_test
{
namespace
{

using test::ModulatorPlugin;
using Modulator = YAudioPlugin::YLFO;

// Blocks of a constant on every channel (or silence), kept alive for the modulator's reads.
struct Blocks
{
    // The pointers are taken after data has its final size. Adding a channel or resizing one later
    // could move the samples and leave the pointers behind, so the shape has to stay as
    // constructed.
    Blocks(int32_t channels, int32_t length, float value = 0.0f) : data(size_t(channels), std::vector<float>(size_t(length), value))
    {
        for (auto& channel : data)
            pointers.push_back(channel.data());
    }
    void Fill(float value)
    {
        for (auto& channel : data)
            std::fill(channel.begin(), channel.end(), value);
    }
    const float* const* Get() const { return pointers.data(); }
    std::vector<std::vector<float>> data;
    std::vector<const float*> pointers;
};

// The parts that need audio (side-chain, follower, audio threshold, pitch) must be present exactly
// when the plug-in has at least one bus. The randomizer and the trigger must be there even with
// none.
TEST(YLFOTest, ModulatorsJoinThePluginWithTheirParametersNamesAndVersions)
{
    struct Case
    {
        int32_t buses;
        bool audioParts;
    };
    for (const Case c : {Case{0, false}, Case{1, true}, Case{2, true}})
    {
        ModulatorPlugin plugin(c.buses, 2);
        plugin.Start();
        ASSERT_EQ(plugin.GetModulatorCount(), 2);
        EXPECT_EQ(plugin.Modulator(1).index, 1);
        auto has = [&](const char* name) { return plugin.FindParameter(YString(name)) >= 0; };
        EXPECT_TRUE(has("Modulators - Mod 1 - Enabled"));
        EXPECT_TRUE(has("Modulators - Mod 2 - Frequency"));
        EXPECT_TRUE(has("Modulators - Mod 1 - Randomizer - Smoothness"));
        EXPECT_TRUE(has("Modulators - Mod 2 - Envelope - Trigger"));
        EXPECT_EQ(has("Modulators - Mod 1 - Side-chain"), c.audioParts) << c.buses;
        EXPECT_EQ(has("Modulators - Mod 2 - Follower - Attack"), c.audioParts) << c.buses;
        EXPECT_EQ(has("Modulators - Mod 1 - Envelope - Threshold on"), c.audioParts) << c.buses;
        EXPECT_EQ(has("Modulators - Mod 1 - Pitch - FFT size"), c.audioParts) << c.buses;
        // No modulator parameter is offered to the host, the tempo count included.
        for (int32_t i = 0; i < plugin.GetParameterCount(); ++i)
        {
            const std::string name(plugin.GetRecord(i).name);
            // rfind with start position 0 can match at the very beginning only, so this is a
            // prefix test and a name with "Modulators" further in is not picked up.
            if (name.rfind("Modulators", 0) == 0)
            {
                EXPECT_EQ(plugin.GetRecord(i).parameter->Flags & YParameter::kAutomatable, 0u) << name;
            }
        }
        // Each modulator's MIDI part joined the plug-in's MIDI processors.
        EXPECT_EQ(plugin.Modulator(0).GetMIDITrigger(), static_cast<YMIDITrigger*>(&plugin.Modulator(0)));
    }

    ModulatorPlugin plugin(2);
    plugin.Start();
    Modulator& m = plugin.Modulator();
    // These numbers are pinned as literals so that a renumbering of the parameters fails here
    // rather than passing unnoticed.
    EXPECT_EQ(m.frequency.AddNumber, 0u);
    EXPECT_EQ(m.follower.delay.AddNumber, 100300u);
    EXPECT_EQ(m.pitch.detectionMode.AddNumber, 160500u);
    EXPECT_EQ(m.pitch.fftSize.AddNumber, 150000u);
    EXPECT_EQ(m.midiResetParameter.AddNumber, 120000u);
    // The property holds an exponent while the text shows the resulting size: 2^12 = 4096.
    EXPECT_EQ(m.pitch.fftSize.GetValueText(), YString("4096"));
}

TEST(YLFOTest, ANewModulatorHasItsInitialSettingsAndNoAnalysisObjects)
{
    ModulatorPlugin plugin(1);
    plugin.Start();
    Modulator& m = plugin.Modulator();
    EXPECT_EQ(m.GetMode(), Modulator::kNormal);
    EXPECT_DOUBLE_EQ(m.frequency.property.Get(), 1.0);
    EXPECT_EQ(m.follower.followerMode, YLFOFollower::kLogarithmic);
    EXPECT_EQ(m.envelope.triggerKind, YLFOEnvelope::kAudioTrigger);
    EXPECT_EQ(m.envelope.noteMin, 0);
    EXPECT_EQ(m.envelope.noteMax, 127);
    EXPECT_DOUBLE_EQ(m.randomizer.phase.property.Get(), 0.75);
    EXPECT_DOUBLE_EQ(m.randomizer.intervalSize.property.Get(), 0.5);
    EXPECT_EQ(m.detector, nullptr);
    EXPECT_EQ(m.pitch.analyser, nullptr);
    EXPECT_EQ(m.GetLinkCount(), 0);
    // Without audio input the envelope can only follow MIDI.
    ModulatorPlugin silent(0);
    // The default trigger kind depends on the buses the plug-in was built with, so the same enum
    // that reads kAudioTrigger above must read kMIDITrigger here.
    silent.Start();
    EXPECT_EQ(silent.Modulator().envelope.triggerKind, YLFOEnvelope::kMIDITrigger);
}

TEST(YLFOTest, TheModesThatAnalyseGetTheirDetectorOffTheAudioThread)
{
    ModulatorPlugin plugin(1);
    plugin.Start();
    Modulator& m = plugin.Modulator();
    m.SetMode(Modulator::kRandom);
    EXPECT_EQ(m.detector, nullptr) << "the randomizer needs no detector";
    // SetMode makes the objects before it returns, which is why they can be checked on the next
    // line without running a block.
    m.SetMode(Modulator::kEnvelope);
    EXPECT_NE(m.detector, nullptr);
    EXPECT_EQ(m.pitch.analyser, nullptr);
    m.SetMode(Modulator::kPitch);
    // ASSERT rather than EXPECT, because the next line dereferences the analyser.
    ASSERT_NE(m.pitch.analyser, nullptr);
    EXPECT_EQ(m.pitch.analyser->GetSize(), 4096);

    // A plug-in without audio input makes neither and cannot keep the audio modes.
    ModulatorPlugin silent(0);
    silent.Start();
    Modulator& s = silent.Modulator();
    s.SetMode(Modulator::kEnvelope);
    EXPECT_EQ(s.detector, nullptr);
    // The fall-back to the normal mode is checked after a block, not right after SetMode. The null
    // input matches a plug-in without buses.
    s.Process(nullptr, 64, 2);
    EXPECT_EQ(s.GetMode(), Modulator::kNormal);
}

// The pitch source's analysis runs on the task scheduler: a block hands its input over and reads
// what the worker found, allocating and waiting on nothing, and a new analysis size stops the
// worker for the set-up and starts it again.
TEST(YLFOTest, ThePitchSourceIsAnalysedByAWorkerAndTheBlockOnlyHandsItsInputOver)
{
    constexpr int32_t kBlock = 64;
    ModulatorPlugin plugin(1);
    plugin.Start(48000.0, kBlock);
    Modulator& m = plugin.Modulator();
    m.SetMode(Modulator::kPitch);
    // The test thread plays the part of the thread that does deferred set-up. The worker is
    // expected to run after this call, and the checks below depend on it.
    m.ServeDeferredSetup();
    ASSERT_TRUE(m.pitch.worker.IsStarted());
    std::vector<float> tone(kBlock);
    const float* channels[1] = {tone.data()};
    // The counter lives outside the lambda, so the second call to run continues the sine where the
    // first ended and the tone has no jump between them.
    int64_t sample = 0;
    const auto run = [&](int32_t blocks) {
        double result = 0.0;
        test::YRealtimeChecker checker;
        for (int32_t block = 0; block < blocks; ++block)
        {
            for (float& s : tone)
                s = float(0.5 * std::sin(2.0 * std::numbers::pi * 440.0 * double(sample++) / 48000.0));
            result = m.DetectPitch(channels, kBlock, false);
            // The checker is paused because this wait belongs to the test, not to the block.
            // Waiting after each block keeps the worker level with the input, so the result does
            // not depend on thread scheduling.
            test::YRealtimeChecker::YPause pause;
            m.pitch.worker.WaitUntilAnalysed();
        }
        EXPECT_REALTIME_CLEAN(checker);
        return result;
    };
    // 960 blocks of 64 samples are 61440 samples, or 1.28 s at 48 kHz, many times the 4096-sample
    // analysis.
    EXPECT_NEAR(run(960), -0.10505, 0.01) << "the tone is found";

    // The written value is an exponent: 14 asks for 2^14 = 16384 samples.
    m.pitch.fftSize.property.Write(14);
    // This block is run for its side effect of noticing the changed size, so its result is
    // dropped. The analyser is rebuilt in ServeDeferredSetup, not here.
    m.DetectPitch(channels, kBlock, false);
    EXPECT_TRUE(m.IsDeferredSetupWanted()) << "the block leaves the new size to the set-up";
    m.ServeDeferredSetup();
    EXPECT_EQ(m.pitch.analyser->GetSize(), 16384);
    ASSERT_TRUE(m.pitch.worker.IsStarted());
    // A window four times as long needs more input to fill, hence 1500 blocks: 96000 samples or 2
    // s, against 16384 samples for one analysis.
    EXPECT_NEAR(run(1500), -0.10505, 0.01) << "found again at the new size";
}

// Offline, every block reads the frequency of all it handed over, as the analysis inside the
// block finds it: a bounce does not depend on how fast the worker ran.
TEST(YLFOTest, AnOfflineRenderReadsEachBlocksOwnAnalysis)
{
    constexpr int32_t kBlock = 64;
    // Both plug-ins get the same samples; they differ in where the analysis runs. The one without
    // a worker gives the expected value for the other.
    ModulatorPlugin worked(1), inline_(1);
    for (ModulatorPlugin* plugin : {&worked, &inline_})
    {
        plugin->Start(48000.0, kBlock);
        plugin->Modulator().SetMode(Modulator::kPitch);
        plugin->Modulator().ServeDeferredSetup();
    }
    worked.SetRenderingOffline(true);
    ASSERT_TRUE(worked.Modulator().pitch.worker.IsStarted());
    // Must follow ServeDeferredSetup, which would otherwise leave the worker running and make both
    // plug-ins take the same path.
    inline_.Modulator().pitch.worker.Stop(); // the block analyses in place
    std::vector<float> tone(kBlock);
    const float* channels[1] = {tone.data()};
    int32_t differing = 0;
    for (int32_t block = 0; block < 1500; ++block)
    {
        // A glide from 220 Hz up, so the frequency moves from hop to hop.
        for (int32_t i = 0; i < kBlock; ++i)
        {
            const double t = double(block * kBlock + i) / 48000.0;
            // The phase 220t + 60t² has the derivative 220 + 120t, so the tone climbs from 220 Hz
            // to 460 Hz over the 2 s of the loop. With a steady tone a result that is one block
            // late would look the same as a punctual one.
            tone[size_t(i)] = float(0.5 * std::sin(2.0 * std::numbers::pi * (220.0 * t + 60.0 * t * t)));
        }
        const double expected = inline_.Modulator().DetectPitch(channels, kBlock, false);
        // Compared exactly: both paths must do the same arithmetic on the same samples. Mismatches
        // are counted instead of stopping at the first, so a failure shows how widespread it is.
        if (worked.Modulator().DetectPitch(channels, kBlock, false) != expected)
            ++differing;
    }
    EXPECT_EQ(differing, 0);
}

// A shape the editor commits is rendered by a worker: realtime the blocks play the previous shape
// until it lands (within a bounded number of blocks, none allocating or waiting), then the new one
// as a synchronous render gives it; offline it plays from the block of the commit.
TEST(YLFOTest, ACommittedShapeIsRenderedByAWorkerAndPlayedOnceItLands)
{
    constexpr int32_t kBlock = 64;
    // Four plug-ins run in lock step: realtime is the one under test, offline must play the new
    // shape at once, unchanged never gets the commit and gives the old shape's values, and
    // rendered has the new shape from the first block.
    ModulatorPlugin realtime(0), offline(0), unchanged(0), rendered(0);
    for (ModulatorPlugin* plugin : {&realtime, &offline, &unchanged, &rendered})
    {
        plugin->Start(48000.0, kBlock);
        // The same frequency everywhere keeps the four phases equal, so at a given block a
        // difference in value can come from the shape alone.
        plugin->Modulator().frequency.property.Write(3.0);
    }
    offline.SetRenderingOffline(true);
    ASSERT_TRUE(realtime.Modulator().generator.IsRenderingOnWorker());
    for (ModulatorPlugin* plugin : {&realtime, &offline, &rendered})
    {
        YSignalGenerator& g = plugin->Modulator().generator;
        g.editedShape.position = 9.5;
        g.editedShape.Skew = 0.4;
        g.editedShape.smoothness = 0.5;
        g.CommitState();
    }
    // Renders the committed shape on this thread, before the first block, which makes this plug-in
    // the reference for the new shape.
    ASSERT_TRUE(rendered.Modulator().generator.Update());

    int32_t landedAt = -1;
    // Up to 4000 blocks are allowed for the shape to land, then the loop goes on a little to check
    // the new shape. If it lands at block 30, the last block run is 79.
    for (int32_t block = 0; block < 4000 && (landedAt < 0 || block < landedAt + 50); ++block)
    {
        {
            test::YRealtimeChecker checker;
            realtime.Modulator().Process(nullptr, kBlock, 2);
            EXPECT_REALTIME_CLEAN(checker);
        }
        for (ModulatorPlugin* plugin : {&offline, &unchanged, &rendered})
            plugin->Modulator().Process(nullptr, kBlock, 2);
        ASSERT_EQ(offline.Modulator().lastValue, rendered.Modulator().lastValue) << block;
        // Asked after Process, so the block in which the commit is found rendered already has to
        // match the new shape.
        if (landedAt < 0 && !realtime.Modulator().generator.IsCommitUnrendered())
            landedAt = block;
        const double expected = (landedAt >= 0 ? rendered : unchanged).Modulator().lastValue;
        ASSERT_EQ(realtime.Modulator().lastValue, expected) << block;
        // Gives the worker real time to finish; without it the loop could race through its blocks
        // before the worker is scheduled. 4000 pauses add up to at least 0.8 s.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    EXPECT_GE(landedAt, 0);
    // Guards the test itself: if both shapes gave equal values, the comparisons in the loop could
    // not tell old from new.
    EXPECT_NE(unchanged.Modulator().lastValue, rendered.Modulator().lastValue);
}

// The size stays a power of two and follows the rate so that a window lasts about as long: 4096
// samples at 44.1 kHz are 93 ms, 8192 at 96 kHz are 85 ms and 2048 at 22.05 kHz are 93 ms. 48 kHz
// is close enough to 44.1 kHz to keep 2^8 = 256.
TEST(YLFOTest, TheAnalyserSizeFollowsTheRateAndTheAccuracyTheOverlap)
{
    struct Case
    {
        double rate;
        int32_t exponent;
        int32_t size;
    };
    for (const Case c : {Case{44100.0, 12, 4096}, Case{96000.0, 12, 8192}, Case{22050.0, 12, 2048},
                         Case{44100.0, 14, 16384}, Case{48000.0, 8, 256}})
        EXPECT_EQ(Modulator::AnalyserSize(c.rate, c.exponent), c.size) << c.rate << " " << c.exponent;
    EXPECT_DOUBLE_EQ(Modulator::AnalyserOverlap(1.0), 0.995);
    EXPECT_DOUBLE_EQ(Modulator::AnalyserOverlap(0.0), 0.7);
}

TEST(YLFOTest, SetUpResetsTheRunningState)
{
    ModulatorPlugin plugin(0);
    plugin.Start();
    Modulator& m = plugin.Modulator();
    // The state is made dirty first, since on a fresh modulator a Setup that did nothing could
    // pass.
    m.phase = 7.25;
    m.envelopeLevel = 0.5;
    m.envelope.gateOrNotes = 3;
    m.envelope.trigger.SetNormalizedValue(1.0);
    m.Setup();
    // The phase starts at 1.0, not 0.0; tests that follow the phase after Setup count from there.
    EXPECT_DOUBLE_EQ(m.phase, 1.0);
    EXPECT_DOUBLE_EQ(m.envelopeLevel, 0.0);
    EXPECT_EQ(m.envelope.gateOrNotes, 0);
    // Setup copies the button's present state into the memory. With the memory left off, a button
    // already held would look like a fresh press in the next block.
    EXPECT_TRUE(m.envelope.triggerMemory) << "the button's state is not an edge";
    EXPECT_EQ(m.randomHistory[0], m.randomHistory[3]);
    EXPECT_GE(m.heldRandom, 0.0);
    EXPECT_LT(m.heldRandom, 1.0);
}

TEST(YLFOTest, ThePhaseAdvancesByTheFrequencyAndASingleShotStopsAtAnEnd)
{
    ModulatorPlugin plugin(0);
    plugin.Start(48000.0);
    Modulator& m = plugin.Modulator();
    m.Setup();
    // 480 samples at 48 kHz are 0.01 s, so at the initial 1 Hz each block moves the phase by 0.01.
    // The whole part is kept: after five blocks it is 1.05, not 0.05.
    for (int32_t block = 1; block <= 5; ++block)
    {
        m.Process(nullptr, 480, 2);
        EXPECT_NEAR(m.phase, 1.0 + 0.01 * block, 1e-12);
    }
    const float* table = m.generator.GetTable();
    ASSERT_NE(table, nullptr);
    // The fifth block starts at phase 1.04 and ends at 1.05. Its value is that of 0.04, since the
    // whole cycle does not matter to the shape.
    EXPECT_NEAR(m.lastValue, m.ShapeAt(0.04), 1e-12) << "the value is read before the advance";

    m.triggerEnabled = true;
    m.singleShot = true;
    for (const bool reset : {true, false})
    {
        m.singleShotReset = reset;
        // Set again in each pass because Process may change it. 3.5 lies well past the end of the
        // shot, so the value has to rest on table entry 0 or entry 8191 as singleShotReset
        // chooses.
        m.phase = 3.5;
        m.Process(nullptr, 480, 2);
        EXPECT_NEAR(m.lastValue, reset ? double(table[0]) : double(table[8191]), 1e-6) << reset;
    }
}

TEST(YLFOTest, TheFollowerMapsItsLevelByItsMode)
{
    // The limits and the level as amplitudes: -50 dB is 10^(-50/20) = 0.00316, -20 dB is 0.1, and
    // x = 10^-1.75 = 0.0178 is -35 dB, halfway between them in dB. So logarithmic gives 0.5, while
    // linear gives about 0.151, squared 0.389 and direct 0.203.
    const double k = std::pow(10.0, -2.5);
    const double l = std::pow(10.0, -1.0);
    const double x = std::pow(10.0, -1.75);
    struct Case
    {
        int32_t mode;
        double expected;
    };
    for (const Case c : {Case{YLFOFollower::kLinear, (x - k) / (l - k)},
                         Case{YLFOFollower::kSquared, std::sqrt((x - k) / (l - k))},
                         Case{YLFOFollower::kLogarithmic, 0.5}, Case{YLFOFollower::kDirect, (x + k) / (l + k)}})
    {
        ModulatorPlugin plugin(1);
        plugin.Start();
        Modulator& m = plugin.Modulator();
        m.SetMode(Modulator::kEnvelope);
        m.follower.levelMin.property.Write(-50.0);
        m.follower.levelMax.property.Write(-20.0);
        m.follower.followerMode = c.mode;
        m.followerLevel = x;
        // A block of no samples with null input analyses nothing, so the level set by hand
        // survives up to the mapping, which writes its result back to followerLevel.
        m.Process(nullptr, 0, 2);
        EXPECT_NEAR(m.followerLevel, c.expected, 1e-12) << c.mode;
    }

    // A maximum less than 1 dB above the minimum counts as 1 dB above it.
    ModulatorPlugin plugin(1);
    plugin.Start();
    Modulator& m = plugin.Modulator();
    m.SetMode(Modulator::kEnvelope);
    m.follower.followerMode = YLFOFollower::kLogarithmic;
    m.follower.levelMin.property.Write(-30.0);
    m.follower.levelMax.property.Write(-40.0);
    // With the minimum at -30 dB the maximum counts as -29 dB, not the -40 dB written, so -29.5 dB
    // is the middle of the range and maps to 0.5.
    m.followerLevel = std::pow(10.0, -29.5 / 20.0);
    m.Process(nullptr, 0, 2);
    EXPECT_NEAR(m.followerLevel, 0.5, 1e-9);

    // Without "Project" a level of 0.75 gives 0.5; with "LFO modulation" 1 only the LFO counts.
    m.follower.project = false;
    // Mode -1 is none of the mappings, so the level is used as it stands and the output is 2 x
    // 0.75 - 1 = 0.5.
    m.follower.followerMode = -1;
    m.followerLevel = 0.75;
    m.Process(nullptr, 0, 2);
    EXPECT_NEAR(m.lastValue, 0.5, 1e-12);
    m.follower.lfoModulation.property.Write(1.0);
    // The block has no samples and the value is read before the phase moves, so it must be the
    // shape at exactly 0.3.
    m.phase = 0.3;
    m.Process(nullptr, 0, 2);
    EXPECT_NEAR(m.lastValue, m.ShapeAt(0.3), 1e-12);
}

TEST(YLFOTest, DirectFollowingTakesTheMiddleOfTheBlocksExtremes)
{
    ModulatorPlugin plugin(1);
    plugin.Start();
    Modulator& m = plugin.Modulator();
    m.SetMode(Modulator::kEnvelope);
    // The largest sample, 0.6, is in one channel and the smallest, -0.4, in the other, so the
    // middle (0.6 - 0.4) / 2 = 0.1 comes out only if the extremes are taken over both channels
    // together.
    std::vector<float> a{-0.2f, 0.6f, 0.1f, 0.0f};
    std::vector<float> b{0.1f, -0.4f, 0.0f, 0.05f};
    const float* channels[] = {a.data(), b.data()};
    m.AnalyseInput(channels, 4, 2, true, 20.0, 20000.0, 0.7071, false);
    EXPECT_NEAR(m.followerLevel, 0.1, 1e-7);
    // A block without samples yields null, so a caller has to check the result before reading
    // through it.
    EXPECT_EQ(m.AnalyseInput(channels, 0, 2, false, 20.0, 20000.0, 0.7071, false), nullptr);
}

TEST(YLFOTest, TheAudioGateOpensAboveOneThresholdAndClosesBelowTheOther)
{
    ModulatorPlugin plugin(1);
    plugin.Start(48000.0, 512);
    Modulator& m = plugin.Modulator();
    // With one bus the envelope's trigger kind is audio from the start, so the gate is driven by
    // the input level although the mode is named for MIDI.
    m.SetMode(Modulator::kMIDIEnvelope);
    m.envelope.actionOn = YLFOEnvelope::kStart;
    m.envelope.actionOff = YLFOEnvelope::kStop;
    m.Setup();
    Blocks loud(2, 480, 0.5f);
    Blocks quiet(2, 480, 0.0f);
    int32_t opened = 0;
    bool open = false;
    // Counts rising edges of the gate, not blocks in which it is open. A gate that flickered while
    // the level settled would give more than one over these 0.2 s.
    for (int32_t block = 0; block < 20; ++block)
    {
        m.Process(loud.Get(), 480, 2);
        if (m.envelope.gateOrNotes == 1 && !open)
            ++opened;
        open = m.envelope.gateOrNotes == 1;
    }
    EXPECT_EQ(opened, 1);
    EXPECT_GT(m.envelopeLevel, 0.0);
    // The measured level needs time to fall after the input goes silent, so up to 400 blocks of 10
    // ms, 4 s, are allowed. The loop ends as soon as the gate closes.
    for (int32_t block = 0; block < 400 && m.envelope.gateOrNotes == 1; ++block)
        m.Process(quiet.Get(), 480, 2);
    EXPECT_EQ(m.envelope.gateOrNotes, 0);
    EXPECT_TRUE(m.envelope.voice.released);
}

TEST(YLFOTest, TheTriggerButtonRunsEachEdgeOnce)
{
    ModulatorPlugin plugin(0);
    plugin.Start();
    Modulator& m = plugin.Modulator();
    m.SetMode(Modulator::kMIDIEnvelope);
    // The forced start would restart the voice in each block if the button's level were acted on
    // instead of its edge, so a position that keeps growing below shows the edge is taken once.
    m.envelope.actionOn = YLFOEnvelope::kStartForced;
    m.envelope.actionOff = YLFOEnvelope::kStop;
    // Has to come before the button is pressed: Setup remembers the button's state, and a press
    // made earlier would no longer count as an edge.
    m.Setup();
    m.envelope.trigger.SetNormalizedValue(1.0);
    m.Process(nullptr, 64, 2);
    ASSERT_GE(m.envelope.voice.position, 0.0) << "the voice started";
    const double started = m.envelope.voice.position;
    for (int32_t block = 0; block < 5; ++block)
        m.Process(nullptr, 64, 2);
    EXPECT_GT(m.envelope.voice.position, started) << "held on, the voice was not started again";
    EXPECT_FALSE(m.envelope.voice.released);
    m.envelope.trigger.SetNormalizedValue(0.0);
    m.Process(nullptr, 64, 2);
    EXPECT_TRUE(m.envelope.voice.released);
    EXPECT_GE(m.envelopeLevel, 0.0);
    EXPECT_LE(m.envelopeLevel, 1.0);
}

// Builds a note event as the modulator receives it. The channel is an index from 0, and held is
// the number of notes down after this event: 1 for a first note on, 2 for an overlapping one, 0
// for the last note off.
YMIDIEvent Note(bool on, int32_t channel, int32_t key, int32_t held)
{
    YMIDIEvent event;
    event.kind = on ? YMIDIEvent::kNoteOn : YMIDIEvent::kNoteOff;
    event.channel = int8_t(channel);
    event.note = int8_t(key);
    event.value = 0.8;
    event.channelCount = held;
    return event;
}

TEST(YLFOTest, NotesStartAndStopTheEnvelopeByTheActions)
{
    ModulatorPlugin plugin(0);
    plugin.Start();
    Modulator& m = plugin.Modulator();
    // Needed for the notes below to have an effect, since a disabled modulator ignores them.
    m.enabled.SetNormalizedValue(1.0);
    m.SetMode(Modulator::kMIDIEnvelope);
    m.Setup();
    // The voice is a member of the envelope, so the reference stays good over the Setup calls that
    // reset it between the sections.
    YADSR::Voice& voice = m.envelope.voice;

    // Single actions with two overlapping notes: the first on starts, the last off releases.
    YMIDIEvent e = Note(true, 0, 60, 1);
    m.ProcessNote(e);
    EXPECT_EQ(m.envelope.gateOrNotes, 1);
    // No block runs between the notes, so the position can change only through ProcessNote.
    const double started = voice.position;
    e = Note(true, 0, 64, 2);
    m.ProcessNote(e);
    EXPECT_EQ(voice.position, started) << "the second note is ignored";
    e = Note(false, 0, 60, 1);
    m.ProcessNote(e);
    EXPECT_FALSE(voice.released) << "a note is still held";
    e = Note(false, 0, 64, 0);
    m.ProcessNote(e);
    EXPECT_TRUE(voice.released);

    // Legato: a single note does nothing, a second one held over it starts the voice.
    m.Setup();
    m.envelope.actionOn = YLFOEnvelope::kStartLegato;
    e = Note(true, 0, 60, 1);
    m.ProcessNote(e);
    // A voice that has not started sits at a hugely negative position. A threshold is compared
    // instead of the exact idle value; a started voice is far above it.
    EXPECT_LT(voice.position, -1e40);
    e = Note(true, 0, 62, 2);
    m.ProcessNote(e);
    EXPECT_GT(voice.position, -1e40);

    // The channel filter: channel 2 takes events of channel index 1 only.
    m.Setup();
    m.envelope.actionOn = YLFOEnvelope::kStart;
    // The setting counts channels from 1 while events count from 0, so 2 lets index 1 through. It
    // stays in force for the next section, whose notes therefore use index 1.
    m.envelope.midiChannel = 2;
    e = Note(true, 0, 60, 1);
    m.ProcessNote(e);
    EXPECT_LT(voice.position, -1e40);
    e = Note(true, 1, 60, 1);
    m.ProcessNote(e);
    EXPECT_GT(voice.position, -1e40);

    // A disabled modulator ignores notes and keeps its phase on a reset note.
    m.Setup();
    m.triggerEnabled = true;
    // Qualified because the modulator has a phase of its own that hides this one. The trigger's
    // phase is the place a reset note jumps to; m.phase is the running one.
    m.YMIDITrigger::phase = 0.25;
    m.enabled.SetNormalizedValue(0.0);
    m.phase = 0.5;
    e = Note(true, 1, 60, 1);
    m.ProcessNote(e);
    EXPECT_DOUBLE_EQ(m.phase, 0.5);
    EXPECT_LT(voice.position, -1e40);
    m.enabled.SetNormalizedValue(1.0);
    // The very same event is sent again, so the switch is the one thing that differs from the
    // ignored note above.
    m.ProcessNote(e);
    EXPECT_DOUBLE_EQ(m.phase, 0.25) << "an enabled modulator resets its phase";
}

TEST(YLFOTest, SteppedRandomValuesAreQuantisedAndEachTargetCanHaveItsOwn)
{
    ModulatorPlugin plugin(0, 1, 4);
    plugin.Start();
    Modulator& m = plugin.Modulator();
    m.SetMode(Modulator::kRandom);
    m.randomizer.mode = YLFORandomizer::kSteps;
    m.randomizer.smoothness.property.Write(0.05);
    m.randomizer.project = false;
    // Comparing doubles exactly is sound here, because multiples of 0.5 have exact binary forms.
    std::set<double> seen;
    for (int32_t block = 0; block < 400; ++block)
    {
        m.Process(nullptr, 480, 2);
        seen.insert(m.lastValue);
    }
    for (const double value : seen)
        EXPECT_TRUE(value == -1.0 || value == -0.5 || value == 0.0 || value == 0.5 || value == 1.0) << value;
    // A value stuck on one step would pass the check above, so at least three of the five steps
    // must turn up.
    EXPECT_GE(seen.size(), 3u);

    // 70 targets, each its own value: link 64 takes the value of link 0.
    ModulatorPlugin many(0, 1, 2);
    many.Start();
    Modulator& r = many.Modulator();
    r.SetMode(Modulator::kRandom);
    r.randomizer.eachTargetDifferent = true;
    r.randomizer.project = false;
    // Links without a target still occupy a place in the list, so the index alone decides the
    // slot: link 64 wraps to slot 0 (64 mod 64). Just links 0 and 64 get real targets, whose
    // values can then be compared.
    for (int32_t i = 0; i < 70; ++i)
        many.Link(r, i == 64 ? 1 : (i == 0 ? 0 : -1));
    r.randomClock = 12.3;
    r.Process(nullptr, 480, 2);
    EXPECT_DOUBLE_EQ(many.Target(1).property.Get(), many.Target(0).property.Get());
    // Neighbouring slots must differ, otherwise the equality above would hold merely because the
    // links shared one value.
    EXPECT_NE(r.randomSlots[0], r.randomSlots[1]);
}

TEST(YLFOTest, TargetsMoveThroughTheirLinksRanges)
{
    // The value of the block is 2 x held random - 1 with "Change on MIDI note" and no projection.
    struct Case
    {
        int32_t rangeMode;
        double value;
        double range;
        double maxValue;
        double held;
        double expected;
    };
    // With v = 2 x held - 1, mode 0 swings equally to both sides and is cut to the room left: 0.9
    // has 0.1 above it, so v = 1 gives 1.0 and v = -1 gives 0.8. Mode 1 gives 1.0 - 0.4 = 0.6.
    // Mode 2 goes up, 0.3 + 0.5 = 0.8. Mode 3 goes down, 0.3 - 0.5, held at 0. Mode 4 runs from
    // value to maxValue: v = 0 is the middle of 0.2 and 0.6. The unknown mode 9 leaves 0.7.
    const Case cases[] = {
        {0, 0.9, 1.0, 1.0, 1.0, 1.0}, {0, 0.9, 1.0, 1.0, 0.0, 0.8},  {1, 0.9, 0.4, 1.0, 0.0, 0.6},
        {2, 0.3, 0.5, 1.0, 1.0, 0.8}, {3, 0.3, 0.5, 1.0, 1.0, 0.0},  {4, 0.2, 1.0, 0.6, 0.5, 0.4},
        {9, 0.7, 1.0, 1.0, 1.0, 0.7},
    };
    for (const Case& c : cases)
    {
        ModulatorPlugin plugin(0);
        plugin.Start();
        Modulator& m = plugin.Modulator();
        m.SetMode(Modulator::kRandom);
        m.randomizer.mode = YLFORandomizer::kChangeOnNote;
        m.randomizer.project = false;
        plugin.Link(m, 0, c.rangeMode, c.value, c.range, c.maxValue);
        // In this mode the random value changes on a note, and none is sent, so the block uses the
        // value put here and the result is predictable.
        m.heldRandom = c.held;
        m.Process(nullptr, 64, 2);
        EXPECT_NEAR(plugin.Target(0).property.Get(), c.expected, 1e-12) << c.rangeMode << " " << c.held;
    }

    // The first link uses its own range even with "UseFirstRange"; the second takes the first's;
    // a link without a target and an unassigned link change nothing.
    ModulatorPlugin plugin(0);
    plugin.Start();
    Modulator& m = plugin.Modulator();
    m.SetMode(Modulator::kRandom);
    m.randomizer.mode = YLFORandomizer::kChangeOnNote;
    m.randomizer.project = false;
    plugin.Link(m, 0, 4, 0.0, 1.0, 0.5).useFirstRange = true;
    // This link's own maximum is 1.0, so the 0.5 expected of target 1 can only have come from the
    // first link's range.
    plugin.Link(m, 1, 4, 0.0, 1.0, 1.0).useFirstRange = true;
    plugin.Link(m, -1);
    plugin.Link(m, 2).assigned = false;
    plugin.Link(m, 3).invert = true;
    m.heldRandom = 1.0;
    m.Process(nullptr, 64, 2);
    EXPECT_NEAR(plugin.Target(0).property.Get(), 0.5, 1e-12);
    EXPECT_NEAR(plugin.Target(1).property.Get(), 0.5, 1e-12);
    EXPECT_NEAR(plugin.Target(2).property.Get(), 0.5, 1e-12) << "the default stays";
    EXPECT_NEAR(plugin.Target(3).property.Get(), 0.0, 1e-12) << "inverted";
}

TEST(YLFOTest, RestoringTheTargetsWhenSwitchedOff)
{
    ModulatorPlugin plugin(0);
    plugin.Start();
    Modulator& m = plugin.Modulator();
    m.restoreWhenDisabled = true;
    plugin.Link(m, 0);
    // Set after the link is made and before switching on: the backup is expected to hold the value
    // at the moment of switching on.
    plugin.Target(0).SetNormalizedValue(0.3);
    m.enabled.SetNormalizedValue(1.0);
    m.enabled.ApplyNormalizedValue(1.0);
    m.OnEnabledChanged();
    EXPECT_DOUBLE_EQ(m.GetLinks()[0]->valueBackup, 0.3);
    plugin.Target(0).SetNormalizedValue(0.9);
    // A second call while already on must not take a new backup. By then the target may hold a
    // modulated value, here 0.9, and that would be restored instead of the user's 0.3.
    m.OnEnabledChanged();
    EXPECT_DOUBLE_EQ(m.GetLinks()[0]->valueBackup, 0.3) << "on again keeps the remembered value";
    m.enabled.SetNormalizedValue(0.0);
    m.OnEnabledChanged();
    EXPECT_DOUBLE_EQ(plugin.Target(0).property.Get(), 0.3);
}

TEST(YLFOTest, AFeedbackChannelIsAnalysedWithinTheBuffersAndConsumed)
{
    ModulatorPlugin plugin(1);
    plugin.Start(48000.0, 256);
    // The table of feeds is supplied by the test. Feeds are indexed from 0 and feedbackChannel
    // counts from 1, so channel 3 below reads feeds[2].
    plugin.GetSharedRecord().hostSide = std::make_unique<YHostSideTable>();
    YDisplayFeed& feed = plugin.GetSharedRecord().hostSide->feeds[2];
    // More samples than the largest block, over one channel of the two the plug-in processes.
    feed.Reserve(1, 4096);
    std::fill(feed.channels[0].begin(), feed.channels[0].end(), 0.5f);
    feed.collectedSamples = 4096;
    feed.secondCount = 1;
    Modulator& m = plugin.Modulator();
    m.SetMode(Modulator::kEnvelope);
    m.feedbackChannel = 3;
    // Leaves the measured level unmapped, so that any signal at all shows as a value above 0.
    m.follower.followerMode = -1;
    Blocks silence(2, 256);
    {
        test::YRealtimeChecker checker;
        m.Process(silence.Get(), 256, 2);
        EXPECT_REALTIME_CLEAN(checker);
    }
    EXPECT_GT(m.followerLevel, 0.0) << "the feed, not the silent input, was analysed";
    EXPECT_EQ(feed.collectedSamples, 0);
    EXPECT_EQ(feed.secondCount, 0);
    // Cleared by hand so that a level found after the next block could only come from samples
    // still in the feed.
    m.followerLevel = 0.0;
    m.Process(silence.Get(), 256, 2);
    EXPECT_EQ(m.followerLevel, 0.0) << "a consumed feed gives nothing more";
}

TEST(YLFOTest, CustomDetectorLawsAreStoredWithTheirCurvesAndPreparedOffTheAudioThread)
{
    ModulatorPlugin plugin(1);
    plugin.Start();
    Modulator& m = plugin.Modulator();
    m.SetMode(Modulator::kEnvelope);
    ASSERT_NE(m.detector, nullptr);
    // Written straight into the detector's settings, without going through a parameter, so the
    // block must be told of the change through followerChanged.
    m.detector->settings.attackMode = YDynamicsSettings::kLawCustom;
    {
        test::YRealtimeChecker checker;
        m.followerChanged.store(1);
        // An empty block is enough for the change flag to be looked at, and it keeps audio
        // analysis out of the check.
        m.Process(nullptr, 0, 2);
        EXPECT_REALTIME_CLEAN(checker);
    }
    EXPECT_TRUE(m.IsDeferredSetupWanted()) << "the block leaves the custom law to the set-up path";

    YXMLNode element("LFO0");
    YStoreContext save(YStoreContext::kStoring, &element);
    m.Store(save);
    // GetOrAddSubItem makes an element that is not there, so these two look-ups cannot show that
    // anything was stored. The HasSubItem checks do that.
    YXMLNode* envelope = element.GetOrAddSubItem(YString::Literal("Envelope").GetRef());
    YXMLNode* advanced = envelope->GetOrAddSubItem(YString::Literal("Advanced").GetRef());
    EXPECT_TRUE(advanced->HasSubItem(YString::Literal("CustomAttackShape").GetRef()));
    // The release law was not set to custom, so its curve must not be written.
    EXPECT_FALSE(advanced->HasSubItem(YString::Literal("CustomReleaseShape").GetRef()));
}

TEST(YLFOTest, RangeParametersStayWhileSomeLinkTargetsThem)
{
    ModulatorPlugin plugin(0, 2);
    plugin.Start();
    Modulator& a = plugin.Modulator(0);
    Modulator& b = plugin.Modulator(1);
    a.parameterRangesEnabled = true;
    // The switch alone adds no parameters; the rebuild creates the exposed block and gives its
    // parameters their indexes, so names can be looked up only afterwards.
    plugin.RebuildParameters(false);
    ASSERT_NE(a.GetExposedSettings(), nullptr);
    const YString name("Modulators - Mod 1 - Parameter 1 Value");
    const int32_t index = plugin.FindParameter(name);
    ASSERT_GE(index, 0);
    EXPECT_EQ(plugin.GetRecord(index).parameter->AddNumber, 0u);
    EXPECT_EQ(plugin.GetRecord(plugin.FindParameter(YString("Modulators - Mod 1 - Parameter 1 MaxValue")))
                  .parameter->AddNumber,
              3u);
    EXPECT_EQ(plugin.GetRecord(plugin.FindParameter(YString("Modulators - Mod 1 - Parameter 2 Range")))
                  .parameter->AddNumber,
              71u);

    // Linked by the other modulator: the block stays.
    auto* link = new YParameterLink(&plugin);
    link->targetName = name;
    link->targetIndex = index;
    b.GetLinks().Add(link);
    // Binding comes after the link has its name and index and is in the list; it connects the link
    // to the parameter, as the check below confirms.
    b.BindLinks();
    EXPECT_TRUE(plugin.IsParameterControlled(plugin.GetParameter(index)));
    plugin.RebuildParameters(false);
    EXPECT_TRUE(a.parameterRangesEnabled);
    EXPECT_NE(a.GetExposedSettings(), nullptr);

    // Linked by nothing: the switch goes off and the block with it.
    b.ClearLinks();
    // The rebuild looks for links from every modulator, not just the owner of the ranges. With the
    // last one gone it clears the switch, and the indexes taken before it no longer hold.
    plugin.RebuildParameters(false);
    EXPECT_FALSE(a.parameterRangesEnabled);
    EXPECT_EQ(a.GetExposedSettings(), nullptr);
    EXPECT_LT(plugin.FindParameter(name), 0);
    EXPECT_FALSE(a.UpdateRangeParameters()) << "nothing left to change";
}

TEST(YLFOTest, BlocksAfterSetUpNeitherAllocateNorWaitAndKeepTargetsInRange)
{
    for (int32_t mode = 0; mode < Modulator::kModeCount; ++mode)
    {
        ModulatorPlugin plugin(2);
        plugin.Start(48000.0, 256);
        Modulator& m = plugin.Modulator();
        m.SetMode(mode);
        // The optional paths are switched on together (side-chain, separate random values, pitch
        // and transient modulation), so that the checked blocks run as much of the code as the
        // mode allows.
        m.enabled.SetNormalizedValue(1.0);
        m.sideChain.SetNormalizedValue(1.0);
        m.randomizer.eachTargetDifferent = true;
        m.pitchModulation.property.Write(0.5);
        m.transientModulation.property.Write(0.5);
        for (int32_t t = 0; t < 4; ++t)
            plugin.Link(m, t, t % 4, 0.5, 1.0, 1.0);
        // Does the allocating work before the checker starts. Left for later, the first blocks
        // would still be waiting for their analysis objects.
        m.ServeDeferredSetup();
        Blocks input(4, 256);
        // Four channels are supplied although Process is told 2, as this plug-in has two buses and
        // the side-chain is on. Each channel has its own frequency, so they are not copies of one
        // another.
        for (size_t c = 0; c < input.data.size(); ++c)
            for (size_t i = 0; i < 256; ++i)
                input.data[c][i] = float(0.5 * std::sin(0.05 * double(i) * double(c + 1)));
        {
            test::YRealtimeChecker checker;
            for (int32_t block = 0; block < 64; ++block)
            {
                // Alternates full blocks with short ones of 100 samples, since a host may send
                // fewer samples than the announced 256.
                m.Process(input.Get(), block % 3 == 0 ? 256 : 100, 2);
                for (int32_t t = 0; t < 4; ++t)
                {
                    const double value = plugin.Target(t).property.Get();
                    ASSERT_TRUE(value >= 0.0 && value <= 1.0) << mode << " " << value;
                }
            }
            EXPECT_REALTIME_CLEAN(checker);
        }
        EXPECT_TRUE(std::isfinite(m.lastValue));
    }
}

TEST(YLFOTest, AnAutomatedEnabledSwitchDoesNotWaitForTheLinks)
{
    // Applying "Enabled" on the audio thread refreshes the plug-in's activity, which asks each
    // modulator whether it is in use. While another thread holds the links the answer is "in use"
    // at once instead of a wait.
    ModulatorPlugin plugin(0);
    plugin.Start();
    Modulator& m = plugin.Modulator();
    // Two signals set the order: held tells this thread that the lock is taken, release tells the
    // editor to let it go.
    std::promise<void> held;
    std::promise<void> release;
    std::thread editor([&] {
        YScopedLock hold(m.GetLinkLock());
        held.set_value();
        // The wait is bounded so that a modulator which did block on the lock would get it after 2
        // s and fail the check, instead of hanging the test.
        release.get_future().wait_for(std::chrono::seconds(2));
    });
    held.get_future().wait();
    bool inUseWhileHeld = false;
    {
        test::YRealtimeChecker checker;
        m.enabled.ApplyNormalizedValue(1.0);
        // Links are absent here, so true can only be the answer given when the lock is not to be
        // had. The same call after the release gives false.
        inUseWhileHeld = m.IsInUse();
        EXPECT_REALTIME_CLEAN(checker);
    }
    // Must come before join, or join would sit out the editor's full 2 s.
    release.set_value();
    editor.join();
    EXPECT_TRUE(inUseWhileHeld);
    EXPECT_FALSE(m.IsInUse()) << "no links";
    plugin.Link(m, 0);
    EXPECT_TRUE(m.IsInUse());
}

TEST(YLFOTest, ASettingsChunkWithModulatorsRoundTrips)
{
    ModulatorPlugin source(1, 2);
    source.Start();
    Modulator& a = source.Modulator(0);
    a.SetMode(Modulator::kRandom);
    a.frequency.property.Write(3.5);
    a.randomizer.mode = YLFORandomizer::kSteps;
    a.randomizer.speed.property.Write(-2.0);
    a.randomizer.syncToLFO = true;
    a.phaseSyncGroup = 2;
    a.restoreWhenDisabled = true;
    // Set on a modulator in random mode on purpose: the envelope is not part of what that mode
    // carries over, so the loaded side must not show the 5.
    a.envelope.midiChannel = 5;
    source.Link(a, 1, 2, 0.25, 0.5, 1.0);
    a.enabled.SetNormalizedValue(1.0);
    Modulator& b = source.Modulator(1);
    b.SetMode(Modulator::kEnvelope);
    b.follower.attack.property.Write(0.2);
    b.follower.followerMode = YLFOFollower::kDirect;
    b.follower.bandpassMin.property.Write(3.0);
    source.Link(b, 2);

    YXMLNode saved("Modulatedsettings");
    YStoreContext save(YStoreContext::kStoring, &saved);
    ASSERT_TRUE(StoreLock(source, save));

    ModulatorPlugin target(1, 2);
    target.Start();
    // Changed from its default beforehand, so that the check after loading can tell a kept value
    // from one reset to the default.
    target.Modulator(0).pitch.fftSize.property.Write(10);
    YStoreContext load(0, &saved);
    ASSERT_TRUE(StoreLock(target, load));
    Modulator& x = target.Modulator(0);
    EXPECT_EQ(x.GetMode(), Modulator::kRandom);
    EXPECT_DOUBLE_EQ(x.frequency.property.Get(), 3.5);
    EXPECT_EQ(x.randomizer.mode, YLFORandomizer::kSteps);
    EXPECT_DOUBLE_EQ(x.randomizer.speed.property.Get(), -2.0);
    EXPECT_TRUE(x.randomizer.syncToLFO);
    EXPECT_EQ(x.phaseSyncGroup, 2);
    EXPECT_TRUE(x.restoreWhenDisabled);
    EXPECT_TRUE(x.enabled.IsOn());
    ASSERT_EQ(x.GetLinkCount(), 1);
    EXPECT_EQ(x.GetLinks()[0]->rangeMode, 2);
    EXPECT_EQ(x.envelope.midiChannel, 0) << "the envelope keeps its own channel";
    EXPECT_EQ(x.pitch.fftSize.property.Get(), 10) << "the pitch keeps its FFT size";
    // A new modulator starts with kLogarithmic, so kLinear shows that loading applied the stored
    // form's default, which is not the same as the initial setting.
    EXPECT_EQ(x.follower.followerMode, YLFOFollower::kLinear) << "the follower went back to the stored defaults";
    Modulator& y = target.Modulator(1);
    EXPECT_EQ(y.GetMode(), Modulator::kEnvelope);
    EXPECT_DOUBLE_EQ(y.follower.attack.property.Get(), 0.2);
    EXPECT_EQ(y.follower.followerMode, YLFOFollower::kDirect);
    EXPECT_NEAR(y.follower.bandpassMin.property.Get(), 3.0, 1e-12);
    EXPECT_NE(y.detector, nullptr) << "the load made the follower's detector";

    // The stored form: names, the band-pass edge as log10 Hz, no empty MIDI reset element.
    YXMLNode* lfos = saved.GetOrAddSubItem(YString::Literal("LFOs").GetRef());
    YXMLNode* first = lfos->GetOrAddSubItem(YString::Literal("LFO0").GetRef());
    EXPECT_EQ(FindStoredValue(first, "Mode")->GetString(), YString("Random"));
    EXPECT_FALSE(first->HasSubItem(YString::Literal("MIDIReset").GetRef()));
    YXMLNode* second = lfos->GetOrAddSubItem(YString::Literal("LFO1").GetRef());
    YXMLNode* envelope = second->GetOrAddSubItem(YString::Literal("Envelope").GetRef());
    // The edge 3.0 stands for 10^3 = 1000 Hz and is stored as the exponent, not in Hz.
    EXPECT_DOUBLE_EQ(FindStoredValue(envelope, "BandPassMin")->GetDouble(), 3.0);
    EXPECT_EQ(FindStoredValue(envelope, "FollowerMode")->GetString(), YString("Direct"));
}

TEST(YLFOTest, LoadingHoldsNumbersAndIndexesInTheirRanges)
{
    ModulatorPlugin plugin(1);
    plugin.Start();
    Modulator& m = plugin.Modulator();
    YXMLNode element("LFO0");
    // Numbers outside the range are moved to the nearest limit rather than refused: 5000 becomes
    // 100, group 9 becomes 4 and exponent 40 becomes 14, which also bounds the analyser made
    // during the load to 2^14 samples.
    element.SetAttribute(YHashedName("Frequency"), YVariant(5000.0));
    element.SetAttribute(YHashedName("PhaseSyncGroup"), YVariant(int32_t(9)));
    element.SetAttribute(YHashedName("Mode"), YVariant(YString("pitch")));
    YXMLNode* pitchElement = element.GetOrAddSubItem(YString::Literal("Pitch").GetRef());
    pitchElement->SetAttribute(YHashedName("FFTSize"), YVariant(int32_t(40)));
    pitchElement->SetAttribute(YHashedName("PitchDetectionMode"), YVariant(YString("Spectrum")));
    YXMLNode* midi = element.GetOrAddSubItem(YString::Literal("MIDIEnvelope").GetRef());
    midi->SetAttribute(YHashedName("MIDIChannel"), YVariant(int32_t(99)));
    YStoreContext context(0, &element);
    m.Store(context);
    EXPECT_EQ(m.GetMode(), Modulator::kPitch) << "names are matched without regard to case";
    EXPECT_DOUBLE_EQ(m.frequency.property.Get(), 100.0);
    EXPECT_EQ(m.phaseSyncGroup, 4);
    EXPECT_EQ(m.pitch.fftSize.property.Get(), 14);
    EXPECT_EQ(m.pitch.detectionMode.property.Get(), 1);
    EXPECT_NE(m.pitch.analyser, nullptr) << "the load made the pitch analyser";

    // A second state in the envelope's own mode, loaded into the same modulator, since the first
    // one was in pitch mode. Here channel 99 is held at 16 and note 300 at 127.
    YXMLNode envelopeState("LFO0");
    envelopeState.SetAttribute(YHashedName("Mode"), YVariant(YString("MIDI Envelope")));
    YXMLNode* midiEnvelope = envelopeState.GetOrAddSubItem(YString::Literal("MIDIEnvelope").GetRef());
    midiEnvelope->SetAttribute(YHashedName("MIDIChannel"), YVariant(int32_t(99)));
    midiEnvelope->SetAttribute(YHashedName("MIDINoteMax"), YVariant(int32_t(300)));
    midiEnvelope->SetAttribute(YHashedName("ActionOff"), YVariant(YString("")));
    YStoreContext envelopeContext(0, &envelopeState);
    m.Store(envelopeContext);
    EXPECT_EQ(m.envelope.midiChannel, 16);
    EXPECT_EQ(m.envelope.noteMax, 127);
    EXPECT_EQ(m.envelope.actionOff, YLFOEnvelope::kStartSingle) << "an empty name is entry 0";
    // ActionOn is absent from the element, and a missing name ends at the same entry as the empty
    // one.
    EXPECT_EQ(m.envelope.actionOn, YLFOEnvelope::kStartSingle);
}

} // namespace
} // namespace lfo_test
} // namespace corvale
