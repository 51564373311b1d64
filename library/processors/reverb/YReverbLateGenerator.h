#pragma once

#include "core/containers/YArray.h"
#include "core/strings/YString.h"
#include "processors/reverb/YLateStatus.h"
#include "processors/reverb/YReverbGeneratorHead.h"
#include "processors/YReverbValueProperties.h"
#include "plugin/parameters/YPanoramaParameter.h"
#include "plugin/parameters/YIntegerParameter.h"
#include "plugin/parameters/YLFOFrequencyProperty.h"
#include "plugin/parameters/YListParameter.h"
#include "plugin/parameters/YPropertyParameter.h"
#include "plugin/parameters/YSectionTabParameter.h"
#include "plugin/parameters/YSwitchParameter.h"
#include "plugin/parameters/YTextParameter.h"
#include "plugin/parameters/YToggleParameter.h"
#include "reverb/nodes/YAlgorithmBudget.h"
#include "reverb/nodes/YAlgorithmNode.h"
#include "reverb/nodes/YNodeValues.h"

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

class YTaskScheduler;

// What a tree was built from, once a build got that far (a tree or an empty text): the text the
// parser received and the complexity. A later build of the same is not needed.
struct YLateAlgorithmKey
{
    bool prepared = false;
    YString preparedText;
    int32_t complexity = 0;
};

// The instantiated algorithm of a late generator: the node tree (none when the text is empty or
// failed) and one value set per channel, which the engine fills from the generator's settings;
// with what it was built from and the delay reach its lines have room for.
struct YLateAlgorithm
{
    // Grows the list to count value sets, or with shrink drops the surplus from the end.
    void SetChannelCount(int32_t count, bool shrink);

    YArray<std::unique_ptr<YNodeValues>, 2> channels;
    std::unique_ptr<YAlgorithmNode> root;

    YLateAlgorithmKey key;
    // Nodes the parse created.
    int32_t nodeCount = 0;
    // Whether the lines were reserved: for the delays drawn with the largest size the generator
    // can take, with some room to spare, per channel and list position (reach, channels x
    // reachDelays), at the rate, channel count and complexity of reserveSettings.
    bool reserved = false;
    YNodeSettings reserveSettings;
    int32_t reachDelays = 0;
    YArray<int32_t, 0> reach;
    // Value sets that new settings are drawn into first, to see whether the lines have room.
    YArray<std::unique_ptr<YNodeValues>, 2> trials;
    // The feedback networks of the tree, and the work per sample its applied settings were
    // estimated at when it was reserved (see LateSettingsFit).
    YArray<YAlgorithmMatrixTerm> matrices;
    double reservedWork = 0.0;
};

// A tree built off the block locks ahead of a generator's set-up, with copies of what it was built
// from (PlanTreeAhead; the text unshared). Building reads nothing but the copies.
struct YLateTreeAhead
{
    bool planned = false;
    YLateBuildInputs inputs;
    YNodeSettings settings;
    double sizeReach = 0.0;
    // A tree within the budget, or null.
    std::unique_ptr<YLateAlgorithm> tree;

    // Builds the tree from the copies (as a set-up would: parsed, reserved and applied); leaves
    // none for an empty text, a failure or a text over the budget. Any thread; raises nothing.
    void Build() noexcept;
};

// How a build ended: a tree, an empty text (no tree, no message), a text or expression that
// failed (no tree, the message), a text over the build budget (the message; the tree before plays
// on), or the same prepared text as the current tree's (which plays on untouched).
enum class YLateBuildOutcome
{
    Tree,
    Empty,
    Failed,
    TooComplex,
    Unchanged,
};

// One late-reverberation generator: turns its algorithm text into a node tree of the reverb
// engine and keeps the tree configured for the channel count, sample rate and its settings. The
// plug-in holds six by value, runs Setup inside its set-up and Update inside its deferred set-up
// (on the audio thread, before a block, never during one), and hands both the generator's
// current build inputs and engine settings.
//
// Setup builds at once (set-up path) and reserves every line for the delay the settings draw for
// it with the generator's largest size, with some room to spare. After Setup, Update never builds
// or allocates on the audio thread:
// - a new text, complexity, Param or Panic value (a change of the tree's structure) queues a
//   build of a new tree on the task scheduler while the current tree plays on; a later Update
//   swaps the finished tree in (a pointer exchange), crossfades from the old tree to it over
//   kFadeSeconds (Panic cuts at once) and hands the old tree back to the scheduler to be freed;
// - any other settings change (size, decay, damping ...) is applied to the running tree in place,
//   so its tail goes on, as long as the lines have room for the delays it draws (found by drawing
//   them into trial value sets first) and the work per sample its delays give stays within the
//   budget; one that draws longer delays (a wider delay range, another seed or order) is built
//   afresh as above, crossfaded, and one that costs too much (short lines make a large network's
//   chunks short) too, which the budget then refuses.
// What a settings change leaves for later runs on a schedule in samples of the tree's own
// processing, the same whatever blocks the host sends (ProcessTree stops the tree where a step
// falls, takes the step, and runs on): an Update that had to draw new delays (a size change)
// hands them to the tree kHandOverSamples later, so that no block of 64 pays for both; and lines
// whose length changes stretch their content a share of kStretchSamplesPerSample per sample,
// taken at the lines of a grid of kStretchStepSamples (the lines not yet stretched keep their
// old length until a later step assigns the same values again).
// Every build keeps to YAlgorithmBudget; a text over it is refused with a "too complex" status
// and the current tree plays on. A failed parse or expression leaves the generator without a
// tree, its message as the status text, which the editor takes through GetStatus.
class YReverbLateGenerator
{
public:
    // The number of parameter objects of one generator.
    static constexpr int32_t kParameterCount = 54;

    // The crossfade from a replaced tree to its successor.
    static constexpr double kFadeSeconds = 0.05;
    // When settings applied in place change the lines' lengths (a size change), the tree
    // stretches kStretchSamplesPerSample samples of line content per sample it runs: a share of
    // that many times kStretchStepSamples per step of a grid of kStretchStepSamples from where the
    // stretch began. A step's first line goes ahead whatever it costs unless the shares are
    // overspent (a long line is paid back by the steps after it), so that no block pays for every
    // line of the tree, and the lines stretch at the same samples at every block size.
    static constexpr int32_t kStretchSamplesPerSample = 16;
    static constexpr int32_t kStretchStepSamples = 32;
    // How long after the Update that drew them new delays are handed to the tree.
    static constexpr int32_t kHandOverSamples = 64;

    YReverbLateGenerator();
    ~YReverbLateGenerator();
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
    // Builds on the calling thread (set-up path).
    bool Parse(const YLateBuildInputs& inputs);
    // One build: prepares and parses the text within the budget into algorithm, reserves its
    // lines for sizeReach and applies settings. With current of the same prepared text and
    // complexity, Unchanged and nothing built. status receives the message (empty for a tree).
    static YLateBuildOutcome Build(const YLateBuildInputs& inputs, const YNodeSettings& settings, double sizeReach,
                                   const YLateAlgorithmKey* current, YLateAlgorithm& algorithm, YString& status);
    // Refreshes the value set of every channel from the settings (channel seed offsets 1024 x
    // channel) and hands the changed ones, or with force all of them, to the tree. Needs a tree.
    void Apply(const YNodeSettings& settings, bool force);
    // The deferred set-up's step: follows the panel switch; with the switch on follows the inputs
    // and settings (see the class). Audio thread once Setup ran; before that it builds at once.
    void Update(bool switchOn, const YLateBuildInputs& inputs, const YNodeSettings& settings);
    // The set-up's step for a new sample rate, block size or channel count: ends a build under
    // way, the head's per-channel state and phase from the seed state, fresh value-set snapshots,
    // then parses at once, reserves the lines and applies every channel (an unchanged tree is
    // reset). A tree over the budget is dropped with the "too complex" status.
    void Setup(int32_t modulationSpan, uint64_t& seed, bool switchOn, const YLateBuildInputs& inputs,
               const YNodeSettings& settings, YLateTreeAhead* ahead = nullptr);

    // Runs the tree over one block of at most kNodeBlockSamples samples per channel (silence
    // without a tree), through the crossfade from a replaced tree while one runs, and takes the
    // steps of a settings change that fall in the block at their samples (see the class). Audio
    // thread.
    void ProcessTree(const float* const* inputs, float* const* outputs, int32_t channelCount,
                     int32_t count) noexcept;

    // Whether a build is under way, or a replaced tree is still fading or waiting to be freed:
    // the owner runs Update again (a later deferred set-up) to finish it.
    bool NeedsUpdate() const noexcept;
    // Whether a draw waits to be handed to the tree or lines wait for their stretch to new
    // lengths: ProcessTree takes them as the tree runs on.
    bool HasStepsPending() const noexcept { return applyPending || stretchPending; }
    // The samples the tree has run since construction (the clock of its steps).
    int64_t GetProcessedSamples() const noexcept { return processedSamples; }
    // Whether a build is under way (its result not yet taken by Update).
    bool IsBuildPending() const noexcept { return buildPending; }
    // Whether a replaced tree is fading out under the current one.
    bool IsFading() const noexcept { return outgoing != nullptr && fadePosition < fadeLength; }
    // Waits until no build is under way; the next Update takes its result. Not for the audio
    // thread (tests and offline tools).
    void WaitForBuild() const;
    // The largest size the lines are reserved for (the size parameter's maximum by default).
    double sizeReach = 1.0;
    // The samples of line content a stretch may take per sample the tree runs (see
    // kStretchSamplesPerSample); at least 1.
    int64_t stretchSamplesPerSample = kStretchSamplesPerSample;

    // Empty when the last parse succeeded, else the message of the failure.
    const YString& GetStatusText() const noexcept { return statusText; }
    // The editor side of the status text (see YLateStatus).
    YLateStatus& GetStatus() noexcept { return status; }
    bool HasTree() const noexcept { return algorithm->root != nullptr; }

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
    // With ahead, a tree built ahead of the set-up from copies of the inputs and settings is taken
    // in place of the parse and the reserve when the set-up would build a new tree from the very
    // same inputs, settings and reach (the tree then is the one the set-up would have built).
    void Setup(int32_t modulationSpan, uint64_t& seed, double sampleRate, int32_t channelCount,
               YLateTreeAhead* ahead = nullptr);
    // Copies what a set-up at the rate and channel count would build a tree from into ahead
    // (nothing with the switch off or while the editor holds the text). Under the block locks.
    void PlanTreeAhead(double sampleRate, int32_t channelCount, YLateTreeAhead& ahead) const;
    // Reads the head and what the tree's next block of up to samples samples reads, when the
    // generator runs, and changes nothing (see YAudioPlugin::TouchProcessingState). Set-up path.
    void Touch(int32_t samples) const noexcept;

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

    void SetStatus(const YString& text);
    // With the switch on, Parse (changed receives its answer); true when a tree results, else the
    // generator is made inactive. With the switch off, false.
    bool ParseWhileOn(bool switchOn, const YLateBuildInputs& inputs, bool& changed);
    // Whether inputs differ from those of the last build decided (text, complexity, Params,
    // panic).
    bool InputsChanged(const YLateBuildInputs& inputs) const noexcept;
    void RememberInputs(const YLateBuildInputs& inputs);
    // Audio thread: swaps a finished build in; what it replaced fades out or waits in the task to
    // be freed.
    void TakeFinishedBuild() noexcept;
    // Audio thread: queues a build of inputs with settings (mayKeep: keep the current tree for the
    // same prepared text; cut: no crossfade).
    void QueueBuild(const YLateBuildInputs& inputs, const YNodeSettings& settings, bool mayKeep, bool cut) noexcept;
    // Audio thread: hands a replaced tree whose fade ended to the task, and queues the task to
    // free what it holds, unless a build is under way.
    void QueueRelease() noexcept;
    // Audio thread: hands the task to the scheduler.
    void QueueBuildTask() noexcept;
    // Audio thread: applies stepSettings to the tree, stretching lines within what the stretch's
    // schedule grants at the current sample (a new schedule starts here when none runs); force
    // assigns every channel's values again.
    void ApplyStep(bool force);
    // Audio thread: the hand-over or the stretch step due now, then the next one's sample.
    void RunDueStep() noexcept;
    // Where the next step falls (see nextStepAt).
    void ScheduleNextStep() noexcept;
    // Runs the tree over count samples from offset on (no step falls in them).
    void RunTreePart(const float* const* inputs, float* const* outputs, int32_t channelCount, int32_t offset,
                     int32_t count) noexcept;
    // Ends a build in flight and drops its result. Not for the audio thread.
    void CancelBuild();

    // The build inputs of the last build decided.
    YString cachedText;
    int32_t cachedComplexity = 0;
    int32_t cachedPanic = 0;
    double cachedParams[3] = {0.0, 0.0, 0.0};

    // Set by Setup: builds go to the scheduler from then on.
    YTaskScheduler* scheduler = nullptr;
    std::unique_ptr<YBuildTask> buildTask;
    bool buildPending = false;
    // The samples the tree has run: the position the steps below are scheduled at.
    int64_t processedSamples = 0;
    static constexpr int64_t kNoStep = INT64_MAX;
    // Whether lines were left at their old lengths for want of stretch budget, and the stretch's
    // schedule: where it began and the samples of line stretched since.
    bool stretchPending = false;
    int64_t stretchFrom = 0;
    int64_t stretchSpent = 0;
    // Whether a pass drew new settings into the trial value sets and left handing them to the
    // tree to the sample handOverAt.
    bool applyPending = false;
    int64_t handOverAt = 0;
    // The settings the steps apply: the last that fit the tree.
    YNodeSettings stepSettings;
    // The sample of the next step (the hand-over, else the next stretch step), or kNoStep.
    int64_t nextStepAt = kNoStep;
    // The settings of the last build refused as too complex for the current inputs.
    bool refused = false;
    YNodeSettings refusedSettings;
    // The tree being replaced while it fades out, and how far the fade has come.
    std::unique_ptr<YLateAlgorithm> outgoing;
    int32_t fadeLength = 0;
    int32_t fadePosition = 0;
    // Per-channel work blocks of the fade, reserved by Setup.
    YArray<float, 0> fadeRoom;
    YArray<float*, 0> fadeBlocks;
    int32_t fadeChannels = 0;
    // The channel pointers of the part of a block after a step, fadeChannels of each.
    YArray<const float*, 0> partInputs;
    YArray<float*, 0> partOutputs;

    YString statusText;
    YLateStatus status;

    YParameter* parameters[kParameterCount] = {};
};

} // namespace corvale
