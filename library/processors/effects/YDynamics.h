#pragma once

#include "dsp/envelopes/YEnvelope.h"
#include "dsp/dynamics/YDynamicsCurve.h"
#include "dsp/envelopes/YEnvelopeEvaluator.h"
#include "eq/YDynamicsProcessor.h"
#include "modulators/YShapePointList.h"
#include "processors/YProcessorModule.h"
#include "processors/YProcessorModuleMB.h"
#include "plugin/YParameterRecord.h"
#include "plugin/parameters/YListParameter.h"
#include "plugin/parameters/YPropertyParameter.h"
#include "plugin/parameters/YSwitchParameter.h"
#include "plugin/parameters/YToggleParameter.h"

#include <atomic>
#include <cstdint>

namespace corvale
{

class YStoreContext;

// The read-out of a point of the dynamics graphs, whose coordinates are levels on the parameter
// scale (a value v stands for the level v squared): "In : <x squared in dB>" and, on a second
// line, "Out : <y squared in dB>".
YString FormatDynamicsReadout(double x, double y);

// The dynamics module ("Dynamics"): two compressor or expander stages, a noise gate, a transfer
// shape the user may draw instead, side-chain filtering, an optional secondary input driving the
// detector, look-ahead and channel linking, all run by the framework's dynamics processor. The
// parameters are turned into the processor's settings by the deferred set-up (ApplySettings) on
// the audio thread; the audio operation only runs the processor.
class YDynamics : public YProcessorModule
{
public:
    static constexpr int32_t kShapeCount = 8;
    static constexpr int32_t kShapeFast = 3;
    static constexpr int32_t kShapeSlow = 1;
    static constexpr int32_t kShapeCustom = 6;
    // A ratio parameter at this value is an infinite ratio (a limiter stage).
    static constexpr double kInfiniteRatioParameter = 20.0;
    static constexpr double kInfiniteRatio = 1.7e308;
    // Points a curve may hold without allocating when it is rebuilt; a drawn shape with more
    // allocates for the rest.
    static constexpr int32_t kCurvePointRoom = 256;
    // Points a curve built from the stages and the gate holds at most (the builder's lists).
    static constexpr int32_t kBuiltCurvePointRoom = 64;
    // The longest look-ahead, RMS window and peak hold in seconds.
    static constexpr double kMaxLookAheadSeconds = 1.0;
    static constexpr double kMaxRMSSeconds = 0.1;
    static constexpr double kMaxPeakHoldSeconds = 1.0;
    // Parameter numbers of the drawn shape's point parameters and of the side-chain equalizer's
    // band parameters.
    static constexpr uint32_t kCustomShapeNumber = 61;
    static constexpr int32_t kSideChainBandNumber = 100100;

    // The drawn shape's points as parameters ("Custom shape"), offered to the plug-in's table
    // among its compound parameters when the product's feature switch asks for them.
    class YCustomShapePoints final : public YShapePointList, public YParameterDefiner
    {
    public:
        void DefineTableParameters(YAudioPluginBase& plugin) override { RegisterParameters(plugin); }
    };

    explicit YDynamics(const YPluginCreateInfo& record);

    // The attack and release shape names, in index order.
    static const char* GetShapeName(int32_t shape) noexcept;
    // The stage ratio of a "Ratio" parameter value: infinite at 20, the value itself from 1 up,
    // else the expansion ratio 1 / (2 - r).
    static double GetStageRatio(double parameter) noexcept;

    void DefineParameters() override;
    // Defines the parameters; the side-chain panel is left out under the product name
    // "YDynamicsMB", its gain and input switch without a second input bus. The drawn shape's
    // point parameters and (when allowed) the side-chain equalizer's band parameters join the
    // compound parameters when the product's feature switches ask for them; the configuration's
    // "ACM" makes them automatable.
    void DefineDynamicsParameters(bool sideChainBandParameters);
    void SetupProcessing() override;
    // A drawn shape whose change counter moved since it was last applied asks for the deferred
    // set-up first: point edits through its parameters (host automation on the audio thread
    // included) count the change without an event reaching this thread.
    void RunDeferredSetup() override;
    void DeferredSetup() override;
    // Turns the parameters and mode switches into the processor's settings and transfer curve.
    // Runs on the audio thread: allocates nothing once set-up reserved the curves (the windows
    // and look-ahead lines grow from the process's spares, in place offline), and only tries the
    // drawn shape's lock (busy, or a longer look-ahead without a spare line: the settings stay,
    // and the set-up is asked for again before the next block). Answers whether it applied them.
    bool ApplySettings(double settingsRate, double lookAheadRate);
    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t n) override;
    int32_t GetProcessingLatency() const override;
    bool MaySleep() const override;
    void Store(YStoreContext& context) override;
    // Stores or loads the state kept outside the parameters: the drawn shape, the switches, the
    // view range, the processor's options and the attack and release shapes.
    void StoreDynamicsState(YStoreContext& context);
    // Puts the drawn shape back to the diagonal from (0, 0) to (1, 1) and installs the graph's
    // read-out. Takes the parameter lock.
    void ResetCustomShape();
    // A change of the drawn shape asks for the deferred set-up (any thread; never waits).
    void OnCustomShapeChanged(const YEnvelopeEventPayload& payload);

    // The read-out text of a graph point, installed by ResetCustomShape; the editor's graph
    // binds to it.
    using ReadoutFunction = YString (*)(double x, double y);
    ReadoutFunction GetGraphReadout() const noexcept { return graphReadout; }

    YDynamicsProcessor& GetProcessor() noexcept { return processor; }
    YDynamicsChannelArray& GetChannels() noexcept { return channels; }
    YEnvelope& GetGraphEnvelope() noexcept { return graphEnvelope; }
    // Whether the secondary input drives the detector.
    bool UsesSecondaryInput() const noexcept { return processor.sideChainSecondaryChannel; }
    YCustomShapePoints& GetCustomShapePoints() noexcept { return customShapePoints; }
    // Whether the graph lets the user edit the drawn shape (the custom shape is on); written by
    // the deferred set-up, read by the editor.
    bool IsGraphEditable() const noexcept { return graphEditable.load(std::memory_order_relaxed); }

    // General parameters.
    YSwitchParameter generalPanel;
    YDecibelParameter inputGain;
    YDecibelParameter outputGain;
    YDecibelParameter tempGain;
    YPercentParameter dryWet;
    YListParameter mode;
    YPercentParameter maximize;
    YToggleParameter invert;
    YPercentParameter linkChannels;
    // Dynamic detection.
    YSwitchParameter detectionPanel;
    YTimeParameter attack;
    YTimeParameter release;
    YListParameter releaseMode;
    YTimeParameter autoSpeed;
    YTimeParameter peakHold;
    YSquareTimeOffParameter rmsLength;
    YTimeOffParameter lookAhead;
    // Side chain.
    YSwitchParameter sideChainPanel;
    YLogFrequencyOffParameter minimalFrequency;
    YLogFrequencyMaxTextParameter maximalFrequency;
    YPercentParameter resonance;
    YDecibelParameter sideChainGain;
    YToggleParameter useSecondaryInput;
    // Gate.
    YSwitchParameter gatePanel;
    YPlainGainParameter gateThreshold;
    YDecibelParameter gateSize;
    YPercentParameter gateKnee;
    YPlainGainParameter gateBottom;
    // The two stages.
    YSwitchParameter stagePanel[2];
    YPlainGainParameter threshold[2];
    YRatioParameter ratio[2];
    YPercentParameter kneeSize[2];
    YDecibelMaxTextParameter range[2];

    // The view range of the transfer graph.
    double viewMinX = 0.0;
    double viewMaxX = 1.0;
    double viewMinY = 0.0;
    double viewMaxY = 1.0;
    bool expander[2] = {false, false};
    bool customShapeEnabled = false;
    bool doNotLimitAbove0dB = false;
    bool trueHold = true;
    int32_t attackShape = kShapeFast;
    int32_t releaseShape = kShapeFast;

private:
    // The look-ahead the parameter asks for at the rate, in samples, within the longest.
    int32_t GetLookAheadSamples(double lookAheadRate) const noexcept;
    // Takes the envelope's point objects into the pool (their storage stays with the envelope).
    void RecyclePoints(YEnvelope& envelope) noexcept;
    // A point from the pool, or a new one when the pool is empty.
    YEnvelopePoint* TakePoint(double x, double y, double c);
    // The points and ranges of source into target, from pooled points.
    void CopyPoints(YEnvelope& target, const YEnvelope& source);
    // The straight line from level 0 at the left end to 1 at the right end, from pooled points.
    void ResetLine(YEnvelope& envelope);
    // The transfer curve of the stages and the gate into target (emptied first) from pooled
    // points; returns the curve builder's level value.
    double BuildCurve(const YDynamicsStage* stages, int32_t stageCount, const YDynamicsOutputStage* gate,
                      YEnvelope& target);
    // The curve rebuilt from the graph's envelope and the record's settings; with the envelope
    // lock held.
    void DrawGraph();

    // The custom shape (editable while the custom shape is on) and, otherwise, the drawn curve.
    YEnvelope graphEnvelope;
    // Declared after the envelope it listens to, so that it goes first.
    YCustomShapePoints customShapePoints;
    YDynamicsProcessor processor;
    YDynamicsChannelArray channels;
    // The record handed to the processor, kept so that its curves keep their storage.
    YDynamicsSettings settings;
    YDynamicsBreakpointArray breakpoints;
    YDynamicsCurvePointArray curvePoints;
    YEnvelopeEvaluator graphEvaluator;
    YEnvelopeEvaluator curveEvaluator;
    YObjectArray<YEnvelopePoint, 8> pointPool;
    YString productName;
    // The look-ahead in samples while a stage, the gate or the drawn shape is on, else 0: written
    // by the deferred set-up, read by the latency queries of other threads.
    std::atomic<int32_t> latencySamples{0};
    // Whether the secondary input's gain and switch were defined (two input buses then).
    bool secondaryDefined = false;
    ReadoutFunction graphReadout = nullptr;
    double previousLink = 1.0;
    bool sideChainDefined = false;
    std::atomic<bool> graphEditable{false};
    // The drawn shape's change counter when the deferred set-up last read it.
    int32_t appliedShapeCounter = 0;
};

// The multiband dynamics module ("DynamicsMB"): six dynamics bands; a positive temporary gain is
// taken back at the output in proportion to the bands' Processor 1 ratios.
class YDynamicsMB : public YProcessorModuleMB
{
public:
    explicit YDynamicsMB(const YPluginCreateInfo& record);
};

} // namespace corvale
