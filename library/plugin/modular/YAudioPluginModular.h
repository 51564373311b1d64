#pragma once

#include "core/containers/YArray.h"
#include "core/strings/YString.h"
#include "core/threads/YCriticalSection.h"
#include "module/YGrowthTask.h"
#include "plugin/YSetupStorageSource.h"
#include "plugin/modular/YAudioPluginProcessorHost.h"
#include "plugin/modular/YModularLaneBuffers.h"
#include "plugin/modular/YModularRoutingCompiler.h"
#include "plugin/modular/YModularRowDelay.h"
#include "plugin/modular/YProcessorMIDIFilter.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace corvale
{

// The modular plug-in: the processor host whose processors run in a grid of lanes and rows,
// compiled into a processing order. The product's plug-in class is built on the registering
// constructor, which fills the module registry with the product's thirteen kinds.
class YAudioPluginModular : public YAudioPluginProcessorHost
{
public:
    // One processor of the grid: a sub-plug-in slot with its routing, banks and MIDI settings.
    class Processor;

    // Selects the registering constructor.
    struct YRegisterModuleTypes
    {
    };

    // A modular plug-in with an empty registry, six lanes and sixteen rows.
    explicit YAudioPluginModular(const YPluginCreateInfo& record);
    // The plain construction, then the registration: the alias entries, the equivalence entries
    // and the kinds, in this order. Each kind's factory comes from the process-wide table
    // (SetModuleFactory) that the product's start-up fills.
    YAudioPluginModular(const YPluginCreateInfo& record, YRegisterModuleTypes);

    // The slot whose instance id equals the text (without regard to case and accents); raises
    // YException "Module with id {0} has not been found." when there is none.
    YSubPluginSlot& FindModule(const YString& id) const;

    // --- What the processors use of the host (YAudioPluginModularProcessor.cpp) ------------------
    // The lanes (grid columns) every processor's lane lists are sized for; fixed at construction.
    int32_t GetLaneCount() const noexcept { return laneCount; }
    // The voice filter: processor i's MIDI channel, note range, pedal and velocity layers against
    // the note and this plug-in's sustain pedal, and its plug-in not bypassed. Audio thread.
    bool AcceptsNote(int32_t processorIndex, const YMIDIEvent& note, YVoiceRecord& voice) override;
    // The velocity and time of the last note-on of each note, which every processor's note-off
    // trigger reads.
    YNoteMemory noteMemory;

    // === Processor chain, routing and stored grid (YAudioPluginModularRouting.cpp,
    // YAudioPluginModularStore.cpp, YAudioPluginModularVoices.cpp) =================================
    // The processors sit in a grid of lanes (signal paths, columns) and rows; the routing rebuild
    // compiles it into routing nodes that the block runs in order, with lane buffers between them,
    // each row aligned to its slowest processor and the live lanes mixed into the output.
    // Everything that changes the routing holds the topmost plug-in's processing and parameter
    // locks (the store lock first where there is one), so the audio thread, which only tries the
    // processing lock, passes a block through rather than see a half-built routing.
    class RoutingNode;
    // A compiled routing with the processor switches it was compiled for.
    struct CompiledRouting;
    using RowDelay = YModularRowDelay;

    static constexpr int32_t kDefaultLaneCount = 6;
    static constexpr int32_t kDefaultRowCount = 16;
    // Lane buffers hold at least this many samples.
    static constexpr int32_t kMinLaneBufferSamples = 1024;

    ~YAudioPluginModular() override;

    // Sizes the lane output switches (new ones on) and the grid (new cells empty).
    void DefineParameters() override;
    // The effect-chain set-up, the display feeds and lane buffers for the longest block, then the
    // routing compiled again.
    void Setup_Locked() override;
    // The routed processors', the routing's nodes, then the lane buffers and the silence and
    // scratch blocks.
    void TouchProcessingState(int32_t samples) const noexcept override;
    // The host's and the routed processors' objects.
    void PrefetchPluginObject() const noexcept override;
    // The plug-in's own shutdown, then every processor deleted.
    void Shutdown() override;
    // The base update only: each processor's plug-in runs its own inside its block. Guarded.
    void ProcessUpdate() override;
    // The audio operation: the routing nodes in order, then the final mix. Audio thread.
    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t n) override;
    int32_t GetProcessingLatency() const override { return latency.load(std::memory_order_relaxed); }
    // Tries the processing lock without waiting (false when busy: the latency update is skipped),
    // then compiles the routing again and reports a changed latency.
    bool MayReportLatency() override;
    // The aside lock: a load of the plug-in or of a processor's plug-in never meets the worker.
    YLockable* GetChildWorkLock() noexcept override { return &asideLock; }
    // The routed processors in processing order; switched-off and unheard ones are not counted.
    int32_t GetProcessorCount() const override;
    YSubPluginSlot* GetProcessor(int32_t index) const override;

    // Deletes the routing nodes, the final mix and every processor, and empties the grid.
    void ClearProcessors();
    // Places a new processor of the kind in the cell (replacing one that is there) under the
    // topmost plug-in's store, processing and parameter locks. Interactive: with an undo step,
    // the change events and the routing rebuilt; quiet (loading): none of them. Answers null for
    // a cell outside the grid. A kind without a factory raises YException "Module not found: ".
    Processor* CreateProcessorAt(int32_t lane, int32_t row, const YModuleType& type, bool interactive);
    // Compiles the routing now under the topmost plug-in's locks and reports a changed latency;
    // with onlyWhenBehind only when a processor's "Enabled" differs from what the routing took.
    void RebuildRouting(bool onlyWhenBehind = false);
    // The routing compiler: with notify every routed processor and then the plug-in itself are
    // set up again. Returns at once before the first set-up and inside a rebuild.
    void UpdateRouting(bool notify);
    // The lane buffers: ownedSlots channels per lane with both halves of at least length samples.
    void ResizeLaneBuffers(int32_t lanes, int32_t ownedSlots, int32_t stride, int32_t length);

    int32_t GetRowCount() const noexcept { return rowCount; }
    // The processor in a cell, or null (also outside the grid).
    Processor* GetCell(int32_t lane, int32_t row) const noexcept;
    bool GetLaneOutput(int32_t lane) const noexcept;
    void SetLaneOutput(int32_t lane, bool on) noexcept;
    int32_t GetRoutingNodeCount() const noexcept { return int32_t(routingNodes.size()); }
    const RoutingNode& GetRoutingNode(int32_t index) const noexcept;
    bool IsDirectInput() const noexcept { return !directInput.empty() && directInput[0] != 0; }
    bool IsZeroBeforeMix() const noexcept { return zeroBeforeMix; }
    const std::vector<YModularRoutingCompiler::MixEntry>& GetFinalMix() const noexcept { return finalMix; }
    YModularLaneBuffers& GetLaneBuffers() noexcept { return laneBuffers; }

    // The lane output switches and the placed processors ("Output" + lane, "Plugins"), then the
    // plug-in's own settings. Loading replaces every processor; settings of another plug-in are
    // converted into one processor of the matching kind.
    void Store(YStoreContext& context) override;
    // A host state under another root name is loaded when it holds a processor chain, or when its
    // root name leads the conversion to a module kind of this build.
    bool AcceptsForeignSettings(const YXMLNode& root) const override;
    // "Enabled" = 0 on an "Output" element only for a switch that is off; absent means on.
    static void StoreLaneOutput(uint8_t& on, YStoreContext& context);

    // The voice interface: one sub-record per routing node, stamped with the layout generation.
    int32_t CreateVoiceRecord(void* memory) override;
    // One voice through the chain with its record (private: lane buffers of the record's own);
    // answers 0, or 3 for a stale record or when a processor answered 3.
    int32_t ProcessVoice(intptr_t argument, YVoiceRecord& voice, float** inputs, float** outputs, int32_t n,
                         bool privateBuffers);
    // Hands the value to the plug-in of every routing node, without locks.
    void ForwardValue(int32_t value) override;
    // A host value for a multiparameter in Banks mode that switches processors, arriving off the
    // audio thread: the worker is asked to set the processors it switches on up (see the
    // processors set aside below), ahead of the block where the switch lands if it can. Never
    // waits and takes no lock.
    void PrepareForComingValue(int32_t index, double value) override;

    // === Processors set aside (YAudioPluginModularAside.cpp) =====================================
    // A processor's set-up that a switch brings (a processor switched on for the first time, or
    // one that went off and must start from silence when it comes back) runs on a worker of the
    // task scheduler while the blocks run on, never on the audio thread and never under the
    // block locks: the next block sets the processor aside (its plug-in IsSetAside: the blocks
    // leave it, standing in as silence, or as its input while it is bypassed, and values that
    // reach its parameters wait), the worker sets it up with a pass of the block locks
    // (YParameterOwner::GrantLockPass) and compiles the routings its set-up changes, and a later
    // block takes the routings and the processor back, each with a try of nothing: the block
    // holds its locks already. Every change of the chain under the block locks takes the
    // aside lock first, so that it never meets the worker, and takes back what was set aside.
    // Waits until the worker has nothing left to do (tests and tools; blocks may run meanwhile,
    // and without them the worker serves itself after a while). Not for the audio thread.
    void WaitForAsideWork();

    // The names of the plug-in's inputs that the routing places on lanes (the product's "Input",
    // and the side-chain's name with two input buses); none counts as one.
    YArray<YString> inputNames;
    // === end of processor chain ====================================================================

protected:
    int32_t laneCount = 6;

private:
    void RegisterModuleTypes();

    // === Processor chain: state ======================================================================
    void StoreGrid(YStoreContext& context);
    void LoadGrid(YStoreContext& context);
    void ConvertForeignSettings(YXMLNode& element, YStoreContext& context);
    // The module kind the conversion makes of a foreign document's root name; null for none.
    YModuleType* FindForeignModuleType(YString name) const;
    // Deletes one processor (its cell is emptied by the caller) and the nodes that referred to it.
    void RemoveProcessor(Processor* processor);
    // Drops the installed routing and the ones compiled ahead (their nodes point at processors).
    void DropRoutings() noexcept;
    // Points every node's and row delay's lane pointers at the lane buffers as they are now (the
    // routing prepared ahead too).
    void ResolveRoutingPointers() noexcept;
    void ResolveNodePointers(std::vector<std::unique_ptr<RoutingNode>>& nodes) noexcept;
    // Compiles the grid for the switches given per slot (1: the processor takes part) into a
    // routing; with notify every routed processor is set up again first. Under the locks; without
    // touchProcessors the processors are only read (their lane masks derived aside, their MIDI
    // settings and recorded latencies left), for the worker while the blocks run.
    void CompileRouting(const std::vector<uint8_t>& switches, bool notify, CompiledRouting& compiled,
                        bool touchProcessors = true);
    // Makes the compiled routing the one the blocks run; the one before is left in it, with the
    // switches it was compiled for. Takes no memory.
    void InstallRouting(CompiledRouting& compiled) noexcept;
    // Compiles the routing for the switches of every bank of the multiparameters in Banks mode
    // that switch processors, where each processor they switch on is set up. Under the locks.
    void PrepareBankRoutings();
    // Appends the routings of every such bank, and first the one for the switches as they are
    // when compileCurrent; without touchProcessors (CompileRouting) the worker's compilation
    // while the blocks run, which only tries the link locks.
    void CompileRoutingSet(bool compileCurrent, bool touchProcessors,
                           std::vector<std::unique_ptr<CompiledRouting>>& routings);
    // The switches a multiparameter's value x sets, the others as they are; false when it links
    // no processor's "Enabled", or, without wait, when a few tries of its link lock found it busy.
    bool SwitchesAtValue(YMultiParameter& multi, double x, std::vector<uint8_t>& switches, bool wait = true);
    // The processors' "Enabled" as they are, per slot.
    std::vector<uint8_t> CurrentSwitches() const;
    // Whether every processor the switches (per slot) turn on is set up. Any thread under the
    // locks, the audio thread too: takes no memory.
    bool SwitchedOnAreSetUp(const std::vector<uint8_t>& switches) const noexcept;
    // Whether the compiled routing's nodes and stand-ins still fit the processors: each one it
    // runs set up, each one standing in still waiting. Audio thread too: takes no memory.
    bool FitsSetUps(const CompiledRouting& compiled) const noexcept;
    // In real time, at the start of a block after a processor was switched: swaps in the routing
    // compiled ahead for the switches as they are now, when its nodes and stand-ins still fit the
    // set-ups (FitsSetUps) and the latency is unchanged. Audio thread: takes no memory or frees.
    void TakePreparedRouting() noexcept;
    // A macro that reached processors switched off left its propagation there waiting (see
    // YAudioPlugin::DefersPropagationWhileOff): each block catches one such processor up, so that
    // a move reaching every voice spreads its work over blocks, as its other steps do. Audio
    // thread.
    void CatchUpSwitchedOffProcessor();
    // One pass through the routing nodes; answers whether it left every host output the bound
    // covers inside it (the last node's processor bounded those very channels).
    bool ProcessBlockPiece(float** inputs, float** outputs, int32_t n) noexcept;
    // Whether a processor's "Enabled" differs from what the last routing compilation took.
    bool IsRoutingBehindSwitches() const noexcept;
    // The tick's step for a routing behind its switches only because processors switched on
    // stand in for their set-up (the routing compiled ahead swapped in by a block): those
    // processors alone are set up and the routing for the switches compiled and installed, as a
    // set-up ahead of the switch would have left it; the rest of the chain keeps running untouched.
    // Answers false, with nothing done, when the routing is behind for anything else, and false
    // after the set-ups when the routing's latency would change (the full rebuild follows then).
    // Under the block locks; the storage built ahead for those processors is handed to them
    // right before their set-ups.
    using SetupStorageAhead = std::vector<std::pair<YAudioPlugin*, std::unique_ptr<YSetupStorageSource::Storage>>>;
    bool SetUpStandIns(SetupStorageAhead& ahead);
    // The storage of the set-ups that processors still waiting have ahead of them
    // (YSetupStorageSource): planned under the block locks, a short hold, then built with the
    // locks given back while the blocks go on. For the processors switched on, or with switches
    // (per slot) for those they turn on. GUI thread, under the store lock.
    void BuildSetupStorageAhead(SetupStorageAhead& ahead, const std::vector<uint8_t>* switches = nullptr);
    // Hands the processor's plug-in the storage built ahead for it, when it still waits for its
    // set-up; right before that set-up, under the block locks.
    void HandOverSetupStorage(SetupStorageAhead& ahead, YSubPluginSlot& slot) noexcept;
    // Offline, at the start of a block after a processor was switched: compiles the routing for
    // the switches there and then (every processor was set up with the plug-in), so that a
    // render hears the switch at its sample whatever the GUI thread does, and sets every
    // processor that went off up again there, so that it starts from silence when it comes back.
    // Audio thread.
    void FollowSwitchesInBlock();

    // --- Processors set aside (YAudioPluginModularAside.cpp) ---------------------------------------
    // What a set-aside hand-over carries: the routings the worker compiled, for the chain as it
    // was at the generation; the block that takes them gives back the ones they replace.
    struct RoutingHandOver
    {
        std::vector<std::unique_ptr<CompiledRouting>> routings;
        uint32_t generation = 0;
        // The next one given back, in the worker's list.
        RoutingHandOver* next = nullptr;
    };
    // Work asked of the worker for a processor (Processor::asideWanted).
    enum : uint8_t
    {
        kAsideSetUp = 0x01,
        kAsideRefresh = 0x02,
    };
    // Where a processor stands (Processor::asideStage): on the chain, asked to be set aside by
    // the next block, set aside (the worker works on it), done (the next block takes it back).
    enum : uint8_t
    {
        kAttached = 0,
        kAsideAsked = 1,
        kAside = 2,
        kAsideDone = 3,
    };
    // Asks the worker to look for work (any thread: never waits, takes no memory). Offline
    // nothing.
    void RequestAsideWork() noexcept;
    // Stops the worker for good (shutdown and destruction) and frees what it handed over.
    void StopAsideWork() noexcept;
    // Takes the time the worker waits for a block from the set-up's rate and longest block: a
    // few blocks' time. Set-up, under the aside lock.
    void NoteAsidePatience() noexcept;
    // Asks the worker for the work (kAsideSetUp, kAsideRefresh) for the processor. Any thread.
    void AskAside(Processor& processor, uint8_t work) noexcept;
    // The worker's run: chooses the processors with work, has them set aside, sets them up with
    // a pass of the block locks, compiles the routings their set-ups change and hands them back;
    // again while work was asked meanwhile. Worker thread.
    void RunAsideWork();
    // Marks the processors with work to do as asked, under the aside lock; answers them and,
    // when the routing the blocks run is behind its switches with nothing to set up, whether to
    // compile the routings all the same.
    void ChooseAsideWork(std::vector<Processor*>& chosen, bool& compile);
    // Waits until the blocks set the asked processors aside (or refused: they run), serving the
    // blocks' part under a try of the block locks when no block comes for a few periods; false
    // when the chain changed meanwhile or the plug-in closes. Worker thread.
    bool AwaitSetAside(std::vector<Processor*>& chosen, uint32_t generation);
    // Sets the processors set aside up (catching up their waiting propagations first), compiles
    // the routings when a set-up changed what they give and hands everything back to the blocks.
    // Worker thread, under the aside lock.
    void WorkAside(const std::vector<Processor*>& chosen, bool compile);
    // The blocks' part, at the start of a block (or the worker's under a try of the block
    // locks): sets the asked processors aside (a processor the blocks run and that is not
    // passing bypassed refuses), takes the routings handed over and the processors done back,
    // and swaps in the routing for the switches where the blocks run one behind them. Audio
    // thread under the block locks: takes no memory and frees none.
    void ServeAside() noexcept;
    // The same at the end of a block, where the worker asked for it during the block (a switch
    // that landed in it asks at once): what it sets aside is set up a period earlier than by the
    // next block's start, which matters with long blocks. Audio thread under the block locks.
    void ServeAsideAfterBlock() noexcept
    {
        if (asideAtBlock.load(std::memory_order_relaxed))
            ServeAside();
    }
    // Under the block locks and the aside lock (a chain change): every processor asked, set
    // aside or done goes back on the chain and what was handed over is dropped; the work asked
    // stays for the worker to look at again.
    void TakeBackAside() noexcept;
    // Offline, where a processor went off in a block: sets it up again at once. Audio thread
    // under the block locks.
    void RefreshInPlace();
    // Frees what a block gave back. Worker or chain-change thread.
    void FreeGivenBackRoutings() noexcept;
    // What one pass through the routing nodes is handed: the channel arrays and counts, the
    // silence and scratch blocks.
    YModularBlockContext MakeBlockContext(float** inputs, float** outputs, int32_t n, int32_t channels, int32_t stride,
                                          int32_t inputBuses, int32_t outputBuses) noexcept;
    // The longest block the chain is handed: the maximum block at the oversampling factor.
    int32_t GetLongestBlock() const noexcept;
    int32_t GetVoiceTableSize() const noexcept;

    // The installed routing's latency. The host's latency checks read it on the GUI tick while a
    // block may install a routing compiled ahead (which keeps the same latency).
    std::atomic<int32_t> latency{0};
    int32_t rowCount = kDefaultRowCount;
    std::vector<std::unique_ptr<RoutingNode>> routingNodes;
    // Per slot, of the routing in use: the processors switched on that stand in as silence
    // until they are set up (CompiledRouting::standIns).
    std::vector<uint8_t> routingStandIns;
    bool zeroBeforeMix = false;
    std::vector<uint8_t> directInput;
    std::vector<YModularRoutingCompiler::MixEntry> finalMix;
    YModularLaneBuffers laneBuffers;
    // Cell (lane, row) at lane x rows + row; not owning.
    std::vector<Processor*> grid;
    // The row masks of the last compilation (rows + 1 each).
    std::vector<uint64_t> rowLive;
    std::vector<uint64_t> rowSteal;
    std::vector<uint64_t> rowWritten;
    std::atomic<int32_t> rebuildGuard{0};
    // Raised by a routing rebuild around the chain's set-up that follows a switch, under the
    // block locks: the processors switched off keep the set-up they hold (Processor::Setup).
    bool keepSwitchedOffSetups = false;
    // Raised when a processor's "Enabled" is applied (any thread); the next block looks whether
    // the routing is behind.
    std::atomic<bool> switchApplied{false};
    // The worker of the processors set aside: a growth task of the task scheduler, requested
    // from any thread.
    std::unique_ptr<YGrowthTask> asideTask;
    // Held by the worker while it works on processors set aside, and by every change of the
    // chain under the block locks, innermost: nothing else is taken while it is held, and the
    // worker waits for no other lock under it.
    YCriticalSection asideLock;
    // Something for the next block to serve: processors asked or done, routings handed over.
    std::atomic<bool> asideAtBlock{false};
    // The blocks that served the processors set aside, counted: the worker's sign that blocks run.
    std::atomic<uint32_t> asideServings{0};
    // Every chain change under the block locks counts one: work planned before one is dropped.
    std::atomic<uint32_t> chainGeneration{0};
    // The routings the worker compiled, for the next block; and the ones a block gave back, for
    // the worker to free.
    std::atomic<RoutingHandOver*> routingsHandedOver{nullptr};
    std::atomic<RoutingHandOver*> routingsGivenBack{nullptr};
    // The latest value of a banks multiparameter coming to a block from another thread
    // (PrepareForComingValue): the worker sets up what it switches on ahead of it.
    std::atomic<int32_t> comingIndex{-1};
    std::atomic<double> comingValue{0.0};
    // The worker found the routing for the switches changing the latency: only the full rebuild
    // under the block locks, which reports it, brings it (RebuildRouting).
    std::atomic<bool> asideLatencyChange{false};
    // The plug-in closes: the worker stops.
    std::atomic<bool> asideClosing{false};
    // How long the worker waits for a block to serve it (NoteAsidePatience), set at set-up.
    std::atomic<double> asidePatienceSeconds{0.005};
    // The routings compiled ahead for the switches each bank of a multiparameter sets, under the
    // host's locks; a processor of a bank still waiting for its set-up stands in as silence on its
    // lanes, so that a switch to the bank never hands the input on through them. A block that swaps one in leaves the routing
    // it replaced in its place, for a switch back.
    std::vector<std::unique_ptr<CompiledRouting>> preparedRoutings;
    std::vector<uint8_t> laneOutputs;
    // Silence read for host channels that are missing, and the scratch for a second channel
    // nobody reads; both sized at set-up for the longest block.
    std::vector<float> silence;
    std::vector<float> scratch;
    // === end of processor chain: state ===============================================================
};

} // namespace corvale
