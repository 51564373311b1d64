/*
 * Turns a generator's parameter values into a running node tree in two steps. The Read methods
 * take a snapshot of the parameters, which Update and Setup pass to Parse and then to Apply. Parse
 * compares the build inputs with those cached at the last rebuild and keeps, resets or rebuilds
 * the tree; Apply then refreshes the value sets channel by channel and hands them to it. A text
 * that fails leaves no tree, so both callers test the root after Parse and before Apply, and clear
 * the head's active flag when it is null.
 */
#include "modules/YReverbLateGenerator.h"

#include "core/YException.h"
#include "core/YExpression.h"
#include "plugin/parameters/YParameterOwner.h"
#include "reverb/YAlgorithmParser.h"

#include <cmath>
#include <cstdint>

namespace corvale
{

namespace
{

// Absolute difference from which a Param counts as changed, measured against the value of the last
// rebuild, so slow drift adds up until it triggers one.
constexpr double kParamTolerance = 1e-10;
constexpr double kZeroMagnitude = 0.000001;
constexpr int32_t kChannelSeedOffset = 1024;

} // namespace

// --- Construction ---

YReverbLateGenerator::YReverbLateGenerator()
{
    // The order here is the index order of GetParameter and must follow the member declarations.
    // The table points into this very object, so a copied generator would hold pointers to the
    // parameters of its source; copying is therefore deleted.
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
}

// --- Parameter values ---

YLateBuildInputs YReverbLateGenerator::ReadBuildInputs() const
{
    YLateBuildInputs inputs;
    if (!algorithmText.TryCopyText(inputs.text))
    {
        // The editor is writing the text: build from the last text now and look again in the
        // next deferred set-up.
        inputs.text = cachedText;
        // Without this request the text edited meanwhile would stay unnoticed, because the cached
        // text compares equal in Parse.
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
    // With the switch off the fields get fixed values, so turning the knobs of a disabled shelf
    // leaves the settings identical from one read to the next.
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
    // A negative count is treated as 0. Growing keeps the existing sets and their contents;
    // without shrink a smaller count changes nothing, so asking for 2 when 4 exist leaves 4.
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
    // The negated comparison also catches NaN, which fails every comparison and so is written as 0
    // too. Tiny negative values lose their sign here.
    if (!(std::fabs(value) >= kZeroMagnitude))
        value = 0.0;
    return YString::FromDouble(value, 4);
}

YString YReverbLateGenerator::PrepareText(const YString& text, const double (&params)[3])
{
    YString prepared{YTextRef(text)};
    const char* markers[3] = {"$1", "$2", "$3"};
    // The Params go in before the braces are evaluated, so an expression may contain them: with
    // the first Param at 2, "{$1*3}" is evaluated as a product of two numbers and needs no
    // variables.
    for (int32_t i = 0; i < 3; ++i)
    {
        const YString marker = YString(YTextRef::FromBytes(markers[i]));
        const YString number = FormatNumber(params[i]);
        int32_t position = prepared.FindNoCase(marker, 0);
        while (position >= 0)
        {
            prepared.Replace(position, marker.GetLength(), number);
            // Resumes behind the inserted number, so replaced text is not scanned again for the
            // same marker.
            position = prepared.FindNoCase(marker, position + number.GetLength());
        }
    }

    const YString open(YTextRef::FromBytes("{"));
    const YString close(YTextRef::FromBytes("}"));
    const YExpressionVariables noVariables;
    int32_t start = prepared.FindNoCase(open, 0);
    while (start >= 0)
    {
        // For "a{1+2}b" start is 1 and end is 5: the expression is the 3 characters from position
        // 2, and the run replaced is 5 characters long, braces included. Without a closing brace
        // the run extends to the end of the text.
        const int32_t end = prepared.FindNoCase(close, start + 1);
        const int32_t expressionLength = end >= 0 ? end - start - 1 : 0;
        const YString expression = prepared.Mid(start + 1, expressionLength);
        const std::unique_ptr<YExpressionNode> compiled = YExpression::Compile(expression, noVariables);
        const double value = compiled != nullptr ? YExpression::Evaluate(*compiled, noVariables) : 0.0;
        const int32_t runLength = end >= 0 ? end - start + 1 : prepared.GetLength() - start;
        prepared.Replace(start, runLength, FormatNumber(value));
        // The number now at start holds no brace, so the search moves on to the next one and the
        // loop ends.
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

bool YReverbLateGenerator::Parse(const YLateBuildInputs& inputs)
{
    // The text is compared without regard to case, so an edit that only changes letter case does
    // not rebuild the tree.
    bool changed = CompareNoCase(inputs.text, cachedText) != 0 || inputs.complexity != cachedComplexity;
    for (int32_t i = 0; i < 3 && !changed; ++i)
        changed = std::fabs(inputs.params[i] - cachedParams[i]) >= kParamTolerance;
    if (!changed)
    {
        if (inputs.panic == cachedPanic)
            return false;
        cachedPanic = inputs.panic;
        // After a failed build there is no tree to reset, yet the result is still true; callers
        // must test the root and not rely on the result.
        if (algorithm.root != nullptr)
            algorithm.root->Reset();
        return true;
    }

    // The inputs are cached before the build is tried, so a text that fails is not parsed again on
    // every pass, only once an input changes. Taking the panic value along spares the new tree a
    // reset on the next pass.
    cachedText = inputs.text;
    cachedComplexity = inputs.complexity;
    cachedPanic = inputs.panic;
    for (int32_t i = 0; i < 3; ++i)
        cachedParams[i] = inputs.params[i];
    bool result = false;
    Rebuild(inputs, result);
    return result;
}

void YReverbLateGenerator::Rebuild(const YLateBuildInputs& inputs, bool& result)
{
    // The old tree goes first, so either early return below leaves the generator without one and
    // result at false.
    algorithm.root.reset();
    YString prepared;
    try
    {
        prepared = PrepareText(inputs.text, inputs.params);
    }
    catch (const YException& error)
    {
        // An expression that does not compile fails this generator only: it stays without a
        // tree and shows why, and the set-up goes on with the others.
        SetStatus(error.GetMessage());
        return;
    }
    try
    {
        algorithm.root = ParseAlgorithm(prepared, inputs.complexity);
    }
    catch (const YException& error)
    {
        SetStatus(error.GetMessage());
        return;
    }
    SetStatus(YString());
    result = true;
}

// --- Application ---

void YReverbLateGenerator::Apply(const YNodeSettings& settings, bool force)
{
    algorithm.SetChannelCount(settings.channelCount, true);
    YAlgorithmNode* root = algorithm.root.get();
    if (root == nullptr)
        return;
    // Channels run in ascending order because each refresh is given the set of the channel before
    // it, which must already be up to date. The seed offset grows with the index: 0, 1024, 2048
    // and so on.
    for (int32_t c = 0; c < algorithm.channels.Count(); ++c)
    {
        YNodeValues& values = *algorithm.channels[c];
        const YNodeValues* previous = c > 0 ? algorithm.channels[c - 1].get() : nullptr;
        const bool refreshed = YNodeValues::Refresh(values, root, settings, kChannelSeedOffset * c, previous);
        if (refreshed || force)
            root->AssignValues(c, values);
    }
}

void YReverbLateGenerator::Update(bool switchOn, const YLateBuildInputs& inputs, const YNodeSettings& settings)
{
    // Read before the flag is overwritten. While the switch is off nothing is parsed or applied,
    // so the first pass after switching on hands over every channel, even with an unchanged tree.
    const bool wasActive = head.active != 0;
    head.active = switchOn ? 1 : 0;
    if (!switchOn)
        return;
    const bool changed = Parse(inputs);
    if (algorithm.root == nullptr)
    {
        head.active = 0;
        return;
    }
    Apply(settings, changed || !wasActive);
}

void YReverbLateGenerator::Setup(int32_t modulationSpan, uint64_t& seed, bool switchOn,
                                 const YLateBuildInputs& inputs, const YNodeSettings& settings)
{
    // Head and value sets are prepared even with the switch off. The seed here is the caller's
    // state, passed by reference, and hides the parameter member of the same name.
    head.Setup(settings.channelCount, modulationSpan, seed);
    algorithm.SetChannelCount(settings.channelCount, true);
    for (int32_t c = 0; c < algorithm.channels.Count(); ++c)
        algorithm.channels[c]->settings = YNodeSettings{};

    const bool wasActive = head.active != 0;
    head.active = switchOn ? 1 : 0;
    if (!switchOn)
        return;
    const bool changed = Parse(inputs);
    if (algorithm.root == nullptr)
    {
        head.active = 0;
        return;
    }
    // When changed is true, Parse has just built or reset the tree. Otherwise a tree that was
    // running still carries state from before the set-up and is cleared here, before the new
    // settings are applied.
    if (wasActive && !changed)
        algorithm.root->Reset();
    Apply(settings, true);
}

} // namespace corvale
