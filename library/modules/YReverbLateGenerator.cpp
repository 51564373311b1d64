#include "modules/YReverbLateGenerator.h"

#include "core/YException.h"
#include "core/YExpression.h"
#include "dsp/YConvolution.h"
#include "module/YTask.h"
#include "module/YTaskScheduler.h"
#include "plugin/parameters/YParameterOwner.h"
#include "reverb/YAlgorithmBudget.h"
#include "reverb/YAlgorithmParser.h"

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

} // namespace

// A generator's build on the task scheduler. The owner (the thread that runs Update) writes the
// request and the retired algorithm only while no run is pending, then queues the task; the
// worker frees the retired algorithm, builds when asked, publishes the status and raises
// finished; the owner takes the result after it sees finished. So each side touches the fields
// only while the other cannot.
class YReverbLateGenerator::YBuildTask final : public YTask
{
public:
    explicit YBuildTask(YLateStatus& status) : status(status) {}

    void Execute(YTaskScheduler&, YThread&) override
    {
        retired.reset();
        if (build)
        {
            if (inputs.textSource != nullptr)
                inputs.text = inputs.textSource->GetText();
            result = std::make_unique<YLateAlgorithm>();
            try
            {
                outcome = YReverbLateGenerator::Build(inputs, settings, *result, statusText);
            }
            catch (const std::bad_alloc&)
            {
                result->root.reset();
                outcome = YLateBuildOutcome::TooComplex;
                statusText = YString::Literal("Algorithm too complex: out of memory.");
            }
            // The owner's copy of the request never shares the text with the worker's.
            inputs.text = YString();
            status.Publish(statusText);
        }
        finished.store(true, std::memory_order_release);
    }

    YLateStatus& status;
    // The request.
    bool build = false;
    YLateBuildInputs inputs;
    YNodeSettings settings;
    std::unique_ptr<YLateAlgorithm> retired;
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
    inputs.textSource = &algorithmText;
    inputs.textVersion = algorithmText.GetTextVersion();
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
    Update(lateSwitch.IsOn(), ReadBuildInputs(), ReadSettings(sampleRate, channelCount));
}

void YReverbLateGenerator::Setup(int32_t modulationSpan, uint64_t& seedState, double sampleRate, int32_t channelCount)
{
    Setup(modulationSpan, seedState, lateSwitch.IsOn(), ReadBuildInputs(), ReadSettings(sampleRate, channelCount));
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
                   inputs.textSource != cachedTextSource;
    if (!changed)
        changed = inputs.textSource != nullptr ? inputs.textVersion != cachedTextVersion
                                               : CompareNoCase(inputs.text, cachedText) != 0;
    for (int32_t i = 0; i < 3 && !changed; ++i)
        changed = std::fabs(inputs.params[i] - cachedParams[i]) >= kParamTolerance;
    return changed;
}

void YReverbLateGenerator::RememberInputs(const YLateBuildInputs& inputs)
{
    cachedText = inputs.text;
    cachedTextSource = inputs.textSource;
    cachedTextVersion = inputs.textVersion;
    cachedComplexity = inputs.complexity;
    cachedPanic = inputs.panic;
    for (int32_t i = 0; i < 3; ++i)
        cachedParams[i] = inputs.params[i];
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
    bool result = false;
    Rebuild(inputs, result);
    return result;
}

namespace
{

// The text of inputs as the parser receives it; from the text parameter when one is named.
YString LateBuildText(const YLateBuildInputs& inputs)
{
    return inputs.textSource != nullptr ? inputs.textSource->GetText() : inputs.text;
}

// Prepares and parses the text within the node budget. A tree, or an empty text, gives Tree or
// Empty; otherwise status receives the message.
YLateBuildOutcome ParseLateAlgorithm(const YLateBuildInputs& inputs, std::unique_ptr<YAlgorithmNode>& root,
                                     int32_t& nodeCount, YString& status)
{
    nodeCount = 0;
    status = YString();
    try
    {
        const YString prepared = YReverbLateGenerator::PrepareText(LateBuildText(inputs), inputs.params);
        root = ParseAlgorithm(prepared, inputs.complexity, nullptr, &nodeCount, YAlgorithmBudget::kMaxNodes);
    }
    catch (const YException& error)
    {
        // An expression that does not compile or a text that does not parse fails this generator
        // only: it stays without a tree and shows why, and the set-up goes on with the others.
        root.reset();
        status = error.GetMessage();
        return error.GetCode() == YAlgorithmBudget::kTooComplexCode ? YLateBuildOutcome::TooComplex
                                                                    : YLateBuildOutcome::Failed;
    }
    return root != nullptr ? YLateBuildOutcome::Tree : YLateBuildOutcome::Empty;
}

// Draws and assigns the values of every channel (see Apply).
void ApplyLateSettings(YLateAlgorithm& algorithm, const YNodeSettings& settings, bool force)
{
    algorithm.SetChannelCount(settings.channelCount, true);
    YAlgorithmNode* root = algorithm.root.get();
    if (root == nullptr)
        return;
    for (int32_t c = 0; c < algorithm.channels.Count(); ++c)
    {
        YNodeValues& values = *algorithm.channels[c];
        const YNodeValues* previous = c > 0 ? algorithm.channels[c - 1].get() : nullptr;
        const bool refreshed = YNodeValues::Refresh(values, root, settings, kChannelSeedOffset * c, previous);
        if (refreshed || force)
            root->AssignValues(c, values);
    }
}

// ApplyLateSettings within the storage and work budget, the nodes charged kNodeWork each per
// channel. A tree over the budget is dropped and the message goes to status (TooComplex).
YLateBuildOutcome ApplyLateSettingsWithinBudget(YLateAlgorithm& algorithm, const YNodeSettings& settings,
                                                bool force, int32_t nodeCount, YString& status)
{
    try
    {
        YAlgorithmBudgetScope scope;
        ChargeAlgorithmWork(YAlgorithmBudget::kNodeWork * nodeCount * (settings.channelCount > 0 ? settings.channelCount : 0));
        ApplyLateSettings(algorithm, settings, force);
    }
    catch (const YException& error)
    {
        if (error.GetCode() != YAlgorithmBudget::kTooComplexCode)
            throw;
        algorithm.root.reset();
        status = error.GetMessage();
        return YLateBuildOutcome::TooComplex;
    }
    return YLateBuildOutcome::Tree;
}

} // namespace

void YReverbLateGenerator::Rebuild(const YLateBuildInputs& inputs, bool& result)
{
    std::unique_ptr<YAlgorithmNode> root;
    int32_t nodeCount = 0;
    YString message;
    const YLateBuildOutcome outcome = ParseLateAlgorithm(inputs, root, nodeCount, message);
    SetStatus(message);
    // A text over the budget leaves the current tree playing.
    if (outcome == YLateBuildOutcome::TooComplex)
        return;
    algorithm->root = std::move(root);
    treeNodeCount = nodeCount;
    result = outcome != YLateBuildOutcome::Failed;
}

YLateBuildOutcome YReverbLateGenerator::Build(const YLateBuildInputs& inputs, const YNodeSettings& settings,
                                              YLateAlgorithm& algorithm, YString& status)
{
    int32_t nodeCount = 0;
    const YLateBuildOutcome outcome = ParseLateAlgorithm(inputs, algorithm.root, nodeCount, status);
    if (outcome != YLateBuildOutcome::Tree)
    {
        algorithm.SetChannelCount(settings.channelCount, true);
        return outcome;
    }
    return ApplyLateSettingsWithinBudget(algorithm, settings, true, nodeCount, status);
}

// --- Application ---

void YReverbLateGenerator::Apply(const YNodeSettings& settings, bool force) { ApplyLateSettings(*algorithm, settings, force); }

void YReverbLateGenerator::QueueBuildTask() noexcept
{
    buildTask->finished.store(false, std::memory_order_relaxed);
    buildPending = true;
    // Never waits: a task still finishing its last run is asked to run once more.
    scheduler->AddTask(buildTask.get(), kLateBuildPriority, true);
}

void YReverbLateGenerator::TakeFinishedBuild() noexcept
{
    if (!buildPending || !buildTask->finished.load(std::memory_order_acquire))
        return;
    buildPending = false;
    YBuildTask& task = *buildTask;
    if (task.build)
    {
        task.build = false;
        // Exchanges only: the owner's old text and tree go back to the task, which frees them.
        std::swap(statusText, task.statusText);
        cachedTree = task.outcome == YLateBuildOutcome::Tree;
        if (task.outcome != YLateBuildOutcome::TooComplex)
            std::swap(algorithm, task.result);
        task.retired = std::move(task.result);
    }
}

void YReverbLateGenerator::QueueRelease() noexcept
{
    if (!buildPending && buildTask->retired != nullptr)
        QueueBuildTask();
}

void YReverbLateGenerator::CancelBuild()
{
    if (!buildPending || scheduler == nullptr)
        return;
    scheduler->CancelTask(buildTask.get(), 0);
    buildTask->WaitUntilIdle();
    buildPending = false;
    buildTask->finished.store(false, std::memory_order_relaxed);
    buildTask->build = false;
    buildTask->retired.reset();
    buildTask->result.reset();
    buildTask->inputs.text = YString();
}

void YReverbLateGenerator::WaitForBuild() const
{
    if (buildPending)
        buildTask->WaitUntilIdle();
}

void YReverbLateGenerator::Update(bool switchOn, const YLateBuildInputs& inputs, const YNodeSettings& settings)
{
    TakeFinishedBuild();
    const bool wasActive = head.active != 0;
    head.active = switchOn ? 1 : 0;
    if (!switchOn)
    {
        QueueRelease();
        return;
    }

    if (scheduler == nullptr)
    {
        // Never set up: the build runs here.
        const bool changed = Parse(inputs);
        if (algorithm->root != nullptr)
            Apply(settings, changed || !wasActive);
    }
    else if (!buildPending)
    {
        const bool settingsChanged = cachedTree && !(settings.EqualForRefresh(cachedSettings) &&
                                                     settings.channelCount == cachedSettings.channelCount);
        if (InputsChanged(inputs) || settingsChanged)
        {
            RememberInputs(inputs);
            cachedSettings = settings;
            YBuildTask& task = *buildTask;
            task.build = true;
            task.inputs = inputs;
            task.settings = settings;
            QueueBuildTask();
        }
    }
    // A tree swapped out goes with the next build, or on its own.
    QueueRelease();
    if (algorithm->root == nullptr)
        head.active = 0;
}

void YReverbLateGenerator::Setup(int32_t modulationSpan, uint64_t& seed, bool switchOn,
                                 const YLateBuildInputs& inputs, const YNodeSettings& settings)
{
    CancelBuild();
    if (scheduler == nullptr)
        scheduler = &YConvolution::GetDefaultScheduler();
    head.Setup(settings.channelCount, modulationSpan, seed);
    algorithm->SetChannelCount(settings.channelCount, true);
    for (int32_t c = 0; c < algorithm->channels.Count(); ++c)
        algorithm->channels[c]->settings = YNodeSettings{};
    cachedSettings = settings;

    const bool wasActive = head.active != 0;
    head.active = switchOn ? 1 : 0;
    if (!switchOn)
        return;
    const bool changed = Parse(inputs);
    if (algorithm->root == nullptr)
    {
        cachedTree = false;
        head.active = 0;
        return;
    }
    if (wasActive && !changed)
        algorithm->root->Reset();
    YString message;
    if (ApplyLateSettingsWithinBudget(*algorithm, settings, true, treeNodeCount, message) ==
        YLateBuildOutcome::TooComplex)
    {
        SetStatus(message);
        cachedTree = false;
        head.active = 0;
        return;
    }
    cachedTree = true;
}

} // namespace corvale
