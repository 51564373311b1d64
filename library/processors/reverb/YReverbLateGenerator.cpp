#include "processors/reverb/YReverbLateGenerator.h"

#include "core/YException.h"
#include "core/values/YExpression.h"
#include "dsp/spectral/YConvolution.h"
#include "dsp/delay/YLineStretchBudget.h"
#include "module/YTask.h"
#include "module/YTaskScheduler.h"
#include "plugin/parameters/YParameterOwner.h"
#include "reverb/nodes/YAlgorithmBudget.h"
#include "reverb/parser/YAlgorithmParser.h"
#include "reverb/nodes/YNodeSupport.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <new>
#include <utility>

namespace corvale
{

namespace
{

constexpr double kParamTolerance = 1e-10;
constexpr double kZeroMagnitude = 0.000001;
constexpr int32_t kChannelSeedOffset = 1024;
// The builds queue below the convolution engine's stages, which feed running audio.
constexpr int32_t kLateBuildPriority = 1;
// Trees a pass may hand to the task to be freed: the one swapped out and one still fading.
constexpr int32_t kRetiredSlots = 2;

} // namespace

// A generator's build on the task scheduler. The owner (the thread that runs Update) writes the
// request and the retired trees only while no run is pending, then queues the task; the worker
// frees the retired trees, builds when asked, and raises finished; the owner takes the result
// after it sees finished. So each side touches the fields only while the other cannot.
class YReverbLateGenerator::YBuildTask final : public YTask
{
public:
    explicit YBuildTask(YLateStatus& status) : status(&status) {}

    void Execute(YTaskScheduler&, YThread&) override
    {
        for (std::unique_ptr<YLateAlgorithm>& tree : retired)
            tree.reset();
        if (build)
        {
            result = std::make_unique<YLateAlgorithm>();
            try
            {
                outcome = YReverbLateGenerator::Build(inputs, settings, sizeReach, mayKeep ? &current : nullptr,
                                                      *result, statusText);
            }
            catch (const std::bad_alloc&)
            {
                result->root.reset();
                outcome = YLateBuildOutcome::TooComplex;
                statusText = YString::Literal("Algorithm too complex: out of memory.");
            }
            if (outcome != YLateBuildOutcome::Unchanged)
                status->Publish(statusText);
            // The owner's copies never share a text with the worker's.
            inputs.text = YString();
            current = YLateAlgorithmKey();
        }
        finished.store(true, std::memory_order_release);
    }

    YLateStatus* status;
    // The request: build (or only free the retired trees); mayKeep: the current tree stays when
    // the prepared text is the same; cut: the new tree replaces the current one without a fade.
    bool build = false;
    bool mayKeep = false;
    bool cut = false;
    YLateBuildInputs inputs;
    YNodeSettings settings;
    double sizeReach = 1.0;
    YLateAlgorithmKey current;
    std::unique_ptr<YLateAlgorithm> retired[kRetiredSlots];
    // The result.
    std::unique_ptr<YLateAlgorithm> result;
    YLateBuildOutcome outcome = YLateBuildOutcome::Empty;
    YString statusText;
    std::atomic<bool> finished{false};
};

// --- Construction ---

YReverbLateGenerator::YReverbLateGenerator()
{
    YParameter* const all[kParameterCount] = {
        &tab, &lateSwitch, &early, &length, &complexity, &size, &predelay, &volume, &panorama, &widening,
        &cross, &input, &output, &invert, &modulationSwitch, &modulationDepth, &modulationRate, &highPass,
        &highPassFrequency, &highPassQ, &lowPass, &lowPassFrequency, &lowPassQ, &dampLowSwitch, &dampLow,
        &dampLowFrequency, &dampLowQ, &dampLowSparse, &dampHighSwitch, &dampHigh, &dampHighFrequency,
        &dampHighQ, &dampHighSparse, &designerSwitch, &algorithmText, &seed, &param1, &param2, &param3,
        &delayMin, &delayMax, &pitchShift, &orderDelay, &focusDelay, &widthDelay, &orderIn, &focusIn,
        &widthIn, &orderOut, &focusOut, &widthOut, &panic, &unrelated, &unrelatedSeed};
    for (int32_t i = 0; i < kParameterCount; ++i)
        parameters[i] = all[i];

    // Provisional limits of the integers; the definitions set the real ones.
    complexity.property.SetRange(1, 64);
    dampLowSparse.property.SetRange(1, 8);
    dampHighSparse.property.SetRange(1, 8);
    seed.property.SetRange(0, INT32_MAX);
    panic.property.SetRange(0, INT32_MAX);
    buildTask = std::make_unique<YBuildTask>(status);
}

YReverbLateGenerator::~YReverbLateGenerator() { CancelBuild(); }

// --- Parameter values ---

YLateBuildInputs YReverbLateGenerator::ReadBuildInputs() const
{
    YLateBuildInputs inputs;
    if (!algorithmText.TryCopyText(inputs.text))
    {
        // The editor is writing the text: build from the last text now and look again in the
        // next deferred set-up.
        inputs.text = cachedText;
        if (algorithmText.Owner != nullptr)
            algorithmText.Owner->MarkSettingsChanged();
    }
    inputs.complexity = complexity.property.Get();
    inputs.panic = panic.property.Get();
    inputs.params[0] = param1.GetApplied();
    inputs.params[1] = param2.GetApplied();
    inputs.params[2] = param3.GetApplied();
    return inputs;
}

YNodeSettings YReverbLateGenerator::ReadSettings(double sampleRate, int32_t channelCount) const
{
    YNodeSettings settings;
    settings.independentDelays = unrelated.IsOn();
    settings.channelSeedOffset = unrelatedSeed.IsOn();
    settings.fixedReferenceRate = false;
    settings.blockCount = complexity.property.Get();
    settings.decayTimeSeconds = length.GetApplied();
    settings.sampleRate = sampleRate;
    settings.channelCount = channelCount;
    settings.size = size.GetApplied();
    settings.seed = seed.property.Get();
    settings.delayShape = -focusDelay.GetApplied();
    settings.aShape = -focusIn.GetApplied();
    settings.bShape = -focusOut.GetApplied();
    settings.delayVariation = widthDelay.GetApplied();
    settings.aVariation = widthIn.GetApplied();
    settings.bVariation = widthOut.GetApplied();
    settings.delayRangeStart = delayMin.GetApplied();
    settings.delayRangeEnd = delayMax.GetApplied();
    settings.delayOrder = orderDelay.property.Get();
    settings.aOrder = orderIn.property.Get();
    settings.bOrder = orderOut.property.Get();
    settings.lowShelfOn = dampLowSwitch.IsOn();
    settings.highShelfOn = dampHighSwitch.IsOn();
    if (settings.lowShelfOn)
    {
        settings.lowShelfFrequency = dampLowFrequency.GetApplied();
        settings.lowShelfQ = dampLowQ.GetApplied();
        settings.lowShelfGainDb = dampLow.GetApplied();
        settings.lowLineStep = dampLowSparse.property.Get();
    }
    else
    {
        settings.lowShelfFrequency = 0.0;
        settings.lowShelfQ = 0.0;
        settings.lowShelfGainDb = 0.0;
        settings.lowLineStep = 1;
    }
    if (settings.highShelfOn)
    {
        settings.highShelfFrequency = dampHighFrequency.GetApplied();
        settings.highShelfQ = dampHighQ.GetApplied();
        settings.highShelfGainDb = dampHigh.GetApplied();
        settings.highLineStep = dampHighSparse.property.Get();
    }
    else
    {
        settings.highShelfFrequency = 0.0;
        settings.highShelfQ = 0.0;
        settings.highShelfGainDb = 0.0;
        settings.highLineStep = 1;
    }
    settings.pitchSemitones = pitchShift.GetApplied();
    return settings;
}

void YReverbLateGenerator::Update(double sampleRate, int32_t channelCount)
{
    sizeReach = std::max(size.property.maximum, 0.0);
    // A generator switched off uses neither its inputs nor its settings: its parameters, cold in
    // the cache after a change elsewhere, are read when it is switched on again.
    if (!lateSwitch.IsOn())
    {
        Update(false, YLateBuildInputs(), YNodeSettings());
        return;
    }
    Update(true, ReadBuildInputs(), ReadSettings(sampleRate, channelCount));
}

void YReverbLateGenerator::Setup(int32_t modulationSpan, uint64_t& seedState, double sampleRate, int32_t channelCount,
                                 YLateTreeAhead* ahead)
{
    sizeReach = std::max(size.property.maximum, 0.0);
    Setup(modulationSpan, seedState, lateSwitch.IsOn(), ReadBuildInputs(), ReadSettings(sampleRate, channelCount), ahead);
}

void YReverbLateGenerator::PlanTreeAhead(double sampleRate, int32_t channelCount, YLateTreeAhead& ahead) const
{
    ahead = YLateTreeAhead();
    if (!lateSwitch.IsOn() || !algorithmText.TryCopyText(ahead.inputs.text))
        return;
    // A copy of its own: the builder's thread never shares a text with the parameters.
    ahead.inputs.text = YString(YTextRef(ahead.inputs.text));
    ahead.inputs.complexity = complexity.property.Get();
    ahead.inputs.panic = panic.property.Get();
    ahead.inputs.params[0] = param1.GetApplied();
    ahead.inputs.params[1] = param2.GetApplied();
    ahead.inputs.params[2] = param3.GetApplied();
    ahead.settings = ReadSettings(sampleRate, channelCount);
    ahead.sizeReach = std::max(size.property.maximum, 0.0);
    ahead.planned = true;
}

void YLateTreeAhead::Build() noexcept
{
    tree.reset();
    if (!planned)
        return;
    try
    {
        auto built = std::make_unique<YLateAlgorithm>();
        YString status;
        if (YReverbLateGenerator::Build(inputs, settings, sizeReach, nullptr, *built, status) == YLateBuildOutcome::Tree &&
            built->root != nullptr)
            tree = std::move(built);
    }
    catch (...)
    {
        // Out of memory or a failure of the text: the set-up builds (and reports) it itself.
        tree.reset();
    }
}

void YReverbLateGenerator::Touch(int32_t samples) const noexcept
{
    if (head.active == 0)
        return;
    head.Touch(samples);
    if (algorithm->root != nullptr)
        algorithm->root->Touch(samples);
}

// --- Channel value sets ---

void YLateAlgorithm::SetChannelCount(int32_t count, bool shrink)
{
    count = count < 0 ? 0 : count;
    if (count > channels.Count())
    {
        while (channels.Count() < count)
            channels.Add(std::make_unique<YNodeValues>());
    }
    else if (shrink && count < channels.Count())
    {
        channels.SetCount(count);
    }
}

// --- Text preparation ---

YString YReverbLateGenerator::FormatNumber(double value)
{
    if (!(std::fabs(value) >= kZeroMagnitude))
        value = 0.0;
    return YString::FromDouble(value, 4);
}

YString YReverbLateGenerator::PrepareText(const YString& text, const double (&params)[3])
{
    YString prepared{YTextRef(text)};
    const char* markers[3] = {"$1", "$2", "$3"};
    for (int32_t i = 0; i < 3; ++i)
    {
        const YString marker = YString(YTextRef::FromBytes(markers[i]));
        const YString number = FormatNumber(params[i]);
        int32_t position = prepared.FindNoCase(marker, 0);
        while (position >= 0)
        {
            prepared.Replace(position, marker.GetLength(), number);
            position = prepared.FindNoCase(marker, position + number.GetLength());
        }
    }

    const YString open(YTextRef::FromBytes("{"));
    const YString close(YTextRef::FromBytes("}"));
    const YExpressionVariables noVariables;
    int32_t start = prepared.FindNoCase(open, 0);
    while (start >= 0)
    {
        const int32_t end = prepared.FindNoCase(close, start + 1);
        const int32_t expressionLength = end >= 0 ? end - start - 1 : 0;
        const YString expression = prepared.Mid(start + 1, expressionLength);
        const std::unique_ptr<YExpressionNode> compiled = YExpression::Compile(expression, noVariables);
        const double value = compiled != nullptr ? YExpression::Evaluate(*compiled, noVariables) : 0.0;
        const int32_t runLength = end >= 0 ? end - start + 1 : prepared.GetLength() - start;
        prepared.Replace(start, runLength, FormatNumber(value));
        start = prepared.FindNoCase(open, start);
    }
    return prepared;
}


// --- Build decision ---

void YReverbLateGenerator::SetStatus(const YString& text)
{
    statusText = text;
    status.Publish(statusText);
}

bool YReverbLateGenerator::InputsChanged(const YLateBuildInputs& inputs) const noexcept
{
    bool changed = inputs.complexity != cachedComplexity || inputs.panic != cachedPanic ||
                   CompareNoCase(inputs.text, cachedText) != 0;
    for (int32_t i = 0; i < 3 && !changed; ++i)
        changed = std::fabs(inputs.params[i] - cachedParams[i]) >= kParamTolerance;
    return changed;
}

void YReverbLateGenerator::RememberInputs(const YLateBuildInputs& inputs)
{
    cachedText = inputs.text;
    cachedComplexity = inputs.complexity;
    cachedPanic = inputs.panic;
    for (int32_t i = 0; i < 3; ++i)
        cachedParams[i] = inputs.params[i];
}

namespace
{

// Prepares and parses the text within the node budget into algorithm. A tree or an empty text
// gives Tree or Empty (and fills the key); otherwise status receives the message. With a current
// key of the same prepared text and complexity, Unchanged and nothing parsed.
YLateBuildOutcome ParseLateAlgorithm(const YLateBuildInputs& inputs, const YLateAlgorithmKey* current,
                                     YLateAlgorithm& algorithm, YString& status)
{
    status = YString();
    algorithm.root.reset();
    algorithm.key = YLateAlgorithmKey();
    algorithm.nodeCount = 0;
    try
    {
        const YString prepared = YReverbLateGenerator::PrepareText(inputs.text, inputs.params);
        if (current != nullptr && current->prepared && current->complexity == inputs.complexity &&
            CompareNoCase(current->preparedText, prepared) == 0)
            return YLateBuildOutcome::Unchanged;
        algorithm.root = ParseAlgorithm(prepared, inputs.complexity, nullptr, &algorithm.nodeCount,
                                        YAlgorithmBudget::kMaxNodes);
        algorithm.key.prepared = true;
        algorithm.key.preparedText = prepared;
        algorithm.key.complexity = inputs.complexity;
    }
    catch (const YException& error)
    {
        // An expression that does not compile or a text that does not parse fails this generator
        // only: it stays without a tree and shows why, and the set-up goes on with the others.
        algorithm.root.reset();
        status = error.GetMessage();
        return error.GetCode() == YAlgorithmBudget::kTooComplexCode ? YLateBuildOutcome::TooComplex
                                                                    : YLateBuildOutcome::Failed;
    }
    return algorithm.root != nullptr ? YLateBuildOutcome::Tree : YLateBuildOutcome::Empty;
}

// Draws and assigns the values of every channel (see Apply). With drawn, value sets the same
// settings were just drawn into (the trial sets of LateSettingsFit, one per channel), a channel
// whose values change takes that draw instead of drawing again.
void ApplyLateSettings(YLateAlgorithm& algorithm, const YNodeSettings& settings, bool force,
                       const YArray<std::unique_ptr<YNodeValues>, 2>* drawn = nullptr)
{
    algorithm.SetChannelCount(settings.channelCount, true);
    YAlgorithmNode* root = algorithm.root.get();
    if (root == nullptr)
        return;
    if (drawn != nullptr && drawn->Count() != algorithm.channels.Count())
        drawn = nullptr;
    for (int32_t c = 0; c < algorithm.channels.Count(); ++c)
    {
        YNodeValues& values = *algorithm.channels[c];
        const YNodeValues* previous = c > 0 ? algorithm.channels[c - 1].get() : nullptr;
        const bool copied = drawn != nullptr && !values.settings.EqualForRefresh(settings) &&
                            (*drawn)[c]->settings.EqualForRefresh(settings) && values.CopyDrawOf(*(*drawn)[c]);
        const bool refreshed =
            copied || YNodeValues::Refresh(values, root, settings, kChannelSeedOffset * c, previous);
        if (refreshed || force)
            root->AssignValues(c, values);
    }
}

// The settings a tree's lines are reserved for: settings with the largest size the generator
// can take.
YNodeSettings ReachSettings(const YNodeSettings& settings, double sizeReach) noexcept
{
    YNodeSettings reach = settings;
    if (sizeReach > reach.size)
        reach.size = sizeReach;
    return reach;
}

// The room a line reserves for a delay drawn with the largest size: a sixteenth more and 16
// samples, so that smaller sizes, whose draws can move on to a neighbouring prime, still fit.
int32_t DelayReach(int32_t delay) noexcept
{
    const int64_t reach = int64_t(delay) + delay / 16 + 16;
    return reach < 1000000000 ? int32_t(reach) : 1000000000;
}

// The work per sample of the tree with the delays of the value sets: its nodes, and each feedback
// network's matrix with chunks as short as its shortest line, as the build charges them.
double EstimateLateWork(const YLateAlgorithm& algorithm, const YArray<std::unique_ptr<YNodeValues>, 2>& values) noexcept
{
    const int32_t channels = values.Count();
    double work = YAlgorithmBudget::kNodeWork * algorithm.nodeCount * channels;
    for (const YAlgorithmMatrixTerm& term : algorithm.matrices)
    {
        if (term.channel >= channels)
            continue;
        const YArray<int32_t, 0, YHeapKind::Aligned32>& delays = values[term.channel]->delays;
        int32_t chunk = kNodeBlockSamples;
        for (int32_t i = term.firstDelay; i < term.firstDelay + term.lines && i < delays.Count(); ++i)
            chunk = std::min(chunk, std::max(delays[i], 1));
        work += YAlgorithmBudget::MatrixWork(term.lines, chunk);
    }
    return work;
}

// Sizes every line of a tree for the delays the settings draw with the largest size (see
// DelayReach), then applies the settings. Set-up path or the build thread: the tree does not play
// meanwhile (its lines are stretched to the reach and back).
void ReserveLateAlgorithm(YLateAlgorithm& algorithm, const YNodeSettings& settings, double sizeReach)
{
    algorithm.SetChannelCount(settings.channelCount, true);
    const int32_t channels = algorithm.channels.Count();
    while (algorithm.trials.Count() < channels)
        algorithm.trials.Add(std::make_unique<YNodeValues>());
    algorithm.trials.SetCount(channels);
    YAlgorithmNode* root = algorithm.root.get();
    algorithm.reserved = false;
    if (root == nullptr)
        return;
    const YNodeSettings reachSettings = ReachSettings(settings, sizeReach);
    for (int32_t c = 0; c < channels; ++c)
    {
        YNodeValues& values = *algorithm.channels[c];
        const YNodeValues* previous = c > 0 ? algorithm.channels[c - 1].get() : nullptr;
        YNodeValues::Refresh(values, root, reachSettings, kChannelSeedOffset * c, previous);
    }
    const int32_t n = channels > 0 ? algorithm.channels[0]->delays.Count() : 0;
    algorithm.reachDelays = n;
    algorithm.reach.SetCount(channels * n);
    for (int32_t c = 0; c < channels; ++c)
        for (int32_t i = 0; i < n; ++i)
            algorithm.reach[c * n + i] = DelayReach(algorithm.channels[c]->delays[i]);
    for (int32_t c = 0; c < channels; ++c)
    {
        YNodeValues& values = *algorithm.channels[c];
        for (int32_t i = 0; i < n; ++i)
            values.delays[i] = algorithm.reach[c * n + i];
        root->AssignValues(c, values);
        // The next refresh draws again whatever the settings.
        values.settings = YNodeSettings{};
    }
    // The trial value sets get their room the same way.
    for (int32_t c = 0; c < channels; ++c)
        YNodeValues::Refresh(*algorithm.trials[c], root, settings, kChannelSeedOffset * c,
                             c > 0 ? algorithm.trials[c - 1].get() : nullptr);
    algorithm.reserveSettings = reachSettings;
    algorithm.reserved = true;
    // What the tree costs to run is what the settings give it: the nodes, and what the nodes
    // charge while they take their values.
    RestartAlgorithmWork();
    RecordAlgorithmMatrices(&algorithm.matrices);
    ChargeAlgorithmWork(YAlgorithmBudget::kNodeWork * algorithm.nodeCount * channels);
    ApplyLateSettings(algorithm, settings, true);
    RecordAlgorithmMatrices(nullptr);
    algorithm.reservedWork = EstimateLateWork(algorithm, algorithm.channels);
}

// Whether every channel of the tree holds values drawn from the settings (applying them again
// would change nothing).
bool LateSettingsApplied(const YLateAlgorithm& algorithm, const YNodeSettings& settings) noexcept
{
    if (algorithm.channels.Count() != settings.channelCount)
        return false;
    for (const std::unique_ptr<YNodeValues>& values : algorithm.channels)
        if (!values->settings.EqualForRefresh(settings))
            return false;
    return true;
}

// Whether applying settings to the tree in place stays within what its lines were reserved for:
// the settings are drawn into the trial value sets and every delay compared with its reach. drew
// receives whether a trial set had to draw its lists afresh (settings it had not drawn yet).
// Allocates nothing once the tree was reserved.
bool LateSettingsFit(YLateAlgorithm& algorithm, const YNodeSettings& settings, bool& drew) noexcept
{
    drew = false;
    const int32_t channels = algorithm.channels.Count();
    if (!algorithm.reserved || channels != settings.channelCount || algorithm.trials.Count() != channels)
        return false;
    const YNodeSettings& reserved = algorithm.reserveSettings;
    if (!(settings.sampleRate == reserved.sampleRate) || settings.blockCount != reserved.blockCount ||
        settings.fixedReferenceRate != reserved.fixedReferenceRate)
        return false;
    const int32_t n = algorithm.reachDelays;
    try
    {
        for (int32_t c = 0; c < channels; ++c)
        {
            YNodeValues& trial = *algorithm.trials[c];
            drew = drew || !trial.settings.EqualForDraw(settings);
            YNodeValues::Refresh(trial, algorithm.root.get(), settings, kChannelSeedOffset * c,
                                 c > 0 ? algorithm.trials[c - 1].get() : nullptr);
            if (trial.delays.Count() != n)
                return false;
            const int32_t* reach = algorithm.reach.Data() + c * n;
            for (int32_t i = 0; i < n; ++i)
                if (trial.delays[i] > reach[i])
                    return false;
        }
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    // Shorter lines cost more per sample: settings the build would refuse are not applied in
    // place either (the tree's own settings always pass, whatever the estimate says of them).
    return EstimateLateWork(algorithm, algorithm.trials) <=
           std::max(YAlgorithmBudget::kMaxWorkPerSample, algorithm.reservedWork);
}

// ApplyLateSettings within the storage and work budget, the nodes charged kNodeWork each per
// channel; with reserve the lines are reserved first. A tree over the budget is dropped and the
// message goes to status (TooComplex).
YLateBuildOutcome ApplyWithinBudget(YLateAlgorithm& algorithm, const YNodeSettings& settings, double sizeReach,
                                    YString& status)
{
    try
    {
        YAlgorithmBudgetScope scope;
        ReserveLateAlgorithm(algorithm, settings, sizeReach);
    }
    catch (const YException& error)
    {
        if (error.GetCode() != YAlgorithmBudget::kTooComplexCode)
            throw;
        algorithm.root.reset();
        algorithm.reserved = false;
        status = error.GetMessage();
        return YLateBuildOutcome::TooComplex;
    }
    return YLateBuildOutcome::Tree;
}

} // namespace

YLateBuildOutcome YReverbLateGenerator::Build(const YLateBuildInputs& inputs, const YNodeSettings& settings,
                                              double sizeReach, const YLateAlgorithmKey* current,
                                              YLateAlgorithm& algorithm, YString& status)
{
    const YLateBuildOutcome outcome = ParseLateAlgorithm(inputs, current, algorithm, status);
    if (outcome != YLateBuildOutcome::Tree)
    {
        algorithm.SetChannelCount(settings.channelCount, true);
        return outcome;
    }
    return ApplyWithinBudget(algorithm, settings, sizeReach, status);
}

bool YReverbLateGenerator::Parse(const YLateBuildInputs& inputs)
{
    const bool panicOnly = inputs.panic != cachedPanic;
    YLateBuildInputs withoutPanic = inputs;
    withoutPanic.panic = cachedPanic;
    if (!InputsChanged(withoutPanic))
    {
        if (!panicOnly)
            return false;
        cachedPanic = inputs.panic;
        if (algorithm->root != nullptr)
            algorithm->root->Reset();
        return true;
    }

    RememberInputs(inputs);
    auto built = std::make_unique<YLateAlgorithm>();
    YString message;
    const YLateBuildOutcome outcome = ParseLateAlgorithm(inputs, nullptr, *built, message);
    SetStatus(message);
    // A text over the budget leaves the current tree playing.
    if (outcome == YLateBuildOutcome::TooComplex)
        return false;
    built->SetChannelCount(algorithm->channels.Count(), true);
    std::swap(algorithm, built);
    return outcome != YLateBuildOutcome::Failed;
}

bool YReverbLateGenerator::ParseWhileOn(bool switchOn, const YLateBuildInputs& inputs, bool& changed)
{
    if (!switchOn)
        return false;
    changed = Parse(inputs);
    if (algorithm->root != nullptr)
        return true;
    head.active = 0;
    return false;
}

// --- Application ---

void YReverbLateGenerator::Apply(const YNodeSettings& settings, bool force)
{
    ApplyLateSettings(*algorithm, settings, force);
}

void YReverbLateGenerator::QueueBuildTask() noexcept
{
    buildTask->finished.store(false, std::memory_order_relaxed);
    buildPending = true;
    // Never waits: a task still finishing its last run is asked to run once more.
    scheduler->AddTask(buildTask.get(), kLateBuildPriority, true);
}

void YReverbLateGenerator::QueueBuild(const YLateBuildInputs& inputs, const YNodeSettings& settings, bool mayKeep,
                                      bool cut) noexcept
{
    YBuildTask& task = *buildTask;
    task.build = true;
    task.mayKeep = mayKeep;
    task.cut = cut;
    // Shared copies of the texts: nothing is allocated.
    task.inputs = inputs;
    task.settings = settings;
    task.sizeReach = sizeReach;
    task.current = algorithm->key;
    QueueBuildTask();
}

void YReverbLateGenerator::TakeFinishedBuild() noexcept
{
    if (!buildPending || !buildTask->finished.load(std::memory_order_acquire))
        return;
    buildPending = false;
    YBuildTask& task = *buildTask;
    if (!task.build)
        return;
    task.build = false;
    const YLateBuildOutcome outcome = task.outcome;
    if (outcome == YLateBuildOutcome::Unchanged)
        return;
    // Exchanges only: the owner's old text goes back to the task, which drops it with the next run
    // (the task published the new one).
    std::swap(statusText, task.statusText);
    if (outcome == YLateBuildOutcome::TooComplex)
    {
        // Asked again only when the inputs or the settings change.
        refusedSettings = task.settings;
        refused = true;
        task.retired[0] = std::move(task.result);
        return;
    }
    std::unique_ptr<YLateAlgorithm> replaced = std::move(algorithm);
    algorithm = std::move(task.result);
    // The new tree took the settings whole: nothing of the old one's steps is left to take.
    applyPending = false;
    stretchPending = false;
    // The replaced tree fades out under the new one, unless Panic asked for a clean cut or the
    // fade has no room; a tree still fading from before is dropped.
    const bool fade = !task.cut && replaced->root != nullptr && algorithm->root != nullptr && fadeLength > 0 &&
                      fadeChannels > 0;
    task.retired[0] = std::move(outgoing);
    if (fade)
    {
        outgoing = std::move(replaced);
        fadePosition = 0;
    }
    else
        task.retired[1] = std::move(replaced);
}

void YReverbLateGenerator::QueueRelease() noexcept
{
    if (buildPending)
        return;
    YBuildTask& task = *buildTask;
    if (outgoing != nullptr && fadePosition >= fadeLength)
    {
        for (std::unique_ptr<YLateAlgorithm>& slot : task.retired)
            if (slot == nullptr)
            {
                slot = std::move(outgoing);
                break;
            }
    }
    for (const std::unique_ptr<YLateAlgorithm>& slot : task.retired)
        if (slot != nullptr)
        {
            QueueBuildTask();
            return;
        }
}

void YReverbLateGenerator::CancelBuild()
{
    if (scheduler != nullptr)
    {
        if (buildPending)
            scheduler->CancelTask(buildTask.get(), 0);
        // Also after its result was taken: the worker may still be leaving the run.
        buildTask->WaitUntilIdle();
    }
    buildPending = false;
    YBuildTask& task = *buildTask;
    task.finished.store(false, std::memory_order_relaxed);
    task.build = false;
    for (std::unique_ptr<YLateAlgorithm>& slot : task.retired)
        slot.reset();
    task.result.reset();
    task.inputs.text = YString();
    task.current = YLateAlgorithmKey();
    outgoing.reset();
}

void YReverbLateGenerator::WaitForBuild() const
{
    if (buildPending)
        buildTask->WaitUntilIdle();
}

bool YReverbLateGenerator::NeedsUpdate() const noexcept
{
    if (buildPending || outgoing != nullptr)
        return true;
    for (const std::unique_ptr<YLateAlgorithm>& slot : buildTask->retired)
        if (slot != nullptr)
            return true;
    return false;
}

void YReverbLateGenerator::Update(bool switchOn, const YLateBuildInputs& inputs, const YNodeSettings& settings)
{
    const bool wasActive = head.active != 0;
    head.active = switchOn ? 1 : 0;
    if (scheduler == nullptr)
    {
        // Never set up: the build runs here.
        bool changed = false;
        if (ParseWhileOn(switchOn, inputs, changed))
            Apply(settings, changed || !wasActive);
        return;
    }

    TakeFinishedBuild();
    // A generator switched off processes nothing, so a fade would never end: the replaced tree
    // goes at once.
    if (!switchOn)
        fadePosition = fadeLength;
    if (switchOn)
    {
        bool drew = false;
        const bool fits = algorithm->root != nullptr && LateSettingsFit(*algorithm, settings, drew);
        if (!buildPending && InputsChanged(inputs))
        {
            // Panic asks for a clean tree at once, even from the same text.
            const bool panicked = inputs.panic != cachedPanic;
            RememberInputs(inputs);
            refused = false;
            QueueBuild(inputs, settings, !panicked, panicked);
        }
        else if (!buildPending && algorithm->root != nullptr && !fits &&
                 !(refused && settings.EqualForRefresh(refusedSettings) &&
                   settings.channelCount == refusedSettings.channelCount))
        {
            // The lines have no room for what these settings draw: a new tree, crossfaded in.
            QueueBuild(inputs, settings, false, false);
        }
        if (!fits)
        {
            // What was drawn for the tree no longer applies; lines on their way to the last
            // settings that fitted go on there.
            applyPending = false;
        }
        else
        {
            stepSettings = settings;
            if (drew && wasActive)
            {
                // Drawing new lists (a size change) reads tables and code that no block reads
                // otherwise: this pass only draws, and the tree takes the draw kHandOverSamples
                // later, so that no block of 64 pays for both. A draw waiting already keeps its
                // sample and is replaced by this one, so that settings moving at every block still
                // reach the tree.
                if (!applyPending)
                {
                    applyPending = true;
                    handOverAt = processedSamples + kHandOverSamples;
                }
            }
            else if (!applyPending && (!wasActive || !LateSettingsApplied(*algorithm, settings)))
            {
                // A change that draws nothing (decay, damping) or a generator switched on: applied
                // now, its stretches within what the schedule grants here. Nothing else moves the
                // schedule: a pass with the same settings leaves the lines to their steps.
                ApplyStep(!wasActive);
            }
        }
        ScheduleNextStep();
    }
    else
    {
        stretchPending = false;
        applyPending = false;
        nextStepAt = kNoStep;
    }
    QueueRelease();
    if (algorithm->root == nullptr)
        head.active = 0;
}

void YReverbLateGenerator::ApplyStep(bool force)
{
    if (!stretchPending)
    {
        stretchFrom = processedSamples;
        stretchSpent = 0;
    }
    // The share of every step since the stretch began, this one's included, less what was spent:
    // below 0 the lines wait for later steps, from 0 the first one goes ahead.
    const int64_t credit =
        stretchSamplesPerSample * (processedSamples - stretchFrom + kStretchStepSamples) - stretchSpent;
    YLineStretchBudgetScope budget(credit > 0 ? credit : 0, credit >= 0);
    ApplyLateSettings(*algorithm, stepSettings, force || stretchPending, &algorithm->trials);
    stretchSpent += budget.GetSpentSamples();
    stretchPending = budget.IsDeferred();
}

void YReverbLateGenerator::RunDueStep() noexcept
{
    try
    {
        if (applyPending)
        {
            applyPending = false;
            ApplyStep(false);
        }
        else if (stretchPending)
            ApplyStep(true);
    }
    catch (...)
    {
        // Within the lines' reserve nothing allocates; should anything fail, the tree keeps what
        // it has.
        applyPending = false;
        stretchPending = false;
    }
    ScheduleNextStep();
}

void YReverbLateGenerator::ScheduleNextStep() noexcept
{
    if (applyPending)
    {
        nextStepAt = handOverAt;
        return;
    }
    if (!stretchPending)
    {
        nextStepAt = kNoStep;
        return;
    }
    // The first step of the grid after this sample whose share, with those before it, covers
    // what was spent.
    const int64_t share = std::max<int64_t>(stretchSamplesPerSample, 1) * kStretchStepSamples;
    const int64_t paid = (stretchSpent + share - 1) / share - 1;
    const int64_t next = (processedSamples - stretchFrom) / kStretchStepSamples + 1;
    nextStepAt = stretchFrom + std::max(paid, next) * kStretchStepSamples;
}

namespace
{

// Every field equal, the doubles exactly: a tree built from these is the same tree.
bool SameBuildInputs(const YLateBuildInputs& a, const YLateBuildInputs& b) noexcept
{
    return a.text == b.text && a.complexity == b.complexity && a.panic == b.panic && a.params[0] == b.params[0] &&
           a.params[1] == b.params[1] && a.params[2] == b.params[2];
}

bool SameSettings(const YNodeSettings& a, const YNodeSettings& b) noexcept
{
    return a.independentDelays == b.independentDelays && a.channelSeedOffset == b.channelSeedOffset &&
           a.fixedReferenceRate == b.fixedReferenceRate && a.blockCount == b.blockCount &&
           a.decayTimeSeconds == b.decayTimeSeconds && a.sampleRate == b.sampleRate &&
           a.channelCount == b.channelCount && a.size == b.size && a.seed == b.seed && a.delayShape == b.delayShape &&
           a.aShape == b.aShape && a.bShape == b.bShape && a.delayVariation == b.delayVariation &&
           a.aVariation == b.aVariation && a.bVariation == b.bVariation && a.delayRangeStart == b.delayRangeStart &&
           a.delayRangeEnd == b.delayRangeEnd && a.delayOrder == b.delayOrder && a.aOrder == b.aOrder &&
           a.bOrder == b.bOrder && a.lowShelfOn == b.lowShelfOn && a.highShelfOn == b.highShelfOn &&
           a.lowShelfFrequency == b.lowShelfFrequency && a.highShelfFrequency == b.highShelfFrequency &&
           a.lowShelfQ == b.lowShelfQ && a.highShelfQ == b.highShelfQ && a.lowShelfGainDb == b.lowShelfGainDb &&
           a.highShelfGainDb == b.highShelfGainDb && a.lowLineStep == b.lowLineStep &&
           a.highLineStep == b.highLineStep && a.pitchSemitones == b.pitchSemitones;
}

} // namespace

void YReverbLateGenerator::Setup(int32_t modulationSpan, uint64_t& seed, bool switchOn,
                                 const YLateBuildInputs& inputs, const YNodeSettings& settings, YLateTreeAhead* ahead)
{
    CancelBuild();
    refused = false;
    stretchPending = false;
    applyPending = false;
    nextStepAt = kNoStep;
    if (scheduler == nullptr)
        scheduler = &YConvolution::GetDefaultScheduler();
    head.Setup(settings.channelCount, modulationSpan, seed);
    algorithm->SetChannelCount(settings.channelCount, true);
    for (int32_t c = 0; c < algorithm->channels.Count(); ++c)
        algorithm->channels[c]->settings = YNodeSettings{};
    fadeChannels = std::max(settings.channelCount, 0);
    fadeRoom.SetCount(fadeChannels * kNodeBlockSamples);
    fadeBlocks.SetCount(fadeChannels);
    for (int32_t c = 0; c < fadeChannels; ++c)
        fadeBlocks[c] = fadeRoom.Data() + c * kNodeBlockSamples;
    partInputs.SetCount(fadeChannels);
    partOutputs.SetCount(fadeChannels);
    const double fade = std::nearbyint(kFadeSeconds * settings.sampleRate);
    fadeLength = fade > 0.0 && fade < 1e7 ? int32_t(fade) : 0;
    fadePosition = fadeLength;

    const bool wasActive = head.active != 0;
    head.active = switchOn ? 1 : 0;
    // The tree built ahead is the one the parse and the reserve below would build: the same
    // inputs, settings and reach, and a parse due (the inputs differ from the last ones built).
    YLateBuildInputs withoutPanic = inputs;
    withoutPanic.panic = cachedPanic;
    if (switchOn && ahead != nullptr && ahead->tree != nullptr && InputsChanged(withoutPanic) &&
        SameBuildInputs(ahead->inputs, inputs) && SameSettings(ahead->settings, settings) &&
        ahead->sizeReach == sizeReach && algorithm->channels.Count() == settings.channelCount)
    {
        RememberInputs(inputs);
        SetStatus(YString());
        std::swap(algorithm, ahead->tree);
        return;
    }
    bool changed = false;
    if (!ParseWhileOn(switchOn, inputs, changed))
        return;
    if (wasActive && !changed)
        algorithm->root->Reset();
    YString message;
    if (ApplyWithinBudget(*algorithm, settings, sizeReach, message) == YLateBuildOutcome::TooComplex)
    {
        SetStatus(message);
        head.active = 0;
    }
}

// --- Processing ---

namespace
{

void RunLateTree(YAlgorithmNode& root, const float* const* inputs, float* const* outputs, int32_t channelCount,
                 int32_t count) noexcept
{
    if (root.NeedsJointChannels())
        root.ProcessChannels(inputs, outputs, count, channelCount);
    else
        for (int32_t c = 0; c < channelCount; ++c)
            root.ProcessChannel(c, inputs[c], outputs[c], count);
}

} // namespace

void YReverbLateGenerator::ProcessTree(const float* const* inputs, float* const* outputs, int32_t channelCount,
                                       int32_t count) noexcept
{
    const int64_t end = processedSamples + count;
    if (nextStepAt >= end)
    {
        RunTreePart(inputs, outputs, channelCount, 0, count);
        processedSamples = end;
        return;
    }
    // The tree runs up to each step that falls in the block, takes it there and runs on. Without
    // room for the part's channel pointers the steps are taken at their samples all the same,
    // before the block.
    const bool split = channelCount <= fadeChannels;
    int32_t done = 0;
    while (nextStepAt < end)
    {
        const int32_t ahead = int32_t(std::max<int64_t>(nextStepAt - processedSamples, 0));
        if (split && ahead > 0)
        {
            RunTreePart(inputs, outputs, channelCount, done, ahead);
            done += ahead;
        }
        processedSamples = std::max(processedSamples, nextStepAt);
        RunDueStep();
    }
    RunTreePart(inputs, outputs, channelCount, done, count - done);
    processedSamples = end;
}

void YReverbLateGenerator::RunTreePart(const float* const* inputs, float* const* outputs, int32_t channelCount,
                                       int32_t offset, int32_t count) noexcept
{
    if (count <= 0)
        return;
    if (offset > 0)
    {
        for (int32_t c = 0; c < channelCount; ++c)
        {
            partInputs[c] = inputs[c] + offset;
            partOutputs[c] = outputs[c] + offset;
        }
        inputs = partInputs.Data();
        outputs = partOutputs.Data();
    }
    YAlgorithmNode* root = algorithm->root.get();
    YAlgorithmNode* fading = outgoing != nullptr && fadePosition < fadeLength ? outgoing->root.get() : nullptr;
    if (fading != nullptr && (channelCount > fadeChannels || count > kNodeBlockSamples))
    {
        // No room to run the old tree beside the new one: the fade ends here.
        fading = nullptr;
        fadePosition = fadeLength;
    }
    if (fading == nullptr)
    {
        if (root != nullptr)
            RunLateTree(*root, inputs, outputs, channelCount, count);
        else
            for (int32_t c = 0; c < channelCount; ++c)
                std::fill_n(outputs[c], count, 0.0f);
        return;
    }
    // The old tree into the fade's blocks first (the outputs may be the inputs), then the new one.
    float* const* old = fadeBlocks.Data();
    RunLateTree(*fading, inputs, old, channelCount, count);
    if (root != nullptr)
        RunLateTree(*root, inputs, outputs, channelCount, count);
    // Equal power: the two trees' tails are unrelated.
    const double step = 1.5707963267948966 / fadeLength;
    for (int32_t c = 0; c < channelCount; ++c)
    {
        float* y = outputs[c];
        const float* o = old[c];
        for (int32_t k = 0; k < count; ++k)
        {
            const int32_t at = fadePosition + k;
            const double angle = at < fadeLength ? at * step : 1.5707963267948966;
            const float newGain = float(std::sin(angle));
            const float oldGain = float(std::cos(angle));
            const float fresh = root != nullptr ? y[k] : 0.0f;
            y[k] = fresh * newGain + o[k] * oldGain;
        }
    }
    fadePosition = std::min(fadePosition + count, fadeLength);
}

} // namespace corvale
