#pragma once

#include "core/containers/YArray.h"
#include "core/memory/YScratchBufferPool.h"
#include "core/YScopeExit.h"
#include "dsp/dynamics/YAGC.h"
#include "dsp/delay/YDelayLine.h"
#include "dsp/filters/YOversampler.h"
#include "dsp/signals/YSignalBlockArrays.h"
#include "module/YGlobalSwitches.h"
#include "plugin/YAudioPluginBase.h"
#include "plugin/YSleepInputs.h"
#include "plugin/parameters/YModulationContext.h"
#include "plugin/parameters/YPluginModulationContext.h"
#include "plugin/multiparameters/YMultiParameter.h"
#include "plugin/editor/YPluginEditorWindow.h"
#include "plugin/configuration/YPluginOptions.h"
#include "plugin/midi/YVoiceRecord.h"
#include "plugin/midi/YMIDITrigger.h"
#include "plugin/midi/YParamLock.h"
#include "plugin/midi/YMIDIController.h"
#include "plugin/midi/YMIDINoteController.h"
#include "plugin/parameters/YListParameter.h"
#include "plugin/parameters/YToggleParameter.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace corvale
{

class YArp;
class YSpectrumAnalyzer;
class YTunerAnalysis;
class YXMLNode;

class YAudioPlugin;

// The guarded entry of a whole store or load of a plug-in (the host chunk, sub-plug-ins through
// StoreInto): a store or load holds the top plug-in's table lock first, a load then the
// processing and parameter locks (the top plug-in's in the modular-host family), holds sending to the host off, keeps the parameter
// lock's parameters at their values, and after it resets the MIDI part, empties the undo history
// and announces the new state once for the whole tree. No exception leaves it; the end steps
// always run. Answers false when the store or load ended in an exception (its message in
// failure when given), true when it completed. resetUndo and announce are true for every caller.
bool StoreLock(YAudioPlugin& plugin, YStoreContext& context, bool resetUndo = true, bool announce = true,
               YString* failure = nullptr) noexcept;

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
//
// A host reaches the plug-in through its format's adapter (hosts/vst2, hosts/vst3, hosts/aax),
// which all drive it through YAudioPluginInterface, in this order:
// 1. Create: the product's factory constructs it and the adapter's AttachPlugin runs Initialize,
//    on the host's creating thread under the host message lock.
// 2. Set up: the host's sample rate, largest block, channel layout or offline mode reaches Setup
//    through the interface's UpdateSetup (VST2 setSampleRate and mains on; VST3 initialize,
//    setupProcessing and the first setActive or setProcessing(true); AAX EffectInit and the
//    offline notifications), on the host's main thread under the message lock while no block
//    runs; a set-up that would repeat the last one is skipped.
// 3. Process: ProcessBlock once per host block, cut into pieces no longer than the largest block,
//    on the host's audio thread; host parameter values come from any host thread, the editor's
//    calls from the GUI thread.
// 4. Suspend: nothing reaches the plug-in (VST2 mains off, VST3 setActive or setProcessing(false)
//    only clear the adapter's flag; AAX has no such call); the next resume sets it up again when
//    something changed.
// 5. Tear down: ReleasePlugin runs Shutdown and deletes the plug-in when the host destroys the
//    instance (VST2 effClose, the last VST3 or AAX release), under the message lock.
class YAudioPlugin : public YAudioPluginBase
{
public:
    // What the plug-in asks of its modulators. The plug-in owns its modulators and deletes them
    // through this interface; the modulators area supplies the concrete class, YLFO, through the
    // factory that RegisterModulators installs.
    class YLFOInterface
    {
    public:
        virtual ~YLFOInterface() = default;

        // Re-reads the links after the parameter set changed; answers whether anything changed.
        virtual bool UpdateRangeParameters() = 0;
        // Whether UpdateRangeParameters would create or delete no block; when so, answer
        // receives what it would answer. Modulators that cannot tell keep the default.
        virtual bool RangeParametersAreCurrent(bool& answer) const
        {
            (void)answer;
            return false;
        }
        // Before a rebuild clears the table: keeps the optional parameter blocks only while some
        // link of the root plug-in targets one of them; answers whether a block of its own asked
        // for more. Modulators without optional blocks keep the default.
        virtual bool RegisterRangeParameters() { return false; }
        // Enters the modulator's panel and parameters in the plug-in's table.
        virtual void AddParameters(YAudioPlugin& plugin) = 0;
        // Looks the links' targets up again by their stored names (under the links' lock).
        virtual void ResolveParameterReferences() = 0;
        virtual bool IsLinkTarget(const YParameter* parameter) const = 0;
        // Modulators from the first late index on give their parameters this add number.
        virtual void SetParameterAddNumber(uint32_t addNumber) = 0;
        // Whether at least one link is assigned.
        virtual bool IsInUse() const = 0;
        // Deletes the links and returns every setting to its default.
        virtual void DefineParameters() = 0;
        // Sets the modulator up for the plug-in's rate and block size.
        virtual void Setup() = 0;
        // Whether the block path runs it: enabled and held by neither of its hold flags. The
        // modulation code answers; a modulator that does not say never runs. Audio thread.
        virtual bool IsRunning() const { return false; }
        // Audio thread: one block; inputs may be null.
        virtual void Process(const float* const* inputs, int32_t length, int32_t channelCount) = 0;
        virtual void ProcessUpdate() = 0;
        virtual void Store(YStoreContext& context) = 0;

        // The modulator's link list (its links carry value backups) and its list switch ("Enabled"
        // of its parameter list); null in a modulator without them.
        virtual YParameterLinkOwner* GetLinkList() { return nullptr; }
        virtual YToggleParameter* GetListSwitch() { return nullptr; }
        // The modulator's MIDI trigger; the plug-in makes it a child of its MIDI part when it
        // creates the modulator, so that it sees every note. Null in a modulator without one.
        virtual YMIDITrigger* GetMIDITrigger() { return nullptr; }
        // Stores or loads the links as "Parameter" children of the context's element, each with its
        // "ValueBackup"; a load replaces the links under the list lock.
        void StoreLinks(YStoreContext& context);
        // The parameter-list pass of the plug-in's store: "Enabled" (the list switch, written only
        // when on, off when absent), then the links into the same element.
        void StoreParameterList(YStoreContext& context);
        // The arpeggiator starts its pattern again: a modulator whose "ArpReset" is on jumps to
        // its trigger's phase. Audio thread.
        virtual void RestartForArpeggiator() {}
    };
    // The plug-in modulator: LFO, level follower, triggered envelope, randomizer and pitch
    // detector behind one "Mode" (library/modulators/YLFO.h).
    class YLFO;

    // Creates the modulator of the index for a plug-in; installed by the modulation code. Without
    // a factory no modulator is created.
    using YLFOFactory = YLFOInterface* (*)(YAudioPlugin& plugin, int32_t index);

    // The add number of the parameters of late modulators.
    static constexpr uint32_t kLateModulatorAddNumber = 90000;

    explicit YAudioPlugin(const YPluginCreateInfo& record);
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
    // The table's tail after the plug-in's own groups: bypass, oversampling, modulators,
    // multiparameters, controllers and the arpeggiator.
    void DefineParameterTableTail();
    void SelectHostParameters() override;
    bool ReleaseParameters() override;
    // Whether ReleaseParameters would leave every block of parameters the table lists as it is
    // (the multiparameters' and modulators' exposed link settings, the modulators' assignable
    // shapes), so that a table built from the same definitions would come out the same; when it
    // would, answer receives what ReleaseParameters would answer. False when unsure.
    virtual bool ReleaseKeepsEveryBlock(bool& answer) const;
    // Brings the exposed link settings of every multiparameter, then of every modulator's link
    // list, in line with their switches; answers whether any block was created or deleted.
    virtual bool UpdateExposedParameters();
    void ResolveParameterReferences() override;
    void ListOwnMacroValues(YArray<const YParameter*>& values) const override;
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
    // Reads what a first block of up to samples samples after a set-up reads of the processing
    // (the stretches of the lines at their positions, filter states) and changes nothing: a
    // set-up writes more than the cache holds, so the topmost plug-in calls it at the end of its
    // set-up, on the set-up's thread, for the first block to find that cached. A host passes it
    // to its processors; the base reads the pointer arrays of the block path, which every block
    // reads.
    virtual void TouchProcessingState(int32_t samples) const noexcept;
    // Prefetches the plug-in object's own fields for the first block after a set-up, before the
    // block code and TouchProcessingState: the block reads a few lines of the object (its built-in
    // parameters among them: other threads may write some of them meanwhile, so they are not
    // read), so the rest of the object are the lines a cache too small for all goes without
    // first. A host passes it to its processors.
    virtual void PrefetchPluginObject() const noexcept;
    virtual void CancelLatencyCheck() { latencyRecheckCountdown.store(-1, std::memory_order_relaxed); }
    // Asked before a latency update that re-applies the latency; false skips the update (a later
    // one tries again). A modular host compiles its routing here.
    virtual bool MayReportLatency() { return true; }
    // The lock a load of the plug-in or one of its children takes after the block locks, so that
    // it never meets a worker of the plug-in that sets children up off the block locks (the
    // modular host's aside lock); none in the base.
    virtual YLockable* GetChildWorkLock() noexcept { return nullptr; }
    virtual int32_t GetSleepTail() const { return 0; }
    // Whether the plug-in consents to sleep on silence. A sleeping plug-in keeps the answer while
    // it does not process and no sleep input change is noted (YSleepInputs.h): an override that
    // reads more than on/off switches, the effects it holds and what a set-up makes notes the
    // changes of the rest itself.
    virtual bool MaySleep() const { return true; }
    // Whether nothing of the plug-in's own moves the parameter while it sleeps (the chain's
    // meters, fed only while it processes): a sleeping plug-in's meters that follow such targets
    // rest. Only the plug-in's set-up, its slots and host changes (all noted as sleep input
    // changes) make or move these.
    virtual bool HoldsWhileAsleep(const YParameter& parameter) const
    {
        (void)parameter;
        return false;
    }
    // A chain's meter (one HoldsWhileAsleep names) was fed in this block: the meters that rest on
    // it step again from the next block on. Audio thread.
    void NoteMetersFed() noexcept { metersAtRest = false; }
    // Runs the deferred set-up when one is pending, at most once a block: the modular host runs
    // its processors' set-ups ahead of their blocks and each processor's block entry asks again.
    // A block is an audio operation of the top plug-in (the host's sub-block) or of this one (its
    // own sub-blocks); a request raised in a block after its run (also by the run itself, for work
    // it left) stays pending for the next block.
    virtual void RunDeferredSetup();
    // Appends the plug-in itself (the modular host adds its processors).
    virtual void CollectPlugins(YArray<YAudioPlugin*>& plugins) { plugins.Add(this); }
    // Sets "Bypass"; answers whether it changed.
    virtual bool SetBypass(bool on);
    bool IsBypassed() const noexcept { return bypass.IsOn(); }

    // --- Editor (YAudioPluginEditor.cpp) ------------------------------------------------------------
    // Whether an editor may be shown; the base answers false, so a plain plug-in has none.
    // Products prepare the editor's resources here and answer true.
    virtual bool MayOpenEditor() { return false; }
    // Creates the editor window with the name through the installed factory; null without one.
    virtual YPluginEditorWindow* CreateEditorWindow(const YString& name);
    // Creates, places and sizes the editor window when there is none yet; answers whether an
    // editor exists afterwards. Closing only hides the window, so a second call reuses it.
    // Guarded: a failure answers false, and an editor the plug-in offers but could not make says
    // why on the standard error, where a user of a host looks ("<name>: the editor could not be
    // opened: <the warnings shown and the error>"), once for each new reason. GUI thread.
    bool CreateEditor();
    // Prepares a new window for the host, under the editor lock.
    void PlaceEditor();
    // Records the editor-visible flag; hiding a window that has a native window also tells the
    // plug-in (OnEditorHidden) and detaches the window from the host.
    void SetEditorVisible(bool visible);
    // Drops everything the editor owns in the plug-in, under the editor lock. Guarded.
    virtual void DestroyEditorContents();
    // Forgets the undo and redo buttons, then, under the editor lock, destroys the editor's
    // contents and the window. Guarded.
    void DestroyPluginWindow();
    virtual void RecomputeEditorLayout();
    virtual void OnEditorHidden() {}
    // Runs the update pass while an editor window exists and is shown.
    virtual void ProcessUpdateIfShown();
    // The rule the editor window applies when it is created: in a host whose product name is
    // "Reason", or a beginning of it (an empty name included), plug-in windows take no keyboard
    // input, so the process-wide "EnablePluginKeyboardInput" is switched off. Only a plug-in with
    // a host interface tests; the name is the top plug-in's host's. Answers whether it switched.
    bool ApplyHostKeyboardRule();
    YPluginEditorWindow* GetEditorWindow() const noexcept { return editorWindow.get(); }
    // Replaces (and deletes) the editor window, under the editor lock.
    void SetEditorWindow(YPluginEditorWindow* window);
    // The editor object a derived product may keep beside the window (not owned).
    YPluginEditorWindow* GetSecondEditor() const noexcept { return secondEditor; }
    void SetSecondEditor(YPluginEditorWindow* editor) noexcept
    {
        secondEditor = editor;
        NoteEditorPresence();
    }
    // The window dialogs are owned by: the editor window, else the second editor; null for none.
    YPluginEditorWindow* GetDialogOwner() const noexcept
    {
        return editorWindow != nullptr ? editorWindow.get() : secondEditor;
    }
    // True while an editor window exists and the host shows it: what feeds only a view (meters,
    // analyzers, the update pass) asks this. Read on the audio thread.
    bool IsEditorShown() const noexcept
    {
        return editorPresent.load(std::memory_order_relaxed) &&
               GetEditorSharedRecord().editorVisible.load(std::memory_order_relaxed);
    }

    // --- Parameter menu and the replacement log (YAudioPluginEditor.cpp) ------------------------
    // The help style prefix: named tag sets that every help text may use.
    static const char* const kHelpStylePrefix;
    // Appends the entries of a parameter's context menu: "Default value", and "Help" when the
    // parameter at the index has a description.
    void BuildParameterMenu(int32_t index, YParameterMenuEntries& entries) const;
    // Shows the parameter menu at the control through the editor window and runs the chosen
    // command; answers 1, or 0 (not handled) without an editor window.
    int32_t ShowParameterMenu(int32_t index, void* control) override;
    // Runs one command of the parameter menu: reset to the default value through the parameter's
    // normal change path, or the help text in an information box. Other commands and an index
    // outside the table do nothing; extra is the host menu's value, which no command uses.
    void ExecuteParameterMenu(int32_t index, int32_t command, intptr_t extra = 0);
    // The name of a MIDI note on a channel for the host (channel and note -1: whether the plug-in
    // names notes at all); false when it names none, as the base does.
    virtual bool GetNoteName(int32_t channel, int32_t note, YString& name) const
    {
        (void)channel, (void)note, (void)name;
        return false;
    }
    // Puts the line (when not empty) in front of the replacement log, then shows the log when
    // asked, an editor window exists, the editor is shown and editor flags 5: 0x02 allows it, and
    // empties it in every case.
    void LogParameterReplacement(bool show, const YString& line = YString());

    // --- Configuration files (YAudioPluginConfiguration.cpp) --------------------------------------
    // Reading swallows every YException (no file, unreadable or corrupt content): the document's
    // root is then named "Configuration", a line goes to the log and the caller sees the defaults.
    // Fills the document from the vendor's "YPluginConfiguration.xml"; needs no plug-in.
    static void ReadPluginConfiguration(YXMLNode& document);
    // Fills the document from "GlobalConfiguration.xml": the plug-in type's folder when perType
    // is set, else the module's data folder (the type's folder for a plug-in without module).
    static void ReadGlobalConfiguration(const YAudioPlugin& plugin, YXMLNode& document, bool perType);
    // Writes the document to the module's "GlobalConfiguration.xml": root named "Configuration",
    // every "BandPluginDefaultSettings" child removed, zlib YBX (XML text while "DisableYBX" is
    // on). An existing file that cannot be read is first kept under a name of its own
    // ("GlobalConfiguration.xml.unreadable", numbered when taken). Failures raise to the caller.
    static void WriteGlobalConfiguration(const YAudioPlugin& plugin, YXMLNode& document);
    // Reads the process-wide switches of "YPluginConfiguration.xml" (YPluginConfiguration).
    static void ReadGUIDefaults();

    // --- Features -----------------------------------------------------------------------------------
    int32_t GetMultiParameterCount() const noexcept { return multiParameters.Count(); }
    YMultiParameter* GetMultiParameter(int32_t index) const noexcept { return multiParameters[index]; }
    // Sets whether the multiparameters need per-block processing: some multiparameter with a link
    // glides (Normal or Banks with a Speed), switches with a Switch time, triggers or meters.
    void UpdateMultiParameterProcessing();
    bool DoMultiParametersNeedBlocks() const noexcept { return multiParametersEnabled.load(std::memory_order_acquire); }
    // A multiparameter whose propagation found a lock busy asks for a block step; the next block
    // runs its PrepareBlock and ProcessBlock. Any thread.
    void RequestMultiParameterRetry() noexcept { multiParameterRetry.store(true, std::memory_order_release); }
    // Something a multiparameter's block steps read changed: the next block's activity check
    // walks the multiparameters again. Any thread; allocates nothing.
    void NoteMultiParameterChange() noexcept { multiParameterChanges.fetch_add(1, std::memory_order_acq_rel); }
    // Whether a multiparameter's value applied now leaves its propagation to wait: the plug-in
    // sits behind a switch of its holder that is off, so that no block of it hears the targets,
    // and the value came inside a block of the topmost plug-in (a macro of the host moved it).
    // The propagation then waits as a retry: the holder's next blocks catch it up, one plug-in a
    // block (CatchUpWaitingPropagations), and the plug-in's own first block after the switch
    // runs it before its audio. A value applied outside the blocks propagates at once.
    bool DefersPropagationWhileOff() const noexcept
    {
        // The catch-up's mark is read on the thread of the topmost plug-in's block only, which
        // writes it.
        return setupSwitch != nullptr && GetParent() != nullptr && !setupSwitch->IsOn() &&
               GetParent()->GetTopPlugin().IsCallerInBlockLoop() && !catchingUpPropagations;
    }
    // A propagation left waiting: marks it here and at the holder. Audio thread.
    void NotePropagationWaiting() noexcept
    {
        propagationsWaiting.store(true, std::memory_order_relaxed);
        if (YAudioPlugin* holder = GetParent())
            holder->childPropagationsWaiting.store(true, std::memory_order_relaxed);
    }
    // Runs the multiparameter propagations left waiting, with their dependents, in index order;
    // answers whether any waited. One whose lock is busy waits on. Audio thread, inside a block
    // of the topmost plug-in.
    bool CatchUpWaitingPropagations();
    // Whether a plug-in this one holds has propagations waiting (see DefersPropagationWhileOff);
    // the holder's block clears it once none has.
    std::atomic<bool> childPropagationsWaiting{false};
    // Stepped multiparameters whose editor allows it move continuously (off unless set).
    bool continuousSteppedMultiParameters = false;
    // The editor shows and enables the controls of multiparameters marked GUIAdvanced.
    bool showAdvancedMultiParameters = false;
    // Multiparameters are laid out compactly: the default of their "GUISameRow" and of the oldest
    // stored editor size (set by the product).
    bool compactMultiParameters = false;
    // Multiparameters below this index get the Value tag of a top-level or child plug-in; and
    // whether their settings other than "Enabled" and "Visible" enter the parameter table (on
    // unless a module turns it off).
    int32_t multiParameterIndexLimit = 2147483647;
    bool registersMultiParameterSettings = true;
    // The shared phase of a group of modulators ("PhaseSyncGroup" 1 to 4 is group 0 to 3). The
    // first modulator of a block whose increment differs from the group's publishes its phase and
    // increment (the next block starts at the fractional part of phase + n x increment) and keeps
    // its own; later ones of the same block take the group's phase and increment and hear whether
    // that replaced a different increment. A group outside 0..3 changes nothing. Audio thread.
    bool SyncModulatorPhase(int32_t group, double& phase, double& increment, int32_t n) noexcept;
    static constexpr int32_t kModulatorPhaseGroups = 4;
    int32_t GetModulatorCount() const noexcept { return modulators.Count(); }
    YLFOInterface* GetModulator(int32_t index) const noexcept { return modulators[index]; }
    // The parameter lock, when the product asked for one (created by CreateFeatures).
    YParamLock* GetParamLock() const noexcept { return parameterListLock.get(); }
    bool AreModulatorsCreated() const noexcept { return modulatorsCreated; }
    bool HaveModulatorsSidechain() const noexcept { return modulatorsHaveSidechain; }
    int32_t GetMIDIControllerCount() const noexcept { return midiControllers.Count(); }
    YMIDIController* GetMIDIController(int32_t index) const noexcept { return midiControllers[index]; }
    int32_t GetNoteControllerCount() const noexcept { return noteControllers.Count(); }
    YMIDINoteController* GetNoteController(int32_t index) const noexcept { return noteControllers[index]; }
    // The arpeggiator (editor flags 2: 0x20), or null.
    YArp* GetArpeggiator() const noexcept { return arpeggiator.get(); }
    // Resets the arpeggiator when there is one.
    void ResetArpeggiator() override;
    int32_t GetEnabledChannelCount() const noexcept { return enabledChannelCount; }
    const YArray<uint8_t>& GetChannelEnableMask() const noexcept { return channelEnableMask; }
    const YArray<double>& GetChannelGains() const noexcept { return channelGains; }

    int32_t GetMaxBlockSize() const noexcept { return maxBlockSize; }
    void SetHostMaxBlockSize(int32_t samples) noexcept { hostMaxBlockSize = samples; }
    void SetChannelCount(int32_t count) noexcept { channelCount = count; }
    int32_t GetChannelCount() const noexcept { return channelCount; }
    int32_t GetChannelMode() const noexcept { return channelMode; }
    int32_t GetLatencyRecheckCountdown() const noexcept { return latencyRecheckCountdown.load(std::memory_order_relaxed); }
    YPluginModulationContext* GetModulationContext() const noexcept { return modulationContext; }
    void SetModulationContext(YPluginModulationContext* context) noexcept { modulationContext = context; }
    // The processing context of the plug-in's modulated parameters outside voices.
    YModulationContext& GetBlockModulationContext() noexcept { return blockModulationContext; }
    bool IsRenderingOffline() const noexcept override { return offline.load(std::memory_order_relaxed); }
    void SetRenderingOffline(bool on) noexcept { offline.store(on, std::memory_order_relaxed); }

    // === Block processing, set-up and latency (YAudioPluginBlock.cpp, YAudioPluginSetup.cpp) ====
    // Every output sample leaves the block entry inside plus or minus this bound.
    static constexpr float kOutputBound = 100000.0f;
    // A sample of this magnitude or more is sound, below it silence.
    static constexpr float kSilenceThreshold = 1e-8f;
    // The silence countdown's value once sleep was reached.
    static constexpr int32_t kSleepMarker = -100000000;
    // Editor flags 5.
    enum : uint8_t
    {
        kShowsReplacementLog = 0x02,
        kMaySleep = 0x04,
        kSleepArmed = 0x08,
        kSleepWithParent = 0x10,
        kOutputClipValid = 0x20,
        kRateOversamplingDefault = 0x40,
        kRateOversamplingDefaultDone = 0x80,
    };
    // Channel modes ("ChannelMode").
    enum : int32_t
    {
        kLeftRight = 0,
        kLeft,
        kRight,
        kMono,
        kStereo,
        kMonoStereo,
        kLeftRightNegated,
        kLeftZeroRight,
        kRightZeroLeft,
        kMonoZeroStereo,
        kStereoZeroMono,
        kSurround,
        kAmbisonics,
        kChannelModeCount,
    };

    // The block entry (audio thread): sleep on silence, the processing lock tried without waiting,
    // the parameter lock, the work under the locks, the outputs bounded, the silence check and the
    // latency re-check. Pointer arrays are indexed bus x stride + channel and may be rewritten.
    // Inputs may be null. Exceptions other than YException reach the caller. Answers whether every
    // output channel the bound covers (AreOutputsBoundedBy) left inside it.
    bool ProcessBlock(float** inputs, float** outputs, int32_t n, const YTransportInfo& transport);
    // Whether every output channel this plug-in bounds is one that the writer's block bounded
    // (the same buffer in the writer's outputs, among the channels the writer bounds). Audio
    // thread.
    bool AreOutputsBoundedBy(const YAudioPlugin& writer, float* const* writerOutputs,
                             float* const* outputs) const noexcept;
    // The block of a bypassed child inside its parent's block (the locks they share held above)
    // while ProcessBlock would do nothing but follow the transport and pass the input through,
    // bounded: no bypass edge or fade step, no wake, sleep or latency step due. Does that part
    // alone and answers true; answers false, having done nothing, when the full block is needed.
    // Audio thread.
    bool PassBypassedBlock(float** inputs, float** outputs, int32_t n, const YTransportInfo& transport);
    // The entry through which a processor host runs this plug-in as one processor: silence when
    // the processing lock is busy (answers 0), else ProcessAsProcessor under both locks. Audio
    // thread.
    int32_t ProcessLocked(float** inputs, float** outputs, int32_t n, bool countAsWaitingReader);
    virtual int32_t ProcessAsProcessor(float** inputs, float** outputs, int32_t n)
    {
        (void)inputs;
        (void)outputs;
        (void)n;
        return 3;
    }
    // Copies or crossfades the dry signal into the outputs. Without the dry delay (the block
    // loop's path while the processing lock is busy) the inputs are only copied: the outputs hold
    // nothing processed then and the crossfade is left as it is. With boundOutputs the outputs
    // leave inside the bound BoundOutputs sets (a plain copy is bounded on the way, in one pass).
    void ProcessPassThrough(float** inputs, float** outputs, int32_t n, bool useDryDelay,
                            bool boundOutputs = false);
    // Takes the host transport for a block (unknown values filled in from the plug-in's copy).
    void UpdateTransport(const YTransportInfo& transport);
    // After processing: counts silence down and puts the plug-in to sleep; answers whether it
    // fell asleep.
    bool CheckSilence(float* const* inputs, float* const* outputs, int32_t n);
    // Wakes the plug-in and every parent up the chain (any thread).
    void WakeUpChain();
    // Re-arms sleep from the plug-in's capability; wakes a plug-in that may not sleep.
    virtual void WakeUp();
    bool IsSleeping() const noexcept { return sleeping.load(std::memory_order_relaxed); }
    // The update pass of the GUI thread: modulators, displays and pending editor requests.
    void ProcessUpdate() override;
    // The audio operation of a subclass over one sub-block; the base does nothing.
    virtual void ProcessBasicPlugin(float** inputs, float** outputs, int32_t n)
    {
        (void)inputs;
        (void)outputs;
        (void)n;
    }
    virtual void OnBlockStart(float** inputs, float** outputs, int32_t n)
    {
        (void)inputs;
        (void)outputs;
        (void)n;
    }
    // Computes the modulation flags, the sub-block limit and the modulation step of the block.
    virtual void UpdateModulationState();
    // Whether one of the modulators runs; kept out of line, as most plug-ins have none.
    [[gnu::noinline]] bool IsAnyModulatorRunning() const;
    // Its part for the multiparameters: whether their block steps and meters are due, with the
    // meter list; answers whether a block step is. A walk that found nothing to step holds, with
    // its meter list, until a multiparameter notes a change (PrepareBlock answers from that state
    // alone), a retry or another enabled state: every block asks, so that test is inline.
    bool UpdateMultiParameterActivity()
    {
        // Read first: the exchange is a locked instruction, needed only when a retry was asked.
        const bool retry = multiParameterRetry.load(std::memory_order_acquire) &&
                           multiParameterRetry.exchange(false, std::memory_order_acq_rel);
        const bool enabled = multiParametersEnabled.load(std::memory_order_acquire);
        const uint32_t changes = multiParameterChanges.load(std::memory_order_acquire);
        if (multiParameterWalkValid && !multiParameterStepsDue && !retry && !walkedMultiParameterRetry &&
            changes == walkedMultiParameterChanges && enabled == walkedMultiParametersEnabled)
            return false;
        return WalkMultiParameterActivity(retry, enabled, changes);
    }
    // The walk over the multiparameters behind it.
    bool WalkMultiParameterActivity(bool retry, bool enabled, uint32_t changes);
    // The block's modulation step and sub-block limit, from whether something moves in it.
    void FinishModulationState(bool busy);
    virtual void ProcessBypassed(float* buffer, int32_t n, bool flag)
    {
        (void)buffer;
        (void)n;
        (void)flag;
    }
    // The level the outputs are clipped to after down-sampling; -1 for none.
    virtual double GetOutputClipLevel() const;

    // Set-up for the host's rate, block size and channels under both locks (nothing at a host
    // rate below 1). GUI or set-up thread.
    virtual void Setup();
    void Setup_Locked() override;
    // Whether a set-up now would repeat the last one of this plug-in without a parent: that one
    // completed, no block was processed since, the inputs it read (rate, channels, largest block,
    // offline mode, channel mode, oversampling options, buses) are the same, and nothing else it
    // reads has moved: no host change was applied, no switch, slot, load or other set-up (the
    // process's count of sleep inputs) and no table record heard of a change, gesture or edit (the
    // process's count of table notices). Such a set-up would only reset again what no block has
    // touched since, and is left out by the hosts' set-up calls. GUI or set-up thread.
    bool RepeatsLastSetup() const noexcept;
    // A plug-in that sits behind an on/off switch of its holder (a processor of the modular host)
    // holds no set-up storage while the switch is off and it was never set up: Setup then only
    // notes that it missed one, and the holder runs it once the switch is on. Once a set-up ran
    // to its end, the plug-in's set-ups run with the switch off too. The switch outlives the
    // plug-in.
    // A new binding counts as a switch change: what the next set-up does differs.
    void HoldSetupWhileOff(const YToggleParameter* onSwitch) noexcept
    {
        setupSwitch = onSwitch;
        NoteSleepInputChanged();
    }
    // What a set-up held back by the switch frees (under both locks): storage that only a running
    // plug-in needs and that its set-up makes again: the note tables of its MIDI part and their
    // children, and the spare automation records.
    void ReleaseHeldStorage();
    // Whether the last set-up asked for was held back by the switch. Written under both locks.
    bool HasMissedSetup() const noexcept { return setupMissed.load(std::memory_order_relaxed); }
    // A set-up now, while the switch is still off, for a switch about to come on: the holder
    // prepares the plug-in off the audio thread so that its first block after the switch runs it
    // set up. GUI or set-up thread.
    void SetupAheadOfSwitch()
    {
        const YToggleParameter* onSwitch = setupSwitch;
        setupSwitch = nullptr;
        const YScopeExit restore([this, onSwitch]() noexcept { setupSwitch = onSwitch; });
        Setup();
    }
    // Gives the plug-in's modulation context room for the host's sources, the largest block and
    // a drift curve per modulated parameter, and the host the processing rate.
    void ReserveModulation();
    // A change made by the user (oversampling and similar): set-up and a latency report.
    virtual void ApplySetupChange();
    // The editor's reset: under both locks RefreshLatency (the set-up again, the latency stored
    // and reported), the latency checks of the plug-in and its processors cancelled and the
    // deferred set-up step requested (the block runs it). GUI thread.
    void Restart();
    // Gives a sub-plug-in the parent's view of the audio; runs its set-up when asked.
    void SetupChildPlugin(YAudioPlugin& child, bool runSetup);
    // Whether the sub-plug-in's last set-up ran to its end and for the view SetupChildPlugin would
    // give it now (rate, channels, largest block, offline mode, bus stride, channel limit).
    bool HoldsChildSetup(const YAudioPlugin& child) const noexcept;
    virtual void UpdateOversamplingFactor();
    // Selects the real-time oversampling option for a factor.
    void SetOversamplingFactor(int32_t factor);
    void EnsureOversampler(bool configure);
    // Processing latency / factor plus the oversampler's latency, in host samples.
    int32_t ComputeLatency();
    // What the host is told: 0 with "EnableLatencyReporting" off, else ComputeLatency.
    int32_t GetReportedLatency();
    int32_t GetHostTailSamples();
    // Recomputes the latency and reports it when forced or changed; re-apply also rebuilds the
    // latency compensation under the locks. Answers false only when re-apply is refused.
    bool UpdateLatency(bool reapply, bool forceReport);
    void RefreshLatency() override;
    // Builds the delay lines that align the dry, extra-channel, channel-mode and audition paths
    // with the processing latency, and sets up gain compensation.
    void ApplyLatency();
    void SetupDisplays(bool force);
    void FeedDisplays();
    void UpdateDisplays();
    // The finish step's feed of an editor analyzer: the block's display-feed copy as input,
    // side-chain and output, routed by the analyzer's settings. Audio thread; nothing waits.
    static void FeedEditorAnalyzer(YSpectrumAnalyzer& analyzer, const float* const* input,
                                   const float* const* sidechain, const float* const* output, int32_t length,
                                   int32_t channels) noexcept;
    // The finish step's feed of a tuner display: the block's first channel into its detector and
    // polyphonic tuner as their settings switch them on. Audio thread; nothing waits.
    static void FeedPitchAnalyzers(YTunerAnalysis& tuner, const float* samples, int32_t count) noexcept;
    // Serves a latency re-check that a block asked for (GUI thread, the interface's timer):
    // answers whether the host must be told the latency again.
    bool ServeLatencyCheck();
    // Asks for a latency re-check (any thread, the audio thread too: never waits or allocates).
    void RequestLatencyCheck() noexcept;
    // Counts every latency re-check asked for by any plug-in of the process: an interface whose
    // timer finds the count where it last served it has no plug-in to ask. Any thread.
    static uint32_t GetLatencyCheckRequests() noexcept;

    int32_t GetHostMaxBlockSize() const noexcept { return hostMaxBlockSize; }
    // The channel mode the processing uses (set-up's copy of the option).
    int32_t GetActiveChannelMode() const noexcept { return activeChannelMode; }
    // The host's texts: the format name, then the host's product name and three further texts;
    // five empty texts without an interface.
    const YString* GetHostTexts() const noexcept;
    void SetHostTexts(const YString* texts) noexcept { hostTexts = texts; }
    void SetHostSampleRate(double rate) noexcept
    {
        hostSampleRate = rate;
        awakeSilenceSamples = int32_t(std::lround(2.0 * rate));
    }
    double GetHostSampleRate() const noexcept { return hostSampleRate; }
    double GetProcessingSampleRate() const noexcept { return processingSampleRate; }
    void SetHostChannelCount(int32_t count) noexcept
    {
        hostChannelCount.store(count, std::memory_order_relaxed);
    }
    int32_t GetHostChannelCount() const noexcept { return hostChannelCount.load(std::memory_order_relaxed); }
    int32_t GetProcessingChannelCount() const noexcept { return processingChannelCount.load(std::memory_order_relaxed); }
    int32_t GetModeChannelCount() const noexcept { return modeChannelCount; }
    int32_t GetBusStride() const noexcept { return busStride.load(std::memory_order_relaxed); }
    int32_t GetOversamplingFactor() const noexcept { return options.oversamplingFactor; }
    int32_t GetStoredLatency() const noexcept { return reportedLatency; }
    int32_t GetSubBlockLimit() const noexcept { return subBlockLimit; }
    int32_t GetModulationStep() const noexcept { return modulationStep; }
    const YTransportInfo& GetTransport() const noexcept { return midiProcessor.transport; }
    YOversampler* GetOversampler() const noexcept { return oversampler.get(); }
    int32_t GetDryDelayLineCount() const noexcept { return int32_t(dryDelayLines.size()); }
    int32_t GetExtraDelayLineCount() const noexcept { return int32_t(extraChannelDelayLines.size()); }
    int32_t GetChannelModeDelayLineCount() const noexcept { return int32_t(channelModeDelayLines.size()); }
    int32_t GetAuditionDelayLineCount() const noexcept { return int32_t(auditionDelayLines.size()); }

    // Surround settings ("AmbisonicsOrder", "AmbisonicsCustomChannels").
    int32_t ambisonicsOrder = 0;
    int32_t ambisonicsCustomChannels = 10;
    // === end of block processing, set-up and latency ============================================

    // === Modulated gain, level, width, panorama and mix (YAudioPlugin.cpp) ======================
    // Apply a parameter straight to channel buffers (channel c of an array at index c): sample by
    // sample when the parameter has a modulator of its own (RenderModulatedBlock), else with its
    // value for the block (GetModulatedValue), skipping neutral values. Source and destination
    // may be the same arrays and buffers. The channels are the plug-in's channel count; the
    // context goes on to the parameters' modulators. Audio thread: scratch blocks of n floats
    // live on the stack up to kModulationStackSamples and come from the scratch pool above.
    static constexpr int32_t kModulationStackSamples = 1024;

    // out = in x 10^(dB / 20) x extraGain on min(channelLimit, channel count) channels.
    void ApplyModulatedGain(YModulationContext& context, YPropertyParameter& gain, const float* const* in,
                            float* const* out, uint32_t n, float extraGain = 1.0f,
                            int32_t channelLimit = 2147483647);
    // out = in x level squared, or out += that with add.
    void ApplyModulatedLevel(YModulationContext& context, YPropertyParameter& level, const float* const* in,
                             float* const* out, uint32_t n, bool add);
    // Stereo width w on channels 0 and 1 in place, with its level compensation; per sample it
    // changes in steps of the plug-in's modulation step.
    void ApplyModulatedWidth(YModulationContext& context, YPropertyParameter& width, float* const* channels,
                             uint32_t n);
    // Panorama (-1..1) with a pan law in dB on exactly two channels (else nothing).
    void ApplyModulatedPanorama(YModulationContext& context, YPropertyParameter& pan, YPropertyParameter& law,
                                const float* const* in, float* const* out, uint32_t n, bool add);
    // Level (squared) and panorama on two channels; on any other count the level alone.
    void ApplyModulatedLevelAndPan(YModulationContext& context, YPropertyParameter& level, YPropertyParameter& pan,
                                   const float* const* in, float* const* out, uint32_t n, bool add);
    // wet = wet x wet gain + dry x dry gain for a mix from 0 (dry) to 1 (wet), linear or equal
    // power.
    void ApplyModulatedMix(YModulationContext& context, YPropertyParameter& mix, const float* const* dry,
                           float* const* wet, uint32_t n, bool equalPower);
    // === end of modulated gain, level, width, panorama and mix ==================================

    // === Bypass, channel modes and output safety (YAudioPluginOutput.cpp) =========================
    // Limiter threshold: -0.05 dBFS rounded to single precision.
    static constexpr double kLimiterThreshold = 0.9942600727081299;
    // A crossfade position from this one on counts as complete.
    static constexpr double kCrossfadeComplete = 0.9999999999;
    // The bypass crossfade lasts 1/20 s.
    static constexpr double kCrossfadesPerSecond = 20.0;

    // Bounds a channel to +-level, a NaN becoming 0.
    static void BoundChannel(float* buffer, int32_t n, float level) noexcept;
    // Receives the per-channel gain-reduction data of a plug-in with plug-in flags 0x20 after
    // each pass-through with the dry delay; the base does nothing.
    virtual void ForwardDisplayData(YAudioPlugin& source, const float* const* gains, int32_t n, int32_t channels)
    {
        (void)source;
        (void)gains;
        (void)n;
        (void)channels;
    }
    bool GetBypassState() const noexcept { return bypassState; }
    // Whether its blocks only pass the input through, bypassed (IsBypassPassingThrough): its
    // processing state is not heard meanwhile.
    bool IsPassingBypassed() const noexcept { return IsBypassPassingThrough(); }
    float GetCrossfadePosition() const noexcept { return crossfadePosition; }
    // === end of bypass, channel modes and output safety ==========================================

    // === State storing (YAudioPluginState.cpp) ====================================================
    // One set of routines stores the plug-in into a settings element and loads it back, for the
    // host's state chunk, presets and undo snapshots. They run on the thread that asks for the
    // state, never on the audio thread. Storing holds the table lock only; a load through
    // StoreLock holds the table, processing and parameter locks.
    // The value "Version" holds.
    static constexpr int32_t kSettingsVersion = 196864;
    // Feature flags 1: the editor is not told it is hidden before a load.
    static constexpr uint8_t kKeepsEditorOnLoad = 0x02;
    // Feature flags 4: the plug-in stores the compact form.
    static constexpr uint8_t kCompactStoreForm = 0x40;

    // The compact form when feature flags 4 asks for it, else Store.
    void StoreAll(YStoreContext& context) override;
    // The plug-in's element: parameters, "Version", the global settings (not in presets), the
    // multiparameter and modulator sections, controllers, arpeggiator and parameter lock, the
    // processing options; a load ends with set-up. A YException outside the sections that
    // swallow their own ends it at once and is kept for StoreLock (GetStoreFailure).
    void Store(YStoreContext& context) override;
    // The global settings and the processing options with the multiparameters' values as one
    // block of doubles ("MP"); a document without the block loads through Store.
    void StoreCompact(YStoreContext& context);
    // Stores or loads this plug-in as a sub-plug-in of the document being stored: whole (global
    // settings and parameter lock included) unless the document carries the nested-preset mark.
    // Answers whether it completed (see StoreLock).
    // A failure's message goes to failure when one is given.
    bool StoreInto(YStoreContext& context, YString* failure = nullptr);
    // Loading: deletes the links of every multiparameter and modulator and resets the controllers
    // (a preset with "DoNotLoadFromPresets" keeps the MIDI controllers). Storing: nothing.
    void ResetAssignments(YStoreContext& context);
    // After a load: set-up, the set-up-done event, a forced latency report, every value sent to
    // the host and the table's cached values taken. Nothing before initialisation.
    void OnSettingsLoaded() override;
    // Applies the stored editor size when a resize is pending and the editor is visible.
    void RefreshEditor() override;
    // Requests the stored editor size times the window's scale, limited to the primary monitor's
    // work area; with notSmaller the window does not shrink below its present size.
    void ApplyEditorSize(bool notSmaller);
    // Shows the resources a load missed, once for the outermost load, and empties the list.
    void ReportMissingResources();
    // A resource a load could not find (a text for the report), on the top plug-in's list.
    void AddMissingResource(const YString& text) { GetTopPlugin().missingResources.Add(text); }
    const YArray<YString>& GetMissingResources() const noexcept { return missingResources; }
    int32_t GetLoadNestingDepth() const noexcept { return loadNestingDepth; }
    // The YException message that ended the last Store of this plug-in early; empty when it
    // completed. StoreLock clears it before it stores.
    bool HasStoreFailure() const noexcept { return storeFailed; }
    const YString& GetStoreFailure() const noexcept { return storeFailure; }
    void ClearStoreFailure() noexcept
    {
        storeFailed = false;
        storeFailure.Clear();
    }

    // Whether the modulators run ("Enabled" of "LFOs").
    bool modulatorsEnabled = true;
    // The editor size the product stores (unscaled pixels) and whether it waits to be applied.
    int32_t storedEditorWidth = 0;
    int32_t storedEditorHeight = 0;
    bool editorResizePending = false;
    // === end of state storing ====================================================================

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
    // The controller switches ("ControllersEnabled", "NoteControllersEnabled"); the audio thread
    // reads what loads and the editor write.
    std::atomic<bool> controllersEnabled{false};
    std::atomic<bool> noteControllersEnabled{false};

    // MIDI controller settings.
    bool doNotLoadControllersFromPresets = false;
    std::atomic<bool> singleControllerChannel{true};

    // === MIDI controllers, note controllers and the MIDI handlers ===============================
    // (midi/YAudioPluginControllers.cpp, midi/YAudioPluginMIDI.cpp)
    // The setting parameters of the first 32 controllers and note controllers enter the table
    // under "MIDI controllers" and "MIDI note controllers", not automatable; later ones keep
    // working without records.
    static constexpr int32_t kRegisteredControllerLimit = 32;
    void AddControllerParameters();
    // Stores or loads the switches and both controller lists; nothing leaves it.
    void StoreControllers(YStoreContext& context);
    // Before a load: every controller back to its defaults (the MIDI controllers are kept when
    // asked, for a preset load with "DoNotLoadFromPresets"), every note controller too.
    void ResetControllers(bool keepMIDIControllers);

    // The MIDI part's operations as the plug-in takes them over (see YAudioPluginBase). Audio
    // thread; they move parameters through the audio-thread edit path and allocate nothing.
    bool ProcessNote(YMIDIEvent& event) override;
    bool ProcessNotePerform(YMIDIEvent& event, bool callNote) override;
    void ProcessSustainPedal(int32_t offset, double position, int32_t channel, bool down, double value) override;
    void ProcessAftertouch(YMIDIEvent& event) override;
    void ProcessPitchBend(int32_t offset, double position, int32_t channel, double value) override;
    bool ProcessMIDIController(int32_t offset, double position, int32_t channel, int32_t number,
                               double value) override;
    // Turns a controller's input (0..1) on a channel into a change of its target; the source
    // number is the controller number a trigger's release is sent as. Audio thread.
    void ApplyMIDIController(YMIDIController& controller, double input, int32_t channel, int32_t sourceNumber);

    // The MIDI handlers' memory: the channel of the last note-on (-1 before the first), the note
    // of the last note-on the note controllers mapped, and the note-ons minus note-offs counted
    // while the note controllers are enabled. Audio thread.
    int32_t lastNoteOnChannel = -1;
    int8_t lastNote = 0;
    int32_t heldNotes = 0;
    // === end of MIDI controllers ===============================================================

    // The sources of the sixteen main MIDI controllers ("MC1" to "MC16").
    static constexpr int32_t kMainControllerCount = 16;
    int32_t mainControllers[kMainControllerCount] = {1, 2, 11, 135, 135, 135, 135, 135,
                                                     135, 135, 135, 135, 135, 135, 135, 135};

    // === Global settings and processing options (YAudioPluginGlobal.cpp) ==========================
    // Attributes of the plug-in's own element, written only when they differ from their defaults
    // and given their defaults when absent. Run inside a store or load of the plug-in's state.
    // The global settings: channel mode with the surround settings, bypass, gain compensation,
    // limiter, audition, latency reporting, sleep, oversampling, the offline modulator block size
    // and the main controllers. Not run for preset documents. A load recomputes the oversampling
    // factor.
    virtual void StoreGlobal(YStoreContext& context);
    // Whether a host state whose root element is not named after this plug-in is still one it
    // loads (the state of an older product it converts). None in the base class.
    virtual bool AcceptsForeignSettings(const YXMLNode& root) const
    {
        (void)root;
        return false;
    }
    // The processing options, at the end of every store and load: "MaxLFOBlockSize" (not read
    // from presets), "SampleAccurateEvents", "MIDIThru", "Sinc" and "SynchronizePhase", each where
    // the plug-in's flags offer it.
    void StoreOptions(YStoreContext& context);
    // "SurroundChannelsEnable", "AmbisonicsOrder" (0..7), "AmbisonicsCustomChannels" (1..64) and
    // the channel volumes in the child "SurroundVolume" ("Channel" + index; a non-finite volume
    // loads 1).
    void StoreSurroundSettings(YStoreContext& context);
    // "MC1" to "MC16".
    void StoreMainControllers(YStoreContext& context);
    // The oversampling option (index of the oversampling lists) of a factor: the smallest factor
    // of the list at least as large, 0 below 2 and above 1024; and the factor of an option.
    static int32_t OversamplingOptionForFactor(int32_t factor) noexcept;
    static int32_t OversamplingFactorOfOption(int32_t option) noexcept;
    // === end of global settings and processing options ============================================

    // === Voice interface and effect-chain relays (used by the processor hosts) ===================
    // The voice interface: a caller asks the plug-in for the size of its voice record, has it
    // built in memory of its own (CreateVoiceRecord with the memory), starts voices with it and
    // drives them with the four voice operations. A plain plug-in keeps no voice data: its record
    // size is 0, every voice starts and the operations do nothing.
    virtual int32_t CreateVoiceRecord(void* memory)
    {
        (void)memory;
        return 0;
    }
    virtual bool StartVoice(const YMIDIEvent& note, YVoiceRecord& voice)
    {
        (void)note;
        (void)voice;
        return true;
    }
    virtual void VoiceOperation1(intptr_t argument, YVoiceRecord& voice) { (void)argument, (void)voice; }
    virtual void VoiceOperation2(intptr_t argument, YVoiceRecord& voice) { (void)argument, (void)voice; }
    virtual void VoiceOperation3(intptr_t argument, YVoiceRecord& voice) { (void)argument, (void)voice; }
    virtual void VoiceOperation4(intptr_t argument, YVoiceRecord& voice) { (void)argument, (void)voice; }
    virtual void ForwardValue(int32_t value) { (void)value; }
    // Values an effect-chain host hands to all its effects; nothing here (SumValues answers 0).
    virtual void BroadcastValue(int32_t value) { (void)value; }
    virtual int32_t SumValues(int32_t first, int32_t second)
    {
        (void)first;
        (void)second;
        return 0;
    }
    virtual void Notify() {}
    // Receives the per-channel levels of a plug-in with plug-in flags 0x40 (the source calls it
    // after its processing); the base does nothing, an effect-chain host feeds a meter.
    virtual void ForwardLevelData(YAudioPlugin& source, const float* const* levels, int32_t n, int32_t channels)
    {
        (void)source;
        (void)levels;
        (void)n;
        (void)channels;
    }
    // The plug-in's position in its host's slot list, set by the host's set-up.
    int64_t effectIndex = 0;
    // === end of voice interface and effect-chain relays ===========================================

    // Fired by FireParameterChanged with {index, value}.
    YParameterChangedEvent ParameterChanged;

protected:
    // Reacts to a deferred change of the built-in oversampling parameters.
    void OnOversamplingChanged(bool offlineSetting);

    YObjectArray<YMultiParameter> multiParameters;
    YObjectArray<YLFOInterface> modulators;
    // The modulators' phase groups; the prepare step starts each block's round.
    struct YLFOTempoPhase
    {
        bool changed = false;
        int32_t calls = 0;
        int32_t changeCall = 0;
        double startPhase = 0.0;
        double nextPhase = 0.0;
        double increment = 0.0;
    };
    YLFOTempoPhase modulatorPhaseGroups[kModulatorPhaseGroups];
    std::unique_ptr<YParamLock> parameterListLock;
    YObjectArray<YMIDIController> midiControllers;
    YObjectArray<YMIDINoteController> noteControllers;
    std::unique_ptr<YArp> arpeggiator;

    // Per-channel tables, sized to the maximum channel count by CreateFeatures.
    YArray<uint8_t> channelEnableMask;
    YArray<uint8_t> channelEnableWorking;
    YArray<double> channelGains;
    int32_t enabledChannelCount = 0;

    std::unique_ptr<YPluginEditorWindow> editorWindow;
    // Why the last editor could not be made, as printed: a host asks for the size and then opens,
    // and the same reason is printed once. Emptied when an editor is made. GUI thread.
    YString printedEditorFailure;
    // Prints why the editor could not be made, unless that reason was the last printed.
    void PrintEditorFailure(const YString& reason) noexcept;
    // An editor object a derived product may keep beside the window (not owned).
    YPluginEditorWindow* secondEditor = nullptr;
    void NoteEditorPresence() noexcept
    {
        editorPresent.store(editorWindow != nullptr || secondEditor != nullptr, std::memory_order_relaxed);
    }
    YPluginModulationContext* modulationContext = &YPluginModulationContext::GetDefault();
    YModulationContext blockModulationContext;

    // The children attached to this plug-in, so that they follow a change of the locks.
    YArray<YAudioPlugin*> children;


    // === Block processing, set-up and latency: state =============================================
    // Runs the sub-block loop with the channel-mode steps around it.
    void ProcessSubBlocks(float** inputs, float** outputs, int32_t n);
    // Whether the block has nothing for the sub-block loop to cut or step: one sub-block, no
    // automation queued or host change kept, no MIDI queued, no modulator running and no
    // multiparameter step due, no arpeggiator, and channels processed as they come. Read from
    // flags kept where those states change; after OnBlockStart. Such a block runs only the
    // plug-in's processing (ProcessSubBlocks).
    bool IsStraightBlock(int32_t n) const noexcept
    {
        // With nothing queued and nothing busy the interpolation's first sub-block is the whole
        // block up to the sub-block limit (no grid is kept).
        return channelsAsTheyCome && !modulationActive && !multiParameterStepsDue && n <= subBlockLimit &&
               automation.IsEmpty() && midiQueue.IsEmpty() && arpeggiator == nullptr && !hostValues.HasKept();
    }
    // Dispatches the due MIDI events; answers the length of the next sub-block.
    int32_t DispatchDueMIDIEvents(int32_t length, bool limitByAutomation);
    // One sub-block: prepare, deferred set-up, the audio operation, finish. A straight block
    // (IsStraightBlock) has no modulator running, no multiparameter step due and no arpeggiator.
    void ProcessAudio(float** inputs, float** outputs, int32_t n, bool straight = false);
    void ProcessAudio_Prepare(float** inputs, int32_t n);
    // The multiparameters' steps of a block of n samples: each one's meter update and block step
    // when due, in list order.
    void StepMultiParameters(int32_t n);
    // The same where the meters mostly rest, asleep or while no view shows the chain's meters
    // (which then hold as asleep): once a pass found every meter's reading unmoved on a target
    // that holds while asleep, the blocks leave the meters alone until something could move one (a
    // sleep input change, a multiparameter change, a meter the chain fed, an editor shown, a block
    // step of the multiparameters, an arpeggiator).
    void StepMultiParametersUnlessResting(int32_t n);
    void ProcessAudio_Finish();
    // The block under the locks; answers whether the outputs leave already bounded (a bypass
    // passing the input through bounds it on the way).
    bool ProcessBlockLocked(float** inputs, float** outputs, int32_t n, const YTransportInfo& transport);
    // Clears every non-null output channel (all output buses).
    void ClearOutputs(float** outputs, int32_t n, int32_t channels) const noexcept;
    // Bounds every output channel to plus or minus kOutputBound; NaN and subnormals become 0.
    void BoundOutputs(float** outputs, int32_t n) const noexcept;
    // BoundOutputs for every layout but one stereo bus, channel by channel; kept out of line.
    [[gnu::noinline]] void BoundOutputChannels(float** outputs, int32_t n) const noexcept;
    bool AreInputsSilent(float** inputs, int32_t n) const noexcept;
    // Whether a sleeping plug-in may stay asleep for another silent block: the consent of the last
    // walk (ConsentToSleep) while no sleep input changed since it began and no block was processed
    // after it (processing moves the effects' own state), else a new walk. Audio thread.
    bool MayStayAsleep();
    // MaySleep, with the answer kept for MayStayAsleep. Audio thread.
    bool ConsentToSleep();
    void Wake() noexcept;
    // The wake of the block path: sleeping cleared, silence countdown restarted.
    void MarkAwake() noexcept;
    // Sizes the block path's spare buffers and pointer arrays for the host's maximum block.
    void SizeBlockBuffers();
    void UpdateModulatorsActive();

    // --- What every block reads, side by side from here to the block's pointer arrays below: ---
    // after the host's other work between two blocks a block finds each line of the object cold,
    // so the fewer lines these fill, the fewer misses a block takes.
    double hostSampleRate = 44100.0;
    // Written by a set-up, under the processing lock; the adapters and the interface read it for a
    // block's channel layout before the block takes any lock.
    std::atomic<int32_t> hostChannelCount{2};
    // The set-up writes it; a block that finds the plug-in busy reads it without a lock.
    std::atomic<int32_t> processingChannelCount{2};
    // Atomic: host threads ask for it (whether to keep a host change for the block) while the
    // audio thread follows the host's process level.
    std::atomic<bool> offline{false};
    int32_t hostMaxBlockSize = 1024;
    int32_t maxBlockSize = 1024;
    int32_t blockLimit = 1024;
    int32_t smallBlockLimit = 256;
    double tempoOverride = -1.0;
    int32_t reportedLatency = 0;
    // Host samples until the latency is checked again; negative when idle. The audio thread counts
    // it down, the GUI thread sets it.
    std::atomic<int32_t> latencyRecheckCountdown{-1};
    int32_t channelMode = 0;
    int32_t subBlockStart = 0;
    bool modulatorsCreated = false;
    bool modulatorsHaveSidechain = false;
    // Whether either editor pointer is set: the audio thread asks this, never the pointers, which
    // the GUI thread changes.
    std::atomic<bool> editorPresent{false};
    // Blocks IsStraightBlock passes take the straight path (off: every block runs the whole
    // sub-block loop, which gives the same output); whether the last block took it.
    bool straightBlocksAllowed = true;
    bool lastBlockStraight = false;
    // Set by a ProcessBasicPlugin that left every output channel the bound covers already inside
    // it (a modular host whose last processor bounded the host's channels in place): a straight
    // block with nothing after the processing then skips its own bound. Cleared before it.
    bool outputsLeftBounded = false;
    // The bypass parameter as of the last host block, and the crossfade's progress towards it
    // (1: complete).
    bool bypassState = false;
    float crossfadePosition = 1.0f;
    bool limiterEnabled = false;
    // Per-channel gain-reduction data that products with plug-in flags 0x20 keep for display.
    const float* const* gainReductionData = nullptr;
    // Whether the channel mode processes the channels as they come (left and right, or a
    // surround mode with every channel on): the channel-mode steps then leave the arrays alone
    // and only the surround gains remain. Kept by SizeChannelModeBuffers, which every set-up of
    // the mode and the channel switches ends with.
    bool channelsAsTheyCome = true;
    // Whether a surround channel gain differs from 1; kept by SizeChannelModeBuffers and by a load
    // of the gains.
    bool surroundGainsApply = false;
    // The set-up writes it; the host's side of the block path and a block that finds the plug-in
    // busy read it without a lock.
    std::atomic<int32_t> busStride{2};
    int32_t activeChannelMode = 0;
    int32_t modeChannelCount = 2;
    const YString* hostTexts = nullptr;
    int32_t lastHostBlockLength = 0;
    int32_t blockOffset = 0;
    bool processingStateChanged = false;
    bool setupInProgress = false;
    // What the last completed set-up of a plug-in without a parent was made for (RepeatsLastSetup).
    struct YSetupRecord
    {
        double hostSampleRate = 0.0;
        int32_t hostChannelCount = 0;
        int32_t hostMaxBlockSize = 0;
        int32_t channelMode = 0;
        int32_t ambisonicsOrder = 0;
        int32_t ambisonicsCustomChannels = 0;
        int32_t maxChannelCount = 0;
        int32_t inputBusCount = 0;
        int32_t outputBusCount = 0;
        int32_t oversamplingOption = 0;
        int32_t offlineOversamplingOption = 0;
        uint32_t sleepInputChanges = 0;
        uint32_t tableNotices = 0;
        bool offline = false;
        bool hqOversampling = false;
        bool valid = false;

        bool operator==(const YSetupRecord&) const = default;
    };
    // Set when YAudioPlugin's part of a set-up ran to its end.
    bool setupBodyCompleted = false;
    // The record of the set-up as the plug-in stands now.
    YSetupRecord MakeSetupRecord() const noexcept;
    const YToggleParameter* setupSwitch = nullptr;
    std::atomic<bool> setupMissed{false};
    // Where a load through StoreLock stands: kLoadStoring while it stores, kLoadSetUp once its
    // Store has set the plug-in up for what it loaded, so that the OnSettingsLoaded StoreLock
    // announces the load with right after does not make the same set-up again; kNoLoad outside.
    enum : uint8_t
    {
        kNoLoad = 0,
        kLoadStoring = 1,
        kLoadSetUp = 2,
    };
    uint8_t loadSetupState = kNoLoad;
    // Asleep on silence; read by other threads.
    std::atomic<bool> sleeping{true};
    // A wake asked for from outside the audio path; the next block restarts the silence count.
    std::atomic<bool> wakeRequested{false};
    int32_t silenceCountdown = 0;
    // Where a wake starts the silence count: two seconds at the host's rate, kept with the rate
    // so that a block with sound does not round it again.
    int32_t awakeSilenceSamples = 88200;
    bool tailRequested = false;
    // The consent of the last MaySleep walk while it holds (see MayStayAsleep), and the count of
    // sleep input changes when that walk began.
    bool sleepConsentKept = false;
    uint32_t sleepConsentChanges = 0;
    // Whether the meters rest (see StepMultiParametersUnlessResting), with the counts of sleep input
    // and multiparameter changes when the pass that found them so began.
    bool metersAtRest = false;
    uint32_t meterRestSleepChanges = 0;
    uint32_t meterRestMultiParameterChanges = 0;
    // Set by the block entry when the latency re-check is due; served on the GUI thread.
    std::atomic<bool> latencyCheckRequested{false};
    int32_t subBlockLimit = 1024;
    int32_t modulationStep = 1024;
    // Samples processed by the sub-block loop since set-up (oversampled): the sub-block grid is
    // anchored to it, so that the host's block size does not move it.
    int64_t runningSamplePosition = 0;
    // The block count of RunDeferredSetup, advanced by each audio operation (one a sub-block) and
    // on both sides of a set-up's own run, and the count at the last run.
    uint64_t blockCount = 0;
    uint64_t deferredSetupBlock = ~uint64_t(0);
    bool modulationActive = false;
    bool multiParameterStepsDue = false;
    bool meterUpdatesDue = false;
    // The multiparameters of the meter kind, found by the block's activity check: the meter step
    // updates these only (room for every multiparameter is made where they are created).
    std::vector<YMultiParameter*> meterMultiParameters;
    bool modulatorsActive = false;
    std::atomic<bool> multiParametersEnabled{false};
    std::atomic<bool> multiParameterRetry{false};
    // Propagations left waiting while the holder's switch is off, and the mark that the catch-up
    // runs them (it does not defer them again). Audio thread.
    std::atomic<bool> propagationsWaiting{false};
    bool catchingUpPropagations = false;
    // The activity check's change tracking: the count of multiparameter changes, and what the
    // last walk over the multiparameters saw (valid once a walk ran). A walk that found nothing
    // to step holds until a change, a retry or another enabled state.
    std::atomic<uint32_t> multiParameterChanges{0};
    uint32_t walkedMultiParameterChanges = 0;
    bool multiParameterWalkValid = false;
    bool walkedMultiParametersEnabled = false;
    bool walkedMultiParameterRetry = false;
    double previousMusicalPosition = -1.0;
    // The transport positions at the start of the previous host block: a host that gives none
    // gets them advanced by exactly that block (the sub-blocks move the copy inside the block).
    int64_t blockStartSamplePosition = -1;
    double blockStartMusicalPosition = -1.0;
    int32_t ownLatency = 0;

    std::unique_ptr<YOversampler> oversampler;
    std::vector<std::unique_ptr<YOversamplerChannel>> oversamplerChannels;
    // Spare buffers of the block path, sized at set-up for the host's maximum block: the copied
    // inputs (one channel per input bus slot) and the pointer arrays of the block and sub-blocks.
    YFloatArray inputCopy;
    int32_t inputCopyChannelSamples = 0;
    std::vector<float*> copiedInputPointers;
    std::vector<float*> oversampledInputPointers;
    std::vector<float*> oversampledOutputPointers;
    std::vector<float*> subInputPointers;
    std::vector<float*> subOutputPointers;

    // Latency compensation, built by ApplyLatency and used by the output steps.
    std::vector<YDelayLine> dryDelayLines;
    std::vector<YDelayLine> extraChannelDelayLines;
    std::vector<YDelayLine> channelModeDelayLines;
    std::vector<YDelayLine> auditionDelayLines;
    YAGC gainCompensation;
    // Read and written by set-ups only: kept out of the lines every block reads above.
    YSetupRecord lastSetup;

    // === Output steps around the processing (YAudioPluginOutput.cpp) =============================
    // Where the block path hands over to bypass, channel modes, gain compensation, the limiter
    // and the audition. Audio thread under the processing and parameter locks unless said
    // otherwise; nothing allocates (set-up sizes what they use). Pointer arrays hold channel c
    // of bus b at b x stride + c; inputs may be null.
    // Start of each host block: the bypass state follows the parameter; a change restarts the
    // crossfade (a fade still running turns around from the weight it reached). The first block
    // after a set-up takes the parameter's state at once: nothing was heard in the old state (a
    // fresh instance loaded bypassed, or a resume), so there is nothing to fade from. Every
    // processed block asks, so the unchanged case is inline.
    void ProcessBypassEdge() noexcept
    {
        const bool on = bypass.IsOn();
        if (on != bypassState)
        {
            if (notProcessedSinceSetup)
            {
                bypassState = on;
                crossfadePosition = 1.0f;
            }
            else
                StartBypassCrossfade(on);
        }
        if (!smartBypass)
            crossfadePosition = 1.0f;
    }
    void StartBypassCrossfade(bool on) noexcept;
    // A block slept through: the bypass follows the parameter and its crossfade runs on by the
    // block, so that a bypass switched in silence is complete when sound comes back (in and out
    // are silent meanwhile, which is what the fade would have given).
    void ProcessBypassEdgeAsleep(int32_t n);
    // Passes the channels the host delivers beyond the processing channels through, delayed by
    // the latency; extra channels of output buses without an input bus are cleared.
    void ProcessExtraChannels(float** inputs, float** outputs, int32_t n);
    // Whether the block only passes the dry signal through (ProcessPassThrough with the dry delay).
    bool IsBypassPassingThrough() const noexcept
    {
        return bypassState && (!smartBypass || (dryDelayLines.empty() && crossfadePosition >= kCrossfadeComplete));
    }
    // Gain compensation around the processing: the inputs before it (a fixed power without
    // inputs), the outputs after it.
    void MeasureGainCompensationInput(float** inputs, int32_t n);
    void ApplyGainCompensation(float** outputs, int32_t n);
    // After down-sampling: the first output bus bounded to GetOutputClipLevel, when there is one.
    void ClipOversampledOutput(float** outputs, int32_t n);
    // The output safety limiter on the first output bus (when "Limiter" was on at set-up).
    void ApplyOutputLimiter(float** outputs, int32_t n);
    // After processing: crossfade or delayed dry output, or the dry delay lines kept filled with
    // the block's input (the copy made before processing).
    void ProcessBypassTail(float** inputs, float** outputs, int32_t n);
    // The channel mode's preparation, before the sub-block loop: mid/side coding, negation,
    // clearing and exchanges for the stereo modes (on a copy of the first input bus, so that the
    // block's own input stays as it came), compacted arrays of the enabled channels for the
    // surround modes (the others passed through now, delayed like the processing). Points inputs
    // and outputs at the plug-in's own arrays to process, which the loop may advance but must set
    // back to the block start; a stereo mode that processes the channels as they come, and a
    // surround mode with every channel on, keep the given arrays, which are ProcessSubBlocks' own
    // copies.
    void PrepareChannelModes(float**& inputs, float**& outputs, int32_t n);
    // Whether the surround channel switches turn a processed channel off.
    bool IsAnyProcessingChannelDisabled() const noexcept;
    // The surround modes' channel gains on the outputs (a gain of 1 leaves its channel alone).
    void ApplySurroundGains(float* const* outputs, int32_t n) noexcept;
    // After the sub-block loop: points inputs and outputs back at the arrays given to
    // PrepareChannelModes and completes on them: the unprocessed channel of the stereo modes
    // (ProcessBypassed on it), mid/side decoding, the surround gains.
    void CompleteChannelModes(float**& inputs, float**& outputs, int32_t n);
    // With "AuditionDifference": every output becomes output - input (the input delayed like the
    // processing).
    void ProcessAuditionDifference(float** inputs, float** outputs, int32_t n);
    // Set-up (GUI thread, under the locks): the limiter's enable flag, coefficients and state.
    void SetupOutputLimiter();
    // Set-up: the channel-mode input copy for the longest sub-block loop (the host's maximum
    // block times the oversampling factor) and the channel modes' arrays of the given slots.
    void SizeChannelModeBuffers(int32_t maxProcessingBlock, int32_t slots);
    // Copies the first input bus's two channels for a stereo mode that changes them; answers
    // whether it did.
    bool CopyChannelModeInputs(float** inputs, int32_t n) noexcept;

    struct YLimiterState
    {
        double power = 0.0;
        double envelope = 0.0;
    };
    struct YLimiterCoefficients
    {
        double inputWeight = 1.0;
        double powerWeight = 0.0;
        double attack = 0.0;
        double release = 0.0;
        double powerDecay = 0.0;
    };

    // Valid while editor flags 5: 0x20 is set.
    double outputClipLevel = -1.0;
    YLimiterCoefficients limiterCoefficients;
    YArray<YLimiterState> limiterStates;
    // The channel-mode input copy: two channels of the longest block, or a pooled buffer for a
    // longer one, standing in for the first input bus's two channels while copied.
    YFloatArray channelModeSpare;
    YScratchBuffer* channelModePooled = nullptr;
    float* channelModeCopies[2] = {};
    bool channelModeCopied = false;
    void NoteSurroundGains() noexcept;
    // The arrays PrepareChannelModes hands out, and the ones it was given.
    std::vector<float*> channelModeInputs;
    std::vector<float*> channelModeOutputs;
    float** channelModeGivenInputs = nullptr;
    float** channelModeGivenOutputs = nullptr;
    // === end of output steps ======================================================================

    // === State storing: state ======================================================================
    friend bool StoreLock(YAudioPlugin& plugin, YStoreContext& context, bool resetUndo, bool announce,
                          YString* failure) noexcept;
    // The modulator section's items of one pass: settings (first) or parameter lists.
    void StoreModulatorSection(YStoreContext& context, bool parameterLists);
    // The multiparameter section's items of one pass: settings (first) or links.
    void StoreMultiParameterSection(YStoreContext& context, bool links);
    // Loading: the step between the passes (parameter set released and rebuilt, events);
    // storing: the table rebuilt.
    void StoreBetweenPasses(YStoreContext& context);
    // After a load: every multiparameter in use (but triggers, which act only on a rise) pushes
    // its value through its links, so that each target a link drives agrees with it; targets no
    // link drives keep their loaded values. Twice, for links between multiparameters. Answers
    // whether every assigned link reached its target (a table not built yet has none).
    bool PropagateLoadedMultiParameters();
    // Set by a load whose links did not all reach their targets: the references resolved next
    // (when the table is built) push the loaded values once more.
    bool loadedValuesAwaitTargets = false;

    // Loads through StoreLock in progress (used on the top plug-in only).
    int32_t loadNestingDepth = 0;
    // The resources that loads could not find (top plug-in only).
    YArray<YString> missingResources;
    bool storeFailed = false;
    YString storeFailure;
    // === end of state storing: state ===============================================================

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

namespace detail
{
inline std::atomic<double> publishedTempo{120.0};
}

// The tempo of the last processed block, for tempo displays: the blocks store it when it moved,
// readers load it without a lock.
inline std::atomic<double>& GetPublishedTempo() noexcept { return detail::publishedTempo; }

} // namespace corvale
