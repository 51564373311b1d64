/*
 * Tracks which notes are held, and which releases the pedals have absorbed, for a tree of MIDI
 * processors. An event goes to the children first and is then applied to this processor's own
 * tables, so each processor keeps its own counts and pedal state. Three rows per channel carry the
 * state: held counts strikes not yet released, sustained counts note-offs absorbed by the sustain
 * pedal, and latched is the sostenuto pedal's snapshot of held. Rows hold raw memory until
 * channelInUse is set, so the flag must be tested before a row is read. When a pedal lifts, the
 * releases owed are sent straight to ProcessNote.
 */
#include "plugin/midi/YMIDIProcessorBase.h"

#include "core/YErrorReporting.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace corvale
{

// Whichever call obtains the lock, one hold owns it once and the destructor gives it back once.
// Holds nest, as when ProcessNotePerform reaches ProcessNote, so the lock must let its own thread
// enter again. A null lock means no locking.
YMIDIProcessorBase::YLockHold::YLockHold(YLockable* lock) : lock(lock)
{
    if (lock != nullptr && !lock->Lock(false, true, false))
        lock->Lock(true, true, false);
}

YMIDIProcessorBase::YLockHold::~YLockHold()
{
    if (lock != nullptr)
        lock->Unlock(true);
}

namespace
{

bool ValidChannel(int32_t channel) { return channel >= 0 && channel < YMIDIProcessorBase::kChannelCount; }
bool ValidNote(int32_t note) { return note >= 0 && note < YMIDIProcessorBase::kNoteCount; }

} // namespace

// Filled during dynamic initialisation, so global objects in other source files must not read it
// from their constructors.
const std::array<double, 128> YMIDINoteFrequencies = [] {
    std::array<double, 128> frequencies{};
    for (int32_t note = 0; note < 128; ++note)
        frequencies[note] = 440.0 * std::pow(2.0, (note - 69) / 12.0);
    return frequencies;
}();

// The tables are not zeroed here: a channel's rows are zeroed when the channel comes into use
// (EnsureChannelTables), and nothing reads the rows of a channel out of use.
YMIDIProcessorBase::YMIDIProcessorBase() : tables(std::make_unique_for_overwrite<YNoteTables>())
{
    // Marks every channel out of use, without which the raw table memory could be read as counts.
    YMIDIProcessorBase::Reset();
}

YMIDIProcessorBase::~YMIDIProcessorBase() = default;

bool YMIDIProcessorBase::TakesChannel(const YMIDIProcessorBase& child, int32_t channel)
{
    // The channel is checked before the shift because shifting by a negative or too large amount
    // is undefined. A mask of 0x0201 takes channels 0 and 9.
    return child.IsEnabledInEffect() && ValidChannel(channel) && ((child.channelMask >> channel) & 1u) != 0;
}

void YMIDIProcessorBase::ClearTables()
{
    // Every reader of a channel's rows asks channelInUse first, and EnsureChannelTables zeroes
    // the rows when the channel comes into use again.
    for (bool& inUse : channelInUse)
        inUse = false;
    // The totals must go together with the flags: counts left here would have no held rows behind
    // them, and ProcessAllNotesOff and ProcessNotePerformCore treat a mismatch as corruption.
    totals = YNoteTotals{};
}

// Forgets held notes without sending releases; ProcessAllNotesOff is the way to end them audibly
// first. Volume, panorama and pitch bend keep their last values.
void YMIDIProcessorBase::Reset()
{
    YLockHold hold(lock);
    for (YMIDIProcessorBase* child : children)
        if (child->IsEnabledInEffect())
            child->Reset();
    sustainDown = false;
    sostenutoDown = false;
    ClearTables();
}

bool YMIDIProcessorBase::ProcessNote(YMIDIEvent&)
{
    YLockHold hold(lock);
    return false;
}

bool YMIDIProcessorBase::ProcessNoteLocked(YMIDIEvent& event)
{
    YLockHold hold(lock);
    return ProcessNote(event);
}

// Fills the counts and the deferred flag of the caller's event from this processor's tables. The
// filters see the event before that happens.
bool YMIDIProcessorBase::ProcessNotePerform(YMIDIEvent& event, bool callNote)
{
    YLockHold hold(lock);
    ForwardToChildren(
        event.channel, event.note, [&](YMIDIEventFilter& filter) { return filter.AcceptNote(event); },
        [&](YMIDIProcessorBase& child) {
            // Each child writes its own counts into the record, so it gets a copy; otherwise they
            // would leak to its siblings and back to this processor.
            YMIDIEvent copy = event;
            child.ProcessNotePerform(copy, true);
        });
    return ProcessNotePerformCore(event, callNote);
}

// Sends one release per strike: a note struck twice gives two, with noteCount 1 and then 0. The
// children are called directly, so neither their enabled state, their channel mask nor a filter
// holds this back.
void YMIDIProcessorBase::ProcessAllNotesOff(int32_t offset, double position)
{
    YLockHold hold(lock);
    GuardedCall("YMIDIProcessorBase::ProcessAllNotesOff", [&] {
        for (YMIDIProcessorBase* child : children)
            child->ProcessAllNotesOff(offset, position);
        for (int32_t channel = 0; channel < kChannelCount; ++channel)
        {
            if (!channelInUse[channel])
                continue;
            for (int32_t note = 0; note < kNoteCount; ++note)
            {
                // Clearing the pedal rows first means no pedal can later owe a release for a note
                // ended here.
                tables->sustained[channel][note] = 0;
                tables->latched[channel][note] = 0;
                int32_t& held = tables->held[channel][note];
                int32_t& channelCount = totals.channelCounts[channel];
                while (held > 0)
                {
                    // A held note on a channel whose count is already used up means the tables
                    // disagree. Everything is reset instead of sending releases from counts that
                    // cannot be right.
                    if (channelCount <= 0)
                    {
                        ResetAll();
                        return;
                    }
                    --held;
                    --channelCount;
                    SendRelease(offset, position, channel, note);
                }
                // The counts in each release are current when it is sent; the sums across channels
                // follow once the note is finished.
                UpdateNoteTotals(note);
            }
        }
        for (int32_t channel = 0; channel < kChannelCount; ++channel)
            totals.channelCounts[channel] = 0;
        Reset();
    });
}

void YMIDIProcessorBase::ProcessSustainPedal(int32_t offset, double position, int32_t channel, bool down, double value)
{
    YLockHold hold(lock);
    ForwardToChildren(
        channel, kAnyNote, [&](YMIDIEventFilter& filter) { return filter.AcceptSustain(offset, position, channel, down, value); },
        [&](YMIDIProcessorBase& child) { child.ProcessSustainPedal(offset, position, channel, down, value); });
    ProcessSustain(offset, position, channel, down);
}

void YMIDIProcessorBase::ProcessSostenutoPedal(int32_t offset, double position, int32_t channel, bool down, double value)
{
    YLockHold hold(lock);
    ForwardToChildren(
        channel, kAnyNote, [&](YMIDIEventFilter& filter) { return filter.AcceptSostenuto(offset, position, channel, down, value); },
        [&](YMIDIProcessorBase& child) { child.ProcessSostenutoPedal(offset, position, channel, down, value); });
    ProcessSostenuto(offset, position, channel, down);
}

void YMIDIProcessorBase::ResetAll()
{
    YLockHold hold(lock);
    for (YMIDIProcessorBase* child : children)
        if (child->IsEnabledInEffect())
            child->ResetAll();
    Reset();
}

// Ends with all notes off on every channel, not just the given one, and that call reaches every
// child, including those passed over by the forwarding.
void YMIDIProcessorBase::ProcessMonoMode(int32_t offset, double position, int32_t channel)
{
    YLockHold hold(lock);
    ForwardToChildren(
        channel, kAnyNote, [&](YMIDIEventFilter& filter) { return filter.AcceptMonoMode(offset, position, channel); },
        [&](YMIDIProcessorBase& child) { child.ProcessMonoMode(offset, position, channel); });
    ProcessAllNotesOff(offset, position);
}

void YMIDIProcessorBase::ProcessAftertouch(YMIDIEvent& event)
{
    YLockHold hold(lock);
    ForwardToChildren(
        event.channel, kAnyNote, [&](YMIDIEventFilter& filter) { return filter.AcceptPressure(event); },
        [&](YMIDIProcessorBase& child) {
            YMIDIEvent copy = event;
            child.ProcessAftertouch(copy);
        });
}

void YMIDIProcessorBase::ProcessProgramChange(int32_t offset, double position, int32_t channel, int32_t program)
{
    YLockHold hold(lock);
    ForwardToChildren(
        channel, kAnyNote, [&](YMIDIEventFilter& filter) { return filter.AcceptProgramChange(offset, position, channel, program); },
        [&](YMIDIProcessorBase& child) { child.ProcessProgramChange(offset, position, channel, program); });
}

// Holds the latest value from any channel. It is set before forwarding, so it is already current
// while the children run.
void YMIDIProcessorBase::ProcessVolume(int32_t offset, double position, int32_t channel, double value)
{
    YLockHold hold(lock);
    volume = value;
    ForwardToChildren(
        channel, kAnyNote, [&](YMIDIEventFilter& filter) { return filter.AcceptVolume(offset, position, channel, value); },
        [&](YMIDIProcessorBase& child) { child.ProcessVolume(offset, position, channel, value); });
}

void YMIDIProcessorBase::ProcessPanorama(int32_t offset, double position, int32_t channel, double value)
{
    YLockHold hold(lock);
    panorama = value;
    ForwardToChildren(
        channel, kAnyNote, [&](YMIDIEventFilter& filter) { return filter.AcceptPanorama(offset, position, channel, value); },
        [&](YMIDIProcessorBase& child) { child.ProcessPanorama(offset, position, channel, value); });
}

void YMIDIProcessorBase::ProcessPitchBend(int32_t offset, double position, int32_t channel, double value)
{
    YLockHold hold(lock);
    pitchBend = value;
    ForwardToChildren(
        channel, kAnyNote, [&](YMIDIEventFilter& filter) { return filter.AcceptPitchBend(offset, position, channel, value); },
        [&](YMIDIProcessorBase& child) { child.ProcessPitchBend(offset, position, channel, value); });
}

// A child can meet one controller twice: as a controller here, and again when the parent's own
// operation, such as ProcessVolume, forwards to it. Handling the same value twice must therefore
// leave the same state.
bool YMIDIProcessorBase::ProcessMIDIController(int32_t offset, double position, int32_t channel, int32_t number, double value)
{
    YLockHold hold(lock);
    bool result = false;
    GuardedCall("YMIDIProcessorBase::ProcessMIDIController", [&] {
        ForwardToChildren(
            channel, kAnyNote, [&](YMIDIEventFilter& filter) { return filter.AcceptController(offset, position, channel, number, value); },
            [&](YMIDIProcessorBase& child) {
                // The child is called before result is tested; the other way round, the short
                // circuit would skip every child after the first that answers true.
                result = child.ProcessMIDIController(offset, position, channel, number, value) || result;
            });
        switch (number)
        {
        case 7:
            ProcessVolume(offset, position, channel, value);
            break;
        case 10:
            // Maps 0..1 to -1..1, so 0.5 becomes the centre, 0.
            ProcessPanorama(offset, position, channel, std::clamp(value * 2.0 - 1.0, -1.0, 1.0));
            break;
        case 64:
            ProcessSustainPedal(offset, position, channel, value >= pedalThreshold, value);
            break;
        case 66:
            ProcessSostenutoPedal(offset, position, channel, value >= pedalThreshold, value);
            break;
        case 123:
            ProcessAllNotesOff(offset, position);
            break;
        case 126:
            ProcessMonoMode(offset, position, channel);
            break;
        default:
            // Leaves only the lambda, so an unlisted controller counts as handled exactly when a
            // child said so.
            return;
        }
        result = true;
    });
    return result;
}

// Applies the event to the tables, then passes it on with the counts as they stand afterwards.
// Every kind but kNoteOn is treated as a release, so pressure records belong in ProcessAftertouch.
// With callNote false the counts still change but the answer is false.
bool YMIDIProcessorBase::ProcessNotePerformCore(YMIDIEvent& event, bool callNote)
{
    return GuardedCall("YMIDIProcessorBase::ProcessNotePerformCore", false, [&] {
        const int32_t channel = event.channel;
        const int32_t note = event.note;
        // Records built by other processors are not trusted to stay inside the tables.
        if (!ValidChannel(channel) || !ValidNote(note) || tables == nullptr)
            return false;
        // Must come before the rows are touched, as they hold raw memory until the channel is in
        // use.
        EnsureChannelTables(channel);
        int32_t& held = tables->held[channel][note];
        int32_t& channelCount = totals.channelCounts[channel];
        if (event.kind == YMIDIEvent::kNoteOn)
        {
            ++held;
            ++channelCount;
            event.deferred = sustainDown;
        }
        else if (sustainDown)
        {
            // The held count stays up, since the note goes on sounding. One strike and one
            // note-off under the pedal leave held 1 and sustained 1, and lifting the pedal settles
            // both.
            ++tables->sustained[channel][note];
            event.deferred = true;
        }
        else if (tables->latched[channel][note] >= held)
        {
            // Every hold of the note is latched by the sostenuto pedal (or none is held).
            event.deferred = true;
        }
        else
        {
            // Reached only when more strikes are held than latched. A latched note struck again
            // has held 2 and latched 1: the first note-off lowers held to 1, the next is absorbed.
            --held;
            --channelCount;
            event.deferred = false;
        }
        held = std::max(held, 0);
        channelCount = std::max(channelCount, 0);
        event.noteCount = held;
        event.channelCount = channelCount;
        // A channel's count is the sum of its holds, so it cannot be below one note's count unless
        // the tables are corrupt. The event is then dropped along with all state.
        if (channelCount < held)
        {
            ResetAll();
            return false;
        }
        UpdateNoteTotals(note);
        return callNote ? ProcessNote(event) : false;
    });
}

// Does nothing when times is zero or negative, which the pedal code relies on when the other pedal
// still covers the note.
void YMIDIProcessorBase::ReleaseHeld(int32_t offset, double position, int32_t channel, int32_t note, int32_t times)
{
    for (int32_t i = 0; i < times; ++i)
    {
        int32_t& held = tables->held[channel][note];
        int32_t& channelCount = totals.channelCounts[channel];
        // An absorbed note-off of a note that is not held (one never struck) changes no count, as
        // such a note-off does with the pedals up: the channel's count stays the sum of its holds.
        if (held > 0)
        {
            --held;
            channelCount = std::max(channelCount - 1, 0);
        }
        // Done before the release goes out, so ProcessNote sees sums that already include it.
        UpdateNoteTotals(note);
        SendRelease(offset, position, channel, note);
    }
}

// Bypasses ProcessNotePerformCore, so the caller must lower the counts first. The children are not
// told: they settle their own pedals when the pedal event is forwarded to them.
void YMIDIProcessorBase::SendRelease(int32_t offset, double position, int32_t channel, int32_t note)
{
    YMIDIEvent release;
    release.sampleOffset = offset;
    release.position = position;
    release.channel = static_cast<int8_t>(channel);
    release.note = static_cast<int8_t>(note);
    release.kind = YMIDIEvent::kNoteOff;
    release.noteCount = tables->held[channel][note];
    release.channelCount = totals.channelCounts[channel];
    ProcessNoteLocked(release);
}

// The channel is ignored: one pedal state covers all channels, and lifting the pedal settles every
// channel in use. With sustain disabled, pressing acts like lifting and also settles what was
// absorbed earlier.
void YMIDIProcessorBase::ProcessSustain(int32_t offset, double position, int32_t, bool down)
{
    GuardedCall("YMIDIProcessorBase::ProcessSustain", [&] {
        sustainDown = sustainEnabled && down;
        if (sustainDown)
            return;
        for (int32_t channel = 0; channel < kChannelCount; ++channel)
        {
            if (!channelInUse[channel])
                continue;
            for (int32_t note = 0; note < kNoteCount; ++note)
            {
                int32_t& sustained = tables->sustained[channel][note];
                if (sustained <= 0)
                    continue;
                // Releases the sostenuto pedal still covers are left to it. With sustained 1 and
                // latched 1 this gives 0, and lifting sostenuto later gives 1 - 0 = 1. In the
                // opposite order the same sum in ProcessSostenuto gives 0 and this one 1, so the
                // note is released once either way.
                const int32_t releases = sustained - tables->latched[channel][note];
                // Cleared before ReleaseHeld, because UpdateNoteTotals reads this row there.
                sustained = 0;
                ReleaseHeld(offset, position, channel, note, releases);
            }
        }
    });
}

void YMIDIProcessorBase::ProcessSostenuto(int32_t offset, double position, int32_t channel, bool down)
{
    GuardedCall("YMIDIProcessorBase::ProcessSostenuto", [&] {
        sostenutoDown = sostenutoEnabled && down;
        if (sostenutoDown)
        {
            // A channel out of use has no held notes to latch and its rows may be raw memory. The
            // copy is a snapshot, so notes struck after the pedal went down are not latched.
            if (ValidChannel(channel) && channelInUse[channel])
                std::memcpy(tables->latched[channel], tables->held[channel], sizeof(tables->held[channel]));
            return;
        }
        for (int32_t c = 0; c < kChannelCount; ++c)
        {
            if (!channelInUse[c])
                continue;
            for (int32_t note = 0; note < kNoteCount; ++note)
            {
                int32_t& latched = tables->latched[c][note];
                if (latched <= 0)
                    continue;
                const int32_t releases = latched - tables->sustained[c][note];
                latched = 0;
                ReleaseHeld(offset, position, c, note, releases);
            }
        }
    });
}

// Recomputes the sums for one note over all channels, plus the overall count. Note 60 held once on
// channel 0 and twice on channel 3 gives a held sum of 3. Call it after changing a row or a
// channel count.
void YMIDIProcessorBase::UpdateNoteTotals(int32_t note)
{
    int32_t sustainedSum = 0;
    int32_t heldSum = 0;
    int32_t total = 0;
    for (int32_t channel = 0; channel < kChannelCount; ++channel)
    {
        if (!channelInUse[channel])
            continue;
        sustainedSum += tables->sustained[channel][note];
        heldSum += tables->held[channel][note];
        total += totals.channelCounts[channel];
    }
    totals.sustainedSums[note] = sustainedSum;
    totals.heldSums[note] = heldSum;
    totals.totalCount = total;
}

// Zeroing rows on first use lets ClearTables drop every count by clearing flags alone. A row added
// to the tables must be zeroed here too.
void YMIDIProcessorBase::EnsureChannelTables(int32_t channel)
{
    if (channelInUse[channel])
        return;
    std::memset(tables->sustained[channel], 0, sizeof(tables->sustained[channel]));
    std::memset(tables->latched[channel], 0, sizeof(tables->latched[channel]));
    std::memset(tables->held[channel], 0, sizeof(tables->held[channel]));
    channelInUse[channel] = true;
}

void YMIDIProcessorBase::ReleaseNoteTables()
{
    // Until tables are reserved again, ProcessNotePerformCore answers false for every note and
    // leaves the event's counts unfilled.
    ReleaseTableTree();
    // A parent's reserve passes this processor by until its own set-up reserves again: without
    // that, every set-up of the parent would make the tables that this one's set-up frees again.
    tablesHeldBack = true;
}

void YMIDIProcessorBase::ReleaseTableTree()
{
    for (YMIDIProcessorBase* child : children)
        child->ReleaseTableTree();
    // Tested after the children, since a child may have tables while this processor has none.
    if (tables == nullptr)
        return;
    // Must accompany the freeing: the pedal code checks only channelInUse before it follows the
    // tables pointer.
    ClearTables();
    tables.reset();
}

void YMIDIProcessorBase::ReserveNoteTables()
{
    tablesHeldBack = false;
    ReserveTableTree();
}

void YMIDIProcessorBase::ReserveTableTree()
{
    // Passing by a held-back child also passes by everything below it.
    for (YMIDIProcessorBase* child : children)
        if (!child->tablesHeldBack)
            child->ReserveTableTree();
    // Existing tables stay as they are, so reserving again does not lose held notes.
    if (tables != nullptr)
        return;
    // Every channel is out of use while there are no tables: the new rows are zeroed as their
    // channels come into use.
    tables = std::make_unique_for_overwrite<YNoteTables>();
}

// A child listed twice would receive every event twice. Only a direct link to itself is refused;
// the caller must avoid longer cycles, since the calls down the tree would never end. Children are
// not owned, so remove one before it is destroyed.
void YMIDIProcessorBase::AddChild(YMIDIProcessorBase* child)
{
    if (child != nullptr && child != this && std::find(children.begin(), children.end(), child) == children.end())
        children.push_back(child);
}

// Does nothing for an unknown child and sends no releases. Like AddChild it takes no lock, so the
// caller must keep events out while the list changes.
void YMIDIProcessorBase::RemoveChild(YMIDIProcessorBase* child)
{
    children.erase(std::remove(children.begin(), children.end(), child), children.end());
}

} // namespace corvale
