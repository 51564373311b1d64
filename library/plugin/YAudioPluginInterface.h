#pragma once

#include "core/containers/YArray.h"
#include "core/threads/YCriticalSection.h"
#include "core/strings/YString.h"
#include "dsp/signals/YSignalBlockArrays.h"
#include "module/YEvent.h"
#include "plugin/transport/YTransportInfo.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace corvale
{

class YAudioPlugin;
class YAudioPluginBase;
class YBuffer;
class YModule;
class YStream;

// A mouse gesture on a parameter's control, as the control hands it on: the control (target), the
// gesture type (0 press, 3 release, 4 context request; a handled context request becomes -1) and
// the modifier keys held.
struct YParameterGesture
{
    enum : int32_t
    {
        kPress = 0,
        kRelease = 3,
        kContextRequest = 4,
        kHandled = -1,
    };
    static constexpr uint8_t kContextModifiers = 0x70;

    void* target = nullptr;
    int32_t type = kPress;
    uint8_t modifiers = 0;
    // Where the gesture happened, in the editor window's pixels (0, 0 when the control does not
    // say): a host's own context menu opens there.
    int32_t x = 0;
    int32_t y = 0;
};

// The process-wide context-click mode that the value controls share: set, a context request
// opens the parameter menu only with a modifier key held; clear, only without one.
std::atomic<bool>& GetContextClickModifierMode() noexcept;

// Set once an instance runs in a host whose product name the window service treats specially
// (CheckHostProduct); read by the window service. Process-wide.
std::atomic<bool>& GetHostProductFlag() noexcept;

// The host-independent layer under every host adapter: owns the attached plug-in and a reference
// on its module, answers the plug-in's calls toward the host through its virtual operations (the
// adapters implement them), maps the host's channel buffers onto the plug-in's buses, enters the
// plug-in's block processing, keeps the host's edit gestures open while parameters are touched
// and reports the plug-in's latency. ProcessAudio runs on the host's audio thread; set-up, the
// timer and attaching on the GUI (or host main) thread; gestures are opened and sent from any
// thread that edits parameters (under the touch lock).
class YAudioPluginInterface : public YEventSubscriber
{
public:
    // Host gestures idle for longer than this are closed by the timer.
    static constexpr int64_t kIdleGestureMilliseconds = 1000;
    // How often the process's relay timer serves every interface (idle gestures, latency).
    static constexpr int32_t kTimerMilliseconds = 100;

    YAudioPluginInterface();
    virtual ~YAudioPluginInterface();
    YAudioPluginInterface(const YAudioPluginInterface&) = delete;
    YAudioPluginInterface& operator=(const YAudioPluginInterface&) = delete;

    // --- Virtual operations: the host side, implemented by the adapters ---------------------
    // Type 0 opens a touch, type 3 closes it, other types are ignored.
    virtual void TouchAutomation(int32_t index, YParameterGesture& gesture);
    virtual void BeginEdit(int32_t index) = 0;
    virtual void PerformEdit(int32_t index, double value) = 0;
    // Behaves as PerformEdit.
    virtual void UpdateParameterValue(int32_t index, double value) { PerformEdit(index, value); }
    virtual void EndEdit(int32_t index) = 0;
    virtual void SendBypassAutomation() {}
    virtual void GenerateMIDIEvent(int32_t samplePosition, const uint8_t (&message)[4], intptr_t extra) = 0;
    // The plug-in may send MIDI from now on (its MIDI thru comes on, or it made a MIDI generator):
    // an adapter that makes its MIDI output room on demand makes it now. Called before the block
    // can send the first event, never on the audio thread; a second call changes nothing.
    virtual void PrepareMIDIOutput() {}
    // Stores the latency. An adapter stores it through KeepLatency and tells its host when that
    // answers true.
    virtual void ReportLatency(int32_t latencySamples);
    virtual void UpdateParameterNames() {}
    virtual void NotifyPresetChanged() {}
    virtual int32_t ChangeEditorSize(int32_t width, int32_t height)
    {
        (void)width;
        (void)height;
        return 0;
    }

    // --- Plug-in -------------------------------------------------------------------------------
    // Links the interface and the plug-in both ways (the plug-in stays the caller's here).
    void LinkPlugin(YAudioPluginBase* plugin);
    YAudioPluginBase* GetPlugin() const { return plugin; }
    // Takes the plug-in (owned from here on) and a reference on its module, links both ways,
    // records the format name ("VST", "VST3" or "AAX"), initialises the plug-in (a YException is
    // shown as a warning) and sets the channel counts to the plug-in's maximum.
    void AttachPlugin(YAudioPlugin* plugin, const YString& formatName);
    YAudioPlugin* GetAttachedPlugin() const { return audioPlugin; }
    // Sets the process-wide host flag when the host's product name is a beginning of "Bitwig" or
    // begins with it (case- and accent-insensitive; an empty name included).
    void CheckHostProduct();
    // Whether a host's product name counts as the product: its first min(length, product length)
    // characters equal the product name's, ignoring letter case and accents. So a name that
    // begins with the product's, and also a shorter name that is a beginning of it (an empty name
    // included), count.
    static bool IsHostProduct(const YString& hostName, const YString& productName) noexcept;
    // Each answers whether the value changed.
    bool SetSampleRate(double rate);
    bool SetChannels(int32_t inputs, int32_t outputs);
    bool SetOfflineMode(bool offline);
    void SetOfflineModeAndSetup(bool offline);
    // A process level that changed while blocks run (a host switching to offline for a bounce
    // and back), seen at a block's start: the plug-in takes the mode and is set up for it under
    // its processing and parameter locks, which are only tried; while another thread holds them
    // (a set-up, a load, a resume) the change waits for a later block. Audio thread.
    void FollowOfflineMode(bool offline);
    // Sets the plug-in up for the host's channels (raised to its minimum) and reports its latency;
    // with onlyWhenChanged, nothing happens while the channel count stays. Holds the plug-in's
    // processing and parameter locks throughout the set-up and tells the host of the latency once
    // they are given back. Host threads.
    void UpdateSetup(bool onlyWhenChanged);
    // Keeps the host's latency reports back from HoldLatencyReports to the matching
    // ReleaseLatencyReports, so that a set-up or a host entry tells the host only once it has
    // given its locks back: a host may call into the plug-in from its report, on a thread of its
    // own that it waits for and that needs those locks. The last release reports the latency last
    // stored, once however many reports came meanwhile. Holds nest and may come from any thread;
    // reports of every thread wait for the last release.
    void HoldLatencyReports() noexcept;
    void ReleaseLatencyReports() noexcept;
    // Keeps back the latency reports that any instance makes on the calling thread, from
    // HoldThreadLatencyReports to the thread's matching ReleaseThreadLatencyReports, whose last
    // release tells the host of each, once, on this thread. A lock that instances share (the
    // hosts' message lock) holds them for as long as a thread holds it: a host may answer a report
    // on a thread of its own that needs the lock and wait for it, so no report may reach it from
    // under the lock, whichever instance's call took it. Holds nest; each thread has its own.
    static void HoldThreadLatencyReports() noexcept;
    static void ReleaseThreadLatencyReports() noexcept;
    // Whether the calling thread kept reports that its last release will tell the host of.
    static bool HasThreadLatencyReports() noexcept;
    class YLatencyReportHold
    {
    public:
        explicit YLatencyReportHold(YAudioPluginInterface& owner) noexcept : owner(owner)
        {
            owner.HoldLatencyReports();
        }
        ~YLatencyReportHold() { owner.ReleaseLatencyReports(); }
        YLatencyReportHold(const YLatencyReportHold&) = delete;
        YLatencyReportHold& operator=(const YLatencyReportHold&) = delete;

    private:
        YAudioPluginInterface& owner;
    };
    // Fills the gaps of a host pointer array in place (slots bus x stride + channel): missing
    // channels read zeros (inputs) or write into a discard buffer (outputs); a missing channel
    // after a present one takes its buffer. Audio thread.
    void CopyBuffers(float** channels, int32_t hostChannels, int32_t busCount, bool isInput, int32_t n);
    // The audio entry of every adapter, once per host block after the transport is filled; a
    // block longer than the announced largest runs in pieces of that size. Nothing leaves it.
    // Audio thread.
    void ProcessAudio(float** inputs, float** outputs, int32_t n);
    // Asks the timer to report the latency again (a value above 1 forces the report).
    void MarkLatencyChanged(uint8_t mark) noexcept;
    uint8_t GetLatencyChangedMark() const { return latencyChanged.load(std::memory_order_relaxed); }
    // The timer's latency step: serves the re-checks the plug-in tree's blocks asked for and
    // reports a changed latency. GUI thread.
    void ServeLatencyChanges();

    YTransportInfo transport;
    // The format name, then the host's texts (the first is its product name).
    YString texts[5];
    int32_t GetHostInputChannels() const { return hostInputChannels.load(std::memory_order_relaxed); }
    int32_t GetHostOutputChannels() const { return hostOutputChannels.load(std::memory_order_relaxed); }
    int32_t GetTimerLatency() const { return timerLatency; }
    // Serialises editor size changes for the adapters.
    std::atomic<int32_t> editorResizeGuard{0};

    // --- Settings chunk (YAudioPluginInterfaceChunk.cpp) ----------------------------------------
    // The host's state of the attached plug-in: one document whose root is GetSettingsRootName.
    // Host GUI or main thread. Failures are shown to the user with the plug-in's name; nothing
    // leaves these calls but unexpected exceptions, which the adapters' guards catch.
    // Writes the document (zlib-compressed YBX, or zlib-compressed XML text while "DisableYBX" is
    // on); a store that does not complete writes nothing.
    void SaveSettingsChunk(YStream& stream);
    // Restores the plug-in from the host's bytes (any form the document loader reads, taking every
    // byte) when the document's root is named GetSettingsRootName (letter case aside) or is a state
    // the plug-in converts (YAudioPlugin::AcceptsForeignSettings). Bytes of no known form, bytes
    // after the document, another root, or a load that ends in an exception, are reported (to the
    // log and the user, never on the console) and answer false, and the plug-in is as it was
    // before the call: a refused document never reaches it.
    bool LoadSettingsChunk(const YBuffer& data);
    // The plug-in's name with every character but the ASCII letters and digits removed, followed
    // by "settings".
    YString GetSettingsRootName() const;

    // --- Gestures ------------------------------------------------------------------------------
    // Opens the host gesture of the index (BeginEdit) unless it is open; refreshes its time. A
    // gesture that a press opened (held) is left open by the idle timeout: its release ends it.
    void BeginTouch(int32_t index, bool held = false);
    // Closes the host gesture of the index (EndEdit) when it is open.
    void EndTouch(int32_t index);
    // Closes every open gesture in the order they were opened.
    void EndAllTouches();
    // The gestures of presses whose release will not come (the editor went away) are left to
    // the idle timeout.
    void ForgetHeldTouches();
    // One value to the host inside a gesture, with the plug-in's sending counter raised. Guarded.
    void SendAutomation(int32_t index, double value);
    // Every host-visible value that differs from the value the host knows, then every gesture
    // ends. Guarded.
    void SendAllAutomation();
    // The timer's gesture step: closes gestures idle for more than a second (either direction of
    // the clock), except those of a press still held. Run by the interface's 100 ms timer.
    // Ends the gestures idle for longer than kIdleGestureMilliseconds; true while some stay open.
    bool CloseIdleTouches();

    bool IsTouched(int32_t index);
    int32_t GetTouchedCount();
    int32_t GetReportedLatency() const { return reportedLatency.load(std::memory_order_relaxed); }
    bool HasLatency() const { return hasLatency.load(std::memory_order_relaxed); }

protected:
    // Stores the latency as ReportLatency does and answers whether the adapter tells its host now;
    // false while reports are held back (the instance's or the calling thread's), whose last
    // release reports again.
    bool KeepLatency(int32_t latencySamples) noexcept;

    // Shuts the attached plug-in down, lets it go with its module reference and unlinks a linked
    // one. Every adapter calls this first in its destructor, so that the plug-in's last edits and
    // MIDI events during its shutdown (from any thread) still reach a whole adapter; the
    // interface's own destructor calls it again, which then does nothing.
    void ReleasePlugin() noexcept;

private:
    struct Touch
    {
        int32_t index;
        int64_t milliseconds;
        // Opened by a press whose release will end it.
        bool held = false;
    };
    static constexpr size_t kTouchedListRoom = 16;

    friend class YEditRelay;
    // The relay's pass over this interface: hands the plug-in's audio-thread edits to the host
    // and the undo history.
    void RelayEdits();
    // The relay's pass over this interface while host changes are kept: applies those of a plug-in
    // whose blocks stopped (YAudioPluginBase::ApplyKeptHostChangesWithoutBlocks); true while some
    // still wait for its blocks. GUI thread.
    bool ApplyKeptHostChanges();
    // The relay's periodic pass over this interface (every kTimerMilliseconds while there is
    // work): closes idle gestures and serves latency changes; true while gestures stay open.
    // GUI thread.
    bool ServeTimer();

    // The plug-in whose state the chunk holds: the attached one, else the linked one when it is a
    // full plug-in.
    YAudioPlugin* GetStatePlugin() const;

    // The body of UpdateSetup, under the plug-in's processing and parameter locks: the host
    // channel count, the set-up unless it would repeat the last one, the spare buffers and the
    // latency report.
    void SetupLocked(bool onlyWhenChanged);
    // Grows a spare buffer to hold n samples (the next power of two; a new input part is zero).
    static void EnsureSpare(YFloatArray& buffer, int32_t n, bool zero);
    // One block of at most the announced length: the gaps filled, out-of-range inputs silenced,
    // then the plug-in's block with the transport given.
    void ProcessPiece(float** inputs, float** outputs, int32_t n, const YTransportInfo& info);

    // The channel slots (inputs and outputs together) a block cut into pieces may have.
    static constexpr int32_t kMaxPieceSlots = 512;

    YAudioPluginBase* plugin = nullptr;
    // The attached plug-in, owned; and the module reference taken for it.
    std::unique_ptr<YAudioPlugin> ownedPlugin;
    YAudioPlugin* audioPlugin = nullptr;
    YModule* module = nullptr;
    // The spare buffers that fill the host's missing channels, read and written by blocks without
    // a lock. The set-up sizes them for the host's largest block, which hosts announce only while
    // no block runs: a set-up while blocks run (a resume, the offline switch, a layout change)
    // finds them big enough and only reads their size. A block grows them only when it is longer
    // than announced and has too many channels to be cut into pieces.
    YFloatArray inputFill;
    YFloatArray outputDiscard;
    // The host's layout, written on the host's set-up thread (SetChannels); every block reads them
    // before the plug-in's locks, once each.
    std::atomic<int32_t> hostInputChannels{1};
    std::atomic<int32_t> hostOutputChannels{1};
    int32_t timerLatency = 0;
    std::atomic<uint8_t> latencyChanged{0};
    // The process's count of latency re-check requests when the timer last asked the plug-in
    // tree (the tree is walked only when it moved), and the tree's list, kept for the next walk.
    uint32_t servedLatencyChecks = 0;
    bool latencyChecksServed = false;
    YArray<YAudioPlugin*> latencyTree;
    std::vector<Touch> touched;
    YCriticalSection touchLock;
    // Written where the latency is reported (set-up, the GUI timer), read by every block to shift
    // the transport.
    std::atomic<int32_t> reportedLatency{0};
    // Atomic: a report reaches it from whichever thread releases the reports last.
    std::atomic<bool> hasLatency{false};
    // The holds of the latency reports open now, and whether a report came meanwhile.
    std::atomic<int32_t> latencyHolds{0};
    std::atomic<bool> latencyKept{false};
};

} // namespace corvale
