#pragma once

#include "module/YEvent.h"
#include "plugin/midi/YArpTempoParameter.h"
#include "plugin/midi/YMIDIProcessorBase.h"
#include "plugin/multiparameters/YMultiParameterStepCount.h"
#include "plugin/parameters/YIntegerParameter.h"
#include "plugin/parameters/YListParameter.h"
#include "plugin/parameters/YToggleParameter.h"
#include "presets/YPresetTarget.h"

#include <array>
#include <cstdint>
#include <memory>

namespace corvale
{

class YAudioPlugin;
class YStoreContext;

// The step matrices of one arpeggiator bank: 32 steps per row, one byte per cell (0 or 1),
// row-major, in the order note, octave, velocity, length and probability (1,344 bytes). The
// audio thread reads the cells without a lock; the editor writes single bytes.
struct YArpMatrices
{
    static constexpr int32_t kStepCount = 32;
    static constexpr int32_t kNoteRows = 25;
    static constexpr int32_t kOctaveRows = 5;
    static constexpr int32_t kLevelRows = 4;
    // The note row every step plays by default ("up"), and the octave row of octave 0.
    static constexpr int32_t kDefaultNoteRow = 18;
    static constexpr int32_t kDefaultOctaveRow = 2;

    using NoteMatrix = uint8_t[kNoteRows][kStepCount];
    using OctaveMatrix = uint8_t[kOctaveRows][kStepCount];
    using LevelMatrix = uint8_t[kLevelRows][kStepCount];

    NoteMatrix note;
    OctaveMatrix octave;
    LevelMatrix velocity;
    LevelMatrix length;
    LevelMatrix probability;

    // Row 18 of the note matrix, row 2 of the octave matrix and row 0 of the level matrices set
    // on every step; everything else clear.
    void SetDefaults() noexcept;

    static bool IsDefaultNoteMatrix(const NoteMatrix& matrix) noexcept;
    static bool IsDefaultOctaveMatrix(const OctaveMatrix& matrix) noexcept;
    static bool IsDefaultLevelMatrix(const LevelMatrix& matrix) noexcept;

    // Stores the five matrices that differ from their defaults as children "Matrix",
    // "OctaveMatrix", "VelocityMatrix", "LengthMatrix" and "ProbabilityMatrix" of the context's
    // element, or loads them (missing or mis-sized values give the defaults; a short note matrix
    // fills only its first bytes). Storing gives every step without an octave octave 0 first.
    void Store(YStoreContext& context);
};
static_assert(sizeof(YArpMatrices) == 1344, "a bank's matrices are 1,344 bytes");

// The plug-in's arpeggiator: keeps the keys the player holds and, on every processed block,
// steps through a pattern of up to 32 steps in time with the host (or its own tempo), choosing
// notes by the current bank's matrices. The notes are fed back into the owning plug-in (its MIDI
// children, its note table and its note handler) and sent to its MIDI output. Built on the GUI
// thread with the plug-in's features; Process and the MIDI part's note operation run on the audio
// thread and never allocate or wait: the 64 banks and the pending note-off list are reserved when
// the arpeggiator is built.
class YArp : public YPresetTarget
{
public:
    static constexpr int32_t kBankCount = 64;
    static constexpr int32_t kRateCount = 10;
    static constexpr int32_t kKeyCount = 128;
    // Note-offs waiting beyond the current block; one that finds the list full is sent at the
    // end of the block instead, so no note is left hanging.
    static constexpr int32_t kPendingCapacity = 4096;
    // At most this many steps are played per block.
    static constexpr int32_t kMaxStepsPerBlock = 1000;
    // The random state after every reset.
    static constexpr uint64_t kResetRandomState = 235342;

    explicit YArp(YAudioPlugin& plugin);
    ~YArp() override;
    YArp(const YArp&) = delete;
    YArp& operator=(const YArp&) = delete;

    // The arpeggiator's MIDI part: the plug-in's note handlers route played notes into it with
    // ProcessNotePerformCore (call note set), which ends in ProcessNote, and the sustain pedal
    // with ProcessSustain. Audio thread.
    YMIDIProcessorBase& GetMIDIPart() noexcept { return midiPart; }

    // Whether "Enabled" is on, and the output channel ("Channel": 0 is "Off", else 1..16). The
    // editor's switch writes the value on the GUI thread while the block loop reads it: both go
    // through the parameter's shared access.
    bool IsEnabled() const noexcept { return enabledParameter.IsOn(); }
    int32_t GetChannel() const noexcept { return channelParameter.property.Get(); }

    // The held keys follow a played note (the MIDI part's note operation). Audio thread.
    bool ProcessNote(const YMIDIEvent& event);
    // Advances the pattern over the next length samples of the current sub-block and emits the
    // notes that fall into them. Audio thread; guarded: nothing leaves it.
    void Process(int32_t length) noexcept;
    // Sends the pending note-offs of the notes still sounding (at offset 0) unless asked not to
    // (the plug-in's shut-down, when nobody listens any more), then sets clock, steps, counters,
    // held keys, the MIDI part's tables and the pending list back to their start; the random
    // state to 235342. Set-up, ResetArpeggiator and the shut-down.
    void Reset(bool endSoundingNotes = true);

    // Adds the eleven parameters to the owning plug-in's table under the prefix "Arpeggiator",
    // with the add number (a larger one of "Channel" and "Bank" is kept).
    void AddParameters(uint32_t addNumber);
    // Stores or loads the settings and the matrices of every existing bank in the context's
    // element (the plug-in's "Arp"); "Enabled" only when asked.
    void Store(YStoreContext& context, bool withEnabled);

    // The matrices of a bank (1..64); the bank is marked as existing (set to its defaults first
    // when it did not exist). GUI thread, or the audio thread for the current bank.
    YArpMatrices& GetBank(int32_t bank) noexcept;
    bool BankExists(int32_t bank) const noexcept
    {
        return bank >= 1 && bank <= kBankCount && bankExists[bank - 1];
    }

    // Steps per quarter note of a "Rate" index: 2^(i div 2), times 1.5 for odd i.
    static double StepsPerQuarterNote(int32_t rateIndex) noexcept;

    // The next draw of the arpeggiator's own 48-bit linear congruential generator.
    uint32_t DrawRandom() noexcept;
    uint64_t GetRandomState() const noexcept { return randomState; }
    int32_t GetStepIndex() const noexcept { return stepIndex; }
    int32_t GetPendingCount() const noexcept { return pendingCount; }
    int32_t GetHeldCount(int32_t note) const noexcept { return heldCounts[note]; }

    // Flags kept beside the parameters.
    bool noteLength8 = false;
    bool ignoreVelocity = true;
    bool autoReset = true;
    bool monophonic = false;

    // The parameters, in the order they enter the table.
    YToggleParameter enabledParameter;
    YIntegerParameter stepsParameter;
    YListParameter rateParameter;
    YIntegerParameter octavesParameter;
    YPropertyParameterOf<YPercentProperty> noteLengthParameter;
    YPropertyParameterOf<YPercentProperty> shuffleParameter;
    YIntegerParameter sequenceLengthParameter;
    // 0 reads "Off".
    YMultiParameterStepCount channelParameter;
    YIntegerParameter bankParameter;
    YArpTempoParameter tempoParameter;
    YToggleParameter holdParameter;

    // Posted for the editor after a block that played at least one step.
    struct YChangedPayload
    {
        YEventQueue* queue = nullptr;
        YArp* arp = nullptr;
    };
    YEvent<YChangedPayload> Changed;

private:
    // The MIDI part, whose note operation is the arpeggiator's.
    class YMIDIPart final : public YMIDIProcessorBase
    {
    public:
        explicit YMIDIPart(YArp& owner) : owner(owner) {}
        bool ProcessNote(YMIDIEvent& event) override;

    private:
        YArp& owner;
    };

    void DefineSettings();
    // "Enabled" applied: a change resets the plug-in's MIDI part (every held note forgotten).
    void OnEnabledChanged(const YParameterEventPayload& payload);
    // Hands a generated note to the plug-in's MIDI children, its note table and handler, and its
    // MIDI output.
    void DeliverNote(YMIDIEvent& event);
    // Sends the pending note-offs due in a block of length samples (all of them with flush) in
    // offset order, and moves the rest on by the block.
    void DeliverPending(int32_t length, bool flush);
    void AddPending(const YMIDIEvent& event, int32_t blockLength);
    // One block of the pattern (Process's body).
    void ProcessPattern(int32_t length);
    // Plays step k of the matrices at offset o.
    void PlayStep(const YArpMatrices& matrices, int32_t step, int32_t offset, double position, double lengthBeats,
                  double samplesPerBeat, int32_t blockLength, const uint8_t* keys, int32_t keyCount);

    YAudioPlugin& plugin;
    YMIDIPart midiPart;

    bool enabledValue = false;
    bool holdValue = false;
    // The enabled state OnEnabledChanged compares against.
    bool rememberedEnabled = false;
    int32_t rateIndex = 2;
    double noteLength = 1.0;
    double shuffle = 0.0;
    double tempo = 10.0;

    // Pattern state.
    double clock = -10.0;
    double nextStepTime = -10.0;
    int32_t stepIndex = 0;
    std::array<int32_t, 6> counters{};
    bool keysChanged = false;
    std::array<int32_t, kKeyCount> heldCounts{};
    std::array<double, kKeyCount> keyVelocities{};
    uint64_t randomState = kResetRandomState;

    // The pending note-offs: a fixed block, never grown on the audio thread.
    std::unique_ptr<YMIDIEvent[]> pending;
    int32_t pendingCount = 0;

    std::unique_ptr<YArpMatrices[]> banks;
    std::array<bool, kBankCount> bankExists{};
};

} // namespace corvale
