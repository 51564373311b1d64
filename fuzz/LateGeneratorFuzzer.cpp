// Feeds arbitrary bytes to a late generator as its algorithm text: the first byte is the
// complexity (the value of '#'), the next one picks Param 1, the rest is the text. The text goes
// through the generator's preparation ("$1" to "$3" and "{...}" expressions), the parser and the
// application of its settings to two channels at a low sample rate, then a second pass and a Panic
// change built on the task scheduler. Every failure, a text over the build budget included, must
// end as the generator's status text, never as an exception, and a generator without a tree must
// be inactive. No text or complexity is cut: the budget keeps every build short. The target's
// storage budget is the product's over 32 (8 MiB), the one limit lowered: a build at the product's
// 256 MiB fills its lines sample by sample through the coverage instrumentation and took seconds a
// run, twice with the leak check's rerun, against the 10 s timeout. The same paths stand at the
// lower budget: its seeds are the product-budget texts scaled by 1/32 ("2[100d(1875)];55d(1875)",
// 255 lines at 2 kHz, 7.97 MiB, a build at the budget whose Panic change builds a second beside it;
// "#[#d(513)]" at complexity 31, 961 lines a sample over a power of two, refused at the budget).

#include "processors/reverb/YReverbLateGenerator.h"
#include "reverb/nodes/YAlgorithmBudget.h"

#include <cstdint>
#include <cstdlib>

using namespace corvale;

namespace
{

constexpr int64_t kTargetStorageBytes = YAlgorithmBudget::kMaxStorageBytes / 32;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    YAlgorithmBudget::SetStorageLimitBytes(kTargetStorageBytes);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    YLateBuildInputs inputs;
    inputs.complexity = data[0];
    inputs.params[0] = (static_cast<double>(data[1]) - 128.0) / 16.0;
    inputs.params[1] = 0.5;
    inputs.params[2] = -2.0;
    for (size_t i = 2; i < size; ++i)
        inputs.text.Append(static_cast<char16_t>(data[i]));

    YNodeSettings settings;
    settings.sampleRate = 2000.0;
    settings.channelCount = 2;
    settings.seed = data[0];
    settings.blockCount = inputs.complexity;

    YReverbLateGenerator generator;
    uint64_t seed = 0x27659335;
    generator.Setup(10, seed, true, inputs, settings);
    if (!generator.HasTree() && generator.head.active != 0)
        std::abort();
    if (generator.HasTree() && !generator.GetStatusText().IsEmpty())
        std::abort();
    // A second pass with the same inputs must not rebuild, and a Panic change only resets.
    generator.Update(true, inputs, settings);
    inputs.panic = 1;
    generator.Update(true, inputs, settings);
    generator.WaitForBuild();
    generator.Update(true, inputs, settings);
    if (!generator.HasTree() && generator.head.active != 0)
        std::abort();
    return 0;
}
