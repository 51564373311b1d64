#pragma once

#include "core/threads/YCriticalSection.h"
#include "core/strings/YString.h"
#include "hosts/YHostEchoSlots.h"
#include "io/streams/YMemoryStream.h"
#include "platform/aax/AaxController.h"
#include "platform/aax/AaxEffectParameters.h"
#include "platform/aax/AaxTypes.h"
#include "plugin/YAudioPluginInterface.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace corvale
{

class YAudioPlugin;
struct YAAXAlgorithmContext;

// What an AAX host holds for one instance: the effect-parameters object over the host-independent
// interface that owns the plug-in. The AAX parameters mirror the plug-in's host parameters
// (identified by their decimal index) after the master bypass "MasterBypassID"; the state is the
// settings chunk Tarn beside the control chunk. Parameter calls come from the host's threads and
// never wait for the audio thread; set-up, notifications and chunks take the host message lock;
// Process runs on the audio thread and allocates nothing. Nothing leaves a host entry: each runs
// guarded and answers its failure result.
//
// The host's call order: create (the AAX dispatch makes the adapter, which attaches and
// initialises the plug-in and sets it up at 44.1 kHz, under the message lock); set up (EffectInit
// once the controller is connected: the host's rate, the AAX parameters, then PreparePlugin with
// the stem formats; the entering- and exiting-offline notifications set it up again; all on the
// host's main thread under the message lock, the latency reported once it is given back);
// process (the algorithm callback runs Process per block on the audio thread); suspend (AAX has
// no such call); tear down (the host's last release deletes the adapter, which shuts down and
// deletes the plug-in, under the message lock).
class YAudioPluginAAXAdapter final : public platform::aax::EffectParameters, public YAudioPluginInterface
{
public:
    using Result = platform::aax::Result;

    static constexpr char kBypassId[] = "MasterBypassID";
    static constexpr uint32_t kStateChunkId = platform::aax::FourCharCode("Tarn");
    // Characters of a parameter name as the AAX parameter object holds it.
    static constexpr int32_t kParameterNameChars = 32;
    // MIDI messages the plug-in can send in one block; more are dropped (the audio thread
    // allocates nothing).
    static constexpr int32_t kMidiOutputCapacity = 1024;
    // The longest block the plug-in is set up for; longer host blocks are processed in pieces.
    static constexpr int32_t kMaxHostBlock = 4096;
    // The most channel pointers one block's bus layout holds.
    static constexpr int32_t kMaxChannelSlots = 256;
    // 960,000 host ticks to a quarter note.
    static constexpr double kTicksPerQuarterNote = 960000.0;

    // Attaches the plug-in (initialised and owned from here on) under the format name "AAX" and
    // sets it up at 44.1 kHz. The host's reference is the one the object starts with.
    explicit YAudioPluginAAXAdapter(std::unique_ptr<YAudioPlugin> plugin);
    ~YAudioPluginAAXAdapter() override;

    // --- Effect parameters -----------------------------------------------------------------------
    // Once the controller is connected: its sample rate, the bypass and the plug-in's parameters
    // as AAX parameters, the bypass packet, then PreparePlugin.
    Result EffectInit() override;
    // The host's stem formats as channel counts, set-up, and the latency reported.
    virtual Result PreparePlugin();
    Result NotificationReceived(uint32_t type, const void* data, uint32_t size) override;
    Result GetParameterName(const char* id, std::string& name) const override;
    Result GetParameterNameOfLength(const char* id, std::string& name, int32_t length) const override;
    Result GetParameterDefaultNormalizedValue(const char* id, double* value) const override;
    Result GetParameterStringFromValue(const char* id, double value, std::string& text, int32_t maxLength) const override;
    Result GetParameterNormalizedValue(const char* id, double* value) const override;
    Result SetParameterNormalizedValue(const char* id, double value) override;
    Result SetParameterNormalizedRelative(const char* id, double delta) override;
    Result UpdateParameterNormalizedValue(const char* id, double value, int32_t source) override;
    // Field 7 (private data) gets zeros and the adapter's address in its first 8 bytes.
    Result ResetFieldData(int32_t fieldIndex, void* block, uint32_t size) const override;

    // --- Chunks (YAudioPluginAAXAdapterChunk.cpp) -------------------------------------------------
    Result GetNumberOfChunks(int32_t* count) const override;
    Result GetChunkIDFromIndex(int32_t index, uint32_t* chunkId) const override;
    // Tarn: the settings serialised into the chunk stream, whose size is answered.
    Result GetChunkSize(uint32_t chunkId, uint32_t* size) override;
    // Tarn: the bytes of the chunk stream; the stream is emptied after. The host's room is the
    // size it was told: without a size query before, or when the bytes no longer fit the size
    // answered, nothing is written and kErrorIncorrectChunkSize is answered.
    Result GetChunk(uint32_t chunkId, platform::aax::PlugInChunkHeader* chunk) override;
    Result SetChunk(uint32_t chunkId, const platform::aax::PlugInChunkHeader* chunk) override;

    // --- Processing (YAudioPluginAAXAdapterProcess.cpp), audio thread -------------------------
    // One block of one instance: transport, MIDI input, bus layout, the plug-in, MIDI output.
    void Process(const YAAXAlgorithmContext& context);
    // Fills the interface's transport record from the host's transport.
    void GetPlaybackInfo();

    // --- The plug-in's calls toward the host (YAudioPluginInterface) ----------------------------
    void BeginEdit(int32_t index) override;
    void PerformEdit(int32_t index, double value) override;
    void EndEdit(int32_t index) override;
    // The plug-in's bypass state as the value of "MasterBypassID".
    void SendBypassAutomation() override;
    // Queues one message for the MIDI output node at the end of the block.
    void GenerateMIDIEvent(int32_t samplePosition, const uint8_t (&message)[4], intptr_t extra) override;
    void ReportLatency(int32_t latencySamples) override;

    // Marks the instance as a user of the host message thread (the dispatch counted it): the
    // last release gives the use back.
    void MarkMessageThreadUser() noexcept { messageThreadUser = true; }

    // --- For tests ------------------------------------------------------------------------------
    bool IsReady() const noexcept { return ready; }
    int32_t GetInputChannelCount() const noexcept { return inputChannels; }
    int32_t GetOutputChannelCount() const noexcept { return outputChannels; }
    int32_t GetQueuedMidiCount() const noexcept { return midiOutputCount; }
    int64_t GetChunkStreamSize() { return chunkStream.GetSize(); }
    const YString& GetTrackName() const noexcept { return trackName; }
    const YString& GetSessionPath() const noexcept { return sessionPath; }
    // Counts the changes of the host's track name or session path.
    int32_t GetHostInfoChangeCount() const noexcept { return hostInfoChanges; }

protected:
    // Frees the adapter under the message lock, then gives its message-thread use back.
    void DestroyObject() override;

private:
    // The plug-in parameter an identifier names: its decimal index. -1 when the identifier is
    // not a decimal number (or too large to be one).
    static int32_t ParseIndex(const char* id) noexcept;
    static bool IsBypass(const char* id) noexcept;
    static std::string IndexText(int32_t index);
    int32_t GetHostCount() const;
    // A host query of the plug-in parameter an identifier names: kErrorInvalidParameterId when
    // the identifier is no index; otherwise success, with read(index) run only when the
    // parameter lock is free and the index names one of the host's parameters.
    template <typename Read>
    Result ReadParameter(const char* id, Read&& read) const;
    bool IsEcho(int32_t index) const noexcept;
    // Sends a value to the host as the plug-in's own change with its echo marked.
    Result SendValue(int32_t echoIndex, const char* id, double value);
    // A host text (track name, session path) replaced when it differs.
    void UpdateHostText(YString& stored, const void* data, uint32_t size);
    // Hands the queued MIDI messages to the output node and empties the queue.
    void PostMidiOutput(platform::aax::MidiNode* node);

    YAudioPlugin* audio = nullptr;
    int32_t inheritedChunkCount = 1;
    // The serialised settings between the size query and the chunk query, and the size that
    // query answered (-1: none since the last chunk query).
    YMemoryStream chunkStream;
    int64_t answeredChunkSize = -1;
    int32_t inputChannels = 0;
    int32_t outputChannels = 0;
    bool ready = false;

    YCriticalSection midiOutputLock;
    std::unique_ptr<platform::aax::MidiPacket[]> midiOutput;
    int32_t midiOutputCount = 0;

    // Parameters whose values are on their way to the host, each with its echo told apart; the
    // bypass echo uses kBypassEcho.
    static constexpr int32_t kBypassEcho = -2;
    YHostEchoSlots echoes;

    YString trackName;
    YString sessionPath;
    int32_t hostInfoChanges = 0;
    bool messageThreadUser = false;
};

} // namespace corvale
