#pragma once

#include "core/threads/YCriticalSection.h"
#include "core/strings/YString.h"
#include "hosts/YHostEchoSlots.h"
#include "hosts/YHostShownValues.h"
#include "platform/vst3/Vst3BusList.h"
#include "platform/vst3/Vst3EditController.h"
#include "platform/vst3/Vst3Interfaces.h"
#include "plugin/YAudioPluginInterface.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace corvale
{

class YAudioPlugin;
class YPluginEditorWindow;

// What a VST3 host holds for one instance: the component, its audio processor and its edit
// controller in one object (the host sees a single-component effect), over the host-independent
// interface that owns the plug-in. Host set-up, state and controller calls come on the host's
// main (GUI) thread, process on its audio thread; the plug-in's calls toward the host (edits,
// latency, MIDI output) come from the thread it is on. Nothing leaves a host entry: each runs
// guarded and answers its failure result.
//
// The host's call order: create (the factory's createInstance makes the adapter, which attaches
// and initialises the plug-in, under the message lock); initialize (buses, parameters and a first
// set-up); set up (setBusArrangements records the channels; setupProcessing with the rate and
// the largest block, and setActive or setProcessing(true) after a stop, set the plug-in up again;
// on the main thread under the message lock, the latency reported once it is given back);
// process (process per block on the audio thread: parameter changes, transport, events, then the
// plug-in's block; a call without samples only applies the parameter changes); suspend
// (setActive or setProcessing(false): only the flag changes); terminate (forgets the component
// handler); tear down (the host's last release deletes the adapter, which shuts down and deletes
// the plug-in, under the message lock).
class YAudioPluginVST3Adapter final : public platform::vst3::EditControllerEx1,
                                      public platform::vst3::IComponent,
                                      public platform::vst3::IAudioProcessor,
                                      public platform::vst3::IMidiMapping,
                                      public platform::vst3::IInfoListener,
                                      public YAudioPluginInterface
{
public:
    using tresult = platform::vst3::tresult;
    using ParamID = platform::vst3::ParamID;
    using ParamValue = platform::vst3::ParamValue;
    using TBool = platform::vst3::TBool;
    using TChar = platform::vst3::TChar;
    using TUID = platform::vst3::TUID;
    using MediaType = platform::vst3::MediaType;
    using BusDirection = platform::vst3::BusDirection;
    using SpeakerArrangement = platform::vst3::SpeakerArrangement;

    // Parameter identifiers beside the plug-in's table indices (0 to n - 1).
    static constexpr ParamID kMidiControllerBase = 10000;
    // Controllers 0 to 127, then channel pressure (128) and pitch bend (129), per MIDI channel.
    static constexpr int32_t kMidiControllersPerChannel = 130;
    static constexpr int32_t kMidiChannels = 16;
    static constexpr ParamID kProgramChangeId = 32766;
    static constexpr ParamID kBypassId = 32767;
    static constexpr int32_t kProgramCount = 128;
    // Events the plug-in can send in one block; more are dropped (the audio thread allocates
    // nothing).
    static constexpr int32_t kOutputEventCapacity = 1024;

    // Attaches the plug-in (which is initialised and owned from here on) under the format name
    // "VST3". The host's reference is the one the object starts with.
    explicit YAudioPluginVST3Adapter(std::unique_ptr<YAudioPlugin> plugin);
    ~YAudioPluginVST3Adapter() override;

    // The object as the host's first interface pointer.
    platform::vst3::FUnknown* AsUnknown() noexcept { return static_cast<platform::vst3::IComponent*>(this); }

    // --- FUnknown and class names ---------------------------------------------------------------
    // Every interface of the object shares one count; IConnectionPoint is refused.
    tresult queryInterface(const TUID iid, void** obj) override;
    uint32_t addRef() override { return FObject::addRef(); }
    uint32_t release() override { return FObject::release(); }
    const char* isA() const override { return "YAudioPluginVST3Adapter"; }
    bool isTypeOf(const char* name, bool askBaseClass = true) const override;

    // --- IPluginBase ----------------------------------------------------------------------------
    tresult initialize(platform::vst3::FUnknown* context) override;
    tresult terminate() override;

    // --- IComponent -----------------------------------------------------------------------------
    tresult getControllerClassId(TUID classId) override;
    tresult setIoMode(platform::vst3::IoMode mode) override;
    int32_t getBusCount(MediaType type, BusDirection dir) override;
    tresult getBusInfo(MediaType type, BusDirection dir, int32_t index, platform::vst3::BusInfo& bus) override;
    tresult getRoutingInfo(platform::vst3::RoutingInfo& inInfo, platform::vst3::RoutingInfo& outInfo) override;
    tresult activateBus(MediaType type, BusDirection dir, int32_t index, TBool state) override;
    tresult setActive(TBool state) override;
    // The settings chunk, for the component and the controller alike.
    tresult setState(platform::vst3::IBStream* state) override;
    tresult getState(platform::vst3::IBStream* state) override;

    // --- IAudioProcessor ------------------------------------------------------------------------
    tresult setBusArrangements(SpeakerArrangement* inputs, int32_t numIns, SpeakerArrangement* outputs,
                               int32_t numOuts) override;
    tresult getBusArrangement(BusDirection dir, int32_t index, SpeakerArrangement& arr) override;
    tresult canProcessSampleSize(int32_t symbolicSampleSize) override;
    uint32_t getLatencySamples() override;
    tresult setupProcessing(platform::vst3::ProcessSetup& setup) override;
    tresult setProcessing(TBool state) override;
    // Audio thread: parameter points, events and transport to the plug-in, one block, the
    // plug-in's MIDI output to the host. Allocates nothing and never waits.
    tresult process(platform::vst3::ProcessData& data) override;
    uint32_t getTailSamples() override;

    // --- IEditController (YAudioPluginVST3AdapterController.cpp) -------------------------------
    tresult getParamStringByValue(ParamID id, ParamValue valueNormalized, platform::vst3::String128 string) override;
    tresult getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized) override;
    ParamValue getParamNormalized(ParamID id) override;
    // The listed parameter takes the value, and the value waits in the pending list for the next
    // process call, which hands it to the plug-in through the host's parameter changes.
    tresult setParamNormalized(ParamID id, ParamValue value) override;
    tresult setComponentHandler(platform::vst3::IComponentHandler* handler) override;
    // "editor" gives a new view of the plug-in's editor window (the adapter's view from here
    // on); any other name, and a plug-in that may open no editor, give none.
    platform::vst3::IPlugView* createView(platform::vst3::FIDString name) override;

    // The editor view: it embeds the plug-in's editor window in the host's X window, reports and
    // negotiates its size, forwards keys and names the parameter under a point. While attached,
    // the host's run loop drives the GUI: a handler on the window system's descriptor and a timer
    // of the GUI's period. The host's GUI thread.
    class YEditor final : public platform::vst3::FObject,
                          public platform::vst3::IPlugView,
                          public platform::vst3::IParameterFinder,
                          public platform::vst3::IPlugViewContentScaleSupport,
                          public platform::vst3::IEventHandler,
                          public platform::vst3::ITimerHandler
    {
    public:
        explicit YEditor(YAudioPluginVST3Adapter* adapter) : adapter(adapter) {}
        ~YEditor() override;

        tresult queryInterface(const TUID iid, void** obj) override;
        uint32_t addRef() override { return FObject::addRef(); }
        uint32_t release() override { return FObject::release(); }
        const char* isA() const override { return "YEditor"; }
        bool isTypeOf(const char* name, bool askBaseClass = true) const override;

        tresult isPlatformTypeSupported(platform::vst3::FIDString type) override;
        tresult attached(void* parent, platform::vst3::FIDString type) override;
        tresult removed() override;
        tresult onWheel(float distance) override;
        tresult onKeyDown(TChar key, int16_t keyCode, int16_t modifiers) override;
        tresult onKeyUp(TChar key, int16_t keyCode, int16_t modifiers) override;
        tresult getSize(platform::vst3::ViewRect* size) override;
        tresult onSize(platform::vst3::ViewRect* newSize) override;
        tresult onFocus(TBool state) override;
        tresult setFrame(platform::vst3::IPlugFrame* frame) override;
        tresult canResize() override;
        tresult checkSizeConstraint(platform::vst3::ViewRect* rect) override;
        tresult findParameter(int32_t xPos, int32_t yPos, ParamID& resultTag) override;
        tresult setContentScaleFactor(float factor) override;
        // The run loop's calls: both run the GUI's pending messages and tick, the timer also
        // the plug-in's update pass.
        void onFDIsSet(platform::vst3::FileDescriptor fd) override;
        void onTimer() override;

        // The adapter goes: the view answers as a view without an editor from here on.
        void Orphan();
        bool IsAttached() const noexcept { return runLoop != nullptr; }

    private:
        YPluginEditorWindow* GetWindow() const;
        tresult OnKey(TChar key, int16_t keyCode, bool down, const char* logName);
        void Detach();

        YAudioPluginVST3Adapter* adapter;
        // Counted while attached.
        platform::vst3::IRunLoop* runLoop = nullptr;
    };

    // The plug-in's editor wants another size: the plug frame is asked to resize the view.
    int32_t ChangeEditorSize(int32_t width, int32_t height) override;
    YEditor* GetView() const noexcept { return view; }

    // --- IUnitInfo ------------------------------------------------------------------------------
    tresult getProgramName(platform::vst3::ProgramListID listId, int32_t programIndex,
                           platform::vst3::String128 name) override;
    // The plug-in's note names (YAudioPlugin::GetNoteName) for every program.
    tresult hasProgramPitchNames(platform::vst3::ProgramListID listId, int32_t programIndex) override;
    tresult getProgramPitchName(platform::vst3::ProgramListID listId, int32_t programIndex, int16_t midiPitch,
                                platform::vst3::String128 name) override;

    // --- IMidiMapping and the channel-context listener -----------------------------------------
    tresult getMidiControllerAssignment(int32_t busIndex, int16_t channel, platform::vst3::CtrlNumber midiControllerNumber,
                                        ParamID& id) override;
    tresult setChannelContextInfos(platform::vst3::IAttributeList* list) override;

    // --- The plug-in's calls toward the host (YAudioPluginInterface) ----------------------------
    void BeginEdit(int32_t index) override;
    void PerformEdit(int32_t index, double value) override;
    void EndEdit(int32_t index) override;
    // The plug-in's bypass state as an automation value of the Bypass parameter.
    void SendBypassAutomation() override;
    // Queues one event for the host's output event list of the coming process call.
    void GenerateMIDIEvent(int32_t samplePosition, const uint8_t (&message)[4], intptr_t extra) override;
    void ReportLatency(int32_t latencySamples) override;
    void UpdateParameterNames() override;
    // Press and release as every adapter; a context request on a parameter, while the editor and
    // a view exist, opens the host's own context menu for it (component handler version 3) with
    // the plug-in's parameter-menu entries added, and marks the gesture handled.
    void TouchAutomation(int32_t index, YParameterGesture& gesture) override;

    // Marks the instance as a user of the host message thread (the dispatch counted it): the
    // last release gives the use back.
    void MarkMessageThreadUser() noexcept { messageThreadUser = true; }

    // --- For tests ------------------------------------------------------------------------------
    SpeakerArrangement GetInputArrangement() const noexcept { return inputArrangement; }
    SpeakerArrangement GetOutputArrangement() const noexcept { return outputArrangement; }
    int32_t GetQueuedOutputEventCount();
    const YString& GetTrackName() const noexcept { return trackName; }
    int32_t GetTrackColour() const noexcept { return trackColour; }
    // Counts the changes of the host's track name or colour.
    int32_t GetHostInfoChangeCount() const noexcept { return hostInfoChanges; }

protected:
    // Frees the adapter under the message lock, then gives its message-thread use back.
    void DestroyObject() override;

private:
    struct PendingValue
    {
        int32_t id;
        double value;
    };

    // The host-bound events of one block with the bytes their data events point to. Two of them
    // take turns, so that the bytes handed to the host in one process call stay untouched until
    // the next process call has ended.
    struct OutputEventBlock
    {
        std::vector<platform::vst3::Event> events;
        std::vector<std::array<uint8_t, 4>> bytes;
        int32_t count = 0;
    };

    platform::vst3::BusList* GetBusList(MediaType type, BusDirection dir);
    // Rebuilds the audio bus lists from the plug-in's buses and the current arrangements.
    void UpdateAudioBuses();
    // Registers the plug-in's host parameters, Bypass and the MIDI controller parameters.
    void DefineParameters();
    // Sizes the channel pointer arrays of process for the plug-in's buses.
    void ReservePointerArrays();
    // Runs the set-up step of setActive and setProcessing under the busy flag.
    void SwitchState(bool state, bool& flag, bool onlyWhenChanged);
    bool HasAudioInputs() const;
    int32_t GetHostCount() const;
    // Whether the plug-in's parameter index is one of those the controller lists to the host.
    bool IsHostParameter(int32_t index) const;

    // Process steps (YAudioPluginVST3AdapterProcess.cpp), audio thread.
    void ApplyParameterPoint(ParamID id, int32_t offset, double value);
    void ReadParameterChanges(platform::vst3::IParameterChanges& changes, int32_t sampleCount);
    void FillTransport(const platform::vst3::ProcessContext* context);
    void ReadEvents(platform::vst3::IEventList& events);
    void HandOverOutputEvents(platform::vst3::IEventList& outputEvents);
    bool IsEcho(int32_t index) const noexcept;
    // Keeps the text of the host parameter's normalized value for the text queries that meet a
    // busy table; the caller holds the table lock.
    void KeepShownText(int32_t index, double value);

    YAudioPlugin* audio = nullptr;
    // The values the host was last shown, for value queries that meet a busy table (a save or a
    // load on another thread holds it): they answer at once from here.
    YHostShownValues<0> shown;
    // The texts the host was last shown (and the values they stand for), for the text
    // conversions that meet a busy table: they answer at once from here too.
    YHostShownConversions<platform::vst3::TChar, 127> shownTexts;
    SpeakerArrangement inputArrangement = platform::vst3::kSpeakerStereo;
    SpeakerArrangement outputArrangement = platform::vst3::kSpeakerStereo;
    // The host's component handler, uncounted (the base holds the counted reference).
    std::atomic<platform::vst3::IComponentHandler*> handler{nullptr};
    bool resizing = false;
    // The current view (not counted: the host holds it) and the host's plug frame (not counted).
    YEditor* view = nullptr;
    platform::vst3::IPlugFrame* plugFrame = nullptr;
    // Cleared while the host's own onSize runs: the plug-in's size requests then ask no host.
    bool hostResizeAllowed = true;
    bool processing = false;
    bool active = false;
    std::atomic<int32_t> busy{0};

    YCriticalSection outputEventLock;
    OutputEventBlock outputBlocks[2];
    int32_t fillingBlock = 0;
    // The thread of the latest process call: MIDI output from it never waits for the lock.
    std::atomic<uint64_t> processThread{0};

    YCriticalSection pendingLock;
    std::vector<PendingValue> pendingValues;

    // Parameters whose values are on their way to the host, each with its echo told apart.
    YHostEchoSlots echoes;

    platform::vst3::BusList audioInputs{platform::vst3::kAudio, platform::vst3::kInput};
    platform::vst3::BusList audioOutputs{platform::vst3::kAudio, platform::vst3::kOutput};
    platform::vst3::BusList eventInputs{platform::vst3::kEvent, platform::vst3::kInput};
    platform::vst3::BusList eventOutputs{platform::vst3::kEvent, platform::vst3::kOutput};

    std::vector<float*> inputPointers;
    std::vector<float*> outputPointers;

    // The host's track (channel) name and colour.
    YString trackName;
    int32_t trackColour = 0;
    int32_t hostInfoChanges = 0;
    bool messageThreadUser = false;
};

} // namespace corvale
