#pragma once

#include "core/containers/YArray.h"
#include "dsp/dynamics/YAGC.h"
#include "dsp/YBiquadSection.h"
#include "dsp/signals/YSignalBlockArrays.h"
#include "processors/effects/YBitOperations.h"
#include "processors/YChannelDelay.h"
#include "processors/YProcessorModule.h"
#include "processors/YProcessorModuleMB.h"
#include "plugin/transport/YTempoSync.h"
#include "plugin/parameters/YIntegerParameter.h"
#include "plugin/parameters/YPropertyParameter.h"
#include "plugin/parameters/YSwitchParameter.h"
#include "plugin/parameters/YToggleParameter.h"

#include <cstdint>

namespace corvale
{

// The block-to-block memory of the bit-crusher: per channel the control-signal delay line and the
// low-pass and DC-blocker filter histories, the gain compensation, and the code buffers of one
// block. Setup runs on the owner's set-up path (it allocates); the audio thread only uses what it
// made, except that a delay line that grows takes its new ring in the block that asks for it.
// The coding gives silence a sample of its own (the code below the middle, not 0), so the filter
// histories that Setup clears start, in the first block after it, where silence leaves them
// (SettleFilterHistories): a fresh or resumed crusher fed silence gives silence, not the DC
// blocker's answer to a step from 0 to that sample.
class YCrumbletState
{
public:
    // Sizes everything for the channels and the largest block, empties the delay lines (a new
    // delay starts from silence) and clears the filter histories and the gain compensation. The
    // compensation's loudness windows are made only while it is on (compensates); switched on
    // later, it takes them from the process's spares in the block (in place offline).
    void Setup(int32_t channels, double sampleRate, int32_t maxBlock, bool compensates = true, bool offline = false);
    // Puts every channel's low-pass and DC-blocker histories where a steady input of resting (the
    // sample silence leaves after the coding) leaves them: the low-pass passing resting on, the
    // DC blocker giving 0. Audio thread; allocates nothing.
    void SettleFilterHistories(float resting) noexcept;

    YArray<YChannelDelay> delays;
    YArray<YBiquadState, 2> lowPassStates;
    YAGC gainCompensation;
    YArray<YBiquadState, 2> dcBlockerStates;
    // The working codes, the control signal's codes and its delayed samples, for one piece.
    YArray<uint32_t, 0, YHeapKind::Aligned32> workCodes;
    YArray<uint32_t, 0, YHeapKind::Aligned32> controlCodes;
    YFloatArray controlSamples;
    // Stands in for a missing input channel.
    YFloatArray silence;
    // Set by Setup, cleared by the first block after it, which settles the filter histories.
    bool historiesPending = true;
};

// The bit-crusher module ("Crumblet"): codes the signal into 1 to 16 bits and alters the bits by
// XOR, Replace, AND and OR against a control signal (the input itself, delayed or not, or the
// side-chain), with input and output gain, a dry/wet mix, a control delay that can follow the
// host tempo, a low-pass and a DC blocker on the processed signal and an automatic gain
// compensation. Audio operation on the audio thread; after set-up it allocates only when a
// longer control delay needs a larger ring.
class YCrumblet : public YProcessorModule
{
public:
    static constexpr int32_t kOperationCount = YBitOperations::kOperationCount;
    static constexpr int32_t kBitToggles = 16;
    // The longest control delay in seconds, synchronised or not.
    static constexpr double kMaxDelaySeconds = 10.0;
    // The low-pass stands still at its top frequency ("Off").
    static constexpr double kLowPassOffFrequency = 19999.9999999999;
    // The low-pass is never designed above this fraction of the sample rate.
    static constexpr double kLowPassRateLimit = 0.45;

    explicit YCrumblet(const YPluginCreateInfo& record);

    // The operation names, "XOR", "Replace", "AND" and "OR".
    static const char* GetOperationName(int32_t operation) noexcept;

    void DefineParameters() override;
    void SetupProcessing() override;
    // Recomputes the synchronised delay and designs the low-pass (before the next block).
    void DeferredSetup() override;
    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t n) override;
    // The block entry's silence test waits for the control delay: what the lines still hold can
    // change the output after the input fell silent.
    int32_t GetSleepTail() const override { return ComputeDelaySamples(); }

    // The bit processing of one block on the outputs (the input after its gain), reading the
    // unprocessed main inputs and side-chain for the gain compensation and the control signal.
    // Audio thread.
    void ProcessBits(YCrumbletState& processing, const float* const* mainInputs, const float* const* sideInputs,
                     float* const* outputs, int32_t n) noexcept;

    // The control delay in samples for the current settings, host tempo and rate: half the
    // synchronised period with "Sync" on (none without a tempo above 0), else the "Delay" time;
    // never more than kMaxDelaySeconds.
    int32_t ComputeDelaySamples() const noexcept;
    // The same from the parts: the tempo sync (on or off), the time in seconds, the tempo in
    // beats per minute and the sample rate.
    static int32_t ComputeDelaySamples(const YTempoSync& sync, double seconds, double tempo,
                                       double sampleRate) noexcept;
    // The operations' settings as the parameters give them now.
    YBitOperations GetBitOperations() const noexcept;
    // The sample that silence gives after the coding and the operations: the code of 0 (the code
    // below the middle) through the operations, against the code of 0 as the control signal when
    // one is used (silence delayed or side-chained is silence). About -1 / (2^bits - 1) with no
    // operation on.
    static float SilenceSample(const YBitOperations& operations, bool controlUsed) noexcept;

    bool IsLowPassActive() const noexcept { return lowPassActive; }
    const YBiquadSection& GetLowPassSection() const noexcept { return lowPassSection; }
    const YBiquadSection& GetDCBlockerSection() const noexcept { return dcBlockerSection; }
    YCrumbletState& GetState() noexcept { return state; }

    YDecibelParameter inputGain;
    YDecibelParameter outputGain;
    YPercentParameter dryWet;
    YSwitchParameter globals;
    YToggleParameter sideChain;
    YToggleParameter agc;
    YToggleParameter dcBlocker;
    YIntegerParameter bits;
    YTimeParameter delay;
    YLogFrequencyMaxTextLog10Parameter lowPass;
    YSwitchParameter operationSwitches[kOperationCount];
    YIntegerParameter shifts[kOperationCount];
    YToggleParameter rotates[kOperationCount];
    YToggleParameter bitToggles[kOperationCount][kBitToggles];
    YTempoSync tempoSync;

private:
    // The values of the switches, counts and toggles that every block reads, side by side: the
    // parameters are bound to these variables, so a block reads them from two cache lines instead
    // of from some eighty parameter objects (which, after the module was bypassed for a while,
    // each miss the cache).
    struct alignas(64) YBlockSettings
    {
        bool bitToggles[kOperationCount][kBitToggles] = {};
        bool operationSwitches[kOperationCount] = {};
        bool rotates[kOperationCount] = {};
        int32_t shifts[kOperationCount] = {};
        int32_t bits = 0;
    };

    // The sixteen toggles of one operation: "XOR 1" .. "XOR 16" under the keys "Bit1X0" ...
    void DefineBitParameters(YToggleParameter* toggles, const char* operationName, int32_t operation);

    YBlockSettings blockSettings;

    YBiquadSection lowPassSection;
    bool lowPassActive = false;
    YBiquadSection dcBlockerSection;
    YCrumbletState state;
    // The unprocessed main and side-chain channels of one block (set-up sized).
    YArray<const float*> mainPointers;
    YArray<const float*> sidePointers;
};

// The multiband bit-crusher ("CrumbletMB"): six bit-crusher bands inside the multiband wrapper,
// each a complete bit-crusher with its own parameters.
class YCrumbletMB : public YProcessorModuleMB
{
public:
    explicit YCrumbletMB(const YPluginCreateInfo& record);
};

} // namespace corvale
