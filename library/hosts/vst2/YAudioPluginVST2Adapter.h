#pragma once

#include "core/threads/YCriticalSection.h"
#include "core/strings/YString.h"
#include "hosts/YHostEchoSlots.h"
#include "hosts/YHostShownValues.h"
#include "io/streams/YMemoryStream.h"
#include "platform/vst2/Vst2Interface.h"
#include "plugin/YAudioPluginInterface.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace corvale
{

class YAudioPlugin;
class YPluginEditorWindow;

// Turns a VST2 key (character and virtual key; the VST3 keys use the same numbers) into the
// GUI's character and key events sent to the editor window; answers non-zero when the GUI used
// the key.
int32_t ProcessVST2KeyDown(int32_t character, uint8_t virtualKey, YPluginEditorWindow& window, bool down);

// The VST2 host adapter: one per host instance. It is the effect record the host holds (its
// dispatcher, parameter and process entries lead here) and the plug-in's host-independent
// interface. It turns the host's calls into operations of the plug-in and the plug-in's requests
// (gestures, automation, latency, display refresh, MIDI output) into host callbacks. Created and
// destroyed on the host's creating thread under the message lock (YHostMessageThread); the
// dispatcher on the host's main thread; processReplacing on the audio thread, where it allocates
// nothing and never waits; setParameter and getParameter on any thread. No exception leaves an
// entry towards the host.
//
// The host's call order: create (VSTPluginMain makes the adapter, which attaches and initialises
// the plug-in, on the host's creating thread under the message lock); set up (effSetSampleRate
// and effMainsChanged on, on the main thread under the message lock: each reaches the plug-in's
// set-up, whose latency the host is told of once the lock is given back; effSetBlockSize is only
// recorded, without the lock); process (processReplacing per block, with the MIDI
// events queued by effProcessEvents, on the audio thread); suspend (effMainsChanged off: nothing
// happens); tear down (effClose deletes the adapter, which shuts down and deletes the plug-in,
// under the message lock once the message thread's tick is out of the instance).
class YAudioPluginVST2Adapter final : public YAudioPluginInterface
{
public:
    using Effect = platform::vst2::Effect;
    using HostCallback = platform::vst2::HostCallback;

    // Identity texts and their bounds (characters before the terminator) for host buffers whose
    // size the interface does not pass.
    static constexpr const char* kVendor = "Quenfold";
    static constexpr int32_t kVendorVersion = 0x30100;
    static constexpr int32_t kParameterTextChars = 24;
    static constexpr int32_t kEffectNameChars = 32;
    static constexpr int32_t kVendorTextChars = 64;
    static constexpr int32_t kProgramNameChars = platform::vst2::kProgramNameBytes - 1;
    static constexpr int32_t kPinLabelChars = platform::vst2::kPinLabelBytes - 1;
    static constexpr int32_t kKeyNameChars = platform::vst2::kKeyNameBytes - 1;
    // Room of the MIDI queues: events beyond it in one block are dropped. The input's room is
    // made at construction; the output's once the plug-in may send MIDI (PrepareMIDIOutput).
    static constexpr int32_t kMidiQueueRoom = 4096;
    // The most channel pointers one block hands the plug-in (channels per bus x buses).
    static constexpr int32_t kMaxChannelPointers = 512;
    // The host's product name that reports an offline process level it does not mean.
    static constexpr const char* kUntrustedOfflineHost = "Dream II";

    // Attaches and initialises the plug-in (owned from here on), publishes the effect record and
    // asks the host for its version and product name. A YException of the set-up is shown as a
    // warning; the record then keeps what was set so far.
    YAudioPluginVST2Adapter(HostCallback callback, std::unique_ptr<YAudioPlugin> plugin, int32_t uniqueId);
    ~YAudioPluginVST2Adapter() override;

    Effect* GetEffect() noexcept { return &effect; }
    static YAudioPluginVST2Adapter* FromEffect(Effect* effect) noexcept;

    // The dispatcher's work for one opcode (the static entry adds the guard and the locking).
    intptr_t Dispatch(int32_t opcode, int32_t index, intptr_t value, void* pointer, float option);

    // --- Instance, channel layout and set-up --------------------------------------------------
    bool GetInputProperties(int32_t index, platform::vst2::PinProperties* properties);
    bool GetOutputProperties(int32_t index, platform::vst2::PinProperties* properties);
    bool SetSpeakerArrangement(const platform::vst2::SpeakerArrangement* input,
                               const platform::vst2::SpeakerArrangement* output);
    void SetSampleRate(float rate);
    void Resume();

    // --- Audio (audio thread) ------------------------------------------------------------------
    void ProcessReplacing(float** inputs, float** outputs, int32_t frames);
    // Queues the MIDI events of the block for the next process call; other event types are
    // dropped. Any thread.
    int32_t ProcessEvents(const platform::vst2::Events* events);

    // --- Parameters, texts and state ---------------------------------------------------------
    void SetParameter(int32_t index, float value);
    float GetParameter(int32_t index);
    void GetParameterName(int32_t index, char* text);
    void GetParameterDisplay(int32_t index, char* text);
    void GetParameterLabel(int32_t index, char* text);
    void GetProgramName(char* text);
    int32_t GetChunk(void** data);
    int32_t SetChunk(const void* data, int32_t size);
    bool GetEffectName(char* text);
    bool GetVendorString(char* text);
    bool GetProductString(char* text);
    int32_t CanDo(const char* text) const;
    bool GetMidiKeyName(int32_t channel, platform::vst2::MidiKeyName* keyName);

    // --- The plug-in's side: host notifications ----------------------------------------------
    void BeginEdit(int32_t index) override;
    void PerformEdit(int32_t index, double value) override;
    void UpdateParameterValue(int32_t index, double value) override { PerformEdit(index, value); }
    void EndEdit(int32_t index) override;
    // Whether the index is one of the parameters the effect record announces to the host.
    bool IsHostParameter(int32_t index) const;
    void SendBypassAutomation() override {}
    // Queues an event for the host after the block; dropped while the output has no room (the
    // plug-in neither emits MIDI nor passes it through).
    void GenerateMIDIEvent(int32_t samplePosition, const uint8_t (&message)[4], intptr_t extra) override;
    // Makes the output queue's lists and event block (about 0.3 MB, so made only for a plug-in
    // that emits MIDI or has MIDI thru on): construction, loading or set-up thread.
    void PrepareMIDIOutput() override;
    void ReportLatency(int32_t latencySamples) override;
    void UpdateParameterNames() override;
    void NotifyPresetChanged() override;
    // The plug-in's editor wants another size: the host is asked to resize its window; a host
    // that refuses gets our window resized only. False while the editor is not shown or while
    // opening or another resize runs.
    int32_t ChangeEditorSize(int32_t width, int32_t height) override;

    // --- Editor (the host's GUI thread) --------------------------------------------------------
    // Creates the editor when needed and hands the host this adapter's rectangle of its size (a
    // width or height of 4 or less as 0); false without an editor.
    bool EditorGetRect(platform::vst2::EditorRect** rect);
    // Embeds the editor in the host's window (an X window id) and shows it.
    bool EditorOpen(uintptr_t parent);
    void EditorClose();
    // Runs the GUI's pending messages and tick, then the plug-in's update pass.
    void EditorIdle();
    bool EditorKey(int32_t character, uint8_t virtualKey, bool down);

    // A program name as hosts see it: the part after its last "~", cut to the program-name size.
    static YString ShortenProgramName(const YString& name);
    // Copies text as zero-terminated 8-bit text of at most maxChars characters before the
    // terminator; nothing for a null buffer.
    static void CopyTextToHost(const YString& text, char* buffer, int32_t maxChars) noexcept;

    // Read by tests and the loader: the layout the constructor chose.
    int32_t GetChannelsPerBus() const noexcept { return channelsPerBus; }
    int32_t GetHostVersion() const noexcept { return hostVersion; }
    bool IsOfflineLevelTrusted() const noexcept { return offlineLevelTrusted; }
    const std::vector<YString>& GetInputPinNames() const noexcept { return inputPinNames; }
    const std::vector<YString>& GetOutputPinNames() const noexcept { return outputPinNames; }

private:
    // A fixed-room list of MIDI event records guarded by a lock that the audio thread only
    // tries: filled by one side, swapped out whole by the other. The count is written under the
    // lock; the audio thread reads it first, so that an empty queue costs it no lock.
    template <typename Record>
    struct MidiQueue
    {
        YCriticalSection lock;
        std::unique_ptr<Record[]> events;
        std::atomic<int32_t> count{0};
    };
    // An incoming MIDI event as the block hands it on: its sample offset and its four bytes, all
    // that is read of the host's 32-byte record (the input room is a quarter of a list of them).
    struct MidiInRecord
    {
        int32_t deltaFrames;
        uint8_t bytes[4];
    };

    intptr_t CallHost(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* pointer = nullptr,
                      float option = 0.0f) const noexcept;
    bool GetPinProperties(int32_t index, const std::vector<YString>& names, platform::vst2::PinProperties* properties) const;
    bool IsOffline() const noexcept;
    bool IsInstrument() const noexcept;
    void FillTransport();
    void DeliverMidiInput();
    void SendMidiOutput();
    // Takes a queue's lock: tries only on the audio thread, spins briefly elsewhere (the audio
    // thread holds it only to swap two pointers).
    template <typename Record>
    static bool LockQueue(MidiQueue<Record>& queue, bool audioThread) noexcept;
    // On the audio thread: swaps a queue's events with the spare list when it holds any and its
    // lock is free, and answers how many events the spare list now holds (0 when the lock is busy).
    template <typename Record>
    static int32_t TakeQueue(MidiQueue<Record>& queue, std::unique_ptr<Record[]>& spare) noexcept;
    bool IsEcho(int32_t index) const noexcept;

    // The static entries in the effect record.
    static intptr_t DispatcherEntry(Effect* effect, int32_t opcode, int32_t index, intptr_t value, void* pointer,
                                    float option);
    static void ProcessEntry(Effect* effect, float** inputs, float** outputs, int32_t frames);
    static void ProcessReplacingEntry(Effect* effect, float** inputs, float** outputs, int32_t frames);
    static void SetParameterEntry(Effect* effect, int32_t index, float value);
    static float GetParameterEntry(Effect* effect, int32_t index);

    Effect effect;
    HostCallback hostCallback = nullptr;
    YAudioPlugin* audio = nullptr;
    int32_t hostVersion = 0;
    float sampleRate = 44100.0f;
    // The host's block size, kept for the record (the plug-in sizes its blocks itself); the host
    // sets it from any thread, outside the message lock.
    std::atomic<intptr_t> blockSize{1024};
    YMemoryStream chunkStream;
    MidiQueue<MidiInRecord> midiIn;
    MidiQueue<platform::vst2::MidiEvent> midiOut;
    // The lists the audio thread swaps in (so that it never allocates).
    std::unique_ptr<MidiInRecord[]> midiInSpare;
    std::unique_ptr<platform::vst2::MidiEvent[]> midiOutSpare;
    // The outgoing event block: count, reserved word, then one pointer per event.
    std::unique_ptr<uint8_t[]> midiOutBlock;
    // Set (release) once midiOut's lists, midiOutSpare and midiOutBlock exist; until then the
    // output queue stays empty and GenerateMIDIEvent drops events.
    std::atomic<bool> midiOutReady{false};
    int32_t hostInputs = 0;
    int32_t hostOutputs = 0;
    int32_t channelsPerBus = 2;
    bool fullLayout = true;
    bool offlineLevelTrusted = true;
    std::vector<YString> inputPinNames;
    std::vector<YString> outputPinNames;
    // Indices whose value the adapter is sending to the host right now.
    YHostEchoSlots echoes;
    // What the host was last shown of each parameter, for queries that meet a busy table.
    using Shown = YHostShownValues<kParameterTextChars>;
    Shown shown;
    // Answers a text query: read() under the table lock when it is free, else the text last shown.
    template <typename Read>
    void AnswerText(Shown::Text kind, int32_t index, char* text, Read&& read);
    // The rectangle handed to the host: one per adapter, so that two instances never share it.
    platform::vst2::EditorRect editorRect{};
    // Whether an editor window is open (the message thread's ticks pause meanwhile).
    bool editorOpen = false;
};

} // namespace corvale
