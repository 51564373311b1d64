#pragma once

#include "core/YArray.h"
#include "core/YString.h"
#include "modules/YLateStatus.h"
#include "modules/YReverbGeneratorHead.h"
#include "modules/YReverbValueProperties.h"
#include "plugin/YPanoramaParameter.h"
#include "plugin/parameters/YIntegerParameter.h"
#include "plugin/parameters/YLFOFrequencyProperty.h"
#include "plugin/parameters/YListParameter.h"
#include "plugin/parameters/YPropertyParameter.h"
#include "plugin/parameters/YSectionTabParameter.h"
#include "plugin/parameters/YSwitchParameter.h"
#include "plugin/parameters/YTextParameter.h"
#include "plugin/parameters/YToggleParameter.h"
#include "reverb/YAlgorithmNode.h"
#include "reverb/YNodeValues.h"

#include <cstdint>
#include <memory>

namespace corvale
{


// What decides whether a late generator's node tree is rebuilt: the algorithm text, the
// complexity (the value of '#'), the three Params substituted for "$1" to "$3", and the Panic
// value whose every change resets the tree.
struct YLateBuildInputs
{
    YString text;
    int32_t complexity = 0;
    int32_t panic = 0;
    double params[3] = {0.0, 0.0, 0.0};
};

// The instantiated algorithm of a late generator: the node tree (none when the text is empty or
// failed) and one value set per channel, which the engine fills from the generator's settings.
struct YLateAlgorithm
{
    // Grows the list to count value sets, or with shrink drops the surplus from the end.
    void SetChannelCount(int32_t count, bool shrink);

    YArray<std::unique_ptr<YNodeValues>, 2> channels;
    std::unique_ptr<YAlgorithmNode> root;
};

// One late-reverberation generator: turns its algorithm text into a node tree of the reverb
// engine and keeps the tree configured for the channel count, sample rate and its settings. The
// plug-in holds six by value, runs Setup inside its set-up and Update inside its deferred set-up
// (on the audio thread, before a block, never during one), and hands both the generator's
// current build inputs and engine settings. A failed parse or expression leaves the generator
// without a tree, its message as the status text, which the editor takes through GetStatus.
class YReverbLateGenerator
{
public:
    // The number of parameter objects of one generator.
    static constexpr int32_t kParameterCount = 54;

    YReverbLateGenerator();
    YReverbLateGenerator(const YReverbLateGenerator&) = delete;
    YReverbLateGenerator& operator=(const YReverbLateGenerator&) = delete;

    // The text the parser receives: "$1", "$2", "$3" replaced by the Params with four decimals,
    // then every "{...}" replaced by the value of the expression between the braces (up to the
    // first "}"), also with four decimals. Throws YException when an expression does not compile.
    static YString PrepareText(const YString& text, const double (&params)[3]);
    // A number as the prepared text writes it: four decimals, magnitudes below 1e-6 as 0.
    static YString FormatNumber(double value);

    // Decides between nothing (false), a reset of the tree on a Panic change (true) and a rebuild
    // (true when a tree or an empty text resulted, false when the parse or an expression failed).
    bool Parse(const YLateBuildInputs& inputs);
    // Refreshes the value set of every channel from the settings (channel seed offsets 1024 x
    // channel) and hands the changed ones, or with force all of them, to the tree. Needs a tree.
    void Apply(const YNodeSettings& settings, bool force);
    // The deferred set-up's step: follows the panel switch; with the switch on parses and, when a
    // tree exists, applies the settings.
    void Update(bool switchOn, const YLateBuildInputs& inputs, const YNodeSettings& settings);
    // The set-up's step for a new sample rate, block size or channel count: the head's per-channel
    // state and phase from the seed state, fresh value-set snapshots, then as Update with every
    // channel handed over (an unchanged tree is reset).
    void Setup(int32_t modulationSpan, uint64_t& seed, bool switchOn, const YLateBuildInputs& inputs,
               const YNodeSettings& settings);

    // Empty when the last parse succeeded, else the message of the failure.
    const YString& GetStatusText() const noexcept { return statusText; }
    // The editor side of the status text (see YLateStatus).
    YLateStatus& GetStatus() noexcept { return status; }
    bool HasTree() const noexcept { return algorithm.root != nullptr; }

    // The build inputs as the parameters hold them now (the algorithm text, complexity, the
    // processing values of the Params, panic). Audio thread: the text is only copied when its
    // lock is free at once; while the editor holds it the last built text stands and the
    // owner's deferred set-up is requested again, so the next pass sees the new text.
    YLateBuildInputs ReadBuildInputs() const;
    // The engine settings as the parameters hold them now: the processing values of the number
    // parameters, the focus values with their sign inverted, the dampening values only where
    // their switch is on (else 0, and a step of 1).
    YNodeSettings ReadSettings(double sampleRate, int32_t channelCount) const;
    // Update and Setup with the generator's own switch, build inputs and settings.
    void Update(double sampleRate, int32_t channelCount);
    void Setup(int32_t modulationSpan, uint64_t& seed, double sampleRate, int32_t channelCount);

    // Every parameter object of the generator in definition order.
    YParameter* GetParameter(int32_t index) const noexcept
    {
        return index >= 0 && index < kParameterCount ? parameters[index] : nullptr;
    }

    YReverbGeneratorHead head;
    YLateAlgorithm algorithm;

    // The parameters in definition order; the Late panel's definitions give them captions,
    // identifiers, ranges and defaults.
    YTabParameter tab;
    YSwitchParameter lateSwitch;
    YToggleParameter early;
    YTimeParameter length;
    YIntegerParameter complexity;
    YPercentParameter size;
    YTimeParameter predelay;
    YGainParameter volume;
    YPanoramaParameter panorama;
    YWideningParameter widening;
    YPercentParameter cross;
    YDryWetParameter input{YDryWetTemplate::PreviousDry};
    YDryWetParameter output{YDryWetTemplate::OutputPrevious};
    YToggleParameter invert;
    YSwitchParameter modulationSwitch;
    YPercentParameter modulationDepth;
    YFrequencyParameter modulationRate;
    YSwitchParameter highPass;
    YCutoffFrequencyParameter highPassFrequency;
    YQuarticNumberParameter highPassQ;
    YSwitchParameter lowPass;
    YCutoffFrequencyParameter lowPassFrequency;
    YQuarticNumberParameter lowPassQ;
    YSwitchParameter dampLowSwitch;
    YDecibelParameter dampLow;
    YFrequencyParameter dampLowFrequency;
    YPropertyParameterOf<YTwoDecimalNumberProperty> dampLowQ;
    YIntegerParameter dampLowSparse;
    YSwitchParameter dampHighSwitch;
    YDecibelParameter dampHigh;
    YFrequencyParameter dampHighFrequency;
    YPropertyParameterOf<YTwoDecimalNumberProperty> dampHighQ;
    YIntegerParameter dampHighSparse;
    YSwitchParameter designerSwitch;
    YTextParameter algorithmText;
    YIntegerParameter seed;
    YPropertyParameterOf<YTwoDecimalNumberProperty> param1;
    YPropertyParameterOf<YTwoDecimalNumberProperty> param2;
    YPropertyParameterOf<YTwoDecimalNumberProperty> param3;
    YPercentParameter delayMin;
    YPercentParameter delayMax;
    YSignedNumberParameter pitchShift;
    YListParameter orderDelay;
    YPercentParameter focusDelay;
    YPercentParameter widthDelay;
    YListParameter orderIn;
    YPercentParameter focusIn;
    YPercentParameter widthIn;
    YListParameter orderOut;
    YPercentParameter focusOut;
    YPercentParameter widthOut;
    YIntegerParameter panic;
    YToggleParameter unrelated;
    YToggleParameter unrelatedSeed;

    // The editor's status line that shows the status (not owned; the editor sets and clears it).
    YLateStatusDisplay* statusDisplay = nullptr;

private:
    void Rebuild(const YLateBuildInputs& inputs, bool& result);
    void SetStatus(const YString& text);

    // The build inputs of the last rebuild.
    YString cachedText;
    int32_t cachedComplexity = 0;
    int32_t cachedPanic = 0;
    double cachedParams[3] = {0.0, 0.0, 0.0};

    YString statusText;
    YLateStatus status;

    YParameter* parameters[kParameterCount] = {};
};

} // namespace corvale
