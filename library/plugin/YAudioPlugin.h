#pragma once

#include "core/YArray.h"
#include "plugin/YAudioPluginBase.h"
#include "plugin/YModulationContext.h"
#include "plugin/YMultiParameter.h"
#include "plugin/YPluginEditorWindow.h"
#include "plugin/YPluginOptions.h"
#include "plugin/parameters/YListParameter.h"
#include "plugin/parameters/YToggleParameter.h"

#include <cstdint>
#include <memory>

namespace corvale
{

// The payload of the plug-in's parameter-changed event: the table index and normalised value.
struct YParameterChangedPayload
{
    YEventQueue* queue = nullptr;
    int32_t index = -1;
    double value = 0.0;
};
using YParameterChangedEvent = YEvent<YParameterChangedPayload>;

// The plug-in class proper, under every product, processor and band: built-in parameters, the
// option record products switch features on with, the optional features (multiparameters,
// modulators), attached child plug-ins, rebuilding the parameter set, and the editor window.
// Construction, initialisation, attaching, rebuilding and shutdown run on the GUI (or the host's
// creating) thread while no block is processed.
class YAudioPlugin : public YAudioPluginBase
{
public:
    // A modulator of the plug-in. The plug-in owns its modulators and deletes them through this
    // interface; the modulation code supplies the concrete class through the factory.
    class YLFO
    {
    public:
        virtual ~YLFO() = default;

        // Re-reads the links after the parameter set changed; answers whether anything changed.
        virtual bool Refresh() = 0;
        // Enters the modulator's panel and parameters in the plug-in's table.
        virtual void RegisterParameters(YAudioPlugin& plugin) = 0;
        // Looks the links' targets up again by their stored names (under the links' lock).
        virtual void ResolveParameterReferences() = 0;
        virtual bool IsLinkTarget(const YParameter* parameter) const = 0;
        // Modulators from the first late index on give their parameters this add number.
        virtual void SetParameterAddNumber(uint32_t addNumber) = 0;
        // Whether at least one link is assigned.
        virtual bool IsInUse() const = 0;
        // Deletes the links and returns every setting to its default.
        virtual void Reset() = 0;
        // Sets the modulator up for the plug-in's rate and block size.
        virtual void Setup() = 0;
        // Audio thread: one block; inputs may be null.
        virtual void Process(const float* const* inputs, int32_t length, int32_t channelCount) = 0;
        virtual void ProcessUpdate() = 0;
        virtual void Store(YStoreContext& context) = 0;
    };

    // Creates the modulator of the index for a plug-in; installed by the modulation code. Without
    // a factory no modulator is created.
    using YLFOFactory = YLFO* (*)(YAudioPlugin& plugin, int32_t index);

    // The add number of the parameters of late modulators.
    static constexpr uint32_t kLateModulatorAddNumber = 90000;

    explicit YAudioPlugin(const YPluginCreationRecord& record);
    ~YAudioPlugin() override;

    YAudioPlugin* GetParent() const noexcept { return static_cast<YAudioPlugin*>(parentPlugin); }
    // The top of the parent chain (the plug-in itself without a parent).
    YAudioPlugin& GetTopPlugin() noexcept;

    // --- Lifecycle ------------------------------------------------------------------------------
    // Defines the parameters, creates the features, builds the table, sets the block limit; a
    // top-level plug-in starts recording undo steps.
    void Initialize() override;
    // Resets the arpeggiator, empties the owned list and the table, destroys the editor window
    // and leaves the parent.
    void Shutdown() override;
    // Products and the modular host call this body first in their overrides.
    virtual void DefineParameters();
    virtual void CreateFeatures();
    virtual void AfterInitialize() {}
    void DefineParameterTable() override;
    void SelectHostParameters() override;
    bool ReleaseParameters() override;
    void ResolveParameterReferences() override;
    bool IsParameterControlled(const YParameter* parameter) const override;
    void NotifyParameterChanged(int32_t index, double value) override;
    void FireParameterChanged(int32_t index, double value) override;
    void SetupGUI() override;
    // Passes the event to the host interface at its position in the host block; nothing without
    // an interface. Audio thread.
    void SendMIDIEvent(int32_t sampleOffset, const uint8_t (&message)[4]) override;
    // Where the current sub-block starts in the host block (the block loop moves it).
    void SetSubBlockStart(int32_t samples) noexcept { subBlockStart = samples; }
    void RepaintEditor() override;
    void RelayoutEditor() override;

    // Rebuilds the parameter set under the top plug-in's table, processing and parameter locks,
    // with sending to the host held off; with showLog, the top plug-in's replacement log is
    // emptied first and shown after.
    void RebuildParameters(bool showLog);
    virtual void RebuildParametersQuietly() { RebuildParameters(false); }
    // Makes the child a child of this plug-in: shared locks and records, inherited flags,
    // initialised, relays of its events.
    void AttachChildPlugin(YAudioPlugin& child, bool relaySetupChanges);
    // Adds a child's parameters to this table under the prefix (only when this plug-in takes its
    // children's parameters); hide clears their Automatable flag.
    void AddParametersOf(YAudioPlugin& child, const YString& prefix, bool hide);
    // Replaces the parameter and processing locks by shared/exclusive locks; attached children
    // (and theirs) follow. An attached child asks the top of its chain.
    void UseSharedExclusiveLocks();

    // --- Processing limits ------------------------------------------------------------------------
    // The internal maximum block: the host's maximum (at least 1), at most 512 samples from 8
    // channels, 256 from 16 and 128 from 32.
    virtual void UpdateMaxBlockSize();
    // The channel count raised to the minimum channel count.
    virtual int32_t AdjustChannelCount(int32_t count) const
    {
        return count < options.minChannelCount ? options.minChannelCount : count;
    }
    virtual void SetupProcessing() { ResetArpeggiator(); }
    virtual void CancelLatencyCheck() { latencyRecheckCountdown = -1; }
    virtual bool MayReportLatency() const { return true; }
    virtual int32_t GetSleepTail() const { return 0; }
    virtual bool MaySleep() const { return true; }
    // Runs the deferred set-up when one is pending.
    virtual void RunDeferredSetup();
    // Appends the plug-in itself (the modular host adds its processors).
    virtual void CollectPlugins(YArray<YAudioPlugin*>& plugins) { plugins.Add(this); }
    // Sets "Bypass"; answers whether it changed.
    virtual bool SetBypass(bool on);
    bool IsBypassed() const noexcept { return bypass.IsOn(); }

    // --- Editor -----------------------------------------------------------------------------------
    virtual int32_t MayOpenEditor() const { return 0; }
    // Creates the editor window through the installed factory; null without one.
    virtual YPluginEditorWindow* CreateEditorWindow();
    virtual void RecomputeEditorLayout();
    virtual void OnEditorHidden() {}
    // Runs the update pass while an editor window exists and is shown.
    virtual void ProcessUpdateIfShown();
    // Deletes the editor window under the editor lock.
    void DestroyPluginWindow();
    YPluginEditorWindow* GetEditorWindow() const noexcept { return editorWindow.get(); }
    void SetEditorWindow(YPluginEditorWindow* window);

    // --- Features -----------------------------------------------------------------------------------
    int32_t GetMultiParameterCount() const noexcept { return multiParameters.Count(); }
    YMultiParameter* GetMultiParameter(int32_t index) const noexcept { return multiParameters[index]; }
    int32_t GetModulatorCount() const noexcept { return modulators.Count(); }
    YLFO* GetModulator(int32_t index) const noexcept { return modulators[index]; }
    bool AreModulatorsCreated() const noexcept { return modulatorsCreated; }
    bool HaveModulatorsSidechain() const noexcept { return modulatorsHaveSidechain; }
    int32_t GetMIDIControllerCount() const noexcept { return midiControllerCount; }
    int32_t GetEnabledChannelCount() const noexcept { return enabledChannelCount; }
    const YArray<uint8_t>& GetChannelEnableMask() const noexcept { return channelEnableMask; }
    const YArray<double>& GetChannelGains() const noexcept { return channelGains; }

    int32_t GetMaxBlockSize() const noexcept { return maxBlockSize; }
    void SetHostMaxBlockSize(int32_t samples) noexcept { hostMaxBlockSize = samples; }
    void SetChannelCount(int32_t count) noexcept { channelCount = count; }
    int32_t GetChannelCount() const noexcept { return channelCount; }
    int32_t GetChannelMode() const noexcept { return channelMode; }
    int32_t GetLatencyRecheckCountdown() const noexcept { return latencyRecheckCountdown; }
    YModulationContext* GetModulationContext() const noexcept { return modulationContext; }
    void SetModulationContext(YModulationContext* context) noexcept { modulationContext = context; }
    bool IsRenderingOffline() const noexcept { return offline; }
    void SetRenderingOffline(bool on) noexcept { offline = on; }

    // The product's switches; overwrite them in the product's constructor.
    YPluginOptions options;

    // Built-in parameters.
    YListParameter oversamplingNormal;
    YListParameter oversamplingOffline;
    YToggleParameter hqOversampling;
    YToggleParameter bypass;

    // Processing options.
    bool agcOn = false;
    bool limiterOn = false;
    bool auditionDifference = false;
    bool smartBypass = true;
    bool randomizerCompensation = true;
    bool enableLatencyReporting = true;
    bool sleepOnSilence = true;
    bool controllersEnabled = false;
    bool noteControllersEnabled = false;

    // MIDI controller settings.
    bool doNotLoadControllersFromPresets = false;
    bool singleControllerChannel = true;
    int32_t lastNoteOnChannel = -1;
    int32_t mainControllers[4] = {1, 2, 11, 135};

    // Fired by FireParameterChanged with {index, value}.
    YParameterChangedEvent ParameterChanged;

protected:
    // Reacts to a deferred change of the built-in oversampling parameters.
    void OnOversamplingChanged(bool offlineSetting);
    // Applies a changed set-up; the processing code supplies the body.
    virtual void ApplySetupChange() {}

    double hostSampleRate = 44100.0;
    int32_t hostChannelCount = 2;
    int32_t processingChannelCount = 2;
    bool offline = false;
    int32_t hostMaxBlockSize = 1024;
    int32_t maxBlockSize = 1024;
    int32_t blockLimit = 1024;
    int32_t smallBlockLimit = 256;
    double tempoOverride = -1.0;
    int32_t reportedLatency = 0;
    int32_t latencyRecheckCountdown = 0;
    int32_t channelMode = 0;
    int32_t subBlockStart = 0;

    YObjectArray<YMultiParameter> multiParameters;
    YObjectArray<YLFO> modulators;
    int32_t midiControllerCount = 0;
    bool modulatorsCreated = false;
    bool modulatorsHaveSidechain = false;

    // Per-channel tables, sized to the maximum channel count by CreateFeatures.
    YArray<uint8_t> channelEnableMask;
    YArray<uint8_t> channelEnableWorking;
    YArray<double> channelGains;
    int32_t enabledChannelCount = 0;

    std::unique_ptr<YPluginEditorWindow> editorWindow;
    // An editor object a derived product may keep beside the window.
    void* secondEditor = nullptr;
    YModulationContext* modulationContext = &YModulationContext::GetDefault();

    // The children attached to this plug-in, so that they follow a change of the locks.
    YArray<YAudioPlugin*> children;

private:
    // Points every attached child, and theirs, at this plug-in's locks.
    void ShareLocksWithChildren() noexcept;
    // Takes this plug-in out of its parent's children and MIDI children.
    void LeaveParent() noexcept;
    void OnBuiltInChanged(const YParameterEventPayload& payload);
    void OnMaxBlockSizeChanged(const YPluginEventPayload& payload);
    void OnSetupChangeRequested(const YPluginEventPayload& payload);
};

using YLFOFactory = YAudioPlugin::YLFOFactory;

YLFOFactory SetLFOFactory(YLFOFactory factory) noexcept;
YLFOFactory GetLFOFactory() noexcept;

} // namespace corvale
