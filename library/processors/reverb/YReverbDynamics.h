#pragma once

#include "dsp/dynamics/YDynamicsCurve.h"
#include "dsp/dynamics/YDynamicsSettings.h"
#include "dsp/envelopes/YEnvelope.h"
#include "dsp/meters/YMeterItem.h"
#include "dsp/meters/YMeterProcessor.h"
#include "dsp/meters/YMeters.h"
#include "eq/YDynamicsProcessor.h"
#include "processors/YReverbValueProperties.h"
#include "plugin/parameters/YDynamicsGraphModel.h"
#include "plugin/parameters/YListParameter.h"
#include "plugin/parameters/YPropertyParameter.h"
#include "plugin/parameters/YSectionTabParameter.h"
#include "plugin/parameters/YSwitchParameter.h"
#include "plugin/parameters/YToggleParameter.h"

#include <atomic>
#include <cstdint>

namespace corvale
{

class YLockable;
class YParameterOwner;
class YStoreContext;
struct YDynamicsStage;

// The meters of the reverb's dynamics panel ("DynamicMeters2"): the plug-in's critical section is
// their lock; gains are shown over 48 dB.
class YReverbDynamicsMeters : public YMeters
{
public:
    static constexpr double kDecibelRange = 48.0;

    YReverbDynamicsMeters() : YMeters(kDecibelRange) {}
};

// One meter of the dynamics panel: a level processor, its level-bar view (with its display
// factors) and its time-graph curve, made at construction and handed to the section's meters by
// Register. A registered item is fed only while its meters show the view or want the curve's data.
class YReverbDynamicsMeterItem : public YMeterItem
{
public:
    YReverbDynamicsMeterItem(const char* name, double firstDisplayFactor);

    void CreateParts(const YString& viewName, const YString& sourceName) override;
    // Hands the block to the processor when the item is registered and its meters want the
    // data: at most the meters' channel count. Audio thread; under the plug-in's critical section.
    void Offer(const float* const* buffers, int32_t count, int32_t channels) noexcept;

private:
    double firstDisplayFactor;
};

// The reverb's dynamics section: a gate and a compressor or expander over one level detector, with
// input and output gains and a dry/wet depth. The plug-in holds one by value and runs it on its
// input or on the reverberation. Configure runs in the plug-in's deferred set-up, SetupChannels in
// its set-up (both on the set-up side, never beside a block); Process on the audio thread, which
// takes no lock but tries the critical section for the meter offers.
class YReverbDynamics : public YDynamicsGraphModel
{
public:
    // Builds the parameters with their ranges and defaults and the dynamics engine with its
    // side chain, whose band parameters belong to the module.
    explicit YReverbDynamics(YParameterOwner* module);

    // Names the group's parameters for the owner under their "D" keys, in the group's order, with
    // their help texts, flags, colours and display bytes; the switch starts off, the gate on and
    // the compressor off; the sub-panels (Globals, Gate, Compressor) stay inside the group. Then
    // each threshold handle announces its parameter's change when dragged, and the graph reads
    // out its points with FormatDynamicsReadout for the owner.
    void Define(YParameterOwner* owner);
    // Fills stages (room for two) from the switches and values, gate first, and answers their
    // number: thresholds squared (power), a ratio of 20 infinite (1.7e308), the gate's knee
    // squared, the compressor's knee 0 when its threshold is 1.
    int32_t BuildStages(YDynamicsStage* stages) const noexcept;
    // Turns the parameters into the engine's settings: the threshold handles follow their stage
    // switches always; with the section off nothing else changes. parameterLock guards the
    // transfer-curve display. Runs in the deferred set-up on the audio thread: after
    // SetupChannels it allocates nothing (curves within their room, windows and look-ahead grown
    // as SetupChannels set). Answers false, changing nothing, while a longer look-ahead finds no
    // spare line: the owner asks for the deferred set-up again.
    bool Configure(double sampleRate, YLockable* parameterLock);
    // Sizes and resets the per-channel records for channels at the rate, with room for the curves
    // that Configure rebuilds; the RMS and peak-hold windows and the look-ahead lines are sized
    // by the Configure that follows for the settings then, and grow later from the process's
    // spares (kept here for the longest times), or in place when rendering offline. The engine
    // takes parameterLock, the meters criticalSection. Set-up path; allocates.
    void SetupChannels(int32_t channels, double sampleRate, YLockable* parameterLock,
                       YLockable* criticalSection, bool offline = false);
    // One block over channels channels: in to out (they may be the same), listening to dry with
    // "DDrySideChain", else to side when hasSideChain, else to in (the engine uses that source
    // only with its external detector flag). side needs channels entries when hasSideChain. The
    // meter offers try criticalSection and are skipped when it is busy. Audio thread.
    void Process(float* const* dry, float* const* in, float* const* side, float* const* out, int32_t count,
                 int32_t channels, bool hasSideChain, YLockable* criticalSection) noexcept;

    // The detector source Process hands the engine.
    float* const* SelectSource(float* const* dry, float* const* in, float* const* side,
                               bool hasSideChain) const noexcept;

    // --- YDynamicsGraphModel (the dynamics panel's graph) ---
    YEnvelope& GetTransferCurve() noexcept override { return transferCurve; }
    // The square root of the first channel's detector level (its envelope, a power) after the
    // last block; negative before the first block.
    double GetDetectorLevel() const noexcept override;
    int32_t GetThresholdCount() const noexcept override { return 2; }
    // The gate's handle, then the compressor's.
    YThresholdMarker& GetThreshold(int32_t index) noexcept override;
    // graphReadout's text (empty without one).
    YString FormatReadout(double x, double y) const override;

    bool IsActive() const noexcept { return active; }
    int32_t GetChannelCount() const noexcept { return channelRecords.Count(); }

    // Parameters, in the group's order.
    YTabParameter tab;
    YSwitchParameter dynamics;
    YSwitchParameter globals;
    YToggleParameter pre;
    YToggleParameter sideChain;
    YToggleParameter drySideChain;
    YPercentParameter depth;
    YSquareTimeOffParameter rmsLength;
    YDecibelParameter gainIn;
    YDecibelParameter gainOut;
    YTimeParameter attack;
    YTimeParameter release;
    YListParameter releaseMode;
    YTimeParameter peakHold;
    YTimeOffParameter lookAhead;
    YFrequencyParameter bandPassMin;
    YFrequencyParameter bandPassMax;
    YSwitchParameter gate;
    YPlainGainParameter gateThreshold;
    YRatioParameter gateRatio;
    YPercentParameter gateKnee;
    YDecibelParameterOf<YQuarticLaw<YNumberProperty>> gateRange;
    YSwitchParameter compressor;
    YPlainGainParameter compThreshold;
    YRatioParameter comprRatio;
    YPercentParameter compKnee;
    YDecibelMaxTextParameter compRange;

    // The engine: detector, side chain and gain stage, with one record per channel.
    YDynamicsProcessor processor;
    YDynamicsChannelArray channelRecords;

    // Display objects of the dynamics panel: the transfer curve in amplitudes, the meters with
    // their items (input meter, channel maximum, then input, side-chain and output signals) and
    // the two threshold handles.
    YEnvelope transferCurve;
    YReverbDynamicsMeters meters;
    YReverbDynamicsMeterItem standardItem{"Gain reduction", 0.5};
    YReverbDynamicsMeterItem maximumItem{"Maximum", 0.5};
    YReverbDynamicsMeterItem inputItem{"Input", 0.8};
    YReverbDynamicsMeterItem sideChainItem{"Side-chain", 0.8};
    YReverbDynamicsMeterItem outputItem{"Output", 0.8};
    YThresholdMarker gateMarker;
    YThresholdMarker compressorMarker;
    // The transfer-curve graph's read-out text of a point and its owner, set by the definitions.
    using ReadoutFunction = YString (*)(double x, double y);
    ReadoutFunction graphReadout = nullptr;
    YParameterOwner* graphOwner = nullptr;
    // The colour of the group's heads.
    static constexpr uint32_t kColour = 0xFF7F5D00;

    static constexpr double kInfiniteRatio = 1.7e308;
    static constexpr int32_t kReleaseModeCount = 6;
    // The longest RMS window, peak hold and look-ahead the parameters allow, in seconds.
    static constexpr double kMaxWindowSeconds = 1.0;
    // Points a rebuilt curve may hold without allocating.
    static constexpr int32_t kCurvePointRoom = 64;

private:
    // What Configure fills and rebuilds the curves in, reserved by SetupChannels.
    YDynamicsSettings settings;
    YDynamicsCurveRoom curveRoom;
    // The first channel's detector level (a power) after the last block, for the graph.
    std::atomic<double> shownDetectorLevel{-1.0};
    // The copy of the "Dynamics" switch the last Configure took; the block stage runs only while set.
    bool active = false;
    // How the detector windows grow after the set-up's Configure.
    YStorageGrowth windowGrowth = YStorageGrowth::Spares;

    // Sets how the detector windows and the look-ahead lines grow.
    void SetWindowGrowth(YStorageGrowth growth) noexcept;
    // The look-ahead the parameter asks for at the rate, in samples, within the longest.
    int32_t GetLookAheadSamples(double sampleRate) const noexcept;
};

} // namespace corvale
