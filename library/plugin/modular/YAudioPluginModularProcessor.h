#pragma once

#include "core/strings/YString.h"
#include "io/store/YStoreContext.h"
#include "plugin/modular/YAudioPluginModular.h"
#include "plugin/modular/YModuleType.h"
#include "plugin/modular/YProcessorBanks.h"
#include "plugin/modular/YProcessorLaneRouting.h"
#include "plugin/modular/YProcessorMIDIFilter.h"
#include "plugin/modular/YSubPluginSlot.h"

#include <atomic>
#include <cstdint>

namespace corvale
{

// One processor of the modular host: a sub-plug-in slot whose plug-in a module kind's factory
// made, with what the host needs to place, route, switch and trigger it: the lanes it reads,
// steals and writes (YProcessorLaneRouting), mute and skip-when-bypassed, the display feed, the
// MIDI filter and note triggers its plug-in's MIDI part asks (YProcessorMIDIFilter), the banks of
// stored plug-in states that "Bank" selects (YProcessorBanks) and a free notes text. Its store routine writes and reads every setting on the processor's element.
// Built, stored and deleted on the GUI or loading thread under the host's locks; the routing
// rebuild reads it there; the audio thread reads what the last rebuild derived, and the MIDI hook
// runs inside the plug-in's MIDI handling.
class YAudioPluginModular::Processor : public YSubPluginSlot
{
public:
    // Builds the slot (its plug-in from the kind's factory, attached to the host and appended to
    // its processor list), sizes the lane lists to the host's lanes, sets "Enabled" up (a change
    // rebuilds the host's routing; while it is off the plug-in's set-ups wait), relays the plug-in's latency changes to the host and installs
    // the MIDI hook. A kind without a factory raises YException "Module not found: " and the name,
    // and nothing is appended.
    Processor(YAudioPluginModular& host, const YModuleType& type, const YString& instanceId);
    ~Processor() override;

    // Runs the plug-in's set-up that waited for "Enabled" (a switched-off processor is not set up),
    // once the switch is on. Under the host's locks: in real time off the audio thread (the
    // routing's rebuild), offline inside the block where the switch lands.
    void SetupIfSwitchedOn();
    // Sets the plug-in up while its switch is still off, when its set-up waits for the switch: a
    // switch about to come on (the routing prepared ahead of it).
    void SetupAheadOfSwitch();
    // In real time, where a block applies the switch on to a plug-in set up before (the next
    // block swaps the routing in and runs it): the plug-in's deferred set-up step, which its
    // settings asked for while it was off, runs here and not at the start of that first block,
    // which finds the plug-in's state cold as well. Audio thread, inside the block loop.
    void TakeSetupStepAheadOfFirstBlock() noexcept;
    // The slot's set-up; inside the chain's set-up that follows a switch (a routing rebuild), a
    // processor switched off whose plug-in is set up for the host's view as it is keeps that
    // set-up and its state: a switch back to it then swaps in its routing compiled ahead, live
    // from its first block, as for a processor that was never switched off. Elsewhere (a host's
    // set-up) a processor switched off whose plug-in was set up since the processor was made is
    // set up again all the same, as one never switched off would be (a load of settings keeps
    // that history); one never set up is held back.
    void Setup() override;

    // The slot's meters, then "Enabled" and "Bank", under the prefix.
    void RegisterMeters(YAudioPluginWithFX& owner, const YString& prefix) override;
    // "Enabled" is on, the plug-in is set up and not passive.
    bool IsActive() const override;
    // Marks the name changed and repaints (as every slot does), then lets the host's editor show
    // the change.
    void OnPluginChanged() override;

    // Derives the lane masks and lists for the lane the processor sits in, forgets the triggers'
    // pedal and controller states and gives the plug-in the bus counts of its inputs and outputs.
    // Routing rebuild, under the host's locks.
    void ComputeLaneMasks(int32_t ownLane);
    // Copies the MIDI input settings into the plug-in's MIDI part. Routing rebuild.
    void ApplyMIDIInputSettings();
    // The host's voice filter for this processor: the MIDI channel, note range, pedal and velocity
    // layers, and the plug-in not bypassed. Audio thread.
    bool AcceptsNote(const YMIDIEvent& note, bool hostPedalDown) const noexcept;

    // Writes or reads every setting of the processor on the context's element (the kind's name
    // and instance id, switches, routing, MIDI, notes, triggers, the slot's "Renamed" and plug-in
    // state, and the read-only "Bypass"). Element-tree failures pass to the caller.
    void Store(YStoreContext& context);

    // The block of the processor's routing node (YAudioPluginModularRouting.cpp): the mapped
    // pointers refreshed from the host, the input meters, the plug-in's block entry (only its
    // bounded pass-through while it is bypassed and has nothing else to do), mute, the output
    // meters, the display feed and the node's row delay; nothing at all while the plug-in is
    // bypassed with "DWB" on. The plug-in's own failures are reported and the block goes on.
    // Answers whether the plug-in's block left its outputs bounded (not after a failure or a
    // skip). Audio thread.
    bool Process(RoutingNode& node, const YModularBlockContext& context) noexcept;
    // One voice's block of the node (YAudioPluginModularVoices.cpp) with the processor's
    // sub-record of the voice, reading and writing the given lane buffers where private is set:
    // answers 1 when skipped ("DWB"), 3 when the plug-in failed or answered 3, else its answer.
    int32_t Process(RoutingNode& node, intptr_t argument, YVoiceRecord& subRecord, const YModularBlockContext& context,
                    YModularLaneBuffers& store, bool privateBuffers) noexcept;

    // Sets the node's channel pointers for the block: the host's channels where a map names one
    // (silence or the scratch for a channel the host left out), the resolved lane buffers
    // elsewhere; in a mono block the second channel repeats the first (the scratch for a host
    // output when the plug-in writes two). Audio thread.
    static void RefreshPointers(RoutingNode& node, const YModularBlockContext& context,
                                bool wantsTwo) noexcept;
    // The same for a node whose pointers are as resolved in a block of the resolved channel count
    // (not a mono block over a wider stride): only the mapped slots take the host's channels.
    static void TakeHostChannels(RoutingNode& node, const YModularBlockContext& context) noexcept;

    YAudioPluginModular& GetModularHost() const noexcept { return *modularHost; }
    const YModuleType& GetModuleType() const noexcept { return *moduleType; }
    int32_t GetFeedIndex() const noexcept { return routing.GetFeedIndex(); }

    // The plug-in's latency in samples, recorded by the routing compiler.
    int32_t latency = 0;
    YProcessorLaneRouting routing;
    // "Mute": the host silences the outputs after processing.
    bool mute = false;
    // "DWB": while the plug-in is bypassed the host does not process it at all.
    bool skipWhenBypassed = false;
    // The MIDI hook with the MIDI input, trigger and velocity-layer settings.
    YProcessorMIDIFilter midiFilter;
    // "Notes": a free text kept with the processor.
    YString notes;
    // "SynchronizePhaseIndex": kept with the processor's stored element, -1 when unset.
    int32_t synchronizePhaseIndex = -1;
    // The banks and "Bank".
    YProcessorBanks banks;

    // --- Set aside (YAudioPluginModularAside.cpp) -------------------------------------------------
    // The work the host's worker owes the plug-in (kAsideSetUp, kAsideRefresh), asked from any
    // thread and taken by the worker.
    std::atomic<uint8_t> asideWanted{0};
    // Where it stands (kAttached to kAsideDone): changed by the blocks under the block locks, by
    // the worker, and by chain changes under both the block locks and the aside lock.
    std::atomic<uint8_t> asideStage{0};
    // What the worker does in its run: kAsideSetUp or kAsideRefresh. Written under the aside
    // lock before the processor is asked.
    std::atomic<uint8_t> asideWork{0};
    // Whether the worker sets the plug-in up for the first time, asked, aside or done: the
    // routings compiled with it standing in still fit it until the blocks take it back.
    bool IsAsideForSetUp() const noexcept
    {
        return asideStage.load(std::memory_order_acquire) != kAttached &&
               asideWork.load(std::memory_order_relaxed) == kAsideSetUp;
    }
    // Whether the plug-in ran a block since its last set-up: its lines and states hold sound.
    std::atomic<bool> heardSinceSetUp{false};
    // The node's block while the plug-in is set aside: the input bounded into the outputs while
    // it is bypassed, silence otherwise. Audio thread.
    static void StandIn(RoutingNode& node, const YModularBlockContext& context, bool bypassed) noexcept;

private:
    // The plug-in's set-up with the switch off, for a processor about to be or used before.
    void SetupWhileSwitchedOff();
    // Records a set-up that ran (not held back by the switch).
    void NoteSetUp() noexcept;

    YAudioPluginModular* modularHost;
    const YModuleType* moduleType;
    bool setUpBefore = false;
};

} // namespace corvale
