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


class YTaskScheduler;

// What decides whether a late generator's node tree is rebuilt: the algorithm text, the
// complexity (the value of '#'), the three Params substituted for "$1" to "$3", and the Panic
// value whose every change resets the tree. The text is given, or read by the build from
// textSource (the generator's text parameter), whose textVersion tells a change without a copy.
struct YLateBuildInputs
{
    YString text;
    const YTextParameter* textSource = nullptr;
    uint32_t textVersion = 0;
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

// How a build ended: a tree, an empty text (no tree, no message), a text or expression that
// failed (no tree, the message), or a text over the build budget (the message; the previous tree
// plays on).
enum class YLateBuildOutcome
{
    Tree,
    Empty,
    Failed,
    TooComplex,
};

// One late-reverberation generator: turns its algorithm text into a node tree of the reverb
// engine and keeps the tree configured for the channel count, sample rate and its settings. The
// plug-in holds six by value, runs Setup inside its set-up and Update inside its deferred set-up
// (on the audio thread, before a block, never during one), and hands both the generator's
// current build inputs and engine settings. Setup builds at once (set-up thread). Once Setup has
// named a task scheduler, Update never builds on the audio thread: a change of the inputs or the
// settings queues a build of a new tree on the scheduler while the current tree plays on, and a
// later Update swaps the finished tree in (a pointer exchange) and hands the old one back to the
// scheduler to be freed. Every build keeps to YAlgorithmBudget; a text over it is refused with a
// "too complex" status and the current tree plays on. A failed parse or expression leaves the
// generator without a tree, its message as the status text, which the editor takes through
// GetStatus.
class YReverbLateGenerator
{
public:
    // The number of parameter objects of one generator.
    static constexpr int32_t kParameterCount = 54;

    YReverbLateGenerator();
    // Waits for a build in flight (a tree is never freed while a worker builds it).
    ~YReverbLateGenerator();
    YReverbLateGenerator(const YReverbLateGenerator&) = delete;
    YReverbLateGenerator& operator=(const YReverbLateGenerator&) = delete;

    // The text the parser receives: "$1", "$2", "$3" replaced by the Params with four decimals,
    // then every "{...}" replaced by the value of the expression between the braces (up to the
    // first "}"), also with four decimals. Throws YException when an expression does not compile.
    static YString PrepareText(const YString& text, const double (&params)[3]);
    // A number as the prepared text writes it: four decimals, magnitudes below 1e-6 as 0.
    static YString FormatNumber(double value);

    // Decides at once between nothing (false), a reset of the tree on a Panic change (true) and a
    // rebuild (true when a tree or an empty text resulted, false when the parse or an expression
    // failed or the text is over the node budget). Not for the audio thread.
    bool Parse(const YLateBuildInputs& inputs);
    // Refreshes the value set of every channel from the settings (channel seed offsets 1024 x
    // channel) and hands the changed ones, or with force all of them, to the tree. Needs a tree.
    // Not for the audio thread.
    void Apply(const YNodeSettings& settings, bool force);
    // Builds inputs into algorithm (empty before) within the budget: the text prepared and parsed,
    // the values of every channel drawn and assigned. status receives the message ("" for a tree
    // or an empty text). Any thread but the audio thread; touches no generator.
    static YLateBuildOutcome Build(const YLateBuildInputs& inputs, const YNodeSettings& settings,
                                   YLateAlgorithm& algorithm, YString& status);
    // The deferred set-up's step: follows the panel switch, swaps a finished build in and, with the
    // switch on, asks for a build when the inputs changed (or the settings, while the last build
    // gave a tree). With a scheduler (named by Setup) the build is queued; without one it runs at
    // once, as Parse and Apply. Audio thread once Setup ran: allocates nothing and never waits.
    void Update(bool switchOn, const YLateBuildInputs& inputs, const YNodeSettings& settings);
    // The set-up's step for a new sample rate, block size or channel count: ends a build in flight
    // (its result is dropped), names the scheduler of later builds, the head's per-channel state
    // and phase from the seed state, fresh value-set snapshots, then a parse and the settings with
    // every channel handed over (an unchanged tree is reset), at once. Set-up thread.
    void Setup(int32_t modulationSpan, uint64_t& seed, bool switchOn, const YLateBuildInputs& inputs,
               const YNodeSettings& settings);
    // The scheduler of the queued builds; Setup names the convolution engine's default one when
    // none is set. Set-up thread, before Setup.
    void SetScheduler(YTaskScheduler* taskScheduler) noexcept { scheduler = taskScheduler; }
    // Whether a queued build has not been swapped in yet (its owner runs Update again).
    bool IsBuildPending() const noexcept { return buildPending; }
    // Waits until a queued build has finished; the next Update swaps it in. Not for the audio
    // thread.
    void WaitForBuild() const;

    // Empty when the last parse succeeded, else the message of the failure.
    const YString& GetStatusText() const noexcept { return statusText; }
    // The editor side of the status text (see YLateStatus).
    YLateStatus& GetStatus() noexcept { return status; }
    bool HasTree() const noexcept { return algorithm->root != nullptr; }

    // The build inputs as the parameters hold them now (the text parameter with its version,
    // complexity, the processing values of the Params, panic); the build reads the text itself.
    // Audio thread: copies nothing that allocates.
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
    // Never null; a finished build is exchanged for it.
    std::unique_ptr<YLateAlgorithm> algorithm = std::make_unique<YLateAlgorithm>();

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
    class YBuildTask;

    void Rebuild(const YLateBuildInputs& inputs, bool& result);
    void SetStatus(const YString& text);
    // Whether inputs differ from those of the last build decided (text, complexity, Params,
    // panic).
    bool InputsChanged(const YLateBuildInputs& inputs) const noexcept;
    void RememberInputs(const YLateBuildInputs& inputs);
    // Audio thread: swaps a finished build in; what it replaced waits in the task for release.
    void TakeFinishedBuild() noexcept;
    // Audio thread: queues the task to free a tree swapped out, unless a build is under way.
    void QueueRelease() noexcept;
    // Audio thread: hands the task to the scheduler.
    void QueueBuildTask() noexcept;
    // Ends a build in flight and drops its result. Not for the audio thread.
    void CancelBuild();

    // The build inputs of the last build decided.
    YString cachedText;
    const YTextParameter* cachedTextSource = nullptr;
    uint32_t cachedTextVersion = 0;
    int32_t cachedComplexity = 0;
    int32_t cachedPanic = 0;
    double cachedParams[3] = {0.0, 0.0, 0.0};
    // The settings of the last queued build, and whether the last finished build gave a tree.
    YNodeSettings cachedSettings;
    bool cachedTree = false;
    // The nodes the parser created for the current tree (weighs its work in the budget).
    int32_t treeNodeCount = 0;

    YTaskScheduler* scheduler = nullptr;
    std::unique_ptr<YBuildTask> buildTask;
    bool buildPending = false;

    YString statusText;
    YLateStatus status;

    YParameter* parameters[kParameterCount] = {};
};

} // namespace corvale
