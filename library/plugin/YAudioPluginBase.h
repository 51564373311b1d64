#pragma once

#include "core/containers/YArray.h"
#include "core/threads/YCriticalSection.h"
#include "core/strings/YString.h"
#include "core/strings/YStringSet.h"
#include "module/YEvent.h"
#include "module/YGrowthTask.h"
#include "plugin/midi/YMIDIOutputSink.h"
#include "plugin/YParameterNameHash.h"
#include "plugin/YParameterRecord.h"
#include "plugin/automation/YAudioThreadEditQueue.h"
#include "plugin/automation/YAutomationQueue.h"
#include "plugin/automation/YHostValues.h"
#include "plugin/undo/YUndoList.h"
#include "plugin/configuration/YWordList.h"
#include "plugin/midi/YMIDIEventQueue.h"
#include "plugin/midi/YPluginMIDIProcessor.h"
#include "plugin/parameters/YParameterOwner.h"

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace corvale
{

class YAudioPluginBase;
class YAudioPluginInterface;
class YParameterControl;
class YPropertyParameter;
struct YParameterGesture;

// The payload of a plug-in's own events: the plug-in that fired and a value.
struct YPluginEventPayload
{
    YEventQueue* queue = nullptr;
    YAudioPluginBase* plugin = nullptr;
    intptr_t value = 0;
};
using YPluginEvent = YEvent<YPluginEventPayload>;

// The payload of the plug-in's queued notification: the plug-in and four values.
struct YPluginQueuedPayload
{
    YEventQueue* queue = nullptr;
    YAudioPluginBase* plugin = nullptr;
    intptr_t values[4] = {};
};
using YPluginQueuedEvent = YEvent<YPluginQueuedPayload>;

// The product's feature switches that decide which modulator settings become host parameters.
enum class YProductSwitch : int32_t
{
    OscAutomateStepSequencer = 0,
    OscAutomateCustomShape,
    OscAutomateTransform,
    OscAutomateShapeHarmonics,
    ModulatorAutomateShape,
};

// The middle layer of every plug-in object (the product, each processor of the modular host,
// each band): the parameter table that the host, automation, undo, MIDI controllers and
// multiparameter links address by index, host-facing names, the plug-in's events and the
// bookkeeping of edits, automation and undo. Building, clearing and lookups of the table run on
// the GUI or loading thread under the table lock; the audio thread reads the records while the
// table is not rebuilt.
// Lock order: the top plug-in's table lock, then the processing lock, then the parameter lock,
// then the table locks of attached children (which share their parent's processing and parameter
// locks and add their parameters while the parent holds them). Every path that may build or clear
// a table under the processing or parameter lock takes the top's table lock first
// (GetLeadingTableLock): a child's change of its parameter set rebuilds its parent's table too.
// The audio thread only ever tries a table lock.
class YAudioPluginBase : public YParameterOwner, public YMIDIOutputSink, public YPluginMIDIHandlers
{
public:
    // State bits C.
    enum : uint8_t
    {
        kBuildsTable = 0x01,
        kStateCDefault = 0x03,
        kJumpOnNextBlock = 0x04,
        kRelaySuspended = 0x08,
        // Set on a host while it creates children that it loads at once (a stored chain): a
        // child attached meanwhile builds its table at that load, not first at its creation
        // only for the load to build it again.
        kChildTablesWaitForLoad = 0x10,
    };

    // Changes of a normalised value smaller than this count as no change.
    static constexpr double kChangeThreshold = 1e-8;
    static constexpr int32_t kNameBlockBytes = YStringSet::kBlockBytes;
    // Spare automation records kept on hand (a record holds one parameter's pending points):
    // once fewer than half are left, more are added off the audio thread, so that this many are
    // spare again beside those in use.
    static constexpr int32_t kAutomationRoomRecords = 64;

    explicit YAudioPluginBase(const YPluginCreateInfo& record);
    ~YAudioPluginBase() override;

    // --- Virtual operations -------------------------------------------------------------------
    // Builds the table and keeps the host parameter signature.
    void Initialize() override;
    // Empties the owned list, then the table.
    void Shutdown() override;
    virtual int32_t GetOutputBusCount() const { return outputBusCount; }
    // "In" for one input bus; "In" and "Sidechain" for two; "In " and index + 1 otherwise.
    virtual YString GetInputName(int32_t index) const;
    // "Out" for one output bus or none, "Out " and index + 1 otherwise.
    virtual YString GetOutputName(int32_t index) const;
    // The base part of set-up (the plug-in runs it under its locks): transport reset, applied
    // values synchronised, ramps reset, queued automation cleared, deferred set-up marked and the
    // set-up-done and owner events posted.
    virtual void Setup_Locked();
    // Updates the controls of the owned parameters, the GUI, the undo and redo buttons and
    // checks the host parameter signature. GUI thread.
    virtual void SetupGUI();
    virtual void UpdateGUI() {}
    // Marks that the next block jumps to the queued automation's final values.
    virtual void RefreshLatency() { stateBitsC |= kJumpOnNextBlock; }
    virtual void OnEventCode(int32_t code, intptr_t argument)
    {
        (void)code;
        (void)argument;
    }
    virtual void ProcessUpdate() {}
    virtual int32_t GetProcessingLatency() const { return 0; }
    virtual int32_t GetTailSamples() const { return -1; }
    virtual void ResetArpeggiator() {}
    // Adds the owned parameters (grouped), then the parameters of both definer lists.
    virtual void DefineParameterTable();
    // Releases the parameter set before a rebuild; answers whether anything asks for a rebuild
    // of dependent state.
    virtual bool ReleaseParameters() { return false; }
    virtual void SelectHostParameters() {}
    // Adds this plug-in's own macro values (the multiparameters' values) to the list: after the
    // automatable records, the table puts those that are not automatable before the rest, so that
    // every macro keeps the index of its number.
    virtual void ListOwnMacroValues(YArray<const YParameter*>& values) const { (void)values; }
    // Builds the table with notification.
    virtual void UpdateParameterList() { UpdateParameterList(true); }
    virtual void ResolveParameterReferences() {}
    virtual int32_t GetAutomatableCount() const { return automatableCount.load(std::memory_order_relaxed); }
    // Whether the host renders offline: storage then grows inside the block, where no deadline
    // applies, so that a render does not depend on a worker's timing.
    virtual bool IsRenderingOffline() const noexcept { return false; }
    // Whether the caller is the thread inside this plug-in's block loop right now.
    bool IsCallerInBlockLoop() const noexcept { return IsInBlockLoop(); }
    // Whether blocks run in real time on a thread other than the caller's (one ran within
    // kAudioRunningMilliseconds): a host change made here is kept for the next block.
    bool IsAudioRunningElsewhere() const;
    // Whether the caller is the thread inside the block loop or the one that ran the last block.
    bool IsAudioThreadCaller() const noexcept
    {
        return IsInBlockLoop() || lastBlockThread.load(std::memory_order_acquire) == std::this_thread::get_id();
    }
    // A value of the parameter that a block will apply (a host change or an edit queued for the
    // block), seen on the thread that set it, outside the blocks: work the value will bring that
    // must not fall on the audio thread may be done here, where it checks IsAudioThreadCaller.
    // Nothing in the base.
    virtual void PrepareForComingValue(int32_t index, double value)
    {
        (void)index;
        (void)value;
    }
    // Rewrites a name that was not found; answers whether it rewrote it. The base rewrites
    // nothing.
    virtual bool TranslateParameterName(YString& name) const
    {
        (void)name;
        return false;
    }
    virtual bool IsParameterControlled(const YParameter* parameter) const
    {
        (void)parameter;
        return false;
    }
    // Whether the product switches a feature on. Off until the product's feature record answers.
    virtual bool GetProductSwitch(YProductSwitch which) const
    {
        (void)which;
        return false;
    }
    // A change inside the plug-in: sent to the host, recorded for undo, the cached value kept.
    virtual void NotifyParameterChanged(int32_t index, double value);
    virtual void FireParameterChanged(int32_t index, double value)
    {
        (void)index;
        (void)value;
    }
    // Closes the current undo step, so that the next edit starts a new one.
    virtual void ResetUndoMark(int32_t index, double value);
    virtual int32_t ShowParameterMenu(int32_t index, void* target)
    {
        (void)index;
        (void)target;
        return 0;
    }

    // --- MIDI ----------------------------------------------------------------------------------------
    // The output sink of the plug-in's MIDI part; the base sends nothing.
    void SendMIDIEvent(int32_t sampleOffset, const uint8_t (&message)[4]) override
    {
        (void)sampleOffset;
        (void)message;
    }
    YPluginMIDIProcessor& GetMIDIProcessor() noexcept { return midiProcessor; }

    // The operations of the plug-in's MIDI part (midi/YAudioPluginMIDI.cpp). Here: the MIDI part's
    // own behaviour, and the program-change notice. Audio thread.
    bool ProcessNote(YMIDIEvent& event) override;
    bool ProcessNotePerform(YMIDIEvent& event, bool callNote) override;
    void ProcessSustainPedal(int32_t offset, double position, int32_t channel, bool down, double value) override;
    void ProcessAftertouch(YMIDIEvent& event) override;
    // Forwards to the children; then, with reportsProgramChanges, posts ProgramChanged for the
    // GUI timer with the value program + 256 x channel (one notice per GUI tick: a later change
    // before the tick is not posted again).
    void ProcessProgramChange(int32_t offset, double position, int32_t channel, int32_t program) override;
    void ProcessPitchBend(int32_t offset, double position, int32_t channel, double value) override;
    bool ProcessMIDIController(int32_t offset, double position, int32_t channel, int32_t number,
                               double value) override;

    // Program changes are announced through ProgramChanged.
    std::atomic<bool> reportsProgramChanges{false};
    YPluginEvent ProgramChanged;

    // --- Parameter table -------------------------------------------------------------------------
    // Appends a record for the parameter under the prefix (full name = prefix joined with the
    // parameter's host name) and makes this plug-in the parameter's owner when it has none.
    YParameterRecord& AddParameter(YParameter* parameter, const YString& prefix);
    // The same after setting the parameter's add number (keeping a larger one when asked) and,
    // for an automatable argument of 0 or more, its Automatable flag.
    YParameterRecord& AddParameter(YParameter* parameter, const YString& prefix, uint32_t addNumber,
                                   int32_t automatable, bool keepLarger);
    // Appends a borrowed record for another table's record: same parameter, name = prefix joined
    // with the other record's name.
    YParameterRecord& AddParameterRecord(const YParameterRecord& other, const YString& prefix);
    // Adds the listed parameters of the list, named by the panel heads before them.
    void AddParameterGroup(const YArray<YParameter*>& parameters, const YString& prefix);
    // Lets each definer add its parameters; a prefix is put before every name they added.
    void AddFeatureParameters(const YArray<YParameterDefiner*>& definers, const YString& prefix);
    // Builds the table when the build switch is on and the table is empty: definition, host
    // selection, automatable records moved to the front (not in an attached child), records
    // numbered and subscribed, cached values taken; notify also re-resolves the references.
    void UpdateParameterList(bool notify);
    // Empties the table, the hashes, the word lists, the queued automation and the name set.
    // Guarded: nothing leaves it. The records stand aside, deaf, until the next build takes back
    // those of the same parameters with their subscriptions (a load rebuilds the table from the
    // parameters it had); the build deletes the rest.
    void ClearParameters() noexcept;

    int32_t GetParameterCount() const noexcept { return records.Count(); }
    YParameterRecord& GetRecord(int32_t index) noexcept { return *records[index]; }
    const YParameterRecord& GetRecord(int32_t index) const noexcept { return *records[index]; }
    // The parameter of an index, or null outside the table.
    YParameter* GetParameter(int32_t index) const noexcept
    {
        return index >= 0 && index < records.Count() ? records[index]->parameter : nullptr;
    }
    // The index of the record whose full name equals the name, or -1. An empty name is never
    // found. A miss tries the plug-in's translation, then "Band 1 " before the name, and logs
    // "Parameter doesn't exist! Module '...', parameter '...'". The lookup is made on the first
    // search after the table is built; threads may look up at once.
    int32_t FindParameter(const YString& name);
    // The bare lookup of the name: the index of the first record of that full name, or -1 (no
    // translation, no message). Makes the lookup when it is not made.
    int32_t LookupParameterName(const YString& name);
    // The index of the parameter object, or -1. Threads may look up at once, as FindParameter.
    int32_t GetParameterIndex(const YParameter* parameter);
    // The record's full name; empty outside the table.
    YString GetParameterName(int32_t index) const;
    // The parent's module path, " - " and this plug-in's name; the name alone without a parent.
    YString GetModulePath() const;

    // --- Host names and name resolution ------------------------------------------------------
    // The full name, or the short form: the last part, then the parts before it in parentheses.
    YString GetHostParameterName(int32_t index, bool full) const;
    // The index of a stored parameter name: the name, its translation and the renamings older
    // versions need, then the record sharing most words; -1 when nothing fits. Replacements are
    // logged in the replacement log.
    int32_t ResolveParameterName(YString name, YString* fullName = nullptr);

    // --- Host parameter signature ----------------------------------------------------------------
    // The MD5 of the host-visible names as 32 hexadecimal digits; empty for an attached child or
    // without a host interface.
    YString ComputeHostParameterSignature();
    // Recomputes the signature (with a host interface) and tells the host when it changed or
    // force is set.
    void CheckHostParameterSignature(bool force);
    const YString& GetHostParameterSignature() const noexcept { return hostParameterSignature; }

    // --- Events and relays -------------------------------------------------------------------------
    // The handler of an attached child's parameter-set-changed event: re-fires this plug-in's own
    // at once unless relaying is suspended.
    void RelayChildEvent(const YPluginEventPayload& payload);

    YAudioPluginInterface* GetInterface() const noexcept { return pluginInterface; }
    void SetInterface(YAudioPluginInterface* attachedInterface) noexcept { pluginInterface = attachedInterface; }
    YAudioPluginBase* GetParentBase() const noexcept { return parentPlugin; }

    int32_t GetSuppressionCount() const noexcept { return undoSuppression.load(std::memory_order_acquire); }
    int32_t GetSendingCount() const noexcept { return sendingCounter.load(std::memory_order_acquire); }
    YLockable& GetTableLock() noexcept { return tableLock; }
    // The table lock that comes before the processing and parameter locks: the top plug-in's (an
    // attached child's own comes after them).
    YLockable& GetLeadingTableLock() noexcept
    {
        YAudioPluginBase* top = this;
        while (top->parentPlugin != nullptr)
            top = top->parentPlugin;
        return top->tableLock;
    }
    int32_t GetInputBusCount() const noexcept { return inputBusCount; }
    void SetInputBusCount(int32_t count) noexcept { inputBusCount = count; }
    void SetOutputBusCount(int32_t count) noexcept { outputBusCount = count; }
    // The input buses in use: a plug-in with a side-chain bus lowers it to 1 while nothing reads
    // the side chain. Written by the plug-in's set-up (audio thread too), read by hosts.
    int32_t GetActiveInputBusCount() const noexcept { return activeInputBusCount.load(std::memory_order_relaxed); }
    void SetActiveInputBusCount(int32_t count) noexcept { activeInputBusCount.store(count, std::memory_order_relaxed); }

    // Parameter definers: the first list is joined by modulator envelopes and tempo-sync
    // settings; the other list is walked first when the table is defined.
    YArray<YParameterDefiner*> featureDefiners;
    YArray<YParameterDefiner*> otherDefiners;

    // The plug-in's events, in order.
    YPluginEvent ParametersAboutToChange; // 1
    YPluginEvent ParameterSetChanged;     // 2
    YPluginEvent MaxBlockSizeChanged;     // 3
    YPluginEvent SetupChangeRequested;    // 4
    YPluginEvent SetupDone;               // 5
    YPluginEvent GUIUpdateRequested;      // 6
    YPluginEvent LatencyRefreshRequested; // 7
    YPluginEvent EventCodeReceived;       // 8
    YPluginQueuedEvent QueuedNotification; // 9
    YPluginEvent Notification;            // 10

    // Atomic: the block clears the jump mark while a store on the host's thread reads the byte.
    std::atomic<uint8_t> stateBitsC{kStateCDefault};

    // --- Record handlers (the parameters' events) --------------------------------------------
    void OnParameterChanged(YParameterRecord& record);
    void OnParameterGesture(YParameterRecord& record, const YParameterGesturePayload& payload);
    void OnParameterAutomationRequested(YParameterRecord& record);
    void OnParameterEditRequested(YParameterRecord& record);

    // --- Edits, automation and undo: the operations the table and lifecycle rely on ------------
    // Moves every queued automation record to the free list and empties the queue, under the
    // parameter lock. A new table also forgets the host changes kept for the old one; a set-up of
    // the same table keeps them for the next block.
    void ClearQueuedAutomation(bool forgetHostChanges = true);
    // The spare queue records a plug-in keeps so that queuing on the audio thread never
    // allocates: freed while the plug-in cannot run (edits from other threads make a record when
    // none is spare), and made again, as many as ClearQueuedAutomation keeps, before it runs.
    // Under the parameter lock, off the audio thread.
    void ReleaseAutomationSpares();
    void ReserveAutomationSpares();
    // Enables the undo and redo buttons as undo and redo are available.
    void UpdateUndoButtons();

    // === Edits, automation, gestures, interpolation and undo ===================================
    // Changes of a normalised value that undo steps tell apart.
    static constexpr double kUndoThreshold = 1e-6;
    static constexpr int32_t kMaxUndoSteps = 32;
    // Undo gathers edits this close to the last one into one step, and edits of parameters that
    // are already in the step for this long.
    static constexpr int64_t kUndoGroupMilliseconds = 200;
    static constexpr int64_t kUndoStepMilliseconds = 2000;
    // Editor edits are queued while a block ran within this time, applied at once otherwise.
    static constexpr int64_t kAudioRunningMilliseconds = 1025;

    // Raises the plug-in's sending counter for a scope: nothing the plug-in changes meanwhile is
    // sent to the host again or recorded for undo. Lowering never leaves the counter below 0.
    class YSendingHold
    {
    public:
        explicit YSendingHold(YAudioPluginBase& plugin) : plugin(plugin)
        {
            plugin.sendingCounter.fetch_add(1, std::memory_order_acq_rel);
        }
        ~YSendingHold()
        {
            if (plugin.sendingCounter.fetch_sub(1, std::memory_order_acq_rel) <= 0)
                plugin.sendingCounter.exchange(0, std::memory_order_acq_rel);
        }
        YSendingHold(const YSendingHold&) = delete;
        YSendingHold& operator=(const YSendingHold&) = delete;

    private:
        YAudioPluginBase& plugin;
    };

    // Queues a new normalised value of a table entry as an automation point at a sample position
    // of the current block, or applies it at once (position below 1, "SampleAccurateEvents" off,
    // no block processed since set-up). Takes the parameter lock, except inside the block loop,
    // which holds it. Guarded.
    void SetParameterEdited(int32_t position, int32_t index, double value);
    // An editor edit: queued one GUI ramp ahead while audio runs, else applied at once.
    void SetParameterFromGUI(int32_t index, double value);
    // A host change at a sample position of the current block. Never waits: a change that meets a
    // busy lock is kept (the latest per index) and applied at the start of the next block.
    // Guarded.
    void SetParameterFromHost(int32_t position, int32_t index, double value);
    // The value a host change keeps for the next block at the index, if one does. Any thread.
    bool GetKeptHostValue(int32_t index, double& value) { return hostValues.Peek(index, value); }
    // The value the host holds for the table entry: its own latest change from the moment it
    // arrived, or the value the plug-in told it since, whichever came last (for an entry the host
    // does not see, the value the undo history last recorded). 0 outside the table. Any thread.
    double GetHostValue(int32_t index) { return hostValues.GetHeld(index); }
    // Applies the host changes kept for the next block now, so that a change the user makes in
    // the plug-in next (a preset, an A/B switch, an undo) starts from the values the host holds
    // and replaces them. Waits for the table, processing and parameter locks; not on the audio
    // thread. Guarded.
    void ApplyKeptHostChanges();
    // GUI tick: once no block has come for kAudioRunningMilliseconds (or none runs), applies the
    // host changes kept for the next block, which will not come to take them, as
    // ApplyKeptHostChanges does; answers whether changes still wait (the blocks run).
    bool ApplyKeptHostChangesWithoutBlocks();
    // Records every entry's current value as the value the host holds (the value a later edit's
    // undo step comes back to), except where a host change waits for the next block (the host
    // holds that). After a table build or a load; the one place that records them all.
    void RecordValuesAsHeld();
    // Keeps a value for the index as a host change for the next block (the latest per index):
    // a value for a processor set aside waits there until it is back. Never waits or allocates.
    void KeepValueForLater(int32_t index, double value) { hostValues.Keep(index, value); }
    // Removes the parameter's queued points, under the parameter lock.
    void DropQueuedAutomation(int32_t index);
    // A mouse gesture on a parameter's control: passed to the host, then press fires the change,
    // release closes the undo step, a context request opens the parameter menu. Guarded.
    void TouchAutomation(int32_t index, YParameterGesture& gesture);
    // Queues a MIDI message at a sample position of the current block (MIDI thru first). A full
    // queue keeps its events (see YMIDIEventQueue). On the thread that runs the blocks it only
    // tries the parameter lock and drops the message when it is busy. Guarded.
    void ScheduleMIDIEvent(int32_t position, const uint8_t (&message)[4]);
    // Sends every host-visible value the host does not know yet, then ends all gestures; without
    // a host interface, fires every parameter's automation request. Guarded.
    void SendAllAutomation();
    // GUI tick: sends the changes made on the audio thread to the host and records them for undo.
    void RelayAudioThreadEdits();

    // The block loop's interpolation (audio thread, processing and parameter locks held): before
    // a block of n samples (answers the first sub-block's length; subBlockLimit may drop to the
    // modulation step), after each sub-block (answers the next limit), and after the block.
    // Host changes kept from busy locks are applied first. With the running position (samples
    // processed since set-up) the sub-blocks and the queued values lie on a grid anchored to it,
    // whatever the host's block size (see YAutomationQueue::Prepare); busy keeps that grid for
    // the modulators and multiparameters while nothing is queued. Guarded.
    int32_t InterpolationPrepare(int32_t n, int32_t& subBlockLimit, int32_t modulationStep,
                                 int64_t runningPosition = -1, bool busy = false);
    int32_t InterpolationProcess(int32_t length, int32_t limit);
    void InterpolationFinish();
    // The same steps for a block of one sub-block that finds nothing queued, no host change kept
    // and nothing busy: the block's thread marks, the jump request and the queue's marks as the
    // steps above leave them, without their walks. A block that queued automation meanwhile
    // ends with InterpolationProcess and InterpolationFinish instead.
    void InterpolationPrepareIdle(int64_t runningPosition) noexcept
    {
        const std::thread::id self = std::this_thread::get_id();
        blockThread.store(self, std::memory_order_release);
        lastBlockThread.store(self, std::memory_order_release);
        // A jump applies the queued values at once: with none queued it has nothing to do. The
        // mark is read first: the clear is a locked instruction, needed only after a load.
        if ((stateBitsC.load(std::memory_order_relaxed) & kJumpOnNextBlock) != 0)
            stateBitsC.fetch_and(uint8_t(~kJumpOnNextBlock), std::memory_order_relaxed);
        automation.PrepareIdle(runningPosition);
    }
    void InterpolationFinishIdle(int32_t length) noexcept
    {
        automation.FinishIdle(length);
        blockThread.store(std::thread::id(), std::memory_order_release);
    }
    // The block loop's note at the start of every processed block: the block time for the
    // editor's queue-or-apply decision, and the end of the first-block and not-processed marks.
    // A plug-in processed inside the block of a running parent takes that block's time from it
    // rather than reading the clock again.
    void NoteBlockProcessed(const YAudioPluginBase* runningParent = nullptr) noexcept
    {
        const int64_t now = runningParent != nullptr ? runningParent->lastBlockMilliseconds.load(std::memory_order_acquire)
                                                     : ReadBlockClock();
        lastBlockMilliseconds.store(now, std::memory_order_release);
        firstBlockPending = false;
        notProcessedSinceSetup = false;
    }
    // The clock NoteBlockProcessed reads for a block of its own, in milliseconds.
    static int64_t ReadBlockClock() noexcept;
    // Marks the calling thread as inside the block loop for the control-rate steps of a sleeping
    // block (the arpeggiator), so that the edits made there take the audio-thread path like those
    // of a processed block. The block's thread, with the parameter lock held.
    void EnterBlockLoop() noexcept { blockThread.store(std::this_thread::get_id(), std::memory_order_release); }
    void LeaveBlockLoop() noexcept { blockThread.store(std::thread::id(), std::memory_order_release); }
    // Set-up's timing of queued events: the processing rate (oversampling included) for the GUI
    // ramp of 20 ms, and the factor and offset that scale queued positions.
    void SetEventTiming(double processingRate, int32_t positionFactor, int32_t positionOffset);
    // Marks the plug-in as freshly set up: nothing is queued until a block ran, host changes
    // apply at once.
    void MarkSetupForEvents();

    // Records that a table entry had the old value before a change (grouped by time). Guarded.
    void UndoStore(int32_t index, double oldValue);
    // An edit to the value of a host change still kept for the next block, which the host holds
    // already and the plug-in does not play yet: drops the kept change and records the undo step
    // back to the value played. Anything else: nothing. Not on the audio thread's block loop.
    void RecordEditToKeptValue(int32_t index, double value);
    // Records a snapshot of the whole stored plug-in; without force an equal snapshot on top of
    // the history is not added twice. Guarded.
    void UndoStoreSettings(bool force);
    // Closes the current step: the next recorded change starts a step of its own, however soon it
    // comes (an action that is no edit, such as an A/B switch, is not grouped with the edits).
    void EndUndoStep() noexcept;
    // Records a parameter step of its own with the current values of the table entries (the state
    // before an action that changes them all, such as an A/B switch); the changes that follow
    // within the grouping time join it. Guarded.
    void UndoStoreValues(const std::vector<int32_t>& indices);
    // The selection a parameter step keeps with its values and brings back when it is applied:
    // state that no parameter holds, the product's active A/B slot. The base has none (-1).
    virtual int32_t GetUndoSelection() const { return -1; }
    virtual void ApplyUndoSelection(int32_t selection) { (void)selection; }
    void Undo();
    void Redo();
    // Applies a step with every recording held off, in this plug-in and in all others.
    void ApplyUndoStep(YUndoStep& step);
    // Deletes every step (a state load starts a new history).
    void ClearUndoHistory();
    void SetUndoButtons(YParameterControl* undo, YParameterControl* redo);
    void SetUndoSuppression(int32_t count) noexcept { undoSuppression.store(count, std::memory_order_release); }
    // Holds undo snapshots off while a change of several settings runs (counted, any thread).
    void HoldUndoSnapshots() noexcept { undoSuppression.fetch_add(1, std::memory_order_acq_rel); }
    void ReleaseUndoSnapshots() noexcept { undoSuppression.fetch_sub(1, std::memory_order_acq_rel); }

    const YAutomationQueue& GetAutomationQueue() const noexcept { return automation; }
    const YMIDIEventQueue& GetMIDIQueue() const noexcept { return midiQueue; }
    // The block loop dispatches and removes due events with the parameter lock held.
    YMIDIEventQueue& GetMIDIQueue() noexcept { return midiQueue; }
    const YUndoList& GetUndoHistory() const noexcept { return undoHistory; }
    int32_t GetGuiRampSamples() const noexcept { return guiRampSamples; }

    // "SampleAccurateEvents" and "MIDIThru" (stored with the processing options).
    bool sampleAccurateEvents = true;
    bool midiThru = false;
    // === end of edits, automation, gestures, interpolation and undo ============================

    // === Audio buffer helpers (YAudioPluginBuffers.cpp) =========================================
    // Block operations for the processing code, on the plug-in's channel count: arrays of channel
    // pointers, a block of n samples; source and destination arrays may be the same (in place).
    // Ramps of gain, mix, balance, panorama and width run from the parameter's last value to its
    // applied value over the block, or over the parameter's fixed ramp span when it has one (see
    // YPropertyParameter::SetRampSpan). Audio thread; nothing allocates.
    void CopyBuffers(const float* const* source, float* const* destination, uint32_t n) const noexcept;
    void ClearBuffers(float* const* buffers, uint32_t n) const noexcept;
    void ScaleBuffers(float* const* buffers, uint32_t n, float factor) const noexcept;
    void ApplyGain(YPropertyParameter& gain, float* const* buffers, uint32_t n, double scale) const noexcept;
    void ApplyGain(YPropertyParameter& gain, const float* const* source, float* const* destination, uint32_t n,
                   double scale, bool add) const noexcept;
    void ApplyGainPower(YPropertyParameter& gain, float* const* buffers, uint32_t n, double scale,
                        double exponent) const noexcept;
    static void ApplyGainToChannel(YPropertyParameter& gain, const float* source, float* destination, uint32_t n,
                                   double scale, bool add) noexcept;
    void ApplyGainAndBalance(YPropertyParameter& gain, YPropertyParameter& balance, const float* const* source,
                             float* const* destination, uint32_t n, double scale, double balanceOffset,
                             bool add) const noexcept;
    static void ApplyBalance(YPropertyParameter& balance, const float* sourceLeft, const float* sourceRight,
                             float* destinationLeft, float* destinationRight, uint32_t n) noexcept;
    static void ApplyBalanceWithLaw(YPropertyParameter& balance, YPropertyParameter& law, const float* sourceLeft,
                                    const float* sourceRight, float* destinationLeft, float* destinationRight,
                                    uint32_t n) noexcept;
    void ApplyDualPanorama(YPropertyParameter& leftPanorama, YPropertyParameter& rightPanorama,
                           const float* const* source, float* const* destination, uint32_t n) const noexcept;
    void CrossfadeBuffers(YPropertyParameter& mix, const float* const* dry, float* const* processed, uint32_t n,
                          bool equalPower) const noexcept;
    void CrossfadeBalanced(YPropertyParameter& balance, const float* const* first, float* const* second,
                           uint32_t n, bool compensate) const noexcept;
    void ApplyStereoMix(YPropertyParameter& width, float* const* buffers, uint32_t n, bool compensate) const noexcept;
    void SetMeterFalling(YPropertyParameter& meter, double level, uint32_t n) const noexcept;
    void SetMeterLinearFall(YPropertyParameter& meter, double level, uint32_t n) const noexcept;
    void SetMeterReduction(YPropertyParameter& meter, double gain, uint32_t n) const noexcept;
    // The meters' decay factor and fall per sample for a processing rate (set-up computes them).
    void SetMeterCoefficients(double sampleRate) noexcept;
    double GetMeterDecay() const noexcept { return meterDecay; }
    double GetMeterFall() const noexcept { return meterFall; }

protected:
    double meterDecay = 0.0;
    double meterFall = 0.0;

public:
    // === end of audio buffer helpers ============================================================

protected:
    // The plug-in's MIDI part: decoder, held notes, transport and MIDI children; its event
    // operations come to the handlers above.
    YPluginMIDIProcessor midiProcessor{*this};

    // Appends a record with the full name; a record that is not borrowed makes this plug-in the
    // parameter's owner when it has none.
    YParameterRecord& AppendRecord(YParameter* parameter, const YString& fullName, bool borrowed);
    // The same with the full name already in the name set.
    YParameterRecord& AppendNamedRecord(YParameter* parameter, const char* storedName, bool borrowed);
    // The MD5 of the host-visible parameters' full names (8-bit, no separators) as 32 digits of
    // "0123456789ABCDEF".
    YString DigestHostParameterNames();

    // The processing chain's view of the parent (set when attached).
    YAudioPluginBase* parentPlugin = nullptr;
    YAudioPluginInterface* pluginInterface = nullptr;

    // Bus layout.
    int32_t inputBusCount = 1;
    int32_t outputBusCount = 1;
    std::atomic<int32_t> activeInputBusCount{1};
    int32_t busLayout[4] = {2, 1, 1, -1};
    // The channels the plug-in processes.
    int32_t channelCount = 1;
    double processingSampleRate = 44100.0;

    // --- Table ---------------------------------------------------------------------------------
    // Owned records; pointers, so that the parameters' lists of records survive the array's growth.
    YArray<YParameterRecord*> records;
    // The records of the table last cleared, in the order of their parameters' addresses; a
    // record taken back leaves its slot empty.
    struct YSpareRecord
    {
        const YParameter* parameter = nullptr;
        YParameterRecord* record = nullptr;
    };
    YArray<YSpareRecord> spareRecords;
    YStringSet nameSet;
    YParameterNameHash nameHash;
    YParameterPointerHash pointerHash;
    // Read by host threads that check a change's index as it arrives.
    std::atomic<int32_t> automatableCount{0};
    // Entries of the global event queue set aside for the table's parameters, whose late-change
    // posts may come from the audio thread.
    int32_t reservedEventRoom = 0;
    // The words of each record's name for similarity searches, built on first use.
    YArray<YWordList> cachedWordLists;
    YCriticalSection tableLock;
    // Guards the name and pointer lookups, the cached word lists and the record array while they
    // are made from it: a search holds it on whichever thread it runs (the host's, the GUI's, a
    // loader's); building, clearing and a record added to a built table hold it inside the table
    // lock. Nothing else is locked while it is held, so a search that holds other locks cannot
    // meet them in another order.
    mutable YCriticalSection lookupLock;
    // Makes the lookup of the records' keys when it is not made. Lookup lock.
    template <typename Hash, typename KeyOf>
    void BuildLookup(Hash& hash, KeyOf keyOf);

    std::atomic<int32_t> sendingCounter{0};
    YString hostParameterSignature;

    // --- Edits and automation --------------------------------------------------------------------
    YMIDIEventQueue midiQueue;
    int32_t midiQueueingDisabled = 0;
    // The monotonic clock at the start of the last processed block (audio thread writes).
    std::atomic<int64_t> lastBlockMilliseconds{0};
    // Set while the plug-in's own block loop runs (its sub-plug-ins run inside it). Audio thread.
    std::atomic<bool> blockRunning{false};
    YAutomationQueue automation;
    // Whether the table's reserve ran: entries appended later get their slot for pending host
    // values. Table and parameter lock paths.
    std::atomic<bool> automationReserved{false};
    // Tops the queue's spare records up off the audio thread when they run low (declared after
    // the queue: it goes first).
    YGrowthTask automationRoom{[this] { AddAutomationRoom(); }};
    // The records the queue should own: those in use when the spares ran low, and as many spare.
    std::atomic<int32_t> automationRoomWanted{0};
    void AddAutomationRoom();
    // What the host holds of each entry and the host changes that met busy locks; changes of the
    // audio thread on their way to the GUI.
    YHostValues hostValues;
    YAudioThreadEditQueue audioThreadEdits;
    // The thread inside the block loop (between the interpolation's prepare and finish), and the
    // thread that ran the last block.
    std::atomic<std::thread::id> blockThread{};
    std::atomic<std::thread::id> lastBlockThread{};
    bool firstBlockPending = true;
    bool notProcessedSinceSetup = false;
    int32_t eventPositionFactor = 1;
    int32_t eventPositionOffset = 0;
    int32_t guiRampSamples = 0;

    // --- Undo -------------------------------------------------------------------------------------
    YUndoList undoHistory;
    YUndoStep* currentUndoStep = nullptr;
    int64_t lastUndoStoreMilliseconds = 0;
    YParameterControl* undoButton = nullptr;
    YParameterControl* redoButton = nullptr;
    // Above 0, no undo step is recorded: 1 until a top-level plug-in's initialisation ends, and
    // always in attached children.
    std::atomic<int32_t> undoSuppression{0};

private:
    // Handlers of the plug-in's own events.
    void OnParametersAboutToChange(const YPluginEventPayload& payload);
    void OnParameterSetChanged(const YPluginEventPayload& payload);
    void OnSetupDone(const YPluginEventPayload& payload);
    void OnGUIUpdateRequested(const YPluginEventPayload& payload);
    void OnLatencyRefreshRequested(const YPluginEventPayload& payload);
    void OnEventCodeReceived(const YPluginEventPayload& payload);

    // Steps 3 to 7 of a host change once its locks are held.
    void ApplyHostChange(int32_t position, int32_t index, double value);
    // Marks the host change being applied, on the thread that applies it under the parameter
    // lock: the change events it raises are no news to the host. A nested mark (a macro's
    // targets) puts the outer one back.
    class YApplyingHostChange
    {
    public:
        YApplyingHostChange(YAudioPluginBase& plugin, int32_t index) noexcept;
        ~YApplyingHostChange();
        YApplyingHostChange(const YApplyingHostChange&) = delete;
        YApplyingHostChange& operator=(const YApplyingHostChange&) = delete;

    private:
        YAudioPluginBase& plugin;
        std::thread::id outerThread;
        int32_t outerIndex;
    };
    bool IsApplyingHostChange(int32_t index) const noexcept
    {
        return applyingHostThread.load(std::memory_order_acquire) == std::this_thread::get_id() &&
               applyingHostIndex.load(std::memory_order_relaxed) == index;
    }
    std::atomic<std::thread::id> applyingHostThread{};
    std::atomic<int32_t> applyingHostIndex{-1};
    // Queues or applies an edit with the parameter lock held.
    void QueueEdit(int32_t position, int32_t index, double value);
    bool IsInBlockLoop() const noexcept { return blockThread.load(std::memory_order_acquire) == std::this_thread::get_id(); }
    // The first record whose name contains the name, else the record sharing most words with it
    // (bySimilarity set); -1 when no record shares a word.
    int32_t FindBySimilarity(const YString& name, bool& bySimilarity);
    void EnterInLookups(const YParameterRecord& record);
    void DeleteRecords() noexcept;
    // A spare record of the parameter with the same borrowed mark, taken off the spares; null
    // when there is none.
    YParameterRecord* TakeSpareRecord(const YParameter* parameter, bool borrowed) noexcept;
    void DeleteSpareRecords() noexcept;
};

// Raised while any plug-in of the process applies an undo step: no plug-in records one meanwhile.
std::atomic<int32_t>& GetProcessUndoSuppression() noexcept;

} // namespace corvale
