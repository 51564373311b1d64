#pragma once

#include "core/values/YExpression.h"
#include "dsp/delay/YDelayLine.h"
#include "processors/YProcessorModule.h"
#include "plugin/parameters/YPanoramaParameter.h"
#include "plugin/parameters/YIntegerParameter.h"
#include "plugin/parameters/YListParameter.h"
#include "plugin/parameters/YPropertyParameter.h"
#include "plugin/parameters/YSwitchParameter.h"
#include "plugin/parameters/YTextParameter.h"
#include "plugin/parameters/YToggleParameter.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace corvale
{

// A time in seconds with the square law, shown and typed in milliseconds.
class YSquareTimeProperty : public YSquareLaw<YTimeProperty>
{
public:
    using YSquareLaw::YSquareLaw;
};
using YSquareTimeParameter = YTimeParameterOf<YSquareTimeProperty>;

// One channel's state of the utility's DC blocker: up to six first-order stages, each with its
// previous input and output.
struct YUtilityDCBlockerState
{
    static constexpr int32_t kMaxStages = 6;
    double previousInput[kMaxStages] = {};
    double previousOutput[kMaxStages] = {};
    int32_t stageCount = 0;
    double quality = 0.0;
};

// One channel's variables of the utility's expression: the thirteen cells "x", "x1".."x4",
// "y1".."y4", "p1", "p2", "SR" and "N", in this order, with direct pointers to their values.
struct YUtilityExpressionVariables
{
    enum : int32_t
    {
        kX = 0,
        kX1 = 1,
        kY1 = 5,
        kP1 = 9,
        kP2 = 10,
        kSampleRate = 11,
        kCount = 12,
        kVariableCount = 13,
    };
    // Adds the thirteen variables with the value 0, then "SR" = the sample rate.
    explicit YUtilityExpressionVariables(double sampleRate);
    // The table an expression text is compiled against (the same names in the same order).
    static void AddNames(YExpressionVariables& table);

    YExpressionVariables table;
    double* cells[kVariableCount] = {};
};

// A compiled expression handed from the compiling thread to the audio thread; a null root
// stands for a text that did not compile.
struct YUtilityCompiledExpression
{
    std::unique_ptr<YExpressionNode> root;
};

// The utility module ("Utility"): the small signal tools in one processor, as a fixed chain of
// stages each switched by its panel: silencing by transport state, input panoramas, volumes and
// gains, panorama with a pan law, delay, DC blocker, polarity and swap, RMS and envelope
// detectors, elementwise math, a per-sample math expression and a mid/side coder. Panoramas,
// volumes, gains and the math amounts ramp over the plug-in's edit ramp time when they move,
// whatever the block sizes. The product places one first in its graph as the input stage.
//
// Threads: definition and set-up on the GUI thread under the plug-in's locks. The expression
// text is compiled on the thread that sets it (GUI or loading thread, never the audio thread)
// and handed over through an atomic slot; the audio thread takes it in its deferred set-up and
// hands the tree it replaces back through a second slot, so that trees are freed off the audio
// thread. The audio operation allocates nothing, except when a delay change lengthens a line.
class YUtility : public YProcessorModule
{
public:
    // Every output sample of the module stays within plus or minus this bound (NaN becomes 0)
    // while the math stage runs: its exponential can overflow.
    static constexpr float kOutputBound = 100000.0f;

    explicit YUtility(const YPluginCreateInfo& record);
    ~YUtility() override;

    void DefineParameters() override;
    void SetupProcessing() override;
    void DeferredSetup() override;
    // The whole module: the parameters its block reads are its members.
    void PrefetchPluginObject() const noexcept override;
    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t n) override;
    int32_t GetProcessingLatency() const override;
    int32_t GetTailSamples() const override;
    // The block entry's silence test follows the tail: a delayed or decaying signal is heard out
    // before the module sleeps, and an active expression (which may generate sound from
    // silence) keeps it awake.
    int32_t GetSleepTail() const override { return std::max(GetTailSamples(), 0); }
    bool MaySleep() const override { return !IsExpressionActive() && YProcessorModule::MaySleep(); }
    // The base update, then the trees the audio thread gave back are freed. GUI thread.
    void ProcessUpdate() override;

    // Whether the expression stage runs (switch on and the text compiled); any thread.
    bool IsExpressionActive() const noexcept { return expressionActive.load(std::memory_order_acquire); }
    // The delay in samples that "Samples" and "Milliseconds" ask for at the processing rate.
    int32_t GetRequestedDelay() const noexcept;

    // --- Parameters, in panel order ---
    YSwitchParameter basic;
    YGainParameter volume;
    YDecibelParameter gain;
    YPanoramaParameter panorama;
    YDecibelParameter panoramaLaw;
    YPanoramaParameter panoramaLeft;
    YPanoramaParameter panoramaRight;
    YGainParameter volumeLeft;
    YGainParameter volumeRight;
    YToggleParameter invertLeft;
    YToggleParameter invertRight;
    YToggleParameter swapLeftRight;
    YToggleParameter silencePlaybackOn;
    YToggleParameter silencePlaybackOff;
    YToggleParameter silenceRealtime;
    YToggleParameter silenceOffline;
    YSwitchParameter dcBlocker;
    YPercentParameter dcBlockerQuality;
    YListParameter dcBlockerAttenuation;
    YSwitchParameter delay;
    YIntegerParameter delaySamples;
    YTimeParameter delayMilliseconds;
    YToggleParameter delayReportLatency;
    YSwitchParameter rms;
    YSquareTimeParameter rmsLength;
    YTimeParameter rmsHold;
    YSwitchParameter envelope;
    YTimeParameter attack;
    YTimeParameter release;
    YSwitchParameter math;
    YNumberParameter add;
    YPercentParameter exp;
    YPercentParameter log;
    YListParameter base;
    YSwitchParameter expressionPanel;
    YTextParameter expression;
    YPercentParameter parameter1;
    YPercentParameter parameter2;
    YSwitchParameter coder;
    YListParameter coderMode;

    // --- Processing state (audio thread after set-up) ---
    std::vector<YDelayLine> delayLines;
    std::vector<YUtilityDCBlockerState> dcBlockerStates;
    std::vector<double> rmsLevels;
    std::vector<double> envelopeLevels;
    bool rmsActive = false;
    double rmsCoefficient = 0.0;
    double rmsComplement = 1.0;
    double rmsHoldCoefficient = 0.0;
    bool envelopeActive = false;
    double attackCoefficient = 0.0;
    double releaseCoefficient = 0.0;
    std::vector<std::unique_ptr<YUtilityExpressionVariables>> expressionVariables;

private:
    // Compiles the current text (calling thread) and publishes the result for the audio thread.
    void CompileExpression();
    // Frees a tree the audio thread handed back. Not the audio thread.
    void FreeReturnedExpression() noexcept;
    // The stages of the block (audio thread), on one piece that no ramp ends inside.
    void ProcessPiece(float** inputs, float** outputs, int32_t n);
    void ApplyMath(float* const* channels, int32_t channelCount, int32_t n) noexcept;
    void ApplyExpression(float* const* channels, int32_t channelCount, int32_t n) noexcept;
    void ApplyCoder(float* left, float* right, int32_t n) const noexcept;

    // The tree the audio thread evaluates, the one waiting for it and the one it gave back.
    YUtilityCompiledExpression* activeExpression = nullptr;
    std::atomic<YUtilityCompiledExpression*> incomingExpression{nullptr};
    std::atomic<YUtilityCompiledExpression*> returnedExpression{nullptr};
    std::atomic<bool> expressionActive{false};
    // The names the text is compiled against.
    YExpressionVariables compileTable;
};

} // namespace corvale
