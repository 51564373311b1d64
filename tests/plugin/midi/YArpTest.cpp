/*
 * Plays the plug-in's arpeggiator and checks the MIDI that comes out. Keys go in through its MIDI
 * part, Process advances the pattern block by block, and RecordingSink turns each event's offset
 * in the block into a time on one running clock. The ArpTest fixture calls Process directly, while
 * the block tests run a whole plug-in under a simulated host, partly with a second thread. The
 * last group stores settings and pattern banks to XML and loads them back. At 48 kHz and 120 BPM
 * an eighth note is 12,000 samples, the unit behind most of the numbers here.
 */
#include "plugin/BlockTestSupport.h"
#include "plugin/PluginTestSupport.h"
#include "io/store/YStoreContext.h"
#include "io/store/YStoreKeys.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLNode.h"
#include "plugin/midi/YArp.h"
#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace corvale
{
namespace
{

using test::TestPlugin;

// Records what the plug-in's MIDI output is given, with times counted from the first block.
class RecordingSink final : public YMIDIOutputSink
{
public:
    struct Sent
    {
        int64_t time;
        uint8_t status;
        uint8_t note;
        uint8_t velocity;
        uint8_t extra;
    };

    // Room for 262,144 events is taken in advance, so that recording never allocates while a
    // real-time check is running.
    RecordingSink() { sent.reserve(1 << 18); }

    void SendMIDIEvent(int32_t sampleOffset, const uint8_t (&message)[4]) override
    {
        // total goes on counting once the buffer is full; from then on events are counted but no
        // longer kept.
        ++total;
        if (sent.size() < sent.capacity())
            sent.push_back({blockStart + sampleOffset, message[0], message[1], message[2], message[3]});
    }

    std::vector<Sent> Ons() const { return Select(0x90); }
    std::vector<Sent> Offs() const { return Select(0x80); }
    std::vector<int> OnNotes() const
    {
        std::vector<int> notes;
        for (const Sent& s : Ons())
            notes.push_back(s.note);
        return notes;
    }

    std::vector<Sent> sent;
    int64_t total = 0;
    // The owner of the sink must add each block's length after the block has run. Run does so; a
    // direct call to Process does not.
    int64_t blockStart = 0;

private:
    std::vector<Sent> Select(uint8_t kind) const
    {
        // Compares the upper four bits only, so notes on every channel are found: 0x91 & 0xF0 is
        // 0x90.
        std::vector<Sent> selected;
        for (const Sent& s : sent)
            if ((s.status & 0xF0) == kind)
                selected.push_back(s);
        return selected;
    }
};

// Counts the notes a MIDI child of the plug-in receives.
class CountingChild final : public YMIDIProcessorBase
{
public:
    bool ProcessNote(YMIDIEvent& event) override
    {
        (event.kind == YMIDIEvent::kNoteOn ? ons : offs) += 1;
        return false;
    }
    int32_t ons = 0;
    int32_t offs = 0;
};

class ArpTest : public ::testing::Test
{
protected:
    static constexpr double kRate = 48000.0;

    ArpTest()
    {
        plugin.OmitBuiltIns();
        // This option bit makes Initialize create the arpeggiator. Set later, or not at all,
        // GetArpeggiator would return null on the next line but one.
        plugin.options.editorFlags[1] |= 0x20;
        plugin.Initialize();
        arp = plugin.GetArpeggiator();
        plugin.GetMIDIProcessor().outputSink = &sink;
        plugin.GetMIDIProcessor().sampleRate = kRate;
        // The arpeggiator starts switched off, so the fixture turns it on for all its tests.
        arp->enabledParameter.SetNormalizedValue(1.0);
    }

    void Note(int note, bool on, double velocity = 1.0)
    {
        YMIDIEvent event;
        event.note = int8_t(note);
        event.kind = on ? YMIDIEvent::kNoteOn : YMIDIEvent::kNoteOff;
        event.value = velocity;
        // Goes straight to the part's inner step, past ProcessNote, which can refuse a note while
        // the MIDI lock is held elsewhere. A velocity of 1.0 comes out as 127.
        arp->GetMIDIPart().ProcessNotePerformCore(event, true);
    }
    void Press(std::initializer_list<int> notes)
    {
        for (int note : notes)
            Note(note, true);
    }

    // Runs the arpeggiator in blocks; with playing the host plays at 120 BPM from position 0.
    void Run(int64_t samples, int32_t block, bool playing)
    {
        YTransportInfo& transport = plugin.GetMIDIProcessor().transport;
        for (int64_t done = 0; done < samples; done += block)
        {
            // The last block is cut to what remains, so exactly the requested number of samples is
            // played.
            const int32_t n = int32_t(std::min<int64_t>(block, samples - done));
            transport.tempo = 120.0;
            transport.flags = playing ? YTransportInfo::kPlaying : 0;
            // The position counts quarter notes: sample 24,000 gives 24,000 * 120 / 60 / 48,000 =
            // 1.
            transport.musicalPosition = double(sink.blockStart) * 120.0 / 60.0 / kRate;
            arp->Process(n);
            // Advanced only after Process, because events sent during the block are offsets from
            // its old start.
            sink.blockStart += n;
        }
    }

    // Free-running at 120 BPM with one row of the note matrix on every step.
    void UseRow(int32_t row)
    {
        // Without a playing host the arpeggiator takes its tempo from this parameter.
        arp->tempoParameter.property.Write(120.0);
        YArpMatrices& bank = arp->GetBank(1);
        // Clears the rows of the default pattern first, as rows set together would sound together.
        // The chosen row is then set on all 32 steps.
        std::memset(bank.note, 0, sizeof(bank.note));
        std::memset(bank.note[row], 1, sizeof(bank.note[row]));
    }

    TestPlugin plugin;
    YArp* arp = nullptr;
    RecordingSink sink;
};

TEST_F(ArpTest, DefaultPatternPlaysUpOnTheHostsEighths)
{
    Press({60, 64, 67, 71});
    // 59,900 samples hold the steps at 0, 12,000, 24,000, 36,000 and 48,000. The run stops just
    // short of a sixth.
    Run(5 * 12000 - 100, 512, true);
    const auto ons = sink.Ons();
    ASSERT_EQ(ons.size(), 5u);
    const int expected[] = {60, 64, 67, 71, 60};
    for (size_t i = 0; i < ons.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(ons[i].note, expected[i]);
        EXPECT_EQ(ons[i].status, 0x90);
        EXPECT_EQ(ons[i].velocity, 127);
        EXPECT_EQ(ons[i].extra, 1);
        EXPECT_NEAR(double(ons[i].time - ons[0].time), 12000.0 * double(i), 1.0);
    }
    EXPECT_LE(ons[0].time, 4);
    const auto offs = sink.Offs();
    ASSERT_GE(offs.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(offs[i].note, expected[i]);
        // A note ends two samples before the next step, so a repeated key is released before it is
        // struck again.
        EXPECT_NEAR(double(offs[i].time - ons[i].time), 11998.0, 1.0);
    }
    // The played notes also reach the plug-in's note table.
    EXPECT_EQ(plugin.GetMIDIProcessor().GetTotalCount(), 1);
}

TEST_F(ArpTest, GeneratorRowsWalkTheHeldKeys)
{
    struct Case
    {
        int32_t row;
        std::vector<int> keys;
        int32_t octaves;
        int32_t sequenceLength;
        std::vector<int> expected;
    };
    // Row 18 climbs through keys and octaves and starts over after sequenceLength steps, here
    // after 8 of 12 possible notes. Row 20 goes down. Rows 22 and 23 go up and back, the second
    // repeating the end notes. Rows 19 and 21 visit four keys in the orders 0, 2, 1, 3 and 3, 1,
    // 2, 0. Row 0 plays the lowest key plus 12 and row 11 plus 1. Rows 14 and 16 stay on one held
    // key.
    const Case cases[] = {
        {18, {60, 64, 67, 71}, 3, 8, {60, 64, 67, 71, 72, 76, 79, 83, 60, 64}},
        {22, {60, 64, 67}, 1, 32, {60, 64, 67, 64, 60, 64, 67, 64}},
        {23, {60, 64, 67}, 1, 32, {60, 64, 67, 67, 64, 60, 60, 64}},
        {20, {60, 64}, 2, 32, {76, 72, 64, 60, 76}},
        {19, {60, 64, 67, 71}, 1, 32, {60, 67, 64, 71, 60, 67}},
        {21, {60, 64, 67, 71}, 1, 32, {71, 64, 67, 60, 71}},
        {0, {60, 64}, 1, 32, {72, 72}},
        {11, {60, 64}, 1, 32, {61, 61}},
        {14, {60, 64, 67}, 1, 32, {67, 67}},
        {16, {60, 64, 67}, 1, 32, {64, 64}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.row);
        // Reset comes before the clearing, since it may still send note-offs of the previous case
        // into the sink.
        arp->Reset();
        sink.sent.clear();
        UseRow(c.row);
        arp->octavesParameter.property.Write(c.octaves);
        arp->sequenceLengthParameter.property.Write(c.sequenceLength);
        for (int key : c.keys)
            Note(key, true);
        // Ends half a step after the last expected note, so a note that comes a sample early or
        // late cannot change the count.
        Run(int64_t(c.expected.size()) * 12000 - 6000, 1000, false);
        EXPECT_EQ(sink.OnNotes(), c.expected);
        for (int key : c.keys)
            Note(key, false);
    }

    // The chord row plays every held key on each step.
    arp->Reset();
    sink.sent.clear();
    UseRow(24);
    Press({60, 64, 67});
    Run(12000, 1000, false);
    EXPECT_EQ(sink.OnNotes(), (std::vector<int>{60, 64, 67}));
}

TEST_F(ArpTest, ShuffleLengthensEvenStepsAndShortensOddOnes)
{
    struct Case
    {
        double shuffle;
        double evenSamples;
        double oddSamples;
    };
    // 120 BPM, "1/16x": 6,000 samples a step.
    const Case cases[] = {{0.0, 6000, 6000}, {1.0, 8000, 4000}, {2.0, 9000, 3000}};
    // Shuffle moves time within a pair of steps and keeps the pair at 12,000 samples: 1.0 shifts a
    // third of a step (8,000 and 4,000), 2.0 shifts half a step (9,000 and 3,000).
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.shuffle);
        arp->Reset();
        sink.sent.clear();
        UseRow(18);
        arp->rateParameter.property.Write(4);
        arp->shuffleParameter.property.Write(c.shuffle);
        Press({60});
        Run(4 * 12000, 256, false);
        const auto ons = sink.Ons();
        ASSERT_GE(ons.size(), 6u);
        // The gap before note i is the length of step i - 1, so an odd i measures an even step.
        for (size_t i = 1; i < 6; ++i)
            EXPECT_NEAR(double(ons[i].time - ons[i - 1].time), (i % 2 == 1) ? c.evenSamples : c.oddSamples, 1.0);
        Note(60, false);
    }
}

TEST_F(ArpTest, ProbabilityFollowsItsOwnGeneratorAndRepeatsAfterReset)
{
    UseRow(18);
    YArpMatrices& bank = arp->GetBank(1);
    std::memset(bank.probability, 0, sizeof(bank.probability));
    // Row 3 of the probability matrix stands for level 1, set here on every step.
    std::memset(bank.probability[3], 1, sizeof(bank.probability[3]));

    const auto run = [&] {
        arp->Reset();
        sink.sent.clear();
        // The clock goes back to 0, as the step numbers below are worked out from absolute times.
        sink.blockStart = 0;
        Press({60});
        Run(40 * 12000 - 6000, 700, false);
        Note(60, false);
        // The step of each note (block-wise clock steps may put a note a sample early).
        std::vector<int64_t> steps;
        // Rounds to the nearest step: a note at 11,999 gives 17,999 / 12,000 = 1, where plain
        // division would give 0.
        for (const auto& on : sink.Ons())
            steps.push_back((on.time + 6000) / 12000);
        return steps;
    };
    const std::vector<int64_t> first = run();

    // The same law as drand48 from the reset state; one draw per step, level 1 plays on 0 and 1.
    uint64_t state = YArp::kResetRandomState;
    std::vector<int64_t> expected;
    for (int step = 0; step < 40; ++step)
    {
        // One step of a 48-bit linear congruential generator. The mask has to be applied on each
        // step, as the next product builds on the reduced state.
        state = (state * 0x5DEECE66DULL + 0xB) & ((uint64_t(1) << 48) - 1);
        // The draw is the upper 32 of the 48 bits, taken modulo 5. Drawing 0 or 1 plays the step,
        // about two in five.
        if (uint32_t(state >> 16) % 5 <= 1)
            expected.push_back(step);
    }
    EXPECT_EQ(first, expected);
    // These two limits make sure the sequence has both played and skipped steps; otherwise the
    // comparison would prove little.
    EXPECT_GT(expected.size(), 0u);
    EXPECT_LT(expected.size(), 40u);
    // A second run matches only if Reset also puts the random state back, not just the step
    // position.
    EXPECT_EQ(run(), first);
}

TEST_F(ArpTest, HoldFlipsKeysOnNoteOnsOnly)
{
    UseRow(18);
    // With hold on, a note-on turns its key on or off by itself and the note-off is ignored, so
    // the key stays held after the release.
    arp->holdParameter.Write(true);
    Note(60, true);
    Note(60, false);
    EXPECT_EQ(arp->GetHeldCount(60), 1);
    Run(24000, 512, false);
    EXPECT_EQ(sink.Ons().size(), 2u);
    Note(60, true);
    EXPECT_EQ(arp->GetHeldCount(60), 0);
    sink.sent.clear();
    Run(24000, 512, false);
    EXPECT_TRUE(sink.Ons().empty());
}

TEST_F(ArpTest, NoteOffsBeyondTheBlockComeInALaterBlockFirst)
{
    UseRow(18);
    Press({60});
    // Three note-ons fall within 35,900 samples, but only two note-offs: the third is due near
    // 35,998 and stays pending.
    Run(12000 * 3 - 100, 64, false);
    const auto ons = sink.Ons();
    const auto offs = sink.Offs();
    ASSERT_EQ(ons.size(), 3u);
    ASSERT_EQ(offs.size(), 2u);
    // Each note-off lies 11,998 samples after its note-on, i.e. in a block of its own.
    for (size_t i = 0; i < offs.size(); ++i)
        EXPECT_NEAR(double(offs[i].time - ons[i].time), 11998.0, 1.0);
    // Before the next note-on of the same block.
    EXPECT_LT(offs[0].time, ons[1].time);
    EXPECT_EQ(arp->GetPendingCount(), 1);
}

TEST_F(ArpTest, OctaveCopiesOutsideTheNoteRangeAreSkipped)
{
    UseRow(12);
    YArpMatrices& bank = arp->GetBank(1);
    std::memset(bank.octave, 0, sizeof(bank.octave));
    std::memset(bank.octave[1], 1, sizeof(bank.octave[1])); // +1
    std::memset(bank.octave[2], 1, sizeof(bank.octave[2])); // 0
    // One octave up from 120 is 132, above the MIDI limit of 127, so only the copy at octave 0
    // sounds.
    Press({120});
    Run(11000, 500, false);
    EXPECT_EQ(sink.OnNotes(), (std::vector<int>{120}));
}

TEST_F(ArpTest, StepsAdvanceWithoutKeysAndNothingIsPlayed)
{
    UseRow(18);
    Run(12000 * 3 + 10, 512, false);
    EXPECT_TRUE(sink.sent.empty());
    // Steps begin at 0, 12,000, 24,000 and 36,000. The index names the step that comes next, so it
    // reads 4 after four of them.
    EXPECT_EQ(arp->GetStepIndex(), 4);
}

TEST_F(ArpTest, OutputChannelAndChildrenReceiveTheNotes)
{
    CountingChild child;
    plugin.GetMIDIProcessor().AddChild(&child);
    UseRow(18);
    arp->channelParameter.property.Write(2);
    Press({60});
    // 23,990 samples contain two note-ons but only the first note-off, hence the child's counts of
    // 2 and 1.
    Run(24000 - 10, 500, false);
    const auto ons = sink.Ons();
    ASSERT_EQ(ons.size(), 2u);
    // Channels count from 1 in the parameter and from 0 in the status byte, so channel 2 gives
    // 0x91.
    EXPECT_EQ(ons[0].status, 0x91);
    EXPECT_EQ(child.ons, 2);
    EXPECT_EQ(child.offs, 1);
    // The processor holds a bare pointer to this local child, so it has to be taken out before the
    // test ends.
    plugin.GetMIDIProcessor().RemoveChild(&child);
    EXPECT_EQ(arp->channelParameter.GetValueText().ToU16String(), u"2");
    arp->channelParameter.property.Write(0);
    EXPECT_EQ(arp->channelParameter.GetValueText().ToU16String(), u"Off");
}

TEST_F(ArpTest, SwitchingOffSendsThePendingNoteOffsInTheNextBlock)
{
    UseRow(24);
    Press({60, 64, 67});
    Run(1000, 500, false);
    ASSERT_EQ(sink.Ons().size(), 3u);
    ASSERT_EQ(arp->GetPendingCount(), 3);
    ASSERT_GT(plugin.GetMIDIProcessor().GetTotalCount(), 0);

    arp->enabledParameter.SetNormalizedValue(0.0);
    // The plug-in's note tables are forgotten at once.
    EXPECT_EQ(plugin.GetMIDIProcessor().GetTotalCount(), 0);
    // Switching off sends nothing by itself. The three note-offs wait in the pending list until
    // Process runs, and go out at the very start of that block.
    EXPECT_EQ(arp->GetPendingCount(), 3);

    const int64_t blockStart = sink.blockStart;
    Run(500, 500, false);
    const auto offs = sink.Offs();
    ASSERT_EQ(offs.size(), 3u);
    for (const auto& off : offs)
        EXPECT_EQ(off.time, blockStart);
    EXPECT_EQ(arp->GetPendingCount(), 0);
    Run(24000, 500, false);
    // The keys are still down, but two more steps' worth of time brings no new notes.
    EXPECT_EQ(sink.Ons().size(), 3u);
}

// A reset (set-up, a parameter rebuild) ends every note the arpeggiator left sounding before it
// forgets them, through the plug-in's own reset path as well as the arpeggiator's.
TEST_F(ArpTest, ResetSendsTheNoteOffsOfSoundingNotesFirst)
{
    for (const bool throughPlugin : {false, true})
    {
        SCOPED_TRACE(throughPlugin ? "ResetArpeggiator" : "Reset");
        // Starts each round from a clean state; clearing the sink afterwards drops anything this
        // first reset sends.
        arp->Reset();
        sink.sent.clear();
        UseRow(24);
        Press({60, 64, 67});
        Run(1000, 500, false);
        ASSERT_EQ(sink.Ons().size(), 3u);
        ASSERT_EQ(arp->GetPendingCount(), 3);
        ASSERT_TRUE(sink.Offs().empty());

        const int64_t resetAt = sink.blockStart;
        if (throughPlugin)
            plugin.ResetArpeggiator();
        else
            arp->Reset();
        EXPECT_EQ(arp->GetPendingCount(), 0);
        const auto offs = sink.Offs();
        ASSERT_EQ(offs.size(), 3u);
        std::vector<int> notes;
        for (const auto& off : offs)
        {
            // Here the note-offs go out during the reset call, without waiting for a block, so
            // they carry the current block start with offset 0.
            EXPECT_EQ(off.time, resetAt);
            notes.push_back(off.note);
        }
        // The chord's note-offs may come in any order; only the set of notes matters.
        std::sort(notes.begin(), notes.end());
        EXPECT_EQ(notes, (std::vector<int>{60, 64, 67}));
        // Nothing is sent twice afterwards.
        Run(24000, 500, false);
        // Also shows that the reset let go of the keys: held ones would have struck a new chord,
        // with note-offs of its own within 24,000 samples.
        EXPECT_EQ(sink.Offs().size(), 3u);
    }
}

TEST_F(ArpTest, DensePatternNeitherAllocatesNorWaits)
{
    // The load is pushed to the top: highest tempo, highest rate value, five octaves, and every
    // note and octave row set on all steps, with twelve keys held below.
    arp->tempoParameter.property.Write(3200.0);
    arp->rateParameter.property.Write(9);
    arp->octavesParameter.property.Write(5);
    arp->noteLength8 = true;
    YArpMatrices& bank = arp->GetBank(1);
    std::memset(bank.note, 1, sizeof(bank.note));
    std::memset(bank.octave, 1, sizeof(bank.octave));
    for (int note = 36; note < 96; note += 5)
        Note(note, true);
    sink.total = 0;
    {
        // Lives only around the loop, so allocations made during set-up are not held against the
        // arpeggiator.
        test::YRealtimeChecker checker;
        for (int32_t i = 0; i < 1200; ++i)
        {
            // Every seventh block has 1,024 samples, the others between 1 and 511, so steps fall
            // at ever different places in a block.
            const int32_t n = i % 7 == 0 ? 1024 : 1 + (i * 37) % 511;
            arp->Process(n);
            if (i % 100 == 0)
            {
                Note(40 + i % 50, true);
                Note(40 + i % 50, false);
            }
        }
        EXPECT_REALTIME_CLEAN(checker);
    }
    EXPECT_GT(sink.total, 100000);
    // The pending note-offs live in a table of fixed size, which even this density must not
    // overrun.
    EXPECT_LE(arp->GetPendingCount(), YArp::kPendingCapacity);
}

TEST_F(ArpTest, PluginCreatesItAndListsItsParameters)
{
    EXPECT_NE(plugin.options.pluginFlags & YPluginOptions::kEmitsMIDI, 0);
    std::vector<std::string> names = plugin.TableNames();
    // Built-in parameters are left out by the fixture, so the table holds the arpeggiator's eleven
    // and nothing else.
    ASSERT_EQ(names.size(), 11u);
    EXPECT_EQ(names[0], "Arpeggiator - Enabled");
    EXPECT_EQ(names[4], "Arpeggiator - Note length");
    EXPECT_EQ(names[10], "Arpeggiator - Hold");
    EXPECT_EQ(arp->channelParameter.AddNumber, 140000u);
    EXPECT_EQ(arp->bankParameter.AddNumber, 140300u);
    // Bank and tempo are kept from the host's automation, while the number of steps is open to it.
    EXPECT_EQ(arp->bankParameter.Flags & YParameter::kAutomatable, 0u);
    EXPECT_EQ(arp->tempoParameter.Flags & YParameter::kAutomatable, 0u);
    EXPECT_NE(arp->stepsParameter.Flags & YParameter::kAutomatable, 0u);

    // Without the option bit there is no arpeggiator, and the plug-in does not declare that it
    // emits MIDI.
    TestPlugin plain;
    plain.OmitBuiltIns();
    plain.Initialize();
    EXPECT_EQ(plain.GetArpeggiator(), nullptr);
    EXPECT_EQ(plain.options.pluginFlags & YPluginOptions::kEmitsMIDI, 0);

    TestPlugin templateProduct({}, "YXXX");
    templateProduct.OmitBuiltIns();
    templateProduct.options.editorFlags[1] |= 0x20;
    templateProduct.Initialize();
    // For this product name the number of steps gets a different AddNumber, while the bank keeps
    // the usual one. Both must stay as they are, since they identify the parameters.
    EXPECT_EQ(templateProduct.GetArpeggiator()->stepsParameter.AddNumber, 91100u);
    EXPECT_EQ(templateProduct.GetArpeggiator()->bankParameter.AddNumber, 140300u);

    // ResetArpeggiator starts the pattern and the random state again.
    arp->DrawRandom();
    plugin.ResetArpeggiator();
    EXPECT_EQ(arp->GetRandomState(), YArp::kResetRandomState);
}

// The arpeggiator's part takes the plug-in's MIDI lock after set-up: while another thread holds it
// (a settings load) a played note is refused rather than changing the keys under the load.
TEST(YArpBlockTest, KeysWaitForNoLoadThatHoldsTheMIDILock)
{
    auto* plugin = new test::BlockPlugin();
    plugin->options.editorFlags[1] |= 0x20;
    test::HostDriver driver(plugin);
    driver.Configure(48000.0, 2, 512);
    YArp& arp = *plugin->GetArpeggiator();
    arp.enabledParameter.SetNormalizedValue(1.0);
    YMIDIEvent event;
    event.note = 60;
    event.kind = YMIDIEvent::kNoteOn;
    event.value = 1.0;
    // Steps both threads through the test: 1 says the lock is held, 2 lets the other thread
    // release it.
    std::atomic<int32_t> stage{0};
    std::thread load([&] {
        plugin->GetParameterLock().Lock(true, true, false);
        stage = 1;
        while (stage.load() != 2)
            std::this_thread::yield();
        plugin->GetParameterLock().Unlock(true);
    });
    while (stage.load() != 1)
        std::this_thread::yield();
    // Must return at once. The other thread gives up the lock only at stage 2, set below, so a
    // call that waited here would never come back.
    EXPECT_FALSE(arp.ProcessNote(event));
    EXPECT_EQ(arp.GetHeldCount(60), 0);
    stage = 2;
    load.join();
    // The same event is accepted once the lock is free, so the lock alone caused the refusal.
    arp.ProcessNote(event);
    EXPECT_EQ(arp.GetHeldCount(60), 1);
}

TEST(YArpBlockTest, RunsInTheBlockLoopAwakeAndAsleepWithoutAllocatingOrWaiting)
{
    auto* plugin = new test::BlockPlugin();
    plugin->options.editorFlags[1] |= 0x20;
    test::HostDriver driver(plugin);
    driver.Configure(48000.0, 2, 512);
    YArp& arp = *plugin->GetArpeggiator();
    arp.enabledParameter.SetNormalizedValue(1.0);
    arp.tempoParameter.property.Write(120.0);
    for (int note : {60, 64, 67})
    {
        YMIDIEvent event;
        event.note = int8_t(note);
        event.kind = YMIDIEvent::kNoteOn;
        event.value = 1.0;
        arp.GetMIDIPart().ProcessNotePerformCore(event, true);
    }

    // Sound for the first half, silence (the plug-in sleeps) for the second.
    std::vector<int32_t> sizes;
    for (int32_t i = 0; i < 1200; ++i)
        sizes.push_back(i % 9 == 0 ? 512 : 1 + (i * 53) % 512);
    std::vector<int64_t> onTimes;
    // Taken in advance so that collecting the times in the block callback does not allocate.
    onTimes.reserve(4096);
    int64_t blockStart = 0;
    size_t seen = 0;
    bool slept = false;
    driver.RunBlocks(
        sizes, 2,
        [&](int32_t block, test::HostDriver& host) {
            // Blocks 0 to 599 carry a constant signal and the rest are silent, which lets the
            // plug-in fall asleep while the pattern goes on.
            const float level = block < 600 ? 0.25f : 0.0f;
            for (int32_t c = 0; c < 2; ++c)
                std::fill(host.Input(c), host.Input(c) + 512, level);
        },
        [&](int32_t block, test::HostDriver& host) {
            // seen remembers how far the host's growing event list has been read, so each event is
            // taken once.
            for (; seen < host.host.midi.size(); ++seen)
                if ((host.host.midi[seen].status & 0xF0) == 0x90)
                    onTimes.push_back(blockStart + host.host.midi[seen].position);
            // Moved on only after this block's events were read, as their positions count from its
            // start.
            blockStart += sizes[size_t(block)];
            slept = slept || host.plugin->IsSleeping();
        });
    EXPECT_TRUE(driver.realtimeClean) << driver.realtimeReport;
    EXPECT_TRUE(slept);
    ASSERT_GT(onTimes.size(), 10u);
    // The even spacing is checked over the whole run, including the change from awake to asleep.
    for (size_t i = 1; i < onTimes.size(); ++i)
        EXPECT_NEAR(double(onTimes[i] - onTimes[i - 1]), 12000.0, 1.0) << i;
}

// The editor's switch writes "Enabled" on the GUI thread while the block loop plays the pattern and
// routes notes by it: both sides go through the shared value, and the blocks neither wait nor
// allocate meanwhile.
TEST(YArpBlockTest, EnabledSwitchedWhileBlocksRunIsSharedSafely)
{
    auto* plugin = new test::BlockPlugin();
    plugin->options.editorFlags[1] |= 0x20;
    // Sleeping is turned off so that every block takes the full processing path while the switch
    // is flipped.
    plugin->options.editorFlags[4] &= uint8_t(~YAudioPlugin::kMaySleep);
    test::HostDriver driver(plugin);
    driver.Configure(48000.0, 2, 256);
    YArp& arp = *plugin->GetArpeggiator();
    arp.enabledParameter.SetNormalizedValue(1.0);
    // Eight times 120 BPM makes a step 1,500 samples, so notes come often even with blocks of 64.
    arp.tempoParameter.property.Write(960.0);
    std::atomic<bool> done{false};
    std::atomic<int32_t> blocks{0};
    std::string report;
    std::thread audio([&] {
        std::optional<test::YRealtimeChecker> checker;
        int32_t n = 0;
        while (!done.load())
        {
            // The first eight blocks run unchecked, which leaves any one-time work out of the
            // result. The checker is made on the thread whose work it watches.
            if (n == 8)
                checker.emplace();
            if (n % 16 == 0)
                driver.SendMidi(0, 0x90, uint8_t(60 + n / 16 % 12), 100);
            driver.RunBlockHere(64);
            // Published after the block has finished; the other thread uses the count to see that
            // a block went by.
            blocks.store(++n);
        }
        // checker is set by now: done is raised only after the 400 waits below, far more blocks
        // than the eight needed.
        if (!checker->IsClean())
            report = checker->Describe();
    });
    for (int32_t i = 0; i < 400; ++i)
    {
        // Even rounds switch off and odd rounds on. The last round is 399, so the arpeggiator must
        // end up enabled.
        arp.enabledParameter.SetNormalizedValue(i % 2 == 0 ? 0.0 : 1.0);
        const int32_t seen = blocks.load();
        // Waits for the block count to change before the next flip, so the switching is spread
        // over the running blocks.
        while (blocks.load() == seen)
            std::this_thread::yield();
    }
    done = true;
    audio.join();
    EXPECT_TRUE(report.empty()) << report;
    EXPECT_TRUE(arp.IsEnabled());
    EXPECT_GT(blocks.load(), 400);
}

// --- Storing -------------------------------------------------------------------------------------

class ArpStoreTest : public ArpTest
{
protected:
    YXMLNode* Save()
    {
        // Each save replaces the document, so a pointer from an earlier Save must not be used
        // afterwards.
        document = std::make_unique<YXMLNode>(YTextRef("Arp"));
        YStoreContext context(YStoreContext::kStoring, document.get());
        arp->Store(context, true);
        return document.get();
    }
    void Load(YXMLNode& element)
    {
        YStoreContext context(0, &element);
        arp->Store(context, true);
    }

    std::unique_ptr<YXMLNode> document;
};

TEST_F(ArpStoreTest, FreshArpeggiatorStoresOnlyItsRate)
{
    // Undoes the fixture's switch-on, which would otherwise be stored as a change from the
    // default.
    arp->enabledParameter.SetNormalizedValue(0.0);
    YXMLNode* element = Save();
    ASSERT_EQ(element->GetAttributeCount(), 1);
    // The rate is written even though 2 is the value of a fresh arpeggiator. An absent rate loads
    // as 4, so leaving it out would change the setting.
    EXPECT_EQ(FindStoredValue(element, "Rate")->GetInt(), 2);
    EXPECT_EQ(element->GetSubItemCount(), 0);
}

TEST_F(ArpStoreTest, RateLoadsLimitedAndFourWhenAbsent)
{
    struct Case
    {
        int32_t stored;
        bool present;
        int32_t loaded;
    };
    // Stored rates are limited to 0..9 on loading: 12 becomes 9 and -3 becomes 0. In the first
    // case the stored number is not used at all.
    const Case cases[] = {{0, false, 4}, {12, true, 9}, {-3, true, 0}, {7, true, 7}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stored);
        YXMLNode element(YTextRef("Arp"));
        if (c.present)
            element.SetAttribute(YHashedName("Rate"), YVariant(c.stored));
        Load(element);
        EXPECT_EQ(arp->rateParameter.property.Get(), c.loaded);
    }
}

TEST_F(ArpStoreTest, SettingsAndBanksRoundTrip)
{
    arp->stepsParameter.property.Write(16);
    arp->octavesParameter.property.Write(3);
    arp->noteLengthParameter.property.Write(0.5);
    arp->shuffleParameter.property.Write(1.5);
    arp->channelParameter.property.Write(5);
    arp->bankParameter.property.Write(3);
    arp->tempoParameter.property.Write(140.0);
    arp->holdParameter.Write(true);
    arp->noteLength8 = true;
    arp->ignoreVelocity = false;
    arp->autoReset = false;
    arp->monophonic = true;
    // Asking for a bank creates it, so this test has banks 1, 3 and 5 while 2 does not exist.
    arp->GetBank(1).note[3][7] = 1;
    arp->GetBank(3).velocity[2][5] = 1;
    (void)arp->GetBank(5);
    YXMLNode* element = Save();
    EXPECT_NE(element->FindSubItem("Bank5"), nullptr);
    // A bank that still has its default content is stored as an empty element, which is enough to
    // record that it exists.
    EXPECT_EQ(element->FindSubItem("Bank5")->GetSubItemCount(), 0);
    EXPECT_EQ(element->FindSubItem("Bank2"), nullptr);

    TestPlugin other;
    other.OmitBuiltIns();
    other.options.editorFlags[1] |= 0x20;
    other.Initialize();
    YArp& loaded = *other.GetArpeggiator();
    (void)loaded.GetBank(9);
    YStoreContext context(0, element);
    loaded.Store(context, true);
    // The second arpeggiator was never switched on here, so this value can only come from the
    // document.
    EXPECT_TRUE(loaded.IsEnabled());
    EXPECT_EQ(loaded.stepsParameter.property.Get(), 16);
    EXPECT_EQ(loaded.octavesParameter.property.Get(), 3);
    EXPECT_DOUBLE_EQ(loaded.noteLengthParameter.property.Get(), 0.5);
    EXPECT_DOUBLE_EQ(loaded.shuffleParameter.property.Get(), 1.5);
    EXPECT_EQ(loaded.channelParameter.property.Get(), 5);
    EXPECT_EQ(loaded.bankParameter.property.Get(), 3);
    EXPECT_DOUBLE_EQ(loaded.tempoParameter.property.Get(), 140.0);
    EXPECT_TRUE(loaded.holdParameter.IsOn());
    EXPECT_TRUE(loaded.noteLength8);
    EXPECT_FALSE(loaded.ignoreVelocity);
    EXPECT_FALSE(loaded.autoReset);
    EXPECT_TRUE(loaded.monophonic);
    // The existence checks come before any GetBank on the loaded side, since that call would
    // create the bank it asks for. Bank 9 was made before the load and has to be gone after it.
    EXPECT_TRUE(loaded.BankExists(3));
    EXPECT_TRUE(loaded.BankExists(5));
    EXPECT_FALSE(loaded.BankExists(9));
    EXPECT_EQ(std::memcmp(&loaded.GetBank(1), &arp->GetBank(1), sizeof(YArpMatrices)), 0);
    EXPECT_EQ(std::memcmp(&loaded.GetBank(3), &arp->GetBank(3), sizeof(YArpMatrices)), 0);
}

TEST_F(ArpStoreTest, MatrixValuesOfOtherSizes)
{
    // A 640-byte note matrix replaces rows 0..19 and keeps rows 20..24.
    YArpMatrices& bank = arp->GetBank(1);
    // Marks a row past the 20 * 32 = 640 bytes of the stored matrix, to show that the load leaves
    // it alone.
    std::memset(bank.note[22], 1, sizeof(bank.note[22]));
    YXMLNode element(YTextRef("Arp"));
    uint8_t rows[640];
    std::memset(rows, 0, sizeof(rows));
    rows[0] = 1;
    element.GetOrAddSubItem("Matrix")->SetValueData(rows, sizeof(rows), false);
    // A 96-byte velocity matrix is not one.
    uint8_t velocity[96];
    std::memset(velocity, 0, sizeof(velocity));
    element.GetOrAddSubItem("VelocityMatrix")->SetValueData(velocity, sizeof(velocity), false);
    bank.velocity[0][0] = 0;
    Load(element);
    EXPECT_EQ(bank.note[0][0], 1);
    // Row 18 lies within the stored rows and takes their 0.
    EXPECT_EQ(bank.note[18][0], 0);
    EXPECT_EQ(bank.note[22][3], 1);
    // The 96 bytes amount to three rows of 32, which the loader refuses. The matrix ends up at its
    // defaults and not at the zeros offered.
    EXPECT_TRUE(YArpMatrices::IsDefaultLevelMatrix(bank.velocity));

    // A step without any octave is stored with octave 0.
    std::memset(bank.octave, 0, sizeof(bank.octave));
    // Gives steps 0 to 15 an octave in row 0 and leaves 16 to 31 with none.
    std::memset(bank.octave[0], 1, 16);
    YXMLNode* stored = Save();
    uint8_t octave[5][32];
    ASSERT_NE(stored->FindSubItem("OctaveMatrix"), nullptr);
    // Five octave rows of 32 steps make 160 bytes.
    ASSERT_EQ(stored->FindSubItem("OctaveMatrix")->GetValueData(octave, sizeof(octave), false, 0), 160);
    EXPECT_EQ(octave[0][0], 1);
    EXPECT_EQ(octave[2][0], 0);
    // Step 20 had no octave, so the save filled in row 2, the row for octave 0. Step 0 had one and
    // is left as it was.
    EXPECT_EQ(octave[2][20], 1);
}

TEST_F(ArpStoreTest, ThePluginStoresTheArpElementAndLoadsItBack)
{
    arp->stepsParameter.property.Write(12);
    arp->GetBank(2).note[0][0] = 1;
    YXMLNode document(YTextRef("Testsettings"));
    YStoreContext save(YStoreContext::kStoring, &document);
    plugin.Store(save);
    YXMLNode* element = document.FindSubItem("Arp");
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(FindStoredValue(element, "Enabled")->GetInt(), 1);
    EXPECT_EQ(FindStoredValue(element, "Steps")->GetInt(), 12);
    EXPECT_NE(element->FindSubItem("Bank2"), nullptr);

    // Changes the value after saving, so that the 12 expected below must come from the load.
    arp->stepsParameter.property.Write(3);
    YStoreContext load(0, &document);
    plugin.Store(load);
    EXPECT_EQ(arp->stepsParameter.property.Get(), 12);
    EXPECT_TRUE(arp->BankExists(2));
    EXPECT_EQ(arp->GetBank(2).note[0][0], 1);

    // Without "Arp" everything loads its default: "Rate" 4, the arpeggiator off, one bank.
    document.RemoveSubItem(element);
    plugin.Store(load);
    EXPECT_FALSE(arp->IsEnabled());
    // The default for a missing value is 4, not the 2 of a fresh arpeggiator, even when the whole
    // element is absent.
    EXPECT_EQ(arp->rateParameter.property.Get(), 4);
    EXPECT_EQ(arp->stepsParameter.property.Get(), 8);
    EXPECT_FALSE(arp->BankExists(2));
}

} // namespace
} // namespace corvale
