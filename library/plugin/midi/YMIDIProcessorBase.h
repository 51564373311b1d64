#pragma once

#include "plugin/midi/YMIDIEvent.h"

#include "core/threads/YLockable.h"
#include "core/strings/YString.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace corvale
{

// The MIDI interface of every plug-in and processor, of the arpeggiator and of the modulators'
// MIDI triggers: fifteen event operations, a held-note table per channel with sustain and
// sostenuto semantics, the last volume, panorama and pitch bend, and forwarding to child
// processors (not owned). Every virtual operation holds the processor's lock (when one is set)
// for its duration. Events arrive on the audio thread; children are added and removed at set-up.
class YMIDIProcessorBase
{
public:
    static constexpr int32_t kChannelCount = 16;
    static constexpr int32_t kNoteCount = 128;

    // Holds a processor's lock for one operation. The lock is tried first: the block loop usually
    // holds it already on this thread, and a recursive entry must not count as a wait.
    class YLockHold
    {
    public:
        explicit YLockHold(YLockable* lock);
        ~YLockHold();
        YLockHold(const YLockHold&) = delete;
        YLockHold& operator=(const YLockHold&) = delete;

    private:
        YLockable* lock;
    };

    YMIDIProcessorBase();
    virtual ~YMIDIProcessorBase();
    YMIDIProcessorBase(const YMIDIProcessorBase&) = delete;
    YMIDIProcessorBase& operator=(const YMIDIProcessorBase&) = delete;

    // Resets the enabled children, releases both pedals and empties the note tables; the bank,
    // volume, panorama and pitch-bend values stay.
    virtual void Reset();
    // A note after the table has counted it. Nothing here; the plug-in, the arpeggiator and the
    // trigger act on it. The result is handed back through ProcessNotePerformCore.
    virtual bool ProcessNote(YMIDIEvent& event);
    // A note released by a pedal or by all-notes-off: calls ProcessNote.
    virtual bool ProcessNoteLocked(YMIDIEvent& event);
    // Forwards the note to the accepting children, then counts it and, when asked, calls
    // ProcessNote.
    virtual bool ProcessNotePerform(YMIDIEvent& event, bool callNote);
    // Releases every held note (a note-off record for each) on this processor and all children,
    // then resets.
    virtual void ProcessAllNotesOff(int32_t offset, double position);
    virtual void ProcessSustainPedal(int32_t offset, double position, int32_t channel, bool down, double value);
    virtual void ProcessSostenutoPedal(int32_t offset, double position, int32_t channel, bool down, double value);
    // ResetAll of every enabled child, then Reset.
    virtual void ResetAll();
    // Forwards, then all notes off.
    virtual void ProcessMonoMode(int32_t offset, double position, int32_t channel);
    virtual void ProcessAftertouch(YMIDIEvent& event);
    virtual void ProcessProgramChange(int32_t offset, double position, int32_t channel, int32_t program);
    virtual void ProcessVolume(int32_t offset, double position, int32_t channel, double value);
    virtual void ProcessPanorama(int32_t offset, double position, int32_t channel, double value);
    virtual void ProcessPitchBend(int32_t offset, double position, int32_t channel, double value);
    // Forwards to the children, then acts on volume (7), panorama (10), sustain (64), sostenuto
    // (66), all notes off (123) and mono mode (126). True when one of those six was handled or a
    // child handled the controller.
    virtual bool ProcessMIDIController(int32_t offset, double position, int32_t channel, int32_t number, double value);

    // Counts a note event in the tables and calls ProcessNote when asked; answers ProcessNote's
    // result (false when not called or when the table had to be repaired).
    bool ProcessNotePerformCore(YMIDIEvent& event, bool callNote);
    void ProcessSustain(int32_t offset, double position, int32_t channel, bool down);
    void ProcessSostenuto(int32_t offset, double position, int32_t channel, bool down);
    // Recomputes the note's sums over the channels in use and the total count.
    void UpdateNoteTotals(int32_t note);
    // Marks the channel's tables as in use, zeroing its rows when it was out of use (rows of a
    // channel out of use hold nothing anyone reads). The tables themselves exist from
    // construction (or from the last ReserveNoteTables), so the audio thread never allocates
    // for them.
    void EnsureChannelTables(int32_t channel);
    // Frees the note tables of this processor and its children after emptying them (a plug-in
    // whose set-up waits for its switch holds none); without tables a note is not counted and
    // not passed on, and every count reads 0. ReserveNoteTables makes them again (emptied); a
    // parent's ReserveNoteTables leaves a processor that released its own tables as it is.
    // Set-up thread, under the processor's lock.
    void ReleaseNoteTables();
    void ReserveNoteTables();
    bool HasNoteTables() const noexcept { return tables != nullptr; }

    // Children are not owned; adding one twice adds nothing. Set-up thread.
    void AddChild(YMIDIProcessorBase* child);
    void RemoveChild(YMIDIProcessorBase* child);
    const std::vector<YMIDIProcessorBase*>& GetChildren() const { return children; }

    bool IsChannelInUse(int32_t channel) const { return channelInUse[channel]; }
    int32_t GetHeldCount(int32_t channel, int32_t note) const
    {
        return tables != nullptr && channelInUse[channel] ? tables->held[channel][note] : 0;
    }
    int32_t GetSustainedCount(int32_t channel, int32_t note) const
    {
        return tables != nullptr && channelInUse[channel] ? tables->sustained[channel][note] : 0;
    }
    int32_t GetLatchedCount(int32_t channel, int32_t note) const
    {
        return tables != nullptr && channelInUse[channel] ? tables->latched[channel][note] : 0;
    }
    int32_t GetHeldSum(int32_t note) const { return totals.heldSums[note]; }
    int32_t GetSustainedSum(int32_t note) const { return totals.sustainedSums[note]; }
    int32_t GetChannelCount(int32_t channel) const { return totals.channelCounts[channel]; }
    int32_t GetTotalCount() const { return totals.totalCount; }
    int32_t GetBank(int32_t channel) const { return bank[channel]; }
    bool IsSustainDown() const { return sustainDown; }
    bool IsSostenutoDown() const { return sostenutoDown; }

    // Switches the processor's own flag. The modular host's routing rebuild writes it (on the
    // audio thread when offline) while a reset on another thread reads it, so both sides use a
    // relaxed atomic access, as the on/off parameters do with their bound flags.
    void SetEnabled(bool on) noexcept { std::atomic_ref<bool>(enabled).store(on, std::memory_order_relaxed); }
    // The flag in effect, the one parents test.
    bool IsEnabledInEffect() const noexcept
    {
        return std::atomic_ref<bool>(const_cast<bool&>(*enabledInEffect)).load(std::memory_order_relaxed);
    }

    bool enabled = true;
    // The flag that parents test; an owner may point it at a flag of its own (a parameter's, which
    // is also accessed atomically).
    const bool* enabledInEffect = &enabled;
    YString name;
    double volume = 0.5; // last controller 7
    double panorama = 0.0; // last controller 10, -1..1
    double pitchBend = 0.0; // -1..1
    uint32_t channelMask = 0xFFFFFFFFu; // bit n: events of channel n are taken from the parent
    int8_t lowestNote = 0;
    int8_t highestNote = 127;
    bool sustainEnabled = true;
    bool sostenutoEnabled = true;
    int8_t pendingControllerNumber = -1; // last controller 0..31, waiting for number + 32
    int8_t pendingControllerValue = 0;
    double pedalThreshold = 0.5;
    YMIDIEventFilter* eventFilter = nullptr; // not owned
    YLockable* lock = nullptr; // not owned; set-up points it at one of the plug-in's locks

protected:
    // Whether a child takes an event of the channel from this processor (enabled, channel mask).
    static bool TakesChannel(const YMIDIProcessorBase& child, int32_t channel);
    // Hands an event of the channel to every child that takes the channel, the note when one is
    // given (notes only; kAnyNote for other events), and whose filter (asked through accept) lets
    // it through.
    static constexpr int32_t kAnyNote = -1000;
    template <typename Accept, typename Call>
    void ForwardToChildren(int32_t channel, int32_t note, Accept&& accept, Call&& call)
    {
        for (YMIDIProcessorBase* child : children)
            if (TakesChannel(*child, channel) &&
                (note == kAnyNote || (note >= child->lowestNote && note <= child->highestNote)) &&
                (child->eventFilter == nullptr || accept(*child->eventFilter)))
                call(*child);
    }
    // Releases r holds of the note for a pedal: counts down and sends a note-off record each.
    void ReleaseHeld(int32_t offset, double position, int32_t channel, int32_t note, int32_t times);
    // Hands a note-off record with the note's current counts to ProcessNoteLocked.
    void SendRelease(int32_t offset, double position, int32_t channel, int32_t note);

    std::array<int32_t, kChannelCount> bank{};

private:
    struct alignas(32) YNoteTables
    {
        int32_t sustained[kChannelCount][kNoteCount];
        int32_t latched[kChannelCount][kNoteCount];
        int32_t held[kChannelCount][kNoteCount];
    };
    struct YNoteTotals
    {
        int32_t sustainedSums[kNoteCount];
        int32_t heldSums[kNoteCount];
        int32_t channelCounts[kChannelCount];
        int32_t totalCount;
    };

    friend class YMIDIProcessor;

    void ClearTables();
    // The walks behind ReleaseNoteTables and ReserveNoteTables; the reserve passes by a child
    // that released its own tables.
    void ReleaseTableTree();
    void ReserveTableTree();

    std::vector<YMIDIProcessorBase*> children;
    std::unique_ptr<YNoteTables> tables;
    // Set by ReleaseNoteTables, cleared by ReserveNoteTables: a parent's reserve leaves this
    // processor (and its children) without tables. Set-up thread.
    bool tablesHeldBack = false;
    bool channelInUse[kChannelCount] = {};
    YNoteTotals totals{};
    bool sustainDown = false;
    bool sostenutoDown = false;
};

} // namespace corvale
