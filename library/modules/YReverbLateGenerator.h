#pragma once

#include "core/YArray.h"
#include "core/YString.h"
#include "modules/YLateStatus.h"
#include "modules/YReverbGeneratorHead.h"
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

    YReverbGeneratorHead head;
    YLateAlgorithm algorithm;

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
};

} // namespace corvale
