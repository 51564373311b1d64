/*
 * Checks the MIDI part from raw message bytes to the operations they reach, and the note counts it
 * keeps on the way. A recording subclass stores what arrives; Send builds a message, and the
 * decoder turns it into notes, controllers, pressure, program changes or pitch bend. Note-ons and
 * note-offs change counts per channel and note, and the sustain and sostenuto pedals delay
 * releases until they go up. Events also travel to child processors, subject to their mask, note
 * range and filter. The later tests cover the life of the count tables, which can be released and
 * reserved for a whole tree, and decoding while the processing lock is held.
 */
#include "plugin/midi/YMIDIProcessor.h"

#include "core/threads/YCriticalSection.h"
#include "support/YRealtimeChecker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace corvale
{
namespace
{

// A MIDI part that records what reaches its operations.
class RecordingProcessor : public YMIDIProcessor
{
public:
    // Room for 64 notes in advance keeps the recorder from reallocating in the short tests; the
    // audio thread test reserves far more.
    RecordingProcessor() { notes.reserve(64); }

    // Unlike the other overrides, this one does not call the base class. The record is copied as
    // it stands on arrival, so its counts and deferred flag show the state right after that event.
    bool ProcessNote(YMIDIEvent& event) override
    {
        notes.push_back(event);
        return true;
    }
    // Counts the notes that come by the locked path, then lets the base class carry on, so such a
    // note still ends up in ProcessNote and is recorded there too.
    bool ProcessNoteLocked(YMIDIEvent& event) override
    {
        ++lockedNotes;
        return YMIDIProcessor::ProcessNoteLocked(event);
    }
    // The base class answer is passed on, and Send hands it back to the test: controller 1 gives
    // false, while panorama gives true.
    bool ProcessMIDIController(int32_t offset, double position, int32_t channel, int32_t number, double value) override
    {
        controllers.push_back({number, value});
        return YMIDIProcessor::ProcessMIDIController(offset, position, channel, number, value);
    }
    void ProcessAftertouch(YMIDIEvent& event) override
    {
        pressures.push_back(event);
        YMIDIProcessor::ProcessAftertouch(event);
    }
    void ProcessProgramChange(int32_t offset, double position, int32_t channel, int32_t program) override
    {
        programs.push_back(program);
        YMIDIProcessor::ProcessProgramChange(offset, position, channel, program);
    }
    void ProcessPitchBend(int32_t offset, double position, int32_t channel, double value) override
    {
        ++pitchBends;
        YMIDIProcessor::ProcessPitchBend(offset, position, channel, value);
    }

    // Packs three bytes and a zero fourth byte into a message. The return value is the decoder's
    // answer, which tells whether the message was handled, not whether it was received.
    bool Send(uint8_t status, uint8_t data1, uint8_t data2, int32_t offset = 0)
    {
        const uint8_t message[4] = {status, data1, data2, 0};
        return ProcessMIDIEvent(offset, message);
    }
    // Sums every recorded operation. Locked notes are left out because they are already among the
    // recorded notes and would count twice.
    int32_t Calls() const
    {
        return int32_t(notes.size() + controllers.size() + pressures.size() + programs.size()) + pitchBends;
    }

    struct Controller
    {
        int32_t number;
        double value;
    };
    std::vector<YMIDIEvent> notes;
    std::vector<Controller> controllers;
    std::vector<YMIDIEvent> pressures;
    std::vector<int32_t> programs;
    int32_t pitchBends = 0;
    int32_t lockedNotes = 0;
};

TEST(YMIDIProcessorTest, DecodesEachMessageKind)
{
    struct Case
    {
        uint8_t status, data1, data2;
        bool handled;
        double value; // velocity, pressure, pitch bend or controller value
    };
    // The kinds scale differently. Velocity is data / 127. Pressure is (data - 1) / 127, so 127
    // gives 126 / 127, and 0 stays at 0. A controller is (data - 1) / 126, so 1 gives 0 and 127
    // gives 1. Pitch bend joins two 7-bit halves, low half first: 0x40 * 128 = 8192 is the centre,
    // and (16383 - 8192) / 8192 gives 8191 / 8192 at the top.
    const Case cases[] = {
        {0x91, 60, 127, true, 1.0},
        {0x91, 60, 64, true, 64 / 127.0},
        {0xA2, 61, 127, true, 126 / 127.0}, // pressure tops out below 1
        {0xA2, 61, 1, true, 0.0},
        {0xA2, 61, 0, true, 0.0},
        {0xD3, 127, 0, true, 126 / 127.0},
        {0xD3, 2, 0, true, 1 / 127.0},
        {0xE0, 0x00, 0x40, true, 0.0},
        {0xE0, 0x7F, 0x7F, true, 8191 / 8192.0},
        {0xE0, 0x00, 0x00, true, -1.0},
        {0xB0, 1, 127, false, 1.0},
        {0xB0, 1, 1, false, 0.0},
        {0xC5, 12, 0, false, 12.0},
        // Stray high bits in the data bytes are masked off.
        {0x9F, 0xFF, 0xFF, true, 1.0},
        {0xE0, 0xFF, 0xFF, true, 8191 / 8192.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << std::hex << int(c.status) << " " << int(c.data1) << " " << int(c.data2));
        // A new processor for each row keeps the call count at one and stops a pitch bend from an
        // earlier row from satisfying a later one.
        RecordingProcessor midi;
        EXPECT_EQ(midi.Send(c.status, c.data1, c.data2), c.handled);
        EXPECT_EQ(midi.Calls(), 1);
        switch (c.status & 0xF0)
        {
        case 0x90:
            ASSERT_EQ(midi.notes.size(), 1u);
            EXPECT_EQ(midi.notes[0].kind, YMIDIEvent::kNoteOn);
            // The low four bits of the status byte are the channel, counted from 0: 0x91 is
            // channel 1.
            EXPECT_EQ(midi.notes[0].channel, c.status & 0x0F);
            EXPECT_EQ(midi.notes[0].note, c.data1 & 0x7F);
            EXPECT_DOUBLE_EQ(midi.notes[0].value, c.value);
            break;
        case 0xA0:
        case 0xD0:
            ASSERT_EQ(midi.pressures.size(), 1u);
            EXPECT_EQ(midi.pressures[0].kind, YMIDIEvent::kPressure);
            // Channel pressure applies to the whole channel and carries no note, which the record
            // shows as -1.
            EXPECT_EQ(midi.pressures[0].note, (c.status & 0xF0) == 0xD0 ? -1 : c.data1);
            EXPECT_DOUBLE_EQ(midi.pressures[0].value, c.value);
            break;
        case 0xE0:
            // The bend is read from the processor's own state, which is set because the override
            // goes on to the base class.
            EXPECT_DOUBLE_EQ(midi.pitchBend, c.value);
            break;
        case 0xB0:
            ASSERT_EQ(midi.controllers.size(), 1u);
            EXPECT_EQ(midi.controllers[0].number, c.data1);
            EXPECT_DOUBLE_EQ(midi.controllers[0].value, c.value);
            break;
        case 0xC0:
            ASSERT_EQ(midi.programs.size(), 1u);
            EXPECT_EQ(midi.programs[0], int32_t(c.value));
            break;
        }
    }
}

TEST(YMIDIProcessorTest, SystemMessagesAndDataBytesAreIgnored)
{
    // Values from 0xF0 up are system messages, and values below 0x80 are data bytes that cannot
    // start a message. The data bytes 60 and 100 would make a proper note, so it is the status
    // alone that stops them.
    for (uint8_t status : {uint8_t(0xF8), uint8_t(0xF0), uint8_t(0xFF), uint8_t(0x00), uint8_t(0x45), uint8_t(0x7F)})
    {
        RecordingProcessor midi;
        EXPECT_FALSE(midi.Send(status, 60, 100));
        EXPECT_EQ(midi.Calls(), 0);
    }
    RecordingProcessor midi;
    EXPECT_FALSE(midi.ProcessMIDIEvent(0, static_cast<const uint8_t*>(nullptr)));
}

TEST(YMIDIProcessorTest, PositionFollowsTempoAndSampleRate)
{
    RecordingProcessor midi;
    midi.transport.tempo = 90.0;
    midi.transport.musicalPosition = 8.0;
    midi.sampleRate = 44100.0;
    // The position is worked out during decoding, so tempo, position and sample rate have to be
    // set first. 22050 / 44100 is 0.5 s, and 0.5 * 90 / 60 = 0.75 beats are added to 8.0.
    midi.Send(0x90, 60, 100, 22050);
    ASSERT_EQ(midi.notes.size(), 1u);
    EXPECT_EQ(midi.notes[0].sampleOffset, 22050);
    EXPECT_DOUBLE_EQ(midi.notes[0].position, 8.75); // half a second at 90 bpm
}

TEST(YMIDIProcessorTest, NoteCountsWithoutPedals)
{
    RecordingProcessor midi;
    // A note-off with nothing held changes nothing and counts as latched.
    midi.Send(0x80, 60, 0);
    ASSERT_EQ(midi.notes.size(), 1u);
    EXPECT_TRUE(midi.notes[0].deferred);
    EXPECT_EQ(midi.notes[0].noteCount, 0);
    EXPECT_EQ(midi.GetChannelCount(0), 0);

    // Two note-ons need two note-offs; velocity 0 is a note-off.
    midi.Send(0x90, 60, 100);
    midi.Send(0x90, 60, 100);
    // The count in the record already includes the event itself, so the second note-on reads 2.
    EXPECT_EQ(midi.notes.back().noteCount, 2);
    EXPECT_EQ(midi.notes.back().channelCount, 2);
    EXPECT_EQ(midi.GetHeldSum(60), 2);
    EXPECT_EQ(midi.GetTotalCount(), 2);
    // A note-on status with velocity 0 must arrive as a note-off and lower the count from 2 to 1,
    // without being deferred, as no pedal is down.
    midi.Send(0x90, 60, 0);
    EXPECT_EQ(midi.notes.back().kind, YMIDIEvent::kNoteOff);
    EXPECT_FALSE(midi.notes.back().deferred);
    EXPECT_EQ(midi.notes.back().noteCount, 1);
    midi.Send(0x80, 60, 64);
    EXPECT_EQ(midi.notes.back().noteCount, 0);
    EXPECT_EQ(midi.GetTotalCount(), 0);
    EXPECT_EQ(midi.GetHeldCount(0, 60), 0);
}

TEST(YMIDIProcessorTest, SustainAbsorbsNoteOffsUntilReleased)
{
    RecordingProcessor midi;
    midi.Send(0x90, 60, 100);
    midi.Send(0x90, 60, 100);
    // A note on a second channel shows that the pedal, sent on channel 0, holds and releases the
    // notes of other channels too.
    midi.Send(0x91, 64, 100);
    // Data value 64 is (64 - 1) / 126 = 0.5: down.
    midi.Send(0xB0, 64, 64);
    EXPECT_TRUE(midi.IsSustainDown());
    midi.Send(0x80, 60, 0);
    midi.Send(0x80, 60, 0);
    midi.Send(0x81, 64, 0);
    EXPECT_TRUE(midi.notes.back().deferred);
    EXPECT_EQ(midi.GetSustainedSum(60), 2);
    // Absorbed note-offs leave the held counts alone: all three notes still count, and two of them
    // wait as sustained on note 60.
    EXPECT_EQ(midi.GetTotalCount(), 3);

    // Taken after the absorbed note-offs were recorded, so the entries from this index on are
    // those sent by the pedal's release.
    const size_t before = midi.notes.size();
    midi.transport.musicalPosition = 2.0;
    midi.Send(0xB0, 64, 63, 480); // 62 / 126: up
    EXPECT_FALSE(midi.IsSustainDown());
    ASSERT_EQ(midi.notes.size(), before + 3);
    EXPECT_EQ(midi.lockedNotes, 3);
    for (size_t i = before; i < midi.notes.size(); ++i)
    {
        EXPECT_EQ(midi.notes[i].kind, YMIDIEvent::kNoteOff);
        EXPECT_EQ(midi.notes[i].sampleOffset, 480);
        // The released notes carry the time of the pedal message, not of their own note-offs. With
        // the default 120 bpm and 48000 Hz, 480 samples are 0.02 beats, giving 2.02.
        EXPECT_DOUBLE_EQ(midi.notes[i].position, 2.0 + 480 * 120.0 / (48000.0 * 60.0));
        EXPECT_FALSE(midi.notes[i].deferred);
    }
    // The releases come channel by channel: both strikes of note 60 on channel 0 first, the second
    // bringing its count to 0, then the note on channel 1.
    EXPECT_EQ(midi.notes[before].channel, 0);
    EXPECT_EQ(midi.notes[before + 1].noteCount, 0);
    EXPECT_EQ(midi.notes[before + 2].channel, 1);
    EXPECT_EQ(midi.GetTotalCount(), 0);
    EXPECT_EQ(midi.GetSustainedSum(60), 0);

    // A disabled sustain pedal never goes down.
    midi.sustainEnabled = false;
    midi.Send(0xB0, 64, 127);
    EXPECT_FALSE(midi.IsSustainDown());
}

// A note-off the sustain pedal absorbed for a note that was never struck releases nothing when the
// pedal goes up: the channel's count stays that of the notes it holds. Before, the pedal's release
// lowered the channel's count for it, and the channel counted no note while one was held.
TEST(YMIDIProcessorTest, AnAbsorbedNoteOffOfANoteNeverStruckReleasesNoOtherNote)
{
    RecordingProcessor midi;
    midi.Send(0x91, 37, 100);
    midi.Send(0xB8, 64, 127); // the pedal acts on every channel, whichever sends it
    // Note 127 was not struck, yet its note-off is absorbed like any other while the pedal is
    // down.
    midi.Send(0x81, 127, 0);
    EXPECT_TRUE(midi.notes.back().deferred);
    midi.Send(0xB8, 64, 0);
    EXPECT_EQ(midi.GetHeldCount(1, 37), 1);
    // The note count and the channel count are kept separately and have to agree. Note 37 is still
    // held, so the channel must read 1 after the pedal goes up.
    EXPECT_EQ(midi.GetChannelCount(1), 1);
    EXPECT_EQ(midi.GetTotalCount(), 1);
    // The real note-off must still find its note and bring both counts to 0.
    midi.Send(0x81, 37, 0);
    EXPECT_EQ(midi.GetHeldCount(1, 37), 0);
    EXPECT_EQ(midi.GetChannelCount(1), 0);
}

TEST(YMIDIProcessorTest, SostenutoLatchesOnlyTheNotesHeldWhenPressed)
{
    RecordingProcessor midi;
    midi.Send(0x90, 60, 100);
    // Pressing the pedal takes a snapshot: the one strike of note 60 held at this moment becomes
    // its latched count.
    midi.Send(0xB0, 66, 127);
    EXPECT_TRUE(midi.IsSostenutoDown());
    EXPECT_EQ(midi.GetLatchedCount(0, 60), 1);
    midi.Send(0x80, 60, 0);
    EXPECT_TRUE(midi.notes.back().deferred);
    // The note-off was deferred, so the note still counts as held until the pedal goes up.
    EXPECT_EQ(midi.GetHeldCount(0, 60), 1);

    // Struck after the pedal went down: released by its own note-off.
    midi.Send(0x90, 62, 100);
    midi.Send(0x80, 62, 0);
    EXPECT_FALSE(midi.notes.back().deferred);
    EXPECT_EQ(midi.GetHeldCount(0, 62), 0);

    const size_t before = midi.notes.size();
    midi.Send(0xB0, 66, 0);
    // One new record is expected, for note 60. Note 62 was already released and must not be
    // released again.
    ASSERT_EQ(midi.notes.size(), before + 1);
    EXPECT_EQ(midi.notes.back().note, 60);
    EXPECT_EQ(midi.notes.back().kind, YMIDIEvent::kNoteOff);
    EXPECT_EQ(midi.GetTotalCount(), 0);
}

TEST(YMIDIProcessorTest, FineControllerFollowsItsCoarsePartner)
{
    RecordingProcessor midi;
    midi.Send(0xB0, 7, 100);
    // Controller 39 is the fine half of controller 7. Straight after it, the two join to 100 * 128
    // + 64 = 12864, scaled as (12864 - 1) / 16382, about 0.785, and the result is reported under
    // number 7.
    midi.Send(0xB0, 39, 64);
    ASSERT_EQ(midi.controllers.size(), 2u);
    EXPECT_EQ(midi.controllers[0].number, 7);
    EXPECT_DOUBLE_EQ(midi.controllers[0].value, 99 / 126.0);
    EXPECT_EQ(midi.controllers[1].number, 7);
    EXPECT_DOUBLE_EQ(midi.controllers[1].value, (100 * 128 + 64 - 1) / 16382.0);
    EXPECT_DOUBLE_EQ(midi.volume, (100 * 128 + 64 - 1) / 16382.0);
    // No pending partner: 39 stands for itself.
    midi.Send(0xB0, 39, 64);
    EXPECT_EQ(midi.controllers.back().number, 39);

    // Bank select keeps the 7-bit and then the 14-bit value.
    midi.Send(0xB2, 0, 3);
    EXPECT_EQ(midi.GetBank(2), 3);
    midi.Send(0xB2, 32, 5);
    EXPECT_EQ(midi.GetBank(2), 3 * 128 + 5);

    // Panorama maps to -1..1; handled controllers answer true.
    EXPECT_TRUE(midi.Send(0xB0, 10, 127));
    EXPECT_DOUBLE_EQ(midi.panorama, 1.0);
    EXPECT_TRUE(midi.Send(0xB0, 10, 0));
    EXPECT_DOUBLE_EQ(midi.panorama, -1.0);
}

TEST(YMIDIProcessorTest, AllNotesOffReleasesEveryHeldNote)
{
    RecordingProcessor midi;
    midi.Send(0x90, 60, 100);
    midi.Send(0x90, 64, 100);
    midi.Send(0x93, 67, 100);
    // With sustain down, ordinary note-offs would be absorbed. All-notes-off has to release the
    // notes regardless and bring the pedal up as well.
    midi.Send(0xB0, 64, 127);
    const size_t before = midi.notes.size();
    EXPECT_TRUE(midi.Send(0xB0, 123, 0));
    // The message went out on channel 0, but the note on channel 3 is released too, which makes
    // three note-offs.
    EXPECT_EQ(midi.notes.size(), before + 3);
    for (size_t i = before; i < midi.notes.size(); ++i)
        EXPECT_EQ(midi.notes[i].kind, YMIDIEvent::kNoteOff);
    for (int32_t channel = 0; channel < YMIDIProcessorBase::kChannelCount; ++channel)
        EXPECT_FALSE(midi.IsChannelInUse(channel));
    EXPECT_EQ(midi.GetTotalCount(), 0);
    EXPECT_EQ(midi.GetHeldSum(60), 0);
    EXPECT_FALSE(midi.IsSustainDown());

    // Mono mode does the same.
    midi.Send(0x95, 70, 100);
    EXPECT_TRUE(midi.Send(0xB5, 126, 0));
    EXPECT_EQ(midi.notes.back().kind, YMIDIEvent::kNoteOff);
    EXPECT_EQ(midi.GetTotalCount(), 0);
}

// Refuses notes and lets every other kind through, so a child that hears controllers but no notes
// shows that each kind has its own check.
class RejectNotesFilter : public YMIDIEventFilter
{
public:
    bool AcceptNote(const YMIDIEvent&) override { return false; }
    bool AcceptController(int32_t, double, int32_t, int32_t, double) override { return true; }
    bool AcceptSustain(int32_t, double, int32_t, bool, double) override { return true; }
    bool AcceptSostenuto(int32_t, double, int32_t, bool, double) override { return true; }
    bool AcceptMonoMode(int32_t, double, int32_t) override { return true; }
    bool AcceptPressure(const YMIDIEvent&) override { return true; }
    bool AcceptProgramChange(int32_t, double, int32_t, int32_t) override { return true; }
    bool AcceptVolume(int32_t, double, int32_t, double) override { return true; }
    bool AcceptPanorama(int32_t, double, int32_t, double) override { return true; }
    bool AcceptPitchBend(int32_t, double, int32_t, double) override { return true; }
};

TEST(YMIDIProcessorTest, ChildrenTakeWhatTheirMaskRangeAndFilterAllow)
{
    RecordingProcessor parent;
    RecordingProcessor all, channelOne, lowNotes, filtered, disabled;
    // The mask has one bit per channel, counted from 0, so this child hears channel 1 and no
    // other.
    channelOne.channelMask = 1u << 1;
    lowNotes.highestNote = 59;
    RejectNotesFilter filter;
    filtered.eventFilter = &filter;
    disabled.enabled = false;
    for (RecordingProcessor* child : {&all, &channelOne, &lowNotes, &filtered, &disabled})
        parent.AddChild(child);
    // Adding a child a second time must change nothing; a duplicate entry would deliver each event
    // to it twice.
    parent.AddChild(&all);
    EXPECT_EQ(parent.GetChildren().size(), 5u);

    // Note 60 on channel 0 fails both the mask of channelOne and the upper limit of lowNotes. Note
    // 40 on channel 1 passes both, so each of the two hears one note.
    parent.Send(0x90, 60, 100);
    parent.Send(0x91, 40, 100);
    EXPECT_EQ(parent.notes.size(), 2u);
    EXPECT_EQ(all.notes.size(), 2u);
    EXPECT_EQ(channelOne.notes.size(), 1u);
    EXPECT_EQ(lowNotes.notes.size(), 1u);
    EXPECT_EQ(filtered.notes.size(), 0u);
    EXPECT_EQ(disabled.notes.size(), 0u);
    EXPECT_EQ(all.GetTotalCount(), 2);

    // A child's own controller answer makes the parent's answer true.
    EXPECT_FALSE(parent.Send(0xB0, 20, 100));
    EXPECT_EQ(filtered.controllers.size(), 1u);

    // All notes off reaches every child, mask and filter aside.
    parent.Send(0xB0, 123, 0);
    EXPECT_EQ(all.GetTotalCount(), 0);
    EXPECT_EQ(channelOne.GetTotalCount(), 0);
    EXPECT_EQ(all.notes.back().kind, YMIDIEvent::kNoteOff);

    parent.RemoveChild(&all);
    EXPECT_EQ(parent.GetChildren().size(), 4u);
}

TEST(YMIDIProcessorTest, ReleasedNoteTablesCountNothingUntilReservedAgain)
{
    RecordingProcessor parent;
    RecordingProcessor child;
    parent.AddChild(&child);
    parent.Send(0x90, 60, 100);
    // Makes sure the child has a count to lose; otherwise the zeros read after the release would
    // prove nothing.
    ASSERT_EQ(child.GetHeldCount(0, 60), 1);

    // Released on the parent, the tables of both go; notes reach neither note operation and every
    // count reads 0, pedals and all-notes-off included.
    parent.ReleaseNoteTables();
    EXPECT_FALSE(parent.HasNoteTables());
    EXPECT_FALSE(child.HasNoteTables());
    EXPECT_EQ(child.GetHeldCount(0, 60), 0);
    EXPECT_EQ(child.GetTotalCount(), 0);
    // Five messages follow that would normally play, hold and release a note. The number of
    // recorded notes must not move.
    const size_t heard = parent.notes.size();
    parent.Send(0x90, 61, 100);
    parent.Send(0xB0, 64, 127);
    parent.Send(0x80, 61, 0);
    parent.Send(0xB0, 64, 0);
    parent.Send(0xB0, 123, 0);
    EXPECT_EQ(parent.notes.size(), heard);
    EXPECT_EQ(parent.GetHeldCount(0, 61), 0);

    // Reserved again, both count from empty tables.
    parent.ReserveNoteTables();
    ASSERT_TRUE(child.HasNoteTables());
    // The note held before the release is forgotten and does not come back with the new tables.
    EXPECT_EQ(child.GetHeldCount(0, 60), 0);
    parent.Send(0x90, 61, 100);
    EXPECT_EQ(child.GetHeldCount(0, 61), 1);
    // The note-on sent while the tables were gone left no trace, so this one counts as the first.
    EXPECT_EQ(parent.notes.back().noteCount, 1);
    EXPECT_EQ(parent.GetTotalCount(), 1);
}

// Note tables are made without zeroing: a channel's rows are zeroed as it comes into use. On
// memory that held other values (a freed block of the tables' size, filled first) every channel
// still counts from 0, after construction and after a release and reserve.
TEST(YMIDIProcessorTest, ChannelsComingIntoUseCountFromZeroOnReusedMemory)
{
    // Held, sustained and latched counts each need one int32_t per channel and note, hence the
    // factor 3. The size has to match what the processor requests, or the allocator may serve it
    // from a different block.
    constexpr size_t kTableBytes =
        3 * size_t(YMIDIProcessorBase::kChannelCount) * size_t(YMIDIProcessorBase::kNoteCount) * sizeof(int32_t);
    // Fills a block with non-zero bytes and frees it, so that the next request of the same size
    // and alignment is likely to get it back. The aligned form of delete must match the aligned
    // new.
    const auto leaveDirtyBlock = [] {
        void* block = ::operator new(kTableBytes, std::align_val_t(32));
        std::memset(block, 0x5a, kTableBytes);
        ::operator delete(block, std::align_val_t(32));
    };
    // Done directly before construction, so that no allocation in between takes the block.
    leaveDirtyBlock();
    RecordingProcessor midi;
    // Plays one full cycle on a channel and leaves it empty, as the sums over the channels must
    // start from 0 on the next call. A failed ASSERT leaves just this lambda, and the loop goes
    // on.
    const auto playOnChannel = [&midi](int32_t channel) {
        SCOPED_TRACE(channel);
        const uint8_t c = uint8_t(channel);
        // These reads come before the channel's first note, when its rows may still hold the
        // filler, and must answer 0 anyway.
        EXPECT_EQ(midi.GetHeldCount(channel, 60), 0);
        EXPECT_EQ(midi.GetSustainedCount(channel, 60), 0);
        EXPECT_EQ(midi.GetLatchedCount(channel, 60), 0);
        midi.Send(uint8_t(0x90 | c), 60, 100);
        ASSERT_FALSE(midi.notes.empty());
        EXPECT_EQ(midi.notes.back().noteCount, 1);
        EXPECT_EQ(midi.GetHeldSum(60), 1);
        // Sustained and released: the pedal's release sends exactly one note-off.
        midi.Send(uint8_t(0xB0 | c), 64, 127);
        midi.Send(uint8_t(0x80 | c), 60, 0);
        EXPECT_TRUE(midi.notes.back().deferred);
        EXPECT_EQ(midi.GetSustainedSum(60), 1);
        const size_t before = midi.notes.size();
        midi.Send(uint8_t(0xB0 | c), 64, 0);
        EXPECT_EQ(midi.notes.size(), before + 1);
        EXPECT_EQ(midi.GetHeldSum(60), 0);
        EXPECT_EQ(midi.GetSustainedSum(60), 0);
        EXPECT_EQ(midi.GetTotalCount(), 0);
    };
    // The channels in between stay unused, so the sums over channels must not pick up their unset
    // rows.
    for (const int32_t channel : {0, 1, 9, 15})
        playOnChannel(channel);

    // The order matters: the tables are given up first, then a block is dirtied, and the reserve
    // that follows may receive it.
    midi.ReleaseNoteTables();
    leaveDirtyBlock();
    midi.ReserveNoteTables();
    for (const int32_t channel : {0, 3, 15})
        playOnChannel(channel);
}

TEST(YMIDIProcessorTest, AParentsReservePassesByAChildThatReleasedItsOwnTables)
{
    // A switched-off processor frees its tables in its own set-up; the set-up of its host, which
    // reserves for the whole tree first, must not make them again each time (only to see them
    // freed by the child's set-up right after).
    RecordingProcessor parent;
    RecordingProcessor held;
    RecordingProcessor heldTrigger;
    RecordingProcessor running;
    // The tree is a parent with two children, held and running, and heldTrigger below held. It has
    // two levels so that a release and a reserve can be seen to pass further down.
    parent.AddChild(&held);
    parent.AddChild(&running);
    held.AddChild(&heldTrigger);

    // Released by its own call, held keeps out of the parent's next reserve, and so does
    // heldTrigger beneath it.
    held.ReleaseNoteTables();
    parent.ReserveNoteTables();
    EXPECT_TRUE(parent.HasNoteTables());
    EXPECT_TRUE(running.HasNoteTables());
    EXPECT_FALSE(held.HasNoteTables());
    EXPECT_FALSE(heldTrigger.HasNoteTables());

    // Its own reserve (its switch on) makes them for it and its children, and from then on a
    // parent's release and reserve treat it as any other child.
    held.ReserveNoteTables();
    EXPECT_TRUE(held.HasNoteTables());
    EXPECT_TRUE(heldTrigger.HasNoteTables());
    // This time the release comes from the parent. It does not mark held as released by its own
    // wish, so the parent's reserve brings its tables back.
    parent.ReleaseNoteTables();
    EXPECT_FALSE(held.HasNoteTables());
    parent.ReserveNoteTables();
    EXPECT_TRUE(held.HasNoteTables());
    EXPECT_TRUE(heldTrigger.HasNoteTables());
    parent.Send(0x90, 60, 100);
    // Having tables is not enough: a note sent to the parent must be counted in them again.
    EXPECT_EQ(held.GetHeldCount(0, 60), 1);
}

TEST(YMIDIProcessorTest, NoteTableStaysConsistentForRecordsOutOfRange)
{
    RecordingProcessor midi;
    // The record is built by hand because decoding masks notes to 0..127 and channels to 0..15, so
    // values like these cannot come from a message.
    YMIDIEvent event;
    event.kind = YMIDIEvent::kNoteOn;
    event.note = -1;
    EXPECT_FALSE(midi.ProcessNotePerformCore(event, true));
    // The note is now valid, which leaves channel 16, one past the last, as the reason for the
    // refusal. Neither record may reach ProcessNote or change a count.
    event.note = 10;
    event.channel = 16;
    EXPECT_FALSE(midi.ProcessNotePerformCore(event, true));
    EXPECT_TRUE(midi.notes.empty());
    EXPECT_EQ(midi.GetTotalCount(), 0);
}

TEST(YMIDIProcessorTest, NoteFrequencies)
{
    // Note 81 is one octave above 69, so its frequency is exactly twice 440. Note 60 lies nine
    // semitones below, where the value is irrational and needs a tolerance.
    EXPECT_DOUBLE_EQ(YMIDINoteFrequencies[69], 440.0);
    EXPECT_DOUBLE_EQ(YMIDINoteFrequencies[81], 880.0);
    EXPECT_NEAR(YMIDINoteFrequencies[60], 261.6255653, 1e-6);
}

TEST(YMIDIProcessorTest, DecodingOnTheAudioThreadNeitherWaitsNorAllocates)
{
    YCriticalSection processingLock;
    RecordingProcessor midi;
    RecordingProcessor child;
    // Parent and child share one lock, as they would inside one block loop, so passing events down
    // must cope with a lock that is already held.
    midi.lock = &processingLock;
    child.lock = &processingLock;
    midi.AddChild(&child);
    // The recorder's own push_back calls run under the checker. With this much room they do not
    // allocate, and an allocation that is reported comes from the code under test.
    midi.notes.reserve(20000);
    child.notes.reserve(20000);
    midi.controllers.reserve(20000);
    child.controllers.reserve(20000);
    midi.pressures.reserve(20000);
    child.pressures.reserve(20000);
    midi.programs.reserve(20000);
    child.programs.reserve(20000);

    // The block loop holds the lock the MIDI part points at.
    processingLock.Lock(true, true, false);
    {
        // The checker lives just as long as the message loop, which keeps the set-up and the
        // locking outside what it watches.
        test::YRealtimeChecker checker;
        // A fixed start value gives the same messages on every run, so a failure can be repeated.
        // The unsigned arithmetic wraps around by definition.
        uint32_t state = 12345;
        for (int32_t i = 0; i < 4000; ++i)
        {
            state = state * 1664525u + 1013904223u;
            // The top byte modulo 0x70 gives 0..0x6F, so the status runs from 0x80 to 0xEF:
            // channel messages of every kind and no system messages.
            const uint8_t status = uint8_t(0x80 + (state >> 24) % 0x70);
            // The data bytes may have their high bit set, which the decoder masks off. The offsets
            // stay in 0..63, like those of a 64-sample block.
            midi.Send(status, uint8_t(state >> 8), uint8_t(state >> 16), int32_t(i % 64));
        }
        EXPECT_REALTIME_CLEAN(checker);
    }
    processingLock.Unlock(true);
    // Shows that the loop really reached the operations; a decoder that dropped everything would
    // pass the realtime check too.
    EXPECT_GT(midi.Calls(), 3000);
}

} // namespace
} // namespace corvale
