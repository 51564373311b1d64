#pragma once

#include "core/YCriticalSection.h"
#include "module/YEvent.h"
#include "module/YGuiTimer.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace corvale
{

class YAudioPluginBase;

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
};

// The process-wide context-click mode that the value controls share: set, a context request
// opens the parameter menu only with a modifier key held; clear, only without one.
std::atomic<bool>& GetContextClickModifierMode() noexcept;

// The host-independent layer under every host adapter: answers the plug-in's calls toward the
// host through its virtual operations (the adapters implement them) and keeps the host's edit
// gestures open while parameters are touched. This part holds the gesture bookkeeping and the
// sending of automation; the audio entry, set-up and state calls join it with the adapters.
// Gestures are opened and sent from any thread that edits parameters (under the touch lock); the
// timer closes idle ones on the GUI thread.
class YAudioPluginInterface : public YEventSubscriber, private YGuiTimer
{
public:
    // Host gestures idle for longer than this are closed by the timer.
    static constexpr int64_t kIdleGestureMilliseconds = 1000;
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
    // Stores the latency; every adapter calls this body first.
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

    // --- Gestures ------------------------------------------------------------------------------
    // Opens the host gesture of the index (BeginEdit) unless it is open; refreshes its time.
    void BeginTouch(int32_t index);
    // Closes the host gesture of the index (EndEdit) when it is open.
    void EndTouch(int32_t index);
    // Closes every open gesture in the order they were opened.
    void EndAllTouches();
    // One value to the host inside a gesture, with the plug-in's sending counter raised. Guarded.
    void SendAutomation(int32_t index, double value);
    // Every host-visible value that differs from the value the host knows, then every gesture
    // ends. Guarded.
    void SendAllAutomation();
    // The timer's gesture step: closes gestures idle for more than a second (either direction of
    // the clock). Run by the interface's 100 ms timer.
    void CloseIdleTouches();

    bool IsTouched(int32_t index);
    int32_t GetTouchedCount();
    int32_t GetReportedLatency() const { return reportedLatency; }
    bool HasLatency() const { return hasLatency; }

protected:
    void OnTimer() override;

private:
    struct Touch
    {
        int32_t index;
        int64_t milliseconds;
    };
    static constexpr size_t kTouchedListRoom = 16;

    // Runs on every GUI tick: hands the plug-in's audio-thread edits to the host and the undo
    // history.
    class YRelayTimer final : public YGuiTimer
    {
    public:
        explicit YRelayTimer(YAudioPluginInterface& owner) : owner(owner) {}

    protected:
        void OnTimer() override;

    private:
        YAudioPluginInterface& owner;
    };

    YAudioPluginBase* plugin = nullptr;
    YRelayTimer relayTimer{*this};
    std::vector<Touch> touched;
    YCriticalSection touchLock;
    int32_t reportedLatency = 0;
    bool hasLatency = false;
};

} // namespace corvale
