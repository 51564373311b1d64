#pragma once

#include "core/containers/YArray.h"
#include "dsp/delay/YDelayLine.h"
#include "dsp/signals/YSignalBlockArrays.h"
#include "processors/YChannelDelay.h"
#include "processors/YProcessorModule.h"
#include "processors/reverb/YReverbDynamics.h"
#include "processors/reverb/YReverbEarlyGenerator.h"
#include "processors/reverb/YReverbEqualizer.h"
#include "processors/reverb/YReverbLateGenerator.h"
#include "processors/YReverbValueProperties.h"
#include "plugin/YAudioPlugin.h"
#include "plugin/YSetupStorageSource.h"
#include "plugin/parameters/YPanoramaParameter.h"
#include "plugin/parameters/YPropertyParameter.h"
#include "plugin/parameters/YSwitchParameter.h"
#include "plugin/parameters/YToggleParameter.h"

#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>

namespace corvale
{

// The reverb processor "Lumbrook": one plug-in that the modular host creates by name and runs as
// one of its processors. It holds by value its global parameters, four early-reflection
// generators, six late-reverberation generators, the dynamics section, the two equalizer stages
// (the second in mid/side), the per-channel predelay lines of its output stage and the right
// channel's delay line. Its set-up sizes every per-channel state for the channel count and sample
// rate; its deferred set-up (audio thread, before a block) keeps the late generators' node trees
// and the dynamics settings in line with their parameters (a parameter that asks for the set-up
// raises the module base's request); its update pass (editor side) refreshes the late
// generators' status lines. Parameters are defined once, in the order Globals, Early, Late,
// Dynamics, Equalizer, Equalizer M/S.
class YLumbrookPlugin : public YProcessorModule, public YSetupStorageSource
{
public:
    static constexpr int32_t kEarlyGeneratorCount = 4;
    static constexpr int32_t kLateGeneratorCount = 6;
    // The random state every set-up starts the generators' draws from.
    static constexpr uint64_t kSetupSeed = 0x27659335;
    // The module kind's id and name in the modular host's registry.
    static constexpr const char* kKindId = "Lumb";
    static constexpr const char* kKindName = "Lumbrook";

    // The module factory: a new reverb with the record of the plug-in that hosts it.
    static YAudioPlugin* Create(const YPluginCreateInfo& record);

    explicit YLumbrookPlugin(const YPluginCreateInfo& record);
    ~YLumbrookPlugin() override;

    // The base's definitions, the creation settings, then Globals, Early, Late, Dynamics and the two
    // Equalizer groups in that order.
    void DefineParameters() override;
    // For a new sample rate, block size or channel count (under the processing lock): the
    // modulation span, the generators' set-ups from one random state, the equalizers (the mid/side
    // one for at most two channels) with their analyzers, the dynamics channels, and every
    // predelay line sized to the channel count and emptied.
    void SetupProcessing() override;
    // The running generators' lines, trees and filter states.
    void TouchProcessingState(int32_t samples) const noexcept override;
    // Late generators 0 to 5 follow their panel switches and parameters (settings are applied to
    // the running trees; new trees are built on the task scheduler and swapped in by a later pass,
    // which this one requests while a build or a crossfade is under way; an error stays with its
    // generator); then the dynamics settings; then the change event is posted once the
    // definitions are done. Audio thread, before a block.
    void DeferredSetup() override;
    // Waits until no late generator's build is under way; the next deferred set-up swaps the
    // finished trees in. Not for the audio thread (tests and offline tools).
    void WaitForLateBuilds() const;
    // The block process: the generators early and late, serially or in parallel, through the
    // output chain and the dry/wet mix; at most 1,024 samples at a time through the scratch the
    // set-up reserved (silence when none was reserved for the channel count). Audio thread.
    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t n) override;
    // The base's state (every parameter), then the children "ERTaps0" to "ERTaps3" (the early
    // generators' taps), "Eq" and "Analyzer", "EqMS" and "AnalyzerMS" (the equalizers' editor
    // states and analyzer settings) and "DynamicMeters2" (the dynamics meters), each found in any
    // letter case. A load leaves the part of a missing child as it is and adds nothing to the
    // document. A failure ends it as the base's does (HasStoreFailure). Store thread.
    void Store(YStoreContext& context) override;
    // The base's store of one parameter with its section; an early generator's panel switch also
    // carries the generator's taps in the same element, so its section presets keep them.
    bool StoreParameter(YParameter* parameter, YStoreContext& context) override;
    // The base's editor set-up, then the taps graphs'.
    void SetupGUI() override;
    // The base's update pass, the repaint of the equalizers' analyzer views (while the editor is
    // shown), then the late generators' status lines when one changed. Nothing leaves it.
    void ProcessUpdate() override;
    // The silence the plug-in waits for before it sleeps: GetSleepDelaySamples.
    int32_t GetSleepTail() const override { return GetSleepDelaySamples(); }

    // The global predelay plus the predelays of the active late generators, in samples at the
    // sample rate, rounded up.
    int32_t GetSleepDelaySamples() const;
    // Shows each late generator's new status on its status line, where one is attached. GUI
    // thread.
    void UpdateLateStatus();
    // The late generators' part of the set-up, drawing from the set-up's random state; each takes
    // the tree built ahead for it where that is the tree it would build.
    void SetupLateGenerators(uint64_t& seed);
    // The trees of the late generators switched on, for a plug-in never set up: the first set-up's
    // largest storage (YSetupStorageSource).
    std::unique_ptr<Storage> PlanSetupStorage(double processingRate, int32_t channels) override;
    void AdoptSetupStorage(std::unique_ptr<Storage> storage) noexcept override;
    // The early generators' taps graphs follow their generators: each shows the taps below its
    // complexity (rounded up, at most 64), set 1 only while the generator is not monophonic. GUI
    // thread.
    void UpdateTapsGraphs();
    // Change callbacks of the parameter groups: a generator's complexity, length or monophonic
    // switch changed (the taps graphs follow); a tap changed (the taps graphs' displays repaint);
    // a late generator's algorithm text changed (the plug-in and those that enclose it wake up).
    void OnEarlyTapsChanged(const YParameterEventPayload& payload);
    void InvalidateEarlyGraphs(const YParameterEventPayload& payload);
    void OnAlgorithmChanged(const YParameterEventPayload& payload);

    // Keep "Mid" and "Side" from being on together; the guard makes the callback that the other
    // one's change fires return at once.
    void OnMidChanged(const YParameterEventPayload& payload);
    void OnSideChanged(const YParameterEventPayload& payload);

    int32_t GetModulationSpan() const noexcept { return modulationSpan; }
    bool AreDefinitionsDone() const noexcept { return definitionsDone; }
    // Whether a late generator's status changed since the update pass last looked.
    bool IsLateStatusChanged() const noexcept { return lateStatusChanged.load(std::memory_order_acquire); }

    // --- Globals ---
    YSwitchParameter globals;
    YPercentParameter dryWet;
    YTimeParameter predelay;
    YPercentParameter earlyLate;
    YWideningParameter widening;
    YDecibelParameter gain;
    YGainParameter volume;
    YPanoramaParameter panorama;
    YBipolarTimeParameter rightDelay;
    YToggleParameter mid;
    YToggleParameter side;
    YToggleParameter swapLeftRight;
    YToggleParameter invert;
    YToggleParameter parallel;
    YToggleParameter gainCompensation;

    // One line per channel: the global predelay of the output stage (two inline, then a power of
    // two on the heap).
    YArray<YChannelDelay, 2> predelayLines;
    // The right channel's delay ("Right delay").
    YDelayLine rightDelayLine;

    YReverbEarlyGenerator earlyGenerators[kEarlyGeneratorCount];
    YReverbLateGenerator lateGenerators[kLateGeneratorCount];

    // The dynamics section; its side chain's band parameters belong to the plug-in.
    YReverbDynamics dynamics{this};
    // Equalizer 0 over the channels, equalizer 1 over the mid/side form of the first two.
    YReverbEqualizer equalizers[2]{YReverbEqualizer(false), YReverbEqualizer(true)};

    // Posted (deferred, without payload) after every deferred set-up once the definitions are
    // done; the editor subscribes.
    YPluginEvent ReverbChanged;

    // --- Block processing (YLumbrookPluginProcess.cpp) ---
    // The longest sub-block the block scratch holds; longer calls run in pieces of this size.
    static constexpr int32_t kMaxBlockSamples = 1024;
    // The set-up's step for the block process: the scratch for the channel count and 1,024
    // samples, and every predelay, tap line and the right delay sized for what its parameters ask
    // now, so that the blocks after a set-up allocate nothing.
    void PrepareBlockProcessing();
    // Where an equalizer runs in the block (0 "Input", 1 "Input after dynamics", 2 "Reverb",
    // 3 "Reverb after dynamics", 4 "Output"), or -1 while it has no place.
    int32_t GetEqualizerLocation(int32_t index) const noexcept;
    // Whether the dynamics section runs, and whether before the generators ("Pre").
    bool IsDynamicsActive() const noexcept;
    bool IsDynamicsPre() const noexcept;
    // Equalizer 0 or 1 in place on the buffers; nothing while it is switched off.
    void ProcessEqualizer(int32_t index, float* const* buffers, const float* const* sideChain, int32_t n);
    // The dynamics section from in into out (in place when they are the same buffers).
    void ProcessDynamics(const float* const* dry, const float* const* in, const float* const* sideChain,
                         float* const* out, int32_t n);

private:
    // The switches every block reads, side by side: the parameters are bound to these variables
    // and the block reads them here, from one cache line, instead of from some twenty-five
    // parameter objects spread over the plug-in and its generators (each a line of its own, out
    // of the cache after the host's other work between two blocks).
    struct alignas(64) YBlockSwitches
    {
        struct Generator
        {
            bool early = false;
            bool modulation = false;
            bool invert = false;
            bool highPass = false;
            bool lowPass = false;
        };
        Generator early[kEarlyGeneratorCount];
        Generator late[kLateGeneratorCount];
        bool parallel = false;
        bool gainCompensation = false;
        bool invert = false;
        bool swapLeftRight = false;
        bool mid = false;
        bool side = false;
        // The early/late balance's angle of the last block and its two gains (the cosine and
        // sine of it): the balance seldom moves, so a block rarely computes them. Audio thread.
        float earlyLateAngle = std::numeric_limits<float>::quiet_NaN();
        float earlyGain = 1.0f;
        float lateGain = 0.0f;
    };
    // Binds the block's switches to blockSwitches, each keeping the value it holds. Construction.
    void BindBlockSwitches() noexcept;
    // A switch's value where the block reads it, as the parameter reads it (a relaxed atomic: a
    // host may set it from another thread). Audio thread.
    static bool IsOn(const bool& variable) noexcept
    {
        return std::atomic_ref<bool>(const_cast<bool&>(variable)).load(std::memory_order_relaxed);
    }
    YBlockSwitches blockSwitches;

    // The late generators' trees built ahead, until the next set-up takes them.
    struct YLateTreesAhead;
    std::unique_ptr<Storage> setupStorage;

    // One sub-block of at most kMaxBlockSamples samples.
    void ProcessBlock(const float* const* inputs, const float* const* sideChain, float* const* outputs, int32_t n);
    // One early or late generator's part of the block; see ProcessBlock.
    struct YBlockLevels;
    void ProcessEarlyGenerator(int32_t index, const float* const* source, float* const* outputs, int32_t n,
                               YBlockLevels& levels);
    void ProcessLateGenerator(int32_t index, const float* const* source, float* const* outputs, int32_t n,
                              YBlockLevels& levels);
    // The global steps after the generators: output stage, gain and volume, right delay, swap,
    // mid or side.
    void ProcessGlobalOutput(float* const* outputs, int32_t n);

    // Block scratch reserved by PrepareBlockProcessing: per channel an input-mix, a generator
    // output and a processed-input buffer of kMaxBlockSamples, the ring chunk and the
    // modulation offsets.
    YFloatArray blockScratch;
    YArray<double> modulationOffsets;
    YArray<float*, 2> mixBuffers;
    YArray<float*, 2> generatorBuffers;
    YArray<float*, 2> processedBuffers;
    float* ringChunk = nullptr;
    int32_t scratchChannels = 0;
    // The pointer tables of a piece of a call longer than the scratch.
    YArray<const float*, 4> pieceInputs;
    YArray<float*, 2> pieceOutputs;

    // The Globals group, in its order.
    void DefineGlobalParameters();
    // The Early and Late groups.
    void DefineEarlyParameters();
    void DefineLateParameters();
    // The Dynamics group and the Equalizer group of equalizer 0 or 1.
    void DefineDynamicsParameters();
    void DefineEqualizerParameters(int32_t index);
    // Raises the late-status mark when a generator published a status the editor has not taken.
    void NoteLateStatus() noexcept;
    // The exclusivity step shared by OnMidChanged and OnSideChanged: turns other off when on.
    void TurnOffOther(YToggleParameter& other);

    // Samples: (int)(sample rate x 0.005), written by the set-up.
    int32_t modulationSpan = 0;
    // Set by the deferred set-up when a status changed; taken by the editor's update pass.
    std::atomic<bool> lateStatusChanged{false};
    bool definitionsDone = false;
    // 0 while no exclusivity callback runs.
    std::atomic<int32_t> exclusiveToggleGuard{0};
};

// Enters the reverb ("Lumb", the modular host's kind "Lumbrook") in the process-wide module
// factory table. The product's start-up calls it (beside RegisterProcessorModules), and tests;
// calling it again changes nothing. Any thread.
void RegisterReverbModule();

} // namespace corvale
