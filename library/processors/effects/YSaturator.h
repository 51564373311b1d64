#pragma once

#include "core/containers/YArray.h"
#include "dsp/dynamics/YDynamicsCurve.h"
#include "dsp/dynamics/YDynamicsSettings.h"
#include "dsp/envelopes/YEnvelopeEvaluator.h"
#include "dsp/dynamics/YSaturatorDisplayModel.h"
#include "dsp/signals/YSignalBlockArrays.h"
#include "dsp/YWaveshaper.h"
#include "eq/YDynamicsProcessor.h"
#include "processors/YProcessorModule.h"
#include "processors/YProcessorModuleMB.h"
#include "plugin/parameters/YListParameter.h"
#include "plugin/parameters/YPropertyParameter.h"
#include "plugin/parameters/YSwitchParameter.h"
#include "plugin/parameters/YToggleParameter.h"

#include <atomic>
#include <cstdint>

namespace corvale
{

// A level held as the square root of its linear value, shown and typed as the decibels of the
// value ("silence" below 1e-10); no gain support.
using YVolumeValueParameter = YGainParameterOf<YGainProperty, false>;

// The processing state of a saturator: the waveshaper with one anti-aliasing state per channel,
// the compander's channel records and the compander gains of the block being processed. Sized by
// the owner's set-up; used on the audio thread.
struct YSaturatorCore
{
    YWaveshaper shaper;
    YArray<YWaveshaperState, 0, YHeapKind::Aligned32> shaperStates;
    YDynamicsChannelArray companderChannels;
    // One row of `room` gains per channel.
    YFloatArray companderGains;
    int32_t room = 0;
    // The channel pointers of the piece being processed: into the inputs, the outputs and the
    // rows of gains.
    YArray<float*> inputPointers;
    YArray<float*> outputPointers;
    YArray<float*> gainPointers;
};

// The saturator ("Saturator"; stored processors of the old type "Limiter" are created as one):
// an optional compander around the whole chain (a compressor before the shaping whose gain is
// divided out again afterwards), a saturation curve of nine shapes with a threshold, an "analog"
// even-harmonic term and a dry/wet mix, clipping after the saturation or at the end, a generator
// of the 2nd to 5th harmonics and an output gain. Parameter changes reach the curve and the
// compander through the deferred set-up, which runs on the audio thread and allocates nothing.
class YSaturator : public YProcessorModule, public YSaturatorDisplayModel
{
public:
    static constexpr int32_t kModeCount = 10;
    static constexpr int32_t kModeDisabled = 9;
    // A compander "Ratio" at this value is an infinite ratio (a limiter).
    static constexpr double kInfiniteRatioParameter = 20.0;
    static constexpr double kInfiniteRatio = 1.7e308;
    // The top of the compander's transfer curve in dB.
    static constexpr double kCompanderCurveTop = 20.0;
    // The share of the compander's automatic make-up gain.
    static constexpr double kCompanderMaximize = 0.5;
    // The compander restore never divides by a gain below this.
    static constexpr float kSmallestCompanderGain = 1e-5f;

    explicit YSaturator(const YPluginCreateInfo& record);

    void DefineParameters() override;
    void SetupProcessing() override;
    // Sets the curve and, with the compander on, its detector and transfer curve.
    void DeferredSetup() override;
    void ProcessUpdate() override;
    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t n) override;

    // The saturation chain of one block from the inputs into the outputs, without the output
    // gain. Audio thread; allocates nothing.
    void ProcessCore(float** inputs, float** outputs, int32_t n) noexcept;

    // Whether this instance is a band of a multiband saturator (its parameter numbers differ).
    bool IsBand() const noexcept { return band; }
    bool IsSaturationActive() const noexcept { return saturationActive; }
    bool IsCompanderActive() const noexcept { return companderActive; }
    YSaturatorCore& GetCore() noexcept { return core; }
    YDynamicsProcessor& GetCompander() noexcept { return compander; }
    // The settings the compander was last set up from (its curve mapped into the detector's
    // square-root domain).
    const YDynamicsSettings& GetCompanderSettings() const noexcept { return companderSettings; }
    bool IsEditorRefreshPending() const noexcept { return editorRefreshPending.load(std::memory_order_relaxed); }
    // The graphs' view of this saturator: only a stand-alone instance links its displays (a band
    // of a multiband saturator answers null).
    YSaturatorDisplayModel* GetDisplayModel() noexcept { return displayLinked ? this : nullptr; }

    // --- YSaturatorDisplayModel (values of the last deferred set-up) ---
    int32_t GetCurveKind() const noexcept override { return shownKind.load(std::memory_order_relaxed); }
    double GetCurveAmount() const noexcept override { return shownAmount.load(std::memory_order_relaxed); }
    bool GetCompanderStage(YDynamicsStage& stage) const noexcept override;

    YDecibelParameter inputGain;
    YDecibelParameter outputGain;
    YPercentParameter dryWet;
    YVolumeValueParameter threshold;
    YPercentParameter evenHarmonics;
    YListParameter mode;
    YToggleParameter clipping;
    YToggleParameter clipAtEnd;
    YToggleParameter antialiasing;
    YSwitchParameter harmonics;
    YDecibelParameter harmonicsGain;
    YPercentParameter harmonicAmounts[4];
    YSwitchParameter companderSwitch;
    YPercentParameter companderDryWet;
    YDecibelParameter companderOutput;
    YVolumeValueParameter companderThreshold;
    YRatioParameter companderRatio;
    YTimeParameter companderAttack;
    YTimeParameter companderRelease;

private:
    // The curve kind and the anti-aliasing request for the current parameters.
    void SetCurve(bool antialias) noexcept;
    void SetupCompander() noexcept;
    // One piece of at most core.room samples, starting `offset` samples into the block whose
    // ramps start at the given values.
    void ProcessPiece(const float* const* inputs, float* const* outputs, int32_t offset, int32_t n, int32_t channels,
                      uint8_t perSample, double mix, double mixStep, double gain, double gainStep, double even,
                      double evenStep, bool clipAfterSaturation) noexcept;

    YSaturatorCore core;
    YDynamicsProcessor compander;
    YDynamicsSettings companderSettings;
    YDynamicsCurveRoom companderCurveRoom;
    YEnvelopeEvaluator companderCurveEvaluator;
    bool band = false;
    bool saturationActive = true;
    bool companderActive = false;
    std::atomic<bool> editorRefreshPending{false};
    // What the graphs show, published by the deferred set-up.
    bool displayLinked = false;
    std::atomic<int32_t> shownKind{0};
    std::atomic<double> shownAmount{0.0};
    std::atomic<bool> shownCompander{false};
    std::atomic<double> shownCompanderThreshold{0.01};
    std::atomic<double> shownCompanderRatio{kInfiniteRatio};
};

// The multiband saturator ("SaturatorMB"): six saturator bands inside the multiband wrapper, each
// a complete saturator with its own parameters.
class YSaturatorMB : public YProcessorModuleMB
{
public:
    explicit YSaturatorMB(const YPluginCreateInfo& record);
};

} // namespace corvale
