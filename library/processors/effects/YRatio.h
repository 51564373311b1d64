#pragma once

#include "dsp/signals/YSignalBlockArrays.h"
#include "processors/YProcessorModule.h"
#include "processors/YProcessorModuleMB.h"
#include "plugin/parameters/YPanoramaParameter.h"
#include "plugin/parameters/YListParameter.h"
#include "plugin/parameters/YPropertyParameter.h"

#include <atomic>
#include <cstdint>

namespace corvale
{

// The ratio module ("Ratio"): mixes the main input and the side-chain input in an adjustable
// ratio along one of eight crossfade laws; the main input first gets its own volume, panorama and
// gain so that the two can be matched in level. Without a side-chain (fewer than two input buses,
// a missing channel, or the side-chain sharing the main input's buffers) the output is the
// adjusted main input. A moved ratio ramps both gains along the law over the plug-in's edit ramp
// time, and the input controls ramp over the same time, whatever the block sizes.
// Audio operation on the audio thread; nothing allocates after set-up.
class YRatio : public YProcessorModule
{
public:
    static constexpr int32_t kLawCount = 8;
    static constexpr int32_t kDefaultLaw = 2;

    explicit YRatio(const YPluginCreateInfo& record);

    // The option names of the crossfade laws, in law order.
    static const char* GetLawName(int32_t law) noexcept;

    void DefineParameters() override;
    // A change of law asks the editor to redraw its view of the law at the next update pass.
    void DeferredSetup() override;
    void ProcessUpdate() override;
    void SetupProcessing() override;
    void ProcessBasicPlugin(float** inputs, float** outputs, int32_t n) override;
    // The whole module: the parameters its block reads are its members.
    void PrefetchPluginObject() const noexcept override;

    int32_t GetLawInUse() const noexcept { return lawInUse; }
    bool IsEditorRefreshPending() const noexcept { return editorRefreshPending.load(std::memory_order_relaxed); }

    YPercentParameter ratio;
    YDecibelParameter gain;
    YGainParameter volume;
    YPanoramaParameter panorama;
    YListParameter mode;
    // Whether Gain, Volume and Panorama are defined (on in every ratio module).
    bool inputControls = true;

private:
    // The block's work on one piece that no ramp ends inside.
    void ProcessPiece(float** inputs, float** outputs, int32_t n);
    // Per-sample gains of a ratio ramp, sized at set-up for the largest block.
    YFloatArray sideGains;
    YFloatArray mainGains;
    int32_t lawInUse = kDefaultLaw;
    // The gains of the last settled ratio, with the law and the ratio's bits they were worked out
    // for (audio thread).
    bool settledGainsValid = false;
    int32_t settledLaw = kDefaultLaw;
    uint64_t settledRatioBits = 0;
    float settledSideGain = 0.0f;
    float settledMainGain = 1.0f;
    std::atomic<bool> editorRefreshPending{false};
};

// The multiband ratio module ("RatioMB"): six ratio bands inside the multiband wrapper, each a
// complete ratio module of its own with main and side-chain inputs.
class YRatioMB : public YProcessorModuleMB
{
public:
    explicit YRatioMB(const YPluginCreateInfo& record);
};

} // namespace corvale
